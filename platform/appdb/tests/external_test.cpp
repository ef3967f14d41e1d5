// External references: other SQLite files, ODBC tables (SQLite3 and
// PostgreSQL data sources) and text folders, read and written in Jet
// statements on a real application database.

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <filesystem>

#include "appdb/database.h"
#include "appdb_test_util.h"
#include "vb/error.h"

namespace appdb {
namespace {

using test::Lines;
using Rows = std::vector<std::string>;
namespace fs = std::filesystem;

// Runs statements straight on a data source, outside the engine.
void OdbcExec(const std::string& connect, const std::vector<std::string>& statements) {
  SQLHENV env;
  SQLHDBC dbc;
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
  // The version has to be set on the environment before a connection handle can be allocated from
  // it.
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
  // SQLDriverConnect takes a non-const character pointer, so the connect string is copied into a
  // buffer that can be passed as one.
  std::string text = connect;
  // A failed connection is a fatal failure, but ASSERT_TRUE returns from this helper alone: the
  // calling test carries on.
  ASSERT_TRUE(SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS, nullptr, 0,
                                             nullptr, SQL_DRIVER_NOPROMPT)));
  for (const auto& s : statements) {
    SQLHSTMT st;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st);
    // The result is ignored on purpose of the callers' DROP TABLE statements, which fail when the
    // table is not there yet. A failed CREATE or INSERT goes by just as quietly and shows up only
    // in a later expectation of the test.
    SQLExecDirect(st, reinterpret_cast<SQLCHAR*>(const_cast<char*>(s.c_str())), SQL_NTS);
    SQLFreeHandle(SQL_HANDLE_STMT, st);
  }
  // The order matters: a connection must be closed before its handle is freed, and the environment
  // can go only after its connections.
  SQLDisconnect(dbc);
  SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  SQLFreeHandle(SQL_HANDLE_ENV, env);
}

// Gives each test its own scratch folder with an application database, a KEYS table of three rows
// and an empty "feed" folder for the text file tests. The tests change KEYS and the folder freely,
// since the fixture is built anew for each of them.
class External : public ::testing::Test {
 protected:
  void SetUp() override {
    db_ = Database::Open((dir_ / "FDK.mdb").string(), {.create = true});
    // Several expectations rest on this declaration. NOCASE lets 'ONE' find 'one', and the 20
    // becomes the column width in written schema.ini files and fixed-width rows. SQLite does not
    // enforce the length, so a test can store a longer label to provoke a failure further on.
    db_->ExecuteSqlite("CREATE TABLE KEYS (K INTEGER, LABEL VARCHAR(20) COLLATE NOCASE)");
    db_->ExecuteSqlite("INSERT INTO KEYS VALUES (1, 'one'), (2, 'two'), (3, 'three')");
    fs::create_directories(dir_ / "feed");
  }
  // Declared before db_, so it is destroyed after it: the database object goes first, while the
  // folder object still exists.
  fdtest::ScratchDir dir_;
  std::unique_ptr<Database> db_;
};

TEST_F(External, SqliteFileByAttachReadAndWritten) {
  {
    // The inner block ends this database object before the linked statements use the same file.
    auto other = Database::Open((dir_ / "shop.mdb").string(), {.create = true});
    other->ExecuteSqlite("CREATE TABLE items (K INTEGER, PRICE DOUBLE)");
    other->ExecuteSqlite("INSERT INTO items VALUES (1, 9.5), (3, 1.0)");
  }
  // Nothing stands before the first semicolon, where the text and ODBC links name their kind. The
  // table name follows the closing bracket after a dot.
  const std::string ref = "[;DATABASE=" + (dir_ / "shop.mdb").string() + ";]";
  // Key 2 has no item, so the join yields two rows, and the price 1.0 is printed as "1".
  EXPECT_EQ(
      Lines(db_->Execute("SELECT k.LABEL, i.PRICE FROM KEYS k, " + ref + ".items i WHERE i.K = k.K ORDER BY k.K")),
      (Rows{"one|9.5", "three|1"}));
  // Only key 1 has both an item and the label 'one', which 'ONE' matches through NOCASE. Its price
  // goes from 9.5 to 19, while key 3 keeps its price until the DELETE below removes it.
  db_->Execute("UPDATE " + ref + ".items i, KEYS k SET i.PRICE = i.PRICE * 2 WHERE i.K = k.K AND k.LABEL = 'ONE'");
  db_->Execute("SELECT * INTO " + ref + ".copied FROM KEYS WHERE K > 1");
  db_->Execute("DELETE * FROM " + ref + ".items WHERE K = 3");
  // The file is opened as a database of its own, so the results are checked without going through
  // the link that wrote them.
  auto other = Database::Open((dir_ / "shop.mdb").string());
  EXPECT_EQ(Lines(other->Execute("SELECT K, PRICE FROM items")), (Rows{"1|19"}));
  // The upper-case literal has to find 'two', so the label in the newly made table must compare
  // without regard to case as well.
  EXPECT_EQ(Lines(other->Execute("SELECT LABEL FROM copied WHERE LABEL = 'TWO'")), (Rows{"two"}));
  // Nothing stays attached after the statement.
  EXPECT_EQ(Lines(db_->ExecuteSqlite("SELECT COUNT(*) FROM pragma_database_list WHERE name LIKE 'fdx%'")), (Rows{"0"}));
}

