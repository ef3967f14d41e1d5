/*
 * Pins down the text helpers for scanning SQL, splitting and joining lists, trimming, padding and
 * turning values into text. Most tests walk a table of inputs and expected results, so a new edge
 * case is usually one more row. Positions count from 1, with 0 for not found, and scanners that
 * take a position by reference move it forward. Messages to the user are caught by a recording
 * notifier that is installed for the length of a test.
 */
#include "fdk/foundation/text_scan.h"

#include <gtest/gtest.h>

#include "fdk/foundation/errors.h"
#include "fdk/foundation/notifier.h"
#include "fdtest/fixtures.h"
#include "vb/text.h"

namespace fdk {
namespace {

// Checks the library code through IsLibError, whereas the helper below compares the error number
// directly. An exception that is not an Error is not caught here and fails the test in the
// framework.
template <typename F>
void ExpectLibError(int code, F&& f) {
  try {
    f();
    ADD_FAILURE() << "expected library error " << code;
  } catch (const Error& e) {
    EXPECT_TRUE(IsLibError(e, code)) << e.number() << " " << e.description();
  }
}

template <typename F>
void ExpectRuntimeError(int32_t number, F&& f) {
  try {
    f();
    ADD_FAILURE() << "expected run-time error " << number;
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), number) << e.description();
  }
}

TEST(CharacterClasses, FollowAsciiRangesOnly) {
  EXPECT_TRUE(IsLetter('a'));
  EXPECT_TRUE(IsLetter('Z'));
  EXPECT_FALSE(IsLetter('_'));
  EXPECT_FALSE(IsLetter('\xC3'));  // first byte of a UTF-8 letter
  EXPECT_TRUE(IsIdentChar('_'));
  EXPECT_TRUE(IsIdentChar('7'));
  EXPECT_FALSE(IsIdentChar('$'));
  EXPECT_FALSE(IsIdentChar('\xA9'));
  for (char ch : {'\n', '\t', '\r', ' '}) EXPECT_TRUE(IsWhiteChar(ch));
  for (char ch : {'\v', '\f', '\0', 'a'}) EXPECT_FALSE(IsWhiteChar(ch));
  // The text form accepts exactly one character, so both empty text and two blanks are refused.
  EXPECT_FALSE(IsWhiteChar(std::string_view("")));
  EXPECT_FALSE(IsWhiteChar(std::string_view("  ")));
  EXPECT_TRUE(IsWhiteChar(std::string_view("\t")));
  // 0xE9 is 233 and lies between 97 and 255. Compared as signed char it would be negative and fall
  // below 'a'.
  EXPECT_TRUE(InRange('\xE9', 'a', '\xFF'));  // codes compare unsigned
  EXPECT_FALSE(InRange('\xE9', 'a', 'z'));
}

TEST(SameName, IgnoresAsciiCaseOnly) {
  EXPECT_TRUE(vb::SameName("Select", "SELECT"));
  EXPECT_FALSE(vb::SameName("select", "select "));
  EXPECT_FALSE(vb::SameName("\xC3\xA9", "\xC3\x89"));  // é and É stay different bytes
}

TEST(FindKeywordOutsideQuotes, SkipsLiteralsAndPartsOfWords) {
  struct Case {
    int start;
    const char* text;
    const char* keyword;
    int expected;
  };
  // The start position is inclusive: from 8 the second from is found at 8, from 9 nothing is. Word
  // boundaries are required only where the keyword itself begins or ends with a word character. A
  // blank inside the keyword is matched literally, so a tab before values( is no hit.
  const Case cases[] = {
      {1, "select 'from' from t", "from", 15},
      {1, "select fromage from t", "from", 16},
      {1, "x where", "where", 3},
      {1, "SELECT a FROM t", "from", 10},
      {1, "select \"from\" , a_from, from_b from t", "from", 32},
      {1, "select 'it''s from' from t", "from", 21},   // doubled quote closes and reopens
      {1, "select \"it's\" from t", "from", 15},       // an apostrophe inside double quotes
      {1, "select 'open from t", "from", 0},           // an open quote masks the rest
      {1, "insert into t values(1)", " values(", 14},  // no boundary needed at a non-word end
      {1, "insert into t\tvalues(1)", " values(", 0},
      {8, "from a from b", "from", 8},
      {9, "from a from b", "from", 0},
      {1, "select a from[t]", "from", 10},
      {1, "select xx from 'xx'", "XX", 8},           // masked bytes never match
      {1, "select caf\xC3\xA9 from t", "from", 14},  // UTF-8 bytes are no word characters
      {1, "where\xC3\xA9", "where", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindKeywordOutsideQuotes(c.start, c.text, c.keyword), c.expected) << c.text << " / " << c.keyword;
  }
}

