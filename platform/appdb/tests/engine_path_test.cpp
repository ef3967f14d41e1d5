// The engine's path: the SQLite3 ODBC driver with the extension loaded
// (LoadExt=) runs the translated statements through plain unixODBC calls.

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include "appdb/database.h"
#include "appdb/jet_translator.h"
#include "appdb_test_util.h"
#include "drivermap/drivermap.h"
#include "fdtest/outside_process.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

namespace appdb {
namespace {

using Rows = std::vector<std::string>;

// Sends SQL and translated Jet statements through unixODBC's SQLite3 driver with the engine's
// extension loaded, and compares the outcome with what Database sees in the same file.
// DriverConnection owns the ODBC handles; its Run turns one statement into text lines, and RunJet
// puts the translation's prelude and cleanup around Run. Several tests keep a Database and a
// driver connection open on one file in the same process, which brings out visibility of writes,
// file locks and the life of the WAL. Others check file modes and the refusal of statements.
class DriverConnection {
 public:
  explicit DriverConnection(const std::string& text) {
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
    // The version has to be set before a connection handle is allocated from the environment; the
    // driver manager refuses the allocation otherwise.
    SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
    std::string t = text;
    // A failed connect does not throw; it is only kept in ok_, so callers check ok() before they
    // run anything. With SQL_DRIVER_NOPROMPT the text must be complete, as no dialog fills in
    // missing parts.
    ok_ = SQL_SUCCEEDED(SQLDriverConnect(dbc_, nullptr, reinterpret_cast<SQLCHAR*>(t.data()), SQL_NTS, nullptr, 0,
                                         nullptr, SQL_DRIVER_NOPROMPT));
  }
  // Goes from the inside out: a connection handle can be freed only once it is disconnected, and
  // the environment only once its connections are freed.
  ~DriverConnection() {
    if (ok_) SQLDisconnect(dbc_);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    SQLFreeHandle(SQL_HANDLE_ENV, env_);
  }
  bool ok() const { return ok_; }

  // Rows of one statement as "a|b" lines; throws with the driver's text.
  Rows Run(const std::string& sql) {
    SQLHSTMT st;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &st);
    Rows rows;
    SQLRETURN rc = SQLExecDirect(st, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS);
    // SQL_NO_DATA is no failure here: ODBC 3 returns it for an UPDATE or DELETE that touches no
    // row.
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
      SQLCHAR state[6], msg[512];
      SQLINTEGER native;
      SQLSMALLINT len;
      // The diagnostic belongs to the statement handle, so it is read before the handle is freed.
      SQLGetDiagRec(SQL_HANDLE_STMT, st, 1, state, &native, msg, sizeof msg, &len);
      SQLFreeHandle(SQL_HANDLE_STMT, st);
      throw std::runtime_error(reinterpret_cast<char*>(msg));
    }
    SQLSMALLINT cols = 0;
    SQLNumResultCols(st, &cols);
    // Statements without a result set have no columns; they skip the fetch, which would be an
    // error for them, and return no lines.
    while (cols > 0 && SQL_SUCCEEDED(SQLFetch(st))) {
      std::string line;
      for (SQLUSMALLINT c = 1; c <= cols; ++c) {
        char buf[512];
        SQLLEN ind = 0;
        SQLGetData(st, c, SQL_C_CHAR, buf, sizeof buf, &ind);
        // For NULL only the indicator is set and buf is not filled, so the indicator decides
        // first. Values are read in a single call, so a line shows at most 511 bytes of each
        // column.
        line += (c > 1 ? "|" : "") + (ind == SQL_NULL_DATA ? std::string("NULL") : std::string(buf));
      }
      rows.push_back(line);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    return rows;
  }

  // A Jet statement: the translation's prelude, statement and cleanup.
  Rows RunJet(const std::string& jet) {
    // Cleanup runs whether the statement succeeds or throws, so that whatever the prelude set up
    // does not stay on the connection for the next statement. The statement's own exception is
    // passed on after that.
    Translation t = TranslateJet(jet);
    for (const auto& p : t.prelude) Run(p);
    Rows rows;
    try {
      rows = Run(t.statement);
    } catch (...) {
      for (const auto& c : t.cleanup) Run(c);
      throw;
    }
    for (const auto& c : t.cleanup) Run(c);
    return rows;
  }