TEST_F(External, AMissingSqliteFileIsAnErrorUnlessSelectIntoMakesIt) {
  const std::string missing = (dir_ / "missing.mdb").string();
  // A read must fail without creating the file. SQLite's default open would make an empty database
  // here, which the check on the next line would catch.
  EXPECT_THROW(db_->Execute("SELECT * FROM [;DATABASE=" + missing + ";].t"), fdk::Error);
  EXPECT_FALSE(fs::exists(missing));
  // The same missing path is now a target, so the file is made along with its first table.
  EXPECT_EQ(db_->Execute("SELECT K INTO [;DATABASE=" + missing + ";].made FROM KEYS").rowsAffected, 3);
  // The IN clause is the other way to name the target file. By now the file exists, and the second
  // table must be added to it without losing the first.
  EXPECT_EQ(db_->Execute("SELECT LABEL INTO made2 IN '" + missing + "' FROM KEYS WHERE K = 1").rowsAffected, 1);
  auto other = Database::Open(missing);
  // The cross join of three rows with one row counts 3, which proves both tables at once: it would
  // fail if either were missing and give 0 if either were empty.
  EXPECT_EQ(Lines(other->Execute("SELECT COUNT(*) FROM made, made2")), (Rows{"3"}));
}

TEST_F(External, TextFileWithSchemaIniIsRead) {
  // The section says orders.txt, the file on disk is ORDERS.TXT and the statement says orders#TXT,
  // so both the section and the file must be found without regard to case. The settings of the
  // following [other.txt] section must not leak into this one.
  fdtest::WriteFile(dir_ / "feed" / "schema.ini",
                    "[orders.txt]\r\nColNameHeader = True\r\nFormat = Delimited(;)\r\nCharacterSet = 1252\r\n"
                    "Col1=K LONG Width 4\r\nCol2=NAME CHAR Width 20\r\nCol3=WHEN DATETIME Width 19\r\n"
                    "[other.txt]\r\nColNameHeader = False\r\n");
  // "Müller" in code page 1252, a quoted field with the delimiter inside.
  fdtest::WriteFile(dir_ / "feed" / "ORDERS.TXT",
                    "K;NAME;WHEN\r\n1;\"M\xfcller; Anna\";12/31/2026 08:00:00\r\n3;Bob;2026-01-02\r\n");
  // The # stands for the dot of the file name, since a dot separates the link from the table.
  const std::string ref = "[Text;DATABASE=" + (dir_ / "feed").string() + "].[orders#TXT]";
  Result r = db_->Execute("SELECT o.K, o.NAME, o.[WHEN], k.LABEL FROM " + ref +
                          " o INNER JOIN KEYS k ON k.K = o.K ORDER BY o.K");
  // The two rows write their dates differently, yet both come back in one form, and the date
  // without a time gets midnight.
  EXPECT_EQ(Lines(r), (Rows{"1|Müller; Anna|2026-12-31 08:00:00|one", "3|Bob|2026-01-02 00:00:00|three"}));
  // The types follow the LONG and DATETIME declarations of schema.ini.
  EXPECT_EQ(r.columns[0].adoType, 3);
  EXPECT_EQ(r.columns[2].adoType, 7);
  // Text from a file compares without regard to case too: 'bob' finds 'Bob'.
  EXPECT_EQ(Lines(db_->Execute("SELECT COUNT(*) FROM " + ref + " WHERE NAME = 'bob'")), (Rows{"1"}));
}

TEST_F(External, TextFileWithoutSchemaIniHasHeaderAndCommas) {
  // With no schema.ini in the folder, names come from the first line and types from the values.
  // The amount column holds 2.5 and an empty field, which must read as NULL and not as zero or an
  // empty text.
  fdtest::WriteFile(dir_ / "feed" / "plain.csv", "id,city,amount\n1,\"Oslo\",2.5\n2,Rome,\n");
  Result r = db_->Execute("SELECT id, city, amount FROM [Text;DATABASE=" + (dir_ / "feed").string() +
                          "].[plain#csv] ORDER BY id");
  EXPECT_EQ(Lines(r), (Rows{"1|Oslo|2.5", "2|Rome|NULL"}));
  EXPECT_EQ(r.columns[0].adoType, 3);
  EXPECT_EQ(r.columns[2].adoType, 5);
}

