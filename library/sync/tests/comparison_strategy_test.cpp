// The comparison strategy on generated SQLite tables: the region, the key
// batches, keys of different kinds, ranges that do not meet and empty
// sides, each through BuildDifferenceSets where it decides what is built.

#include "fdk/sync/comparison_strategy.h"

#include <gtest/gtest.h>

#include "fdk/foundation/errors.h"
#include "fdk/sync/merge_comparison.h"
#include "fdk/sync/work_tables.h"
#include "sync_fixture.h"

namespace fdk::testing {
namespace {

using fdtest::ErrorOf;

// Rows "from..to" by "step" of a table (k integer, name text): the name is
// 'n' and the key, except for keys divisible by changedEvery, which read
// 'changed' (0: none).
Texts Generate(const std::string& table, int from, int to, int step = 1, int changedEvery = 0) {
  const std::string name =
      changedEvery ? "case when x % " + std::to_string(changedEvery) + " = 0 then 'changed' else 'n' || x end"
                   : std::string("'n' || x");
  return {"with recursive c(x) as (select " + std::to_string(from) + " union all select x + " + std::to_string(step) +
          " from c where x + " + std::to_string(step) + " <= " + std::to_string(to) + ") insert into " + table +
          " select x, " + name + " from c"};
}

class Strategies : public SyncFixture {
 protected:
  SpecPair Tables(const Texts& source, const Texts& target, const char* targetKeyType = "integer") {
    const std::string s = MakeLiteTable("src", "t", "k integer, name varchar(20)", source);
    const std::string t = MakeLiteTable("dst", "t", std::string("k ") + targetKeyType + ", name varchar(20)", target);
    return Parse(s + "(k*, name)", t + "(k*, name)");
  }
  ComparisonStrategy Decide(const SpecPair& pair, int32_t taskType) {
    return CountKeyRegions(*ferry, pair, TaskTypeToMask(taskType));
  }
  int32_t Built(SpecPair pair, int32_t taskType, const std::string& table) {
    int32_t mask = 0;
    BuildDifferenceSets(*ferry, taskType, mask, pair);
    return CountWorkTable(*ferry, table);
  }
};

TEST_F(Strategies, BothLargeSidesAreNarrowedToTheirCommonRangeOnlyWhenNoExtraRowIsNeeded) {
  // 150,000 and 120,000 rows overlapping in 80,000 keys; every thousandth
  // target row differs.
  const SpecPair pair = Tables(Generate("t", 1, 150000), Generate("t", 70001, 190000, 1, 1000));
  const ComparisonStrategy update = Decide(pair, 2);
  EXPECT_EQ(update.code, strategy::kFullMerge);
  EXPECT_EQ(update.sourceCount, 80000);
  EXPECT_EQ(update.targetCount, 80000);
  EXPECT_EQ(vb::CLng(update.low), 70001);
  EXPECT_EQ(vb::CLng(update.high), 150000);
  EXPECT_EQ(update.sourceFilter, "((s.k>=70001) AND (s.k<=150000))");
  EXPECT_EQ(update.targetFilter, "((t.k>=70001) AND (t.k<=150000))");
  EXPECT_EQ(Decide(pair, 16 | 32).code, strategy::kFullMerge) << "no extra rows needed";

  // Masks that need the rows outside the range: the source's (1, 64),
  // the target's (8, 128), both (448).
  for (const int32_t taskType : {1, 4, 8, 64, 128, 448}) {
    EXPECT_EQ(ErrorOf([&] { Decide(pair, taskType); }).number(), LibErrorNumber(liberr::kJobTooLarge)) << taskType;
  }

  // The narrowed merge finds the 80 differing rows of the common range,
  // and the filters come back narrowed.
  SpecPair built = pair;
  int32_t mask = 0;
  BuildDifferenceSets(*ferry, 2, mask, built);
  EXPECT_EQ(CountWorkTable(*ferry, "SourceUnlikeAll"), 80);
  EXPECT_EQ(built.sourceFilter, update.sourceFilter);
  EXPECT_EQ(built.targetFilter, update.targetFilter);
}

// Rows with a Null key are left alone on every path: the region does not
// count them as extra rows it loses, while a keyed row outside it still is.
TEST_F(Strategies, RowsWithANullKeyAreNoExtraRowsTheRegionLoses) {
  // 100,000 keyed source rows and two without a key, against 100,500
  // target rows: the region is the source's keys.
  Texts nullKeyed = Generate("t", 1, 100000);
  nullKeyed.push_back("insert into t values (NULL, 'no key'), (NULL, 'no key either')");
  const SpecPair pair = Tables(nullKeyed, Generate("t", 1, 100500, 1, 1000));
  EXPECT_EQ(Built(pair, 1, "SourceExtraAll"), 0);
  EXPECT_EQ(Built(pair, 2, "SourceUnlikeAll"), 100);

  Texts outside = nullKeyed;
  outside.push_back("insert into t values (0, 'below the region')");
  const SpecPair wider = Tables(outside, Generate("t", 1, 100500));
  EXPECT_EQ(ErrorOf([&] { Built(wider, 1, "SourceExtraAll"); }).number(), LibErrorNumber(liberr::kJobTooLarge));
}

TEST_F(Strategies, ASmallSideAgainstALargeOneIsMergedByKeysOnlyWhenTheLargeSidesExtrasAreNotNeeded) {
  // 1,000 source keys against 50,000 even target keys: 500 source keys
  // are missing in the target, 49,500 target keys in the source.
  const SpecPair pair = Tables(Generate("t", 1, 1000), Generate("t", 2, 100000, 2));
  EXPECT_EQ(Decide(pair, 1).code, strategy::kKeyBatches);
  EXPECT_EQ(Built(pair, 1, "SourceExtraAll"), 500);
  EXPECT_EQ(Decide(pair, 8).code, strategy::kFullMerge);
  EXPECT_EQ(Built(pair, 8, "TargetExtraKey"), 49500);
}

TEST_F(Strategies, ALargeSideWhoseExtrasAreNeededIsTooLarge) {
  const SpecPair pair = Tables(Generate("t", 1, 1000), Generate("t", 1, 150000));
  EXPECT_EQ(Decide(pair, 8).code, strategy::kTooLarge);
  EXPECT_EQ(Decide(pair, 2).code, strategy::kKeyBatches);
  EXPECT_EQ(ErrorOf([&] { Built(pair, 8, "TargetExtraKey"); }).number(), LibErrorNumber(liberr::kJobTooLarge));
}

TEST_F(Strategies, KeysOfDifferentKindsAreReadByTheSmallerSidesKeys) {
  // Integer source keys 1..10 against text target keys '1'..'5'.
  const SpecPair pair = Tables(Generate("t", 1, 10),
                               {"insert into t values ('1', 'n1'), ('2', 'n2'), ('3', 'x'), "
                                "('4', 'n4'), ('5', 'n5')"},
                               "varchar(10)");
  // The target gives the keys; the source's own extra rows are not seen.
  EXPECT_EQ(Decide(pair, 8).code, strategy::kSingleKeys);
  EXPECT_EQ(Built(pair, 2, "SourceUnlikeAll"), 1);
  EXPECT_EQ(Built(pair, 16, "TargetLikeKey"), 4);
  for (const int32_t taskType : {1, 4, 64, 448}) {
    const Error refused = ErrorOf([&] { Decide(pair, taskType); });
    EXPECT_EQ(refused.description(),
              "Key columns of [src].T and [dst].T cannot be compared in order; rows missing "
              "on one side cannot be found.")
        << taskType;
  }
}

TEST_F(Strategies, LargeSidesOfDifferentKeyKindsAreTooLarge) {
  const SpecPair pair = Tables(Generate("t", 1, 100001),
                               {"with recursive c(x) as (select 1 union all select x + 1 from c where x < "
                                "100001) insert into t select cast(x as text), 'n' || x from c"},
                               "varchar(10)");
  EXPECT_EQ(Decide(pair, 16).code, strategy::kTooLarge);
}

TEST_F(Strategies, RangesThatDoNotMeetDivideNothing) {
  const SpecPair pair = Tables(Generate("t", 1, 100001), Generate("t", 200001, 300001));
  const ComparisonStrategy update = Decide(pair, 2);
  EXPECT_EQ(update.code, strategy::kDisjoint);
  EXPECT_EQ(update.sourceCount, 0);
  EXPECT_EQ(Built(pair, 2 | 16, "SourceUnlikeAll"), 0);
  EXPECT_EQ(CountWorkTable(*ferry, "TargetLikeKey"), 0);
  EXPECT_EQ(ErrorOf([&] { Decide(pair, 1); }).number(), LibErrorNumber(liberr::kJobTooLarge));
}

TEST_F(Strategies, ATextKeysRegionIsFoundInBinaryOrder) {
  // 'a1' sorts first case-blind but after every 'B...' key by its bytes.
  auto keys = [](const std::string& table, int from, int to, const std::string& extra) {
    return Texts{"with recursive c(x) as (select " + std::to_string(from) +
                     " union all select x + 1 from c where x < " + std::to_string(to) + ") insert into " + table +
                     " select 'B' || printf('%06d', x), 'n' from c",
                 extra};
  };
  const std::string s = MakeLiteTable("src", "t", "k varchar(10) collate nocase, name varchar(20)",
                                      keys("t", 1, 150000, "insert into t values ('a1', 'n')"));
  const std::string t =
      MakeLiteTable("dst", "t", "k varchar(10) collate nocase, name varchar(20)", keys("t", 70001, 190000, "select 1"));
  const SpecPair pair = Parse(s + "(k*, name)", t + "(k*, name)");
  const ComparisonStrategy update = Decide(pair, 2);
  EXPECT_EQ(update.code, strategy::kFullMerge);
  EXPECT_EQ(vb::CStr(update.low), "B070001");
  EXPECT_EQ(vb::CStr(update.high), "B190000");
  EXPECT_EQ(update.sourceCount, 80000);
  EXPECT_EQ(update.targetCount, 120000);
  EXPECT_EQ(update.sourceFilter, "((s.k COLLATE BINARY>='B070001') AND (s.k COLLATE BINARY<='B190000'))");
}

TEST_F(Strategies, EmptySidesAreSetBased) {
  const Texts three = {"insert into f values (1, 'a'), (2, 'b'), (3, NULL)"};
  {
    SpecPair pair = Tables({}, {});
    int32_t mask = 0;
    EXPECT_EQ(ErrorOf([&] { BuildDifferenceSets(*ferry, 1, mask, pair); }).number(),
              LibErrorNumber(liberr::kBothSidesEmpty));
    for (const std::string& name : AllWorkTableNames()) EXPECT_FALSE(AppTableExists(name)) << name;
  }
  const std::string empty = MakeLiteTable("src", "e", "k integer, name varchar(20)", {});
  const std::string full = MakeLiteTable("dst", "f", "k integer, name varchar(20)", three);
  const std::string emptyTarget = MakeLiteTable("dst", "e", "k integer, name varchar(20)", {});
  const std::string fullSource = MakeLiteTable("src", "f", "k integer, name varchar(20)", three);
  struct Case {
    std::string source;
    std::string target;
    int32_t taskType;
    std::vector<std::pair<std::string, Texts>> sets;
  };
  const Case cases[] = {
      {fullSource, emptyTarget, 1, {{"SourceExtraAll", {"1|a", "2|b", "3|NULL"}}}},
      {fullSource + " on k < 3", emptyTarget, 1, {{"SourceExtraAll", {"1|a", "2|b"}}}},
      {fullSource,
       emptyTarget,
       448,
       {{"SourceExtraKey", {"1", "2", "3"}}, {"TargetExtraKey", {}}, {"SourceUnlikeAll", {}}, {"TargetUnlikeAll", {}}}},
      {empty, full, 8 | 16 | 32, {{"TargetExtraKey", {"1", "2", "3"}}, {"TargetCommonKey", {}}}},
      {empty, full, 8 | 32, {{"TargetExtraKey", {"1", "2", "3"}}, {"TargetUnlikeKey", {}}}},
  };
  for (const Case& c : cases) {
    SpecPair pair =
        Parse(c.source.substr(0, c.source.find(" on ")) + "(k*, name)" +
                  (c.source.find(" on ") == std::string::npos ? "" : c.source.substr(c.source.find(" on "))),
              c.target + "(k*, name)");
    int32_t mask = 0;
    BuildDifferenceSets(*ferry, c.taskType, mask, pair);
    for (const auto& [table, rows] : c.sets) EXPECT_EQ(Rows(WorkTableRef(table)), rows) << c.source << ", " << table;
    EXPECT_FALSE(AppTableExists("KEY_REGION"));
  }
}

}  // namespace
}  // namespace fdk::testing
