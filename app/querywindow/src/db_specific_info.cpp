// Database-specific information rows, the name picker, the properties box
// and the row definition dialog.

#include "ferrydesk/querywindow/db_specific_info.h"

#include <algorithm>

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ado/command.h"
#include "ado/connection.h"
#include "ado/recordset.h"
#include "ado/types.h"
#include "ferrydesk/foundation/common.h"
#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/foundation/form_building.h"
#include "ferrydesk/foundation/index_def.h"
#include "ferrydesk/foundation/program.h"
#include "vb/text.h"

namespace ferrydesk {

std::pair<std::string, std::vector<std::string>> DbSpecInfo::BindMarkers(const std::string& statement,
                                                                         const std::vector<std::string>& names) {
  std::string out;
  std::vector<std::string> bound;
  out.reserve(statement.size());
  char quote = 0;
  for (size_t i = 0; i < statement.size(); ++i) {
    const char c = statement[i];
    if (quote) {
      out += c;
      if (c == quote) {
        if (i + 1 < statement.size() && statement[i + 1] == quote) out += statement[++i];
        else quote = 0;
      }
      continue;
    }
    const bool literalMarker =
        c == '\'' && statement.compare(i, 3, "'?'") == 0 && (i + 3 >= statement.size() || statement[i + 3] != '\'');
    if ((c == '?' || literalMarker) && bound.size() < names.size()) {
      bound.push_back(names[bound.size()]);
      out += '?';
      if (literalMarker) i += 2;
      continue;
    }
    if (c == '\'' || c == '"') quote = c;
    out += c;
  }
  return {out, bound};
}

const std::vector<std::string>* DbSpecInfo::Group(const std::string& name) const {
  for (const auto& [group, members] : ObjectGroups)
    if (vb::SameName(group, name)) return &members;
  return nullptr;
}

std::vector<std::string>* DbSpecInfo::Group(const std::string& name) {
  return const_cast<std::vector<std::string>*>(std::as_const(*this).Group(name));
}

void DbSpecInfo::Load(ado::Connection& connection) {
  if (Loaded) return;
  Loaded = true;
  std::shared_ptr<ado::Recordset> list = connection.Execute(SelectAllSql);
  if (!list || list->State() != ado::adStateOpen) {
    MsgBox("Cannot load " + ObjectName + " list.");
    return;
  }
  try {
    const bool grouped = list->Fields().Count() >= 2;
    for (; !list->Eof(); list->MoveNext()) {
      const std::string first = vb::Trim(vb::CStr(list->Fields(0).Value()));
      if (!grouped) {
        ObjectList.push_back(first);
        continue;
      }
      const std::string name = vb::Trim(vb::CStr(list->Fields(1).Value()));
      // Rows of one group need not be adjacent: later ones join it.
      std::vector<std::string>* members = Group(first);
      if (!members) {
        ObjectList.push_back(first);
        ObjectGroups.emplace_back(first, std::vector<std::string>{});
        members = &ObjectGroups.back().second;
      }
      members->push_back(name);
    }
  } catch (...) {
    CloseIfOpen(list);
    throw;
  }
  CloseIfOpen(list);
}

void DbSpecInfo::LoadList(QComboBox* combo, const std::string& group) const {
  combo->clear();
  const std::vector<std::string>* names = group.empty() ? &ObjectList : Group(group);
  if (!names) return;
  for (const std::string& name : *names) combo->addItem(Q(name));
}

std::shared_ptr<ado::Recordset> DbSpecInfo::GetObjectDefAsRst(ado::Connection& connection,
                                                              const std::vector<std::string>& names) const {
  auto [statement, bound] = BindMarkers(SelectOneSql, names);
  auto command = ado::Command::Create();
  command->SetActiveConnection(connection.shared_from_this());
  command->SetCommandText(statement);
  for (const std::string& name : bound)
    command->Parameters().Append(command->CreateParameter(
        {}, ado::adVarChar, ado::adParamInput, std::max<int64_t>(1, static_cast<int64_t>(name.size())), name));
  std::shared_ptr<ado::Recordset> result = command->Execute();
  if (result && result->State() != ado::adStateOpen) return nullptr;
  return result;
}

std::string DbSpecInfo::GetObjectDefAsTxt(ado::Connection& connection, const std::vector<std::string>& names) const {
  std::shared_ptr<ado::Recordset> rows = GetObjectDefAsRst(connection, names);
  if (!rows) return {};
  std::string text;
  try {
    for (; !rows->Eof(); rows->MoveNext()) {
      const std::string value = vb::CStr(rows->Fields(0).Value());
      if (!text.empty() && value.find("\r\n") == std::string::npos) text += "\r\n";
      text += value;
    }
  } catch (...) {
    CloseIfOpen(rows);
    throw;
  }
  CloseIfOpen(rows);
  return text;
}

QPointer<dlgSpecificInfo>& dlgSpecificInfo::Slot() {
  static QPointer<dlgSpecificInfo> instance;
  return instance;
}

dlgSpecificInfo* dlgSpecificInfo::Instance() {
  QPointer<dlgSpecificInfo>& slot = Slot();
  if (!slot) slot = new dlgSpecificInfo;
  return slot;
}

void dlgSpecificInfo::Unload() { delete Slot().data(); }

dlgSpecificInfo::dlgSpecificInfo() : QDialog(TheProgram().frame.data()) {
  setObjectName("dlgSpecificInfo");
  setModal(true);
  Label1 = Make<QLabel>(this, "Label1", "Label1");
  Combo1 = Make<QComboBox>(this, "Combo1");
  Combo1->setEditable(true);
  Label2 = Make<QLabel>(this, "Label2", "Label2");
  Combo2 = Make<QComboBox>(this, "Combo2");
  Combo2->setEditable(true);
  OKButton = Make<QPushButton>(this, "OKButton", "OK");
  OKButton->setDefault(true);
  CancelButton = Make<QPushButton>(this, "CancelButton", "Cancel");
  for (QComboBox* combo : {Combo1, Combo2}) combo->setMinimumWidth(260);
  auto* layout = new QVBoxLayout(this);
  for (QWidget* control : std::initializer_list<QWidget*>{Label1, Combo1, Label2, Combo2}) layout->addWidget(control);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKButton);
  buttons->addWidget(CancelButton);
  layout->addLayout(buttons);
  connect(Combo1, &QComboBox::activated, this, &dlgSpecificInfo::Combo1_Click);
  connect(OKButton, &QPushButton::clicked, this, &dlgSpecificInfo::OKButton_Click);
  connect(CancelButton, &QPushButton::clicked, this, &dlgSpecificInfo::CancelButton_Click);
  RegisterLoadedForm(this, "dlgSpecificInfo");
}