TEST_F(External, SelectIntoTextFilesWritesSchemaIniAndReadsBack) {
  const std::string folder = (dir_ / "feed").string();
  // A section for another file is already there and has to survive both exports below.
  fdtest::WriteFile(dir_ / "feed" / "schema.ini", "[keep.txt]\r\nFormat=TabDelimited\r\n");
  // The third column is a quoted text whose content looks like a date and time. It is described as
  // DATETIME in schema.ini and written without quotes.
  EXPECT_EQ(db_->Execute("SELECT K, LABEL, '2026-05-06 07:08:09' AS AT INTO [Text;DATABASE=" + folder +
                         "].[out#txt] FROM KEYS")
                .rowsAffected,
            3);
  // FMT=Fixed in the link selects the fixed-width layout, which is written without a header line.
  EXPECT_EQ(
      db_->Execute("SELECT K, LABEL INTO [Text;FMT=Fixed;DATABASE=" + folder + ";].[fixed#txt] FROM KEYS WHERE K < 3")
          .rowsAffected,
      2);
  const std::string ini = test::ReadText((dir_ / "feed" / "schema.ini").string());
  EXPECT_NE(ini.find("[keep.txt]\r\nFormat=TabDelimited"), std::string::npos) << ini;
  // The LABEL width is the 20 declared in KEYS, and the DATETIME width of 19 is the length of
  // "2026-05-06 07:08:09".
  EXPECT_NE(
      ini.find(
          "[out.txt]\r\nColNameHeader=True\r\nFormat=CSVDelimited\r\nCharacterSet=65001\r\nCol1=K LONG Width 11\r\n"
          "Col2=LABEL CHAR Width 20\r\nCol3=AT DATETIME Width 19"),
      std::string::npos)
      << ini;
  EXPECT_NE(ini.find("[fixed.txt]\r\nColNameHeader=False\r\nFormat=FixedLength"), std::string::npos) << ini;
  // Text values and column names are quoted, numbers and dates are not, and the last record ends
  // with a line break like the others.
  EXPECT_EQ(test::ReadText((dir_ / "feed" / "out.txt").string()),
            "\"K\",\"LABEL\",\"AT\"\r\n1,\"one\",2026-05-06 07:08:09\r\n2,\"two\",2026-05-06 "
            "07:08:09\r\n3,\"three\",2026-05-06 07:08:09\r\n");
  // Each row is K padded to 11 characters and LABEL padded to 20, with no delimiter: "1" and ten
  // spaces, then "one" and seventeen.
  EXPECT_EQ(test::ReadText((dir_ / "feed" / "fixed.txt").string()),
            "1          one                 \r\n2          two                 \r\n");
  EXPECT_EQ(Lines(db_->Execute("SELECT AT, LABEL FROM [Text;DATABASE=" + folder + "].[out#txt] WHERE K = 2")),
            (Rows{"2026-05-06 07:08:09|two"}));
  // K + 1 gives 2 and 3, so K is read as a number despite its padding, and the spaces after the
  // label are trimmed.
  EXPECT_EQ(Lines(db_->Execute("SELECT K + 1, LABEL FROM [Text;FMT=Fixed;DATABASE=" + folder + ";].[fixed#txt]")),
            (Rows{"2|one", "3|two"}));
  // Rows are appended with INSERT; a second SELECT ... INTO refuses the existing file.
  db_->Execute("INSERT INTO [Text;DATABASE=" + folder + "].[out#txt] (K, LABEL) VALUES (4, 'fo\"ur')");
  // The quote inside the value has to be escaped on writing and restored on reading. The INSERT
  // also left out AT, so a partial column list is accepted.
  EXPECT_EQ(Lines(db_->Execute("SELECT LABEL FROM [Text;DATABASE=" + folder + "].[out#txt] WHERE K = 4")),
            (Rows{"fo\"ur"}));
  EXPECT_THROW(db_->Execute("SELECT K INTO [Text;DATABASE=" + folder + "].[out#txt] FROM KEYS"), fdk::Error);
  EXPECT_THROW(db_->Execute("DELETE * FROM [Text;DATABASE=" + folder + "].[out#txt]"), fdk::Error);
}

TEST_F(External, FailedSelectIntoLeavesNoTextFileBehind) {
  const std::string folder = (dir_ / "feed").string();
  fdtest::WriteFile(dir_ / "feed" / "schema.ini", "[other.txt]\r\nFormat=TabDelimited\r\n");
  // A binary column is refused before anything is made.
  EXPECT_THROW(
      db_->Execute("SELECT K, CAST(x'00ff' AS BLOB) AS B INTO [Text;DATABASE=" + folder + "].[bad#txt] FROM KEYS"),
      fdk::Error);
  EXPECT_FALSE(fs::exists(dir_ / "feed" / "bad.txt"));
  // A value wider than its fixed column fails the rows after the file was made: the file goes again.
  db_->ExecuteSqlite("INSERT INTO KEYS VALUES (4, 'a label longer than twenty')");
  // The new label has 26 characters against a width of 20. The three rows before it fit, so the
  // failure depends on the data and not on the column types.
  EXPECT_THROW(db_->Execute("SELECT K, LABEL INTO [Text;FMT=Fixed;DATABASE=" + folder + ";].[wide#txt] FROM KEYS"),
               fdk::Error);
  EXPECT_FALSE(fs::exists(dir_ / "feed" / "wide.txt"));
  // An exact comparison, so no section for either failed file may remain and the existing one must
  // be unchanged.
  EXPECT_EQ(test::ReadText((dir_ / "feed" / "schema.ini").string()), "[other.txt]\r\nFormat=TabDelimited\r\n");
}

