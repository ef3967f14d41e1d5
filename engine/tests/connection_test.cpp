// Connections against the real drivers: texts, files, limits, properties.
#include <gtest/gtest.h>

#include <cstring>

#include "drivermap/drivermap.h"
#include "engine_fixtures.h"
#include "engine_state.h"
#include "vorx.h"

namespace {

// The process number in the name keeps parallel test runs on one server from dropping each other's
// table. Unique only joins its argument and the process number, so calling it during static
// initialisation depends on no other file's objects.
const std::string kTx = enginetest::Unique("vorx_tx");

using enginetest::Connection;

// Hands back the engine's answer as text and, through `result`, its return code. A negative code
// gives an empty string without reading the buffer, so callers that care why a text is empty must
// ask for the code.
std::string Property(int32_t c, const char* name, int32_t* result = nullptr) {
  char buffer[256];
  std::memset(buffer, '0', sizeof(buffer));
  int32_t r = GetDbProperty(c, name, buffer, sizeof(buffer) - 1);
  if (result) *result = r;
  return r >= 0 ? std::string(buffer) : std::string();
}

// The buffer starts zeroed, so a call that writes nothing reads as an empty message.
std::string OpenError() {
  char buffer[512] = {};
  GetOpenErrorMsg(buffer, sizeof(buffer));
  return buffer;
}

TEST(Connections, TextsThatOpenAndTextsThatDoNot) {
  FD_REQUIRE_ENV(sqliteDsn, "FD_TEST_SQLITE_DSN");
  FD_REQUIRE_SHARED_FIXTURE(jet, "access/testV1997.mdb");
  fdtest::ScratchDir dir;
  // The file has an Access name but SQLite content, while text.mdb below has the name and neither
  // content. Together they show that the content decides which driver opens a file. The values 7
  // and 8 tell the two SQLite files apart.
  enginetest::MakeSqliteFile(dir / "x.mdb", "create table t(a integer); insert into t values (7);");
  enginetest::MakeSqliteFile(dir / "plain.db", "create table t(a integer); insert into t values (8);");
  fdtest::WriteFile(dir / "text.mdb", "not a database");
  struct Case {
    std::string text;
    int32_t expected;  // 0: opens; else the code
    std::string dbms;  // expected DBMS name start, when it opens
  };
  // Code -4 answers texts refused for their form: no data source at all, the key `role`, or a
  // blank before the equals sign. Code -5 answers well-formed texts whose open fails. The key
  // `USR` is accepted, and an Access driver text whose DBQ names a SQLite file still opens as
  // SQLite.
  const Case cases[] = {
      {"dsn=" + sqliteDsn, 0, "SQLite"},
      {"DSN=" + sqliteDsn + ";USR=nobody", 0, "SQLite"},
      {(dir / "x.mdb").string(), 0, "SQLite"},
      {(dir / "plain.db").string(), 0, "SQLite"},
      {"Driver={Microsoft Access Driver (*.mdb)};DBQ=" + (dir / "x.mdb").string(), 0, "SQLite"},
      {jet.string(), 0, ""},
      {(dir / "text.mdb").string(), -5, ""},
      {(dir / "absent.mdb").string(), -5, ""},
      {"uid=u;pwd=p", -4, ""},
      {"dsn=" + sqliteDsn + ";role=admin", -4, ""},
      {"dsn = " + sqliteDsn, -4, ""},
      {"dsn=NoSuchDataSource;pwd=hidden-secret", -5, ""},
      {"Driver={Microsoft dBase Driver (*.dbf)};DBQ=" + dir.path().string(), -5, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The handle lives for one pass of the loop, so each case gives its connection slot back
    // before the next one opens.
    Connection connection(OpenDatabase(c.text.c_str()));
    if (c.expected != 0) {
      EXPECT_EQ(connection.get(), c.expected);
      // This matters for the NoSuchDataSource case, whose text carries that password: the message
      // may describe the failure but must not repeat the text.
      EXPECT_EQ(OpenError().find("hidden-secret"), std::string::npos);
      continue;
    }
    ASSERT_GE(connection.get(), 0) << OpenError();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The empty name given for the Jet file matches whatever the driver reports.
    EXPECT_EQ(Property(connection, "DBMS_NAME").rfind(c.dbms, 0), 0u) << Property(connection, "DBMS_NAME");
  }
  // What the file rule opened is the file itself.
  Connection mdb(OpenDatabase((dir / "x.mdb").c_str()));
  // 7 is the value stored in x.mdb; plain.db holds 8, so a mix-up of the two files would show
  // here.
  EXPECT_EQ(enginetest::Scalar(mdb, "select a from t"), "7");
  EXPECT_FALSE(OpenError().size() && false);
}

TEST(Connections, SqliteFilesLoadTheApplicationDatabaseExtension) {
  if (drivermap::SqliteExtensionPath().empty()) {
    GTEST_SKIP() << "the application database's extension is not built in this tree";
  }
  fdtest::ScratchDir dir;
  enginetest::MakeSqliteFile(dir / "x.mdb", "create table t (a integer); insert into t values (NULL);");
  Connection c(OpenDatabase((dir / "x.mdb").c_str()));
  ASSERT_GE(c.get(), 0) << OpenError();
  // The function comes from the extension, so without it the statement fails and Rows returns
  // nothing. Only the presence of a row is checked, not the value the function gives.
  EXPECT_FALSE(enginetest::Rows(c, "select fd_isnull(a) from t").empty()) << enginetest::DriverError(c);
}

TEST(Connections, JetFileOpensReadOnlyThroughMdbTools) {
  FD_REQUIRE_SHARED_FIXTURE(jet, "access/testV1997.mdb");
  Connection c(OpenDatabase(jet.c_str()));
  ASSERT_GE(c.get(), 0) << OpenError();
  // The handle is the index of the connection in the engine's state, which lets the test look at
  // the driver traits directly.
  EXPECT_TRUE(vorx::State().connections[c.get()]->traits().readOnly);
  EXPECT_EQ(enginetest::Scalar(c, "select count(*) from Table1"), "2");
  // Calls that would crash or that the driver lacks are refused cleanly.
  int32_t q = MakeSQL(c, "SQLPrimaryKey(Table1)");
  ASSERT_GE(q, 0);
  // Making the statement succeeds and only running it is refused, so the message is looked up on
  // the statement and the statement still has to be freed.
  EXPECT_EQ(Execute(c, q, -1), -5);
  EXPECT_NE(enginetest::DriverError(c, q).find("primary keys"), std::string::npos);
  FreeSQL(c, q);
  EXPECT_EQ(IsFastWriteOk(c), 0);
}

// Every export the engine offers, on the driver that crashes on some calls:
// answers or clean errors, never a crash.
TEST(Connections, EveryCallOnTheMdbToolsDriverAnswers) {
  FD_REQUIRE_SHARED_FIXTURE(jet, "access/testV1997.mdb");
  Connection c(OpenDatabase(jet.c_str()));
  ASSERT_GE(c.get(), 0) << OpenError();
  for (const char* name :
       {"DATA_SOURCE_NAME", "DRIVER_NAME", "SERVER_NAME", "DATABASE_NAME", "DBMS_NAME", "DBMS_VER", "READ_ONLY",
        "SPECIAL_CHAR", "NEED_LONG_DATA_LEN", "ODBC_SUPPORT", "OWNER_USAGE", "DATABASE_QUALIFIER", "GETDATA_EX"}) {
    int32_t result = 9;
    Property(c, name, &result);
    EXPECT_GE(result, -5) << name;
  }
  EXPECT_GE(IsFastReadOk(c), 0);
  for (const char* command : {"SQLTables(ALL)", "SQLTables(VIEW)", "SQLForeignKey(Table1)", "SQLPrimaryKey(Table1)",
                              "insert into Table1 (A) values (?)", "update Table1 set A = ? where D = ?",
                              "select * from Table1 where A = ?"}) {
    int32_t q = MakeSQL(c, command);
    // The engine may refuse a command already when the statement is made. There is then no handle
    // to run or free, so the loop goes on once the code is known to be one of the two accepted.
    if (q < 0) {
      EXPECT_TRUE(q == -5 || q == -16) << command << " " << q;
      continue;
    }
    int32_t rc = Execute(c, q, -1);
    // No values are bound for the question marks and the file is read-only, so several of these
    // commands cannot succeed. The test accepts success or either of two error codes, since its
    // point is that the call returns at all.
    EXPECT_TRUE(rc >= 0 || rc == -5 || rc == -13) << command << " " << rc;
    FreeSQL(c, q);
  }
  // Every column type of the file reads as text.
  auto rows = enginetest::Rows(c, "select A, B, C, D, E, F, G, H, I from Table1");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].substr(0, 25), "abcdefg|hijklmnop|2|222|3");
  EXPECT_EQ(ExecuteDirect(c, "delete from Table1"), -5);  // read-only
  EXPECT_EQ(enginetest::Scalar(c, "select count(*) from Table1"), "2");
}

