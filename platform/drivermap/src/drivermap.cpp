#include "drivermap/drivermap.h"

#include <dlfcn.h>
#include <odbcinst.h>
#include <sqlext.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "connection_text.h"
#include "vb/text.h"

namespace drivermap {
namespace fs = std::filesystem;

namespace {

constexpr const char* kSqliteDriver = "SQLite3";
constexpr const char* kJetDriver = "MDBTools";
constexpr const char* kExtensionFile = "libferrydesk_sqlext.so";

// Windows driver names (lower case, as a prefix) and what serves them here.
enum class Served { AccessFile, FileIsam, Oracle };
struct WindowsDriver {
  const char* namePrefix;
  Served served;
  const char* isam;  // for FileIsam
};
constexpr std::array<WindowsDriver, 6> kWindowsDrivers{{
    {"microsoft access driver", Served::AccessFile, "Access"},
    {"microsoft excel driver", Served::FileIsam, "Excel 8.0"},
    {"microsoft text driver", Served::FileIsam, "Text"},
    {"microsoft dbase driver", Served::FileIsam, "dBase 5.0"},
    {"microsoft paradox driver", Served::FileIsam, "Paradox 5.x"},
    {"microsoft odbc for oracle", Served::Oracle, nullptr},
}};

// OLE DB extended-property kinds of the Jet provider and their ISAM names.
struct JetIsam {
  const char* prefix;  // lower case
  const char* isam;
};
constexpr std::array<JetIsam, 7> kJetIsams{{
    {"excel 12.0", "Excel 12.0 Xml"},
    {"excel 8.0", "Excel 8.0"},
    {"excel 5.0", "Excel 5.0"},
    {"text", "Text"},
    {"dbase", "dBase 5.0"},
    {"paradox", "Paradox 5.x"},
    {"html", "HTML Import"},
}};

bool IsTrue(const std::string* value) {
  if (!value) return false;
  std::string v = vb::Lower(vb::Trim(*value));
  return v == "1" || v == "true" || v == "yes" || v == "-1";
}

// The value may go into a connection text without changing its meaning.
bool SafeValue(const std::string& value) {
  return value.find_first_of(";{}\r\n") == std::string::npos && !value.empty();
}

std::vector<std::string> InstalledDrivers() {
  std::vector<char> buffer(16384, '\0');
  std::vector<std::string> names;
  if (!SQLGetInstalledDrivers(buffer.data(), static_cast<WORD>(buffer.size() - 1), nullptr)) return names;
  for (const char* p = buffer.data(); *p; p += std::strlen(p) + 1) names.emplace_back(p);
  return names;
}

std::string InstalledDriverLike(const char* part) {
  for (const auto& name : InstalledDrivers()) {
    if (ContainsNoCase(name, part)) return name;
  }
  return {};
}

Route ErrorRoute(std::string message) {
  Route route;
  route.kind = RouteKind::Error;
  route.error = std::move(message);
  return route;
}

std::string DataFolderOrFile(const std::vector<TextPair>& pairs) {
  for (const char* key : {"DBQ", "DefaultDir", "Database", "Data Source"}) {
    if (const std::string* v = FindValue(pairs, key); v && !v->empty()) return *v;
  }
  return {};
}

Route FileIsamRoute(const std::string& path, const std::string& isam, bool readOnly) {
  if (path.empty()) return ErrorRoute("The connection text names no file or folder for " + isam + ".");
  Route route;
  route.kind = RouteKind::AppDb;
  route.path = path;
  route.isam = isam;
  route.readOnly = readOnly;
  route.fileKind = DetectFileKind(path);
  return route;
}

std::string ExcelIsamFor(const std::string& path, const std::vector<TextPair>& pairs) {
  if (const std::string* id = FindValue(pairs, "DriverId"); id && vb::Trim(*id) == "22") return "Excel 5.0";
  if (vb::Lower(fs::path(path).extension().string()) == ".xlsx") return "Excel 12.0 Xml";
  return "Excel 8.0";
}

Route OracleRoute(const std::vector<TextPair>& pairs) {
  std::string driver = InstalledDriverLike("oracle");
  if (driver.empty()) {
    return ErrorRoute(
        "No ODBC driver for Oracle is installed here; define an ODBC data source for the server "
        "and use DSN=<name> instead.");
  }
  Route route;
  route.kind = RouteKind::Odbc;
  route.driverName = driver;
  route.driverConnectText = "Driver={" + driver + "}";
  for (const auto& pair : pairs) {
    if (vb::SameName(pair.key, "driver") || pair.key.empty()) continue;
    route.driverConnectText += ";" + pair.key + "=" + pair.value;
  }
  if (const std::string* v = FindValue(pairs, "UID")) route.uid = *v;
  if (const std::string* v = FindValue(pairs, "PWD")) route.pwd = *v;
  return route;
}

Route DsnRoute(const std::vector<TextPair>& pairs, const std::string& originalText) {
  Route route;
  route.kind = RouteKind::Odbc;
  bool onlyLogonKeys = true;
  for (const auto& pair : pairs) {
    std::string key = vb::Lower(pair.key);
    if (key == "dsn") route.dsn = pair.value;
    else if (key == "uid" || key == "usr" || key == "user id") route.uid = pair.value;
    else if (key == "pwd" || key == "password") route.pwd = pair.value;
    else onlyLogonKeys = false;
  }
  if (!onlyLogonKeys) route.driverConnectText = originalText;
  return route;
}

// "Provider=MSDASQL;Data Source=x;User ID=u;Password=p;Extended Properties=\"...\""
Route MsdasqlRoute(const std::vector<TextPair>& pairs) {
  std::vector<TextPair> odbc;
  for (const auto& pair : pairs) {
    std::string key = vb::Lower(pair.key);
    if (key == "provider" || key == "persist security info" || pair.key.empty()) continue;
    if (key == "extended properties") {
      for (auto& inner : SplitConnectionText(pair.value)) odbc.push_back(inner);
    } else if (key == "data source") {
      odbc.push_back({"DSN", pair.value});
    } else if (key == "user id") {
      odbc.push_back({"UID", pair.value});
    } else if (key == "password") {
      odbc.push_back({"PWD", pair.value});
    } else if (key == "initial catalog") {
      odbc.push_back({"DATABASE", pair.value});
    } else {
      odbc.push_back(pair);
    }
  }
  if (const std::string* driver = FindValue(odbc, "Driver")) {
    (void)driver;
    std::string text;
    for (const auto& pair : odbc) text += (text.empty() ? "" : ";") + pair.key + "=" + pair.value;
    return MapConnectionText(text);
  }
  if (!FindValue(odbc, "DSN")) return ErrorRoute("The connection text names no ODBC data source.");
  std::string text;
  for (const auto& pair : odbc) text += (text.empty() ? "" : ";") + pair.key + "=" + pair.value;
  return DsnRoute(odbc, text);
}

// "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=f;Extended Properties=\"Excel 8.0;HDR=Yes\""
Route JetProviderRoute(const std::vector<TextPair>& pairs) {
  std::string path;
  if (const std::string* v = FindValue(pairs, "Data Source")) path = *v;
  bool readOnly = false;
  if (const std::string* mode = FindValue(pairs, "Mode")) readOnly = vb::Lower(vb::Trim(*mode)) == "read";
  if (const std::string* ext = FindValue(pairs, "Extended Properties"); ext && !vb::Trim(*ext).empty()) {
    std::string kind =
        vb::Lower(vb::Trim(SplitConnectionText(*ext).empty() ? *ext : SplitConnectionText(*ext)[0].value));
    for (const auto& isam : kJetIsams) {
      if (kind.rfind(isam.prefix, 0) == 0) return FileIsamRoute(path, isam.isam, readOnly);
    }
    return ErrorRoute("The Jet provider's file kind \"" + vb::Trim(*ext).substr(0, 40) + "\" is not served here.");
  }
  Route route = MapAccessFile(path);
  route.readOnly = route.readOnly || readOnly;
  return route;
}

std::string FolderOfThisCode() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&SqliteExtensionPath), &info) == 0 || !info.dli_fname) return {};
  std::error_code ec;
  fs::path object = fs::weakly_canonical(fs::path(info.dli_fname), ec);
  if (ec) object = info.dli_fname;
  return object.parent_path().string();
}

}  // namespace

