/*
 * Runs fdk::DbVorx against live ODBC data sources and checks the recordsets, row counts and error
 * texts that come back. A fixture gives each test its own engine object and scratch folder, and
 * many reads go through one helper that prepares, executes, closes and hands over the only result.
 * Tests on outside databases take the source name from environment variables, while the Jet and
 * date comparison tests work on files they make themselves. The last test reads the same
 * statements with block reads off and on and demands the same outcome. A query number from
 * PrepareQuery is used until CloseQuery, and the items of a result collection count from 1.
 */
#include "fdk/foundation/db_vorx.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ado/connection.h"
#include "ado/recordset.h"
#include "ado/types.h"
#include "fdk/foundation/errors.h"
#include "fdk/foundation/parameter_array.h"
#include "fdk/foundation/program_folder.h"
#include "fdtest/errors.h"
#include "fdtest/fixtures.h"
#include "vb/date_text.h"

namespace {

using fdk::DbVorx;
using fdtest::ErrorOf;

// The engine writes its schema files into a scratch root folder.
class DbVorxTest : public ::testing::Test {
 protected:
  // Runs before the test body, so the root is set before anything connects. The slash is added by
  // hand because the path comes without one.
  void SetUp() override { fdk::SetEngineRootDir(root.path().string() + "/"); }
  void TearDown() override {
    // Also runs after a failed ASSERT has left the body early. The check is needed for the tests
    // that never get a connection on this object.
    if (vorx.IsConnected()) vorx.Disconnect();
  }
  // Gives the single recordset of a statement. A negative limit, the default, runs ExecuteQuery,
  // while 0 or more goes to ExecuteQueryTop as it stands, so 0 can be tested as a limit of its
  // own.
  std::shared_ptr<ado::Recordset> Read(const std::string& statement, int32_t limit = -1) {
    int16_t q = vorx.PrepareQuery(statement);
    auto results = limit < 0 ? vorx.ExecuteQuery(q, -1) : vorx.ExecuteQueryTop(q, limit, -1);
    // Closed before the caller sees the rows, so each test that uses this helper also shows that a
    // recordset outlives its query.
    vorx.CloseQuery(q);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
    // function has to return one.
    EXPECT_EQ(results->Count(), 1);
    return results->Item(vb::Variant(int32_t{1})).objectAs<ado::Recordset>();
  }
  // Declared before vorx and therefore destroyed after it, since members go in reverse order: the
  // folder outlives the engine object.
  fdtest::ScratchDir root;
  DbVorx vorx;
};

// Calls made without a connection, and connections that cannot be opened, must raise errors with
// exact texts, and IsConnected must stay false.
TEST_F(DbVorxTest, NotConnectedAndFailedConnections) {
  fdk::Error error = ErrorOf([&] { vorx.PrepareQuery("select 1"); });
  EXPECT_EQ(error.number(), fdk::LibErrorNumber(fdk::liberr::kEngine));
  EXPECT_EQ(error.source(), "Ordwick");
  // The two blanks are the place of the data source name, which nobody has given yet. With a name
  // the same text reads as in the CloseQuery check further down.
  EXPECT_EQ(error.description(), "Database  not opened.");
  EXPECT_FALSE(vorx.IsConnected());
  // Blanks around "=" hide the name; a DSN part at the end is taken trimmed.
  DbVorx spaced;
  EXPECT_EQ(ErrorOf([&] { spaced.Connect("uid=x;dsn = FdNoSuchDsn;"); }).description(), "Cannot open database ");
  EXPECT_FALSE(spaced.IsConnected());
  DbVorx last;
  EXPECT_EQ(ErrorOf([&] { last.Connect("UID=x;DSN= FdNoSuchDsn "); }).description(),
            "Cannot open database FdNoSuchDsn");
  // The name is kept although Connect failed, and later errors on this object use it, as the next
  // check shows.
  EXPECT_EQ(last.DataSourceName(), "FdNoSuchDsn");
  EXPECT_EQ(ErrorOf([&] { last.CloseQuery(0); }).description(), "Database FdNoSuchDsn not opened.");
  DbVorx target, source;
  int32_t written = 0, rejected = 0;
  // Compared in full, so the ending counts: this text has no full stop, unlike the one
  // PrepareQuery and CloseQuery give.
  EXPECT_EQ(ErrorOf([&] { target.FastDataTransfer("i", target, "s", source, written, rejected); }).description(),
            "Database  not opened");
}

TEST_F(DbVorxTest, SqliteResultsBecomeTypedRecordsets) {
  FD_REQUIRE_ENV(dsn, "FD_TEST_SQLITE_DSN");
  vorx.Connect("DSN=" + dsn);
  EXPECT_EQ(vorx.DataSourceName(), dsn);
  // The data source lives outside the scratch folder, so a table left behind by a run that stopped
  // early has to go first.
  vorx.ExecDirect("DROP TABLE IF EXISTS fd_vorx_rows");
  vorx.ExecDirect(
      "CREATE TABLE fd_vorx_rows (id INTEGER, amount DOUBLE, name VARCHAR(20), at TIMESTAMP, memo VARCHAR(10))");
  // 5,000 characters go into a column declared VARCHAR(10). SQLite does not enforce declared
  // lengths, so the whole text is stored.
  std::string longText(5000, 'x');
  // ExecDirect returns the number of rows the statement touched, here the three inserted ones.
  EXPECT_EQ(vorx.ExecDirect("INSERT INTO fd_vorx_rows VALUES (1, 2.5, 'one', '2025-02-03 09:15:00', '" + longText +
                            "'), (2, NULL, NULL, NULL, NULL), (3, -0.125, 'three', "
                            "'2026-12-31 23:59:59', 'short')"),
            3);
  auto rs = Read("SELECT id, amount, name, at, memo FROM fd_vorx_rows ORDER BY id");
  ASSERT_TRUE(rs);
  EXPECT_EQ(rs->CursorLocation(), ado::adUseClient);
  EXPECT_EQ(rs->Fields().Count(), 5);
  EXPECT_TRUE(ado::adDouble == rs->Fields(vb::Variant("amount")).Type());
  // Two date types are accepted for a timestamp column. The number is streamed so that a failure
  // shows which type came instead.
  int32_t atType = rs->Fields(vb::Variant("at")).Type();
  EXPECT_TRUE(atType == ado::adDBTimeStamp || atType == ado::adDate) << atType;
  ASSERT_FALSE(rs->Eof());
  EXPECT_EQ(vb::CLng(rs->Fields(vb::Variant("id")).Value()), 1);
  // 2.5 and the -0.125 of the third row are exact in binary, so plain equality is sound here.
  EXPECT_EQ(vb::CDbl(rs->Fields(vb::Variant("amount")).Value()), 2.5);
  EXPECT_EQ(vb::CStr(rs->Fields(vb::Variant("name")).Value()), "one");
  EXPECT_EQ(vb::CDate(rs->Fields(vb::Variant("at")).Value()), vb::DateTime(2025, 2, 3, 9, 15, 0));
  // A value far longer than the column's width arrives whole.
  EXPECT_EQ(vb::CStr(rs->Fields(vb::Variant("memo")).Value()), longText);
  rs->MoveNext();
  // Row 2 was stored with NULL in every column but id. Each one must come back as a Null variant,
  // not as 0 or an empty text.
  for (const char* column : {"amount", "name", "at", "memo"})
    EXPECT_TRUE(rs->Fields(vb::Variant(column)).Value().isNull()) << column;
  rs->MoveNext();
  EXPECT_EQ(vb::CDbl(rs->Fields(vb::Variant("amount")).Value()), -0.125);
  // The step past the third and last row is what sets Eof.
  rs->MoveNext();
  EXPECT_TRUE(rs->Eof());

  // A row limit applies to each result set; 0 fetches all.
  EXPECT_EQ(Read("SELECT id FROM fd_vorx_rows", 2)->RecordCount(), 2);
  // Together with the check above: limit 2 stops at two of the three rows, limit 0 lets all three
  // through.
  EXPECT_EQ(Read("SELECT id FROM fd_vorx_rows", 0)->RecordCount(), 3);
  // No rows: the columns alone, at the end.
  auto empty = Read("SELECT id, name FROM fd_vorx_rows WHERE id > 99");
  EXPECT_EQ(empty->Fields().Count(), 2);
  EXPECT_TRUE(empty->Eof());
  vorx.ExecDirect("DROP TABLE fd_vorx_rows");
}

// The bulk-transfer exports reach the engine's own functions: each call gets
// the function of its name, whatever other export was called first.
TEST_F(DbVorxTest, TransferThenWaitReachTheirOwnExports) {
  FD_REQUIRE_ENV(dsn, "FD_TEST_SQLITE_DSN");
  vorx.Connect("DSN=" + dsn);
  vorx.ExecDirect("DROP TABLE IF EXISTS fd_vorx_from");
  vorx.ExecDirect("DROP TABLE IF EXISTS fd_vorx_to");
  vorx.ExecDirect("CREATE TABLE fd_vorx_from (id INTEGER)");
  vorx.ExecDirect("CREATE TABLE fd_vorx_to (id INTEGER)");
  vorx.ExecDirect("INSERT INTO fd_vorx_from VALUES (1), (2), (3)");
  // Called before the transfer and again after it, so a mix-up of the two exports would show in
  // either order. The table is empty and 0 rows are asked for, which already counts as ready.
  EXPECT_EQ(vorx.WaitTableReady("fd_vorx_to", 0), 0);
  // Both start at -1, so the 3 and the 0 expected below prove that the call wrote to them.
  int32_t written = -1, rejected = -1;
  // The same object is target and source, so one connection both reads and writes. The insert has
  // one marker for the one selected column.
  EXPECT_EQ(vorx.FastDataTransfer("INSERT INTO fd_vorx_to (id) VALUES (?)", vorx, "SELECT id FROM fd_vorx_from", vorx,
                                  written, rejected),
            3);
  EXPECT_EQ(written, 3);
  EXPECT_EQ(rejected, 0);
  EXPECT_EQ(vorx.WaitTableReady("fd_vorx_to", 3), 0);
  // Three rows are there and four are asked for, so the answer is -1. The call above asked for
  // exactly three and got 0.
  EXPECT_EQ(vorx.WaitTableReady("fd_vorx_to", 4), -1);
  vorx.ExecDirect("DROP TABLE fd_vorx_from");
  vorx.ExecDirect("DROP TABLE fd_vorx_to");
}

TEST_F(DbVorxTest, PostgresResultsCountsAndErrors) {
  FD_REQUIRE_ENV(dsn, "FD_TEST_PG_DSN");
  FD_REQUIRE_ENV(user, "FD_TEST_DB_USER");
  FD_REQUIRE_ENV(password, "FD_TEST_DB_PASSWORD");
  vorx.Connect("DSN=" + dsn + ";UID=" + user + ";PWD=" + password);
  // The data source has to point at a database of this name.
  EXPECT_EQ(vorx.GetProperty("DATABASE_NAME"), "fdtest");
  vorx.ExecDirect("DROP TABLE IF EXISTS fd_vorx_pg");
  vorx.ExecDirect(
      "CREATE TABLE fd_vorx_pg (id INTEGER PRIMARY KEY, price NUMERIC(12,2), seen TIMESTAMP, note VARCHAR(100))");
  // Row g costs g * 1.25 and is seen g days after 2 January 2024, so row 1 holds 1.25 and 3
  // January, the values checked below. The note starts as NULL in all five rows.
  EXPECT_EQ(vorx.ExecDirect("INSERT INTO fd_vorx_pg SELECT g, g * 1.25, TIMESTAMP '2024-01-02 03:04:05' + "
                            "g * INTERVAL '1 day', NULL FROM generate_series(1, 5) g"),
            5);

  // Two results: the UPDATE's count, then the rows.
  int16_t q = vorx.PrepareQuery(
      "UPDATE fd_vorx_pg SET note = 'n' WHERE id <= 2; "
      "SELECT id, price, seen, note FROM fd_vorx_pg ORDER BY id");
  auto results = vorx.ExecuteQuery(q, -1);
  vorx.CloseQuery(q);
  // ASSERT, because items 1 and 2 are fetched next and must exist.
  ASSERT_EQ(results->Count(), 2);
  // A statement without rows leaves its count in the collection as a plain number, where a SELECT
  // leaves a Recordset. Ids 1 and 2 match the UPDATE, hence 2.
  EXPECT_EQ(vb::CLng(results->Item(vb::Variant(int32_t{1}))), 2);
  auto rs = results->Item(vb::Variant(int32_t{2})).objectAs<ado::Recordset>();
  ASSERT_TRUE(rs);
  EXPECT_EQ(rs->RecordCount(), 5);
  EXPECT_EQ(vb::CStr(rs->Fields(vb::Variant("price")).Value()), "1.25");
  EXPECT_EQ(vb::CDate(rs->Fields(vb::Variant("seen")).Value()), vb::DateTime(2024, 1, 3, 3, 4, 5));
  EXPECT_EQ(vb::CStr(rs->Fields(vb::Variant("note")).Value()), "n");
  // Four steps on from the first row is id 5, which the UPDATE did not reach, so its note is still
  // NULL.
  rs->Move(4);
  EXPECT_TRUE(rs->Fields(vb::Variant("note")).Value().isNull());

  // An engine failure is library error 43 with the driver's text.
  int16_t bad = vorx.PrepareQuery("SELECT * FROM fd_no_such_table");
  // Preparing a statement on an unknown table succeeds. The error comes with the execution, and
  // the query still has to be closed afterwards.
  fdk::Error error = ErrorOf([&] { vorx.ExecuteQuery(bad, -1); });
  vorx.CloseQuery(bad);
  EXPECT_EQ(error.number(), fdk::LibErrorNumber(fdk::liberr::kEngine));
  EXPECT_NE(error.description().find("fd_no_such_table"), std::string::npos) << error.description();
  // Id 1 is taken, so the primary key refuses the row. The word looked for is the server's own,
  // which ties this check to a server that reports in English.
  EXPECT_NE(ErrorOf([&] { vorx.ExecDirect("INSERT INTO fd_vorx_pg VALUES (1, 0, NULL, NULL)"); })
                .description()
                .find("duplicate"),
            std::string::npos);

  // Parameter rows through the wrapper; no failed rows afterwards.
  int16_t insert = vorx.PrepareQuery("INSERT INTO fd_vorx_pg (id, note) VALUES (?, ?)");
  fdk::ParameterArray ids, notes;
  // The vector brings its own length: two elements, so two parameter rows.
  ids.SetBuffer(std::vector<int32_t>{10, 11});
  // Eight bytes make room for two elements of four bytes each, the sizes set in the next two
  // calls. "ten" needs three of its four.
  notes.SetBuffer(vb::Variant(std::string(8, '\0')));
  notes.SetArraySize(2);
  notes.SetElementSize(4);
  // Elements count from 0, while the parameter positions passed to BindParameterArray count from
  // 1.
  notes.SetElement(0, vb::Variant("ten"));
  notes.SetElement(1, vb::Variant::Null());
  EXPECT_EQ(vorx.BindParameterArray(insert, 1, ids), vb::Variant(int32_t{0}));
  EXPECT_EQ(vorx.BindParameterArray(insert, 2, notes), vb::Variant(int32_t{0}));
  // One execution inserts both rows, (10, 'ten') and (11, NULL).
  vorx.ExecuteQuery(insert, -1);
  // Asked before CloseQuery, because the failed rows are looked up by the query's number.
  EXPECT_TRUE(vorx.GetActionError(vb::Variant(int32_t{insert})).empty());
  vorx.CloseQuery(insert);
  EXPECT_EQ(Read("SELECT id FROM fd_vorx_pg WHERE id >= 10")->RecordCount(), 2);

  // A failing parameter row: the execution raises, and the failed rows are told.
  int16_t twice = vorx.PrepareQuery("INSERT INTO fd_vorx_pg (id) VALUES (?)");
  fdk::ParameterArray same;
  // The same key twice: the second 20 collides with the first, so one parameter row is bound to
  // fail.
  same.SetBuffer(std::vector<int32_t>{20, 20});
  vorx.BindParameterArray(twice, 1, same);
  EXPECT_EQ(ErrorOf([&] { vorx.ExecuteQuery(twice, -1); }).number(), fdk::LibErrorNumber(fdk::liberr::kEngine));
  // The list of failed rows can still be read after the execution has raised, as long as the query
  // is open.
  EXPECT_FALSE(vorx.GetActionError(vb::Variant(int32_t{twice})).empty());
  vorx.CloseQuery(twice);

  // A row limit counts afresh in every result set.
  int16_t two = vorx.PrepareQuery("SELECT id FROM fd_vorx_pg WHERE id <= 5; SELECT id FROM fd_vorx_pg WHERE id <= 5");
  // Each SELECT matches five rows. With a limit of 2 both recordsets must hold two; a count that
  // ran on from the first would leave the second one empty.
  auto limited = vorx.ExecuteQueryTop(two, 2, -1);
  vorx.CloseQuery(two);
  ASSERT_EQ(limited->Count(), 2);
  for (int32_t i = 1; i <= 2; ++i)
    EXPECT_EQ(limited->Item(vb::Variant(i)).objectAs<ado::Recordset>()->RecordCount(), 2);

  // The catalog requests.
  auto keys = vorx.GetPrimarykey("fd_vorx_pg");
  ASSERT_TRUE(keys);
  // The key is the single column id, and the catalog gives one row for each key column.
  EXPECT_EQ(keys->RecordCount(), 1);
  auto tables = vorx.GetTableList("TABLE");
  ASSERT_TRUE(tables);
  // At least one, because fd_vorx_pg itself exists at this point; the database may hold other
  // tables too.
  EXPECT_GE(tables->RecordCount(), 1);

  // A count of many rows.
  EXPECT_EQ(vorx.ExecDirect("INSERT INTO fd_vorx_pg (id) SELECT g FROM generate_series(100, 40099) g"), 40000);
  // The rows added earlier all have ids below 100, so this touches exactly the 40,000 new ones.
  EXPECT_EQ(vorx.ExecDirect("UPDATE fd_vorx_pg SET note = 'many' WHERE id >= 100"), 40000);
  vorx.ExecDirect("DROP TABLE fd_vorx_pg");
}

}  // namespace