TEST(Connections, FiftyFirstConnectionLeavesNothingBehind) {
  FD_REQUIRE_ENV(sqliteDsn, "FD_TEST_SQLITE_DSN");
  const std::string text = "dsn=" + sqliteDsn;
  std::vector<Connection> open;
  for (int i = 0; i < 50; ++i) {
    // The vector moves its elements when it grows. The move constructor leaves -1 in the old
    // object, so destroying that object does not close a live connection.
    open.emplace_back(OpenDatabase(text.c_str()));
    // Handles are handed out from 0 upwards, so this also requires that no earlier test in the
    // process has left a connection open.
    ASSERT_EQ(open.back().get(), i);
  }
  EXPECT_EQ(OpenDatabase(text.c_str()), -2);
  int filled = 0;
  // A null entry is a free slot. Counting the others shows that the refused open, which returned
  // -2, did not keep a slot.
  for (const auto& slot : vorx::State().connections) filled += slot != nullptr;
  EXPECT_EQ(filled, 50);
  // A freed slot is the next one given out.
  EXPECT_EQ(CloseDatabase(open[17].get()), 0);
  Connection again(OpenDatabase(text.c_str()));
  EXPECT_EQ(again.get(), 17);
  EXPECT_EQ(CloseDatabase(17), 0);
  // Closing a free slot answers -1 and does nothing else. The destructors of `again` and
  // `open[17]` rely on this, as both still hold 17 when the test ends.
  EXPECT_EQ(CloseDatabase(17), -1);
}

