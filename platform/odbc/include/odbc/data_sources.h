#pragma once
// The data sources the driver manager knows, for windows that list them:
// callers get names and drivers without touching the ODBC C API.

#include <string>
#include <vector>

namespace odbc {

struct DataSource {
  std::string name;
  std::string driver;  // the driver's description as odbcinst.ini names it
  bool user = false;   // from the user's odbc.ini rather than the system's

  bool operator==(const DataSource&) const = default;
};

// The user's data sources, then the system's, each in the driver manager's
// order; empty when there is no ODBC environment.
std::vector<DataSource> ListDataSources();

}  // namespace odbc