TEST_F(External, LargeTextFilesAreReadInPiecesWithoutLosingRecords) {
  // Quoted fields with doubled quotes, delimiters and line breaks fall on
  // every position of the reader's piece boundaries across 20000 records.
  std::string csv = "ID,TXT,N\r\n", ansi = "ID,TXT\r\n";
  // The run of 'x' changes the record length by up to six bytes from one record to the next, which
  // keeps shifting where a piece ends. Each record also spans two physical lines.
  for (int i = 1; i <= 20000; ++i) {
    csv += std::to_string(i) + ",\"say \"\"hi\"\", then,\r\nline " + std::to_string(i) + std::string(i % 7, 'x') +
           "\"," + std::to_string(i % 3) + "\r\n";
    // The two escaped bytes are "üß" in code page 1252 and are not valid UTF-8, so the reader has
    // to convert them.
    ansi += std::to_string(i) + ",Gr\xfc\xdf" + std::string(i % 5, 'e') + "\r\n";
  }
  fdtest::WriteFile(dir_ / "feed" / "big.csv", csv);
  fdtest::WriteFile(dir_ / "feed" / "ansi.txt", ansi);
  // Only ansi.txt gets a section; big.csv is read with the defaults although the folder has a
  // schema.ini.
  fdtest::WriteFile(dir_ / "feed" / "schema.ini",
                    "[ansi.txt]\r\nCharacterSet=ANSI\r\nCol1=ID LONG\r\nCol2=TXT CHAR Width 20\r\n");
  const std::string folder = (dir_ / "feed").string();
  // The WHERE clause rebuilds the expected text from each record's own ID, so a damaged or shifted
  // record drops out of the count. The ID sum is 20000 * 20001 / 2 = 200010000. N repeats 1, 2, 0:
  // 6666 full rounds give 19998, and the last two records add 1 and 2, making 20001.
  EXPECT_EQ(Lines(db_->Execute("SELECT COUNT(*), SUM(ID), SUM(N) FROM [Text;DATABASE=" + folder +
                               "].[big#csv] WHERE TXT = "
                               "'say \"hi\", then,' & Chr(13) & Chr(10) & 'line ' & ID & String(ID MOD 7, 'x')")),
            (Rows{"20000|200010000|20001"}));
  // "Grüß" counts as four characters, plus ID MOD 5 for the added 'e's. Counting UTF-8 bytes would
  // give six plus, and no record would match.
  EXPECT_EQ(Lines(db_->Execute("SELECT COUNT(*) FROM [Text;DATABASE=" + folder +
                               "].[ansi#txt] WHERE Left(TXT, 3) = 'Grü' AND "
                               "Len(TXT) = 4 + ID MOD 5")),
            (Rows{"20000"}));
}

TEST_F(External, BadSchemaIniIsAClearError) {
  fdtest::WriteFile(dir_ / "feed" / "schema.ini", "[w.txt]\r\nFormat=FixedLength\r\nCol1=A CHAR Width x\r\n");
  fdtest::WriteFile(dir_ / "feed" / "w.txt", "abc\r\n");
  try {
    // The width "x" is not a number. The statement has to throw, and the message has to say which
    // setting is at fault.
    db_->Execute("SELECT * FROM [Text;DATABASE=" + (dir_ / "feed").string() + "].[w#txt]");
    ADD_FAILURE();
  } catch (const fdk::Error& e) {
    EXPECT_NE(e.description().find("bad Width"), std::string::npos) << e.description();
  }
}

TEST_F(External, DelimitedWidthsDescribeAndFixedWidthsBound) {
  const std::string folder = (dir_ / "feed").string();
  // A long text's defined size as its Width: a delimited file reads whole,
  // and a Text wider than 255 is a long text.
  const std::string note(300, 'n');
  fdtest::WriteFile(dir_ / "feed" / "long.txt", "ID,NOTE\r\n1," + note + "\r\n");
  fdtest::WriteFile(dir_ / "feed" / "huge.txt", "abc\r\n");
  fdtest::WriteFile(dir_ / "feed" / "schema.ini",
                    "[long.txt]\r\nFormat=CSVDelimited\r\nColNameHeader=True\r\nCol1=ID LONG Width 4\r\n"
                    "Col2=NOTE CHAR Width 1073741823\r\n"
                    "[huge.txt]\r\nFormat=FixedLength\r\nColNameHeader=False\r\nCol1=C CHAR Width 1073741823\r\n");
  // The declared width neither cuts the 300 characters nor counts as an error in a delimited file.
  EXPECT_EQ(Lines(db_->Execute("SELECT ID, Len(NOTE) FROM [Text;DATABASE=" + folder + "].[long#txt]")),
            (Rows{"1|300"}));
  try {
    // The same width in a fixed-width file would be the real size of a record, so it is refused
    // with the column's name in the message, even though the file holds just a few bytes.
    db_->Execute("SELECT * FROM [Text;FMT=Fixed;DATABASE=" + folder + ";].[huge#txt]");
    ADD_FAILURE() << "a fixed width of a thousand million characters was taken";
  } catch (const fdk::Error& e) {
    EXPECT_NE(e.description().find("fixed width of C"), std::string::npos) << e.description();
  }
}

