/*
 * Checks with GoogleTest how connection texts and Access file paths become routes to an ODBC
 * driver or to the application's own database, and how drivers and columns are then classified.
 * Tests on the fixture work with real files in a scratch folder, because there the route depends
 * on a file's first bytes; the plain tests feed in text and numbers alone. Most tests are a table
 * of cases run through one call and compared field by field, so a new rule usually needs a new
 * row. Two things outlive a single test and must be put back: the FERRYDESK_LIBDIR environment
 * variable and the text width limit.
 */
#include "drivermap/drivermap.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "fdtest/fixtures.h"
#include "fdtest/outside_process.h"

namespace fs = std::filesystem;
using drivermap::FileKind;
using drivermap::RouteKind;

namespace {

// Creates a database with one table. The table matters: SQLite writes nothing to a new file until
// the first change, so a database that was merely opened and closed would have zero bytes and be
// detected as Other. A failed ASSERT here returns from this helper, not from the test that called
// it.
void MakeSqliteFile(const fs::path& path) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "create table t(a integer)", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

// GoogleTest builds a new fixture object for each test, so SetUp fills the folder again every time
// and a test may add files of its own without affecting the next one.
class DriverMapFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeSqliteFile(dir / "x.mdb");
    // These 29 bytes fill the whole 20-byte head, so the file is turned down by comparing its
    // bytes and not for being too short.
    fdtest::WriteFile(dir / "notes.mdb", "this is not a database at all");
    // Six bytes that begin like the SQLite signature. They stop at the length check, which wants
    // at least 16 bytes read before it compares.
    fdtest::WriteFile(dir / "short.mdb", "SQLite");
    fs::create_directories(dir / "folder");
  }
  std::string sqlite() const { return (dir / "x.mdb").string(); }
  fdtest::ScratchDir dir;
};

// The files share the .mdb ending or have names that say nothing about their content, so a
// detector that trusted the name would fail on several rows.
TEST_F(DriverMapFiles, DetectsKindByFirstBytesNotByName) {
  FD_REQUIRE_SHARED_FIXTURE(jet97, "access/testV1997.mdb");
  FD_REQUIRE_SHARED_FIXTURE(jet2000, "access/indexTestV2000.mdb");
  struct Case {
    fs::path path;
    FileKind kind;
  };
  // The rows cover each way out of DetectFileKind. The folder passes stat but is no regular file,
  // so it is Other without being opened; the absent path fails in stat, and the empty path is
  // Missing before stat is called.
  const Case cases[] = {
      {dir / "x.mdb", FileKind::Sqlite},
      {jet97, FileKind::Jet},
      {jet2000, FileKind::Jet},
      {dir / "notes.mdb", FileKind::Other},
      {dir / "short.mdb", FileKind::Other},
      {dir / "folder", FileKind::Other},
      {dir / "absent.mdb", FileKind::Missing},
      {"", FileKind::Missing},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(drivermap::DetectFileKind(c.path.string()), c.kind) << c.path;
  }
}