namespace {

// The application database is connected by its path and takes Jet SQL.
TEST_F(DbVorxTest, ApplicationDatabaseRunsJetSql) {
  fdtest::ScratchDir folder;
  // Puts the first-run files, FDK00.mdb among them, into a folder of their own, apart from the
  // engine's root.
  ASSERT_TRUE(fdk::InstallFirstRunFiles(folder.path().string() + "/", fdk::FirstRunFolder()));
  // A folder path longer than a hundred characters, as the database name.
  std::string deep = folder.path().string() + "/" + std::string(120, 'd') + "/";
  std::filesystem::create_directories(deep);
  // Source and target lie in the same scratch folder. A rename cannot cross file systems, so the
  // deep folder must stay inside it.
  std::filesystem::rename(folder / "FDK00.mdb", deep + "FDK00.mdb");
  vorx.Connect(deep + "FDK00.mdb");
  EXPECT_TRUE(vorx.TranslatesJet());
  // The long folder name must come back unshortened within the property.
  EXPECT_NE(vorx.GetProperty("DATABASE_NAME").find(std::string(120, 'd')), std::string::npos);
  EXPECT_EQ(vorx.DataSourceName(), "");
  EXPECT_EQ(vorx.ExecDirect("INSERT INTO QUERY (USER_ID, QUERY_NAME, QUERY_DEF) VALUES (1, 'Mine', 'x')"), 1);
  EXPECT_EQ(vorx.ExecDirect("INSERT INTO QUERY (USER_ID, QUERY_NAME, QUERY_DEF) VALUES (1, 'Other', 'y')"), 1);
  // "DELETE *" is Jet's own form, and Jet compares text without regard to case, so 'mine' has to
  // hit the row stored as 'Mine'. 'Other' remains.
  EXPECT_EQ(vorx.ExecDirect("DELETE * FROM QUERY WHERE USER_ID=1 AND QUERY_NAME='mine'"), 1);
  auto rs = Read("SELECT QUERY_NAME FROM QUERY WHERE USER_ID=1");
  ASSERT_EQ(rs->RecordCount(), 1);
  EXPECT_EQ(vb::CStr(rs->Fields(vb::Variant(int32_t{0})).Value()), "Other");
}

// Zero dates leave date fields Null; so does a timestamp text the driver
// cannot read (it hands the engine no value).
TEST_F(DbVorxTest, ZeroDatesReadAsNullOtherTextsAsTheyStand) {
  FD_REQUIRE_ENV(dsn, "FD_TEST_SQLITE_DSN");
  vorx.Connect("DSN=" + dsn);
  vorx.ExecDirect("DROP TABLE IF EXISTS fd_vorx_dates");
  vorx.ExecDirect("CREATE TABLE fd_vorx_dates (id INTEGER, at TIMESTAMP)");
  // One row for each outcome: the zero date reads as Null, the plain text comes back as that text,
  // and the leap day becomes a date.
  vorx.ExecDirect(
      "INSERT INTO fd_vorx_dates VALUES (1, '0000-00-00 00:00:00'), (2, 'not a date'), "
      "(3, '2020-02-29 12:00:00')");
  auto rs = Read("SELECT id, at FROM fd_vorx_dates ORDER BY id");
  // Dropped before the rows are looked at, which works because the recordset already holds them.
  vorx.ExecDirect("DROP TABLE fd_vorx_dates");
  ASSERT_EQ(rs->RecordCount(), 3);
  EXPECT_TRUE(rs->Fields(vb::Variant("at")).Value().isNull());
  rs->MoveNext();
  // A stored text that is no date is kept, not lost.
  EXPECT_EQ(rs->Fields(vb::Variant("at")).Value(), vb::Variant("not a date"));
  rs->MoveNext();
  EXPECT_EQ(vb::CDate(rs->Fields(vb::Variant("at")).Value()), vb::DateTime(2020, 2, 29, 12, 0, 0));
}

// The engine path and the ADO path read the same stored values alike: a
// text that is no date stays that text, a year below 100 too, fractions of a
// second are kept.
TEST_F(DbVorxTest, DatesReadAsTheAdoPathReadsThem) {
  // The file lies in the fixture's scratch folder and goes away with it, so this test needs no
  // environment variable.
  const std::string file = (root.path() / "dates.db").string();
  // The variable has the name of the namespace. Before "::" C++ looks only for namespaces and
  // types, so ado::adExecuteNoRecords still means the namespace.
  auto ado = ado::Connection::Create();
  ado->Open("Driver=SQLite3;Database=" + file);
  ado->Execute("CREATE TABLE d (id INTEGER, at TIMESTAMP, day DATE, clock TIME, seen DATETIME)", nullptr,
               ado::adExecuteNoRecords);
  // Timestamps: a text that is no date, a year below 100, fractions of a
  // second, a date alone and a time alone.
  ado->Execute(
      "INSERT INTO d VALUES (1, '2001-05-17 08:30:05', 'not a date', '08:30:05.250', 'not a date'), "
      "(2, '0050-01-01 10:00:00', '0050-01-01', 'no time', '0050-01-01 10:00:00'), "
      "(3, '2020-02-29 23:59:59', '2020-02-29', '23:59:59', '2020-02-29 23:59:59.125'), "
      "(4, NULL, NULL, NULL, NULL), (5, '1999-12-31 00:00:00', '0000-00-00', '8:30', '1999-12-31T00:00:00.5'), "
      "(6, 'not a date', '2001-05-17', '08:30', '2001-05-17'), (7, '2001-05-17 08:30:05.007', NULL, NULL, '08:30'), "
      "(8, '0099-12-31 23:59:59.999', NULL, NULL, '')",
      nullptr, ado::adExecuteNoRecords);
  // Both paths run the same statement, ordered by id, so that the rows can be compared in pairs.
  auto viaAdo = ado->Execute("SELECT id, at, day, clock, seen FROM d ORDER BY id");
  vorx.Connect("Driver=SQLite3;Database=" + file);
  auto viaEngine = Read("SELECT id, at, day, clock, seen FROM d ORDER BY id");
  ASSERT_EQ(viaEngine->RecordCount(), 8);
  // The texts kept, the fraction kept.
  EXPECT_EQ(viaAdo->Fields(vb::Variant("seen")).Value(), vb::Variant("not a date"));
  // Two steps from row 1 lead to row 3, whose seen value ends in .125; the expected date carries
  // 125 as its milliseconds.
  viaAdo->Move(2);
  EXPECT_EQ(vb::CDate(viaAdo->Fields(vb::Variant("seen")).Value()),
            vb::Date{vb::SerialOfParts({2020, 2, 29, 23, 59, 59, 125})});
  // The engine's recordset has not moved yet, so this one goes back to its first row before the
  // two advance together.
  viaAdo->MoveFirst();
  for (; !viaAdo->Eof(); viaAdo->MoveNext(), viaEngine->MoveNext()) {
    // Stops the test before a value is read past the end, should the engine give fewer rows.
    ASSERT_FALSE(viaEngine->Eof());
    for (const char* column : {"at", "day", "clock", "seen"}) {
      const vb::Variant& a = viaAdo->Fields(vb::Variant(column)).Value();
      const vb::Variant& e = viaEngine->Fields(vb::Variant(column)).Value();
      EXPECT_EQ(a, e) << column << " of row " << vb::CStr(viaAdo->Fields(vb::Variant("id")).Value());
    }
  }
}

// The counterpart of the application database test: a connection by data source name must not
// report Jet translation.
TEST_F(DbVorxTest, DataSourcesTakeTheirOwnSql) {
  FD_REQUIRE_ENV(dsn, "FD_TEST_SQLITE_DSN");
  vorx.Connect("DSN=" + dsn);
  EXPECT_FALSE(vorx.TranslatesJet());
}

}  // namespace

