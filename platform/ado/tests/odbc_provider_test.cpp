// The ODBC provider over the shared handle layer: what a driver's failure
// keeps, and that no handle outlives its connection.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ado/command.h"
#include "ado/connection.h"
#include "ado/provider.h"
#include "ado/recordset.h"
#include "fdtest/fixtures.h"
#include "fdtest/live_handles.h"
#include "fdtest/odbc_targets.h"
#include "odbc/handle.h"

using namespace ado;

namespace {

using fdtest::OdbcDb;

// Every test of the executable leaves no connection or statement behind.
const bool kLiveHandlesChecked = fdtest::CheckLiveHandlesAfterEachTest();

class OdbcProvider : public ::testing::TestWithParam<OdbcDb> {
 protected:
  void SetUp() override {
    FD_REQUIRE_ODBC(text, GetParam(), dir_ / "provider.db");
    text_ = text;
  }

  std::shared_ptr<Connection> Open() {
    auto connection = Connection::Create();
    connection->Open(text_);
    try {
      connection->Execute("DROP TABLE t_provider_keys", nullptr, adExecuteNoRecords);
    } catch (const fdk::Error&) {}
    connection->Execute("CREATE TABLE t_provider_keys (id INTEGER PRIMARY KEY, t VARCHAR(10))", nullptr,
                        adExecuteNoRecords);
    connection->Execute("INSERT INTO t_provider_keys VALUES (1, 'a')", nullptr, adExecuteNoRecords);
    return connection;
  }

  fdtest::ScratchDir dir_;
  std::string text_;
};

// The description stays the driver's messages as callers have read them;
// the state and native code come along (each driver's own, as the handle
// layer's tests show).
TEST_P(OdbcProvider, AFailureKeepsStateAndNativeCodeBehindTheSameText) {
  const struct {
    const char* state;
    int32_t native;
  } expected = GetParam() == OdbcDb::Sqlite ? decltype(expected){"HY000", 19}
               : GetParam() == OdbcDb::Pg   ? decltype(expected){"23505", 1}
                                            : decltype(expected){"23000", 1062};
  auto connection = Open();
  try {
    connection->Execute("INSERT INTO t_provider_keys VALUES (1, 'b')", nullptr, adExecuteNoRecords);
    FAIL() << "a duplicate key was accepted";
  } catch (const ProviderError& e) {
    EXPECT_EQ(e.number(), kProviderError);
    EXPECT_EQ(e.source(), "ODBC provider");
    EXPECT_EQ(e.sqlState(), expected.state) << e.description();
    EXPECT_EQ(e.nativeError(), expected.native) << e.description();
    ASSERT_FALSE(e.records().empty());
    std::string joined;
    for (const auto& r : e.records()) joined += (joined.empty() ? "" : "\n") + r.description;
    EXPECT_EQ(e.description(), joined);
    EXPECT_EQ(e.description().find("[" + e.sqlState() + "]"), std::string::npos) << e.description();
  }
  connection->Close();
}

// A prepared command and a recordset whose statement is still open outlive
// their connection: closing it frees their statements before it
// disconnects (the SQLite3 driver refuses to disconnect under an open
// statement, and the connection with its file used to stay behind).
TEST_P(OdbcProvider, NoHandleOutlivesItsConnection) {
  Open()->Close();  // the process's environment is made once, on first use
  const int64_t start = odbc::LiveHandles();
  auto command = Command::Create();
  auto recordset = Recordset::Create();
  {
    auto connection = Open();
    command->SetActiveConnection(connection);
    command->SetCommandText("SELECT t FROM t_provider_keys WHERE id = ?");
    command->SetPrepared(true);
    command->Parameters().Append(command->CreateParameter("id", adInteger, adParamInput, 0, vb::Variant(int32_t{1})));
    auto rows = command->Execute();
    ASSERT_FALSE(rows->Eof());
    EXPECT_EQ(vb::CStr((*rows)["t"]), "a");
    recordset->Open(vb::Variant("SELECT * FROM t_provider_keys"), connection);
    EXPECT_GT(odbc::LiveHandles(SQL_HANDLE_STMT), 0);
    connection->Close();
    EXPECT_EQ(odbc::LiveHandles(), start);
  }
  command.reset();
  recordset.reset();
  EXPECT_EQ(odbc::LiveHandles(), start);
}

// The rows of a statement as "a|b|..." texts.
std::vector<std::string> Rows(Connection& connection, const std::string& sql) {
  std::vector<std::string> out;
  auto rs = connection.Execute(sql);
  for (; !rs->Eof(); rs->MoveNext()) {
    std::string row;
    for (int32_t i = 0; i < rs->Fields().Count(); ++i) {
      const vb::Variant v = (*rs)[vb::Variant(i)];
      row += (i ? "|" : "") + (v.isNull() ? std::string("<null>") : vb::CStr(v));
    }
    out.push_back(row);
  }
  return out;
}

class OdbcBatch : public OdbcProvider {
 protected:
  // A table whose rows (1,x,1.5) and (1,x,2.5) differ only in a double
  // column, which cannot locate a row, beside (2,z,0).
  void MakeTable(bool keyed) {
    connection_ = Connection::Create();
    connection_->Open(text_);
    try {
      connection_->Execute("DROP TABLE t_provider_batch", nullptr, adExecuteNoRecords);
    } catch (const fdk::Error&) {}
    connection_->Execute(std::string("CREATE TABLE t_provider_batch (") +
                             (keyed ? "id INTEGER NOT NULL PRIMARY KEY, " : "id INTEGER, ") +
                             "a INTEGER, t VARCHAR(10), d DOUBLE PRECISION)",
                         nullptr, adExecuteNoRecords);
    connection_->Execute("INSERT INTO t_provider_batch VALUES (1, 1, 'x', 1.5)", nullptr, adExecuteNoRecords);
    connection_->Execute("INSERT INTO t_provider_batch VALUES (2, 1, 'x', 2.5)", nullptr, adExecuteNoRecords);
    connection_->Execute("INSERT INTO t_provider_batch VALUES (3, 2, 'z', 0)", nullptr, adExecuteNoRecords);
  }

