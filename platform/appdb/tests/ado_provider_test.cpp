// Our ADO Connection over the application-database engine: Access driver
// and Jet provider texts open SQLite files; results are recordsets with ADO
// types from the declared column types.

#include <gtest/gtest.h>

#include "ado/command.h"
#include "ado/connection.h"
#include "ado/recordset.h"
#include "ado/types.h"
#include "appdb/ado_provider.h"
#include "appdb/database.h"
#include "appdb_test_util.h"
#include "recordset_rows.h"
#include "vb/error.h"

namespace appdb {
namespace {

// Runs Jet statements, schema requests and parameterized commands through ADO connections and
// checks the values, field types and errors that come back. The fixture writes a one-row TASK
// table through Database, and each of its tests then opens that file through ADO with one of two
// connection texts, so both texts have to give the same results. Tests that need another kind of
// source, or many rows, stand outside the fixture and install the provider themselves before they
// open a connection. Some tests cross the two paths, writing through one and reading through the
// other, to check what is really stored.
class AdoProvider : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    InstallAdoProvider();
    file_ = (dir_ / "FDK.mdb").string();
    auto db = Database::Open(file_, {.create = true});
    // The later tests lean on these declarations: the named key makes USER_ID and JOB_NAME not
    // nullable and fixes their order in the primary key rowset, while TEXT(40) gives the defined
    // size of 40. The statement has no IF NOT EXISTS, so the file must not hold a TASK table yet.
    db->Execute(
        "CREATE TABLE TASK (USER_ID LONG, JOB_NAME TEXT(40), ASK_TIME DATETIME, DONE YESNO, NOTES MEMO, "
        "CONSTRAINT pk PRIMARY KEY (USER_ID, JOB_NAME))");
    db->Execute("INSERT INTO TASK VALUES (1, 'Sync', '2026-12-31 08:00:00', False, NULL)");
  }
  // Puts the file's path in place of the first "%s" of the test parameter. Each parameter must
  // contain that marker: without it find() gives npos and replace() throws std::out_of_range.
  std::shared_ptr<ado::Connection> Open() {
    auto con = std::make_shared<ado::Connection>();
    std::string text = GetParam();
    text.replace(text.find("%s"), 2, file_);
    con->Open(text);
    return con;
  }
  fdtest::ScratchDir dir_;
  std::string file_;
};

TEST_P(AdoProvider, RunsJetAndTypesTheFields) {
  auto con = Open();
  // The driver text names no provider, yet the connection reports the Jet name for both texts.
  EXPECT_EQ(con->Provider(), "Microsoft.Jet.OLEDB.4.0");
  int64_t affected = 0;
  // The row was stored as 'Sync', so an affected count of 1 also shows that text comparison
  // ignores case. The & operator joins the two literals into "ab", which is read back below.
  con->Execute("UPDATE TASK SET DONE = True, NOTES = 'a' & 'b' WHERE JOB_NAME = 'SYNC'", &affected);
  EXPECT_EQ(affected, 1);
  // An aggregate without GROUP BY gives one row even when WHERE matches nothing, so the Eof check
  // alone does not prove that the date literal matched. The value checks further down do: they
  // would meet Null instead of "Sync".
  auto rs = con->Execute(
      "SELECT USER_ID, JOB_NAME, ASK_TIME, DONE, NOTES, MIN(ASK_TIME) AS T1 FROM TASK WHERE ASK_TIME = #12/31/2026 "
      "8:00:00 AM#");
  ASSERT_FALSE(rs->Eof());
  // In the order of the select list. The last entry is the MIN expression, which has no
  // declaration of its own but still has to come out as a date.
  const int32_t expected[] = {ado::adInteger, ado::adVarWChar,     ado::adDate,
                              ado::adBoolean, ado::adLongVarWChar, ado::adDate};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(rs->Fields(vb::Variant(int32_t{i})).Type(), expected[i]) << i;
  EXPECT_EQ(rs->Fields(vb::Variant("JOB_NAME")).DefinedSize(), 40);
  EXPECT_NE(rs->Fields(vb::Variant("NOTES")).Attributes() & ado::adFldLong, 0);
  // NOT NULL table columns are reported as such (the key columns here); others may be Null.
  EXPECT_EQ(rs->Fields(vb::Variant("USER_ID")).Attributes() & ado::adFldIsNullable, 0);
  EXPECT_NE(rs->Fields(vb::Variant("ASK_TIME")).Attributes() & ado::adFldIsNullable, 0);
  // T1 is an expression and not a table column, so no NOT NULL rule stands behind it and it is
  // reported as nullable.
  EXPECT_NE(rs->Fields(vb::Variant("T1")).Attributes() & ado::adFldIsNullable, 0);
  EXPECT_EQ(vb::CStr((*rs)[vb::Variant("JOB_NAME")]), "Sync");
  EXPECT_EQ(vb::FormatIsoDateTime(vb::CDate((*rs)[vb::Variant("ASK_TIME")])), "2026-12-31 08:00:00");
  EXPECT_TRUE(vb::CBool((*rs)[vb::Variant("DONE")]));
  EXPECT_EQ(vb::CStr((*rs)[vb::Variant("NOTES")]), "ab");
}

