// The stored queries' statements on the repository table QUERY.

#include <exception>
#include <optional>
#include <string>

#include <QAction>
#include <QPlainTextEdit>

#include "ado/recordset.h"
#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/foundation/index_def.h"
#include "ferrydesk/foundation/job_names.h"
#include "ferrydesk/foundation/program.h"
#include "ferrydesk/main/form_main.h"
#include "ferrydesk/main/item_pickers.h"
#include "stored_queries.h"
#include "vb/text.h"
#include "vb/variant.h"

namespace ferrydesk {

namespace {

// Every statement in this file names the table through this constant, so saving, loading and
// deleting work on the same rows.
const char kQueryTable[] = "[fdk_default_dbalias].QUERY";

// Fills both the load picker and the delete picker with one user's query names. `u` goes in
// without quotes, so it has to be the text UserIdText gave. With "7" the statement ends in "WHERE
// USER_ID=7".
std::string ListStatement(const std::string& u) {
  return std::string("SELECT QUERY_NAME FROM ") + kQueryTable + " WHERE USER_ID=" + u;
}

}  // namespace

// The lambdas read main_.txtQuery when the entry is chosen, not when they are connected. With
// `this` as the connections' context object, Qt drops them when this object is destroyed.
StoredQueries::StoredQueries(FormMain& main) : QObject(&main), main_(main) {
  connect(main_.Menu("mnuSaveQuery"), &QAction::triggered, this, [this] { doSaveQuery(main_.txtQuery); });
  connect(main_.Menu("mnuLoadQry"), &QAction::triggered, this, [this] { doLoadQuery(main_.txtQuery); });
  connect(main_.Menu("mnuDeleteQuery"), &QAction::triggered, this, [this] { doDeleteQuery(); });
}

// Without a user id or a query box the command ends quietly, before a dialog is shown.
void StoredQueries::doSaveQuery(QPlainTextEdit* queryBox) {
  const std::optional<std::string> u = UserIdText(main_.GetUserID());
  if (!u || !queryBox) return;
  try {
    DlgGetObjName prompt(&main_);
    // The count statement stops after "QUERY_NAME =", which leaves the name for the dialog to
    // supply.
    prompt.Init("Save Query", "Query Name",
                std::string("SELECT COUNT(*) FROM ") + kQueryTable + " WHERE USER_ID=" + *u + " AND QUERY_NAME =");
    prompt.exec();
    if (!prompt.Ok) return;
    const std::string text = queryBox->toPlainText().toStdString();
    // The name and the query text are typed by the user and go through SqlQuote; a query such as
    // SELECT * FROM T WHERE C='x' would otherwise end the literal at its first quote. The id stays
    // a bare number.
    main_.Man().SQLWrite(std::string("INSERT INTO ") + kQueryTable + "(USER_ID, QUERY_NAME, QUERY_DEF) VALUES(" + *u +
                         ", " + vb::SqlQuote(prompt.objName) + ", " + vb::SqlQuote(text) + ")");
  } catch (const std::exception& e) {
    MsgBox(e.what(), vbOKOnly);
  }
}

// A failed read is not reported: the box keeps its text.
void StoredQueries::doLoadQuery(QPlainTextEdit* queryBox) {
  const std::optional<std::string> u = UserIdText(main_.GetUserID());
  if (!u || !queryBox) return;
  std::string name;
  {
    // The block ends the picker's life before the query text is read; only the chosen name leaves
    // it. When Init returns false the picker is not shown at all.
    DlgGetItem picker(&main_);
    if (!picker.Init("Load Query", "choose query to load", ListStatement(*u))) return;
    picker.exec();
    if (!picker.Ok) return;
    name = picker.item;
  }
  // Declared outside the try so that the handler can still close a recordset whose reading failed
  // halfway.
  fdk::RecordsetPtr rows;
  try {
    rows = main_.Man().SQLReadBlob(std::string("SELECT QUERY_DEF FROM ") + kQueryTable + " WHERE USER_ID=" + *u +
                                   " AND QUERY_NAME=" + vb::SqlQuote(name));
    // With no matching row, for instance when the query was deleted after the list was read, the
    // box keeps its text.
    if (rows && rows->State() == ado::adStateOpen && !rows->Eof())
      queryBox->setPlainText(QString::fromStdString(vb::CStr(rows->Fields(0).Value())));
    CloseIfOpen(rows);
  } catch (const std::exception&) {
    // Closing can throw as well. This runs inside a menu entry's slot, and Qt does not support
    // exceptions leaving a slot, so the second failure is swallowed.
    try {
      CloseIfOpen(rows);
    } catch (const std::exception&) {}
  }
}

void StoredQueries::doDeleteQuery() {
  const std::optional<std::string> u = UserIdText(main_.GetUserID());
  if (!u) return;
  try {
    DlgDelete picker(&main_);
    // The picker gets two statements: one that lists the names and one that ends at "QUERY_NAME="
    // for the name to delete. It is shown only when Init returns true.
    if (picker.Init("Delete Query", "choose query to deleted", ListStatement(*u),
                    std::string("DELETE * FROM ") + kQueryTable + " WHERE USER_ID=" + *u + " AND QUERY_NAME="))
      picker.exec();
  } catch (const std::exception& e) {
    MsgBox(e.what(), vbOKOnly);
  }
}

// FormMain's members of the group (MainServices).
void FormMain::doSaveQuery(QPlainTextEdit* queryBox) { storedQueries_->doSaveQuery(queryBox); }
void FormMain::doLoadQuery(QPlainTextEdit* queryBox) { storedQueries_->doLoadQuery(queryBox); }

}  // namespace ferrydesk