// Reading a header must not drop the locks a live connection holds: closing
// any descriptor of the file would.
TEST_F(DriverMapFiles, ReadingTheKindOfAHeldFileKeepsItsLocks) {
  const fs::path file = dir / "held.mdb";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  // The journal mode is switched first, so that the table and the row are written through the WAL.
  // The connection then stays open until the end of the test, which keeps both its lock and the
  // WAL file in place.
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE t(a); INSERT INTO t VALUES (1)", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  // The count is taken before any detection and must be above zero. With no lock held at the
  // start, the later comparison would be 0 with 0 and prove nothing.
  const int held = fdtest::OwnLocksOn(file);
  ASSERT_GT(held, 0) << "a WAL connection holds a read lock on its file";
  // SQLite has the file open in this process, so DescriptorHeldOn finds its descriptor by device
  // and inode, and the header is read through that one with pread.
  EXPECT_EQ(drivermap::DetectFileKind(file.string()), FileKind::Sqlite);
  EXPECT_TRUE(drivermap::IsSqliteFile(file.string()));
  EXPECT_EQ(drivermap::MapAccessFile(file.string()).fileKind, FileKind::Sqlite);
  // POSIX drops all of a process's locks on a file when any descriptor of it is closed, so even
  // one open and close during the calls above would lower this count.
  EXPECT_EQ(fdtest::OwnLocksOn(file), held);
  // Another process reads and closes the file; the WAL stays with the live connection.
  EXPECT_EQ(fdtest::QueryInOtherProcess(file, "SELECT a FROM t").output, "1\n");
  // The last connection to close a WAL database checkpoints it and deletes the WAL. Had our lock
  // been lost, the other process could have taken itself for the last one, and this file would be
  // gone.
  EXPECT_TRUE(fs::exists(file.string() + "-wal"));
  // Closing has to come after the checks, since this is now the last connection and its close
  // removes the WAL.
  sqlite3_close(db);
}

