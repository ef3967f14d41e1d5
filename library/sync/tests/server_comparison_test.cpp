// Two tables of one PostgreSQL database paired on the server give the work
// tables of the merge that reads each side alone, row for row; a pair the
// server cannot pair exactly is left to that merge, with nothing written.

#include "fdk/sync/server_comparison.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "fdk/foundation/errors.h"
#include "fdk/sync/merge_comparison.h"
#include "fdk/sync/work_tables.h"
#include "sync_fixture.h"

namespace fdk::testing {
namespace {

using fdtest::ErrorOf;

constexpr const char* kColumns =
    "k integer primary key, name varchar(12), pad char(4), amount double precision, stamp timestamp, "
    "price numeric, flag boolean, tag uuid, maybe integer";
constexpr const char* kColumnList = "(k*, name, pad, amount, stamp, price, flag, tag, maybe)";

// Values the server calls identical or not and the merge's rule equal or
// not: blanks at a text's end (equal to the merge), case, floats' signed
// zeros, NaN and a last-digit change, microseconds, numeric scale, NULLs;
// rows of one side.
const Texts kSource = {
    "(1, 'same', 'ab', 0.5, '2026-01-01 10:00:00.000001', 1.5, true, 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11', 1)",
    "(2, 'blank ', 'ab', 0.5, '2026-01-01 10:00:00', 1.5, true, NULL, 2)",
    "(3, 'Case', 'ab', 0.5, '2026-01-01 10:00:00', 1.5, true, NULL, 3)",
    "(4, 'zero', 'ab', 0.0, '2026-01-01 10:00:00', 1.5, true, NULL, 4)",
    "(5, 'nan', 'ab', 'NaN', '2026-01-01 10:00:00', 1.5, true, NULL, 5)",
    "(6, 'digit', 'ab', 0.30000000000000004, '2026-01-01 10:00:00', 1.5, true, NULL, 6)",
    "(7, 'micro', 'ab', 0.5, '2026-01-01 10:00:00.123456', 1.5, true, NULL, 7)",
    "(8, 'scale', 'ab', 0.5, '2026-01-01 10:00:00', 1.5, true, NULL, 8)",
    "(9, 'null', 'ab', 0.5, '2026-01-01 10:00:00', 1.5, true, NULL, NULL)",
    "(10, 'bytes', 'ab', 0.5, '2026-01-01 10:00:00', 1.5, false, 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11', 10)",
    "(11, 'source only', 'ab', 0.5, '2026-01-01 10:00:00', 1.5, true, NULL, 11)",
};
const Texts kTarget = {
    "(1, 'same', 'ab', 0.5, '2026-01-01 10:00:00.000001', 1.5, true, 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11', 1)",
    "(2, 'blank', 'ab', 0.5, '2026-01-01 10:00:00', 1.5, true, NULL, 2)",
    "(3, 'case', 'ab', 0.5, '2026-01-01 10:00:00', 1.5, true, NULL, 3)",
    "(4, 'zero', 'ab', -0.0, '2026-01-01 10:00:00', 1.5, true, NULL, 4)",
    "(5, 'nan', 'ab', 'NaN', '2026-01-01 10:00:00', 1.5, true, NULL, 5)",
    "(6, 'digit', 'ab', 0.3, '2026-01-01 10:00:00', 1.5, true, NULL, 6)",
    "(7, 'micro', 'ab', 0.5, '2026-01-01 10:00:00.123457', 1.5, true, NULL, 7)",
    "(8, 'scale', 'ab', 0.5, '2026-01-01 10:00:00', 1.50, true, NULL, 8)",
    "(9, 'null', 'ab', 0.5, '2026-01-01 10:00:00', 1.5, true, NULL, 9)",
    "(10, 'bytes', 'ab', 0.5, '2026-01-01 10:00:00', 1.5, false, 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a12', 10)",
    "(12, 'target only', 'ab', 0.5, '2026-01-01 10:00:00', 1.5, true, NULL, 12)",
};

// Task types whose sets the server can fill: CompareData's, a transfer's
// and ClearData 8's.
constexpr int32_t kMasksOf[] = {448, 3, 8};

class ServerPairing : public SyncFixture {
 protected:
  void SetUp() override {
    SyncFixture::SetUp();
    if (!Available(Db::Pg)) GTEST_SKIP() << "fixture servers not running";
  }
  void TearDown() override {
    unsetenv("FERRYDESK_SERVER_COMPARE");
    SyncFixture::TearDown();
  }
  // Every work table of the mask, its rows sorted, by name.
  std::vector<Texts> Sets(int32_t mask) {
    std::vector<Texts> sets;
    for (int i = 0; i < 9; ++i) {
      if (HasBit(mask, 1 << i)) sets.push_back(Rows(std::string(WorkTableName(1 << i))));
    }
    return sets;
  }
  std::vector<Texts> MergedAlone(const SpecPair& pair, int32_t mask) {
    setenv("FERRYDESK_SERVER_COMPARE", "0", 1);
    DropWorkTables(*ferry);
    MergeCompare(*ferry, pair, mask);
    unsetenv("FERRYDESK_SERVER_COMPARE");
    return Sets(mask);
  }
  std::string Table(const std::string& alias, const std::string& columns, const Texts& rows, const std::string& base) {
    return MakeTable(Db::Pg, alias, columns, rows, base);
  }
};

TEST_F(ServerPairing, FillsTheSetsOfTheMergeThatReadsEachSideAlone) {
  const std::string source = Table("pga", kColumns, kSource, "src");
  const std::string target = Table("pgb", kColumns, kTarget, "dst");
  const SpecPair pair = Parse(source + kColumnList, target + kColumnList);
  for (const int32_t taskType : kMasksOf) {
    SCOPED_TRACE(taskType);
    const int32_t mask = TaskTypeToMask(taskType);
    const std::vector<Texts> alone = MergedAlone(pair, mask);
    DropWorkTables(*ferry);
    ASSERT_TRUE(MergeCompareOnServer(*ferry, pair, mask));
    EXPECT_EQ(Sets(mask), alone);
  }
  // The merge's rule, seen through CompareData's sets: keys 2 (end blanks),
  // 4 (signed zeros), 5 (NaN), 6 (a last digit) and 8 (numeric scale) are
  // equal; 3 (case), 7 (a microsecond), 9 (a NULL) and 10 differ.
  DropWorkTables(*ferry);
  ASSERT_TRUE(MergeCompareOnServer(*ferry, pair, TaskTypeToMask(448)));
  EXPECT_EQ(FirstColumn("SourceUnlikeAll"), (Texts{"10", "3", "7", "9"}));
  EXPECT_EQ(FirstColumn("SourceExtraKey"), (Texts{"11"}));
  EXPECT_EQ(FirstColumn("TargetExtraKey"), (Texts{"12"}));
}

TEST_F(ServerPairing, TextKeysPairByTheirBytesAndNullKeysInNoSet) {
  // No primary key: a unique index on the key, which allows NULL keys.
  const std::string columns = "k varchar(8), v integer";
  const Texts sourceRows = {"('a', 1)", "('A', 2)", "('b ', 3)", "('é', 4)", "(NULL, 5)", "(NULL, 6)"};
  const Texts targetRows = {"('a', 1)", "('A', 9)", "('b', 3)", "('É', 4)", "(NULL, 5)"};
  const std::string source = Table("pga", columns, sourceRows, "tsrc");
  const std::string target = Table("pgb", columns, targetRows, "tdst");
  for (const auto& table : {source, target}) {
    const std::string bare = table.substr(table.find("].") + 2);
    Connection(Db::Pg)->Execute("create unique index on " + bare + " (k)");
  }
  const SpecPair pair = Parse(source + "(k*, v)", target + "(k*, v)");
  const int32_t mask = TaskTypeToMask(448);
  const std::vector<Texts> alone = MergedAlone(pair, mask);
  DropWorkTables(*ferry);
  ASSERT_TRUE(MergeCompareOnServer(*ferry, pair, mask));
  EXPECT_EQ(Sets(mask), alone);
  EXPECT_EQ(FirstColumn("SourceExtraKey"), (Texts{"b ", "é"}));
  EXPECT_EQ(FirstColumn("TargetExtraKey"), (Texts{"b", "É"}));
  EXPECT_EQ(FirstColumn("SourceUnlikeAll"), (Texts{"A"}));
}

TEST_F(ServerPairing, PairsItCannotProveExactAreLeftToTheMerge) {
  struct Case {
    const char* name;
    const char* sourceColumns;
    const char* targetColumns;
    const char* columnList;
    int32_t taskType;
    const char* setUp;  // run on the target table, "%" its name
    const char* sourceRow = "(1, 1)";
    const char* targetRow = "(1, 2)";
  };
  const Case cases[] = {
      {"no unique key", "k integer, v integer", "k integer, v integer", "(k*, v)", 448, ""},
      {"a unique index over more than the key", "k integer, v integer, unique (k, v)",
       "k integer primary key, v integer", "(k*, v)", 448, ""},
      {"one column of two types", "k integer primary key, v integer", "k integer primary key, v bigint", "(k*, v)", 448,
       ""},
      {"a key of a type ordered otherwise", "k date primary key, v integer", "k date primary key, v integer", "(k*, v)",
       448, "", "('2026-01-01', 1)", "('2026-01-01', 2)"},
      {"equal rows wanted", "k integer primary key, v integer", "k integer primary key, v integer", "(k*, v)", 16, ""},
      {"a table with children", "k integer primary key, v integer", "k integer primary key, v integer", "(k*, v)", 448,
       "create table %_child () inherits (%)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string source = Table("pga", c.sourceColumns, {c.sourceRow}, "dsrc");
    const std::string target = Table("pgb", c.targetColumns, {c.targetRow}, "ddst");
    const std::string bare = target.substr(target.find("].") + 2);
    if (*c.setUp) {
      Connection(Db::Pg)->Execute("drop table if exists " + bare + "_child");
      std::string setUp = c.setUp;
      for (size_t at = setUp.find('%'); at != std::string::npos; at = setUp.find('%', at + bare.size())) {
        setUp.replace(at, 1, bare);
      }
      Connection(Db::Pg)->Execute(setUp);
    }
    const SpecPair pair = Parse(source + c.columnList, target + c.columnList);
    DropWorkTables(*ferry);
    EXPECT_FALSE(MergeCompareOnServer(*ferry, pair, TaskTypeToMask(c.taskType)));
    EXPECT_FALSE(AppTableExists("SourceUnlikeAll"));
    if (*c.setUp) Connection(Db::Pg)->Execute("drop table " + bare + "_child");
  }
  // A side of another data source, and the switch.
  const std::string source = Table("pga", "k integer primary key, v integer", {"(1, 1)"}, "esrc");
  const std::string lite = MakeTable(Db::LiteFile, "lite", "k integer primary key, v integer", {"(1, 2)"}, "edst");
  EXPECT_FALSE(MergeCompareOnServer(*ferry, Parse(source + "(k*, v)", lite + "(k*, v)"), 448));
  const std::string target = Table("pgb", "k integer primary key, v integer", {"(1, 2)"}, "edst");
  setenv("FERRYDESK_SERVER_COMPARE", "0", 1);
  EXPECT_FALSE(MergeCompareOnServer(*ferry, Parse(source + "(k*, v)", target + "(k*, v)"), 448));
}

TEST_F(ServerPairing, ANarrowedKeyRegionGivesTheSetsOfTheMergeToo) {
  // 120,000 rows a side overlapping in 100,000: the region narrows both
  // filters, and only rows within it are compared (the differing rows are
  // wanted, no rows of one side).
  const std::string source = Table("pga", "k integer primary key, v integer", {}, "rsrc");
  const std::string target = Table("pgb", "k integer primary key, v integer", {}, "rdst");
  const std::string src = source.substr(source.find("].") + 2);
  const std::string dst = target.substr(target.find("].") + 2);
  Connection(Db::Pg)->Execute("insert into " + src + " select k, k from generate_series(1, 120000) k");
  Connection(Db::Pg)->Execute(
      "insert into " + dst +
      " select k, case when k % 1000 = 3 then -k else k end from generate_series(20001, 140000) k");
  const int32_t taskType = 256;
  auto build = [&] {
    SpecPair pair = Parse(source + "(k*, v)", target + "(k*, v)");
    int32_t mask = 0;
    DropWorkTables(*ferry);
    BuildDifferenceSets(*ferry, taskType, mask, pair);
    return Sets(mask);
  };
  setenv("FERRYDESK_SERVER_COMPARE", "0", 1);
  const std::vector<Texts> alone = build();
  unsetenv("FERRYDESK_SERVER_COMPARE");
  EXPECT_EQ(build(), alone);
  EXPECT_EQ(Rows("SourceUnlikeAll").size(), 100u);
  EXPECT_EQ(Rows("TargetUnlikeAll").size(), 100u);
}

TEST_F(ServerPairing, ATransferBetweenTwoAliasesOfOneServerWritesWhatTheMergeFinds) {
  const std::string source = Table("pga", kColumns, kSource, "xsrc");
  const std::string target = Table("pgb", kColumns, kTarget, "xdst");
  int32_t taskType = 3, updated = 0, inserted = 0, deleted = 0;
  ferry->TransferData(source + kColumnList, target + kColumnList, taskType, updated, inserted, deleted);
  EXPECT_EQ(updated, 4);
  EXPECT_EQ(inserted, 1);
  // Read on a connection of its own: the target now equals the source on
  // every key the source has, and keeps its own row.
  const std::string src = source.substr(source.find("].") + 2);
  const std::string dst = target.substr(target.find("].") + 2);
  const Texts differing = Lines(Connection(Db::Pg)->Execute(
      "select k from (select k, name, amount, stamp, price::text, flag, tag, maybe from " + src +
      " except select k, name, amount, stamp, price::text, flag, tag, maybe from " + dst + ") x order by k"));
  // Keys 2 (end blanks), 6 (a last digit) and 8 (numeric scale) stay as
  // they were: the merge's rule calls them equal.
  EXPECT_EQ(differing, (Texts{"2", "6", "8"}));
  auto kept = Connection(Db::Pg)->Execute("select count(*) from " + dst + " where k = 12");
  EXPECT_EQ(vb::CLng(kept->Fields(vb::Variant(0)).Value()), 1);
}

}  // namespace
}  // namespace fdk::testing