const char* FileKindName(FileKind kind) {
  switch (kind) {
    case FileKind::Missing: return "missing";
    case FileKind::Sqlite: return "SQLite";
    case FileKind::Jet: return "Jet";
    case FileKind::Other: return "other";
  }
  return "other";
}

std::string SqliteExtensionPath() {
  std::vector<fs::path> folders;
  if (const char* dir = std::getenv("FERRYDESK_LIBDIR"); dir && *dir) {
    folders.emplace_back(dir);
  } else if (std::string here = FolderOfThisCode(); !here.empty()) {
    folders.emplace_back(here);
    folders.emplace_back(fs::path(here).parent_path() / "lib");
  }
  for (const auto& folder : folders) {
    std::error_code ec;
    fs::path candidate = fs::absolute(folder / kExtensionFile, ec);
    if (!ec && fs::is_regular_file(candidate, ec)) return candidate.lexically_normal().string();
  }
  return {};
}

std::string SqliteConnectionText(const std::string& file, const SqliteOptions& options) {
  if (!SafeValue(file)) return {};
  std::string text = std::string("Driver=") + kSqliteDriver + ";Database=" + file +
                     ";Timeout=" + std::to_string(options.timeoutMs) + ";StepAPI=1;NoCreat=1";
  if (options.wal) text += ";JournalMode=WAL";
  // The driver splits its extension list at ","; a path holding one is left out.
  if (std::string ext = SqliteExtensionPath(); !ext.empty() && SafeValue(ext) && ext.find(',') == std::string::npos) {
    text += ";LoadExt=" + ext;
  }
  return text;
}