TEST_P(AdoProvider, SchemaRowsetsDescribeTheFile) {
  auto con = Open();
  // Restrictions go by position: catalog, schema, table name, table type. An empty Variant leaves
  // its position open, so this asks for plain tables of any name.
  auto tables =
      con->OpenSchema(ado::adSchemaTables, {vb::Variant(), vb::Variant(), vb::Variant(), vb::Variant("TABLE")});
  ASSERT_FALSE(tables->Eof());
  EXPECT_EQ(vb::CStr((*tables)[vb::Variant("TABLE_NAME")]), "TASK");
  // The name is given in lower case on purpose: the lookup has to find TASK whatever the case.
  auto keys = con->OpenSchema(ado::adSchemaPrimaryKeys, {vb::Variant(), vb::Variant(), vb::Variant("task")});
  std::vector<std::string> names;
  for (; !keys->Eof(); keys->MoveNext()) names.push_back(vb::CStr((*keys)[vb::Variant("COLUMN_NAME")]));
  EXPECT_EQ(names, (std::vector<std::string>{"USER_ID", "JOB_NAME"}));
  auto cols =
      con->OpenSchema(ado::adSchemaColumns, {vb::Variant(), vb::Variant(), vb::Variant("TASK"), vb::Variant("NOTES")});
  ASSERT_FALSE(cols->Eof());
  // The schema rowset gives the memo column the plain wide text type, whereas a recordset field on
  // the same column reports adLongVarWChar. A reader that needs to tell memo from text here cannot
  // go by DATA_TYPE alone.
  EXPECT_EQ(vb::CLng((*cols)[vb::Variant("DATA_TYPE")]), ado::adWChar);
  EXPECT_NE(vb::CLng((*cols)[vb::Variant("COLUMN_FLAGS")]) & 0x80, 0);
}

TEST_P(AdoProvider, ParametersAndErrors) {
  auto con = Open();
  EXPECT_THROW(con->Execute("SELECT * FROM NO_SUCH_TABLE"), fdk::Error);
  // A plain try is used instead of EXPECT_THROW because the message itself is examined: the
  // password in the source's connect string must not be repeated in the error. ADD_FAILURE catches
  // the case where the statement runs.
  try {
    con->Execute("SELECT * FROM [ODBC;DSN=none;PWD=hidden1].t");
    ADD_FAILURE();
  } catch (const fdk::Error& e) {
    EXPECT_EQ(e.description().find("hidden1"), std::string::npos) << e.description();
  }
}

TEST_P(AdoProvider, DatesBoundAsParametersTakeTheOneTextForm) {
  auto con = Open();
  auto cmd = ado::Command::Create();
  cmd->SetActiveConnection(con);
  // The markers are filled by position, so the Append calls below must follow the column order;
  // the parameter names play no part in this text. NOTES is left out and stays Null.
  cmd->SetCommandText("INSERT INTO TASK (USER_ID, JOB_NAME, ASK_TIME, DONE) VALUES (?, ?, ?, ?)");
  cmd->SetPrepared(true);
  vb::Date when = vb::CDate(vb::Variant("2027-01-02 03:04:05"));
  cmd->Parameters().Append(cmd->CreateParameter("U", ado::adInteger, ado::adParamInput, 0, vb::Variant(int32_t{2})));
  cmd->Parameters().Append(cmd->CreateParameter("N", ado::adVarWChar, ado::adParamInput, 40, vb::Variant("Nightly")));
  cmd->Parameters().Append(cmd->CreateParameter("T", ado::adDate, ado::adParamInput, 0, vb::Variant(when)));
  cmd->Parameters().Append(cmd->CreateParameter("B", ado::adBoolean, ado::adParamInput, 0, vb::Variant(true)));
  int64_t affected = 0;
  cmd->Execute(&affected);
  EXPECT_EQ(affected, 1);
  auto db = Database::Open(file_);
  // Read through Database to see the stored form instead of an ADO conversion. The date is text
  // with the same layout as the row inserted by SetUp, and True is stored as 1, not as VB's -1.
  EXPECT_EQ(test::Lines(db->Execute("SELECT ASK_TIME, DONE FROM TASK WHERE JOB_NAME = 'nightly'")),
            (std::vector<std::string>{"2027-01-02 03:04:05|1"}));
}

