#include "odbc_connection.h"

#include <cstring>

#include "errors.h"
#include "odbc/diagnostics.h"
#include "odbc_query.h"
#include "statement_text.h"
#include "vb/text.h"

namespace vorx {
namespace {

constexpr size_t kErrorTextLimit = 1023;

// Every diagnostic record of one handle, "[state] message; ...".
std::string DiagnosticsOf(SQLSMALLINT type, SQLHANDLE handle) {
  return odbc::JoinMessages(odbc::Diagnostics(type, handle), "; ", true);
}

}  // namespace

OdbcConnection::OdbcConnection() : env_(odbc::EnvHandle::Odbc3()) {
  if (!env_) Raise(VORX_OUT_OF_MEMORY);
}

OdbcConnection::~OdbcConnection() {
  // Queries first: they unbind the caller's arrays before their statements go.
  for (auto& query : queries_) query.reset();
}

std::string OdbcConnection::DriverText(SQLHANDLE statement) const {
  std::string text = DiagnosticsOf(SQL_HANDLE_STMT, statement);
  if (text.empty()) text = DiagnosticsOf(SQL_HANDLE_DBC, dbc_.get());
  if (text.empty()) text = DiagnosticsOf(SQL_HANDLE_ENV, env_.get());
  if (text.size() > kErrorTextLimit) text.resize(kErrorTextLimit);
  return text;
}

void OdbcConnection::SetError(const std::string& text, std::string* queryError) {
  lastError_ = drivermap::MaskPasswords(text);
  if (queryError) *queryError = lastError_;
}

SQLRETURN OdbcConnection::CheckReturn(SQLRETURN rc, SQLHANDLE statement, std::string* queryError) {
  if (!queryError) lastError_.clear();
  if (rc == SQL_SUCCESS || rc == SQL_STILL_EXECUTING || rc == SQL_NEED_DATA || rc == SQL_NO_DATA) return rc;
  if (rc == SQL_ERROR) {
    SetError(DriverText(statement), queryError);
    Raise(VORX_SQL_ERROR);
  }
  return 1;
}

void OdbcConnection::ConnectDriver(const std::string& driverText, const std::string& driverHint) {
  CheckReturn(dbc_.Allocate(env_.env()), SQL_NULL_HANDLE);
  SQLHDBC dbc = dbc_.dbc();
  std::vector<SQLCHAR> completed(1024, 0);
  SQLSMALLINT length = 0;
  std::vector<SQLCHAR> in(driverText.begin(), driverText.end());
  in.push_back(0);
  CheckReturn(SQLDriverConnect(dbc, nullptr, in.data(), SQL_NTS, completed.data(),
                               static_cast<SQLSMALLINT>(completed.size()), &length, SQL_DRIVER_NOPROMPT),
              SQL_NULL_HANDLE);
  dbc_.SetConnected();
  AfterConnect(driverHint);
}

void OdbcConnection::ConnectDsn(const std::string& dsn, const std::string& uid, const std::string& pwd) {
  CheckReturn(dbc_.Allocate(env_.env()), SQL_NULL_HANDLE);
  SQLHDBC dbc = dbc_.dbc();
  std::vector<SQLCHAR> d(dsn.begin(), dsn.end()), u(uid.begin(), uid.end()), p(pwd.begin(), pwd.end());
  d.push_back(0);
  u.push_back(0);
  p.push_back(0);
  CheckReturn(SQLConnect(dbc, d.data(), SQL_NTS, u.data(), SQL_NTS, p.data(), SQL_NTS), SQL_NULL_HANDLE);
  dbc_.SetConnected();
  AfterConnect();
}

void OdbcConnection::Disconnect() {
  currentStatement_ = SQL_NULL_HSTMT;
  // Statements go before the disconnect: some drivers refuse to disconnect
  // while a statement holds an open cursor.
  for (auto& query : queries_) query.reset();
  CheckReturn(dbc_.Disconnect(), SQL_NULL_HANDLE);
}

std::string OdbcConnection::InfoText(SQLUSMALLINT item) {
  std::vector<char> buffer(512, 0);
  SQLSMALLINT length = 0;
  SQLRETURN rc = SQLGetInfo(dbc_.get(), item, buffer.data(), static_cast<SQLSMALLINT>(buffer.size() - 1), &length);
  if (!SQL_SUCCEEDED(rc)) return {};
  return buffer.data();
}

void OdbcConnection::SetNames(const std::string& dbms, const std::string& driver) {
  dbmsName_ = dbms;
  driverName_ = driver;
  traits_ = drivermap::TraitsOfDriver(driver);
  oracle_ =
      vb::Upper(dbms).find("ORACLE") != std::string::npos && vb::Upper(driver).find("MSORCL") == std::string::npos;
}

void OdbcConnection::SetDriverNamesForTest(const std::string& dbms, const std::string& driver) {
  SetNames(dbms, driver);
}

void OdbcConnection::AfterConnect(const std::string& driverHint) {
  // Some drivers (MDBTools) do not tell their name; the text that chose them does.
  std::string driver = InfoText(SQL_DRIVER_NAME);
  if (driver.empty()) driver = driverHint;
  SetNames(InfoText(SQL_DBMS_NAME), driver);
  LoadTypeInfo();
  std::string multiple = InfoText(SQL_MULT_RESULT_SETS);
  multipleResults_ = (multiple == "Y" || multiple == "y") && traits_.multipleResults;
}

void OdbcConnection::LoadTypeInfo() {
  types_.clear();
  OdbcHandle statement = NewStatement();
  currentStatement_ = statement.get();
  struct Clear {
    SQLHSTMT& current;
    ~Clear() { current = SQL_NULL_HSTMT; }
  } clear{currentStatement_};
  SQLRETURN rc = SQLGetTypeInfo(statement.get(), SQL_ALL_TYPES);
  if (!SQL_SUCCEEDED(rc)) {
    CheckReturn(rc, statement.get());
    return;
  }
  while (true) {
    rc = SQLFetch(statement.get());
    if (!SQL_SUCCEEDED(rc)) break;
    TypeEntry entry;
    char name[128] = {};
    SQLLEN indicator = 0;
    if (SQL_SUCCEEDED(SQLGetData(statement.get(), 1, SQL_C_CHAR, name, sizeof(name), &indicator)) &&
        indicator != SQL_NULL_DATA) {
      entry.name = name;
    }
    SQLSMALLINT type = 0;
    SQLGetData(statement.get(), 2, SQL_C_SSHORT, &type, 0, &indicator);
    entry.dataType = type;
    SQLINTEGER size = 0;
    if (SQL_SUCCEEDED(SQLGetData(statement.get(), 3, SQL_C_SLONG, &size, 0, &indicator)) &&
        indicator != SQL_NULL_DATA) {
      entry.columnSize = size;
    }
    types_.push_back(std::move(entry));
  }
}

bool OdbcConnection::HasType(SQLSMALLINT type) const {
  for (const auto& entry : types_) {
    if (entry.dataType == type) return true;
  }
  return false;
}

OdbcHandle OdbcConnection::NewStatement() {
  OdbcHandle statement;
  CheckReturn(statement.Allocate(dbc_), SQL_NULL_HANDLE);
  return statement;
}

bool OdbcConnection::AcceptsArrays(bool parameters) {
  OdbcHandle statement = NewStatement();
  SQLHSTMT s = statement.get();
  SQLRETURN rc =
      parameters
          ? SQLSetStmtAttr(s, SQL_ATTR_PARAM_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_PARAM_BIND_BY_COLUMN), 0)
          : SQLSetStmtAttr(s, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0);
  if (rc != SQL_SUCCESS) return false;
  // A driver that quietly keeps one row per round trip has no arrays worth
  // the name.
  SQLULEN size = 0;
  const SQLINTEGER attribute = parameters ? SQL_ATTR_PARAMSET_SIZE : SQL_ATTR_ROW_ARRAY_SIZE;
  if (!SQL_SUCCEEDED(SQLSetStmtAttr(s, attribute, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(8)), 0)) ||
      !SQL_SUCCEEDED(SQLGetStmtAttr(s, attribute, &size, sizeof(size), nullptr)) || size != 8) {
    return false;
  }
  return parameters ? traits_.paramArrays : true;
}

