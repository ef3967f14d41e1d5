#pragma once
// The result filter dialog and the filtering of a grid's result in place:
// the condition is the recordset's own filter, evaluated in memory.

#include <cstdint>
#include <optional>

#include <QDialog>

#include "ferrydesk/jobs/expr_editor_caller.h"
#include "ferrydesk/querywindow/single_dialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace ferrydesk {

class DataGrid;

class DlgFilter : public QDialog, public SingleDialog<DlgFilter>, public ExprEditorCaller {
  Q_OBJECT

 public:
  explicit DlgFilter(QWidget* parent = nullptr);
  ~DlgFilter() override;

  QWidget* ExprEditorWindow() override { return this; }
  QCheckBox* ExprEditorOnBox() override { return ExprEditorOn; }

  bool Confirmed = false;

  QComboBox* Combo1;
  QPushButton* addColumn;
  QLineEdit* Text1;
  QPushButton* cmdClear;
  QCheckBox* ExprEditorOn;
  QPushButton* OKButton;
  QPushButton* CancelButton;

 public slots:
  void reject() override;

 private slots:
  void addColumn_Click();
  void cmdClear_Click();
  void ExprEditorOn_Click();
  void OKButton_Click();
  void CancelButton_Click();

 private:
  // The expression editor's Init runs once in this dialog's life.
  bool editorReady_ = false;
};

// Offers the grid's columns in DlgFilter and sets the confirmed condition
// (none when empty) as the result's filter, then shows the result again.
// Answers the record count under the filter; nothing when the grid is
// hidden or holds no result, on Cancel, and when the condition is refused
// (its box is shown and the result keeps its filter).
std::optional<int32_t> FilterGridResult(DataGrid* grid);

}  // namespace ferrydesk
