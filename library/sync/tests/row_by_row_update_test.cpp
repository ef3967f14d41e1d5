// The row-by-row update on real connections: the application-database
// engine over SQLite files, and the SQLite3 ODBC driver.

#include "fdk/sync/row_by_row_update.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ado/command.h"
#include "ado/connection.h"
#include "ado/recordset.h"
#include "appdb/ado_provider.h"
#include "appdb/database.h"
#include "fdk/foundation/errors.h"
#include "fdtest/fixtures.h"

namespace fdk {
namespace {

// Every test gets a new database file with three stock rows as the target and an empty counts
// table to read from.
class RowByRowUpdate : public ::testing::Test {
 protected:
  void SetUp() override {
    // The provider has to be in place before Open below, because it is what serves the Access
    // driver's connection string with a SQLite file.
    appdb::InstallAdoProvider();
    path = (dir / "stock.db").string();
    auto db = appdb::Database::Open(path, {.create = true});
    db->ExecuteSqlite("create table stock (id integer primary key, qty integer, note varchar(10))");
    db->ExecuteSqlite("insert into stock values (1, 10, 'a'), (2, 20, 'b'), (3, 30, 'c')");
    // Unlike stock, counts has no primary key, so a test can give the same id twice.
    db->ExecuteSqlite("create table counts (id integer, qty integer)");
    connection = ado::Connection::Create();
    connection->Open("Driver={Microsoft Access Driver (*.mdb)};DBQ=" + path);
  }

  std::vector<std::string> Stock() {
    std::vector<std::string> rows;
    // Sorted by id, so front() is the row with the lowest id and whole lists can be compared.
    auto rs = connection->Execute("select id, qty, note from stock order by id");
    for (; !rs->Eof(); rs->MoveNext()) {
      rows.push_back(vb::CStr(rs->Fields(vb::Variant(int32_t{0})).Value()) + "|" +
                     vb::CStr(rs->Fields(vb::Variant(int32_t{1})).Value()) + "|" +
                     vb::CStr(rs->Fields(vb::Variant(int32_t{2})).Value()));
    }
    return rows;
  }