TEST_F(External, FixedWidthValueTooWideIsRefusedWithoutWriting) {
  const std::string folder = (dir_ / "feed").string();
  fdtest::WriteFile(dir_ / "feed" / "schema.ini",
                    "[narrow.txt]\r\nFormat=FixedLength\r\nColNameHeader=False\r\nCol1=C CHAR Width 3\r\n");
  fdtest::WriteFile(dir_ / "feed" / "narrow.txt", "abc\r\n");
  // Four characters do not fit the width of three, and the value must be refused rather than cut
  // to 'abc'.
  EXPECT_THROW(db_->Execute("INSERT INTO [Text;FMT=Fixed;DATABASE=" + folder + ";].[narrow#txt] (C) VALUES ('abcd')"),
               fdk::Error);
  // The old content must be intact, so the width has to be checked before anything is appended.
  EXPECT_EQ(test::ReadText((dir_ / "feed" / "narrow.txt").string()), "abc\r\n");
}

// Adds links to ODBC data sources named by environment variables. Unlike the scratch folder, their
// tables outlive a test, so the tests clear the leftovers of an earlier run before they make their
// own.
class ExternalOdbc : public External {
 protected:
  // Builds the bracketed link, to which the caller appends a dot and the table name. The login is
  // added for the server data sources and left out for SQLite; an unset variable gives an empty
  // value.
  std::string Link(const std::string& dsn, bool withLogin) {
    std::string link = "[ODBC;DSN=" + dsn;
    if (withLogin)
      link += ";UID=" + fdtest::Env("FD_TEST_DB_USER").value_or("") +
              ";PWD=" + fdtest::Env("FD_TEST_DB_PASSWORD").value_or("");
    return link + "]";
  }
};

TEST_F(ExternalOdbc, JoinOfSqliteFileOdbcTablesAndATextFile) {
  FD_REQUIRE_ENV(sqliteDsn, "FD_TEST_SQLITE_DSN");
  FD_REQUIRE_ENV(pgDsn, "FD_TEST_PG_DSN");
  // This DROP has no IF EXISTS and fails on a first run, which OdbcExec passes over.
  OdbcExec("DSN=" + sqliteDsn,
           {"DROP TABLE appdb_city", "CREATE TABLE appdb_city (K INTEGER PRIMARY KEY, CITY VARCHAR(20))",
            "INSERT INTO appdb_city VALUES (1, 'Oslo'), (2, 'Rome'), (3, 'Lima')"});
  OdbcExec("DSN=" + pgDsn, {"DROP TABLE IF EXISTS appdb_amount",
                            "CREATE TABLE appdb_amount (k integer primary key, amount numeric(10,2), seen timestamp)",
                            "INSERT INTO appdb_amount VALUES (1, 10.25, '2026-01-02 03:04:05'), (3, 7, NULL)"});
  // The rows are deliberately out of key order, so the join cannot succeed by matching positions.
  fdtest::WriteFile(dir_ / "feed" / "tags.txt", "K,TAG\r\n1,red\r\n3,blue\r\n2,none\r\n");
  {
    auto other = Database::Open((dir_ / "shop.mdb").string(), {.create = true});
    other->ExecuteSqlite("CREATE TABLE stock (K INTEGER, QTY INTEGER)");
    other->ExecuteSqlite("INSERT INTO stock VALUES (1, 5), (2, 6), (3, 7)");
  }
  Result r =
      db_->Execute("SELECT c.CITY, a.amount, a.seen, t.TAG, s.QTY FROM " + Link(sqliteDsn, false) + ".appdb_city c, " +
                   Link(pgDsn, true) + ".appdb_amount a, [Text;DATABASE=" + (dir_ / "feed").string() +
                   "].[tags#txt] t, [;DATABASE=" + (dir_ / "shop.mdb").string() +
                   ";].stock s WHERE a.k = c.K AND t.K = c.K AND s.K = c.K ORDER BY c.K");
  // Rome is absent because key 2 has no amount. The missing timestamp stays NULL, and 7 from a
  // numeric(10,2) column is printed without trailing zeros.
  EXPECT_EQ(Lines(r), (Rows{"Oslo|10.25|2026-01-02 03:04:05|red|5", "Lima|7|NULL|blue|7"}));
  EXPECT_EQ(r.columns[2].adoType, 7);
}

