/*
 * Exercises connections, recordsets and commands against live databases. The OdbcTest cases run
 * once each for SQLite, PostgreSQL and MariaDB; SetUp chooses the connection text and the column
 * type names, opens conn_ and drops tables left by earlier runs, and TearDown closes the
 * connection again. Within a case the usual path is to create a table, change it through the
 * classes under test, then read it back with a fresh query and compare the text that Column
 * collects. Two plain tests at the end open their own connections, for texts that must fail and
 * for Access texts.
 */
#include <gtest/gtest.h>

#include <functional>

#include "ado/command.h"
#include "ado/connection.h"
#include "ado/recordset.h"
#include "fdtest/errors.h"
#include "fdtest/fixtures.h"
#include "vb/error.h"
#include "vb/variant.h"

using namespace ado;
using vb::Variant;

namespace {

using fdtest::ErrorNumberOf;

// Collects one column as text, with "<null>" for Null so that it differs from an empty string. It
// moves the cursor and leaves it past the last row, so a caller that wants to read fields
// afterwards has to call MoveFirst again.
std::vector<std::string> Column(Recordset& rs, const char* name) {
  std::vector<std::string> out;
  // An empty recordset is answered before any cursor move, because there is no first row to go to.
  if (rs.RecordCount() == 0) return out;
  rs.MoveFirst();
  for (; !rs.Eof(); rs.MoveNext()) out.push_back(rs[name].isNull() ? "<null>" : vb::CStr(rs[name]));
  return out;
}

// One test database per kind: a fresh SQLite file, or the PostgreSQL or
// MariaDB server of the fixtures with the test's own tables dropped first.
enum class Db { Sqlite, Pg, Maria };

struct Target {
  Db db;
  std::string text;
  std::string dateType;
};

// The parameter is the kind of database. Members whose names end in Type hold the column type each
// database uses for dates, bytes and long text, so that one CREATE TABLE text can serve all three.
class OdbcTest : public ::testing::TestWithParam<Db> {
 protected:
  void SetUp() override {
    switch (GetParam()) {
      case Db::Sqlite: {
        // Only the presence of the variable matters for SQLite; its value is not used, as the
        // connection text names the driver and a file in the scratch directory.
        FD_REQUIRE_ENV(dsn, "FD_TEST_SQLITE_DSN");
        (void)dsn;
        file_ = (dir_ / "test.db").string();
        text_ = "Driver=SQLite3;Database=" + file_;
        dateType_ = "DATETIME";
        blobType_ = "BLOB";
        memoType_ = "LONGTEXT";
        break;
      }
      case Db::Pg: {
        FD_REQUIRE_ENV(dsn, "FD_TEST_PG_DSN");
        FD_REQUIRE_ENV(user, "FD_TEST_DB_USER");
        FD_REQUIRE_ENV(pwd, "FD_TEST_DB_PASSWORD");
        // PostgreSQL is reached through a text with a Provider and a Data Source, MariaDB through
        // a bare DSN, so the suite covers both ways of naming an ODBC source.
        text_ = "Provider=MSDASQL.1;Data Source=" + dsn + ";UID=" + user + ";PWD=" + pwd;
        dateType_ = "TIMESTAMP";
        blobType_ = "BYTEA";
        memoType_ = "VARCHAR(100000)";  // text wider than the width limit is long
        break;
      }
      case Db::Maria: {
        FD_REQUIRE_ENV(dsn, "FD_TEST_MARIADB_DSN");
        FD_REQUIRE_ENV(user, "FD_TEST_DB_USER");
        FD_REQUIRE_ENV(pwd, "FD_TEST_DB_PASSWORD");
        text_ = "DSN=" + dsn + ";UID=" + user + ";PWD=" + pwd;
        dateType_ = "DATETIME";
        blobType_ = "LONGBLOB";
        memoType_ = "LONGTEXT";
        break;
      }
    }
    conn_ = Connection::Create();
    conn_->Open(text_);
    // The servers keep their tables from run to run, so a table missing from this list would make
    // its CREATE TABLE fail the second time. Add each new table name here.
    for (const char* t : {"t_keys", "t1keys", "t_batch", "t_params", "t_tx", "t_block"}) {
      // On a clean database the drop fails because there is no such table; that error is expected
      // and ignored.
      try {
        conn_->Execute(std::string("DROP TABLE ") + t, nullptr, adExecuteNoRecords);
      } catch (const fdk::Error&) {}
    }
  }
  void TearDown() override {
    // conn_ is still null if SetUp stopped before creating it, and a case may have closed the
    // connection itself.
    if (conn_ && conn_->State() == adStateOpen) conn_->Close();
  }