  // Members are destroyed in reverse order, so the connection is released before the directory
  // that holds its file.
  fdtest::ScratchDir dir;
  std::string path;
  std::shared_ptr<ado::Connection> connection;
};

TEST_F(RowByRowUpdate, EachReadRowFeedsOneExecution) {
  connection->Execute("insert into counts values (2, 21)");
  connection->Execute("insert into counts values (3, 31)");
  connection->Execute("insert into counts values (9, 91)");
  // Values first, then the key, as the router builds them.
  int32_t changed = ApplyRowByRowUpdate(*connection, *connection, "select c.qty, 'x', c.id from counts c order by c.id",
                                        "update stock set qty=?, note=? where id=?");
  // Three rows are read, but id 9 is not in stock. The result adds up the rows changed by the
  // executions, not the rows read.
  EXPECT_EQ(changed, 2) << "the row without a match changes nothing";
  EXPECT_EQ(Stock(), (std::vector<std::string>{"1|10|a", "2|21|x", "3|31|x"}));
}

TEST_F(RowByRowUpdate, TwoReadRowsForOneTargetRowCountTwice) {
  connection->Execute("insert into counts values (1, 11)");
  connection->Execute("insert into counts values (1, 12)");
  // Both read rows change id 1, first to 11 and then to 12. The sort by qty fixes which write
  // comes last, and the count is 2 although one row was touched.
  EXPECT_EQ(ApplyRowByRowUpdate(*connection, *connection, "select qty, id from counts order by qty",
                                "update stock set qty=? where id=?"),
            2);
  EXPECT_EQ(Stock().front(), "1|12|a");
}

TEST_F(RowByRowUpdate, NoReadRowNeverPreparesTheWrite) {
  // The second text is not valid SQL and would raise an error if it were prepared, so a plain 0
  // shows that it was never used.
  EXPECT_EQ(ApplyRowByRowUpdate(*connection, *connection, "select qty, id from counts", "this is no statement ?"), 0);
}

TEST_F(RowByRowUpdate, TheReadAndTheWriteMayUseDifferentConnections) {
  FD_REQUIRE_ENV(sqliteDsn, "FD_TEST_SQLITE_DSN");
  FD_REQUIRE_ENV(sqliteDb, "FD_TEST_SQLITE_DB");
  // The database is shared with other tests, so the process id keeps parallel runs from using the
  // same table.
  const std::string table = "fp_rbr_" + std::to_string(getpid());
  {
    // The block ends this handle's life before the ODBC connection reads the table.
    auto db = appdb::Database::Open(sqliteDb, {.create = true});
    db->ExecuteSqlite("drop table if exists " + table);
    db->ExecuteSqlite("create table " + table + " (id integer, qty integer)");
    db->ExecuteSqlite("insert into " + table + " values (1, 100), (3, 300)");
  }
  auto source = ado::Connection::Create();
  source->Open("DSN=" + sqliteDsn);
  EXPECT_EQ(
      ApplyRowByRowUpdate(*source, *connection, "select qty, id from " + table, "update stock set qty=? where id=?"),
      2);
  EXPECT_EQ(Stock(), (std::vector<std::string>{"1|100|a", "2|20|b", "3|300|c"}));
  // The shared database outlives the test, so its table is removed here.
  source->Execute("drop table " + table);
}

TEST_F(RowByRowUpdate, AFailureStopsWithTheRowsBeforeItWritten) {
  connection->Execute("insert into counts values (1, 11)");
  connection->Execute("insert into counts values (2, 22)");
  connection->Execute("insert into counts values (3, 33)");
  // The second row's new key collides with the third row's key.
  int32_t number = 0;
  try {
    // The first row moves id 1 to 11. The second tries to move id 2 to 3, which stock still holds,
    // and the primary key refuses it. The third, which would make 13 of 3, is not reached.
    ApplyRowByRowUpdate(*connection, *connection,
                        "select case when id = 2 then 3 else id + 10 end, id from counts order by id",
                        "update stock set id=? where id=?");
  } catch (const Error& e) {
    number = e.number();
  }
  EXPECT_NE(number, 0);
  // The moved row comes last because Stock sorts by id, and 11 is now the highest.
  EXPECT_EQ(Stock(), (std::vector<std::string>{"2|20|b", "3|30|c", "11|10|a"}))
      << "no transaction: the first row stays changed";
}

TEST_F(RowByRowUpdate, AReadOfMoreThanFiftyOneColumnsIsRefused) {
  connection->Execute("insert into counts values (1, 11)");
  std::string columns;
  // Builds c0 to c51, 52 columns and so one over the limit. Each has its own name, which leaves
  // the number of columns as the only thing wrong with the read.
  for (int i = 0; i < 52; ++i) columns += (i ? ", " : "") + std::string("qty as c") + std::to_string(i);
  int32_t number = 0;
  try {
    ApplyRowByRowUpdate(*connection, *connection, "select " + columns + " from counts", "update stock set qty=?");
  } catch (const Error& e) {
    number = e.number();
  }
  EXPECT_EQ(number, kRuntimeSubscriptOutOfRange);
  // The update has no WHERE and would set qty to 11 in every row, so the old 10 shows that the
  // refusal came before any write.
  EXPECT_EQ(Stock().front(), "1|10|a");
}

TEST(ParameterCount, CountsTheCommandsParameters) {
  ado::Command command;
  EXPECT_EQ(ParameterCount(command), 0);
  // The parameter is appended by hand, with no command text or connection, so the count comes from
  // the collection itself.
  command.Parameters().Append(command.CreateParameter("a", ado::adInteger, ado::adParamInput, 0));
  EXPECT_EQ(ParameterCount(command), 1);
}

}  // namespace
}  // namespace fdk
