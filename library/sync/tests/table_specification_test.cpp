// The text side of table specifications: parts, names, key marks and the
// parsed lists, as tables of cases.

#include "fdk/sync/table_specification.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fdk/foundation/errors.h"
#include "fdtest/errors.h"

namespace fdk {
namespace {

using fdtest::ErrorOf;
using Texts = std::vector<std::string>;

// Tests the text functions that take a table specification apart, without a database. A text is
// first told apart as query or table, then split into name, column items and rest; the keys may be
// moved to the front, the filter is cut off, and ParseColumnLists turns what remains into the
// lists of a SpecPair. The order matters, since ParseColumnLists accepts nothing after the closing
// parenthesis. PutKeysFirst and CutFilter change the strings they are given, so those tests check
// the text that is left too.
TEST(IsQueryText, AColonCountsOnlyAsAnAliasPrefix) {
  // "select" needs white space after it to count, so "select(k*)" is a table of that name. A colon
  // marks a query when it ends a leading alias, as in "pg:select"; inside brackets, quotes or a
  // filter such as '10:30' it does not.
  const std::pair<const char*, bool> cases[] = {
      {"select a from t", true},
      {"   SELECT a, b FROM [pg].t", true},
      {"select\tk from t", true},
      {"pg:select k from t", true},
      {"lite : select count(*) from t", true},
      {"pg: select k from t where d > '10:30'", true},
      {"selection(k*)", false},
      {"select(k*)", false},
      {"[lite].t(k*, a)", false},
      {"[lite].t(k*, a) on t > '10:30'", false},
      {"[lite].t(k*, a) on t > #10:30#", false},
      {"[lite].t(k*, [a:b])", false},
      {"[a:b].t(k*)", false},
      {"[lite].\"x:y\"(k*)", false},
      {"[lite].`x:y`(k*)", false},
  };
  for (const auto& [text, query] : cases) EXPECT_EQ(IsQueryText(text), query) << text;
}

// Blanks around the name, the items and the rest are removed. The rest keeps its "on", because
// cutting the filter is the work of CutFilter.
TEST(SplitTableSpec, NameItemsAndRest) {
  TableSpecParts parts = SplitTableSpec("  [lite].t ( k* , b,c ) on x = 1 ");
  EXPECT_EQ(parts.name, "[lite].t");
  EXPECT_EQ(parts.columns, (Texts{"k*", "b", "c"}));
  EXPECT_EQ(parts.rest, "on x = 1");
  // An empty list yields one empty item, not zero items; the empty name is refused later by the
  // name check.
  EXPECT_EQ(SplitTableSpec("[lite].t()").columns, (Texts{""}));

  EXPECT_EQ(ErrorOf([] { SplitTableSpec("[lite].t"); }).description(), "Invalid table specification in [lite].t");
  // With the closing parenthesis missing, the message holds just the trimmed text after the
  // opening one. Without a list at all it holds the whole specification.
  EXPECT_EQ(ErrorOf([] { SplitTableSpec("[lite].t( k, b"); }).description(), "Invalid table specification in k, b");
}

// No columns and no keys both count as leading, so such lists are left alone. In the last case one
// key is in front, but c* follows the plain b, and this alone makes the answer false.
TEST(KeysLeading, FalseOnlyWhenAKeyFollowsAPlainColumn) {
  const std::pair<Texts, bool> cases[] = {
      {{}, true},           {{"a", "b"}, true},         {{"*a", "b*"}, true}, {{"*a", "b", "c"}, true},
      {{"a", "*b"}, false}, {{"*a", "b", "c*"}, false},
  };
  for (const auto& [columns, leading] : cases) EXPECT_EQ(KeysLeading(columns), leading) << columns.size();
}

// Keys and plain columns each keep their order among themselves. With the target's marks on
// positions 2 and 4, (a, b, c, d) becomes (b, d, a, c) on both sides, so the columns stay paired.
TEST(PutKeysFirst, TheTargetsMarksChooseTheOrder) {
  std::string source = "[s].src(X, Y, Z) on x > 1";
  std::string target = "[t].tgt(A, B*, C)";
  PutKeysFirst(source, SplitTableSpec(source), target, SplitTableSpec(target));
  // The source had no mark, so Y receives one in front. Marks that exist, as in the second pair,
  // stay on the side where they were written.
  EXPECT_EQ(source, "[s].src(*Y, X, Z) on x > 1");
  EXPECT_EQ(target, "[t].tgt(B*, A, C)");

  source = "[s].src(a, *b, c, d*)";
  target = "[t].tgt(a, b*, c, *d) on d = 'x'";
  PutKeysFirst(source, SplitTableSpec(source), target, SplitTableSpec(target));
  EXPECT_EQ(source, "[s].src(*b, d*, a, c)");
  EXPECT_EQ(target, "[t].tgt(b*, *d, a, c) on d = 'x'");
}

// Tries the source longer and then shorter than the target. In both the target's key stands last,
// so a rewrite would be due; the texts must stay as they were because the columns cannot be
// paired.
TEST(PutKeysFirst, ListsOfDifferentLengthFailBeforeAnyRewrite) {
  for (const auto& [s, t] :
       {std::pair<std::string, std::string>{"[s].a(x, y, z)", "[t].b(p, q*)"}, {"[s].a(x)", "[t].b(p, q*)"}}) {
    std::string source = s;
    std::string target = t;
    const Error error = ErrorOf([&] { PutKeysFirst(source, SplitTableSpec(s), target, SplitTableSpec(t)); });
    EXPECT_EQ(error.description(), "Column count do not match in " + s + " and " + t);
    EXPECT_EQ(source, s);
    EXPECT_EQ(target, t);
  }
}

// The alias keeps its case and outer blanks go. Quoted names are changed as well, so the result
// may no longer name the same table on a server and suits messages, not statements.
TEST(NormalizeTableName, UpperCasesTheNameOnly) {
  const std::pair<const char*, const char*> cases[] = {
      {" [Maria].ct2 ", "[Maria].CT2"},
      {"[pg].\"Mixed Case\"", "[pg].\"MIXED CASE\""},
      {"[pg].sales.orders", "[pg].SALES.ORDERS"},
      {"plain", "PLAIN"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(NormalizeTableName(in), out) << in;
}

TEST(SpecNames, ColumnsAreOneNameBareOrQuoted) {
  // The literal is split after \xb1 because a hex escape takes in each hex digit that follows, and
  // the "a" of "ame" would be one. A name may start with a digit, and inside quotes even the word
  // "on" is accepted.
  for (const char* name : {"a", "A_b$1#", "2nd",
                           "\xc3\xb1"
                           "ame",
                           "[first name]", "\"x y\"", "`x`", "[on]"}) {
    EXPECT_TRUE(IsColumnName(name)) << name;
  }
  // Quotes must enclose the whole name and may not appear within it, hence no "`a`b`". A semicolon
  // is refused even inside brackets.
  for (const char* name :
       {"", "a+b", "a b", "a.b", "(a)", "[a", "[]", "[a;b]", "\"a\"b", "a]", "a'", "a--", "a,b", "[x] y", "`a`b`"}) {
    EXPECT_FALSE(IsColumnName(name)) << name;
  }
}

// A table without an alias passes here, since this looks at the form alone; ParseTableInfo reports
// the missing alias itself.
TEST(SpecNames, TablesAreDottedNamesAfterTheAlias) {
  for (const char* table : {"[lite].t", "[pg].sales.orders", "[pg].[my s].\"T x\"", "t", "[my alias].`t`"}) {
    EXPECT_TRUE(IsTableName(table)) << table;
  }
  // Each dotted part must be a name of its own, so an empty part, as in "s..t" or after a final
  // dot, fails like a blank or a comment sign does.
  for (const char* table : {"[lite].t x", "[lite].", "[lite].s..t", "[lite].t;drop table t", "[lite].t.",
                            "[lite].[;DATABASE=/tmp/x.db;].t", "[lite].t--", "[lite].(select 1)", "[lite].t/*"}) {
    EXPECT_FALSE(IsTableName(table)) << table;
  }
}

// Returns the condition and shortens the text to the table part. The word is matched in either
// case and must stand alone, so "onion" and "union" do not count, but a parenthesis may follow it
// directly.
TEST(CutFilter, TheWordOnOutsideQuotesStartsTheCondition) {
  struct Case {
    const char* text;
    const char* rest;
    const char* filter;
  };
  const Case cases[] = {
      {"[a].t(k*, x) on x = 'on' ", "[a].t(k*, x)", "x = 'on'"},
      {"[a].t(k*, x)  ON(x > 1)", "[a].t(k*, x)", "(x > 1)"},
      {"[a].t(k*, onion) on union = \"a on b\"", "[a].t(k*, onion)", "union = \"a on b\""},
      {"[a].t(k*, x)", "[a].t(k*, x)", ""},
      // A column whose whole name is on ends the table part there.
      {"[a].t(k*, on)", "[a].t(k*,", ")"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(CutFilter(text), c.filter) << c.text;
    EXPECT_EQ(text, c.rest) << c.text;
  }
}

// The lists come back in the order written: in the second pair the key stays at position 2. Marks
// may stand on either side and are removed from the names, while quotes are kept. A pair without
// any key is accepted here; ParseTableInfo is what demands one.
TEST(ParseColumnLists, PairsOfSpecifications) {
  struct Case {
    const char* source;
    const char* target;
    Texts sourceColumns;
    Texts targetColumns;
    std::vector<bool> keys;
  };
  const Case cases[] = {
      {"[a].s(*k, x)", "[b].t(k*, y)", {"k", "x"}, {"k", "y"}, {true, false}},
      {"[a].s( x , *k)", "[b].t(y, *k)", {"x", "k"}, {"y", "k"}, {false, true}},
      {"[a].s([first name]*, \"n\")", "[b].t(*`fn`, n)", {"[first name]", "\"n\""}, {"`fn`", "n"}, {true, false}},
      {"[a].s(x)", "[b].t(y)", {"x"}, {"y"}, {false}},
  };
  for (const Case& c : cases) {
    const SpecPair pair = ParseColumnLists(c.source, c.target);
    EXPECT_EQ(pair.sourceColumns, c.sourceColumns) << c.source;
    EXPECT_EQ(pair.targetColumns, c.targetColumns) << c.source;
    EXPECT_EQ(pair.keyFlags, c.keys) << c.source;
  }
  // Two forms of the name are kept: the one for statements has a lower-case alias and the name as
  // written, the one for messages an upper-case name and the alias as written.
  const SpecPair pair = ParseColumnLists(" [Maria].ct2 (k*) ", "[pg].\"Tab\"(k*)");
  EXPECT_EQ(pair.sourceTable, "[maria].ct2");
  EXPECT_EQ(pair.sourceShown, "[Maria].CT2");
  EXPECT_EQ(pair.targetTable, "[pg].\"Tab\"");
  EXPECT_EQ(pair.targetShown, "[pg].\"TAB\"");
}

// Texts are matched in full, because they tell the user which of the two specifications to
// correct.
TEST(ParseColumnLists, EachFaultGivesItsErrorAndText) {
  struct Case {
    const char* source;
    const char* target;
    int code;
    const char* text;
  };
  // A mark must touch exactly one end of the name, so both "k*x" and "*k*" give 32, while a lone
  // "*" has no name and gives 29. Unlike SplitTableSpec, an unclosed list is reported here with
  // the whole text. The last two cases hold the same two faults in opposite order.
  const Case cases[] = {
      {"[a].s", "[b].t(k*)", 29, "Invalid table specification in [a].s"},
      {"[a].s(k*)", "[b].t(k*", 29, "Invalid table specification in [b].t(k*"},
      {"[a].s(k*) where x = 1", "[b].t(k*)", 29, "Invalid table specification in [a].s(k*) where x = 1"},
      {"[a].t x(k*)", "[b].t(k*)", 29, "Invalid table specification in [a].t x(k*)"},
      {"[a].s(k*, a+b)", "[b].t(k*, c)", 29, "Invalid table specification in [a].s(k*, a+b)"},
      {"[a].s(k*, a)", "[b].t(k*, c d)", 29, "Invalid table specification in [b].t(k*, c d)"},
      {"[a].s(k*, )", "[b].t(k*, c)", 29, "Invalid table specification in [a].s(k*, )"},
      {"[a].s(*)", "[b].t(*)", 29, "Invalid table specification in [a].s(*)"},
      {"[a].s(*k, x)", "[b].t(k)", 30, "Column count do not match in [a].s(*k, x) and [b].t(k)"},
      {"[a].s(*k, x)", "[b].t(k, y)", 31, "Primary key columns do not match in [a].s(*k, x) and [b].t(k, y)"},
      {"[a].s(k*x)", "[b].t(k*)", 32, "Primary key indicator not in right position: k*x"},
      {"[a].s(k*)", "[b].t(*k*)", 32, "Primary key indicator not in right position: *k*"},
      // The first failing position decides.
      {"[a].s(a+b, k*x)", "[b].t(c, k*)", 29, "Invalid table specification in [a].s(a+b, k*x)"},
      {"[a].s(k*x, a+b)", "[b].t(k*, c)", 32, "Primary key indicator not in right position: k*x"},
  };
  for (const Case& c : cases) {
    const Error error = ErrorOf([&] { ParseColumnLists(c.source, c.target); });
    EXPECT_EQ(error.number(), LibErrorNumber(c.code)) << c.source << " / " << c.target;
    EXPECT_EQ(error.description(), c.text);
  }
}

TEST(ParseColumnLists, MoreThan51ColumnsIsTheSubscriptError) {
  std::string list = "k*";
  // Adds c1 to c51 to the key k, which makes 52 columns, one more than the limit.
  for (int i = 1; i < 52; ++i) list += ", c" + std::to_string(i);
  const std::string source = "[a].s(" + list + ")";
  // The expected number is a runtime error and not one of the library's own, so it is compared
  // without LibErrorNumber.
  EXPECT_EQ(ErrorOf([&] { ParseColumnLists(source, "[b].t(" + list + ")"); }).number(), kRuntimeSubscriptOutOfRange);
}

}  // namespace
}  // namespace fdk
