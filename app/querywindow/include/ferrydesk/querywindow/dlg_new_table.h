#pragma once
// Creates a table from a query through the library: the query's columns
// give the structure and its rows the data. Stays open for more tables.

#include <QDialog>

#include "ferrydesk/querywindow/single_dialog.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ferrydesk {

class DlgNewTable : public QDialog, public SingleDialog<DlgNewTable> {
  Q_OBJECT

 public:
  explicit DlgNewTable(QWidget* parent = nullptr);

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
  void OKButton_Click();
  void CancelButton_Click();
};

// The main window's "Create Table": the dialog with its boxes emptied,
// shown without waiting.
void ShowNewTableDialog();

}  // namespace ferrydesk