dlgSpecificInfo::~dlgSpecificInfo() { SpecInfo.reset(); }

void dlgSpecificInfo::SetDbSpecInfo(std::shared_ptr<DbSpecInfo> info) {
  SpecInfo = std::move(info);
  if (!SpecInfo) return;
  std::string delimiter = ",";
  const std::vector<std::string> labels = SplitTrimmed(SpecInfo->ParamName, delimiter);
  Label1->setText(Q(labels.empty() ? std::string() : labels[0]));
  const bool two = labels.size() >= 2;
  if (two) Label2->setText(Q(labels[1]));
  Label2->setVisible(two);
  Combo2->setVisible(two);
  adjustSize();
}

void dlgSpecificInfo::Combo1_Click() {
  if (Combo2->isHidden() || Text(Combo1->currentText()).empty() || !SpecInfo) return;
  SpecInfo->LoadList(Combo2, Text(Combo1->currentText()));
}

void dlgSpecificInfo::OKButton_Click() {
  Confirmed = true;
  SelectedNames.clear();
  SelectedNames.push_back(Text(Combo1->currentText()));
  if (!Combo2->isHidden()) SelectedNames.push_back(Text(Combo2->currentText()));
  for (const std::string& name : SelectedNames) {
    if (vb::Trim(name).empty()) {
      MsgBox("Blank object name is not allowed");
      return;
    }
  }
  hide();
}

void dlgSpecificInfo::CancelButton_Click() {
  Confirmed = false;
  SelectedNames.clear();
  hide();
}

void dlgSpecificInfo::reject() { CancelButton_Click(); }

DlgDbProp* DlgDbProp::Instance() {
  static QPointer<DlgDbProp> instance;
  if (!instance) instance = new DlgDbProp;
  return instance;
}

DlgDbProp::DlgDbProp() : QDialog(TheProgram().frame.data()) {
  setObjectName("DlgDbProp");
  setWindowTitle("Data Source Properties");
  TxtDbProp = Make<QPlainTextEdit>(this, "TxtDbProp");
  TxtDbProp->setReadOnly(true);
  TxtDbProp->setAccessibleName("Data Source Properties");
  OKButton = Make<QPushButton>(this, "OKButton", "Exit");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(TxtDbProp);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKButton);
  layout->addLayout(buttons);
  resize(420, 300);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::hide);
}

DlgDefineInfo::DlgDefineInfo(QWidget* parent) : QDialog(parent) {
  setObjectName("DlgDefineInfo");
  setWindowTitle("Define Deabase Specific Info");
  auto* grid = new QGridLayout;
  const std::pair<const char*, const char*> boxes[] = {
      {"txtObjectName", "Name of Object Group"},
      {"txtSqlGetAll", "Query to Get Object List "},
      {"txtSqlGetOne", "Query to Get Definition of One Object"},
      {"txtParamName", "Parameter Name"},
  };
  QLineEdit** fields[] = {&txtObjectName, &txtSqlGetAll, &txtSqlGetOne, &txtParamName};
  for (int i = 0; i < 4; ++i) {
    grid->addWidget(new QLabel(boxes[i].second, this), i, 0);
    *fields[i] = Make<QLineEdit>(this, boxes[i].first);
    (*fields[i])->setAccessibleName(boxes[i].second);
    (*fields[i])->setMinimumWidth(360);  // queries are long
    grid->addWidget(*fields[i], i, 1);
  }
  Frame1 = Make<QGroupBox>(this, "Frame1");
  Option1 = Make<QRadioButton>(Frame1, "Option1");
  Option1->setText("Show Result As Recordset");
  Option2 = Make<QRadioButton>(Frame1, "Option2");
  Option2->setText("Show Result in Text");
  auto* options = new QVBoxLayout(Frame1);
  options->addWidget(Option1);
  options->addWidget(Option2);
  OKButton = Make<QPushButton>(this, "OKButton", "OK");
  CancelButton = Make<QPushButton>(this, "CancelButton", "Cancel");
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(Frame1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKButton);
  buttons->addWidget(CancelButton);
  layout->addLayout(buttons);
  connect(OKButton, &QPushButton::clicked, this, [this] {
    Confirmed = true;
    hide();
  });
  connect(CancelButton, &QPushButton::clicked, this, [this] {
    Confirmed = false;
    hide();
  });
  RegisterLoadedForm(this, "DlgDefineInfo");
}

}  // namespace ferrydesk
