// Statements against real drivers: preparing, describing, catalog commands,
// execution and parameter arrays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "engine_fixtures.h"
#include "engine_state.h"
#include "vorx.h"

namespace {

const std::string kPa = enginetest::Unique("vorx_pa");

using enginetest::Connection;
using enginetest::Exec;
using enginetest::Rows;
using enginetest::Scalar;

class SqliteStatements : public ::testing::Test {
 protected:
  void SetUp() override {
    enginetest::MakeSqliteFile(dir / "s.db",
                               "create table orders (id integer primary key, name varchar(20), amount double, "
                               "placed datetime);"
                               "create table three (a integer, b integer, c integer);"
                               "create view big_orders as select * from orders where amount > 10;"
                               "insert into orders values (1, 'a?b', 5.5, '2001-05-17 08:30:00');");
    connection = Connection(OpenDatabase((dir / "s.db").c_str()));
    ASSERT_GE(connection.get(), 0);
  }
  const vorx::ParamArrayInfo* Params(int32_t q) {
    return vorx::State().connections[connection.get()]->queries()[q]->params().get();
  }
  fdtest::ScratchDir dir;
  Connection connection;
};

TEST_F(SqliteStatements, MarkerInsideQuotesIsNoParameter) {
  int32_t q = MakeSQL(connection, "select name from orders where name = 'a?b'");
  ASSERT_GE(q, 0);
  EXPECT_EQ(Params(q), nullptr);
  EXPECT_EQ(Execute(connection, q, -1), 0);
  EXPECT_EQ(HasResult(connection, q), 1);
  EXPECT_EQ(FreeSQL(connection, q), 0);
  EXPECT_EQ(FreeSQL(connection, q), -1);
  // The freed query's error text is gone with it.
  char buffer[32];
  char* p = buffer;
  EXPECT_EQ(GetLastErrorMsg(connection, q, -5, &p, sizeof(buffer)), -1);
}

TEST_F(SqliteStatements, ParametersAreDescribedFromTheTable) {
  int32_t q = MakeSQL(connection, "insert into orders (id, amount) values (?, ?)");
  ASSERT_GE(q, 0) << enginetest::DriverError(connection);
  const auto* info = Params(q);
  ASSERT_NE(info, nullptr);
  ASSERT_EQ(info->bindings.size(), 2u);
  EXPECT_EQ(info->bindings[0].description.name, "id");
  EXPECT_EQ(info->bindings[1].description.name, "amount");
  EXPECT_EQ(info->bindings[1].description.sqlType, SQL_DOUBLE);
  FreeSQL(connection, q);

  q = MakeSQL(connection, "update orders set name = ?, amount=? where id=?");
  ASSERT_GE(q, 0);
  ASSERT_EQ(Params(q)->bindings.size(), 3u);
  EXPECT_EQ(Params(q)->bindings[2].description.name, "id");
  FreeSQL(connection, q);

  // Two markers but three columns described.
  EXPECT_EQ(MakeSQL(connection, "insert into three values (?, ?)"), -16);
  EXPECT_EQ(enginetest::Message(-16), "Bad parameter count.");
  // A marker without a column before it is described by the driver.
  q = MakeSQL(connection, "update orders set amount = amount + ? where id = ?");
  ASSERT_GE(q, 0) << enginetest::DriverError(connection);
  EXPECT_EQ(Params(q)->bindings.size(), 2u);
  FreeSQL(connection, q);
  // A describing statement that fails is a driver error.
  EXPECT_EQ(MakeSQL(connection, "insert into missing_table (a) values (?)"), -5);
  EXPECT_NE(enginetest::DriverError(connection).find("missing_table"), std::string::npos);
}

TEST_F(SqliteStatements, CatalogCommands) {
  auto names = [&](const std::string& command, int column) {
    std::vector<std::string> out;
    for (const auto& row : Rows(connection, command)) {
      size_t start = 0;
      for (int i = 1; i < column; ++i) start = row.find('|', start) + 1;
      out.push_back(row.substr(start, row.find('|', start) - start));
    }
    return out;
  };
  auto all = names("SQLTables(ALL)", 3);
  EXPECT_NE(std::find(all.begin(), all.end(), "orders"), all.end());
  EXPECT_NE(std::find(all.begin(), all.end(), "big_orders"), all.end());
  EXPECT_EQ(names("SQLTables(VIEW)", 3), std::vector<std::string>{"big_orders"});
  EXPECT_EQ(names("SQLPrimaryKey(orders)", 4), std::vector<std::string>{"id"});
  // An unknown word is refused with a clear text.
  int32_t q = MakeSQL(connection, "SQLPrimaryKeys(orders)");
  ASSERT_GE(q, 0);
  EXPECT_EQ(Execute(connection, q, -1), -5);
  EXPECT_NE(enginetest::DriverError(connection, q).find("SQLPrimaryKeys"), std::string::npos);
  FreeSQL(connection, q);
}

TEST_F(SqliteStatements, ExecuteChecksRowsAndBindings) {
  int32_t q = MakeSQL(connection, "insert into three (a, b) values (?, ?)");
  ASSERT_GE(q, 0);
  int32_t a[3] = {1, 2, 3};
  int32_t b[3] = {4, 5, 6};
  int64_t ia[3] = {0, 0, 0};
  int64_t ib[3] = {0, 0, 0};
  EXPECT_EQ(Execute(connection, q, -1), -13);
  ASSERT_EQ(BindParamArray(connection, q, 1, "long", a, ia, 3, 4), 0);
  EXPECT_EQ(BindParamArray(connection, q, 1, "long", a, ia, 3, 4), -15);   // bound already
  EXPECT_EQ(BindParamArray(connection, q, 3, "long", a, ia, 3, 4), -15);   // no third parameter
  EXPECT_EQ(BindParamArray(connection, q, 2, "float", b, ib, 3, 4), -15);  // unknown type name
  EXPECT_EQ(BindParamArray(connection, q, 2, "long", b, ib, 4, 4), -1);    // other row count
  EXPECT_EQ(Execute(connection, q, -1), -13);
  ASSERT_EQ(BindParamArray(connection, q, 2, "long", b, ib, 3, 4), 0);
  EXPECT_EQ(Execute(connection, q, 0), -11);
  EXPECT_EQ(Execute(connection, q, -2), -11);
  EXPECT_EQ(Execute(connection, q, 4), -14);
  EXPECT_EQ(Execute(connection, q, -1), 3);
  int16_t failed[4] = {-1, -1, -1, -1};
  EXPECT_EQ(GetActionStatus(connection, q, failed, nullptr), 0);
  EXPECT_EQ(Scalar(connection, "select group_concat(a || ':' || b) from three"), "1:4,2:5,3:6");
  FreeSQL(connection, q);
  // A query without parameter arrays has no action status.
  q = MakeSQL(connection, "select 1");
  EXPECT_EQ(GetActionStatus(connection, q, failed, nullptr), -15);
  EXPECT_EQ(BindParamArray(connection, q, 1, "long", a, ia, 3, 4), -15);
  FreeSQL(connection, q);
}

// Failed rows are told by 16-bit numbers: an array holds at most 32,767
// rows, and the numbers of its last rows come back whole.
TEST_F(SqliteStatements, ArraysUpToTheLargestRowNumber) {
  Exec(connection, "create table wide (id integer primary key)");
  int32_t q = MakeSQL(connection, "insert into wide (id) values (?)");
  ASSERT_GE(q, 0);
  std::vector<int32_t> ids(VORX_MAX_ARRAY_ROWS + 1);
  std::vector<int64_t> ind(ids.size(), 0);
  for (size_t r = 0; r < ids.size(); ++r) ids[r] = static_cast<int32_t>(r);
  EXPECT_EQ(BindParamArray(connection, q, 1, "long", ids.data(), ind.data(), 32768, 4), -11);
  ASSERT_EQ(BindParamArray(connection, q, 1, "long", ids.data(), ind.data(), 32767, 4), 0);
  EXPECT_EQ(Execute(connection, q, -1), 32767);
  std::vector<int16_t> failed(32767, -1);
  EXPECT_EQ(GetActionStatus(connection, q, failed.data(), nullptr), 0);
  // The same rows again: every row's key is taken, the array is undone as a
  // whole, and row 30,001 and the last row are told by their numbers.
  EXPECT_EQ(Execute(connection, q, -1), -5);
  ASSERT_EQ(GetActionStatus(connection, q, failed.data(), nullptr), 32767);
  EXPECT_EQ(failed[30001], 30001);
  EXPECT_EQ(failed[32766], 32766);
  EXPECT_TRUE(std::is_sorted(failed.begin(), failed.end()));
  EXPECT_EQ(Scalar(connection, "select count(*) from wide"), "32767");
  FreeSQL(connection, q);
}

TEST_F(SqliteStatements, LargeUpdateCountsEveryRow) {
  Exec(connection, "create table many (n integer)");
  Exec(connection,
       "insert into many with recursive c(n) as (select 1 union all select n + 1 from c where n < 40000) "
       "select n from c");
  int32_t q = MakeSQL(connection, "update many set n = n + 1");
  ASSERT_GE(q, 0);
  EXPECT_EQ(Execute(connection, q, -1), 40000);
  FreeSQL(connection, q);
  EXPECT_EQ(ExecuteDirect(connection, "delete from many where n > 20001"), 20000);
  // A change that matches no row is 0 rows, not an error.
  int32_t none = MakeSQL(connection, "update many set n = 0 where n < 0");
  EXPECT_EQ(Execute(connection, none, -1), 0);
  FreeSQL(connection, none);
  EXPECT_EQ(ExecuteDirect(connection, "delete from many where n < 0"), 0);
  // A prepared statement runs again with fresh results.
  q = MakeSQL(connection, "select count(*) from many");
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(Execute(connection, q, -1), 0);
    std::string path(4096, '\0');
    int32_t affected = 0;
    ASSERT_EQ(NextResult(connection, q, path.data(), &affected), 1) << round;
    ASSERT_EQ(NextRecord(connection, q), 1);
    char value[32];
    ASSERT_EQ(GetFieldByIndex(connection, q, 1, value, sizeof(value)), 1);
    EXPECT_STREQ(value, "20000");
  }
  FreeSQL(connection, q);
}