// An older file whose memo columns say TEXT: its values are ordinary text
// and come back whole; LONGTEXT is long, as on every other path.
TEST_P(AdoProvider, TextIsOrdinaryTextReadWholeAndLongTextIsLong) {
  // Longer than the 65536 reported as the defined size below, so a read that cut the value at that
  // size would fail the comparison.
  const std::string longest(100000, 'q');
  {
    auto db = Database::Open(file_);
    db->ExecuteSqlite("CREATE TABLE QUERY (QUERY_NAME VARCHAR(40), QUERY_DEF TEXT, NEW_DEF LONGTEXT)");
    db->ExecuteSqlite("INSERT INTO QUERY VALUES ('q', ?, ?)", {longest, longest});
  }
  // The pointer from Open() is gone at the end of this statement, so the recordset has to stay
  // readable without the caller holding the connection.
  auto rs = Open()->Execute("SELECT QUERY_DEF, NEW_DEF FROM QUERY");
  ado::Field& text = rs->Fields(vb::Variant("QUERY_DEF"));
  EXPECT_EQ(text.Type(), ado::adVarWChar);
  EXPECT_EQ(text.DefinedSize(), 65536);
  EXPECT_EQ(text.Attributes() & ado::adFldLong, 0);
  EXPECT_EQ(vb::CStr(text.Value()), longest);
  ado::Field& memo = rs->Fields(vb::Variant("NEW_DEF"));
  EXPECT_EQ(memo.Type(), ado::adLongVarWChar);
  EXPECT_NE(memo.Attributes() & ado::adFldLong, 0);
  EXPECT_EQ(vb::CStr(memo.Value()), longest);
}

TEST(AdoProviderJet, AJetFileOpensThroughTheAccessDriverText) {
  FD_REQUIRE_SHARED_FIXTURE(path, "access/testV1997.mdb");
  InstallAdoProvider();
  auto con = std::make_shared<ado::Connection>();
  // The same driver text opens SQLite files in the fixture; here it is given a Jet file, so the
  // text alone does not settle which kind of file is read.
  con->Open("Driver={Microsoft Access Driver (*.mdb)};DBQ=" + path.string());
  auto rs = con->Execute("SELECT A, E FROM Table1 WHERE E > 0");
  ASSERT_FALSE(rs->Eof());
  EXPECT_EQ(vb::CStr((*rs)[vb::Variant("A")]), "abcdefg");
  EXPECT_EQ(rs->Fields(vb::Variant("E")).Type(), ado::adInteger);
}

TEST(AdoProviderFiles, ATextFolderOpensThroughTheTextDriverText) {
  InstallAdoProvider();
  fdtest::ScratchDir dir;
  fdtest::WriteFile(dir / "sales.csv", "REGION,AMOUNT\r\nnorth,10\r\nsouth,32.5\r\n");
  auto con = std::make_shared<ado::Connection>();
  con->Open("Driver={Microsoft Text Driver (*.txt; *.csv)};DBQ=" + dir.path().string());
  // The # in the table name stands for the dot of sales.csv, and * is Jet's wildcard. Both north
  // and south end in "th", so the sum is 10 + 32.5 = 42.5.
  auto rs = con->Execute("SELECT SUM(AMOUNT) AS TOTAL, COUNT(*) AS N FROM [sales#csv] WHERE REGION LIKE '*th'");
  ASSERT_FALSE(rs->Eof());
  EXPECT_DOUBLE_EQ(vb::CDbl((*rs)[vb::Variant("TOTAL")]), 42.5);
  auto tables = con->OpenSchema(ado::adSchemaTables);
  ASSERT_FALSE(tables->Eof());
  EXPECT_EQ(vb::CStr((*tables)[vb::Variant("TABLE_NAME")]), "sales#csv");
}

