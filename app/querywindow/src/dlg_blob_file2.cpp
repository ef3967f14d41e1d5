#include "ferrydesk/querywindow/dlg_blob_file2.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "ado/connection.h"
#include "ado/recordset.h"
#include "fdk/facade/secrets.h"
#include "fdk/foundation/db_alias.h"
#include "ferrydesk/foundation/alias_table_cache.h"
#include "ferrydesk/foundation/common.h"
#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/foundation/file_checks.h"
#include "ferrydesk/foundation/form_building.h"
#include "ferrydesk/querywindow/form_sub_main.h"
#include "grid_result.h"
#include "vb/errors.h"
#include "vb/text.h"

namespace ferrydesk {

namespace {

QComboBox* NamedCombo(QWidget* parent, const char* name, const char* label) {
  auto* combo = Make<QComboBox>(parent, name);
  combo->setEditable(true);
  combo->setAccessibleName(label);
  return combo;
}

void ShowFailure(const std::exception& e) { MsgBox(fdk::MaskPasswords(e.what())); }

}  // namespace

DlgBlobFile2::DlgBlobFile2(QWidget* parent) : QDialog(parent) {
  setObjectName("DlgBlobFile2");
  setWindowTitle("Save Blob To File");
  setModal(true);
  AliasCmb = NamedCombo(this, "AliasCmb", "Choose DbAlias");
  DbTables = NamedCombo(this, "DbTables", "Choose table");
  ColLongVar = NamedCombo(this, "ColLongVar", "Choose column of long var");
  ConditionText = Make<QLineEdit>(this, "ConditionText");
  ConditionText->setAccessibleName("Condition");
  FileNameText = Make<QLineEdit>(this, "FileNameText");
  FileNameText->setAccessibleName("File Name");
  Command1 = BrowseButton(this, "Command1");
  OKButton = Make<QPushButton>(this, "OKButton", "OK");
  OKButton->setDefault(true);
  CancelButton = Make<QPushButton>(this, "CancelButton", "Cancel");

  auto* form = new QFormLayout;
  form->addRow("Choose DbAlias", AliasCmb);
  form->addRow("Choose table", DbTables);
  form->addRow("Choose column of long var", ColLongVar);
  form->addRow("Condition", ConditionText);
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(FileNameText, 1);
  fileRow->addWidget(Command1);
  form->addRow("File Name", fileRow);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addStretch();
  AddDialogButtons(layout, OKButton, CancelButton);
  resize(480, 230);

  connect(AliasCmb, &QComboBox::currentIndexChanged, this, &DlgBlobFile2::AliasCmb_Click);
  connect(DbTables, &QComboBox::currentIndexChanged, this, &DlgBlobFile2::DbTables_Click);
  connect(Command1, &QPushButton::clicked, this, &DlgBlobFile2::Command1_Click);
  connect(OKButton, &QPushButton::clicked, this, &DlgBlobFile2::OKButton_Click);
  connect(CancelButton, &QPushButton::clicked, this, &DlgBlobFile2::CancelButton_Click);
  RegisterLoadedForm(this, "DlgBlobFile2");
}

void DlgBlobFile2::Init() {
  // Filling the list chooses nothing yet.
  const QSignalBlocker quiet(AliasCmb);
  AliasCmb->clear();
  std::shared_ptr<vb::Collection> names = GetAliasList();
  for (const auto& entry : *names) AliasCmb->addItem(Q(vb::CStr(entry.value)));
  AliasCmb->setCurrentIndex(-1);
}

bool DlgBlobFile2::Loading() const { return windowTitle().contains("Load"); }

void DlgBlobFile2::AliasCmb_Click() {
  const std::string alias = Trimmed(AliasCmb);
  if (alias.empty()) return;
  const QSignalBlocker quiet(DbTables);
  DbTables->clear();
  try {
    std::shared_ptr<vb::Collection> tables = DbInforStore::GetAliasInfo(alias);
    if (tables)
      for (const auto& entry : *tables) DbTables->addItem(Q(vb::CStr(entry.value)));
    DbTables->setCurrentIndex(-1);
  } catch (const std::exception& e) {
    ShowFailure(e);
  }
}

void DlgBlobFile2::DbTables_Click() {
  const std::string alias = AliasCmb->currentText().toStdString();
  const std::string table = DbTables->currentText().toStdString();
  if (vb::Trim(table).empty()) return;
  fdk::RecordsetPtr columns;
  try {
    // The table name quoted as the alias's statements quote names.
    fdk::AliasPtr found = TheProgram().Man().GetDbAlias(alias);
    if (!found) vb::Raise(vb::kErrObjectNotSet);
    const std::string quoted = QuoteAliasName(*found, table);
    columns = TheProgram().Man().SQLRead("SELECT * FROM [ " + alias + " ]." + quoted + " WHERE 1=2");
    ColLongVar->clear();
    if (columns) {
      ado::Fields& fields = columns->Fields();
      for (int32_t i = 0; i < fields.Count(); ++i) {
        ado::Field& field = fields.Item(vb::Variant(i));
        if (field.Type() == ado::adLongVarBinary) ColLongVar->addItem(Q(field.Name()));
      }
    }
    CloseIfOpen(columns);
  } catch (const std::exception& e) {
    CloseIfOpen(columns);
    ShowFailure(e);
  }
}

void DlgBlobFile2::Command1_Click() {
  const std::string chosen =
      BrowseFileName(TheProgram().CommonDialog1, "Pictures (*.bmp)", Loading() ? "R" : "W", std::string());
  // A cancel keeps what the box held.
  if (!chosen.empty()) FileNameText->setText(Q(chosen));
}

void DlgBlobFile2::OKButton_Click() {
  if (Trimmed(AliasCmb).empty()) {
    MsgBox("Must choose a DbAlias");
    return;
  }
  if (Trimmed(DbTables).empty()) {
    MsgBox("Must choose a table");
    return;
  }
  if (Trimmed(ColLongVar).empty()) {
    MsgBox("Must choose a long var column");
    return;
  }
  const std::string fileName = Trimmed(FileNameText);
  if (fileName.empty()) {
    MsgBox("File Name should not be blank");
    return;
  }
  if (Loading() && !CheckFileName(fileName, "R")) return;
  Confirmed = true;
  hide();
}

void DlgBlobFile2::CancelButton_Click() {
  Confirmed = false;
  hide();
}

void DlgBlobFile2::reject() { CancelButton_Click(); }

}  // namespace ferrydesk