TEST_F(SqliteStatements, FiftyQueriesPerConnection) {
  std::vector<int32_t> queries;
  for (int i = 0; i < 50; ++i) {
    queries.push_back(MakeSQL(connection, "select 1"));
    ASSERT_EQ(queries.back(), i);
  }
  EXPECT_EQ(MakeSQL(connection, "select 1"), -1);
  // Closing the connection frees its queries too.
}

// Parameter arrays on every driver, with a row that violates the key.
TEST(ParameterArrays, FailingRowOnEveryDriver) {
  std::vector<enginetest::Target> targets = enginetest::ServerTargets();
  if (auto sqlite = fdtest::Env("FD_TEST_SQLITE_DSN")) targets.push_back({"sqlite", "dsn=" + *sqlite});
  if (targets.empty()) GTEST_SKIP() << "no data sources";
  for (const auto& target : targets) {
    SCOPED_TRACE(target.name);
    Connection c(OpenDatabase(target.text.c_str()));
    ASSERT_GE(c.get(), 0);
    ExecuteDirect(c, "drop table if exists " + kPa);
    Exec(c, "create table " + kPa +
                " (id integer primary key, name varchar(20), amount double precision, stamp timestamp, "
                "big bigint, small smallint)");
    Exec(c, "insert into " + kPa + " (id) values (3)");
    int32_t q = MakeSQL(c, "insert into " + kPa + " (id, name, amount, stamp, big, small) values (?, ?, ?, ?, ?, ?)");
    ASSERT_GE(q, 0) << enginetest::DriverError(c);
    constexpr int kRows = 4;
    int32_t ids[kRows] = {1, 2, 4, 5};
    char names[kRows][8] = {"one", "two", "four", ""};
    char* namePointer = &names[0][0];
    double amounts[kRows] = {1.5, 2.25, 0.1, -7};
    SQL_TIMESTAMP_STRUCT stamps[kRows] = {};
    for (auto& s : stamps) s = SQL_TIMESTAMP_STRUCT{2001, 5, 17, 8, 30, 0, 0};
    int64_t bigs[kRows] = {1, 2, 9000000000LL, 4};
    int16_t smalls[kRows] = {1, 2, 3, 4};
    int64_t ind[6][kRows] = {};
    for (int r = 0; r < kRows; ++r) ind[1][r] = SQL_NTS;
    ind[2][3] = SQL_NULL_DATA;
    ASSERT_EQ(BindParamArray(c, q, 1, "long", ids, ind[0], kRows, 4), 0);
    ASSERT_EQ(BindParamArray(c, q, 2, "char", &namePointer, ind[1], kRows, 8), 0);
    ASSERT_EQ(BindParamArray(c, q, 3, "double", amounts, ind[2], kRows, 8), 0);
    ASSERT_EQ(BindParamArray(c, q, 4, "timestamp", stamps, ind[3], kRows, 16), 0);
    ASSERT_EQ(BindParamArray(c, q, 5, "bigint", bigs, ind[4], kRows, 8), 0);
    ASSERT_EQ(BindParamArray(c, q, 6, "integer", smalls, ind[5], kRows, 2), 0);
    // The row count of an array is the driver's: PostgreSQL counts the last row only.
    EXPECT_GT(Execute(c, q, -1), 0) << enginetest::DriverError(c, q);
    EXPECT_EQ(
        Rows(c, "select id, name, amount, big, small from " + kPa + " where id <> 3 order by id"),
        (std::vector<std::string>{"1|one|1.5|1|1", "2|two|2.25|2|2", "4|four|0.1|9000000000|3", "5||<null>|4|4"}));
    int16_t failed[8] = {};
    EXPECT_EQ(GetActionStatus(c, q, failed, nullptr), 0);

    // Again with id 3 in the second row: the key is taken.
    Exec(c, "delete from " + kPa + " where id <> 3");
    ids[1] = 3;
    EXPECT_EQ(Execute(c, q, -1), -5);
    EXPECT_FALSE(enginetest::DriverError(c, q).empty());
    int32_t count = GetActionStatus(c, q, failed, nullptr);
    const std::string held = Scalar(c, "select count(*) from " + kPa);
    // All or nothing on every driver (SQLite's stop at the failing row is
    // undone), and every row of the array is reported failed.
    EXPECT_EQ(held, "1");
    EXPECT_EQ(count, 4);
    EXPECT_EQ(failed[0], 0);
    EXPECT_EQ(failed[3], 3);
    // The capacity bounds what is written.
    int16_t one[2] = {-9, -9};
    const int32_t capacity = 1;
    EXPECT_EQ(GetActionStatus(c, q, one, &capacity), count);
    EXPECT_EQ(one[1], -9);
    FreeSQL(c, q);
    Exec(c, "drop table " + kPa);
  }
}

