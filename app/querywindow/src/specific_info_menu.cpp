// The "DB Info" items of the alias window: the connection's properties,
// and the repository's DB_OBJECT rows of the DBMS.

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPlainTextEdit>

#include "ado/connection.h"
#include "ado/recordset.h"
#include "fdk/foundation/db_alias.h"
#include "ferrydesk/foundation/common.h"
#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/foundation/form_building.h"
#include "ferrydesk/foundation/index_def.h"
#include "ferrydesk/foundation/program.h"
#include "ferrydesk/querywindow/db_specific_info.h"
#include "ferrydesk/querywindow/form_sub_main.h"
#include "vb/errors.h"
#include "vb/text.h"

namespace ferrydesk {

// Fills a menu with the database objects that the repository lists for the connected DBMS and
// answers clicks on its items. Loading reduces the DBMS name to a repository key, reads the
// matching rows and keeps an action and a map entry for each row, tied by the upper-cased object
// name. A click goes from index to action text to map entry, then through a modal dialog to a
// recordset or text shown in the window. Index 0 leads to a text summary of the connection's
// properties instead. Failures in loading or in a click end in a message box.
std::string FormSubMain::SpecInfoProductKey(const std::string& dbms) {
  if (dbms == "ACCESS") return {};
  if (dbms == "Microsoft SQL Server") return "SQL";
  const std::string upper = vb::Upper(dbms);
  // The search is by substring in upper case, so "Oracle8" gives "ORACLE" and "DB2/NT" gives
  // "DB2".
  for (const char* key : {"ORACLE", "DB2", "SYBASE"})
    if (upper.find(key) != std::string::npos) return key;
  return {};
}

std::vector<QAction*> FormSubMain::SpecInfoItems() const { return specInfoItems_; }

void FormSubMain::LoadSpecInfoMenu(const std::string& dbms) {
  // Kept as passed in, before the early return, because SpecInfoClick later looks for ORACLE in
  // it.
  specInfoDbms_ = dbms;
  const std::string key = SpecInfoProductKey(dbms);
  if (key.empty()) return;
  std::shared_ptr<ado::Recordset> rows;
  try {
    // The key is one of the four constants above.
    rows = TheProgram().GetFdkConnection()->Execute(
        "SELECT OBJECT_NAME, PARAM_NAME, SELECT_ALL_SQL, SELECT_ONE_SQL, RESULT_TYPE FROM DB_OBJECT WHERE DBMS='" +
        key + "'");
    for (; rows && !rows->Eof(); rows->MoveNext()) {
      auto info = std::make_shared<DbSpecInfo>();
      // The order here must match the column order of the SELECT, since the loop below pairs them
      // by position.
      std::string* fields[] = {&info->ObjectName, &info->ParamName, &info->SelectAllSql, &info->SelectOneSql,
                               &info->ResultType};
      for (int32_t i = 0; i < 5; ++i) *fields[i] = vb::CStr(rows->Fields(i).Value());
      auto* item = Make<QAction>(mnuSpecInfo_, "mnuSpecInfoArray", Q(info->ObjectName));
      // The size before push_back is the position this item is about to take, and SpecInfoClick
      // uses that position to find it again.
      item->setProperty("index", static_cast<int>(specInfoItems_.size()));
      mnuSpecInfo_->insertAction(sepDbInfo_, item);
      specInfoItems_.push_back(item);
      // Names differing only in case count as duplicates. The raise ends the loop, so later rows
      // are not loaded, while items already added stay in the menu.
      if (!specInfoList_.emplace(vb::Upper(info->ObjectName), info).second) vb::Raise(vb::kErrDuplicateKey);
    }
    CloseIfOpen(rows);
  } catch (const std::exception& e) {
    CloseIfOpen(rows);
    MsgBox(e.what());
  }
}

// Index 0 is served without the repository list; higher ones must lie within specInfoItems_.
void FormSubMain::SpecInfoClick(int index) {
  if (!dbAlias_ || !conn_) return;  // not bound to an alias yet
  if (index == 0) {
    DlgDbProp* properties = DlgDbProp::Instance();
    properties->TxtDbProp->setPlainText(Q(DescribeConnection()));
    properties->exec();
    return;
  }
  if (specInfoList_.empty() || index < 0 || index >= static_cast<int>(specInfoItems_.size())) return;
  std::shared_ptr<DbSpecInfo> info;
  try {
    // The action's text is the link to the map, so it has to stay equal to the object name, apart
    // from case.
    auto it = specInfoList_.find(vb::Upper(specInfoItems_[index]->text().toStdString()));
    if (it == specInfoList_.end()) vb::Raise(vb::kErrInvalidCall);
    info = it->second;
    info->Load(*conn_);
    dlgSpecificInfo* dialog = dlgSpecificInfo::Instance();
    dialog->setWindowTitle(Q(info->ObjectName));
    dialog->SetDbSpecInfo(info);
    info->LoadList(dialog->Combo1, {});
    // With nothing to choose from, the dialog is never opened.
    if (dialog->Combo1->count() == 0) {
      MsgBox("No " + info->ObjectName + " available.");
      return;
    }
    dialog->exec();
    if (!dialog->Confirmed) {
      dialog->SetDbSpecInfo(nullptr);
      return;
    }
    const std::vector<std::string> names = dialog->SelectedNames;
    // The comparison is exact; any other result type is fetched as text.
    if (info->ResultType == "RECORDSET") {
      std::shared_ptr<ado::Recordset> definition = info->GetObjectDefAsRst(*conn_, names);
      if (!definition) return;
      ShowResult(vb::Variant(definition));
    } else {
      std::string text = info->GetObjectDefAsTxt(*conn_, names);
      if (text.empty()) return;
      if (vb::Upper(specInfoDbms_).find("ORACLE") != std::string::npos) text = NormalizeLineBreaks(text);
      ShowResult(vb::Variant(text));
    }
    dialog->SetDbSpecInfo(nullptr);
    dlgSpecificInfo::Unload();
  } catch (const std::exception& e) {
    MsgBox(e.what());
  }
}

// Builds "name: value" lines in the order of the table, leaving out properties with an empty
// value. An exception shows a message and discards the lines gathered so far.
std::string FormSubMain::DescribeConnection() {
  try {
    std::string term = dbAlias_->GetDbProperty("Catalog Term");
    if (term.empty()) term = "Catalog";
    // An empty name marks a gap between groups. "Data Source" has to stand before "Data Source
    // Name", because its value decides whether the latter is shown.
    const char* names[] = {"DBMS Name",
                           "DBMS Version",
                           "",
                           "Server Name",
                           "Data Source",
                           "Data Source Name",
                           "Read-Only Data Source",
                           "Location",
                           "Network Address",
                           "",
                           "Current Catalog",
                           "",
                           "User Name"};
    std::string text;
    bool haveDataSource = false;
    // Converting to std::string makes the comparisons below compare text, not pointers.
    for (const std::string name : names) {
      if (name.empty()) {
        // This ends the current line; the break put before the next value then leaves one blank
        // line between the groups.
        text += "\r\n";
        continue;
      }
      if (name == "Data Source Name" && haveDataSource) continue;
      const std::string value = dbAlias_->GetDbProperty(name);
      if (name == "Data Source") haveDataSource = !value.empty();
      if (value.empty()) continue;
      if (!text.empty()) text += "\r\n";
      if (name == "Read-Only Data Source") text += "Read Only: " + value;
      else if (name == "Current Catalog") text += "Current " + term + ": " + value;
      else text += name + ": " + value;
    }
    return text;
  } catch (const std::exception& e) {
    MsgBox(e.what());
    return {};
  }
}

// A missing connection, an unknown property or a value that can't be converted all give empty
// text, with no message.
std::string FormSubMain::ConnProperty(ado::Connection* connection, const std::string& name) {
  if (!connection) return {};
  try {
    return vb::CStr(connection->Properties().Item(name).value);
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace ferrydesk