  // A batch: a new row, then the change to the row whose d is 1.5, read
  // without its id so that nothing but the key (when there is one) tells
  // it from its twin.
  std::shared_ptr<Recordset> Batch(bool keyed, const std::function<void(Recordset&)>& change) {
    auto rs = Recordset::Create();
    rs->Open(vb::Variant(keyed ? "select * from t_provider_batch" : "select * from t_provider_batch where d > 1"),
             connection_, adOpenKeyset, adLockBatchOptimistic);
    rs->AddNew();
    rs->Fields("id").SetValue(vb::Variant(int32_t{9}));
    rs->Fields("a").SetValue(vb::Variant(int32_t{9}));
    rs->Fields("t").SetValue(vb::Variant("new"));
    rs->MoveFirst();
    while (!rs->Eof() && vb::CDbl((*rs)["d"]) != 1.5) rs->MoveNext();
    EXPECT_FALSE(rs->Eof());
    change(*rs);
    return rs;
  }

  std::vector<std::string> Table() { return Rows(*connection_, "SELECT id, a, t FROM t_provider_batch ORDER BY id"); }

  std::shared_ptr<Connection> connection_;
};

const std::vector<std::string> kUntouched = {"1|1|x", "2|1|x", "3|2|z"};

// Without a key, a deleted or changed row whose old values match two rows
// fails the whole batch: nothing is written (the new row neither), and the
// changes stay pending. Before, both twins were deleted or changed.
TEST_P(OdbcBatch, WithoutAKeyARowMatchingTwoFailsTheBatchAndWritesNothing) {
  const struct {
    const char* name;
    std::function<void(Recordset&)> change;
  } cases[] = {
      {"delete", [](Recordset& rs) { rs.Delete(); }},
      {"update", [](Recordset& rs) { rs.Fields("t").SetValue(vb::Variant("y")); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MakeTable(false);
    connection_->Execute("UPDATE t_provider_batch SET id = 1 WHERE id = 2", nullptr, adExecuteNoRecords);
    auto rs = Batch(false, c.change);
    try {
      rs->UpdateBatch();
      ADD_FAILURE() << "the batch was accepted";
    } catch (const fdk::Error& e) {
      EXPECT_NE(e.description().find("Too many rows were affected"), std::string::npos) << e.description();
    }
    EXPECT_EQ(Table(), (std::vector<std::string>{"1|1|x", "1|1|x", "3|2|z"}));
    // Still pending: the same batch fails the same way, and writes nothing.
    EXPECT_THROW(rs->UpdateBatch(), fdk::Error);
    EXPECT_EQ(Table(), (std::vector<std::string>{"1|1|x", "1|1|x", "3|2|z"}));
  }
}

// With a key the same changes touch exactly their row; a change of the
// same column made elsewhere since the row was read still fails the batch.
TEST_P(OdbcBatch, WithAKeyTheRowIsFoundByIt) {
  MakeTable(true);
  EXPECT_EQ(connection_->Session().KeyColumns("t_provider_batch"), (std::vector<std::string>{"id"}));
  connection_->Execute("CREATE TABLE t_provider_unique (a INTEGER, b INTEGER NOT NULL, c INTEGER NOT NULL)", nullptr,
                       adExecuteNoRecords);
  connection_->Execute("CREATE UNIQUE INDEX t_provider_unique_cb ON t_provider_unique (c, b)", nullptr,
                       adExecuteNoRecords);
  // Which order a driver gives does not matter for finding a row.
  std::vector<std::string> unique = connection_->Session().KeyColumns("t_provider_unique");
  std::sort(unique.begin(), unique.end());
  EXPECT_EQ(unique, (std::vector<std::string>{"b", "c"}));
  connection_->Execute("DROP TABLE t_provider_unique", nullptr, adExecuteNoRecords);
  Batch(true, [](Recordset& rs) { rs.Delete(); })->UpdateBatch();
  EXPECT_EQ(Table(), (std::vector<std::string>{"2|1|x", "3|2|z", "9|9|new"}));
  MakeTable(true);
  Batch(true, [](Recordset& rs) { rs.Fields("t").SetValue(vb::Variant("y")); })->UpdateBatch();
  EXPECT_EQ(Table(), (std::vector<std::string>{"1|1|y", "2|1|x", "3|2|z", "9|9|new"}));

  MakeTable(true);
  auto rs = Batch(true, [](Recordset& rs) { rs.Fields("t").SetValue(vb::Variant("y")); });
  connection_->Execute("UPDATE t_provider_batch SET t = 'elsewhere' WHERE id = 1", nullptr, adExecuteNoRecords);
  try {
    rs->UpdateBatch();
    ADD_FAILURE() << "a row changed since it was read was overwritten";
  } catch (const fdk::Error& e) {
    EXPECT_NE(e.description().find("Row cannot be located for updating"), std::string::npos) << e.description();
  }
  EXPECT_EQ(Table(), (std::vector<std::string>{"1|1|elsewhere", "2|1|x", "3|2|z"}));
}

// Inside the caller's transaction a failed batch undoes only itself, and
// a batch that went through is still the caller's to keep or undo.
TEST_P(OdbcBatch, InsideTheCallersTransactionTheBatchIsASavepoint) {
  MakeTable(false);
  connection_->Execute("UPDATE t_provider_batch SET id = 1 WHERE id = 2", nullptr, adExecuteNoRecords);
  connection_->BeginTrans();
  connection_->Execute("INSERT INTO t_provider_batch VALUES (4, 4, 'caller', 0)", nullptr, adExecuteNoRecords);
  EXPECT_THROW(Batch(false, [](Recordset& rs) { rs.Delete(); })->UpdateBatch(), fdk::Error);
  connection_->CommitTrans();
  EXPECT_EQ(Table(), (std::vector<std::string>{"1|1|x", "1|1|x", "3|2|z", "4|4|caller"}));

  MakeTable(true);
  connection_->BeginTrans();
  Batch(true, [](Recordset& rs) { rs.Delete(); })->UpdateBatch();
  connection_->RollbackTrans();
  EXPECT_EQ(Table(), kUntouched);
}

// MariaDB's BIGINT UNSIGNED reaches 2^64-1: values above the signed range
// read back whole (as Decimals) instead of failing the whole query, and go
// back to the server as parameters.
// Every row of a result read forward, each as "a|b|..." texts.
std::vector<std::string> ForwardRows(Connection& connection, const std::string& sql, size_t columns) {
  std::vector<std::string> out;
  auto result = connection.Session().ExecuteForward(sql, {});
  std::vector<vb::Variant> values;
  while (result->Fetch(values)) {
    std::string row;
    for (size_t i = 0; i < columns; ++i)
      row += (i ? "|" : "") + (values[i].isNull() ? std::string("<null>") : vb::CStr(values[i]));
    out.push_back(row);
  }
  return out;
}

// A forward read of a server's rows comes in blocks of bound buffers; its
// values are those of the value-by-value read, which a column that cannot
// be bound (a decimal) forces on the whole result. Rows over several
// blocks and a last part block, NULLs in every column, dates with fractions.
TEST_P(OdbcProvider, ForwardReadInBlocksGivesTheValuesOfTheReadValueByValue) {
  auto connection = Open();
  try {
    connection->Execute("DROP TABLE t_provider_forward", nullptr, adExecuteNoRecords);
  } catch (const fdk::Error&) {}
  connection->Execute(
      "CREATE TABLE t_provider_forward (id INTEGER PRIMARY KEY, t VARCHAR(12), d DOUBLE PRECISION, s TIMESTAMP, "
      "n INTEGER)",
      nullptr, adExecuteNoRecords);
  for (int first = 1; first <= 1100; first += 100) {
    std::string values;
    for (int id = first; id < first + 100; ++id) {
      const std::string n = std::to_string(id);
      const std::string stamp = "'2001-05-17 08:30:" + std::to_string(10 + id % 50) + (id % 3 ? ".250'" : "'");
      values += (values.empty() ? "(" : ", (") + n + ", " +
                (id % 97 == 0 ? std::string("NULL, NULL, NULL, NULL)")
                              : "'row " + n + "', " + n + " * 0.125, " + stamp + ", " + n + " * 7)");
    }
    connection->Execute("INSERT INTO t_provider_forward VALUES " + values, nullptr, adExecuteNoRecords);
  }
  const std::string columns = "id, t, d, s, n";
  const auto inBlocks = ForwardRows(*connection, "SELECT " + columns + " FROM t_provider_forward ORDER BY id", 5);
  const auto byValue = ForwardRows(
      *connection, "SELECT " + columns + ", CAST(1.5 AS DECIMAL(5, 2)) FROM t_provider_forward ORDER BY id", 5);
  ASSERT_EQ(inBlocks.size(), 1100u);
  EXPECT_EQ(inBlocks, byValue);
  EXPECT_EQ(inBlocks[96], "97|<null>|<null>|<null>|<null>");
  // A failure of the server reaches the reader as the provider's error,
  // whichever block it comes with (PostgreSQL fails a division by zero,
  // the others give NULL).
  if (GetParam() == OdbcDb::Pg) {
    std::vector<vb::Variant> row;
    EXPECT_THROW(
        {
          auto failing = connection->Session().ExecuteForward(
              "SELECT id, 1 / (id - 1100) FROM t_provider_forward ORDER BY id", {});
          while (failing->Fetch(row)) {}
        },
        ProviderError);
  }
  // A result left part-way, and one whose connection closes under it.
  std::vector<vb::Variant> values;
  {
    auto part = connection->Session().ExecuteForward("SELECT " + columns + " FROM t_provider_forward", {});
    ASSERT_TRUE(part->Fetch(values));
  }
  EXPECT_EQ(ForwardRows(*connection, "SELECT count(*) FROM t_provider_forward", 1), std::vector<std::string>{"1100"});
  auto open = connection->Session().ExecuteForward("SELECT " + columns + " FROM t_provider_forward", {});
  ASSERT_TRUE(open->Fetch(values));
  connection->Close();
  open.reset();
  Open()->Execute("DROP TABLE t_provider_forward", nullptr, adExecuteNoRecords);
}

TEST(OdbcProviderUnsigned, BigIntegersAboveTheSignedRangeReadAndWriteWhole) {
  fdtest::ScratchDir dir;
  FD_REQUIRE_ODBC(text, OdbcDb::Maria, dir / "unused.db");
  auto connection = Connection::Create();
  connection->Open(text);
  connection->Execute("DROP TABLE IF EXISTS t_provider_unsigned", nullptr, adExecuteNoRecords);
  connection->Execute("CREATE TABLE t_provider_unsigned (id INTEGER PRIMARY KEY, v BIGINT UNSIGNED)", nullptr,
                      adExecuteNoRecords);
  connection->Execute(
      "INSERT INTO t_provider_unsigned VALUES (1, 18446744073709551615), (2, 9223372036854775808), "
      "(3, 9223372036854775807), (4, 0), (5, NULL)",
      nullptr, adExecuteNoRecords);
  auto command = Command::Create();
  command->SetActiveConnection(connection);
  command->SetCommandText("INSERT INTO t_provider_unsigned VALUES (?, ?)");
  command->Parameters().Append(command->CreateParameter("id", adInteger, adParamInput, 0, vb::Variant(int32_t{6})));
  command->Parameters().Append(
      command->CreateParameter("v", adUnsignedBigInt, adParamInput, 0, vb::Variant("18446744073709551614")));
  command->Execute(nullptr, adExecuteNoRecords);

  auto rs = connection->Execute("SELECT v FROM t_provider_unsigned ORDER BY id");
  EXPECT_EQ(rs->Fields().Item(vb::Variant(int32_t{0})).Type(), adUnsignedBigInt);
  const struct {
    const char* text;
    bool whole;  // beyond the signed range: a Decimal
  } expected[] = {{"18446744073709551615", true},
                  {"9223372036854775808", true},
                  {"9223372036854775807", false},
                  {"0", false},
                  {nullptr, false},
                  {"18446744073709551614", true}};
  for (const auto& e : expected) {
    ASSERT_FALSE(rs->Eof());
    const vb::Variant v = (*rs)["v"];
    if (!e.text) {
      EXPECT_TRUE(v.isNull());
    } else {
      EXPECT_EQ(vb::CStr(v), e.text);
      EXPECT_EQ(v.type() == vb::VarType::Decimal, e.whole) << e.text;
    }
    rs->MoveNext();
  }
  EXPECT_TRUE(rs->Eof());
  connection->Execute("DROP TABLE t_provider_unsigned", nullptr, adExecuteNoRecords);
}

INSTANTIATE_TEST_SUITE_P(Drivers, OdbcBatch, ::testing::Values(OdbcDb::Sqlite, OdbcDb::Pg, OdbcDb::Maria),
                         [](const auto& info) { return std::string(fdtest::NameOf(info.param)); });
INSTANTIATE_TEST_SUITE_P(Drivers, OdbcProvider, ::testing::Values(OdbcDb::Sqlite, OdbcDb::Pg, OdbcDb::Maria),
                         [](const auto& info) { return std::string(fdtest::NameOf(info.param)); });

}  // namespace
