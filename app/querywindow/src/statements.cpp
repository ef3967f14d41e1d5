// The alias window's statements: a typed statement through the row-count
// guard to the library, its results shown one after the other, the data
// query of a tree object and its SELECT text on the clipboard.

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include "ado/connection.h"
#include "ado/field.h"
#include "ado/recordset.h"
#include "ado/types.h"
#include "fdk/facade/statement_analysis.h"
#include "fdk/foundation/db_alias.h"
#include "fdk/foundation/key_catalog.h"
#include "fdk/foundation/text_scan.h"
#include "ferrydesk/foundation/clipboard.h"
#include "ferrydesk/foundation/data_grid.h"
#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/foundation/index_def.h"
#include "ferrydesk/foundation/program.h"
#include "ferrydesk/foundation/safe_sql.h"
#include "ferrydesk/querywindow/form_sub_main.h"
#include "vb/errors.h"
#include "vb/text.h"

namespace ferrydesk {

namespace {

// True when the library knows the alias (the application database's own
// alias included).
bool IsRegisteredAlias(const std::string& name) {
  if (vb::SameName(name, "fdk_default_dbalias")) return true;
  try {
    return TheProgram().Man().GetDbAlias(name) != nullptr;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

// A statement that names its aliases itself, by a registered prefix or by
// "[alias]." references, goes as typed; any other gets this alias's name.
std::string FormSubMain::StatementToSend(const std::string& statement) const {
  const std::string prefix = fdk::StatementAliasPrefix(statement);
  if (!prefix.empty() && IsRegisteredAlias(prefix)) return statement;
  std::string copy = statement;
  try {
    if (!fdk::CollectAliasRefs(copy).empty()) return statement;
  } catch (const std::exception&) {
    // An unbalanced quote: the library reports it for the prefixed text.
  }
  return (dbAlias_ ? dbAlias_->name() : std::string()) + ": " + statement;
}

void FormSubMain::RunQuery(const std::string& statementIn, const std::string& captionIn) {
  // Copies: a caller may pass the window's own state, which this changes.
  const std::string statement = statementIn;  // NOLINT(performance-unnecessary-copy-initialization)
  const std::string caption = captionIn;      // NOLINT(performance-unnecessary-copy-initialization)
  SetViewSwitchState("");
  std::string text = statement.empty() ? vb::Trim(txtQuery->toPlainText().toStdString()) : statement;
  text = StatementToSend(text);
  queryResults_.reset();
  resultIndex_ = 0;
  DataGrid* grid = !DataGridQuery->isHidden() ? DataGridQuery : !DataGridTable->isHidden() ? DataGridTable : nullptr;
  try {
    std::shared_ptr<vb::Collection> results = SafeSQL::RunSql(this, text, TheProgram().Man(), grid);
    // An empty collection counts as none.
    if (!results || results->Count() == 0) {
      MsgBox("No result retained");
      return;
    }
    ShowResult(results->Item(1));
    resultIndex_ = 1;
    const int32_t count = results->Count();
    if (count != 1) {
      queryResults_ = std::move(results);
      ToolButton("next_res")->setEnabled(true);
      SetPanel("ResCount", "Result Count: 1 of " + std::to_string(count));
    } else {
      ToolButton("next_res")->setEnabled(false);
      SetPanel("ResCount", caption.empty() ? std::string("Result Count: 1") : caption);
    }
    SaveDataStatus();
  } catch (const std::exception& e) {
    queryResults_.reset();
    MsgBox(e.what());
  }
}

void FormSubMain::ShowNextResult() {
  try {
    if (!queryResults_) vb::Raise(vb::kErrObjectNotSet);
    ++resultIndex_;
    const int32_t count = queryResults_->Count();
    if (resultIndex_ > count) return;
    ShowResult(queryResults_->Item(resultIndex_));
    SetPanel("ResCount", "Result Count: " + std::to_string(resultIndex_) + " of " + std::to_string(count));
    SaveDataStatus();
    if (resultIndex_ == count) {
      queryResults_.reset();
      resultIndex_ = 0;
      ToolButton("next_res")->setEnabled(false);
    }
  } catch (const std::exception& e) {
    MsgBox(e.what());
  }
}

std::shared_ptr<ado::Recordset> FormSubMain::ProbeObject(const std::string& objectName, std::string& quotedName) {
  quotedName = objectName == selectedObject_ ? QuoteObjectName(*dbAlias_, selectedSchema_, selectedName_)
                                             : QuoteObjectName(*dbAlias_, {}, objectName);
  return TheProgram().Man().SQLRead(dbAlias_->name() + ": SELECT * FROM " + quotedName + " WHERE 1=2");
}

bool FormSubMain::ShowObjectData(const std::string& objectName) {
  std::string quotedName;
  std::shared_ptr<ado::Recordset> probe = ProbeObject(objectName, quotedName);
  std::vector<std::string> columns;
  std::vector<std::string> longFields;
  for (int32_t i = 0; probe && i < probe->Fields().Count(); ++i) {
    ado::Field& field = probe->Fields(i);
    if (field.Attributes() & ado::adFldLong) longFields.push_back(field.Name());
    else columns.push_back(QuoteAliasName(*dbAlias_, field.Name()));
  }
  CloseIfOpen(probe);
  probe.reset();
  if (!longFields.empty()) {
    const std::string list = fdk::JoinGroup(longFields, ", ");
    MsgBox((longFields.size() > 1 ? "long var fields " : "long var field ") + list + " will not be retrieved");
  }
  // Nothing but long fields: there is no column to select.
  if (columns.empty()) return false;
  RunQuery(dbAlias_->name() + ": SELECT " + fdk::JoinGroup(columns, ", ") + " FROM " + quotedName, objectName);
  return true;
}

void FormSubMain::CopySelectStatement() {
  if (selectedObject_.empty()) return;
  std::shared_ptr<ado::Recordset> probe;
  try {
    std::string quotedName;
    probe = ProbeObject(selectedObject_, quotedName);
    std::vector<std::string> fields;
    for (int32_t i = 0; i < probe->Fields().Count(); ++i)
      fields.push_back(QuoteAliasName(*dbAlias_, probe->Fields(i).Name()));
    QApplication::clipboard()->setText(
        QString::fromStdString("SELECT " + fdk::JoinGroup(fields, ", ") + " FROM " + quotedName));
    CloseIfOpen(probe);
  } catch (const std::exception& e) {
    CloseIfOpen(probe);
    MsgBox(e.what());
  }
}

void FormSubMain::CopyToClipboard() {
  if (focusWidget() == static_cast<QWidget*>(DBOTree)) CopySelectStatement();
  else CopyActiveControl(this);
}

void FormSubMain::NewQuery() { txtQuery->clear(); }

}  // namespace ferrydesk
