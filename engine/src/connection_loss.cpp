/*
 * Decides whether a failed ODBC call means the session itself is gone, and words the error for
 * that case. Diagnostic records of the statement and the connection are checked first, then the
 * driver's own dead-connection attribute. One path raises the error and can copy it to the other
 * side of a transfer; another only rewrites texts already stored.
 */
#include "connection_loss.h"

#include <sqlext.h>

#include <cstring>

#include "errors.h"

namespace vorx {
namespace {

// SQLSTATE class 08 is a connection exception; 57P01..57P03 are a server's
// end of the session (administrator, crash, not yet ready).
bool LostState(const char* state) {
  // Class 08 is matched by two characters, so 08S01 and 08003 both count. The 57P codes are
  // compared whole, so 57014, a cancelled statement, does not.
  return std::strncmp(state, "08", 2) == 0 || std::strcmp(state, "57P01") == 0 || std::strcmp(state, "57P02") == 0 ||
         std::strcmp(state, "57P03") == 0;
}

bool AnyLostState(SQLSMALLINT type, SQLHANDLE handle) {
  // Lets callers without a statement pass SQL_NULL_HANDLE and rely on the connection's records
  // alone.
  if (handle == SQL_NULL_HANDLE) return false;
  // Records count from 1 and a lost state may sit behind a more general one. The loop ends at the
  // first record that cannot be read.
  for (SQLSMALLINT record = 1; record <= 8; ++record) {
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetDiagRec(type, handle, record, state, &native, nullptr, 0, &length))) break;
    if (LostState(reinterpret_cast<const char*>(state))) return true;
  }
  return false;
}

constexpr const char* kLostPrefix = "The connection to the ";

}  // namespace

bool ConnectionLost(OdbcConnection& connection, SQLHANDLE statement) {
  // Read the diagnostics before asking the connection: that call would
  // replace the connection's own.
  if (AnyLostState(SQL_HANDLE_STMT, statement) || AnyLostState(SQL_HANDLE_DBC, connection.dbc())) return true;
  SQLUINTEGER dead = SQL_CD_FALSE;
  // A driver that cannot answer the attribute counts as still connected.
  return SQL_SUCCEEDED(SQLGetConnectAttr(connection.dbc(), SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) &&
         dead == SQL_CD_TRUE;
}

bool SessionAnswers(OdbcConnection& connection) {
  if (ConnectionLost(connection, SQL_NULL_HANDLE)) return false;
  OdbcHandle statement;
  // A failed allocation is no proof of loss by itself; the connection's state decides.
  if (!SQL_SUCCEEDED(statement.Allocate(connection.dbcHandle()))) return !ConnectionLost(connection, SQL_NULL_HANDLE);
  SQLCHAR noTable[] = "fd_no_such_table_";
  const SQLRETURN rc = SQLTables(statement.get(), nullptr, 0, nullptr, 0, noTable, SQL_NTS, nullptr, 0);
  // An ordinary error, such as a refused catalog call, still shows that the session answers. Only
  // a lost state makes this false.
  return SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA || !ConnectionLost(connection, statement.get());
}

std::string LostConnectionText(const std::string& what, const std::string& driverText, const std::string& consequence) {
  std::string text = kLostPrefix + what + " was lost";
  if (!driverText.empty()) text += " (" + driverText + ")";
  return text + "." + consequence;
}

void RaiseIfConnectionLost(OdbcConnection& connection, SQLHANDLE statement, const std::string& what,
                           const std::string& consequence, OdbcConnection* alsoOn) {
  // Fetched before the test, because the attribute call inside ConnectionLost can replace the
  // connection's diagnostics.
  const std::string driverText = connection.DriverText(statement);
  if (!ConnectionLost(connection, statement)) return;
  const std::string text = LostConnectionText(what, driverText, consequence);
  connection.SetError(text);
  if (alsoOn) alsoOn->SetError(text);
  Raise(VORX_SQL_ERROR);
}

void TellLostConnection(OdbcConnection& connection, SQLHANDLE statement, std::string* queryError) {
  const std::string driverText = queryError && !queryError->empty() ? *queryError : connection.lastError();
  // The prefix test keeps a text that was already reworded from being wrapped a second time.
  if (driverText.starts_with(kLostPrefix) || !ConnectionLost(connection, statement)) return;
  connection.SetError(LostConnectionText("database", driverText, " Open it again to go on."), queryError);
}

}  // namespace vorx