std::string JetConnectionText(const std::string& file) {
  if (!SafeValue(file)) return {};
  return std::string("Driver=") + kJetDriver + ";DBQ=" + file;
}

Route MapAccessFile(const std::string& path) {
  Route route;
  route.path = path;
  route.isam = "Access";
  route.fileKind = DetectFileKind(path);
  switch (route.fileKind) {
    case FileKind::Missing: route.error = "The database file " + path + " does not exist."; return route;
    case FileKind::Other:
      route.error = "The file " + path + " is neither a SQLite nor an Access (Jet) database.";
      return route;
    case FileKind::Sqlite:
      route.driverConnectText = SqliteConnectionText(path);
      route.driverName = kSqliteDriver;
      break;
    case FileKind::Jet:
      route.driverConnectText = JetConnectionText(path);
      route.driverName = kJetDriver;
      route.readOnly = true;
      break;
  }
  if (route.driverConnectText.empty()) {
    route.error =
        "The path " + path + " holds a character (; { } or a line break) that a connection text cannot carry.";
    return route;
  }
  route.kind = RouteKind::Odbc;
  return route;
}

namespace {

// The SQLite3 driver loads every library its LoadExt= names into the
// connection: a text from a file or a link may name no library but ours.
// A text that asks for extensions gets ours; the others are dropped.
std::string OnlyOurExtension(const std::string& text) {
  std::string kept, piece;
  bool dropped = false;
  char quote = 0;
  auto endPiece = [&] {
    const size_t eq = piece.find('=');
    if (eq != std::string::npos && vb::SameName(vb::TrimView(std::string_view(piece).substr(0, eq)), "loadext")) {
      dropped = true;
    } else if (!piece.empty()) {
      kept += (kept.empty() ? "" : ";") + piece;
    }
    piece.clear();
  };
  for (char c : text) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '{') {
      quote = '}';
    } else if (c == '"') {
      quote = '"';
    } else if (c == ';') {
      endPiece();
      continue;
    }
    piece += c;
  }
  endPiece();
  if (!dropped) return text;
  if (std::string ext = SqliteExtensionPath(); !ext.empty() && SafeValue(ext) && ext.find(',') == std::string::npos)
    kept += ";LoadExt=" + ext;
  return kept;
}

Route MapConnectionTextAsGiven(const std::string& rawText);

}  // namespace

Route MapConnectionText(const std::string& rawText) {
  Route route = MapConnectionTextAsGiven(rawText);
  if (!route.driverConnectText.empty()) route.driverConnectText = OnlyOurExtension(route.driverConnectText);
  return route;
}

