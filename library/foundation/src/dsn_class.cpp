#include "fdk/foundation/dsn_class.h"

#include <array>
#include <cstdint>
#include <optional>

#include "fdk/foundation/text_scan.h"
#include "registry/registry.h"
#include "vb/text.h"

namespace fdk {
namespace {

// Values are taken as at most 256 characters.
constexpr size_t kValueLimit = 256;

std::optional<std::string> ReadKey(const std::string& keyPath, const std::string& name) {
  std::string text;
  int32_t number = 0;
  if (RegGetValue(kHkeyLocalMachine, keyPath, name, text, number) != 0) return std::nullopt;
  return TrimSpaces(text.substr(0, text.find('\0')).substr(0, kValueLimit));
}

std::optional<std::string> ReadDsnValue(const std::string& dsn, const std::string& name) {
  return ReadKey("SOFTWARE,ODBC,ODBC.INI," + dsn, name);
}

// How the path of a class is read.
enum class PathRule {
  kJet,      // DBQ, else DefaultDir; then ".mdb" and FIL decide 0 or 1
  kFileDb,   // a file database driver: Database, else DBQ; always class 0
  kFirstOf,  // the first of the listed values that can be read
  kNone,     // no path: the path becomes empty
};

struct DriverRow {
  const char* substring;  // tested in the lower-cased driver name and library
  int dsnClass;
  PathRule rule;
  std::array<const char*, 2> values;
  const char* reason;
};

// The first row whose substring occurs in the driver text decides.
constexpr std::array<DriverRow, 14> kDriverTable{{
    {"odbcjt", kDsnAccess, PathRule::kJet, {}, "the Jet driver of Windows registrations"},
    {"sqlsrv", kDsnSqlServer, PathRule::kFirstOf, {"Server", nullptr}, "the SQL Server driver of Windows"},
    {"msodbcsql", kDsnSqlServer, PathRule::kFirstOf, {"Server", nullptr}, "Microsoft's SQL Server driver for Linux"},
    {"tdsodbc",
     kDsnSqlServer,
     PathRule::kFirstOf,
     {"Server", "Servername"},
     "FreeTDS stands where the SQL Server driver stands (Servername names a freetds.conf entry)"},
    {"freetds", kDsnSqlServer, PathRule::kFirstOf, {"Server", "Servername"}, "FreeTDS registered by name"},
    {"sqora", kDsnOracle, PathRule::kFirstOf, {"ServerName", nullptr}, "Oracle's own driver"},
    {"sqo32", kDsnOracle, PathRule::kFirstOf, {"Server", nullptr}, "an older Oracle driver"},
    {"msorcl", kDsnOracle, PathRule::kFirstOf, {"ConnectString", nullptr}, "Microsoft's Oracle driver"},
    {"db2", kDsnDb2, PathRule::kFirstOf, {"ConnectString", nullptr}, "IBM's DB2 driver"},
    {"sqlite",
     kDsnAccess,
     PathRule::kFileDb,
     {},
     "a SQLite file stands where an Access file stands, whatever its extension"},
    {"mdbtools", kDsnAccess, PathRule::kFileDb, {}, "MDBTools reads Access files"},
    {"mdbodbc", kDsnAccess, PathRule::kFileDb, {}, "the MDBTools driver library"},
    {"psqlodbc", kDsnOtherOdbc, PathRule::kNone, {}, "PostgreSQL: an ODBC server of no named kind"},
    {"maodbc", kDsnOtherOdbc, PathRule::kNone, {}, "MariaDB: an ODBC server of no named kind"},
}};

// The Jet rule: the class and the file mask from the "FIL" value.
int ClassifyJet(const std::string& dsn, std::string& path) {
  if (auto dbq = ReadDsnValue(dsn, "DBQ")) path = *dbq;
  else if (auto dir = ReadDsnValue(dsn, "DefaultDir")) path = *dir;
  if (vb::Lower(path).find(".mdb") != std::string::npos) return kDsnAccess;
  if (auto fil = ReadDsnValue(dsn, "FIL")) {
    std::string kind = vb::Lower(*fil);
    if (kind.find("text") != std::string::npos) path += "/*.txt";
    else if (kind.find("dbase") != std::string::npos) path += "/*.dbf";
    else if (kind.find("paradox") != std::string::npos) path += "/*.db";
  }
  return kDsnJetFile;
}

}  // namespace

int ClassifyDsn(const std::string& dsn, std::string& path) {
  std::optional<std::string> driver = ReadDsnValue(dsn, "Driver");
  if (!driver || driver->empty()) return kDsnNotFound;
  // On Linux the value is mostly a driver name; its library comes from
  // odbcinst.ini. Both are tested.
  std::string driverText = vb::Lower(*driver);
  if (auto library = ReadKey("SOFTWARE\\ODBC\\ODBCINST.INI\\" + *driver, "Driver"))
    driverText += " " + vb::Lower(*library);

  for (const DriverRow& row : kDriverTable) {
    if (driverText.find(row.substring) == std::string::npos) continue;
    switch (row.rule) {
      case PathRule::kJet: return ClassifyJet(dsn, path);
      case PathRule::kFileDb:
        if (auto db = ReadDsnValue(dsn, "Database")) path = *db;
        else if (auto dbq = ReadDsnValue(dsn, "DBQ")) path = *dbq;
        return row.dsnClass;
      case PathRule::kFirstOf:
        for (const char* name : row.values) {
          if (!name) continue;
          if (auto value = ReadDsnValue(dsn, name)) {
            path = *value;
            break;
          }
        }
        return row.dsnClass;
      case PathRule::kNone: path.clear(); return row.dsnClass;
    }
  }
  path.clear();
  return kDsnOtherOdbc;
}

}  // namespace fdk