TEST_F(ExternalOdbc, OneServerSessionServesTheLinksOfStatementAfterStatement) {
  FD_REQUIRE_ENV(pgDsn, "FD_TEST_PG_DSN");
  // Each view returns the process id of the server session that evaluates it, so reading one shows
  // which session served the statement.
  OdbcExec("DSN=" + pgDsn, {"CREATE OR REPLACE VIEW appdb_session AS SELECT pg_backend_pid() AS pid",
                            "CREATE OR REPLACE VIEW appdb_session2 AS SELECT pg_backend_pid() AS pid",
                            "DROP TABLE IF EXISTS appdb_kept", "CREATE TABLE appdb_kept (k integer primary key)"});
  const std::string session = "SELECT pid FROM " + Link(pgDsn, true) + ".appdb_session";
  const Rows first = Lines(db_->Execute(session));
  // Fatal, because first[0] is used further down.
  ASSERT_EQ(first.size(), 1u);
  // A write between two reads leaves nothing open on the session.
  EXPECT_EQ(db_->Execute("INSERT INTO " + Link(pgDsn, true) + ".appdb_kept (k) VALUES (1)").rowsAffected, 1);
  EXPECT_EQ(Lines(db_->Execute(session)), first);
  // Two tables of one statement take two sessions.
  EXPECT_EQ(Lines(db_->Execute("SELECT a.pid = b.pid FROM " + Link(pgDsn, true) + ".appdb_session a, " +
                               Link(pgDsn, true) + ".appdb_session2 b")),
            (Rows{"0"}));
  // A kept session the server ended: the next statement opens a new one.
  OdbcExec("DSN=" + pgDsn, {"SELECT pg_terminate_backend(" + first[0] + ")"});
  // OdbcExec ended the session from a connection of its own. This statement has to succeed on a
  // new session rather than report the broken one.
  const Rows after = Lines(db_->Execute(session));
  ASSERT_EQ(after.size(), 1u);
  EXPECT_NE(after, first);
  // The inserted row outlived the killed session, so the write had been committed by then.
  EXPECT_EQ(Lines(db_->Execute("SELECT k FROM " + Link(pgDsn, true) + ".appdb_kept")), (Rows{"1"}));
}

TEST_F(ExternalOdbc, SelectIntoAnOdbcTableAndUpdateExactlyTheMatchingRows) {
  for (const char* var : {"FD_TEST_SQLITE_DSN", "FD_TEST_PG_DSN", "FD_TEST_MARIADB_DSN"}) {
    FD_REQUIRE_ENV(dsn, var);
    SCOPED_TRACE(dsn);
    OdbcExec("DSN=" + dsn, {"DROP TABLE appdb_made"});
    // Only the SQLite data source goes without a login.
    const std::string link = Link(dsn, std::string(var) != "FD_TEST_SQLITE_DSN");
    EXPECT_EQ(db_->Execute("SELECT K, LABEL, '2026-12-31 23:59:00' AS AT INTO " + link + ".appdb_made FROM KEYS")
                  .rowsAffected,
              3);
    // The three databases must give the dates back in the same form.
    Result back = db_->Execute("SELECT K, LABEL, AT FROM " + link + ".appdb_made ORDER BY K");
    EXPECT_EQ(Lines(back),
              (Rows{"1|one|2026-12-31 23:59:00", "2|two|2026-12-31 23:59:00", "3|three|2026-12-31 23:59:00"}));
    // A multi-table update through the link: only the rows the join finds.
    db_->ExecuteSqlite("CREATE TABLE IF NOT EXISTS NEWLABEL (K INTEGER, L VARCHAR(20))");
    // NEWLABEL lives in the application database and lasts from one data source to the next, so it
    // is emptied for each round.
    db_->ExecuteSqlite("DELETE FROM NEWLABEL");
    db_->ExecuteSqlite("INSERT INTO NEWLABEL VALUES (2, 'TWO!'), (9, 'none')");
    // Key 2 is in both tables; key 9 has no counterpart in the target and must neither count nor
    // be inserted.
    EXPECT_EQ(
        db_->Execute("UPDATE " + link + ".appdb_made t, NEWLABEL s SET t.LABEL = s.L WHERE t.K = s.K").rowsAffected, 1);
    EXPECT_EQ(db_->Execute("DELETE * FROM " + link + ".appdb_made WHERE K = 3").rowsAffected, 1);
    EXPECT_EQ(
        db_->Execute("INSERT INTO " + link + ".appdb_made (K, LABEL) SELECT K + 10, LABEL FROM KEYS").rowsAffected, 3);
    // Key 12 has the label 'two' and not 'TWO!', because the new rows come from KEYS, which the
    // update did not touch.
    EXPECT_EQ(Lines(db_->Execute("SELECT K, LABEL FROM " + link + ".appdb_made ORDER BY K")),
              (Rows{"1|one", "2|TWO!", "11|one", "12|two", "13|three"}));
  }
}