TEST(FindKeywordOutsideQuotes, RefusesTextsLongerThanSixteenBitPositions) {
  std::string text = "select a from t where b = '" + std::string(32760, 'z') + "'";
  ASSERT_GT(text.size(), 32767u);
  ExpectLibError(liberr::kFreeText, [&] { FindKeywordOutsideQuotes(1, text, "where"); });
  // The length check applies even though the keyword stands at the very start.
  ExpectLibError(liberr::kFreeText, [&] { StartsWithKeyword(text, "select"); });
  // 32767 characters are still accepted; the limit itself is inside the range.
  std::string longest(32767, ' ');
  longest.replace(0, 4, "from");
  EXPECT_EQ(FindKeywordOutsideQuotes(1, longest, "from"), 1);
}

TEST(ReplaceKeywordOutsideQuotes, ReplacesOnlyTheFirstWholeWord) {
  std::string text = "select 'top' x, top5, TOP 3 a from t top";
  // The quoted top and top5 are passed over, and the last top stays because one replacement has
  // been made. Replacing with empty text leaves the blanks on both sides, hence two before the 3.
  ReplaceKeywordOutsideQuotes(text, "top", "");
  EXPECT_EQ(text, "select 'top' x, top5,  3 a from t top");
  std::string unchanged = "select 'a' from t";
  ReplaceKeywordOutsideQuotes(unchanged, "where", "x");
  EXPECT_EQ(unchanged, "select 'a' from t");
}

TEST(ReplaceFirstText, IsCaseSensitiveAndReplacesOnce) {
  std::string text = "Aa aa aa";
  // Unlike the keyword functions this one respects letter case, so Aa is not a hit.
  ReplaceFirstText(text, "aa", "b");
  EXPECT_EQ(text, "Aa b aa");
  ReplaceFirstText(text, "zz", "b");
  EXPECT_EQ(text, "Aa b aa");
}

TEST(StartsWithKeyword, NeedsWhiteSpaceAfterTheKeyword) {
  struct Case {
    const char* text;
    const char* keyword;
    bool expected;
  };
  // Leading white space is skipped, line breaks included. The keyword alone is not enough:
  // something white must follow it, so a bare select gives false.
  const Case cases[] = {
      {"  SELECT\ta", "select", true}, {"select*from t", "select", false},
      {"select", "select", false},     {"\r\nupdate t set", "update", true},
      {"selected a", "select", false}, {"", "select", false},
      {"sel", "select", false},
  };
  for (const Case& c : cases) EXPECT_EQ(StartsWithKeyword(c.text, c.keyword), c.expected) << c.text;
}

TEST(Scanners, NextIdentifierAndQualifiedName) {
  int position = 1;
  EXPECT_EQ(NextIdentifier("  ab_1+c", position), "ab_1");
  // The position ends one past the identifier, which occupies 3 to 6, ready for the next call.
  EXPECT_EQ(position, 7);
  position = 1;
  EXPECT_EQ(NextIdentifier("  +c", position), "");
  // Even without an identifier the position has moved over the blanks, so a caller must not take
  // an unchanged position as the sign of failure.
  EXPECT_EQ(position, 3);
  position = 1;
  // Brackets and dots belong to a qualified name, so the scan stops at the blank before the equals
  // sign.
  EXPECT_EQ(NextQualifiedName(" [a].T_1.x = 1", position), "[a].T_1.x");
  EXPECT_EQ(position, 11);
  // Position 4 is already past the end of the three characters; the scan gives empty text and
  // stays put.
  position = 4;
  EXPECT_EQ(NextIdentifier("abc", position), "");
  EXPECT_EQ(position, 4);
}

TEST(Scanners, SkipBlanksAndLastCharInSet) {
  EXPECT_EQ(SkipBlanks(" \t\r\nx", 1), 5);
  // When nothing but blanks remain the result is one past the end, 5 for four characters, not 0.
  EXPECT_EQ(SkipBlanks("ab  ", 3), 5);
  EXPECT_EQ(SkipBlanks("ab", 1), 1);
  EXPECT_EQ(LastCharInSet(1, "a/b\\c", "/\\"), 4);
  // The first argument is a lower bound: the last separator is at 4, so a search from 5 finds
  // none.
  EXPECT_EQ(LastCharInSet(5, "a/b\\c", "/\\"), 0);
  EXPECT_EQ(LastCharInSet(1, "abc", "/"), 0);
}