// Rows stepped straight into the recordset's columns are the rows the held
// read gives (ReadOnlyRecordset), value for value and kind for kind: every
// declared type, values their type cannot hold, expression columns typed by
// a first value after NULLs, long texts; a statement that fails part-way
// through its rows fails the same way and gives no rows.
TEST(AdoProviderRows, SteppedRowsAreTheHeldRows) {
  InstallAdoProvider();
  fdtest::ScratchDir dir;
  const std::string file = (dir.path() / "rows.mdb").string();
  {
    auto db = Database::Open(file, {.create = true});
    db->ExecuteSqlite(
        "CREATE TABLE t (id INTEGER, small SMALLINT, tiny TINYINT, flag BOOLEAN, amount DOUBLE, ratio REAL, "
        "money CURRENCY, price NUMERIC(12,2), at DATETIME, name VARCHAR(40), memo LONGTEXT, raw BLOB)");
    // Makes ids 1 to 1200. At 400, 800 and 1200 the memo is 5000 times 'é': hex() of 5000 zero
    // bytes gives 5000 pairs "00", each replaced by one two-byte character. Every third row has a
    // blob and the others NULL.
    db->ExecuteSqlite(
        "WITH RECURSIVE g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g WHERE n < 1200) INSERT INTO t SELECT n, "
        "n % 30000, n % 200, n % 2, n / 7.0, n / 3.0, n * 1.2345, n * 1.25, "
        "strftime('%Y-%m-%d %H:%M:%f', '2001-05-17 08:30:00.125', '+' || n || ' seconds'), 'row ' || n || ' Grüße', "
        "CASE WHEN n % 400 = 0 THEN replace(hex(zeroblob(5000)), '00', 'é') ELSE 'm' || n END, "
        "CASE WHEN n % 3 = 0 THEN x'00ff10' END FROM g");
    // Four rows for the edges: low limits with empty text and an empty blob, high limits, all
    // NULL, and values that do not fit their declared types, which SQLite stores all the same.
    // With ORDER BY id the misfits at -3 come first.
    db->ExecuteSqlite(
        "INSERT INTO t VALUES (0, -32768, 0, 0, -1.7976931348623157e308, -3.4e38, -922337203685477.5808, "
        "-9999999999.99, '0100-01-01 00:00:00', '', '', x''), (-1, 32767, 255, 1, 4.9e-324, 1.2e-38, "
        "922337203685477.5807, 9999999999.99, '9999-12-31 23:59:59.999', 'x', 'x', NULL), "
        "(-2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL), "
        "(-3, 'text', 'text', 'text', 'text', 'text', 'text', 'text', 'not a date', 42, 4.5, 'text')");
  }
  auto con = std::make_shared<ado::Connection>();
  con->Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file);
  const char* reads[] = {
      "SELECT * FROM t ORDER BY id",
      // Typed by their first value that is not NULL, after NULLs.
      "SELECT id, IIF(id > 5, id * 2, NULL) AS later, IIF(id > 7, name, NULL) AS laterText, COUNT(*) AS n "
      "FROM t GROUP BY id, name ORDER BY id",
  };
  for (const char* read : reads) {
    SCOPED_TRACE(read);
    auto held = ReadOnlyRecordset(*con, read);
    auto stepped = con->Execute(read);
    ASSERT_EQ(stepped->Fields().Count(), held->Fields().Count());
    for (int32_t i = 0; i < held->Fields().Count(); ++i) {
      EXPECT_EQ(stepped->Fields(vb::Variant(i)).Type(), held->Fields(vb::Variant(i)).Type()) << i;
      EXPECT_EQ(stepped->Fields(vb::Variant(i)).DefinedSize(), held->Fields(vb::Variant(i)).DefinedSize()) << i;
    }
    const auto want = test::RowsOf(*held), got = test::RowsOf(*stepped);
    ASSERT_EQ(got.size(), want.size());
    EXPECT_GE(want.size(), 1200u);
    // Equal values are not enough; the Variant types must agree as well, so a number that came
    // back in another numeric type is reported.
    for (size_t r = 0; r < want.size(); ++r)
      for (size_t c = 0; c < want[r].size(); ++c)
        EXPECT_TRUE(got[r][c] == want[r][c] && got[r][c].type() == want[r][c].type())
            << "row " << r << " column " << c << ": " << got[r][c] << " stepped, " << want[r][c] << " held";
  }
  // Only the row with id 700 fails: the sum is the lowest 64-bit integer, whose absolute value
  // does not fit, and SQLite raises an overflow error. Adding and subtracting id ties the
  // expression to the row without changing its value.
  const std::string failing =
      "SELECT id, IIF(id = 700, ABS(-9223372036854775807 - 1 + id - id), id) AS v FROM t ORDER BY id";
  std::string heldError, steppedError;
  try {
    ReadOnlyRecordset(*con, failing);
  } catch (const fdk::Error& e) {
    heldError = e.description();
  }
  try {
    con->Execute(failing);
  } catch (const fdk::Error& e) {
    steppedError = e.description();
  }
  // Without this check two reads that both succeeded would leave two empty strings and pass as
  // equal.
  EXPECT_FALSE(steppedError.empty());
  EXPECT_EQ(steppedError, heldError);
}

INSTANTIATE_TEST_SUITE_P(Texts, AdoProvider,
                         ::testing::Values("Driver={Microsoft Access Driver (*.mdb)};DBQ=%s",
                                           "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%s"));

}  // namespace
}  // namespace appdb