namespace {

Route MapConnectionTextAsGiven(const std::string& rawText) {
  std::string text = vb::Trim(rawText);
  // A Jet link ("ODBC;DSN=...") carries its ODBC text after the prefix.
  if (vb::StartsWithNoCase(text, "odbc;")) text = text.substr(5);
  if (text.empty()) return ErrorRoute("The connection text is empty.");
  if (text.find('=') == std::string::npos) return MapAccessFile(text);

  auto pairs = SplitConnectionText(text);
  if (const std::string* provider = FindValue(pairs, "Provider")) {
    std::string p = vb::Lower(vb::Trim(*provider));
    if (p.rfind("msdasql", 0) == 0) return MsdasqlRoute(pairs);
    if (p.rfind("microsoft.jet.oledb", 0) == 0 || p.rfind("microsoft.ace.oledb", 0) == 0) {
      return JetProviderRoute(pairs);
    }
    return ErrorRoute("The OLE DB provider " + vb::Trim(*provider).substr(0, 60) + " is not served here.");
  }
  if (const std::string* driver = FindValue(pairs, "Driver")) {
    std::string name = vb::Lower(vb::Trim(*driver));
    for (const auto& windows : kWindowsDrivers) {
      if (name.rfind(windows.namePrefix, 0) != 0) continue;
      bool readOnly = IsTrue(FindValue(pairs, "ReadOnly"));
      switch (windows.served) {
        case Served::AccessFile: {
          Route route = MapAccessFile(DataFolderOrFile(pairs));
          route.readOnly = route.readOnly || readOnly;
          return route;
        }
        case Served::FileIsam: {
          std::string path = DataFolderOrFile(pairs);
          std::string isam = windows.isam;
          if (isam == "Excel 8.0") isam = ExcelIsamFor(path, pairs);
          return FileIsamRoute(path, isam, readOnly);
        }
        case Served::Oracle: return OracleRoute(pairs);
      }
    }
    // A driver registered here: the text goes to the driver manager as it is.
    Route route;
    route.kind = RouteKind::Odbc;
    route.driverName = vb::Trim(*driver);
    route.driverConnectText = text;
    // Without a declared cursor the PostgreSQL driver reads a whole result
    // into memory before the first row comes.
    if (FamilyOfDriver(route.driverName) == DriverFamily::PostgreSql) {
      // Its 100 rows a round trip read at half the speed; 2,000 reads faster
      // than the whole result in memory and holds a few MB at most.
      if (!FindValue(pairs, "UseDeclareFetch")) {
        route.driverConnectText += ";UseDeclareFetch=1";
        if (!FindValue(pairs, "Fetch")) route.driverConnectText += ";Fetch=2000";
      }
      // A varchar without length reports the size that marks "no declared
      // length", never 255. text stays long in the driver's type list, so a
      // memo's table gets text; the column rule reads text as ordinary.
      if (!FindValue(pairs, "MaxVarcharSize")) route.driverConnectText += ";MaxVarcharSize=65535";
      if (!FindValue(pairs, "UnknownsAsLongVarchar")) route.driverConnectText += ";UnknownsAsLongVarchar=0";
    }
    if (const std::string* v = FindValue(pairs, "UID")) route.uid = *v;
    if (const std::string* v = FindValue(pairs, "PWD")) route.pwd = *v;
    if (FamilyOfDriver(route.driverName) == DriverFamily::Sqlite) {
      if (const std::string* db = FindValue(pairs, "Database")) {
        route.path = *db;
        route.isam = "Access";
        route.fileKind = DetectFileKind(*db);
      }
    }
    route.readOnly = TraitsOfDriver(route.driverName).readOnly;
    return route;
  }
  if (FindValue(pairs, "DSN") || FindValue(pairs, "FILEDSN")) return DsnRoute(pairs, text);
  if (const std::string* dbq = FindValue(pairs, "DBQ")) return MapAccessFile(*dbq);
  return ErrorRoute("The connection text names neither a data source, a driver nor a database file.");
}

}  // namespace

DriverFamily FamilyOfDriver(const std::string& driverName) {
  std::string n = vb::Lower(driverName);
  if (n.find("sqlite") != std::string::npos) return DriverFamily::Sqlite;
  if (n.find("mdbtools") != std::string::npos || n.find("mdbodbc") != std::string::npos) return DriverFamily::MdbTools;
  if (n.find("psql") != std::string::npos || n.find("postgres") != std::string::npos) return DriverFamily::PostgreSql;
  if (n.find("maodbc") != std::string::npos || n.find("mariadb") != std::string::npos ||
      n.find("mysql") != std::string::npos || n.find("myodbc") != std::string::npos) {
    return DriverFamily::MariaDb;
  }
  if (n.find("oracle") != std::string::npos || n.find("sqora") != std::string::npos) return DriverFamily::Oracle;
  return DriverFamily::Unknown;
}

