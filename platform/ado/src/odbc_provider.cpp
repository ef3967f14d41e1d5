/*
 * Turns ODBC return codes into ADO errors and holds the handle and text lookups the session builds
 * on. Check passes the accepted codes and sends the rest to Throw, which carries the handle's
 * diagnostics out as records plus one joined text. Environment creates its handle on the first
 * call and keeps it for later ones.
 */
#include "odbc_provider.h"

#include <mutex>

#include "odbc/diagnostics.h"

namespace ado::odbcprovider {

void Throw(SQLSMALLINT type, SQLHANDLE handle) {
  const std::vector<odbc::Diagnostic> diagnostics = odbc::Diagnostics(type, handle);
  std::vector<ErrorRecord> records;
  for (const auto& d : diagnostics) records.push_back({d.state, d.native, d.message});
  std::string text = odbc::JoinMessages(diagnostics, "\n");
  if (text.empty()) text = "The ODBC driver reported an error without a message.";
  throw ProviderError(kSource, std::move(text), std::move(records));
}

void Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle) {
  if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO || rc == SQL_NO_DATA) return;
  Throw(type, handle);
}

SQLHENV Environment() {
  static odbc::EnvHandle env;
  static std::once_flag once;
  std::call_once(once, [] {
    env = odbc::EnvHandle::Odbc3();
    // An exception leaves the once flag unset, so the next caller tries to start the manager
    // again.
    if (!env) throw fdk::Error(kProviderError, kSource, "The ODBC driver manager cannot be started.");
  });
  return env.env();
}

odbc::StmtHandle NewStatement(const odbc::DbcHandle& dbc) {
  odbc::StmtHandle stmt;
  // No statement exists after a failed allocation, so the diagnostics come from the connection.
  Check(stmt.Allocate(dbc), SQL_HANDLE_DBC, dbc.get());
  return stmt;
}

std::string InfoText(SQLHDBC dbc, SQLUSMALLINT item) {
  SQLCHAR buf[1024] = {0};
  SQLSMALLINT len = 0;
  if (!SQL_SUCCEEDED(SQLGetInfo(dbc, item, buf, sizeof buf - 1, &len))) return {};
  return reinterpret_cast<char*>(buf);
}

std::string CurrentCatalog(SQLHDBC dbc) {
  SQLCHAR buf[512] = {0};
  SQLINTEGER len = 0;
  if (SQL_SUCCEEDED(SQLGetConnectAttr(dbc, SQL_ATTR_CURRENT_CATALOG, buf, sizeof buf - 1, &len)))
    return reinterpret_cast<char*>(buf);
  return InfoText(dbc, SQL_DATABASE_NAME);
}

}  // namespace ado::odbcprovider
