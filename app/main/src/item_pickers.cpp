#include "ferrydesk/main/item_pickers.h"

#include <exception>
#include <optional>
#include <vector>

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ado/recordset.h"
#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/foundation/form_building.h"
#include "ferrydesk/foundation/index_def.h"
#include "ferrydesk/foundation/program.h"
#include "vb/errors.h"
#include "vb/text.h"
#include "vb/variant.h"

namespace ferrydesk {

namespace {

// Each registering picker counts its loads for the whole run and is
// listed under its form name and that number.
std::string Register(QWidget* form, const char* name, int& counter) {
  const std::string key = name + std::to_string(++counter);
  TheProgram().LoadedForms.Add(form, key);
  return key;
}

void Unregister(const std::string& key) {
  FormRegistry& forms = TheProgram().LoadedForms;
  if (forms.Exists(key)) forms.Remove(key);
}

// The label over the entry box and the button row under it.
void LayOutPicker(QDialog* dialog, QLabel* label, QWidget* entry, QPushButton* go, QPushButton* stop) {
  auto* layout = new QVBoxLayout(dialog);
  layout->addWidget(label);
  layout->addWidget(entry);
  layout->addStretch();
  layout->addLayout(ButtonRow({}, {go, stop}));
  dialog->setModal(true);
  dialog->resize(340, 130);
}

// The first column of every row as text, in the order returned; none when
// the statement fails.
std::optional<std::vector<std::string>> ReadList(const std::string& listSql) {
  fdk::RecordsetPtr rows;
  try {
    rows = TheProgram().Man().SQLRead(listSql);
    std::vector<std::string> names;
    if (rows && rows->State() == ado::adStateOpen)
      for (; !rows->Eof(); rows->MoveNext()) names.push_back(vb::CStr(rows->Fields(0).Value()));
    CloseIfOpen(rows);
    return names;
  } catch (const std::exception&) {
    try {
      CloseIfOpen(rows);
    } catch (const std::exception&) {}
    return std::nullopt;
  }
}

// Fills the combo box; false (after the box) when there is nothing to show.
bool FillList(QComboBox* combo, const std::string& listSql, const std::string& emptyMessage) {
  const std::optional<std::vector<std::string>> names = ReadList(listSql);
  if (!names) return false;
  if (names->empty()) {
    MsgBox(emptyMessage, vbOKOnly);
    return false;
  }
  combo->clear();
  for (const std::string& name : *names) combo->addItem(QString::fromStdString(name));
  return true;
}

QComboBox* EntryCombo(QWidget* parent) {
  auto* combo = Put<QComboBox>(parent, "ObjectCmb");
  combo->setEditable(true);
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->setAccessibleName("Item");
  return combo;
}

int objNameLoads = 0;
int getItemLoads = 0;

}  // namespace

std::string EmptyListMessage(const std::string& caption) {
  const std::string trimmed = vb::Trim(caption);
  const size_t blank = trimmed.find(' ');
  return "No " + (blank == std::string::npos ? trimmed : trimmed.substr(blank + 1));
}

DlgGetObjName::DlgGetObjName(QWidget* parent) : QDialog(parent) {
  setObjectName("DlgGetObjName");
  ObjectLbl = Make<QLabel>(this, "ObjectLbl", "Name");
  NameTxt = Put<QLineEdit>(this, "NameTxt");
  NameTxt->setAccessibleName("Name");
  OKButton = Make<QPushButton>(this, "OKButton", "OK");
  CancelButton = Make<QPushButton>(this, "CancelButton", "Cancel");
  OKButton->setDefault(true);
  LayOutPicker(this, ObjectLbl, NameTxt, OKButton, CancelButton);
  connect(OKButton, &QPushButton::clicked, this, &DlgGetObjName::OKButton_Click);
  connect(CancelButton, &QPushButton::clicked, this, &DlgGetObjName::CancelButton_Click);
  key_ = Register(this, "DlgGetObjName", objNameLoads);
}

DlgGetObjName::~DlgGetObjName() { Unregister(key_); }

bool DlgGetObjName::Init(const std::string& caption, const std::string& label, const std::string& countPrefix) {
  setWindowTitle(QString::fromStdString(caption));
  ObjectLbl->setText(QString::fromStdString(label));
  countPrefix_ = countPrefix;
  return true;
}

void DlgGetObjName::OKButton_Click() {
  objName = vb::Trim(NameTxt->text().toStdString());
  if (objName.empty()) {
    MsgBox("Empty name", vbOKOnly);
    return;
  }
  fdk::RecordsetPtr rows;
  try {
    rows = TheProgram().Man().SQLRead(countPrefix_ + vb::SqlQuote(objName));
    const bool used =
        rows && rows->State() == ado::adStateOpen && !rows->Eof() && vb::CLng(rows->Fields(0).Value()) >= 1;
    CloseIfOpen(rows);
    if (used) {
      MsgBox(objName + " is already used. Choose again.", vbOKOnly);
      return;
    }
  } catch (const std::exception& e) {
    MsgBox(e.what(), vbOKOnly);
    return;
  }
  Ok = true;
  hide();
}

void DlgGetObjName::CancelButton_Click() {
  Ok = false;
  hide();
}

DlgGetItem::DlgGetItem(QWidget* parent) : QDialog(parent) {
  setObjectName("DlgGetItem");
  ObjectLbl = Make<QLabel>(this, "ObjectLbl", "Item");
  ObjectCmb = EntryCombo(this);
  OkCmd = Make<QPushButton>(this, "OkCmd", "OK");
  ExitCmd = Make<QPushButton>(this, "ExitCmd", "Cancel");
  OkCmd->setDefault(true);
  LayOutPicker(this, ObjectLbl, ObjectCmb, OkCmd, ExitCmd);
  connect(OkCmd, &QPushButton::clicked, this, &DlgGetItem::OkCmd_Click);
  connect(ExitCmd, &QPushButton::clicked, this, &DlgGetItem::ExitCmd_Click);
  key_ = Register(this, "DlgGetItem", getItemLoads);
}

DlgGetItem::~DlgGetItem() { Unregister(key_); }

bool DlgGetItem::Init(const std::string& caption, const std::string& label, const std::string& listSql) {
  setWindowTitle(QString::fromStdString(caption));
  ObjectLbl->setText(QString::fromStdString(label));
  return FillList(ObjectCmb, listSql, EmptyListMessage(caption));
}

void DlgGetItem::OkCmd_Click() {
  item = ObjectCmb->currentText().toStdString();
  Ok = true;
  hide();
}

void DlgGetItem::ExitCmd_Click() {
  item.clear();
  Ok = false;
  hide();
}

DlgDelete::DlgDelete(QWidget* parent) : QDialog(parent) {
  setObjectName("DlgDelete");
  ObjectLbl = Make<QLabel>(this, "ObjectLbl", "Item");
  ObjectCmb = EntryCombo(this);
  DeleteCmd = Make<QPushButton>(this, "DeleteCmd", "Delete");
  ExitCmd = Make<QPushButton>(this, "ExitCmd", "Exit");
  LayOutPicker(this, ObjectLbl, ObjectCmb, DeleteCmd, ExitCmd);
  connect(DeleteCmd, &QPushButton::clicked, this, &DlgDelete::DeleteCmd_Click);
  connect(ExitCmd, &QPushButton::clicked, this, &DlgDelete::ExitCmd_Click);
}

bool DlgDelete::Init(const std::string& caption, const std::string& label, const std::string& listSql,
                     const std::string& deletePrefix) {
  setWindowTitle(QString::fromStdString(caption));
  ObjectLbl->setText(QString::fromStdString(label));
  deletePrefix_ = deletePrefix;
  return FillList(ObjectCmb, listSql, EmptyListMessage(caption) + " to delete.");
}

// Only a listed name is deleted: the name column compares without case, so
// a typed text could delete another entry's row.
void DlgDelete::DeleteCmd_Click() {
  const std::string item = vb::Trim(ObjectCmb->currentText().toStdString());
  if (item.empty()) return;
  try {
    const int entry = ObjectCmb->findText(QString::fromStdString(item), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (entry < 0) vb::Raise(vb::kErrInvalidCall);
    TheProgram().Man().SQLWrite(deletePrefix_ + vb::SqlQuote(item));
    ObjectCmb->removeItem(entry);
    if (ObjectCmb->count() == 0) ObjectCmb->setEditText({});
  } catch (const std::exception& e) {
    MsgBox(e.what(), vbOKOnly);
  }
}

void DlgDelete::ExitCmd_Click() { hide(); }

}  // namespace ferrydesk
