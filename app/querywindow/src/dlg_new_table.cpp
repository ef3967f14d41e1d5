#include "ferrydesk/querywindow/dlg_new_table.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "fdk/facade/secrets.h"
#include "ferrydesk/foundation/common.h"
#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/foundation/form_building.h"
#include "ferrydesk/jobs/dlg_col_edit2.h"
#include "grid_result.h"

namespace ferrydesk {

DlgNewTable::DlgNewTable(QWidget* parent) : QDialog(parent) {
  setObjectName("DlgNewTable");
  setWindowTitle("Create Table");
  Label1 = Make<QLabel>(this, "Label1", "Name of New Table:");
  txtTable = Make<QLineEdit>(this, "txtTable");
  txtTable->setAccessibleName("Name of New Table:");
  Label1->setBuddy(txtTable);
  Frame1 = Make<QGroupBox>(this, "Frame1", "Query to Provide Structure and Data");
  txtQuery = Make<QPlainTextEdit>(Frame1, "txtQuery");
  txtQuery->setAccessibleName("Query to Provide Structure and Data");
  auto* inFrame = new QVBoxLayout(Frame1);
  inFrame->addWidget(txtQuery);
  EditorOn = Make<QCheckBox>(this, "EditorOn", "Use Editing Tool");
  OKButton = Make<QPushButton>(this, "OKButton", "Execute");
  CancelButton = Make<QPushButton>(this, "CancelButton", "Exit");

  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(Label1);
  nameRow->addWidget(txtTable, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(EditorOn);
  buttons->addStretch();
  buttons->addWidget(OKButton);
  buttons->addWidget(CancelButton);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(nameRow);
  layout->addWidget(Frame1, 1);
  layout->addLayout(buttons);
  resize(560, 360);

  connect(EditorOn, &QCheckBox::toggled, this, &DlgNewTable::EditorOn_Click);
  connect(OKButton, &QPushButton::clicked, this, &DlgNewTable::OKButton_Click);
  connect(CancelButton, &QPushButton::clicked, this, &DlgNewTable::CancelButton_Click);
  RegisterLoadedForm(this, "DlgNewTable");
}

// The shared picker outlives this dialog instead of pointing at it.
DlgNewTable::~DlgNewTable() { DlgColEdit2::Release(this); }

void DlgNewTable::EditorOn_Click() { DlgColEdit2::Toggle(this, EditorOn->isChecked()); }

PickerSetup DlgNewTable::PickerOptions() const { return {true, "Insert Table", "Insert Field", 2, false}; }

void DlgNewTable::ApplyPick(const PickedColumns& pick, const std::string& target) {
  // The names go into a statement: key marks would break it.
  if (target == "Insert Table") {
    TypeIntoControl(pick.TableRef(), txtQuery);
  } else if (target == "Insert Field") {
    TypeIntoControl(pick.PlainColumnList(), txtQuery);
  }
}

void DlgNewTable::OKButton_Click() {
  if (RequireText(txtTable, "Target table name not specified.")) return;
  if (RequireText(txtQuery, "Query to copy structure/data not specified.")) return;
  // Both as typed: they are the user's own statement texts.
  const std::string table = txtTable->text().toStdString();
  std::string query = txtQuery->toPlainText().toStdString();
  try {
    TheProgram().Man().CreateTableAs(table, query);
    MsgBox("Table " + table + " is created successfully.");
  } catch (const std::exception& e) {
    MsgBox(fdk::MaskPasswords(e.what()));
  }
}

void DlgNewTable::CancelButton_Click() {
  Confirmed = false;
  // The picker goes with the dialog rather than write into a hidden query.
  EditorOn->setChecked(false);
  hide();
}

void DlgNewTable::reject() { CancelButton_Click(); }

void ShowNewTableDialog() {
  DlgNewTable& dialog = DlgNewTable::Instance();
  // Its own boxes only: the picker it owns is one of its children and keeps
  // the alias, table and lists the user chose there.
  dialog.txtTable->clear();
  dialog.txtQuery->clear();
  dialog.show();
  dialog.raise();
}

}  // namespace ferrydesk