TEST_F(ExternalOdbc, SynchronizationTemplatesOnALinkedTarget) {
  FD_REQUIRE_ENV(pgDsn, "FD_TEST_PG_DSN");
  // Against KEYS, the target has key 1 equal, key 2 with an old label, key 3 missing and key 7 too
  // many: one case each for update, insert and delete.
  OdbcExec("DSN=" + pgDsn,
           {"DROP TABLE IF EXISTS appdb_target", "CREATE TABLE appdb_target (k integer primary key, label varchar(20))",
            "INSERT INTO appdb_target VALUES (1, 'one'), (2, 'old'), (7, 'gone')"});
  const std::string target = Link(pgDsn, true) + ".appdb_target";
  // The difference sets as the comparison leaves them in the application database.
  db_->Execute("SELECT s.K, s.LABEL INTO SourceUnlikeAll FROM KEYS s WHERE (s.K = 2)");
  db_->Execute("SELECT s.K, s.LABEL INTO SourceExtraAll FROM KEYS s WHERE (s.K = 3)");
  db_->Execute("SELECT t.k INTO TargetExtraKey FROM " + target + " t WHERE (t.k = 7)");
  EXPECT_EQ(db_->Execute("UPDATE " + target + " t, SourceUnlikeAll s SET t.label = s.LABEL WHERE t.k=s.K").rowsAffected,
            1);
  // The column list follows the table name without a space, and the link must still be recognised.
  EXPECT_EQ(db_->Execute("INSERT INTO " + target + "(k, label) SELECT s.K, s.LABEL FROM SourceExtraAll s").rowsAffected,
            1);
  // The link has an alias that the subquery refers to, while the subquery reads a local table.
  EXPECT_EQ(db_->Execute("DELETE FROM " + target + " t WHERE EXISTS(SELECT s.* FROM TargetExtraKey s WHERE s.k=t.k)")
                .rowsAffected,
            1);
  // The target now holds the same keys and labels as KEYS.
  EXPECT_EQ(Lines(db_->Execute("SELECT k, label FROM " + target + " ORDER BY k")), (Rows{"1|one", "2|two", "3|three"}));
}

TEST_F(ExternalOdbc, UpdateWritesOnlyTheColumnsItChanges) {
  FD_REQUIRE_ENV(pgDsn, "FD_TEST_PG_DSN");
  // An identity column refuses any value; an update that leaves it alone must not send one.
  OdbcExec("DSN=" + pgDsn,
           {"DROP TABLE IF EXISTS appdb_ident",
            "CREATE TABLE appdb_ident (id integer generated always as identity primary key, label varchar(20))",
            "INSERT INTO appdb_ident (label) VALUES ('a'), ('b')"});
  const std::string t = Link(pgDsn, true) + ".appdb_ident";
  EXPECT_EQ(db_->Execute("UPDATE " + t + " x SET x.label = 'B' WHERE x.label = 'b'").rowsAffected, 1);
  EXPECT_EQ(Lines(db_->Execute("SELECT id, label FROM " + t + " ORDER BY id")), (Rows{"1|a", "2|B"}));
}

TEST_F(ExternalOdbc, BracketedNamesAreQuotedForTheDataSource) {
  for (const char* var : {"FD_TEST_SQLITE_DSN", "FD_TEST_PG_DSN"}) {
    FD_REQUIRE_ENV(dsn, var);
    SCOPED_TRACE(dsn);
    OdbcExec("DSN=" + dsn, {"DROP TABLE \"appdb two words\""});
    const std::string ref = Link(dsn, std::string(var) == "FD_TEST_PG_DSN") + ".[appdb two words]";
    // The new column's name has a space as well, so it needs quoting both when the table is made
    // and when it is read.
    EXPECT_EQ(db_->Execute("SELECT K AS [Key Col], LABEL INTO " + ref + " FROM KEYS WHERE K = 2").rowsAffected, 1);
    EXPECT_EQ(Lines(db_->Execute("SELECT x.[Key Col], x.LABEL FROM " + ref + " x")), (Rows{"2|two"}));
    EXPECT_EQ(db_->Execute("UPDATE " + ref + " SET LABEL = 'deux'").rowsAffected, 1);
    EXPECT_EQ(Lines(db_->Execute("SELECT LABEL FROM " + ref)), (Rows{"deux"}));
  }
}

