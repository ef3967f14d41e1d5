#pragma once
// Creates a table from a query through the library: the query's columns
// give the structure and its rows the data. Stays open for more tables.

#include <QDialog>

#include "ferrydesk/jobs/picker_client.h"
#include "ferrydesk/querywindow/single_dialog.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ferrydesk {

class DlgNewTable : public QDialog, public SingleDialog<DlgNewTable>, public PickerClient {
  Q_OBJECT

 public:
  explicit DlgNewTable(QWidget* parent = nullptr);
  ~DlgNewTable() override;

  QWidget* PickerWindow() override { return this; }
  QCheckBox* EditorOnBox() override { return EditorOn; }
  // "Insert Table" and "Insert Field", the field chosen.
  PickerSetup PickerOptions() const override;
  // Types the table reference or the column list at txtQuery's caret.
  void ApplyPick(const PickedColumns& pick, const std::string& target) override;

  bool Confirmed = false;

  QLabel* Label1;
  QLineEdit* txtTable;
  QGroupBox* Frame1;
  QPlainTextEdit* txtQuery;
  QCheckBox* EditorOn;
  QPushButton* OKButton;
  QPushButton* CancelButton;

 public slots:
  void reject() override;

 private slots:
  void EditorOn_Click();
  void OKButton_Click();
  void CancelButton_Click();
};

// The main window's "Create Table": the dialog with its boxes emptied,
// shown without waiting.
void ShowNewTableDialog();

}  // namespace ferrydesk
