#pragma once
// Turns the connection texts that the system writes (Windows driver names,
// OLE DB providers, DSN texts, Access file paths) into what this platform
// serves: an ODBC connection through unixODBC, or a file database opened by
// the application-database engine. One table, shared by the engine, the ADO
// layer and the application database.

#include <cstdint>
#include <string>

namespace drivermap {

// What a file holds, judged by its first bytes, never by its name. The one
// reader of database headers in the tree: it never opens and closes a file
// that a SQLite connection of this process holds (which would drop that
// connection's locks), so any code may ask at any time.
enum class FileKind { Missing, Sqlite, Jet, Other };

FileKind DetectFileKind(const std::string& path);
bool IsSqliteFile(const std::string& path);
// A file's bytes, read the same way (a file the user names may be a live
// database); false when it is no regular file or cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes);
const char* FileKindName(FileKind kind);

enum class RouteKind {
  Odbc,   // connect through unixODBC (driverConnectText, or dsn/uid/pwd)
  AppDb,  // open `path` in the application-database engine as `isam`
  Error,  // cannot be served here; `error` says why
};

struct Route {
  RouteKind kind = RouteKind::Error;

  // Odbc. When dsn is set and driverConnectText is empty the caller uses
  // SQLConnect(dsn, uid, pwd); otherwise SQLDriverConnect(driverConnectText).
  std::string driverConnectText;
  std::string dsn;
  std::string uid;
  std::string pwd;
  std::string driverName;  // the unixODBC driver chosen, when the text names one

  // The file or folder a text names ("Access", "Excel 8.0", "Text", ...).
  // Filled for AppDb, and also for an Access file served over ODBC, so a
  // caller that prefers the application-database engine can take it.
  std::string path;
  std::string isam;
  FileKind fileKind = FileKind::Missing;

  bool readOnly = false;
  std::string error;  // never holds a password
};

// Maps any connection text of the system. A text without "=" is taken as
// the path of a database file.
Route MapConnectionText(const std::string& text);

// Maps the path of an Access-kind database file (".mdb" names and the
// SQLite files that stand in for them).
Route MapAccessFile(const std::string& path);

struct SqliteOptions {
  int timeoutMs = 5000;  // busy timeout: the library keeps two connections to one file
  bool wal = false;      // journal_mode=WAL, so an open read does not block writes
};

// The SQLite3-driver text for a SQLite file, with the application database's
// extension loaded when it is installed. Empty when the path cannot be
// written into a connection text safely.
std::string SqliteConnectionText(const std::string& file, const SqliteOptions& options = {});
// The MDBTools-driver text for a Jet file (read-only).
std::string JetConnectionText(const std::string& file);

// Absolute path of the application database's SQLite loadable extension,
// or empty when it is not there. Looked up in FERRYDESK_LIBDIR when set,
// else beside the shared object that holds this code (and ../lib of it).
std::string SqliteExtensionPath();

// What a driver does that callers must guard against, by driver name
// (registered name such as "MDBTools" or file name such as "libmdbodbc.so").
enum class DriverFamily { Unknown, Sqlite, PostgreSql, MariaDb, MdbTools, Oracle };

struct DriverTraits {
  DriverFamily family = DriverFamily::Unknown;
  bool fillsRowStatus = true;           // per-row status of parameter arrays is meaningful
  bool arrayAllOrNothing = false;       // one bad row fails the whole parameter array
  bool arrayStopsAtFailure = false;     // rows before the bad one stay, the rest are not run
  bool safeStatistics = true;           // SQLStatistics may be called
  bool hasPrimaryKeys = true;           // SQLPrimaryKeys exists
  bool multipleResults = true;          // SQLMoreResults may be used
  bool paramArrays = true;              // parameter arrays are worth using
  bool failureEndsTransaction = false;  // a failed statement batch may undo the whole transaction
  int statementParameters = 0;          // markers one statement may hold; 0: no multi-row INSERT
  int multiRowMinimum = 2;              // fewer rows per multi-row INSERT than this: parameter arrays
  int transferRows = 500;               // rows per bulk transfer batch that move fastest, on either side
  bool readOnly = false;
};

DriverFamily FamilyOfDriver(const std::string& driverName);
DriverTraits TraitsOfDriver(const std::string& driverName);

// What is long here. Binary large objects and text wider than the width
// limit are long (set apart as memo columns are); the ordinary text types
// of SQLite, PostgreSQL and MariaDB are text with a bound width, even where
// their driver reports them as long.
enum class ColumnClass { Other, Text, LongText, LongBinary };

struct ColumnRule {
  ColumnClass kind = ColumnClass::Other;
  // Text: the width in characters a field reports, the declared size where
  // the database holds no longer value (bounded), else the width limit.
  uint64_t width = 0;
  bool bounded = false;
};

// Decides by the driver family, the reported SQL type and size and the
// declared type name (SQL_DESC_TYPE_NAME). SQLite goes by the declared
// type's affinity only: its driver's sizes say nothing of the values.
ColumnRule ClassifyColumn(DriverFamily family, int sqlType, uint64_t reportedSize, const std::string& typeName);

// Text declared wider than this many characters is long. Default 65,536;
// FERRYDESK_TEXT_WIDTH_LIMIT sets it at start.
uint64_t TextWidthLimit();
void SetTextWidthLimit(uint64_t characters);

// Masks every "PWD=..." and "Password=..." value (any letter case, braced
// or not) of a text as "***", for logs and error texts.
std::string MaskPasswords(const std::string& text);

}  // namespace drivermap
