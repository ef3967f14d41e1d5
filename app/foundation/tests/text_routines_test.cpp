// The shared text routines: splitting, marker filling, replacing, the
// quote-blind search and the 16-bit limit.

#include <gtest/gtest.h>

#include "ferrydesk/foundation/collection_routines.h"
#include "ferrydesk/foundation/job_types.h"
#include "ferrydesk/foundation/text_routines.h"
#include "ferrydesk/testsupport/program_fixture.h"
#include "vb/collection.h"

namespace ferrydesk {
namespace {

using testing::ErrorNumberOf;
using Items = std::vector<std::string>;

// Pins down the shared text routines with tables of input and expected result. Positions count
// bytes from 1 and 0 mostly means not found, and errors are checked by number: 9 for an index
// outside its range, 6 for overflow. Several routines change the string they are given, so those
// loops check the argument after the call. The last tests cover flag masks, the job type table,
// which has to be filled before it is read, and the key lookup in a collection.
TEST(TextRoutines, SplitTrimmed) {
  struct Case {
    std::string text, delimiter;
    Items items;
    // The caller's delimiter after the call: an empty one is replaced by a comma. A longer
    // delimiter is matched whole, but only one character is skipped, so "a;;b" leaves ";b".
    std::string delimiterAfter;
  } cases[] = {
      {"a, b ,,c", ",", {"a", "b", "", "c"}, ","},
      {"", ",", {""}, ","},
      {"x , y", "", {"x", "y"}, ","},
      {"a;;b", ";;", {"a", ";b"}, ";;"},
      {"\ta\t, b", ",", {"\ta\t", "b"}, ","},  // spaces only are trimmed
      {"ä, ö", ",", {"ä", "ö"}, ","},
  };
  for (Case& c : cases) {
    EXPECT_EQ(SplitTrimmed(c.text, c.delimiter), c.items) << c.text;
    EXPECT_EQ(c.delimiter, c.delimiterAfter) << c.text;
  }
}

TEST(TextRoutines, SplitTrimmedTakesFiftyOneItems) {
  std::string delimiter = ",";
  std::string text(50, ',');  // 51 items
  EXPECT_EQ(SplitTrimmed(text, delimiter).size(), 51u);
  // One more comma makes 52 items, one beyond the limit.
  text += ",";
  EXPECT_EQ(ErrorNumberOf([&] { SplitTrimmed(text, delimiter); }), 9);
}

// The first match is replaced in the caller's string. An empty marker matches at the very start,
// so the replacement goes in front.
TEST(TextRoutines, ReplaceFirstMarker) {
  struct Case {
    std::string text, marker, replacement, result;
  } cases[] = {
      {"a?b?c", "?", "1", "a1b?c"},
      {"abc", "x", "1", "abc"},
      {"abc", "", "1", "1abc"},
      {"aXb", "x", "1", "aXb"},  // case-sensitive
  };
  for (Case& c : cases) {
    ReplaceFirstMarker(c.text, c.marker, c.replacement);
    EXPECT_EQ(c.text, c.result);
  }
}

// Each value takes the next marker from the left, also inside quotes. Markers without a value
// stay, and values without a marker are dropped.
TEST(TextRoutines, FillPlaceholders) {
  struct Case {
    std::string statement;
    std::vector<vb::Variant> values;
    std::string result;
  } cases[] = {
      {"DATA_TRANS_JOB WHERE  USER_ID=? AND JOB_NAME='?'",
       {vb::Variant(int32_t{7}), vb::Variant("nightly")},
       "DATA_TRANS_JOB WHERE  USER_ID=7 AND JOB_NAME='nightly'"},
      // A value's own marker is stored; the next value takes the next marker.
      {"A=? B=?", {vb::Variant("why?"), vb::Variant("x")}, "A=why? B=x"},
      {"A=? B=? C=?", {vb::Variant(int32_t{1})}, "A=1 B=? C=?"},
      {"A=?", {vb::Variant(int32_t{1}), vb::Variant(int32_t{2})}, "A=1"},
      // No quoting of its own: the caller doubles quotes.
      {"N='?'", {vb::Variant(ReplaceText("O'Neil", "'", "''"))}, "N='O''Neil'"},
  };
  for (Case& c : cases) {
    FillPlaceholders(c.statement, "?", c.values);
    EXPECT_EQ(c.statement, c.result);
  }
}

// The search goes on behind the inserted text, so replacing "x" by "xx" in "xx" ends at "xxxx". An
// empty find leaves the text alone.
TEST(TextRoutines, ReplaceText) {
  struct Case {
    std::string text, find, replacement, result;
  } cases[] = {
      {"a'b'", "'", "''", "a''b''"}, {"aaaa", "aa", "a", "aa"}, {"Abc abc", "abc", "x", "Abc x"},
      {"abc", "", "x", "abc"},       {"xx", "x", "xx", "xxxx"}, {"", "a", "b", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ReplaceText(c.text, c.find, c.replacement), c.result) << c.text;
}

// A search from a start position and the position it answers.
struct PositionCase {
  // Counted from 1; the 16-bit type is the reason for the length limit tested further down.
  int16_t start;
  std::string text, find;
  int16_t position;
};

// Letter case is ignored and quoted text is skipped: in the first case the quoted word fills 8 to
// 13, so the match is at 15.
TEST(TextRoutines, FindOutsideQuotes) {
  PositionCase cases[] = {
      {1, "select 'from' from t", "from", 15},
      {1, "select \"from\" x", "FROM", 0},
      {1, "abc", "", 1},
      {4, "abc", "c", 0},
      {1, "a 'it''s' from", "FROM", 11},
      {1, "a 'open from", "from", 0},    // an unclosed quote masks the rest
      {1, "x \"a'b\" from", "from", 9},  // the other quote inside is masked
      {1, "where 'x'", "'x'", 0},        // a find holding a quote never matches quoted text
      {2, "from from", "from", 6},
  };
  for (const PositionCase& c : cases) EXPECT_EQ(FindOutsideQuotes(c.start, c.text, c.find), c.position) << c.text;
}

TEST(TextRoutines, ReplaceOutsideQuotes) {
  EXPECT_EQ(ReplaceOutsideQuotes("T1.a = 'T1.x'", "T1.", "A."), "A.a = 'T1.x'");
  // The replacement holds the searched text itself and must not be searched again.
  EXPECT_EQ(ReplaceOutsideQuotes("t1.a + T1.b", "T1.", "T1.T1."), "T1.T1.a + T1.T1.b");
  EXPECT_EQ(ReplaceOutsideQuotes("abc", "", "x"), "abc");
}

TEST(TextRoutines, NormalizeLineBreaks) {
  // Both break styles become CR LF, and the break at the end of the text is dropped.
  EXPECT_EQ(NormalizeLineBreaks("a\r\nb\nc\r"), "a\r\nb\r\nc");
  EXPECT_EQ(NormalizeLineBreaks(""), "");
}

// The answer counts from the start of the text, whatever the start position. Both misses answer
// start - 1: 0 from start 1, and 3 from start 4 in "a/b", where the slash stands at 2. Starts of 0
// and below search the whole text.
TEST(TextRoutines, LastIndexOf) {
  PositionCase cases[] = {
      {1, "c:\\dir\\file.txt", "\\", 7},
      {1, "file", "\\", 0},
      {0, "c:\\dir", "\\", 3},
      {-5, "a/b/c", "/", 4},
      {4, "a/b", "/", 3},
      {1, "/a/b/", "/", 5},
  };
  for (const PositionCase& c : cases) EXPECT_EQ(LastIndexOf(c.start, c.text, c.find), c.position) << c.text;
}

TEST(TextRoutines, PositionsOverflowBeyond32767Bytes) {
  const std::string limit(32767, 'a');
  const std::string over = limit + "a";
  EXPECT_EQ(FindOutsideQuotes(1, limit + "", "b"), 0);
  EXPECT_EQ(LastIndexOf(1, limit, "a"), 32767);
  std::string delimiter = ",";
  std::string text = over;
  // The match would be at position 1, yet the call raises: the length of the text decides, not the
  // place of the match.
  EXPECT_EQ(ErrorNumberOf([&] { FindOutsideQuotes(1, over, "a"); }), 6);
  EXPECT_EQ(ErrorNumberOf([&] { LastIndexOf(1, over, "a"); }), 6);
  EXPECT_EQ(ErrorNumberOf([&] { SplitTrimmed(over, delimiter); }), 6);
  EXPECT_EQ(ErrorNumberOf([&] { ReplaceFirstMarker(text, "a", "b"); }), 6);
  // The failed replacement left the caller's text as it was.
  EXPECT_EQ(text, over);
  EXPECT_EQ(ErrorNumberOf([&] { ReplaceOutsideQuotes(over, "a", "b"); }), 6);
  // Two-byte characters count two.
  std::string wide;
  // 16384 characters of two bytes are 32768 bytes, one over the limit.
  for (int i = 0; i < 16384; ++i) wide += "é";
  EXPECT_EQ(ErrorNumberOf([&] { LastIndexOf(1, wide, "é"); }), 6);
}

TEST(TextRoutines, HasFlags) {
  // All bits of the mask must be set: 7 holds 4 and 2, while 5 lacks the 2.
  EXPECT_TRUE(HasFlags(7, 6));
  EXPECT_FALSE(HasFlags(5, 6));
  EXPECT_TRUE(HasFlags(0, 0));
  // The mask is the sign bit, so the masked value is negative; a test for greater than zero would
  // miss it.
  EXPECT_TRUE(HasFlags(-1, static_cast<int32_t>(0x80000000u)));
}

TEST(TextRoutines, JobTypeTableByPosition) {
  InitJobTypeNames();
  EXPECT_EQ(ActionCode(0), "COMPARE_DATA");
  EXPECT_EQ(ActionCode(4), "JOB_BATCH");
  EXPECT_EQ(ActionCode(7), "VALIDATION_UDF");
  // The last valid position; the table runs from 0 to 7.
  EXPECT_EQ(ErrorNumberOf([] { ActionCode(8); }), 9);
  EXPECT_EQ(ErrorNumberOf([] { ActionCode(-1); }), 9);
}

TEST(TextRoutines, CollectionHasKey) {
  auto collection = std::make_shared<vb::Collection>();
  collection->Add(vb::Variant(int32_t{1}), std::string("Alpha"));
  EXPECT_TRUE(CollectionHasKey(collection, vb::Variant("ALPHA")));
  EXPECT_FALSE(CollectionHasKey(collection, vb::Variant("beta")));
  // A number is looked up as a position counted from 1, a string as a key without regard to letter
  // case.
  EXPECT_TRUE(CollectionHasKey(collection, vb::Variant(int32_t{1})));
  EXPECT_FALSE(CollectionHasKey(collection, vb::Variant(int32_t{2})));
  EXPECT_FALSE(CollectionHasKey(nullptr, vb::Variant("Alpha")));
}

}  // namespace
}  // namespace ferrydesk