TEST(MultipleResults, SecondResultOnEveryDriver) {
  std::vector<enginetest::Target> targets = enginetest::ServerTargets();
  if (targets.empty()) GTEST_SKIP() << "no server data sources";
  for (const auto& target : targets) {
    SCOPED_TRACE(target.name);
    Connection c(OpenDatabase(target.text.c_str()));
    ASSERT_GE(c.get(), 0);
    EXPECT_TRUE(vorx::State().connections[c.get()]->multipleResults());
  }
}

}  // namespace

namespace {

// Inside the caller's transaction a failed array leaves the transaction
// alive, holding exactly the rows not reported failed, and the caller's own
// work commits with it. The engine's savepoint around an array of a driver
// that stops at the failing row is let go again (MariaDB knows no RELEASE
// without the word SAVEPOINT).
TEST(ParameterArrays, FailedArrayInsideTheCallersTransaction) {
  std::vector<enginetest::Target> targets = enginetest::ServerTargets();
  if (auto sqlite = fdtest::Env("FD_TEST_SQLITE_DSN")) targets.push_back({"sqlite", "dsn=" + *sqlite});
  if (targets.empty()) GTEST_SKIP() << "no data sources";
  for (const auto& target : targets) {
    for (bool stopsAtFailure : {false, true}) {
      if (stopsAtFailure && target.name != "mariadb") continue;
      SCOPED_TRACE(target.name + (stopsAtFailure ? " as a driver that stops at the failing row" : ""));
      Connection c(OpenDatabase(target.text.c_str()));
      ASSERT_GE(c.get(), 0);
      vorx::OdbcConnection& connection = *vorx::State().connections[c.get()];
      if (stopsAtFailure) connection.SetDriverNamesForTest(target.name, "libsqlite3odbc.so");
      ASSERT_EQ(connection.traits().arrayStopsAtFailure, stopsAtFailure || target.name == "sqlite");
      ExecuteDirect(c, "drop table if exists " + kPa);
      Exec(c, "create table " + kPa + " (id integer primary key)");
      Exec(c, "insert into " + kPa + " (id) values (3)");
      int32_t q = MakeSQL(c, "insert into " + kPa + " (id) values (?)");
      ASSERT_GE(q, 0) << enginetest::DriverError(c);
      int32_t ids[4] = {1, 3, 4, 5};
      int64_t ind[4] = {};
      ASSERT_EQ(BindParamArray(c, q, 1, "long", ids, ind, 4, 4), 0);
      ASSERT_EQ(BeginTrans(c), 0);
      Exec(c, "insert into " + kPa + " (id) values (100)");
      EXPECT_EQ(Execute(c, q, -1), -5);
      int16_t failed[4] = {-1, -1, -1, -1};
      const int32_t count = GetActionStatus(c, q, failed, nullptr);
      ASSERT_GE(count, 1);
      std::vector<std::string> expected{"3", "100"};
      for (int r = 0; r < 4; ++r) {
        if (std::find(failed, failed + count, r) == failed + count) expected.push_back(std::to_string(ids[r]));
      }
      // Then the same array without the bad row.
      ids[1] = 2;
      EXPECT_GT(Execute(c, q, -1), 0) << enginetest::DriverError(c, q);
      EXPECT_EQ(GetActionStatus(c, q, failed, nullptr), 0);
      for (int id : {1, 2, 4, 5}) {
        if (std::find(expected.begin(), expected.end(), std::to_string(id)) == expected.end())
          expected.push_back(std::to_string(id));
      }
      if (connection.traits().arrayStopsAtFailure) {
        EXPECT_EQ(ExecuteDirect(c, "rollback to savepoint vorx_array"), -5) << "the savepoint was kept";
      }
      EXPECT_EQ(CommitTrans(c), 0) << enginetest::DriverError(c);
      std::sort(expected.begin(), expected.end());
      auto held = Rows(c, "select id from " + kPa);
      std::sort(held.begin(), held.end());
      EXPECT_EQ(held, expected);
      FreeSQL(c, q);
      Exec(c, "drop table " + kPa);
    }
  }
}

}  // namespace