DriverTraits TraitsOfDriver(const std::string& driverName) {
  DriverTraits t;
  t.family = FamilyOfDriver(driverName);
  switch (t.family) {
    case DriverFamily::Sqlite:
      t.fillsRowStatus = false;
      t.arrayStopsAtFailure = true;
      t.multipleResults = false;
      t.statementParameters = 32766;  // SQLITE_MAX_VARIABLE_NUMBER
      break;
    case DriverFamily::PostgreSql:
      // psqlODBC sends a parameter array as one statement batch and, when it
      // fails, rolls back the transaction instead of its own savepoint.
      t.failureEndsTransaction = true;
      [[fallthrough]];
    case DriverFamily::MariaDb:
      t.fillsRowStatus = false;
      t.arrayAllOrNothing = true;
      // The MariaDB server takes 65,535 markers in one statement, but the
      // driver counts them in 16 bits: past 32,767 it sizes its parameter
      // table from a negative count. psqlODBC describes a prepared
      // statement's parameters through libpq, which drops the connection on
      // a description longer than 30,000 bytes (4 bytes a parameter).
      t.statementParameters = t.family == DriverFamily::PostgreSql ? 7490 : 32767;
      // Below this many rows a statement the parameter arrays do as well;
      // on MariaDB it also keeps the widest multi-row table (255 columns)
      // within InnoDB's 1,017.
      t.multiRowMinimum = t.family == DriverFamily::PostgreSql ? 64 : 128;
      // A PostgreSQL source reads 2,000 rows a round trip (Fetch=2000), and
      // a target takes more rows a statement faster; MariaDB moved no faster
      // past 500 (bench_transfer).
      if (t.family == DriverFamily::PostgreSql) t.transferRows = 2000;
      break;
    case DriverFamily::MdbTools:
      t.fillsRowStatus = false;
      t.safeStatistics = false;
      t.hasPrimaryKeys = false;
      t.multipleResults = false;
      t.paramArrays = false;
      t.readOnly = true;
      break;
    case DriverFamily::Oracle:
    case DriverFamily::Unknown: break;
  }
  return t;
}

namespace {

constexpr uint64_t kDefaultTextWidthLimit = 65536;
// What the driver map's PostgreSQL texts and the test sources set as
// MaxVarcharSize: a varchar without length reports this size.
constexpr uint64_t kPgUnboundedVarchar = 65535;
// MariaDB LONGTEXT (4 GiB bytes, reported as characters or bytes).
constexpr uint64_t kMariaLongText = 1073741823;

uint64_t InitialTextWidthLimit() {
  if (const char* v = std::getenv("FERRYDESK_TEXT_WIDTH_LIMIT"); v && *v) {
    char* end = nullptr;
    unsigned long long n = std::strtoull(v, &end, 10);
    if (end && *end == '\0' && n > 0) return n;
  }
  return kDefaultTextWidthLimit;
}

std::atomic<uint64_t>& WidthLimit() {
  static std::atomic<uint64_t> limit{InitialTextWidthLimit()};
  return limit;
}

bool IsTextSqlType(int t) {
  return t == SQL_CHAR || t == SQL_VARCHAR || t == SQL_LONGVARCHAR || t == SQL_WCHAR || t == SQL_WVARCHAR ||
         t == SQL_WLONGVARCHAR;
}

bool IsBinarySqlType(int t) { return t == SQL_BINARY || t == SQL_VARBINARY || t == SQL_LONGVARBINARY; }

// The length in "VARCHAR(40)", or 0.
uint64_t DeclaredLength(const std::string& typeName) {
  size_t open = typeName.find('(');
  if (open == std::string::npos) return 0;
  char* end = nullptr;
  unsigned long long n = std::strtoull(typeName.c_str() + open + 1, &end, 10);
  return end && (*end == ')' || *end == ',') ? n : 0;
}

ColumnRule Text(uint64_t width, bool bounded) {
  const uint64_t limit = TextWidthLimit();
  if (width > limit) return {ColumnClass::LongText, 0, false};
  if (width == 0) return {ColumnClass::Text, limit, false};
  return {ColumnClass::Text, width, bounded};
}

// SQLite's type affinity of a declared type.
ColumnRule SqliteRule(int sqlType, uint64_t reportedSize, const std::string& typeName) {
  const std::string name = vb::Upper(typeName);
  auto has = [&](const char* part) { return name.find(part) != std::string::npos; };
  if (has("INT")) return {};
  if (has("CHAR") || has("CLOB") || has("TEXT")) {
    if (has("LONGTEXT")) return {ColumnClass::LongText, 0, false};
    // SQLite holds any length in any text column: never bounded. TEXT and
    // CLOB sizes are the driver's guesses; a CHAR kind reports its length.
    uint64_t width = DeclaredLength(name);
    if (width == 0 && !has("TEXT") && !has("CLOB")) width = reportedSize;
    return Text(std::min(width, TextWidthLimit()), false);
  }
  if (has("BLOB") || (name.empty() && IsBinarySqlType(sqlType))) return {ColumnClass::LongBinary, 0, false};
  // An expression without a declared type that the driver calls text.
  if (name.empty() && IsTextSqlType(sqlType)) return Text(0, false);
  return {};
}

ColumnRule PostgreSqlRule(int sqlType, uint64_t size, const std::string& typeName) {
  const std::string name = vb::Lower(typeName);
  if (name == "text") return Text(0, false);
  if (name == "varchar" || name == "character varying") {
    if (size == 0 || size == kPgUnboundedVarchar) return Text(0, false);
    return Text(size, true);
  }
  if (name == "bpchar" || name == "char" || name == "character") return Text(size, true);
  if (sqlType == SQL_LONGVARCHAR || sqlType == SQL_WLONGVARCHAR) return Text(size, false);
  return Text(size, true);
}

ColumnRule MariaDbRule(int sqlType, uint64_t size) {
  if ((sqlType == SQL_LONGVARCHAR || sqlType == SQL_WLONGVARCHAR) && size >= kMariaLongText) {
    return {ColumnClass::LongText, 0, false};
  }
  // MEDIUMTEXT is ordinary text wider than the limit: it binds the limit.
  if (size > TextWidthLimit()) return Text(0, false);
  return Text(size, true);
}

}  // namespace

