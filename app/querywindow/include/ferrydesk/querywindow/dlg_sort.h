#pragma once
// The result sort dialog and the sorting of a grid's result in place: the
// clause is the recordset's own sort order.

#include <QDialog>

#include "ferrydesk/querywindow/single_dialog.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace ferrydesk {

class DataGrid;

class DlgSort : public QDialog, public SingleDialog<DlgSort> {
  Q_OBJECT

 public:
  explicit DlgSort(QWidget* parent = nullptr);

  bool Confirmed = false;

  QComboBox* Combo1;
  QGroupBox* Frame1;
  QRadioButton* Option1;
  QRadioButton* Option2;
  QPushButton* addColumn;
  QLineEdit* Text1;
  QPushButton* cmdClear;
  QPushButton* OKButton;
  QPushButton* CancelButton;

 public slots:
  void reject() override;

 private slots:
  void addColumn_Click();
  void cmdClear_Click();
  void OKButton_Click();
  void CancelButton_Click();
};

// Offers the grid's columns in DlgSort and sets the confirmed clause (none
// when empty) as the result's sort order, then shows the result again.
// False when nothing changed: a hidden grid or one without a result, a
// Cancel, or a refused clause (its box is shown).
bool SortGridResult(DataGrid* grid);

}  // namespace ferrydesk
