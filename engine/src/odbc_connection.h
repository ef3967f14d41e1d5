#pragma once
// One engine connection: an ODBC environment and connection, its query
// slots, its driver's type list and the last ODBC error text.

#include <sql.h>
#include <sqlext.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "drivermap/drivermap.h"
#include "odbc/handle.h"

namespace vorx {

constexpr int kSlotCount = 50;

class OdbcQuery;

struct TypeEntry {
  std::string name;
  SQLSMALLINT dataType = 0;
  SQLINTEGER columnSize = 0;
};

// The engine's statements: freed with their connection at the latest.
using OdbcHandle = odbc::StmtHandle;

class OdbcConnection {
 public:
  OdbcConnection();
  ~OdbcConnection();
  OdbcConnection(const OdbcConnection&) = delete;
  OdbcConnection& operator=(const OdbcConnection&) = delete;

  // Connects by a driver text (SQLDriverConnect) or a DSN logon (SQLConnect);
  // raises -5 on failure.
  void ConnectDriver(const std::string& driverText, const std::string& driverHint = {});
  void ConnectDsn(const std::string& dsn, const std::string& uid, const std::string& pwd);
  // Disconnects; raises -5 when the driver refuses (the object stays usable).
  void Disconnect();

  // Returns rc for success-like codes, 1 for success with information;
  // raises -5 after recording the driver's text for an error. With a query
  // buffer the text also goes there; without one the connection's text is
  // emptied first.
  SQLRETURN CheckReturn(SQLRETURN rc, SQLHANDLE statement, std::string* queryError = nullptr);
  // Records the driver's text of a failed call without raising.
  std::string DriverText(SQLHANDLE statement) const;
  // Records an error text of the engine's own as if the driver had given it.
  void SetError(const std::string& text, std::string* queryError = nullptr);

  OdbcHandle NewStatement();
  SQLHDBC dbc() const { return dbc_.get(); }
  const odbc::DbcHandle& dbcHandle() const { return dbc_; }

  bool multipleResults() const { return multipleResults_; }
  bool oracle() const { return oracle_; }
  const drivermap::DriverTraits& traits() const { return traits_; }
  const std::string& driverName() const { return driverName_; }
  drivermap::DriverFamily family() const { return drivermap::FamilyOfDriver(driverName_); }
  const std::string& dbmsName() const { return dbmsName_; }
  const std::vector<TypeEntry>& types() const { return types_; }
  bool HasType(SQLSMALLINT type) const;
  const std::string& lastError() const { return lastError_; }
  std::string& lastErrorRef() { return lastError_; }

  // A fresh statement takes column-wise arrays of more than one row (of
  // parameters, or of result rows), and the driver makes real use of them.
  bool AcceptsArrays(bool parameters);
  // Runs a statement of the engine's own (savepoints); false when it fails.
  bool ExecOwn(const char* sql);
  bool AutocommitOn();
  void SetAutocommit(bool on);
  void EndTransaction(bool commit);

  // Test hook: stands in for the names a driver reports (no Oracle driver
  // exists here), recomputing the flags that depend on them.
  void SetDriverNamesForTest(const std::string& dbms, const std::string& driver);

  std::array<std::unique_ptr<OdbcQuery>, kSlotCount>& queries() { return queries_; }

 private:
  void AfterConnect(const std::string& driverHint = {});
  void LoadTypeInfo();
  std::string InfoText(SQLUSMALLINT item);
  void SetNames(const std::string& dbms, const std::string& driver);

  odbc::EnvHandle env_;
  odbc::DbcHandle dbc_;
  SQLHSTMT currentStatement_ = SQL_NULL_HSTMT;
  std::vector<TypeEntry> types_;
  std::array<std::unique_ptr<OdbcQuery>, kSlotCount> queries_;
  bool multipleResults_ = false;
  bool oracle_ = false;
  std::string driverName_;
  std::string dbmsName_;
  drivermap::DriverTraits traits_;
  std::string lastError_;
};

}  // namespace vorx
