#include "ferrydesk/querywindow/dlg_sort.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ado/recordset.h"
#include "ferrydesk/foundation/data_grid.h"
#include "ferrydesk/foundation/form_building.h"
#include "grid_result.h"
#include "vb/text.h"

namespace ferrydesk {

DlgSort::DlgSort(QWidget* parent) : QDialog(parent) {
  setObjectName("DlgSort");
  setWindowTitle("Sort Result");
  setModal(true);
  Combo1 = MakeColumnBox(this);
  Frame1 = Make<QGroupBox>(this, "Frame1");
  Option1 = Make<QRadioButton>(Frame1, "Option1", "Ascend");
  Option1->setChecked(true);
  Option2 = Make<QRadioButton>(Frame1, "Option2", "Descend");
  auto* options = new QHBoxLayout(Frame1);
  options->addWidget(Option1);
  options->addWidget(Option2);
  addColumn = Make<QPushButton>(this, "addColumn", "Add Sorting Field");
  Text1 = Make<QLineEdit>(this, "Text1");
  Text1->setAccessibleName("Sort clause");
  cmdClear = Make<QPushButton>(this, "cmdClear", "Clear");
  OKButton = Make<QPushButton>(this, "OKButton", "OK");
  OKButton->setDefault(true);
  CancelButton = Make<QPushButton>(this, "CancelButton", "Cancel");

  auto* grid = new QGridLayout;
  grid->addWidget(Combo1, 0, 0);
  grid->addWidget(Frame1, 0, 1);
  grid->addWidget(addColumn, 0, 2);
  grid->addWidget(Text1, 1, 0, 1, 2);
  grid->addWidget(cmdClear, 1, 2);
  grid->setColumnStretch(0, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addStretch();
  AddDialogButtons(layout, OKButton, CancelButton);
  resize(560, 150);

  connect(addColumn, &QPushButton::clicked, this, &DlgSort::addColumn_Click);
  connect(cmdClear, &QPushButton::clicked, this, &DlgSort::cmdClear_Click);
  connect(OKButton, &QPushButton::clicked, this, &DlgSort::OKButton_Click);
  connect(CancelButton, &QPushButton::clicked, this, &DlgSort::CancelButton_Click);
  RegisterLoadedForm(this, "DlgSort");
}

void DlgSort::addColumn_Click() {
  std::string column = Trimmed(Combo1);
  if (column.empty()) return;
  if (!Option1->isChecked()) column += " DESC";
  const QString entry = Q(column);
  if (Trimmed(Text1).empty()) Text1->setText(entry);
  else Text1->setText(Text1->text() + ", " + entry);
}

void DlgSort::cmdClear_Click() { Text1->clear(); }

void DlgSort::OKButton_Click() {
  Confirmed = true;
  hide();
}

void DlgSort::CancelButton_Click() {
  Confirmed = false;
  hide();
}

void DlgSort::reject() { CancelButton_Click(); }

bool SortGridResult(DataGrid* grid) {
  std::shared_ptr<ado::Recordset> result = ShownResult(grid);
  if (!result) return false;
  DlgSort& dialog = DlgSort::Instance();
  ListFieldNames(dialog.Combo1, *result);
  dialog.Option1->setChecked(true);
  dialog.exec();
  if (!dialog.Confirmed) return false;
  const std::string before = result->Sort();
  const std::string clause = Trimmed(dialog.Text1);
  return ChangeShownResult(
      grid, *result, [&] { result->SetSort(clause); }, [&] { result->SetSort(before); },
      "Invalid order clause. Setting sort failed.");
}

}  // namespace ferrydesk