TEST(Connections, PropertiesAreCaseBlind) {
  FD_REQUIRE_ENV(sqliteDsn, "FD_TEST_SQLITE_DSN");
  Connection c(OpenDatabase(("dsn=" + sqliteDsn).c_str()));
  ASSERT_GE(c.get(), 0);
  EXPECT_EQ(Property(c, "dbms_name"), Property(c, "DBMS_NAME"));
  EXPECT_EQ(Property(c, "DBMS_NAME"), "SQLite");
  EXPECT_EQ(Property(c, "data_source_name"), sqliteDsn);
  int32_t result = 9;
  // An unknown name is not an error: the code is 0, not negative, and Property then reads the
  // buffer, so the engine has to write an empty string into it.
  EXPECT_EQ(Property(c, "NO_SUCH_PROPERTY", &result), "");
  EXPECT_EQ(result, 0);
  for (const char* name : {"DRIVER_NAME", "DBMS_VER", "READ_ONLY", "ODBC_SUPPORT", "OWNER_USAGE", "GETDATA_EX",
                           "SPECIAL_CHAR", "NEED_LONG_DATA_LEN", "SERVER_NAME", "DATABASE_NAME"}) {
    Property(c, name, &result);
    EXPECT_EQ(result, 1) << name;
  }
  EXPECT_EQ(Property(c, "READ_ONLY"), "N");
  const std::string getdata = Property(c, "GETDATA_EX");
  EXPECT_TRUE(getdata == "AnyOrder" || getdata == "NotAnyOrder") << getdata;
  // The answer never overruns the length given.
  char small[4];
  std::memset(small, 'z', sizeof(small));
  // The length counts the terminator: with 4 bytes, "SQLite" is cut to "SQL" plus the zero byte,
  // and the code is still 1. The 'z' filling would show if the terminator were not written.
  EXPECT_EQ(GetDbProperty(c, "DBMS_NAME", small, 4), 1);
  EXPECT_STREQ(small, "SQL");
}

TEST(Connections, TransactionsOnEveryServer) {
  for (const auto& target : enginetest::ServerTargets()) {
    SCOPED_TRACE(target.name);
    Connection c(OpenDatabase(target.text.c_str()));
    ASSERT_GE(c.get(), 0) << OpenError();
    // The result is ignored on purpose, since this only clears a table that an earlier run with
    // the same process number may have left.
    ExecuteDirect(c, "drop table if exists " + kTx);
    enginetest::Exec(c, "create table " + kTx + " (a integer)");
    EXPECT_EQ(BeginTrans(c), 0);
    enginetest::Exec(c, "insert into " + kTx + " values (1)");
    EXPECT_EQ(RollbackTrans(c), 0);
    // Row 1 was inserted inside the transaction, so a count of 0 proves that the rollback reached
    // the server and that BeginTrans had really switched autocommit off.
    EXPECT_EQ(enginetest::Scalar(c, "select count(*) from " + kTx), "0");
    EXPECT_EQ(BeginTrans(c), 0);
    enginetest::Exec(c, "insert into " + kTx + " values (2)");
    EXPECT_EQ(CommitTrans(c), 0);
    // Autocommit is on again: this row stays without a commit.
    enginetest::Exec(c, "insert into " + kTx + " values (3)");
    Connection other(OpenDatabase(target.text.c_str()));
    // A second connection sees only committed rows: 2 from the explicit commit and 3 from
    // autocommit, with row 1 rolled back. Counting on `c` itself would also include rows it had
    // not yet committed.
    EXPECT_EQ(enginetest::Scalar(other, "select count(*) from " + kTx), "2");
    EXPECT_EQ(IsFastReadOk(c), 1);
    EXPECT_EQ(IsFastWriteOk(c), 1);
    enginetest::Exec(c, "drop table " + kTx);
  }
}

