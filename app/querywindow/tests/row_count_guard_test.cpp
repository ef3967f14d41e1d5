// The row-count guard on the fixture servers: its count statement counts
// the rows the statement returns, in each server's dialect, and a count a
// server refuses leaves the statement to run unguarded.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ado/recordset.h"
#include "alias_window_support.h"
#include "ferrydesk/foundation/safe_sql.h"

namespace ferrydesk {
namespace {

class RowCountGuard : public testing::AliasWindowTest {
 protected:
  // The table pair of both tests on the alias, dropped at the end.
  void MakeTables(const std::string& alias) {
    OnAlias(alias,
            {"create table rcg_a (a integer, b varchar(5))",
             "insert into rcg_a values (1, 'x'), (1, 'x'), (2, 'y'), (3, 'y'), (4, NULL)",
             "create table rcg_b (c integer, d varchar(5))", "insert into rcg_b values (1, 'x'), (5, 'z')"},
            {"drop table rcg_a", "drop table rcg_b"});
  }
  static int32_t Count(const std::string& statement) {
    std::string count = SafeSQL::Decide(statement).countStatement;
    return vb::CLng(TheProgram().Man().SQLReadOne(count));
  }
  static int32_t RowsOf(const fdk::CollectionPtr& results) {
    return results ? results->Item(vb::Variant(1)).objectAs<ado::Recordset>()->RecordCount() : -1;
  }
  static int32_t Read(const std::string& statement) {
    std::string text = statement;
    return TheProgram().Man().SQLRead(text)->RecordCount();
  }
  static int32_t Guarded(const std::string& statement) {
    std::string text = statement;
    return RowsOf(SafeSQL::RunSql(nullptr, text, TheProgram().Man(), nullptr));
  }
};

TEST_F(RowCountGuard, TheCountIsTheNumberOfRowsReturnedOnEveryServer) {
  const std::vector<std::string> bodies = {
      "select a, b from rcg_a union select c, d from rcg_b",
      "select a, b from rcg_a union all select c, d from rcg_b",
      "select distinct b from rcg_a",
      "select b from rcg_a group by b",
      "select a from rcg_a order by a desc",
      "select a from rcg_a order by a limit 2",
      "select a from rcg_a where b in (select d from rcg_b) order by a",
      "with pairs as (select a, b from rcg_a) select distinct a from pairs order by a",
  };
  int servers = 0;
  for (const char* dsn : {"FD_TEST_PG_DSN", "FD_TEST_MARIADB_DSN"}) {
    if (!AddServerAlias(dsn)) continue;
    ++servers;
    const std::string alias = *fdtest::Env(dsn);
    MakeTables(alias);
    for (const std::string& body : bodies) {
      const std::string statement = alias + ": " + body;
      SCOPED_TRACE(statement);
      ASSERT_EQ(SafeSQL::Decide(statement).route, SafeSQL::Decision::Route::CountFirst);
      const int32_t rows = Read(statement);
      EXPECT_EQ(Count(statement), rows);
      EXPECT_EQ(Guarded(statement), rows);
    }
  }
  if (servers == 0) GTEST_SKIP() << "no server fixture";
  EXPECT_TRUE(desktop->Prompts().empty()) << desktop->Prompts().front();
}

// MariaDB refuses a derived table with two columns of one name; the
// statement itself is valid and runs without the guard.
TEST_F(RowCountGuard, AStatementWhoseCountFailsRunsUnguarded) {
  if (!AddServerAlias("FD_TEST_MARIADB_DSN")) GTEST_SKIP() << "no MariaDB fixture";
  const std::string alias = *fdtest::Env("FD_TEST_MARIADB_DSN");
  MakeTables(alias);
  const std::string statement = alias + ": select a, a from rcg_a";
  EXPECT_NE(testing::ErrorNumberOf([&] { Count(statement); }), 0);
  EXPECT_EQ(Guarded(statement), 5);
  EXPECT_TRUE(desktop->Prompts().empty()) << desktop->Prompts().front();
}

}  // namespace
}  // namespace ferrydesk
