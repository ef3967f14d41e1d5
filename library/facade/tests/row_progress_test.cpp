// Copies the library moves row by row itself report their progress to the
// program's callbacks, as the engine's transfers do: the total first,
// counts rising in steps, the exact count at the end.

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "fdk/foundation/progress_hook.h"
#include "paths_fixture.h"
#include "vb/variant.h"

namespace fdk::testing {
namespace {

std::vector<std::pair<int32_t, int32_t>>& Heard() {
  static std::vector<std::pair<int32_t, int32_t>> heard;
  return heard;
}

void Listen(int32_t count, int32_t phase) { Heard().emplace_back(count, phase); }

class RowProgressTest : public PathsFixture {
 protected:
  void SetUp() override {
    PathsFixture::SetUp();
    Heard().clear();
    AdviseProgress(&Listen);
  }
  void TearDown() override {
    UnadviseProgress(&Listen);
    PathsFixture::TearDown();
  }

  // A SQLite file's table of `rows` rows: its doubles and its long text
  // make a copy go row by row.
  void AddSource(int rows) {
    AddLiteAlias({"create table src (id integer not null, amount real, note text)",
                  "insert into src with recursive c(g) as (select 1 union all select g + 1 from c where g < " +
                      std::to_string(rows) + ") select g, g * 0.1, printf('note %d', g) from c"});
  }

  int64_t RowsOf(const std::string& table) { return vb::CLngLng(ferry->SQLReadOne("select count(*) from " + table)); }
};

TEST_F(RowProgressTest, ACopyReportsRisingCountsAndTheExactTotal) {
  constexpr int kRows = 2345;
  AddSource(kRows);
  AddLiteAlias({}, "dst");
  // Another SQLite file, the source's own file and a server.
  std::vector<std::pair<std::string, std::string>> targets = {{"dst", "[dst].copied"}, {"lite", "[lite].copied"}};
  if (auto dsn = fdtest::Env("FD_TEST_PG_DSN")) {
    AddServerAlias("pg", *dsn);
    const std::string table = Unique("row_progress");
    DropAtEnd(Connect(*dsn, true), table);
    targets.emplace_back("pg", "[pg]." + table);
  }
  for (const auto& [alias, table] : targets) {
    SCOPED_TRACE(alias);
    Heard().clear();
    std::string query = "select id, amount, note from [lite].src";
    ferry->CreateTableAs(table, query);
    EXPECT_EQ(RowsOf(table), kRows);
    const auto copied = Lines(ferry->SQLRead("select id, amount, note from " + table + " order by id"));
    ASSERT_EQ(copied.size(), static_cast<size_t>(kRows));
    EXPECT_EQ(copied, Lines(ferry->SQLRead(query + " order by id")));
    const auto heard = Heard();
    ASSERT_GE(heard.size(), 4u);
    EXPECT_EQ(heard.front(), std::make_pair(kRows, 1));
    EXPECT_EQ(heard.back(), std::make_pair(kRows, 3));
    int32_t last = 0;
    for (size_t i = 1; i + 1 < heard.size(); ++i) {
      EXPECT_EQ(heard[i].second, 2);
      EXPECT_GE(heard[i].first, last) << "count " << i;
      EXPECT_LE(heard[i].first, kRows);
      last = heard[i].first;
    }
    EXPECT_EQ(heard[heard.size() - 2].first, kRows);
    EXPECT_GE(heard.size(), 6u) << "the counts move in steps";
  }
}

TEST_F(RowProgressTest, ASmallCopyReportsNothing) {
  AddSource(500);
  AddLiteAlias({}, "dst");
  std::string query = "select id, amount, note from [lite].src";
  ferry->CreateTableAs("[dst].copied", query);
  EXPECT_EQ(RowsOf("[dst].copied"), 500);
  EXPECT_TRUE(Heard().empty());
}

// The engine's steps: a twentieth of the total, each at a 500th row.
TEST(RowProgressSteps, FollowTheEngines) {
  Heard().clear();
  AdviseProgress(&Listen);
  {
    RowProgress progress(1200);
    for (int64_t row = 1; row <= 1200; ++row) progress.Moved(row);
    progress.Finish(1200);
  }
  UnadviseProgress(&Listen);
  const std::vector<std::pair<int32_t, int32_t>> expected = {{1200, 1}, {500, 2}, {1000, 2}, {1200, 2}, {1200, 3}};
  EXPECT_EQ(Heard(), expected);
}

}  // namespace
}  // namespace fdk::testing