  fdtest::ScratchDir dir_;
  std::string file_, text_, dateType_, blobType_, memoType_;
  std::shared_ptr<Connection> conn_;
};

TEST_P(OdbcTest, SchemaRowsetsOfKeysAndIndexes) {
  // The key spans two columns so that the tests can check the order of key columns, not only their
  // presence.
  conn_->Execute("CREATE TABLE t_keys (a INTEGER NOT NULL, b VARCHAR(10) NOT NULL, c VARCHAR(20), d " + dateType_ +
                     ", PRIMARY KEY (a, b))",
                 nullptr, adExecuteNoRecords);
  conn_->Execute("CREATE UNIQUE INDEX ux_keys_c ON t_keys (c)", nullptr, adExecuteNoRecords);

  // "t1keys" matches the pattern "t_keys" but not the name.
  conn_->Execute("CREATE TABLE t1keys (x INTEGER)", nullptr, adExecuteNoRecords);
  // Restrictions go by position: catalog, schema, table name, table type. An empty Variant leaves
  // its position unrestricted.
  auto tables = conn_->OpenSchema(adSchemaTables, {Variant(), Variant(), Variant("t_keys"), Variant("TABLE")});
  EXPECT_EQ(Column(*tables, "TABLE_NAME"), std::vector<std::string>{"t_keys"});
  auto viewsOnly = conn_->OpenSchema(adSchemaTables, {Variant(), Variant(), Variant("t_keys"), Variant("VIEW")});
  EXPECT_EQ(viewsOnly->RecordCount(), 0);
  EXPECT_GE(tables->Fields().IndexOf("TABLE_TYPE"), 0);

  auto cols = conn_->OpenSchema(adSchemaColumns, {Variant(), Variant(), Variant("t_keys")});
  // Rows are put in table order first, because the comparison below is sensitive to order.
  cols->SetSort("ORDINAL_POSITION");
  EXPECT_EQ(Column(*cols, "COLUMN_NAME"), (std::vector<std::string>{"a", "b", "c", "d"}));
  cols->SetFilter("COLUMN_NAME = 'b'");
  ASSERT_EQ(cols->RecordCount(), 1);
  int32_t bType = vb::CLng((*cols)["DATA_TYPE"]);
  // The column is a VARCHAR, but the schema rowset reports the base type, as SchemaTypeOfSql does.
  // Either the narrow or the wide one is accepted, since drivers differ in which they report.
  EXPECT_TRUE(bType == adChar || bType == adWChar) << bType;
  EXPECT_EQ(vb::CLng((*cols)["CHARACTER_MAXIMUM_LENGTH"]), 10);
  EXPECT_FALSE(vb::CBool((*cols)["IS_NULLABLE"]));
  cols->SetFilter("COLUMN_NAME = 'd'");
  EXPECT_EQ(vb::CLng((*cols)["DATA_TYPE"]), adDBTimeStamp);

  // For indexes the table name is the fifth restriction, after the index name and type.
  auto idx = conn_->OpenSchema(adSchemaIndexes, {Variant(), Variant(), Variant(), Variant(), Variant("t_keys")});
  idx->SetSort("ORDINAL_POSITION");
  idx->SetFilter("PRIMARY_KEY=true");
  EXPECT_EQ(Column(*idx, "COLUMN_NAME"), (std::vector<std::string>{"a", "b"}));
  // The index behind a primary key is unique as well, so it has to be filtered out to leave just
  // ux_keys_c.
  idx->SetFilter("UNIQUE=true AND PRIMARY_KEY=false");
  EXPECT_EQ(Column(*idx, "COLUMN_NAME"), std::vector<std::string>{"c"});
  // Column left the cursor past the end, so it goes back to a row before the field is read.
  idx->MoveFirst();
  std::string uniqueName = vb::CStr((*idx)["INDEX_NAME"]);
  EXPECT_EQ(uniqueName, "ux_keys_c");
  // The INDEX_NAME restriction.
  auto one =
      conn_->OpenSchema(adSchemaIndexes, {Variant(), Variant(), Variant("ux_keys_c"), Variant(), Variant("t_keys")});
  EXPECT_EQ(Column(*one, "COLUMN_NAME"), std::vector<std::string>{"c"});

  auto pk = conn_->OpenSchema(adSchemaPrimaryKeys, {Variant(), Variant(), Variant("t_keys")});
  pk->SetSort("ORDINAL");
  EXPECT_EQ(Column(*pk, "COLUMN_NAME"), (std::vector<std::string>{"a", "b"}));

  // The key-column query of table creation: a result's nullable flags.
  auto empty = conn_->Execute("SELECT * FROM t_keys WHERE 1=2");
  // A query that matches nothing still returns an open recordset with its field descriptions; the
  // nullable flags checked next depend on that.
  ASSERT_EQ(empty->State(), adStateOpen);
  EXPECT_TRUE(empty->Eof() && empty->Bof());
  EXPECT_FALSE(empty->Fields("a").Attributes() & adFldIsNullable);
  EXPECT_TRUE(empty->Fields("c").Attributes() & adFldIsNullable);
}

// In ADO's numbering 200 to 205 are the variable and long text and binary types. The schema rowset
// must not use them and gives the base types instead, such as 129 for adChar and 130 for adWChar,
// with IS_LONG telling long types apart.
TEST_P(OdbcTest, ProviderTypesUseOleDbNumbers) {
  auto types = conn_->OpenSchema(adSchemaProviderTypes);
  ASSERT_GT(types->RecordCount(), 3);
  types->SetFilter("DATA_TYPE >= 200 AND DATA_TYPE <= 205");
  EXPECT_EQ(types->RecordCount(), 0);
  types->SetFilter("IS_LONG = TRUE AND DATA_TYPE = 129");
  int32_t longText = types->RecordCount();
  types->SetFilter("IS_LONG = TRUE AND DATA_TYPE = 130");
  // A driver may offer its long text as narrow or as wide, so the two counts are added and only
  // their sum has to reach one.
  EXPECT_GE(longText + types->RecordCount(), 1);
  types->SetFilter("DATA_TYPE=3 AND ( AUTO_UNIQUE_VALUE <> TRUE)");
  // MariaDB's driver flags every integer type as a counter type.
  EXPECT_EQ(types->RecordCount() >= 1, GetParam() != Db::Maria);
  types->SetFilter("IS_LONG = FALSE AND IS_FIXEDLENGTH = FALSE AND (DATA_TYPE = 129 OR DATA_TYPE = 130)");
  ASSERT_GE(types->RecordCount(), 1);
  types->SetSort("COLUMN_SIZE");
  EXPECT_FALSE((*types)["TYPE_NAME"].isNull());
}

TEST_P(OdbcTest, PropertiesAndDefaultDatabase) {
  const ado::Properties& props = conn_->Properties();
  std::string dbms = vb::CStr(props["DBMS Name"].value);
  switch (GetParam()) {
    case Db::Sqlite: EXPECT_EQ(dbms, "SQLite"); break;
    case Db::Pg: EXPECT_EQ(dbms, "PostgreSQL"); break;
    case Db::Maria: EXPECT_NE(dbms.find("MariaDB"), std::string::npos) << dbms; break;
  }
  EXPECT_FALSE(vb::CStr(props["DBMS Version"].value).empty());
  // The value has to arrive as a real Boolean, not as a text such as "Y".
  EXPECT_EQ(props["Read-Only Data Source"].value.type(), vb::VarType::Boolean);
  EXPECT_EQ(props.Item("dbms name").name, "DBMS Name");  // names are case-blind
  for (const char* name : {"Data Source Name", "Current Catalog", "User Name", "Catalog Term", "Driver Name",
                           "Server Name", "Data Source"})
    EXPECT_NO_THROW(props[name]) << name;
  // An unknown property name raises an error instead of giving an empty value.
  EXPECT_EQ(ErrorNumberOf([&] { props["Location"]; }), adErrItemNotFound);
  // A SQLite file is not required to report a default database, so only the two servers are
  // checked.
  if (GetParam() != Db::Sqlite) {
    EXPECT_FALSE(conn_->DefaultDatabase().empty());
  }
}

TEST_P(OdbcTest, BatchUpdateWritesIntoTheTable) {
  conn_->Execute("CREATE TABLE t_batch (id INTEGER NOT NULL PRIMARY KEY, name VARCHAR(30), at " + dateType_ +
                     ", amount NUMERIC(12,2))",
                 nullptr, adExecuteNoRecords);
  auto rs = Recordset::Create();
  rs->SetCursorLocation(adUseServer);
  // With a batch lock, edits and new rows stay in the recordset until UpdateBatch sends them
  // together.
  rs->Open("select * from t_batch", conn_, adOpenKeyset, adLockBatchOptimistic);
  ASSERT_EQ(rs->State(), adStateOpen);
  EXPECT_TRUE(rs->Eof());
  // The rows mix a quote inside a text, Nulls in each nullable column, a date without a time and a
  // whole number for a decimal column, so that each has to survive the trip through parameters.
  struct Row {
    int id;
    Variant name, at, amount;
  } rows[] = {
      {1, "one", vb::DateTime(2001, 5, 17, 8, 30, 0), vb::Decimal{"12.50"}},
      {2, "it's two", Variant::Null(), Variant(3)},
      {3, Variant::Null(), vb::DateSerial(2020, 2, 29), Variant::Null()},
  };
  for (const auto& r : rows) {
    rs->AddNew();
    rs->Fields("id").SetValue(r.id);
    rs->Fields("name").SetValue(r.name);
    rs->Fields("at").SetValue(r.at);
    rs->Fields("amount").SetValue(r.amount);
  }
  rs->UpdateBatch(adAffectAll);
  // Requery reads the table again, so the checks below see what was stored and not what the
  // recordset held before.
  rs->Requery();
  EXPECT_EQ(rs->RecordCount(), 3);
  // The query has no ORDER BY; sorting by id makes the row order certain.
  rs->SetSort("id");
  EXPECT_EQ(Column(*rs, "name"), (std::vector<std::string>{"one", "it's two", "<null>"}));
  EXPECT_EQ(Column(*rs, "at"), (std::vector<std::string>{"2001-05-17 08:30:00", "<null>", "2020-02-29 00:00:00"}));
  // SQLite keeps a NUMERIC value as a number, so its scale is not kept.
  std::vector<std::string> amounts = {"12.50", "3.00", "<null>"};
  // The same values lose their trailing zeros there: 12.50 reads back as 12.5 and 3.00 as 3.
  if (GetParam() == Db::Sqlite) amounts = {"12.5", "3", "<null>"};
  EXPECT_EQ(Column(*rs, "amount"), amounts);

  if (GetParam() == Db::Sqlite) {
    // The stored form in a SQLite file is the one date text.
    auto raw = conn_->Execute("SELECT typeof(at) || ':' || at AS raw FROM t_batch WHERE id = 1");
    EXPECT_EQ(vb::CStr((*raw)["raw"]), "text:2001-05-17 08:30:00");
  }

  // Changes and deletions go back too, found by the rows' old values.
  rs->MoveFirst();
  // The sort by id still holds, so this edits row 1 and the next step deletes row 2. Both wait for
  // one UpdateBatch, after which rows 1 and 3 are left.
  rs->Fields("name").SetValue("uno");
  rs->MoveNext();
  rs->Delete();
  rs->UpdateBatch();
  auto check = conn_->Execute("SELECT id, name FROM t_batch ORDER BY id");
  EXPECT_EQ(Column(*check, "id"), (std::vector<std::string>{"1", "3"}));
  EXPECT_EQ(Column(*check, "name"), (std::vector<std::string>{"uno", "<null>"}));

  // A buffer opened empty ("where 1=2") writes its batch and is empty
  // again after Requery.
  auto buffer = Recordset::Create();
  buffer->Open("select * from t_batch where 1=2", conn_, adOpenKeyset, adLockBatchOptimistic);
  for (int id : {10, 11}) {
    buffer->AddNew();
    buffer->Fields("id").SetValue(id);
  }
  buffer->UpdateBatch();
  buffer->Requery();
  EXPECT_EQ(buffer->RecordCount(), 0);
  // The buffer shows no rows because its own condition matches none, so a separate count has to
  // prove that rows 10 and 11 reached the table.
  EXPECT_EQ(vb::CLng((*conn_->Execute("SELECT COUNT(*) AS c FROM t_batch WHERE id >= 10"))["c"]), 2);

  // Only "select * from <table>" sources write back; any other statement's
  // changes fail the batch instead of vanishing.
  auto computed = Recordset::Create();
  computed->Open("SELECT COUNT(*) AS c FROM t_batch", conn_, adOpenKeyset, adLockBatchOptimistic);
  // Editing the computed field is accepted; the refusal comes only when the batch is written.
  computed->Fields("c").SetValue(99);
  EXPECT_EQ(ErrorNumberOf([&] { computed->UpdateBatch(); }), kProviderError);

  // A row that is no longer there fails the batch clearly.
  conn_->Execute("DELETE FROM t_batch WHERE id = 3", nullptr, adExecuteNoRecords);
  // The deletion went around this recordset, so it still holds row 3. The update then finds no row
  // to change, the case for which StatementRowWriter raises kProviderError.
  rs->SetFilter("id = 3");
  rs->Fields("name").SetValue("gone");
  EXPECT_EQ(ErrorNumberOf([&] { rs->UpdateBatch(); }), kProviderError);
}

TEST_P(OdbcTest, TransactionsAndErrors) {
  conn_->Execute("CREATE TABLE t_tx (n INTEGER)", nullptr, adExecuteNoRecords);
  // BeginTrans returns the nesting level, which is 1 for the outermost transaction.
  EXPECT_EQ(conn_->BeginTrans(), 1);
  int64_t affected = 0;
  conn_->Execute("INSERT INTO t_tx VALUES (1)", &affected);
  EXPECT_EQ(affected, 1);
  conn_->RollbackTrans();
  // The count is read after the rollback, so 0 proves that the insert was undone although it had
  // reported one affected row.
  EXPECT_EQ(vb::CLng((*conn_->Execute("SELECT COUNT(*) AS c FROM t_tx"))["c"]), 0);
  conn_->BeginTrans();
  conn_->Execute("INSERT INTO t_tx VALUES (2)");
  conn_->CommitTrans();
  EXPECT_EQ(vb::CLng((*conn_->Execute("SELECT COUNT(*) AS c FROM t_tx"))["c"]), 1);
  auto rs = conn_->Execute("UPDATE t_tx SET n = 3", &affected);
  // A statement that returns no rows still gives a recordset object, but a closed one.
  EXPECT_EQ(rs->State(), adStateClosed);
  EXPECT_EQ(affected, 1);

  try {
    conn_->Execute("SELECT * FROM no_such_table_here");
    ADD_FAILURE() << "no error";
  } catch (const fdk::Error& e) {
    EXPECT_EQ(e.number(), kProviderError);
    // The message has to name the missing table, so the driver's own text must reach the caller.
    EXPECT_NE(e.description().find("no_such_table_here"), std::string::npos) << e.description();
  }
  // Opening an open connection is an error and does not replace the session in use.
  EXPECT_EQ(ErrorNumberOf([&] { conn_->Open(text_); }), adErrObjectOpen);
  // Results and prepared commands may outlive their connection, and a
  // connection may close inside a transaction.
  auto pending = conn_->Execute("SELECT n FROM t_tx");
  auto cmd = Command::Create();
  cmd->SetActiveConnection(conn_);
  cmd->SetCommandText("INSERT INTO t_tx VALUES (?)");
  // A prepared command holds on to a statement of the current session, which is what the close and
  // reopen below put to the test.
  cmd->SetPrepared(true);
  cmd->Parameters().Append(cmd->CreateParameter("n", adInteger, adParamInput, 0, Variant(9)));
  cmd->Execute();
  conn_->BeginTrans();
  conn_->Close();
  // With the connection gone, asking for a further result gives none and raises nothing.
  EXPECT_FALSE(pending->NextRecordset());
  // The command cannot run while its connection is closed. Any error number will do here.
  EXPECT_NE(ErrorNumberOf([&] { cmd->Execute(); }), 0);
  conn_->Open(text_);
  cmd->Execute();  // prepared again on the new session
  // Three rows: the committed one, which the UPDATE set to 3, the 9 inserted before the close, and
  // the 9 inserted on the new session.
  EXPECT_EQ(vb::CLng((*conn_->Execute("SELECT COUNT(*) AS c FROM t_tx"))["c"]), 3);
  conn_->Close();
  EXPECT_EQ(ErrorNumberOf([&] { conn_->Execute("SELECT 1"); }), adErrObjectClosed);
}

TEST_P(OdbcTest, CommandParametersOfEveryType) {
  conn_->Execute(
      "CREATE TABLE t_params (id INTEGER, s SMALLINT, b BIGINT, f DOUBLE PRECISION, r REAL, "
      "n NUMERIC(18,4), t VARCHAR(50), d " +
          dateType_ + ", bin " + blobType_ + ", memo " + memoType_ + ", memo2 TEXT, flag BOOLEAN)",
      nullptr, adExecuteNoRecords);
  auto cmd = Command::Create();
  cmd->SetActiveConnection(conn_);
  cmd->SetCommandText(
      "INSERT INTO t_params (id, s, b, f, r, n, t, d, bin, memo, memo2, flag) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
      "?)");
  cmd->SetPrepared(true);
  // Names, ADO types and sizes in the order of the question marks, since parameters bind by
  // position. The names also match the table's columns, which the Null check at the end relies on.
  struct P {
    const char* name;
    int32_t type;
    int64_t size;
  } params[] = {{"id", adInteger, 0},
                {"s", adSmallInt, 0},
                {"b", adBigInt, 0},
                {"f", adDouble, 0},
                {"r", adSingle, 0},
                {"n", adNumeric, 0},
                {"t", adBSTR, 50},
                {"d", adDBTimeStamp, 0},
                {"bin", adLongVarBinary, 2147483647},
                {"memo", adLongVarWChar, 2147483647},
                {"memo2", adLongVarBinary, 2147483647},
                {"flag", adBoolean, 0}};
  for (const auto& p : params) cmd->Parameters().Append(cmd->CreateParameter(p.name, p.type, adParamInput, p.size));
  // The numeric parameter needs a precision and a scale that match NUMERIC(18,4); the test value
  // -12345.6789 uses all four decimals.
  cmd->Parameters()["n"].SetPrecision(18);
  cmd->Parameters()["n"].SetNumericScale(4);

  vb::Bytes blob(5000);
  // Multiplying by 7 and keeping the low byte runs through all 256 byte values, zero included,
  // before it repeats. A reader that stops at a zero byte or treats the data as text would be
  // caught.
  for (size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<uint8_t>(i * 7);
  // Fills the parameters for one row, either with test values or with Null in everything but the
  // id. Running it twice on one command shows that nothing of the first row leaks into the second.
  auto setRow = [&](int id, bool nulls) {
    auto& ps = cmd->Parameters();
    ps["id"].SetValue(id);
    ps["s"].SetValue(nulls ? Variant::Null() : Variant(int16_t{-12}));
    // This is 2 to the power 53 plus 1, which a double cannot hold, so passing the value through
    // floating point would change it.
    ps["b"].SetValue(nulls ? Variant::Null() : Variant(int64_t{9007199254740993LL}));
    ps["f"].SetValue(nulls ? Variant::Null() : Variant(0.1));
    ps["r"].SetValue(nulls ? Variant::Null() : Variant(2.5f));
    ps["n"].SetValue(nulls ? Variant::Null() : Variant(vb::Decimal{"-12345.6789"}));
    ps["t"].SetValue(nulls ? Variant::Null() : Variant("x'y \"z\" ünï"));
    ps["d"].SetValue(nulls ? Variant::Null() : Variant("2001-05-17 08:30:00"));
    // The long values are set to Null before any chunk is appended. In the second run this also
    // has to clear what the first run gathered, as that row is expected to be Null.
    ps["bin"].SetValue(Variant::Null());
    ps["memo"].SetValue(Variant::Null());
    ps["memo2"].SetValue(Variant::Null());
    ps["flag"].SetValue(nulls ? Variant::Null() : Variant(true));
    if (!nulls) {
      // Long data appended in pieces of 1024, as the blob paths do.
      for (size_t at = 0; at < blob.size(); at += 1024)
        ps["bin"].AppendChunk(vb::Bytes(blob.begin() + at, blob.begin() + std::min(blob.size(), at + 1024)));
      // Three pieces of 1024 characters, each of a different letter, so that a lost, repeated or
      // swapped piece shows up.
      for (int k = 0; k < 3; ++k) ps["memo"].AppendChunk(std::string(1024, static_cast<char>('a' + k)));
      // Text chunks of a long text field in a long binary parameter (as
      // the cross-alias blob copy passes every long value) reach the text
      // column as text.
      ps["memo2"].SetValue(Variant::Null());
      ps["memo2"].AppendChunk("text in ");
      ps["memo2"].AppendChunk("pieces");
    }
  };
  int64_t affected = 0;
  setRow(1, false);
  cmd->Execute(&affected);
  EXPECT_EQ(affected, 1);
  setRow(2, true);
  cmd->Execute(&affected);  // the prepared statement runs again
  EXPECT_EQ(affected, 1);

  auto rs = conn_->Execute("SELECT * FROM t_params ORDER BY id");
  ASSERT_EQ(rs->RecordCount(), 2);
  EXPECT_EQ(vb::CLng((*rs)["s"]), -12);
  EXPECT_EQ(vb::CLngLng((*rs)["b"]), 9007199254740993LL);
  EXPECT_DOUBLE_EQ(vb::CDbl((*rs)["f"]), 0.1);
  EXPECT_FLOAT_EQ(static_cast<float>(vb::CDbl((*rs)["r"])), 2.5f);
  EXPECT_EQ(vb::CStr((*rs)["n"]), "-12345.6789");
  EXPECT_EQ(vb::CStr((*rs)["t"]), "x'y \"z\" ünï");
  EXPECT_EQ(vb::FormatIsoDateTime(vb::CDate((*rs)["d"])), "2001-05-17 08:30:00");
  EXPECT_EQ(rs->Fields("bin").Value().bytes(), blob);
  EXPECT_TRUE(IsLongType(rs->Fields("memo").Type())) << rs->Fields("memo").Type();
  // Three pieces of 1024 make 3072, which the size has to give before any chunk is read.
  EXPECT_EQ(rs->Fields("memo").ActualSize(), 3072);
  std::string memo;
  // Chunks of 2000 do not line up with the 1024 written: the first call gives 2000 characters, the
  // second the remaining 1072, and the third Null, which ends the loop.
  for (Variant c = rs->Fields("memo").GetChunk(2000); !c.isNull(); c = rs->Fields("memo").GetChunk(2000))
    memo += c.str();
  EXPECT_EQ(memo, std::string(1024, 'a') + std::string(1024, 'b') + std::string(1024, 'c'));
  EXPECT_EQ(vb::CStr((*rs)["memo2"]), "text in pieces");
  // TEXT is ordinary text here, however its driver reports it.
  EXPECT_FALSE(IsLongType(rs->Fields("memo2").Type())) << rs->Fields("memo2").Type();
  EXPECT_TRUE(vb::CBool((*rs)["flag"]));
  rs->MoveNext();
  // The second row was written with Nulls, so each parameter name but the id is looked up as a
  // column and must be Null.
  for (const auto& p : params)
    if (std::string(p.name) != "id") {
      EXPECT_TRUE((*rs)[p.name].isNull()) << p.name;
    }

  // A value the parameter's type cannot take fails the execution.
  cmd->Parameters()["id"].SetValue("not a number");
  EXPECT_EQ(ErrorNumberOf([&] { cmd->Execute(); }), adErrDataConversion);
  EXPECT_EQ(ErrorNumberOf([&] { cmd->Parameters()["nope"]; }), adErrItemNotFound);
}

TEST_P(OdbcTest, SeveralResultsOfOneText) {
  conn_->Execute("CREATE TABLE t_tx (n INTEGER)", nullptr, adExecuteNoRecords);
  conn_->Execute("INSERT INTO t_tx VALUES (1)");
  // One result: no further recordset, and asking is no error.
  auto single = conn_->Execute("SELECT n FROM t_tx");
  EXPECT_FALSE(single->NextRecordset());
  // A starting value that no statement could report, so the 1 expected later can only come from
  // the call.
  int64_t affected = -5;
  if (GetParam() != Db::Pg) {
    // The SQLite3 driver and MariaDB (without its multi-statement option)
    // refuse a text of two statements outright.
    EXPECT_EQ(ErrorNumberOf([&] { conn_->Execute("UPDATE t_tx SET n = 2; SELECT n FROM t_tx", &affected); }),
              kProviderError);
    return;
  }
  auto rs = conn_->Execute("UPDATE t_tx SET n = 2; SELECT n FROM t_tx", &affected);
  ASSERT_TRUE(rs);
  // The UPDATE comes first, and as a statement without rows it gives a closed recordset with a
  // count. NextRecordset then moves on to the SELECT.
  EXPECT_EQ(rs->State(), adStateClosed);
  EXPECT_EQ(affected, 1);
  auto next = rs->NextRecordset(&affected);
  ASSERT_TRUE(next);
  ASSERT_EQ(next->State(), adStateOpen);
  // The value 2 shows that the SELECT ran after the UPDATE of the same text.
  EXPECT_EQ(vb::CLng((*next)["n"]), 2);
  EXPECT_FALSE(next->NextRecordset());
}

TEST_P(OdbcTest, BlockFetchReadsWhatTheRowByRowReaderReads) {
  // More rows than a block, with Nulls, empty and multi-byte texts, the
  // extremes of the integers and a text beyond its declared width (which
  // only SQLite stores, and which the buffers cannot hold).
  conn_->Execute("CREATE TABLE t_block (id INTEGER PRIMARY KEY, name VARCHAR(8), amount DOUBLE PRECISION, stamp " +
                     dateType_ + ", flag SMALLINT, big BIGINT)",
                 nullptr, adExecuteNoRecords);
  const long rows = 1300;
  // All rows go in with a single INSERT, which saves 1300 round trips to the server.
  std::string insert = "INSERT INTO t_block VALUES ";
  for (long i = 1; i <= rows; ++i) {
    // The tests are made in order, so row 143, divisible by 11 and 13, is Null and row 65 is
    // empty. The multi-byte text has 4 characters in 9 bytes: it fits VARCHAR(8) when characters
    // are counted, but not a buffer sized for 8 bytes.
    std::string name = i % 11 == 0   ? "NULL"
                       : i % 13 == 0 ? "''"
                       : i % 5 == 0  ? "'\xC3\xA4\xE2\x82\xAC\xE6\x97\xA5x'"
                                     : "'n" + std::to_string(i) + "'";
    // Row 700 would otherwise get the multi-byte text, being divisible by 5; here 5000 characters
    // replace it in a column declared with 8.
    if (i == 700 && GetParam() == Db::Sqlite) name = "'" + std::string(5000, 'w') + "'";
    // The seconds follow the row number and are padded to two digits, so row 65 gives 08:30:05.
    std::string stamp =
        i % 7 == 0 ? "NULL" : "'2001-05-17 08:30:" + std::string(i % 60 < 10 ? "0" : "") + std::to_string(i % 60) + "'";
    // The largest product is 1300 times 1000003, or 1300003900, which still fits a 32-bit long.
    // Beyond 2147 rows it would overflow where long has 32 bits.
    std::string big = i == 1       ? "-9223372036854775807"
                      : i == 2     ? "9223372036854775807"
                      : i % 3 == 0 ? "NULL"
                                   : std::to_string(i * 1000003);
    if (i > 1) insert += ", ";
    // A fraction of .25 is exact in binary, so equal values compare equal without a tolerance. The
    // flag switches between the two ends of the 16-bit range.
    insert += "(" + std::to_string(i) + ", " + name + ", " + (i % 17 == 0 ? "NULL" : std::to_string(i) + ".25") + ", " +
              stamp + ", " + std::to_string(i % 2 ? -32768 : 32767) + ", " + big + ")";
  }
  conn_->Execute(insert, nullptr, adExecuteNoRecords);
  // Both readers run this same text, and the ORDER BY lets their rows be compared pairwise.
  const std::string select = "SELECT id, name, amount, stamp, flag, big FROM t_block ORDER BY id";
  auto blocks = conn_->Execute(select);
  // A prepared command reads row by row.
  auto command = Command::Create();
  command->SetActiveConnection(conn_);
  command->SetCommandText(select);
  command->SetPrepared(true);
  auto rowByRow = command->Execute();
  ASSERT_EQ(blocks->RecordCount(), rows);
  ASSERT_EQ(rowByRow->RecordCount(), rows);
  for (int32_t f = 0; f < blocks->Fields().Count(); ++f)
    EXPECT_EQ(blocks->Fields(f).Type(), rowByRow->Fields(f).Type());
  // Mismatches are counted in full, but only the first four are printed, so a systematic error
  // does not flood the log. The check after the loop still fails for any number of them.
  int mismatches = 0;
  // Both cursors step together while only one is tested for the end; the equal record counts
  // asserted above make that enough.
  for (; !blocks->Eof(); blocks->MoveNext(), rowByRow->MoveNext()) {
    for (int32_t f = 0; f < blocks->Fields().Count(); ++f) {
      const Variant& a = blocks->Fields(f).Value();
      const Variant& b = rowByRow->Fields(f).Value();
      if (!(a == b) && ++mismatches < 5)
        ADD_FAILURE() << "row " << blocks->AbsolutePosition() << " field " << f << ": " << a << " vs " << b;
    }
  }
  EXPECT_EQ(mismatches, 0);
  if (GetParam() == Db::Sqlite) {
    blocks->SetFilter("id = 700");
    EXPECT_EQ(blocks->Fields("name").Value(), Variant(std::string(5000, 'w')));
  }
  if (GetParam() == Db::Pg) {
    // Two results with rows: the statement reads the second after a block fill.
    auto first =
        conn_->Execute("SELECT id FROM t_block WHERE id <= 600 ORDER BY id; SELECT name FROM t_block WHERE id = 4");
    // The second statement of the text asks for row 4, which none of the special name cases
    // touches, so its name is plainly "n4".
    EXPECT_EQ(first->RecordCount(), 600);
    auto second = first->NextRecordset();
    ASSERT_TRUE(second);
    EXPECT_EQ((*second)["name"], Variant("n4"));
  }
}

TEST_P(OdbcTest, DateTextsOfTheDriversReadAsDates) {
  std::string sql;
  switch (GetParam()) {
    case Db::Sqlite: sql = "SELECT CAST('2001-05-17 08:30:00' AS DATETIME) AS d"; break;
    case Db::Pg:
      sql =
          "SELECT TIMESTAMPTZ '2001-05-17 08:30:00.25+00' AT TIME ZONE 'UTC' AS d, "
          "TIMESTAMPTZ '2001-05-17 08:30:00+00' AS z, DATE '2001-05-17' AS day, TIME '08:30:00' AS t";
      break;
    case Db::Maria: sql = "SELECT CAST('2001-05-17 08:30:00' AS DATETIME) AS d"; break;
  }
  // The zoned value has no conversion of its own, so the session's time zone decides what is read.
  // UTC makes the expected 08:30:00 hold on any server.
  if (GetParam() == Db::Pg) conn_->Execute("SET TIME ZONE 'UTC'", nullptr, adExecuteNoRecords);
  auto rs = conn_->Execute(sql);
  // The value must be a date only if the driver reports the column as a timestamp; another
  // reported type is accepted.
  if (rs->Fields("d").Type() == adDBTimeStamp) {
    EXPECT_EQ((*rs)["d"].type(), vb::VarType::Date);
  }
  if (GetParam() == Db::Pg) {
    // Fractions of a second are kept to the millisecond.
    EXPECT_EQ(vb::FormatIsoDateTime(vb::CDate((*rs)["d"])), "2001-05-17 08:30:00.250");
    EXPECT_EQ(vb::FormatIsoDateTime(vb::CDate((*rs)["z"])), "2001-05-17 08:30:00");
    EXPECT_EQ(rs->Fields("day").Type(), adDBDate);
    EXPECT_EQ(vb::FormatIsoDateTime(vb::CDate((*rs)["day"])), "2001-05-17 00:00:00");
    EXPECT_EQ(rs->Fields("t").Type(), adDBTime);
    // A time of day is a fraction of a day: 08:30 is 8.5 hours, so the serial is 8.5 / 24, about
    // 0.354.
    EXPECT_DOUBLE_EQ(vb::CDate((*rs)["t"]).serial, 8.5 / 24);
  }
}

TEST_P(OdbcTest, ObjectTreeRowsets) {
  // Every rowset the object tree reads answers with ADO's columns.
  for (int32_t schema : {adSchemaCatalogs, adSchemaSchemata, adSchemaProcedures, adSchemaProcedureParameters}) {
    std::shared_ptr<Recordset> rs;
    // These calls must succeed on all three databases, but the number of rows is left open. The
    // content is checked further down, for PostgreSQL only.
    ASSERT_NO_THROW(rs = conn_->OpenSchema(schema)) << schema;
    EXPECT_EQ(rs->State(), adStateOpen);
  }
  EXPECT_EQ(ErrorNumberOf([&] { conn_->OpenSchema(99); }), adErrFeatureNotAvailable);
  if (GetParam() != Db::Pg) return;
  // OR REPLACE lets the case run again when an earlier run stopped before it dropped the function.
  conn_->Execute(
      "CREATE OR REPLACE FUNCTION fd_add(a integer, b integer) RETURNS integer AS 'select a + b' LANGUAGE sql", nullptr,
      adExecuteNoRecords);
  std::string db = conn_->DefaultDatabase();
  auto catalogs = conn_->OpenSchema(adSchemaCatalogs);
  catalogs->Find("CATALOG_NAME = '" + db + "'");
  EXPECT_FALSE(catalogs->Eof()) << db;
  // The first restriction of this rowset is the catalog, so only schemas of the current database
  // are searched.
  auto schemata = conn_->OpenSchema(adSchemaSchemata, {Variant(db)});
  schemata->Find("SCHEMA_NAME = 'public'");
  EXPECT_FALSE(schemata->Eof());
  auto procs = conn_->OpenSchema(adSchemaProcedures, {Variant(), Variant("public"), Variant("fd_add")});
  EXPECT_EQ(Column(*procs, "PROCEDURE_NAME"), std::vector<std::string>{"fd_add"});
  auto params = conn_->OpenSchema(adSchemaProcedureParameters, {Variant(), Variant("public"), Variant("fd_add")});
  // Keeps the two input arguments, so a row that a driver may add for the return value does not
  // disturb the comparison.
  params->SetFilter("PARAMETER_TYPE = 1");
  params->SetSort("ORDINAL_POSITION");
  EXPECT_EQ(Column(*params, "PARAMETER_NAME"), (std::vector<std::string>{"a", "b"}));
  // Column ended past the last row, so the cursor returns to "a" before its type is read.
  params->MoveFirst();
  EXPECT_EQ(vb::CLng((*params)["DATA_TYPE"]), adInteger);
  conn_->Execute("DROP FUNCTION fd_add(integer, integer)", nullptr, adExecuteNoRecords);
}

// Runs the whole fixture once for each database. The function supplies the last part of the test
// name, so a run can be filtered by Sqlite, Pg or Maria instead of by a number.
INSTANTIATE_TEST_SUITE_P(Drivers, OdbcTest, ::testing::Values(Db::Sqlite, Db::Pg, Db::Maria),
                         [](const ::testing::TestParamInfo<Db>& info) {
                           switch (info.param) {
                             case Db::Sqlite: return std::string("Sqlite");
                             case Db::Pg: return std::string("Pg");
                             default: return std::string("Maria");
                           }
                         });

TEST(Connection, BadConnectionTextsFail) {
  auto conn = Connection::Create();
  EXPECT_EQ(ErrorNumberOf([&] { conn->Open("DSN=NoSuchDataSourceHere"); }), kProviderError);
  // A failed Open must leave the connection closed, so that the same object can try again with
  // another text.
  EXPECT_EQ(conn->State(), adStateClosed);
  // An application-database text with no provider registered here.
  fdtest::ScratchDir dir;
  EXPECT_NE(
      ErrorNumberOf([&] { conn->Open("Driver={Microsoft dBase Driver (*.dbf)};DBQ=" + dir.path().string() + ";"); }),
      0);
  EXPECT_EQ(conn->State(), adStateClosed);
}

}  // namespace

namespace {

// Checks that an Access driver text opens whatever file stands at its path, first a SQLite
// database under an .mdb name and then a Jet file.
TEST(ConnectionTexts, AccessTextsReachSqliteAndJetFiles) {
  FD_REQUIRE_ENV(dsn, "FD_TEST_SQLITE_DSN");
  (void)dsn;
  fdtest::ScratchDir dir;
  std::string file = (dir / "app.mdb").string();
  {
    // The file is made through the plain SQLite driver and closed before the Access text opens it,
    // so the second connection finds a finished database.
    auto make = Connection::Create();
    make->Open("Driver=SQLite3;Database=" + file);
    make->Execute("CREATE TABLE jobs (id INTEGER PRIMARY KEY, name TEXT)", nullptr, adExecuteNoRecords);
    make->Execute("INSERT INTO jobs VALUES (1, 'first')");
    make->Close();
  }
  // A SQLite file standing where an Access file stands, opened by the
  // Access driver text (no application-database provider registered here).
  auto conn = Connection::Create();
  conn->Open("Driver={Microsoft Access Driver (*.mdb)};DBQ=" + file);
  // Reading the stored name back shows that the Access text reached this very file and did not
  // create an empty one.
  EXPECT_EQ(vb::CStr((*conn->Execute("SELECT name FROM jobs"))["name"]), "first");
  auto idx = conn->OpenSchema(adSchemaIndexes, {Variant(), Variant(), Variant(), Variant(), Variant("jobs")});
  idx->SetFilter("PRIMARY_KEY=true");
  // INTEGER PRIMARY KEY has no index of its own; the key still shows.
  EXPECT_EQ(Column(*idx, "COLUMN_NAME"), std::vector<std::string>{"id"});
  conn->Close();

  // The Jet half comes last because it needs a shared file; the SQLite half has run and closed its
  // connection by then.
  FD_REQUIRE_SHARED_FIXTURE(jet, "access/testV1997.mdb");
  auto jetConn = Connection::Create();
  jetConn->Open("Driver={Microsoft Access Driver (*.mdb)};DBQ=" + jet.string());
  auto tables = jetConn->OpenSchema(adSchemaTables, {Variant(), Variant(), Variant(), Variant("TABLE")});
  EXPECT_GT(tables->RecordCount(), 0);
  tables->MoveFirst();
  // The table name is taken from the file itself, so the test does not depend on what the fixture
  // contains beyond having one table.
  std::string first = vb::CStr((*tables)["TABLE_NAME"]);
  // This driver's index and key calls are unsafe: the rowsets come back empty.
  auto jetIdx = jetConn->OpenSchema(adSchemaIndexes, {Variant(), Variant(), Variant(), Variant(), Variant(first)});
  // Zero rows are expected even though the table exists; what counts is that both calls return a
  // recordset and raise no error.
  EXPECT_EQ(jetIdx->RecordCount(), 0);
  auto jetPk = jetConn->OpenSchema(adSchemaPrimaryKeys, {Variant(), Variant(), Variant(first)});
  EXPECT_EQ(jetPk->RecordCount(), 0);
}

}  // namespace
