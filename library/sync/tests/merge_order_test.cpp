// The merge's input order: text keys are classified by their bytes whatever
// the collation of the column they come from, and a side whose keys fall or
// repeat stops the merge before it classifies a wrong row.

#include <gtest/gtest.h>

#include "ado/recordset.h"
#include "fdk/foundation/errors.h"
#include "fdk/sync/merge_comparison.h"
#include "fdk/sync/work_tables.h"
#include "sync_fixture.h"

namespace fdk::testing {
namespace {

using fdtest::ErrorOf;

// Keys whose order differs between binary and case-blind or linguistic
// collations; 'ab' differs in value.
const Texts kSourceKeys = {"('a', 1)", "('B', 1)", "('_', 1)", "('Z', 1)", "('ab', 2)", "('AB', 1)", "('b', 1)"};
// Compared by bytes, 'b' is missing here, 'A' is new, 'ab' has 1 where the source has 2, and the
// other five rows are the same. A case-blind match would pair 'A' with 'a' and 'b' with 'B' and
// find no extra key on either side.
const Texts kTargetKeys = {"('a', 1)", "('B', 1)", "('_', 1)", "('Z', 1)", "('ab', 1)", "('AB', 1)", "('A', 1)"};

// One pairing of databases. Each key text is a column type with its collation and goes as it
// stands into the column declaration, so the two sides can sort the same keys differently.
struct OrderCase {
  Db source;
  const char* sourceKey;
  Db target;
  const char* targetKey;
};

class TextKeyOrder : public SyncFixture, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(TextKeyOrder, TextKeysAreClassifiedByTheirBytes) {
  const OrderCase c = GetParam();
  if (!Available(c.source) || !Available(c.target)) GTEST_SKIP() << "fixture servers not running";
  const std::string source = MakeTable(c.source, "src", std::string("k ") + c.sourceKey + ", v integer", kSourceKeys);
  const std::string target = MakeTable(c.target, "dst", std::string("k ") + c.targetKey + ", v integer", kTargetKeys);
  const SpecPair pair = Parse(source + "(k*, v)", target + "(k*, v)");
  // The expected keys stand in byte order: upper case, then '_', then lower case.
  auto check = [&](const std::string& how) {
    EXPECT_EQ(Rows(WorkTableRef("SourceExtraKey")), Texts{"b"}) << how;
    EXPECT_EQ(Rows(WorkTableRef("TargetExtraKey")), Texts{"A"}) << how;
    EXPECT_EQ(Rows(WorkTableRef("TargetUnlikeKey")), Texts{"ab"}) << how;
    EXPECT_EQ(Rows(WorkTableRef("TargetLikeKey")), (Texts{"AB", "B", "Z", "_", "a"})) << how;
  };
  const int32_t mask =
      workmask::kSourceExtraKey | workmask::kTargetExtraKey | workmask::kTargetUnlikeKey | workmask::kTargetLikeKey;
  // Both runs start from dropped tables, or the second could pass on the sets the first one left.
  DropWorkTables(*ferry);
  MergeCompare(*ferry, pair, mask);
  check("full merge");
  // The key side gives the target's keys; the source is read in batches.
  DropWorkTables(*ferry);
  // The SourceExtraKey bit is taken out because keys that come from the target cannot name one
  // that only the source has. The other three sets must equal those of the full merge.
  MergeCompareByRegion(*ferry, 7, 7, pair, mask & ~workmask::kSourceExtraKey, 0);
  EXPECT_EQ(Rows(WorkTableRef("TargetUnlikeKey")), Texts{"ab"});
  EXPECT_EQ(Rows(WorkTableRef("TargetLikeKey")), (Texts{"AB", "B", "Z", "_", "a"}));
  EXPECT_EQ(Rows(WorkTableRef("TargetExtraKey")), Texts{"A"});
}

INSTANTIATE_TEST_SUITE_P(
    Collations, TextKeyOrder,
    ::testing::Values(OrderCase{Db::Maria, "varchar(10)", Db::Pg, "varchar(10) collate \"und-x-icu\""},
                      OrderCase{Db::Pg, "varchar(10) collate \"und-x-icu\"", Db::LiteFile,
                                "varchar(10) collate nocase"},
                      OrderCase{Db::LiteFile, "varchar(10) collate nocase", Db::Maria, "varchar(10)"},
                      OrderCase{Db::SqliteDsn, "varchar(10) collate nocase", Db::Maria, "varchar(10)"}),
    [](const ::testing::TestParamInfo<OrderCase>& info) {
      // Test names must be unique within the suite, so a second case with the same two databases
      // would need more than this in its name.
      return std::string(NameOf(info.param.source)) + "To" + NameOf(info.param.target);
    });

// A side made by hand: rows of (k, v), k an integer or Null.
std::shared_ptr<ado::Recordset> Side(const std::vector<vb::Variant>& keys) {
  auto rs = ado::Recordset::Create();
  std::vector<std::vector<vb::Variant>> rows;
  // With v the same in each row, two rows with one key are always equal, and the keys alone decide
  // the outcome.
  for (const vb::Variant& key : keys) rows.push_back({key, vb::Variant(int32_t{1})});
  std::vector<ado::FieldInfo> fields(2);
  fields[0].name = "k";
  fields[1].name = "v";
  fields[0].type = fields[1].type = ado::adInteger;
  rs->OpenWithRows(std::move(fields), std::move(rows));
  return rs;
}

class MergeInput : public SyncFixture {
 protected:
  // The column lists and keyFlags run in parallel: k is the key and v a plain value, in the order
  // in which Side lays out its fields.
  SpecPair HandPair() {
    SpecPair pair;
    pair.sourceColumns = {"k", "v"};
    pair.targetColumns = {"k", "v"};
    pair.keyFlags = {true, false};
    // These two names are what the merge's error texts show for each side, so the expected
    // messages below depend on them.
    pair.sourceShown = "[src].T";
    pair.targetShown = "[dst].T";
    return pair;
  }
};

TEST_F(MergeInput, KeysThatFallOrRepeatStopTheMergeAndLeaveNoSet) {
  const vb::Variant null = vb::Variant::Null();
  auto i = [](int32_t v) { return vb::Variant(v); };
  struct Case {
    std::vector<vb::Variant> source;
    std::vector<vb::Variant> target;
    std::string error;
  };
  // The third case puts the fall in the target behind the only source key: 5 lies before 9, so 4
  // arrives when no source row is left to pair. The order check has to cover such a tail too.
  const Case cases[] = {
      {{i(1), i(3), i(2)}, {i(1), i(2), i(3)}, "The rows of [src].T are not in ascending key order (2 after 3)."},
      {{i(1), i(2)}, {i(1), i(1), i(2)}, "The key 1 occurs more than once in [dst].T."},
      {{i(5)}, {i(1), i(9), i(4)}, "The rows of [dst].T are not in ascending key order (4 after 9)."},
      // Nulls never match and may repeat; an order fault after them counts.
      {{null, null, i(1), i(1)}, {null, i(1)}, "The key 1 occurs more than once in [src].T."},
  };
  // 511 is the sum of the bits 1 to 256, so all nine sets are asked for and any of them could be
  // left behind by a failed merge.
  const int32_t mask = 511;
  for (const Case& c : cases) {
    RecordsetRows source(Side(c.source));
    RecordsetRows target(Side(c.target));
    const Error error = ErrorOf([&] { MergeStep(*ferry, source, target, HandPair(), mask, 1); });
    EXPECT_EQ(error.number(), LibErrorNumber(liberr::kFreeText)) << c.error;
    EXPECT_EQ(error.description(), c.error);
    // Rows classified before the fault must not survive as a set, since a partial set looks like a
    // complete one to whoever reads it next.
    for (const std::string& name : AllWorkTableNames()) EXPECT_FALSE(AppTableExists(name)) << name << ": " << c.error;
  }
}

// A null key matches nothing: as an "extra" row it would be written again
// on every run, so it is in no set, wherever it stands.
TEST_F(MergeInput, NullKeysAreInNoSet) {
  const vb::Variant null = vb::Variant::Null();
  RecordsetRows source(Side({null, null, vb::Variant(int32_t{1}), vb::Variant(int32_t{2}), null}));
  RecordsetRows target(Side({null, vb::Variant(int32_t{2}), vb::Variant(int32_t{3}), null}));
  // Without the nulls the sides are 1, 2 and 2, 3, so 1 is extra in the source, 3 is extra in the
  // target and 2 is common. The null after the last key must not count as a fall in the order
  // either.
  MergeStep(*ferry, source, target, HandPair(), 511, 1);
  EXPECT_EQ(Rows(WorkTableRef("SourceExtraKey")), (Texts{"1"}));
  EXPECT_EQ(Rows(WorkTableRef("TargetExtraKey")), (Texts{"3"}));
  EXPECT_EQ(Rows(WorkTableRef("TargetCommonKey")), Texts{"2"});
}

TEST(KeyValues, BridgingBringsOneSideToTheOthersKind) {
  struct Case {
    vb::Variant source;
    vb::Variant target;
    int16_t bridging;
    int16_t expected;
  };
  // The result is the source's place relative to the target's, except that a Null on either side
  // gives -1. Swapping the sides therefore does not always flip the sign, and the function cannot
  // serve as a general sort order. 'ab' comes after 'AB' because lower case has the higher bytes.
  const Case cases[] = {
      {vb::Variant("12"), vb::Variant(int32_t{12}), 1, 0},
      {vb::Variant("12"), vb::Variant(int32_t{9}), 1, -1},  // "12" < "9" as texts
      {vb::Variant("12"), vb::Variant(int32_t{9}), 2, 1},   // 12 > 9 as numbers
      {vb::Variant::Null(), vb::Variant(int32_t{1}), 1, -1},
      {vb::Variant(int32_t{1}), vb::Variant::Null(), 1, -1},
      {vb::Variant("ab"), vb::Variant("AB"), 1, 1},
      {vb::Variant(int64_t{5}), vb::Variant(int32_t{5}), 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompareKeyValues(c.source, c.target, c.bridging), c.expected) << c.source << " " << c.target;
  }
}

TEST(KeyValues, ValuesEqualAsTheMergeComparesThem) {
  struct Case {
    vb::Variant a;
    vb::Variant b;
    bool equal;
  };
  // Blanks at a text's end do not count, but case does. Doubles near 1 may differ by 1e-14 but not
  // by 1e-13, and 1.0f + 1e-7f rounds to the next float above 1, which still counts as equal. Two
  // Nulls are equal as values, though null keys never match.
  const Case cases[] = {
      {vb::Variant("AB"), vb::Variant("AB "), true},
      {vb::Variant("ab"), vb::Variant("AB"), false},
      {vb::Variant(1.0), vb::Variant(1.0 + 1e-14), true},
      {vb::Variant(1.0), vb::Variant(1.0 + 1e-13), false},
      {vb::Variant(1.0f), vb::Variant(1.0f + 1e-7f), true},
      {vb::Variant("12"), vb::Variant(int32_t{12}), true},
      {vb::Variant("x"), vb::Variant(int32_t{12}), false},
      {vb::Variant::Null(), vb::Variant::Null(), true},
      {vb::Variant::Null(), vb::Variant(""), false},
      {vb::Variant(vb::Decimal{"12.50"}), vb::Variant(12.5), true},
      {vb::Variant(vb::Decimal{"12.00"}), vb::Variant(int64_t{12}), true},
      {vb::Variant(true), vb::Variant(int32_t{-1}), true},
  };
  for (const Case& c : cases) EXPECT_EQ(ValuesEqual(c.a, c.b), c.equal) << c.a << " " << c.b;
}

}  // namespace
}  // namespace fdk::testing