TEST(TextBetween, TakesTheTrimmedTextBetweenMarkers) {
  EXPECT_EQ(TextBetween("x [ Sales ].t", "[", "]."), "Sales");
  EXPECT_EQ(TextBetween("x [Sales].t", "(", ")"), "");
  // A missing marker gives empty text, the same as markers with nothing between them.
  EXPECT_EQ(TextBetween("x [Sales.t", "[", "]."), "");
  EXPECT_EQ(TextBetween("]. [a].b", "[", "]."), "a");  // the end marker is searched after the start
}

TEST(SplitText, TrimsItemsAndKeepsEmptyOnes) {
  struct Case {
    const char* text;
    const char* separator;
    std::vector<std::string> expected;
  };
  // An empty separator means a comma. Empty text yields one empty item, not an empty list, and
  // every item is trimmed.
  const Case cases[] = {
      {"a, b,,c", ",", {"a", "b", "", "c"}},
      {"", ",", {""}},
      {"a;b", "", {"a;b"}},
      {"a,b", "", {"a", "b"}},
      {" x | y ", "|", {"x", "y"}},
      // With a longer separator the next item starts one character after
      // the hit: its remaining characters lead the item.
      {"a, b, c", ", ", {"a", "b", "c"}},
      {"a||b", "||", {"a", "|b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitText(c.text, c.separator), c.expected) << c.text;
}

TEST(SplitText, FailsAboveFiftyOneItems) {
  // 50 commas make 51 items, the largest list accepted; one comma more raises the subscript error.
  std::string fifty_one(50, ',');
  EXPECT_EQ(SplitText(fifty_one, ",").size(), 51u);
  std::string fifty_two(51, ',');
  ExpectRuntimeError(kRuntimeSubscriptOutOfRange, [&] { SplitText(fifty_two, ","); });
}

TEST(Joining, FormalistPrefixAndGroups) {
  const std::vector<std::string> items = {"a", "b", "c"};
  EXPECT_EQ(nerFormalist("$1=?", items, " and "), "a=? and b=? and c=?");
  EXPECT_EQ(nerFormalist("t.$1", items, ", "), "t.a, t.b, t.c");
  // Only the first $1 of the pattern is replaced for each item; a second one stays as text.
  EXPECT_EQ(nerFormalist("$1 $1", items, ","), "a $1,b $1,c $1");
  // Leading items that give an empty piece add no separator.
  const std::vector<std::string> with_empty = {"", "", "x", "", "y"};
  // A separator is added once the list has text. The two leading empty items leave no trace, while
  // the one between x and y still adds its separator.
  EXPECT_EQ(nerFormalist("$1", with_empty, ", "), "x, , y");
  EXPECT_EQ(nerFormalist("$1", std::vector<std::string>{}, ", "), "");
  EXPECT_EQ(JoinWithPrefix(items, "s."), "s.a, s.b, s.c");
  EXPECT_EQ(JoinGroup(items, "|"), "a|b|c");
  // The last argument asks for a case-sensitive comparison, so B matches b only when it is false.
  EXPECT_TRUE(InGroup("B", items, false));
  EXPECT_FALSE(InGroup("B", items, true));
  std::string list;
  AppendListItem(list, "a", ", ");
  AppendListItem(list, "b", ", ");
  EXPECT_EQ(list, "a, b");
}

TEST(GetKeyedValue, TakesTheTrimmedTextInParentheses) {
  struct Case {
    const char* text;
    const char* key;
    const char* expected;
  };
  // The value ends at the first closing parenthesis, so a(b)c is cut to a(b. An empty value, a
  // missing key and an unclosed parenthesis all give empty text and cannot be told apart.
  const Case cases[] = {
      {"DSN(x);UID()", "UID", ""},  {"DBALIAS(a):DSN( my dsn );PWD(p)", "DSN", "my dsn"},
      {"DSN(x", "DSN", ""},         {"DSN(x)", "PWD", ""},
      {"PWD(a(b)c)", "PWD", "a(b"}, {"UID(u);XUID(v)", "UID", "u"},
  };
  for (const Case& c : cases) EXPECT_EQ(GetKeyedValue(c.text, c.key), c.expected) << c.text;
}

TEST(PackRuleResults, SetsBitsOfTwoMasks) {
  // Both masks start with bits set, so the test also shows that old bits are cleared.
  int32_t low = 7;
  int32_t high = 7;
  std::vector<bool> results(33, false);
  // Results 0 to 31 go to the low mask and 32 to 63 to the high one, so index 32 becomes bit 0 of
  // high.
  results[32] = true;
  PackRuleResults(results, low, high);
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 1);

  std::vector<bool> sign(32, false);
  // Index 31 lands on the sign bit, which makes the low mask negative; hence the expected value is
  // written as unsigned and cast.
  sign[31] = true;
  sign[0] = true;
  PackRuleResults(sign, low, high);
  EXPECT_EQ(low, static_cast<int32_t>(0x80000001u));
  EXPECT_EQ(high, 0);

  std::vector<bool> all(64, true);
  PackRuleResults(all, low, high);
  EXPECT_EQ(low, -1);
  EXPECT_EQ(high, -1);
}

TEST(PackRuleResults, MoreThanSixtyFourResultsAreReportedAndLeaveZero) {
  auto notifier = std::make_shared<RecordingNotifier>();
  ScopedNotifier guard(notifier);
  int32_t low = 5;
  int32_t high = 5;
  // 65 results do not fit into two masks of 32 bits. The call reports this through the notifier
  // instead of throwing, and zeroes both masks rather than packing the first 64.
  PackRuleResults(std::vector<bool>(65, true), low, high);
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 0);
  ASSERT_EQ(notifier->messages().size(), 1u);
  EXPECT_EQ(notifier->messages()[0].text, "In Pack logical: Too many conditions");
}

TEST(Trimming, WhiteSpacesAndRight) {
  EXPECT_EQ(vb::Trim("\r\n\t a b \t\r\n"), "a b");
  EXPECT_EQ(vb::Trim(" \r\n"), "");
  EXPECT_EQ(TrimRight("  a  "), "  a");
  // TrimRight takes blanks but stops at a tab, and TrimSpaces leaves outer tabs too, while
  // vb::Trim removes tabs and line breaks.
  EXPECT_EQ(TrimRight("a\t "), "a\t");
  EXPECT_EQ(TrimSpaces("\t a \t"), "\t a \t");
}

TEST(LowerCaseAliasPrefixes, LowersEachBracketedPrefixWithItsDot) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // Lowering covers just the text from the bracket to the dot; Orders and Staff after it keep
  // their case.
  const Case cases[] = {
      {"select * from [Sales DB].Orders, [HR].Staff", "select * from [sales db].Orders, [hr].Staff"},
      {"x = 'A'].B", "x = 'A'].B"},  // no "[" before the hit
      {"[A].[B].C", "[a].[b].C"},
      {"select '[X].y'", "select '[x].y'"},  // literals are not skipped
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    LowerCaseAliasPrefixes(text);
    EXPECT_EQ(text, c.expected);
  }
}