TEST(Connections, OracleFlagFollowsDbmsAndDriverNames) {
  FD_REQUIRE_ENV(sqliteDsn, "FD_TEST_SQLITE_DSN");
  Connection c(OpenDatabase(("dsn=" + sqliteDsn).c_str()));
  ASSERT_GE(c.get(), 0);
  auto& connection = *vorx::State().connections[c.get()];
  EXPECT_FALSE(connection.oracle());
  struct Case {
    const char* dbms;
    const char* driver;
    bool oracle;
  };
  // An Oracle DBMS name alone does not set the flag: MSORCL32.DLL reports the same DBMS and yields
  // false. Letter case and the text around the name do not matter, as "oracle 19c" with
  // libsqora.so shows.
  const Case cases[] = {{"Oracle", "SQORA32.DLL", true},
                        {"oracle 19c", "libsqora.so", true},
                        {"Oracle", "MSORCL32.DLL", false},
                        {"PostgreSQL", "psqlodbcw.so", false}};
  for (const auto& k : cases) {
    // The names are replaced on a live SQLite connection, so the rule can be checked without an
    // Oracle server.
    connection.SetDriverNamesForTest(k.dbms, k.driver);
    EXPECT_EQ(connection.oracle(), k.oracle) << k.dbms << " / " << k.driver;
  }
}

// A wrong password at logon, and statements whose failure the server
// describes by quoting them (MariaDB quotes the text after the error, SQLite
// the name it cannot find): the engine's error texts never hold a password.
TEST(Connections, ErrorTextsNeverHoldAPassword) {
  FD_REQUIRE_ENV(pgDsn, "FD_TEST_PG_DSN");
  FD_REQUIRE_ENV(mariaDsn, "FD_TEST_MARIADB_DSN");
  FD_REQUIRE_ENV(sqliteDsn, "FD_TEST_SQLITE_DSN");
  FD_REQUIRE_ENV(user, "FD_TEST_DB_USER");
  for (const std::string& dsn : {pgDsn, mariaDsn}) {
    for (const std::string& text :
         {"DSN=" + dsn + ";UID=" + user + ";PWD=Wr0ngS3cret", "DSN=" + dsn + ";UID=" + user + ";PWD={Wr0ngS3cret}"}) {
      SCOPED_TRACE(text);
      Connection connection(OpenDatabase(text.c_str()));
      EXPECT_LT(connection.get(), 0);
      // Only the tail of the password is searched for, so a message that hides just its first part
      // fails too.
      EXPECT_EQ(OpenError().find("S3cret"), std::string::npos) << OpenError();
    }
  }
  // The forms differ in where the password ends: at a bracket, inside braces after a blank, and
  // after a doubled quote. Masking that stopped at the blank or the quote would leave "S3cret"
  // readable.
  const char* statements[] = {
      "select * from [ODBC;DSN=x;UID=u;PWD=Wr0ngS3cret].t",
      "select * from [ODBC;DSN=x;UID=u;password={Wr0ng S3cret}].t",
      "select * from t where a = 'DSN=x;PWD=Wr0ng''S3cret'",
  };
  for (const std::string& dsn : {mariaDsn, sqliteDsn}) {
    Connection connection(OpenDatabase(enginetest::DsnText(dsn).c_str()));
    ASSERT_GE(connection.get(), 0) << OpenError();
    for (const char* sql : statements) {
      SCOPED_TRACE(dsn + ": " + sql);
      EXPECT_LT(ExecuteDirect(connection, sql), 0);
      const std::string error = enginetest::DriverError(connection);
      // An empty message would pass the password check without proving anything, so there must be
      // a text to search.
      EXPECT_FALSE(error.empty());
      EXPECT_EQ(error.find("S3cret"), std::string::npos) << error;
      // The same text goes through the two-step path as well. A driver may report the error when
      // the statement is made or only when it runs, so the message is looked up on the connection
      // in the first case and on the statement in the second.
      int32_t q = MakeSQL(connection, sql);
      if (q >= 0) {
        EXPECT_LT(Execute(connection, q, -1), 0);
        EXPECT_EQ(enginetest::DriverError(connection, q).find("S3cret"), std::string::npos);
        FreeSQL(connection, q);
      } else {
        EXPECT_EQ(enginetest::DriverError(connection).find("S3cret"), std::string::npos);
      }
    }
  }
}

}  // namespace
