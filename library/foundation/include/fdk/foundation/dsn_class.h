#pragma once
// What kind of database an ODBC data source points to, read from the data
// source's settings (unixODBC's odbc.ini, the user's and the system's, with
// the driver name resolved through odbcinst.ini). Nothing is cached.

#include <string>

namespace fdk {

enum DsnClass : int {
  kDsnAccess = 0,   // a file database where the Access driver stands
  kDsnJetFile = 1,  // another file database through the Jet driver
  kDsnSqlServer = 2,
  kDsnOracle = 3,
  kDsnDb2 = 4,
  kDsnOtherOdbc = 5,
  kDsnNotFound = 6,  // no readable "Driver" value
};

// The class of `dsn` (taken exactly as given). `path` receives the database
// file, folder or server the settings name, and keeps what the caller passed
// where a value cannot be read.
int ClassifyDsn(const std::string& dsn, std::string& path);

}  // namespace fdk