TEST_F(ExternalOdbc, ManyRowsCrossBatchesBothWays) {
  FD_REQUIRE_ENV(pgDsn, "FD_TEST_PG_DSN");
  OdbcExec("DSN=" + pgDsn, {"DROP TABLE IF EXISTS appdb_many"});
  db_->ExecuteSqlite("CREATE TABLE N (I INTEGER)");
  db_->ExecuteSqlite(
      "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 1234) INSERT INTO N SELECT i FROM c");
  const std::string link = Link(pgDsn, true);
  EXPECT_EQ(db_->Execute("SELECT I, 'row ' & I AS T INTO " + link + ".appdb_many FROM N").rowsAffected, 1234);
  // The sum is 1234 * 1235 / 2 = 761995. MAX compares T as text, so 'row 999' comes after 'row
  // 1234'.
  EXPECT_EQ(Lines(db_->Execute("SELECT COUNT(*), SUM(I), MAX(T) FROM " + link + ".appdb_many")),
            (Rows{"1234|761995|row 999"}));
  // Keyed lookups reach the data source as equalities on numbers.
  EXPECT_EQ(Lines(db_->Execute("SELECT m.T FROM N n, " + link +
                               ".appdb_many m WHERE m.I = n.I AND n.I IN (7, 1200) ORDER BY n.I")),
            (Rows{"row 7", "row 1200"}));
  // 5.5 must not be rounded to match an integer key, and a comparison with NULL is never true.
  EXPECT_EQ(Lines(db_->Execute("SELECT COUNT(*) FROM " + link + ".appdb_many WHERE I = 5.5 OR I = NULL")), (Rows{"0"}));
  // The text '12' has to match the integer column as a number.
  EXPECT_EQ(Lines(db_->Execute("SELECT T FROM " + link + ".appdb_many WHERE I = '12'")), (Rows{"row 12"}));
}

TEST_F(ExternalOdbc, LinkNamingAWindowsDriverIsMapped) {
  FD_REQUIRE_ENV(pgDsn, "FD_TEST_PG_DSN");
  FD_REQUIRE_ENV(port, "FD_TEST_PG_PORT");
  OdbcExec("DSN=" + pgDsn, {"DROP TABLE IF EXISTS appdb_driver", "CREATE TABLE appdb_driver (k integer)",
                            "INSERT INTO appdb_driver VALUES (41)"});
  // This link has no DSN: it names the driver and the server itself, so the driver name has to be
  // translated to one installed here.
  const std::string link = "[ODBC;Driver={PostgreSQL ANSI};Server=127.0.0.1;Port=" + port +
                           ";Database=fdtest;UID=" + fdtest::Env("FD_TEST_DB_USER").value_or("") +
                           ";PWD=" + fdtest::Env("FD_TEST_DB_PASSWORD").value_or("") + "]";
  EXPECT_EQ(Lines(db_->Execute("SELECT k + 1 FROM " + link + ".appdb_driver")), (Rows{"42"}));
  try {
    // No data source is expected behind this driver name. The statement must fail, and the connect
    // text in the error must not carry the password.
    db_->Execute("SELECT * FROM [ODBC;Driver={Microsoft Excel Driver (*.xls)};DBQ=/x.xls;PWD=Hidden9].t");
    ADD_FAILURE();
  } catch (const fdk::Error& e) {
    EXPECT_EQ(e.description().find("Hidden9"), std::string::npos) << e.description();
  }
}

TEST_F(ExternalOdbc, FailedSelectIntoDropsTheTableItMade) {
  FD_REQUIRE_ENV(pgDsn, "FD_TEST_PG_DSN");
  OdbcExec("DSN=" + pgDsn, {"DROP TABLE IF EXISTS appdb_failed"});
  db_->ExecuteSqlite("INSERT INTO KEYS VALUES (4, 'a label longer than twenty')");
  const std::string target = Link(pgDsn, true) + ".appdb_failed";
  // The label of 26 characters breaks the 20 of the column after the table has been made.
  EXPECT_THROW(db_->Execute("SELECT K, LABEL INTO " + target + " FROM KEYS"), fdk::Error);
  EXPECT_THROW(db_->Execute("SELECT COUNT(*) FROM " + target), fdk::Error);  // no such table
}

TEST_F(ExternalOdbc, PasswordNeverShowsInAnErrorText) {
  FD_REQUIRE_ENV(pgDsn, "FD_TEST_PG_DSN");
  const std::string secret = "Wr0ngSecret42";
  try {
    db_->Execute("SELECT * FROM [ODBC;DSN=" + pgDsn + ";UID=nobody;PWD=" + secret + "].appdb_amount");
    ADD_FAILURE() << "a wrong password connected";
  } catch (const fdk::Error& e) {
    EXPECT_EQ(e.description().find(secret), std::string::npos) << e.description();
    // The connect text stays in the message with the password masked, so the mask itself is
    // checked along with the absence of the secret.
    EXPECT_NE(e.description().find("PWD=***"), std::string::npos) << e.description();
  }
  try {
    // An unknown DSN fails before any server is asked for a login, so it covers another source of
    // error text.
    db_->Execute("SELECT * FROM [ODBC;DSN=NoSuchDsn;PWD=" + secret + "].t");
    ADD_FAILURE();
  } catch (const fdk::Error& e) {
    EXPECT_EQ(e.description().find(secret), std::string::npos) << e.description();
  }
}

}  // namespace
}  // namespace appdb
