// The one check of conditions that stored job data puts into statements.

#include <gtest/gtest.h>

#include "appdb/jet_translator.h"

namespace appdb {
namespace {

// An empty reason means the condition passes. Several samples stand right beside a refused form:
// the semicolon in 'x;y' is text, and the commas of IIF, In and Unique stand inside parentheses,
// while the bare comma of "x, y" is refused below.
TEST(JetCondition, ExpressionsPass) {
  for (const char* text : {
           "x > 0",
           "Name = \"O'Neil\" Or [Last Name] Like 'a*'",
           "d >= #12/31/2026# And t.k Between 1 And 9",
           "IIF(IsNull(a), 0, Len(a & \"x\")) In (1, 2, 3)",
           "Unique(a, b)",
           "n Mod 2 = 0 And a / b > 1.5 And a + b <> 'x;y'",
           "k Is Not Null\r\n\tAnd k <> ''",
       }) {
    EXPECT_EQ(CheckJetCondition(text), "") << text;
  }
}

TEST(JetCondition, RefusesWhatIsNoExpression) {
  struct Case {
    const char* text;
    const char* reason;  // a part of the reason
  };
  // In "1) FROM t WHERE (1" the parentheses are equal in number, so comparing totals would let it
  // through. It is refused because the first one closes before one has opened.
  const Case cases[] = {
      {"x > 0; DELETE FROM t", "\";\""},
      {"x > 0 -- rest", "comment"},
      {"x > 0 /* rest */", "comment"},
      {"x IN (SELECT k FROM t)", "SELECT"},
      {"x > 0 UNION ALL", "UNION"},
      {"1) FROM t WHERE (1", "closed that was not opened"},
      {"(x > 0", "not closed"},
      {"x = 'open", "not closed"},
      {"[open > 0", "not closed"},
      {"x, y", "comma"},
      {"fd_select_into('t', NULL, 'SELECT 1') = 1", "fd_select_into"},
      {"FD_ATTACH('f', 's') Is Null", "FD_ATTACH"},
      {"load_extension('x') Is Null", "load_extension"},
      {"[fd_attach]('f', 's') Is Null", "brackets"},
      {"`fd_attach`('f', 's') Is Null", "\"`\""},
      {"[;DATABASE=/etc/x.db;].t.k > 0", "connection text"},
      {"pragma_x > 0 Or PRAGMA", "PRAGMA"},
      {"x > 0 ATTACH", "ATTACH"},
      {"  ", "empty"},
  };
  for (const Case& c : cases) {
    const std::string reason = CheckJetCondition(c.text);
    // An accepted text gives an empty reason, which holds no fragment, so wrong acceptance fails
    // here too.
    EXPECT_NE(reason.find(c.reason), std::string::npos) << c.text << " gave: " << reason;
  }
}

}  // namespace
}  // namespace appdb