TEST(PadCellText, PadsCutsAndCentresWithHalvesToEven) {
  struct Case {
    const char* text;
    int width;
    const char* align;
    const char* expected;
  };
  // When centring, half of the free space, rounded to even, goes after the text and the rest
  // before it. For ab in 5, 3 are free, 1.5 rounds to 2, giving 1 before and 2 after; in 3, 0.5
  // rounds to 0 and the single blank goes before. An unknown alignment gives empty text, but text
  // that fills or exceeds the width is cut and returned before the alignment matters.
  const Case cases[] = {
      {"ab", 5, "c", " ab  "},
      {"ab", 3, "Center", " ab"},
      {"a", 6, "c", "   a  "},    // n = 5: 3 before, 2 after
      {"a", 8, "c", "   a    "},  // n = 7: 4 after
      {"ab", 4, "c", " ab "},
      {"ab", 4, "l", "ab  "},
      {"ab", 4, "Right", "  ab"},
      {"ab", 4, "x", ""},
      {"ab", 4, "", ""},
      {"abcdef", 3, "x", "abc"},
      {"abc", 3, "x", "abc"},
      {"\xC3\xA9t\xC3\xA9", 4, "l", "\xC3\xA9t\xC3\xA9 "},  // widths count characters
      {"\xC3\xA9t\xC3\xA9", 1, "l", "\xC3\xA9"},            // cut whole characters
      {"", 0, "l", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PadCellText(c.text, c.width, c.align), c.expected) << c.text << " " << c.width;
  }
  // The literal is split because a hex escape takes in all hex digits that follow, so the 1 would
  // otherwise become part of \xAC. The three bytes count as one character.
  EXPECT_EQ(CharacterCount("\xE2\x82\xAC"
                           "1"),
            2);
}