namespace {

// What a read gives: every row's values, or the failure's text.
struct ReadOutcome {
  // Empty when the read went through. Rows gathered before a failure stay in the list beside it.
  std::string error;
  std::vector<std::vector<vb::Variant>> rows;
};

// Turns a read into plain data, so that a failure can be compared like a value. The inner try
// closes the query and passes the error on; the outer one keeps its text. A failing PrepareQuery
// goes straight to the outer one, as there is no query to close yet.
ReadOutcome ReadEvery(DbVorx& vorx, const std::string& statement, int32_t limit) {
  ReadOutcome out;
  try {
    int16_t q = vorx.PrepareQuery(statement);
    try {
      auto results = limit < 0 ? vorx.ExecuteQuery(q, -1) : vorx.ExecuteQueryTop(q, limit, -1);
      auto rs = results->Item(vb::Variant(int32_t{1})).objectAs<ado::Recordset>();
      const int32_t fields = rs->Fields().Count();
      for (; !rs->Eof(); rs->MoveNext()) {
        std::vector<vb::Variant> row;
        for (int32_t i = 0; i < fields; ++i) row.push_back(rs->Fields(vb::Variant(i)).Value());
        out.rows.push_back(std::move(row));
      }
    } catch (const fdk::Error&) {
      // Without this a failed read would leave its query open on an engine that the caller goes on
      // using.
      vorx.CloseQuery(q);
      throw;
    }
    vorx.CloseQuery(q);
  } catch (const fdk::Error& e) {
    out.error = e.description();
  }
  return out;
}

// The same read in blocks of the engine's buffers and value by value as its
// texts: the same values of the same kinds, or the same failure.
void ExpectBlocksReadAsTexts(DbVorx& vorx, const std::string& statement, int32_t limit, size_t rows) {
  SCOPED_TRACE(statement + " limit " + std::to_string(limit));
  // The value-by-value read comes first and serves as the yardstick. The switch stays on when the
  // function returns.
  vorx.SetBlockReads(false);
  ReadOutcome texts = ReadEvery(vorx, statement, limit);
  vorx.SetBlockReads(true);
  ReadOutcome blocks = ReadEvery(vorx, statement, limit);
  EXPECT_EQ(blocks.error, texts.error);
  // 0 means that the caller expects no particular number of rows; the two reads are then compared
  // only with each other.
  if (rows > 0) {
    EXPECT_EQ(texts.rows.size(), rows) << texts.error;
  }
  // ASSERT, because the loops below index both lists by the size of one of them.
  ASSERT_EQ(blocks.rows.size(), texts.rows.size());
  for (size_t r = 0; r < texts.rows.size(); ++r) {
    ASSERT_EQ(blocks.rows[r].size(), texts.rows[r].size());
    for (size_t c = 0; c < texts.rows[r].size(); ++c) {
      const vb::Variant &b = blocks.rows[r][c], &t = texts.rows[r][c];
      // The kind is compared as well as the value, so the same number delivered as another type
      // fails.
      EXPECT_TRUE(b.type() == t.type() && b == t)
          << "row " << r << " column " << c << ": " << b << " in blocks, " << t << " as text";
    }
  }
}

struct BlockSource {
  const char* label;
  const char* dsnVariable;
  bool server;
  // Run in order on one connection. That matters for the MariaDB entry, whose SET SESSION
  // statements hold only for the connection that issued them.
  std::vector<std::string> setup;
  // Reads whose values the two ways must agree on, then reads that fail
  // part-way through their rows.
  std::vector<std::string> reads, failing;
};

// 1,500 rows (blocks of 512 and a short one), every bound kind, NULLs, the
// ends of the numbers and dates, texts longer than a block's buffer.
std::vector<BlockSource> BlockSources() {
  // Counts from 1 to 1500 in SQLite and MariaDB, while the PostgreSQL entry uses generate_series.
  // The MariaDB setup raises max_recursive_iterations first, so that the limit cannot end the
  // count early.
  const std::string rows = "WITH RECURSIVE g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g WHERE n < 1500) ";
  const std::string select =
      "SELECT id, small, big, amount, ratio, name, memo, price, stamp, day, maybe, flag FROM fd_vorx_blocks ORDER BY "
      "id";
  // The big column peaks at 1500 * 6148914691236517 = 9223372036854775500, just inside the signed
  // 64-bit range. Rows 500, 1000 and 1500 carry 3,000 'é' as memo, 6,000 bytes in UTF-8. The reads
  // that fail at a chosen row do so beyond the first block of 512: SQLite overflows abs() and
  // MariaDB's subquery yields two rows at 700, and PostgreSQL divides by zero at 4100.
  return {
      {"SQLite",
       "FD_TEST_SQLITE_DSN",
       false,
       {"DROP TABLE IF EXISTS fd_vorx_blocks",
        "CREATE TABLE fd_vorx_blocks (id INTEGER, small SMALLINT, big BIGINT, amount DOUBLE, ratio REAL, "
        "name VARCHAR(40), memo VARCHAR(10), price NUMERIC(12,2), stamp TIMESTAMP, day DATE, maybe INTEGER, flag "
        "BOOLEAN)",
        "INSERT INTO fd_vorx_blocks " + rows +
            "SELECT n, n % 65535 - 32767, n * 6148914691236517, n / 7.0, n / 3.0, 'row ' || n || ' Grüße €', "
            "CASE WHEN n % 500 = 0 THEN replace(hex(zeroblob(3000)), '00', 'é') ELSE 'm' || n END, n * 1.25, "
            "strftime('%Y-%m-%d %H:%M:%f', '2001-05-17 08:30:00.125', '+' || n || ' seconds'), "
            "date('2001-05-17', '+' || n || ' days'), CASE WHEN n % 10 = 0 THEN NULL ELSE n END, n % 3 = 0 FROM g",
        // The driver's 15-digit text of the largest double reads back as no
        // double at all: the SQLite row stops short of it.
        "INSERT INTO fd_vorx_blocks VALUES (0, -32768, -9223372036854775808, -1.0e308, -3.4e38, '', "
        "'', -9999999999.99, '0100-01-01 00:00:00', '0100-01-01', -2147483648, FALSE), (-1, 32767, "
        "9223372036854775807, "
        "4.9e-324, 1.2e-38, 'x', 'x', 9999999999.99, '9999-12-31 23:59:59.999', '9999-12-31', 2147483647, TRUE), "
        "(-2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL), "
        "(-3, 0, 0, -0.0, 0, 'no date', 'no date', 0, 'not a date', 'not a date', 0, FALSE)"},
       {select},
       {rows + "SELECT n, CASE WHEN n = 700 THEN abs(-9223372036854775807 - 1 + n - n) ELSE n END FROM g"}},
      {"PostgreSQL",
       "FD_TEST_PG_DSN",
       true,
       {"DROP TABLE IF EXISTS fd_vorx_blocks",
        "CREATE TABLE fd_vorx_blocks (id INTEGER, small SMALLINT, big BIGINT, amount DOUBLE PRECISION, ratio REAL, "
        "name VARCHAR(40), memo TEXT, price NUMERIC(12,2), stamp TIMESTAMP(3), day DATE, maybe INTEGER, flag BOOLEAN)",
        "INSERT INTO fd_vorx_blocks SELECT n, n % 65535 - 32767, n * 6148914691236517, n / 7.0, n / 3.0, "
        "'row ' || n || ' Grüße €', CASE WHEN n % 500 = 0 THEN repeat('é', 3000) ELSE 'm' || n END, n * 1.25, "
        "TIMESTAMP '2001-05-17 08:30:00.125' + n * INTERVAL '1 second', DATE '2001-05-17' + n, "
        "CASE WHEN n % 10 = 0 THEN NULL ELSE n END, n % 3 = 0 FROM generate_series(1, 1500) n",
        "INSERT INTO fd_vorx_blocks VALUES (0, -32768, -9223372036854775808, -1.7976931348623157e308, -3.4e38, '', "
        "'', -9999999999.99, '0100-01-01 00:00:00', '0100-01-01', -2147483648, FALSE), (-1, 32767, "
        "9223372036854775807, "
        "4.9e-324, 1.2e-38, 'x', repeat('x', 100000), 9999999999.99, '9999-12-31 23:59:59.999', '9999-12-31', "
        "2147483647, TRUE), (-2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL), "
        "(-3, 0, 0, '-0', 0, '', '', 0, '0050-01-01 10:00:00', '0050-01-01', 0, FALSE)"},
       {select, "SELECT id, amount FROM (VALUES (1, 'Infinity'::float8), (2, '-Infinity'::float8)) v(id, amount)"},
       {"SELECT n, 1 / (n - 4100) FROM generate_series(1, 6000) n",
        // A long column, which the engine does not read.
        "SELECT id, CAST(name AS bytea) FROM fd_vorx_blocks"}},
      {"MariaDB",
       "FD_TEST_MARIADB_DSN",
       true,
       {"SET SESSION sql_mode = ''", "SET SESSION max_recursive_iterations = 100000",
        "DROP TABLE IF EXISTS fd_vorx_blocks",
        "CREATE TABLE fd_vorx_blocks (id INTEGER, small SMALLINT, big BIGINT, amount DOUBLE, ratio FLOAT, "
        "name VARCHAR(40), memo VARCHAR(3000), price NUMERIC(12,2), stamp DATETIME(3), day DATE, maybe INTEGER, flag "
        "BOOLEAN)",
        "INSERT INTO fd_vorx_blocks " + rows +
            "SELECT n, n % 65535 - 32767, n * 6148914691236517, n / 7.0, n / 3.0, CONCAT('row ', n, ' Grüße €'), "
            "CASE WHEN n % 500 = 0 THEN REPEAT('é', 3000) ELSE CONCAT('m', n) END, n * 1.25, "
            "TIMESTAMP '2001-05-17 08:30:00.125' + INTERVAL n SECOND, DATE '2001-05-17' + INTERVAL n DAY, "
            "CASE WHEN n % 10 = 0 THEN NULL ELSE n END, n % 3 = 0 FROM g",
        "INSERT INTO fd_vorx_blocks VALUES (0, -32768, -9223372036854775808, -1.7976931348623157e308, -3.4e38, '', "
        "'', -9999999999.99, '1000-01-01 00:00:00', '1000-01-01', -2147483648, FALSE), (-1, 32767, "
        "9223372036854775807, "
        "4.9e-324, 1.2e-38, 'x', 'x', 9999999999.99, '9999-12-31 23:59:59.999', '9999-12-31', 2147483647, TRUE), "
        "(-2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL), "
        "(-3, 0, 0, 0, 0, '', '', 0, '0000-00-00 00:00:00', '0000-00-00', 0, FALSE)"},
       {select},
       {rows + "SELECT n, (SELECT 1 UNION ALL SELECT 2 FROM DUAL WHERE n = 700) FROM g"}},
  };
}

TEST_F(DbVorxTest, BlockReadsGiveWhatValueByValueReadsGive) {
  // Missing credentials become empty texts instead of ending the test, because the SQLite source
  // does not use them.
  const std::string user = fdtest::Env("FD_TEST_DB_USER").value_or("");
  const std::string password = fdtest::Env("FD_TEST_DB_PASSWORD").value_or("");
  for (const BlockSource& source : BlockSources()) {
    SCOPED_TRACE(source.label);
    std::optional<std::string> dsn = fdtest::Env(source.dsnVariable);
    if (!dsn) {
      // An absent source is passed over on a developer's machine but counts as a failure in CI.
      // Either way the loop goes on to the next source.
      if (fdtest::InCi()) ADD_FAILURE() << source.dsnVariable << " is not set: the fixture is missing";
      continue;
    }
    // Each source gets its own engine, so session settings and the block switch do not carry over
    // from the one before.
    DbVorx engine;
    engine.Connect("DSN=" + *dsn + (source.server ? ";UID=" + user + ";PWD=" + password : ""));
    for (const std::string& step : source.setup) engine.ExecDirect(step);
    for (const std::string& read : source.reads) {
      ExpectBlocksReadAsTexts(engine, read, -1, 0);
      // A limit that ends inside a block.
      ExpectBlocksReadAsTexts(engine, read, 700, 0);
    }
    // 1,504 is the 1,500 generated rows plus the four with ids 0 to -3. Here the count is fixed,
    // so two reads that both came back short would not pass.
    ExpectBlocksReadAsTexts(engine, source.reads.front(), -1, 1504);
    for (const std::string& read : source.failing) {
      ExpectBlocksReadAsTexts(engine, read, -1, 0);
      // Two reads that both succeeded would also agree, so this one makes sure that the statement
      // really fails.
      EXPECT_FALSE(ReadEvery(engine, read, -1).error.empty()) << read;
    }
    engine.ExecDirect("DROP TABLE fd_vorx_blocks");
    // TearDown looks after the fixture's vorx only, so this engine is disconnected here.
    engine.Disconnect();
  }
}

}  // namespace
