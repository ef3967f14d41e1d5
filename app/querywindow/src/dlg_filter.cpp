#include "ferrydesk/querywindow/dlg_filter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ado/recordset.h"
#include "ferrydesk/foundation/data_grid.h"
#include "ferrydesk/foundation/form_building.h"
#include "ferrydesk/jobs/dlg_expr_editor.h"
#include "grid_result.h"
#include "vb/text.h"

namespace ferrydesk {

DlgFilter::DlgFilter(QWidget* parent) : QDialog(parent) {
  setObjectName("DlgFilter");
  setWindowTitle("Filtering Result");
  setModal(true);
  Combo1 = MakeColumnBox(this);
  addColumn = Make<QPushButton>(this, "addColumn", "Add Filtering Field");
  Text1 = Make<QLineEdit>(this, "Text1");
  Text1->setAccessibleName("Condition");
  cmdClear = Make<QPushButton>(this, "cmdClear", "Clear");
  ExprEditorOn = Make<QCheckBox>(this, "ExprEditorOn", "Use Expression Editor");
  OKButton = Make<QPushButton>(this, "OKButton", "OK");
  OKButton->setDefault(true);
  CancelButton = Make<QPushButton>(this, "CancelButton", "Cancel");

  auto* grid = new QGridLayout;
  grid->addWidget(Combo1, 0, 0);
  grid->addWidget(addColumn, 0, 1);
  grid->addWidget(Text1, 1, 0);
  grid->addWidget(cmdClear, 1, 1);
  grid->setColumnStretch(0, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(ExprEditorOn);
  layout->addStretch();
  AddDialogButtons(layout, OKButton, CancelButton);
  resize(520, 120);

  connect(addColumn, &QPushButton::clicked, this, &DlgFilter::addColumn_Click);
  connect(cmdClear, &QPushButton::clicked, this, &DlgFilter::cmdClear_Click);
  connect(ExprEditorOn, &QCheckBox::toggled, this, &DlgFilter::ExprEditorOn_Click);
  connect(OKButton, &QPushButton::clicked, this, &DlgFilter::OKButton_Click);
  connect(CancelButton, &QPushButton::clicked, this, &DlgFilter::CancelButton_Click);
  RegisterLoadedForm(this, "DlgFilter");
}

// The shared editor outlives this dialog instead of pointing at it.
DlgFilter::~DlgFilter() { dlgExprEditor::Release(this); }

void DlgFilter::addColumn_Click() {
  const QString column = Q(Trimmed(Combo1));
  if (column.isEmpty()) return;
  Text1->setText(Text1->text() + " " + column);
}

void DlgFilter::cmdClear_Click() { Text1->clear(); }

// Modal: returns once the editor is left, which unticks the box.
void DlgFilter::ExprEditorOn_Click() { dlgExprEditor::Toggle(this, ExprEditorOn->isChecked(), editorReady_, true); }

void DlgFilter::OKButton_Click() {
  Confirmed = true;
  hide();
}

void DlgFilter::CancelButton_Click() {
  Confirmed = false;
  hide();
}

void DlgFilter::reject() { CancelButton_Click(); }

std::optional<int32_t> FilterGridResult(DataGrid* grid) {
  std::shared_ptr<ado::Recordset> result = ShownResult(grid);
  if (!result) return std::nullopt;
  DlgFilter& dialog = DlgFilter::Instance();
  ListFieldNames(dialog.Combo1, *result);
  dialog.exec();
  if (!dialog.Confirmed) return std::nullopt;
  const vb::Variant before = result->Filter();
  const std::string condition = Trimmed(dialog.Text1);
  const bool changed = ChangeShownResult(
      grid, *result,
      [&] { result->SetFilter(condition.empty() ? vb::Variant(ado::adFilterNone) : vb::Variant(condition)); },
      [&] { result->SetFilter(before); }, "Invalid condition. Setting filer failed.");
  if (!changed) return std::nullopt;
  return result->RecordCount();
}

}  // namespace ferrydesk