TEST(QualifyFilterColumns, PrefixesColumnsOnly) {
  struct Case {
    const char* filter;
    const char* expected;
  };
  // Operator words, numbers, quoted texts and dates between # signs stay without a prefix. A name
  // followed by a parenthesis is taken as a function even with a blank between, so ucase is left
  // alone and its argument is prefixed.
  const Case cases[] = {
      {"a=1 and b like 'x%'", "s.a=1 and s.b like 'x%'"},
      {"d > #2001-01-01# or Not c", "s.d > #2001-01-01# or Not s.c"},
      {"ucase (name) = \"a b\"", "ucase (s.name) = \"a b\""},
      {"a between 1 and 2", "s.a between 1 and 2"},
      {"x in (1, 2)", "s.x in (1, 2)"},
      {"c is null", "s.c is null"},
      {"a_1<>'it''s'", "s.a_1<>'it''s'"},
      {"(a=1)", "(s.a=1)"},
  };
  for (const Case& c : cases) EXPECT_EQ(QualifyFilterColumns(c.filter, "s."), c.expected) << c.filter;
}

TEST(FileExists, FindsRegularFilesOnly) {
  fdtest::ScratchDir dir;
  fdtest::WriteFile(dir / "a.txt", "x");
  EXPECT_TRUE(FileExists((dir / "a.txt").string()));
  EXPECT_FALSE(FileExists((dir / "missing.txt").string()));
  // A folder exists on disk but is not a regular file, so it must give false.
  EXPECT_FALSE(FileExists(dir.path().string()));
  EXPECT_FALSE(FileExists(""));
}

TEST(AppendProgressText, SeparatesLinesWithCrLf) {
  // A minimal text box in memory: IsEmpty lets the function leave out the line break before the
  // first line.
  class Box : public ProgressTextBox {
   public:
    bool IsEmpty() const override { return text.empty(); }
    void InsertAtEnd(std::string_view more) override { text += more; }
    std::string text;
  };
  Box box;
  AppendProgressText(&box, "one");
  AppendProgressText(&box, "two");
  EXPECT_EQ(box.text, "one\r\ntwo");
  // A null box is allowed and does nothing, so callers without a progress display need no check.
  AppendProgressText(nullptr, "ignored");
}

TEST(ShowMessage, GoesToTheNotifierWithoutCaption) {
  auto notifier = std::make_shared<RecordingNotifier>();
  ScopedNotifier guard(notifier);
  ShowMessage("done");
  ASSERT_EQ(notifier->messages().size(), 1u);
  EXPECT_EQ(notifier->messages()[0].text, "done");
  EXPECT_EQ(notifier->messages()[0].caption, "");
}

TEST(VariantTexts, DisplayAndPlainForms) {
  // The display form makes Null visible and keeps blanks as they are. The plain form turns Null
  // into empty text and trims.
  EXPECT_EQ(VariantToDisplayText(vb::Variant::Null()), "NULL");
  EXPECT_EQ(VariantToDisplayText(vb::Variant(std::make_shared<vb::Collection>())), "Object Value");
  EXPECT_EQ(VariantToDisplayText(vb::Variant(int32_t{42})), "42");
  EXPECT_EQ(VariantToDisplayText(vb::Variant("  x ")), "  x ");
  EXPECT_EQ(VariantToDisplayText(vb::Variant()), "");
  EXPECT_EQ(VariantToPlainText(vb::Variant::Null()), "");
  EXPECT_EQ(VariantToPlainText(vb::Variant("  x ")), "x");
  EXPECT_EQ(VariantToPlainText(vb::Variant(2.5)), "2.5");
}

TEST(Joining, CollectionsAndValueArrays) {
  vb::Collection names;
  // Alpha is the key and a the item: joining and InGroup work on items, while HasCollectionKey
  // looks at keys and ignores their letter case.
  names.Add(vb::Variant("a"), std::string("Alpha"));
  names.Add(vb::Variant(int32_t{7}));
  EXPECT_EQ(nerFormalist("$1", names, ", "), "a, 7");
  EXPECT_EQ(JoinGroup(names, "+"), "a+7");
  EXPECT_TRUE(InGroup("A", names, false));
  EXPECT_FALSE(InGroup("A", names, true));
  EXPECT_TRUE(HasCollectionKey(names, "ALPHA"));
  EXPECT_FALSE(HasCollectionKey(names, "beta"));
  // Numbers are turned into text before they enter the pattern, so mixed arrays can be joined.
  const std::vector<vb::Variant> values = {vb::Variant(int32_t{1}), vb::Variant("b")};
  EXPECT_EQ(nerFormalist("k$1=?", values, " and "), "k1=? and kb=?");
}

TEST(EngineErrorText, GivesTheEngineMessageOfACode) {
  EXPECT_EQ(EngineErrorText(-15), "Internal error.");
  // Code 0 and an unknown code both give empty text, so an empty result alone does not mean
  // success.
  EXPECT_EQ(EngineErrorText(0), "");
  EXPECT_EQ(EngineErrorText(-99), "");  // no such code: the engine call fails
}

}  // namespace
}  // namespace fdk
