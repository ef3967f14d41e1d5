// The difference sets on real aliases: every kind of row through the full
// and the region merge, on pairs of every alias kind.

#include "fdk/sync/merge_comparison.h"

#include <gtest/gtest.h>

#include <map>

#include "fdk/sync/work_tables.h"
#include "sync_fixture.h"

namespace fdk::testing {
namespace {

// Source and target rows of every kind: equal (within 1e-14, "AB" against
// "AB ", the text "12" against 12), differing ("ab" against "AB", 1e-13),
// source-only, target-only and a null key on each side, which is in no set.
const Texts kSourceRows = {"(1, 'same', 1.0, '12')", "(2, 'AB', 2.0, '7')",   "(3, 'ab', 3.0, '7')",
                           "(4, 'x', 1.0, '7')",     "(5, 'only', 5.0, '7')", "(NULL, 'nokey', 0, '7')"};
const Texts kTargetRows = {"(1, 'same', 1.00000000000001, 12)", "(2, 'AB ', 2.0, 7)",  "(3, 'AB', 3.0, 7)",
                           "(4, 'x', 1.0000000000001, 7)",      "(6, 'only', 6.0, 7)", "(NULL, 'nokey', 0, 7)"};
constexpr const char* kSourceColumns = "k integer, name varchar(10), amount double precision, code varchar(10)";
constexpr const char* kTargetColumns = "k integer, name varchar(10), amount double precision, code integer";

// The first column of each work table after the comparison.
const std::map<std::string, Texts> kExpected = {
    {"SourceExtraAll", {"5"}},       {"SourceExtraKey", {"5"}},       {"TargetExtraKey", {"6"}},
    {"SourceUnlikeAll", {"3", "4"}}, {"TargetUnlikeAll", {"3", "4"}}, {"TargetUnlikeKey", {"3", "4"}},
    {"SourceLikeKey", {"1", "2"}},   {"TargetLikeKey", {"1", "2"}},   {"TargetCommonKey", {"1", "2", "3", "4"}},
};

// Task types that together make every set.
constexpr int32_t kTaskTypes[] = {1 | 2 | 8 | 48 | 64, 4 | 16, 32 | 256};

struct PairCase {
  Db source;
  Db target;  // Db::LiteFile for the text folder's counterpart
  bool textSource;
};

class RowKinds : public SyncFixture, public ::testing::WithParamInterface<PairCase> {
 protected:
  void MakePair() {
    const PairCase c = GetParam();
    if (!Available(c.source) || !Available(c.target)) GTEST_SKIP() << "fixture servers not running";
    if (c.textSource) {
      AddTextAlias("t.txt",
                   "k,name,amount,code\n1,same,1.0,12\n2,AB,2.0,7\n3,ab,3.0,7\n4,x,1.0,7\n5,only,5.0,7\n,nokey,0,7\n",
                   "[t.txt]\nColNameHeader=True\nFormat=CSVDelimited\nCol1=k Integer\nCol2=name Char Width 10\n"
                   "Col3=amount Double\nCol4=code Char Width 10\n");
      source_ = "[csv].t";
    } else {
      source_ = MakeTable(c.source, "src", kSourceColumns, kSourceRows);
    }
    target_ = MakeTable(c.target, "dst", kTargetColumns, kTargetRows);
  }
  SpecPair Pair() { return Parse(source_ + "(k*, name, amount, code)", target_ + "(k*, name, amount, code)"); }

  // unseen: the side read only for the other side's keys, whose extra
  // rows the region merge cannot see (0 none, 1 the source, 2 the target).
  void ExpectSets(int32_t mask, const std::string& how, int unseen = 0) {
    for (int i = 0; i < 9; ++i) {
      const int32_t bit = 1 << i;
      const std::string name(WorkTableName(bit));
      if (HasBit(mask, bit)) {
        const bool hidden = (unseen == 1 && bit <= 2) || (unseen == 2 && bit == 4);
        EXPECT_EQ(FirstColumn(WorkTableRef(name)), hidden ? Texts{} : kExpected.at(name)) << name << ", " << how;
      } else {
        EXPECT_FALSE(AppTableExists(name)) << name << ", " << how;
      }
    }
  }

  std::string source_;
  std::string target_;
};

TEST_P(RowKinds, EveryRowKindLandsInItsSetByTheFullAndTheRegionMerge) {
  MakePair();
  for (const int32_t taskType : kTaskTypes) {
    SpecPair pair = Pair();
    int32_t mask = 0;
    BuildDifferenceSets(*ferry, taskType, mask, pair);
    EXPECT_EQ(mask, TaskTypeToMask(taskType));
    ExpectSets(mask, "full merge, task type " + std::to_string(taskType));

    // The region merge, with either side giving the keys, in batches and
    // one key at a time.
    for (const auto& [sourceCount, targetCount] : {std::pair{6, 1}, std::pair{1, 6}}) {
      for (const int32_t single : {0, 1}) {
        DropWorkTables(*ferry);
        MergeCompareByRegion(*ferry, sourceCount, targetCount, pair, mask, single);
        ExpectSets(mask,
                   "region merge " + std::to_string(sourceCount) + "/" + std::to_string(targetCount) +
                       (single ? " single" : " batches") + ", task type " + std::to_string(taskType),
                   sourceCount >= targetCount ? 1 : 2);
        EXPECT_FALSE(AppTableExists("KEY_REGION"));
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Pairs, RowKinds,
                         ::testing::Values(PairCase{Db::LiteFile, Db::Pg, false},
                                           PairCase{Db::SqliteDsn, Db::Maria, false},
                                           PairCase{Db::LiteFile, Db::LiteFile, true}),
                         [](const ::testing::TestParamInfo<PairCase>& info) {
                           return std::string(info.param.textSource ? "Text" : NameOf(info.param.source)) + "To" +
                                  NameOf(info.param.target);
                         });

}  // namespace
}  // namespace fdk::testing