// The same Access driver text leads to different drivers depending on the file it names: SQLite
// content goes to SQLite3, Jet content to MDBTools.
TEST_F(DriverMapFiles, AccessTextsReachTheDriverThatReadsTheFile) {
  FD_REQUIRE_SHARED_FIXTURE(jet, "access/testV1997.mdb");
  const std::string s = sqlite();
  const std::string j = jet.string();
  struct Case {
    std::string text;
    RouteKind kind;
    std::string connectPrefix;  // expected start of the driver text
    bool readOnly;
  };
  // A Jet file comes out read-only without the text asking for it, while a SQLite file does so
  // only when the text says ReadOnly=1 or Mode=Read. A bare path is accepted as a text too. The
  // last two rows name a file of the wrong kind and a missing one, and both must end in an error.
  const Case cases[] = {
      {"Driver={Microsoft Access Driver (*.mdb)};DBQ=" + s, RouteKind::Odbc,
       "Driver=SQLite3;Database=" + s + ";Timeout=", false},
      {"driver={microsoft access driver (*.mdb, *.accdb)};dbq=" + s + ";UID=admin;PWD=", RouteKind::Odbc,
       "Driver=SQLite3;Database=" + s, false},
      {"Driver={Microsoft Access Driver (*.mdb)};DBQ=" + s + ";ReadOnly=1", RouteKind::Odbc,
       "Driver=SQLite3;Database=" + s, true},
      {"Driver={Microsoft Access Driver (*.mdb)};DBQ=" + j, RouteKind::Odbc, "Driver=MDBTools;DBQ=" + j, true},
      {s, RouteKind::Odbc, "Driver=SQLite3;Database=" + s, false},
      {j, RouteKind::Odbc, "Driver=MDBTools;DBQ=" + j, true},
      {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + s, RouteKind::Odbc, "Driver=SQLite3;Database=" + s, false},
      {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + s + ";Mode=Read", RouteKind::Odbc, "Driver=SQLite3", true},
      {"Driver={Microsoft Access Driver (*.mdb)};DBQ=" + (dir / "notes.mdb").string(), RouteKind::Error, "", false},
      {"Driver={Microsoft Access Driver (*.mdb)};DBQ=" + (dir / "absent.mdb").string(), RouteKind::Error, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto route = drivermap::MapConnectionText(c.text);
    ASSERT_EQ(route.kind, c.kind) << route.error;
    // An error route is checked just for having a message; the fields below are meaningful for a
    // usable route.
    if (c.kind == RouteKind::Error) {
      EXPECT_FALSE(route.error.empty());
      continue;
    }
    // rfind with position 0 can match only at the very start, so this tests for a prefix without
    // searching the rest of the text.
    EXPECT_EQ(route.driverConnectText.rfind(c.connectPrefix, 0), 0u) << route.driverConnectText;
    EXPECT_EQ(route.readOnly, c.readOnly);
    // The isam stays "Access" for SQLite files as well, so it reflects what the text asked for and
    // not the driver chosen.
    EXPECT_EQ(route.isam, "Access");
    EXPECT_FALSE(route.path.empty());
  }
}

TEST_F(DriverMapFiles, SqliteTextCarriesTimeoutStepApiAndNoCreate) {
  const std::string text = drivermap::SqliteConnectionText(sqlite(), {2500, true});
  EXPECT_NE(text.find(";Timeout=2500;"), std::string::npos) << text;
  EXPECT_NE(text.find(";StepAPI=1"), std::string::npos);
  EXPECT_NE(text.find(";NoCreat=1"), std::string::npos);
  EXPECT_NE(text.find(";JournalMode=WAL"), std::string::npos);
  // A path the driver would split or misread is refused, not cut.
  EXPECT_EQ(drivermap::SqliteConnectionText("/tmp/a;Database=/etc/passwd"), "");
  // Braces quote values in ODBC connection texts, so a path that contains them is refused in the
  // same way as one with a semicolon.
  EXPECT_EQ(drivermap::JetConnectionText("/tmp/{x}.mdb"), "");
  // The name is legal on disk and the file is a real database, so detection succeeds and the error
  // must come from building the driver text.
  fs::path odd = dir / "a;b.mdb";
  MakeSqliteFile(odd);
  auto route = drivermap::MapAccessFile(odd.string());
  EXPECT_EQ(route.kind, RouteKind::Error);
  EXPECT_NE(route.error.find("cannot carry"), std::string::npos);
}

TEST_F(DriverMapFiles, ExtensionIsFoundInTheLibraryFolderOrTheOverride) {
  // The content is plain text and no loadable library, so the lookup has to work from the file's
  // presence alone.
  fdtest::WriteFile(dir / "libferrydesk_sqlext.so", "stand-in");
  ASSERT_EQ(setenv("FERRYDESK_LIBDIR", dir.path().c_str(), 1), 0);
  const std::string expected = (dir / "libferrydesk_sqlext.so").string();
  EXPECT_EQ(drivermap::SqliteExtensionPath(), expected);
  EXPECT_NE(drivermap::SqliteConnectionText(sqlite()).find(";LoadExt=" + expected), std::string::npos);
  // This folder exists but is empty. The path must then be an empty string and the LoadExt key
  // must be left out altogether, not written with an empty value.
  ASSERT_EQ(setenv("FERRYDESK_LIBDIR", (dir / "folder").c_str(), 1), 0);
  EXPECT_EQ(drivermap::SqliteExtensionPath(), "");
  EXPECT_EQ(drivermap::SqliteConnectionText(sqlite()).find("LoadExt"), std::string::npos);
  // The environment belongs to the whole process, so the variable is removed before later tests
  // build their own SQLite texts.
  unsetenv("FERRYDESK_LIBDIR");
}

TEST_F(DriverMapFiles, ATextMayLoadNoLibraryButOurExtension) {
  fdtest::WriteFile(dir / "libferrydesk_sqlext.so", "stand-in");
  fdtest::ScopedEnv libdir("FERRYDESK_LIBDIR", dir.path().string());
  const std::string ours = ";LoadExt=" + (dir / "libferrydesk_sqlext.so").string();
  const std::string db = sqlite();
  struct Case {
    std::string text, expected;
  };
  // Whatever LoadExt the text brings is dropped along with its value, and our own is appended at
  // the end. In the DSN row, for example, LoadExt stood before Timeout=1, yet the result has
  // Timeout=1 first and ours last. The key is matched in any letter case and with spaces around
  // the equals sign, a braced list goes as one value, and the rule also reaches into Extended
  // Properties.
  const Case cases[] = {
      {"Driver=SQLite3;Database=" + db + ";LoadExt=/tmp/evil.so", "Driver=SQLite3;Database=" + db + ours},
      {"Driver=SQLite3;loadext = {/tmp/a.so,/tmp/b.so};Database=" + db, "Driver=SQLite3;Database=" + db + ours},
      {"DSN=FdTestSqlite;LoadExt=/tmp/evil.so;Timeout=1", "DSN=FdTestSqlite;Timeout=1" + ours},
      {"Provider=MSDASQL;Extended Properties=\"Driver=SQLite3;Database=" + db + ";LoadExt=/tmp/evil.so\"",
       "Driver=SQLite3;Database=" + db + ours},
      // A text that asks for no extension is left as it is.
      {"Driver=SQLite3;Database=" + db, "Driver=SQLite3;Database=" + db},
  };
  for (const Case& c : cases) EXPECT_EQ(drivermap::MapConnectionText(c.text).driverConnectText, c.expected) << c.text;
}

// Spreadsheet, text, dBase and Paradox sources have no ODBC driver route here; they become AppDb
// routes that carry a path and an isam name.
TEST_F(DriverMapFiles, FileIsamTextsGoToTheApplicationDatabase) {
  const std::string folder = (dir / "folder").string();
  struct Case {
    std::string text;
    std::string path;
    std::string isam;
    bool readOnly;
  };
  // The isam comes from the driver name, refined by DriverId: an Excel text without one gives
  // "Excel 8.0", with 22 it gives "Excel 5.0". For a provider text it is the part of Extended
  // Properties before the first semicolon, so "Excel 8.0;HDR=Yes" gives "Excel 8.0". DefaultDir
  // supplies the path when DBQ is absent. The /data paths are not created by this test.
  const Case cases[] = {
      {"Driver={Microsoft dBase Driver (*.dbf)};DBQ=" + folder, folder, "dBase 5.0", false},
      {"Driver={Microsoft dBase Driver (*.dbf)};DriverID=277;DefaultDir=" + folder + ";ReadOnly=True", folder,
       "dBase 5.0", true},
      {"Driver={Microsoft Excel Driver (*.xls)};DBQ=/data/book.xls", "/data/book.xls", "Excel 8.0", false},
      {"Driver={Microsoft Excel Driver (*.xls)};DriverId=22;DBQ=/data/old.xls", "/data/old.xls", "Excel 5.0", false},
      {"Driver={Microsoft Excel Driver (*.xls, *.xlsx, *.xlsm, *.xlsb)};DBQ=/data/b.xlsx", "/data/b.xlsx",
       "Excel 12.0 Xml", false},
      {"Driver={Microsoft Text Driver (*.txt; *.csv)};DBQ=" + folder + ";Extensions=asc,csv,tab,txt", folder, "Text",
       false},
      {"Driver={Microsoft Paradox Driver (*.db )};DBQ=" + folder, folder, "Paradox 5.x", false},
      {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/data/book.xls;Extended Properties=\"Excel 8.0;HDR=Yes\"",
       "/data/book.xls", "Excel 8.0", false},
      {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + folder + ";Extended Properties='Text;FMT=Delimited'", folder,
       "Text", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto route = drivermap::MapConnectionText(c.text);
    ASSERT_EQ(route.kind, RouteKind::AppDb) << route.error;
    EXPECT_EQ(route.path, c.path);
    EXPECT_EQ(route.isam, c.isam);
    EXPECT_EQ(route.readOnly, c.readOnly);
  }
  // With neither DBQ nor DefaultDir there is no path to route to, so the text is an error.
  EXPECT_EQ(drivermap::MapConnectionText("Driver={Microsoft Excel Driver (*.xls)}").kind, RouteKind::Error);
}

TEST(DriverMap, DsnAndProviderTextsBecomeOdbcLogons) {
  struct Case {
    std::string text;
    std::string dsn, uid, pwd;
    bool passThrough;  // the whole text goes to SQLDriverConnect
  };
  // A text made up of a DSN and a logon is split into its fields, and driverConnectText stays
  // empty. UseDeclareFetch=1 has no field to go in, so that row must keep its whole text. Braces
  // around a value are removed: {a;b} becomes the password a;b, with its semicolon kept.
  const Case cases[] = {
      {"DSN=Sales;UID=u;PWD=p", "Sales", "u", "p", false},
      {"dsn=Sales; uid=u; pwd=p", "Sales", "u", "p", false},
      {"DSN=Sales;USR=u", "Sales", "u", "", false},
      {"ODBC;DSN=Sales;UID=u;PWD=p;", "Sales", "u", "p", false},
      {"DSN=Sales;UID=u;PWD={a;b}", "Sales", "u", "a;b", false},
      {"DSN=FdTestPg;UseDeclareFetch=1", "FdTestPg", "", "", true},
      {"Provider=MSDASQL.1;Persist Security Info=False;Data Source=Sales;UID=u;PWD=p", "Sales", "u", "p", false},
      {"Provider=MSDASQL;Data Source=Sales;User ID=u;Password=p", "Sales", "u", "p", false},
      {"Provider=MSDASQL.1;Extended Properties=\"DSN=Sales;UID=u;PWD=p\"", "Sales", "u", "p", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto route = drivermap::MapConnectionText(c.text);
    ASSERT_EQ(route.kind, RouteKind::Odbc) << route.error;
    EXPECT_EQ(route.dsn, c.dsn);
    EXPECT_EQ(route.uid, c.uid);
    EXPECT_EQ(route.pwd, c.pwd);
    EXPECT_EQ(!route.driverConnectText.empty(), c.passThrough) << route.driverConnectText;
  }
}

TEST(DriverMap, OtherDriversPassThroughAndOracleFailsClearly) {
  auto plain = drivermap::MapConnectionText("Driver={PostgreSQL ANSI};Server=127.0.0.1;Port=5432;UID=a;PWD=s3cret");
  ASSERT_EQ(plain.kind, RouteKind::Odbc);
  EXPECT_EQ(plain.driverName, "PostgreSQL ANSI");
  // Four options are appended for PostgreSQL. The second text sets three of them itself and gets
  // nothing added, not even Fetch, which it does not mention while UseDeclareFetch is 0.
  EXPECT_EQ(plain.driverConnectText,
            "Driver={PostgreSQL ANSI};Server=127.0.0.1;Port=5432;UID=a;PWD=s3cret;UseDeclareFetch=1;Fetch=2000;"
            "MaxVarcharSize=65535;UnknownsAsLongVarchar=0");
  // A text that chooses its own options keeps them.
  EXPECT_EQ(drivermap::MapConnectionText("Driver={PostgreSQL ANSI};UseDeclareFetch=0;MaxVarcharSize=100;"
                                         "TextAsLongVarchar=1;UnknownsAsLongVarchar=1")
                .driverConnectText,
            "Driver={PostgreSQL ANSI};UseDeclareFetch=0;MaxVarcharSize=100;TextAsLongVarchar=1;"
            "UnknownsAsLongVarchar=1");

  // MDBTools is read-only also when the text names the driver directly and no ReadOnly key is
  // given.
  auto mdb = drivermap::MapConnectionText("Driver=MDBTools;DBQ=/x/y.mdb");
  EXPECT_EQ(mdb.kind, RouteKind::Odbc);
  EXPECT_TRUE(mdb.readOnly);

  // No Oracle driver is registered in the test frame.
  auto oracle = drivermap::MapConnectionText("Driver={Microsoft ODBC for Oracle};Server=orcl;UID=scott;PWD=tiger");
  // The checks run only for an error route, so the test also passes where an Oracle driver is
  // registered. The message must name Oracle but must not repeat the password.
  if (oracle.kind == RouteKind::Error) {
    EXPECT_NE(oracle.error.find("Oracle"), std::string::npos);
    EXPECT_EQ(oracle.error.find("tiger"), std::string::npos);
  }

  // An empty text, a logon with neither driver nor DSN, and a provider that has no route. Error
  // messages may reach a screen or a log, so the password must not appear in them.
  for (const char* text : {"", "UID=a;PWD=hidden", "Provider=SQLOLEDB;Data Source=x;Password=hidden"}) {
    auto route = drivermap::MapConnectionText(text);
    EXPECT_EQ(route.kind, RouteKind::Error) << text;
    EXPECT_FALSE(route.error.empty());
    EXPECT_EQ(route.error.find("hidden"), std::string::npos) << route.error;
  }
}

TEST(DriverMap, TraitsByDriverName) {
  struct Case {
    const char* name;
    drivermap::DriverFamily family;
    bool rowStatus, statistics, primaryKeys, multipleResults, paramArrays;
  };
  using F = drivermap::DriverFamily;
  // Registered driver names and library file names must lead to the same family. For an unknown
  // driver all five traits are true, including fillsRowStatus, which is false for every known
  // family in the table.
  const Case cases[] = {
      {"MDBTools", F::MdbTools, false, false, false, false, false},
      {"libmdbodbc.so", F::MdbTools, false, false, false, false, false},
      {"SQLite3", F::Sqlite, false, true, true, false, true},
      {"libsqlite3odbc.so", F::Sqlite, false, true, true, false, true},
      {"psqlodbcw.so", F::PostgreSql, false, true, true, true, true},
      {"PostgreSQL ANSI", F::PostgreSql, false, true, true, true, true},
      {"libmaodbc.so", F::MariaDb, false, true, true, true, true},
      {"SomeOtherDriver", F::Unknown, true, true, true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(drivermap::FamilyOfDriver(c.name), c.family);
    auto t = drivermap::TraitsOfDriver(c.name);
    EXPECT_EQ(t.fillsRowStatus, c.rowStatus);
    EXPECT_EQ(t.safeStatistics, c.statistics);
    EXPECT_EQ(t.hasPrimaryKeys, c.primaryKeys);
    EXPECT_EQ(t.multipleResults, c.multipleResults);
    EXPECT_EQ(t.paramArrays, c.paramArrays);
  }
  EXPECT_TRUE(drivermap::TraitsOfDriver("psqlodbca.so").arrayAllOrNothing);
  EXPECT_TRUE(drivermap::TraitsOfDriver("SQLite3").arrayStopsAtFailure);
}

TEST(DriverMap, MaskPasswordsHidesEveryPasswordValue) {
  struct Case {
    const char* in;
    const char* out;
  };
  // The rows fix where a value ends. A semicolon, a closing bracket or brace, a single quote or a
  // line end closes it, but a space does not, since a password may hold one; that is why "pwd=1
  // from t" is masked to its end. Inside braces a semicolon belongs to the value and }} stands for
  // one brace, so {x}}y} is masked whole. A doubled quote, as in it''s, does not end the value
  // either.
  const Case cases[] = {
      {"DSN=a;UID=u;PWD=secret", "DSN=a;UID=u;PWD=***"},
      {"DSN=a;pwd={se;cret};UID=u", "DSN=a;pwd=***;UID=u"},
      {"Provider=MSDASQL;Password=x1;PWD=x2", "Provider=MSDASQL;Password=***;PWD=***"},
      {"[ODBC;DSN=a;PWD=p].t", "[ODBC;DSN=a;PWD=***].t"},
      {"select pwd=1 from t", "select pwd=***"},
      {"[ODBC;DSN=a;PWD=two words].t", "[ODBC;DSN=a;PWD=***].t"},
      {"fd_odbc('DSN=a;PWD=it''s;UID=u', 't')", "fd_odbc('DSN=a;PWD=***;UID=u', 't')"},
      {"[PWD=a] {Password=b} x,pwd=c", "[PWD=***] {Password=***} x,pwd=***"},
      {"DSN=a;PASSWORD={x}}y};UID=u", "DSN=a;PASSWORD=***;UID=u"},
      {"line PWD=a\nnext", "line PWD=***\nnext"},
      {"no password here", "no password here"},
  };
  for (const auto& c : cases) EXPECT_EQ(drivermap::MaskPasswords(c.in), c.out);
}

// What each driver reports (SQLDescribeCol type and size, SQL_DESC_TYPE_NAME)
// and the class the rule gives it.
TEST(DriverMap, ColumnRuleTellsOrdinaryTextFromLong) {
  using drivermap::ColumnClass;
  using drivermap::DriverFamily;
  constexpr uint64_t kLimit = 65536;
  // This is an ASSERT because the expected widths below are built on the default limit; with
  // another limit in force, many rows would fail for the wrong reason.
  ASSERT_EQ(drivermap::TextWidthLimit(), kLimit);
  struct Case {
    DriverFamily family;
    // The ODBC type code: 12 is SQL_VARCHAR, -1 SQL_LONGVARCHAR, -10 SQL_WLONGVARCHAR, 1 SQL_CHAR,
    // 4 SQL_INTEGER, and -2, -3 and -4 are the binary types.
    int sqlType;
    // Needs 64 bits: the largest size in the table, 4294967295, does not fit a signed 32-bit
    // integer.
    uint64_t size;
    const char* typeName;
    ColumnClass kind;
    uint64_t width;
    bool bounded;
  };
  // For SQLite the declared name outweighs type and size: text(30) gives 30 although 65536 is
  // reported, NVARCHAR(100000) is cut to the limit, and BIGINT is Other despite type 12. The same
  // size can mean different things by family: 65535 is an unbounded text for PostgreSQL, widened
  // to 65536, but a real bound for MariaDB and kept as 65535. Past the limit, PostgreSQL's 100000
  // turns into LongText, while MariaDB's 16777215 stays Text at the limit.
  const Case cases[] = {
      // SQLite: by affinity; its sizes (TEXT 65536, clob 255) say nothing.
      {DriverFamily::Sqlite, -1, 65536, "TEXT", ColumnClass::Text, kLimit, false},
      {DriverFamily::Sqlite, 12, 255, "clob", ColumnClass::Text, kLimit, false},
      {DriverFamily::Sqlite, 12, 40, "varchar(40)", ColumnClass::Text, 40, false},
      {DriverFamily::Sqlite, 12, 40, "varchar", ColumnClass::Text, 40, false},
      {DriverFamily::Sqlite, -1, 65536, "text(30)", ColumnClass::Text, 30, false},
      {DriverFamily::Sqlite, -1, 1000, "varchar(1000)", ColumnClass::Text, 1000, false},
      {DriverFamily::Sqlite, 12, 10, "char(10)", ColumnClass::Text, 10, false},
      {DriverFamily::Sqlite, -1, 65536, "NVARCHAR(100000)", ColumnClass::Text, kLimit, false},
      {DriverFamily::Sqlite, 12, 255, "longtext", ColumnClass::LongText, 0, false},
      {DriverFamily::Sqlite, 12, 255, "LONGTEXT", ColumnClass::LongText, 0, false},
      {DriverFamily::Sqlite, -2, 255, "BLOB", ColumnClass::LongBinary, 0, false},
      {DriverFamily::Sqlite, 12, 255, "", ColumnClass::Text, kLimit, false},
      {DriverFamily::Sqlite, 4, 10, "INTEGER", ColumnClass::Other, 0, false},
      {DriverFamily::Sqlite, 12, 255, "BIGINT", ColumnClass::Other, 0, false},
      // PostgreSQL with the driver map's options, and without them.
      {DriverFamily::PostgreSql, 12, 65535, "text", ColumnClass::Text, kLimit, false},
      {DriverFamily::PostgreSql, -1, 8190, "text", ColumnClass::Text, kLimit, false},
      {DriverFamily::PostgreSql, 12, 65535, "varchar", ColumnClass::Text, kLimit, false},
      {DriverFamily::PostgreSql, 12, 40, "varchar", ColumnClass::Text, 40, true},
      {DriverFamily::PostgreSql, 12, 100000, "varchar", ColumnClass::LongText, 0, false},
      {DriverFamily::PostgreSql, 1, 3, "bpchar", ColumnClass::Text, 3, true},
      {DriverFamily::PostgreSql, -4, 0, "bytea", ColumnClass::LongBinary, 0, false},
      {DriverFamily::PostgreSql, 4, 10, "int4", ColumnClass::Other, 0, false},
      // MariaDB: all text kinds say "text"; LONGTEXT is told by its size.
      {DriverFamily::MariaDb, -1, 255, "text", ColumnClass::Text, 255, true},
      {DriverFamily::MariaDb, -1, 65535, "text", ColumnClass::Text, 65535, true},
      {DriverFamily::MariaDb, -1, 16777215, "text", ColumnClass::Text, kLimit, false},
      {DriverFamily::MariaDb, -1, 1073741823, "text", ColumnClass::LongText, 0, false},
      {DriverFamily::MariaDb, -10, 4294967295u, "text", ColumnClass::LongText, 0, false},
      {DriverFamily::MariaDb, 12, 2000, "varchar", ColumnClass::Text, 2000, true},
      {DriverFamily::MariaDb, -4, 65535, "blob", ColumnClass::LongBinary, 0, false},
      {DriverFamily::MariaDb, -3, 16, "varbinary", ColumnClass::Other, 0, false},
      // Other drivers: a column reported long stays long (Jet's memo).
      {DriverFamily::MdbTools, -1, 1073741823, "Memo", ColumnClass::LongText, 0, false},
      {DriverFamily::MdbTools, 12, 50, "Text", ColumnClass::Text, 50, true},
      {DriverFamily::Unknown, 12, 70000, "VARCHAR2", ColumnClass::LongText, 0, false},
  };
  for (const auto& c : cases) {
    auto rule = drivermap::ClassifyColumn(c.family, c.sqlType, c.size, c.typeName);
    // EXPECT lets the remaining rows run after a failure, and the message names family, type and
    // size because there is no trace to identify the row.
    EXPECT_EQ(rule.kind, c.kind) << static_cast<int>(c.family) << " " << c.typeName << " " << c.size;
    EXPECT_EQ(rule.width, c.width) << static_cast<int>(c.family) << " " << c.typeName << " " << c.size;
    EXPECT_EQ(rule.bounded, c.bounded) << static_cast<int>(c.family) << " " << c.typeName << " " << c.size;
  }
}

TEST(DriverMap, WidthLimitSettingMovesTheLine) {
  using drivermap::ColumnClass;
  using drivermap::DriverFamily;
  // The limit is shared by the whole process. All three results are therefore gathered first and
  // the default is restored before anything is checked.
  drivermap::SetTextWidthLimit(1000);
  // Against a limit of 1000, a varchar of 2000 becomes LongText and one of 500 stays Text.
  // SQLite's TEXT, which has no declared length, takes the limit itself as its width.
  auto wide = drivermap::ClassifyColumn(DriverFamily::PostgreSql, 12, 2000, "varchar");
  auto narrow = drivermap::ClassifyColumn(DriverFamily::PostgreSql, 12, 500, "varchar");
  auto text = drivermap::ClassifyColumn(DriverFamily::Sqlite, -1, 65536, "TEXT");
  drivermap::SetTextWidthLimit(0);  // back to the default
  EXPECT_EQ(wide.kind, ColumnClass::LongText);
  EXPECT_EQ(narrow.kind, ColumnClass::Text);
  EXPECT_EQ(text.width, 1000u);
  EXPECT_EQ(drivermap::TextWidthLimit(), 65536u);
}

}  // namespace