bool OdbcConnection::ExecOwn(const char* sql) {
  OdbcHandle owned;
  if (!SQL_SUCCEEDED(owned.Allocate(dbc_))) return false;
  SQLHSTMT statement = owned.stmt();
  if (!SQL_SUCCEEDED(SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql)), SQL_NTS)))
    return false;
  // A statement that answers rows (a pragma) may run only as it is read.
  SQLSMALLINT columns = 0;
  if (SQL_SUCCEEDED(SQLNumResultCols(statement, &columns)) && columns > 0) {
    while (SQL_SUCCEEDED(SQLFetch(statement))) {}
  }
  return true;
}

bool OdbcConnection::AutocommitOn() {
  SQLULEN value = SQL_AUTOCOMMIT_ON;
  SQLINTEGER length = 0;
  if (!SQL_SUCCEEDED(SQLGetConnectAttr(dbc_.get(), SQL_ATTR_AUTOCOMMIT, &value, sizeof(value), &length))) return true;
  return value == SQL_AUTOCOMMIT_ON;
}

void OdbcConnection::SetAutocommit(bool on) {
  CheckReturn(SQLSetConnectAttr(
                  dbc_.get(), SQL_ATTR_AUTOCOMMIT,
                  reinterpret_cast<SQLPOINTER>(static_cast<uintptr_t>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF)),
                  SQL_IS_UINTEGER),
              SQL_NULL_HANDLE);
}

void OdbcConnection::EndTransaction(bool commit) {
  CheckReturn(SQLEndTran(SQL_HANDLE_DBC, dbc_.get(), commit ? SQL_COMMIT : SQL_ROLLBACK), SQL_NULL_HANDLE);
}

}  // namespace vorx