 private:
  SQLHENV env_ = SQL_NULL_HANDLE;
  SQLHDBC dbc_ = SQL_NULL_HANDLE;
  bool ok_ = false;
};

TEST(EnginePath, SqliteDriverWithTheExtensionRunsTranslatedStatements) {
  FD_REQUIRE_ENV(odbcini, "ODBCSYSINI");
  fdtest::ScratchDir dir;
  const std::string app = (dir / "FDK.mdb").string();
  {
    auto db = Database::Open(app, {.create = true});
    db->ExecuteSqlite("CREATE TABLE TASK (USER_ID INTEGER, JOB_NAME VARCHAR(255) COLLATE NOCASE, ASK_TIME DATETIME)");
    // The years 2000 and 2999 lie on either side of the present, so the comparison with NOW()
    // picks the same row whenever the test runs.
    db->ExecuteSqlite("INSERT INTO TASK VALUES (1, 'Sync', '2000-01-01 08:00:00'), (1, 'Late', '2999-01-01 00:00:00')");
  }
  fdtest::WriteFile(dir / "feed.txt", "JOB_NAME,PRIO\r\nsync,1\r\nlate,2\r\n");
  DriverConnection con("Driver=SQLite3;Database=" + app + ";LoadExt=" FD_SQLEXT_PATH ";Timeout=5000");
  ASSERT_TRUE(con.ok());
  EXPECT_EQ(
      con.RunJet("SELECT MIN(ASK_TIME) AS TIME1  FROM [fdk_default_dbalias].TASK WHERE USER_ID=1 AND ASK_TIME>NOW()"),
      (Rows{"2999-01-01 00:00:00"}));
  // 'Late' fails both conditions. For 'Sync' the pieces join as "Sync", "/" and the year "2000".
  EXPECT_EQ(con.RunJet("SELECT JOB_NAME & '/' & Format(ASK_TIME, 'yyyy') FROM TASK WHERE ASK_TIME <= #12/31/2026# AND "
                       "JOB_NAME LIKE 'S*'"),
            (Rows{"Sync/2000"}));
  // The feed spells the names in lower case and still joins; the output shows the table's spelling
  // because t.JOB_NAME is selected.
  EXPECT_EQ(con.RunJet("SELECT t.JOB_NAME, f.PRIO FROM TASK t, [Text;DATABASE=" + dir.path().string() +
                       "].[feed#txt] f WHERE f.JOB_NAME = t.JOB_NAME ORDER BY f.PRIO"),
            (Rows{"Sync|1", "Late|2"}));
  // SELECT INTO answers with one line holding the number of rows copied. The descending order puts
  // the 2999 row first, so WORK1 receives 'Late'.
  EXPECT_EQ(con.RunJet("SELECT TOP 1 JOB_NAME INTO WORK1 FROM TASK ORDER BY ASK_TIME DESC"), (Rows{"1"}));
  EXPECT_EQ(con.RunJet("DELETE * FROM TASK WHERE JOB_NAME = 'SYNC'"), (Rows{}));
  // Both connections see the same file: the engine's writes reach the library's connection.
  auto db = Database::Open(app);
  EXPECT_EQ(test::Lines(db->Execute("SELECT JOB_NAME FROM WORK1")), (Rows{"Late"}));
  EXPECT_EQ(test::Lines(db->Execute("SELECT COUNT(*) FROM TASK")), (Rows{"1"}));
  // The new table takes over the declared type of the source column, not just its values.
  EXPECT_EQ(test::Lines(db->Execute("SELECT type FROM pragma_table_info('WORK1')")), (Rows{"VARCHAR(255)"}));
}

TEST(EnginePath, TwoConnectionsToOneFileDoNotFailEachOther) {
  FD_REQUIRE_ENV(odbcini, "ODBCSYSINI");
  fdtest::ScratchDir dir;
  const std::string app = (dir / "FDK.mdb").string();
  auto lib = Database::Open(app, {.create = true});
  lib->ExecuteSqlite("CREATE TABLE W (I INTEGER)");
  DriverConnection engine("Driver=SQLite3;Database=" + app + ";LoadExt=" FD_SQLEXT_PATH ";Timeout=5000");
  ASSERT_TRUE(engine.ok());
  // The library holds a write transaction while the engine reads (WAL), then
  // the engine waits for the writer instead of failing.
  lib->BeginTransaction();
  lib->Execute("INSERT INTO W VALUES (1)");
  EXPECT_EQ(engine.Run("SELECT COUNT(*) FROM W"), (Rows{"0"}));
  // The commit has to come before the engine's insert: both connections run on this one thread, so
  // an insert issued earlier could only wait until its timeout ran out.
  lib->Commit();
  engine.Run("INSERT INTO W VALUES (2)");
  EXPECT_EQ(test::Lines(lib->Execute("SELECT SUM(I) FROM W")), (Rows{"3"}));
}

// The driver and the library share one SQLite library in the process: a
// closing driver connection (and the attach of a second file into it) keeps
// the locks of the library's connections, which two library copies would
// drop. Then another process reads and closes; the WAL stays.
TEST(EnginePath, ADriverConnectionThatClosesKeepsTheLibrarysLocks) {
  FD_REQUIRE_ENV(odbcini, "ODBCSYSINI");
  fdtest::ScratchDir dir;
  const std::string app = (dir / "FDK.mdb").string(), user = (dir / "user.db").string();
  auto lib = Database::Open(app, {.create = true});
  lib->ExecuteSqlite("CREATE TABLE W (I INTEGER)");
  auto userDb = Database::Open(user, {.create = true});
  userDb->ExecuteSqlite("CREATE TABLE U (I INTEGER)");
  // Taken while both library connections are open, as the numbers to compare with later. They must
  // be above zero, or the later equality would hold even if there were no locks to lose.
  const int appLocks = fdtest::OwnLocksOn(app), userLocks = fdtest::OwnLocksOn(user);
  ASSERT_GT(appLocks, 0);
  ASSERT_GT(userLocks, 0);
  {
    // The block closes the driver connection before the locks are counted again. POSIX drops all
    // of a process's locks on a file when the process closes any descriptor of it, unless the
    // SQLite library holds the close back, which it can do only for connections it knows.
    DriverConnection engine("Driver=SQLite3;Database=" + user + ";LoadExt=" FD_SQLEXT_PATH ";Timeout=5000");
    ASSERT_TRUE(engine.ok());
    engine.Run("SELECT fd_attach('" + app + "', 'fdk')");
    engine.Run("INSERT INTO fdk.W SELECT 7");
    // The value 7 goes into the attached file and from there into the driver's own, so both files
    // are written over this connection before it closes.
    engine.Run("INSERT INTO U SELECT I FROM fdk.W");
    engine.Run("SELECT fd_detach('fdk')");
  }
  EXPECT_EQ(fdtest::OwnLocksOn(app), appLocks);
  EXPECT_EQ(fdtest::OwnLocksOn(user), userLocks);
  lib->ExecuteSqlite("INSERT INTO W VALUES (8)");
  EXPECT_EQ(fdtest::QueryInOtherProcess(app, "SELECT I FROM W ORDER BY I").output, "7\n8\n");
  EXPECT_EQ(fdtest::QueryInOtherProcess(user, "SELECT I FROM U").output, "7\n");
  // The last connection to close a WAL database normally folds the log in and deletes it. The
  // other process would do so if it saw no locks from here, so the remaining files show that it
  // did see them.
  EXPECT_TRUE(std::filesystem::exists(app + "-wal"));
  EXPECT_TRUE(std::filesystem::exists(user + "-wal"));
}

// Files made here, and their WAL companions, are the owner's only whatever
// the umask allows: a database may hold passwords. A user's file keeps its mode.
TEST(EnginePath, FilesMadeHereAreTheOwnersOnly) {
  fdtest::ScratchDir dir;
  const std::string made = (dir / "made.db").string(), attached = (dir / "attached.db").string();
  const std::string users = (dir / "users.db").string();
  { auto userFile = Database::Open(users, {.create = true}); }
  // Set by hand so the starting mode is known; a file created by Database would otherwise begin as
  // 0600.
  std::filesystem::permissions(users, std::filesystem::perms(0644));
  // A umask of 022 lets group and others read, so a result of 0600 cannot come from the umask. It
  // applies to the whole process and is put back before the checks.
  const mode_t kept = ::umask(022);
  auto db = Database::Open(made, {.create = true});
  db->ExecuteSqlite("CREATE TABLE T (I INTEGER)");
  db->ExecuteSqlite("SELECT fd_attach('" + attached + "', 'other', 1)");
  db->ExecuteSqlite("CREATE TABLE other.T (I INTEGER)");
  auto user = Database::Open(users);
  user->ExecuteSqlite("CREATE TABLE T (I INTEGER)");
  ::umask(kept);
  const auto mode = [](const std::string& path) {
    return std::filesystem::status(path).permissions() & std::filesystem::perms::all;
  };
  // The library connection is still open at this point, which keeps the -wal and -shm files in
  // place to be looked at.
  for (const std::string& path : {made, made + "-wal", made + "-shm", attached})
    EXPECT_EQ(mode(path), std::filesystem::perms(0600)) << path;
  EXPECT_EQ(mode(users), std::filesystem::perms(0644));
}

TEST(EnginePath, DriverMapTextLoadsTheExtension) {
  FD_REQUIRE_ENV(odbcini, "ODBCSYSINI");
  fdtest::ScratchDir dir;
  const std::string app = (dir / "FDK.mdb").string();
  Database::Open(app, {.create = true})->Execute("CREATE TABLE T (D DATETIME, N TEXT(10))");
  setenv("FERRYDESK_LIBDIR", std::filesystem::path(FD_SQLEXT_PATH).parent_path().c_str(), 1);
  const std::string text = drivermap::SqliteConnectionText(app, {.timeoutMs = 5000, .wal = true});
  // Unset before the first assertion, since a failed ASSERT returns from the test at once and
  // would leave the variable set for the tests that follow.
  unsetenv("FERRYDESK_LIBDIR");
  ASSERT_NE(text.find("LoadExt=" FD_SQLEXT_PATH), std::string::npos) << text;
  DriverConnection con(text);
  ASSERT_TRUE(con.ok());
  // The date is read month first, giving 4 July, and 1 PM becomes 13. UCase covers only 'ab', so
  // the stored text is "ABc", which the query below finds as 'abc'.
  con.RunJet("INSERT INTO T VALUES (CDate('7/4/2026 1:02:03 PM'), UCase('ab') & 'c')");
  EXPECT_EQ(con.RunJet("SELECT D, N, IIF(IsNull(N), 'none', Len(N)) FROM T WHERE N = 'abc'"),
            (Rows{"2026-07-04 13:02:03|ABc|3"}));
}

TEST(EnginePath, AForeignFilesViewsAndTriggersCannotReachOtherFiles) {
  FD_REQUIRE_ENV(odbcini, "ODBCSYSINI");
  fdtest::ScratchDir dir;
  test::ForeignFile foreign(dir.path());
  {
    DriverConnection con("Driver=SQLite3;Database=" + foreign.path + ";LoadExt=" FD_SQLEXT_PATH ";Timeout=5000");
    ASSERT_TRUE(con.ok());
    // With this setting at 0, SQLite refuses views and triggers that call functions or use module
    // tables not marked as harmless. The refusals below rest on it.
    EXPECT_EQ(con.Run("PRAGMA trusted_schema"), Rows{"0"});
    std::vector<std::string> statements = test::ForeignFile::Reads();
    for (const std::string& sql : test::ForeignFile::DirectUses()) statements.push_back(sql);
    for (const std::string& sql : statements) {
      try {
        con.Run(sql);
        ADD_FAILURE() << sql << " ran";
      } catch (const std::runtime_error& e) {
        // The text is checked so that a statement failing for another reason, such as a syntax
        // error, does not count as refused.
        EXPECT_TRUE(test::ForeignFile::Refused(e.what())) << sql << ": " << e.what();
      }
    }
  }
  // Comes after the driver connection has closed, and checks the effect apart from the messages:
  // table t keeps its three rows, no table y exists and the text file is the same byte for byte.
  foreign.ExpectOthersUnchanged();
}

TEST(EnginePath, LoadingALibraryFromSqlIsRefused) {
  FD_REQUIRE_ENV(odbcini, "ODBCSYSINI");
  fdtest::ScratchDir dir;
  const std::string file = (dir / "a.db").string();
  Database::Open(file, {.create = true})->ExecuteSqlite("CREATE TABLE t (a)");
  DriverConnection con("Driver=SQLite3;Database=" + file + ";LoadExt=" FD_SQLEXT_PATH ";Timeout=5000");
  ASSERT_TRUE(con.ok());
  // The extension itself is loaded: its functions answer.
  EXPECT_EQ(con.Run("SELECT fd_ucase('ab')"), Rows{"AB"});
  // One library exists and the other does not. Both must give "not authorized", which shows that
  // the call is refused before the path is looked up; otherwise the second would report a file
  // that cannot be opened.
  for (const std::string& library : {std::string(FD_SQLEXT_PATH), std::string("/nowhere/evil.so")}) {
    try {
      con.Run("SELECT load_extension('" + library + "')");
      ADD_FAILURE() << library << " was loaded";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("not authorized"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace appdb