uint64_t TextWidthLimit() { return WidthLimit().load(); }

void SetTextWidthLimit(uint64_t characters) {
  WidthLimit().store(characters > 0 ? characters : kDefaultTextWidthLimit);
}

ColumnRule ClassifyColumn(DriverFamily family, int sqlType, uint64_t reportedSize, const std::string& typeName) {
  if (family == DriverFamily::Sqlite && (IsTextSqlType(sqlType) || IsBinarySqlType(sqlType))) {
    return SqliteRule(sqlType, reportedSize, typeName);
  }
  if (sqlType == SQL_LONGVARBINARY) return {ColumnClass::LongBinary, 0, false};
  if (!IsTextSqlType(sqlType)) return {};
  switch (family) {
    case DriverFamily::PostgreSql: return PostgreSqlRule(sqlType, reportedSize, typeName);
    case DriverFamily::MariaDb: return MariaDbRule(sqlType, reportedSize);
    default: break;
  }
  // Elsewhere the driver's word stands: a memo reported long stays long.
  if (sqlType == SQL_LONGVARCHAR || sqlType == SQL_WLONGVARCHAR) return {ColumnClass::LongText, 0, false};
  return Text(reportedSize, true);
}

std::string MaskPasswords(const std::string& text) {
  // A value ends where a connection text, a Jet link or a quoted SQL text
  // ends it; a blank does not, since a password may hold one. A doubled
  // quote is a quote inside a SQL text and part of the value.
  static const std::string kKeyFollows = " ;\t\r\n\"'([{,";
  static const std::string kValueEnds = ";]}'\"\r\n";
  std::string out;
  std::string lower = vb::Lower(text);
  size_t i = 0;
  while (i < text.size()) {
    size_t hit = std::string::npos;
    size_t keyLen = 0;
    for (const char* key : {"pwd=", "password="}) {
      size_t at = lower.find(key, i);
      // Only as a whole key: at the start or after a separator.
      while (at != std::string::npos && at > 0 && kKeyFollows.find(lower[at - 1]) == std::string::npos) {
        at = lower.find(key, at + 1);
      }
      if (at < hit) {
        hit = at;
        keyLen = std::strlen(key);
      }
    }
    if (hit == std::string::npos) {
      out += text.substr(i);
      break;
    }
    out += text.substr(i, hit + keyLen - i) + "***";
    size_t end = hit + keyLen;
    if (end < text.size() && text[end] == '{') {
      // "}}" is a brace inside the braced value.
      size_t close = text.find('}', end);
      while (close != std::string::npos && close + 1 < text.size() && text[close + 1] == '}') {
        close = text.find('}', close + 2);
      }
      end = close == std::string::npos ? text.size() : close + 1;
    } else {
      while (end < text.size()) {
        const char c = text[end];
        if ((c == '\'' || c == '"') && end + 1 < text.size() && text[end + 1] == c) {
          end += 2;
          continue;
        }
        if (kValueEnds.find(c) != std::string::npos) break;
        ++end;
      }
    }
    i = end;
  }
  return out;
}

}  // namespace drivermap
