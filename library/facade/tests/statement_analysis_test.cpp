#include "fdk/facade/statement_analysis.h"

#include <gtest/gtest.h>

#include "fdk/foundation/errors.h"
#include "table_directory.h"

namespace fdk {
namespace {

using testing::TableDirectory;

TableDirectory Aliases() {
  return TableDirectory({
      {"sales", "/d/sales.mdb", "", "", "", "Access", 2},
      {"stock", "/d/stock.mdb", "", "", "", "Access", 2},
      {"csv", "/d/csv", "", "", "", "Text", 3},
      {"pg", "", "FdTestPg", "u", "pw", "ODBC", 4},
      {"myalias", "/d/my.mdb", "", "", "", "Access", 2},
  });
}

struct Analysis {
  std::string statement;
  std::string mode = "X";
  std::string source;
  std::string target;
  std::string targetName;
  int32_t route = -1;
};

Analysis Analyze(const std::string& text) {
  Analysis a;
  a.statement = text;
  AnalyzeQuery(a.statement, a.mode, a.source, a.target, a.targetName, a.route, Aliases());
  return a;
}

struct RouteCase {
  const char* in;
  int32_t route;
  const char* statement;
  const char* targetName;
  const char* mode = "X";
  const char* source = "";
  const char* target = "";
};

TEST(AnalyzeQuery, OneAliasRoutes) {
  const RouteCase cases[] = {
      {"sales: select * from orders", route::kAlias, "select * from orders", "sales"},
      {"  SALES :select * from orders  ", route::kAlias, "select * from orders", "sales"},
      {"pg: select * from t", route::kEngine, "select * from t", "pg"},
      {"select * from [Sales].Orders", route::kAlias, "select * from Orders", "sales"},
      {"sales: select * from [sales].Orders", route::kAlias, "select * from Orders", "sales"},
      {"select * from [pg].t", route::kEngine, "select * from t", "pg"},
      // Through Jet the reference stays, lower-cased, for the Jet rewriting.
      {"select * from [CSV].Orders", route::kJet, "select * from [csv].Orders", "csv"},
      {"select * from [ My Alias ].t", route::kAlias, "select * from t", "myalias"},
      // Bracketed names that are no alias references keep letters and blanks.
      {"select [Unit Price] from [sales].[Order Details] where [Unit Price] > 1", route::kAlias,
       "select [Unit Price] from [Order Details] where [Unit Price] > 1", "sales"},
      // A ":" inside a literal, a bracketed name or a date is no prefix.
      {"select * from [sales].t where note = 'a:b'", route::kAlias, "select * from t where note = 'a:b'", "sales"},
      {"select [a:b] from [sales].t", route::kAlias, "select [a:b] from t", "sales"},
      {"select * from [sales].t where d > #1/2/2000 10:30:00#", route::kAlias,
       "select * from t where d > #1/2/2000 10:30:00#", "sales"},
      // An alias named only inside a literal does not count.
      {"select * from [sales].t where x = '[stock].y' and z = \"[csv].w\"", route::kAlias,
       "select * from t where x = '[stock].y' and z = \"[csv].w\"", "sales"},
  };
  for (const RouteCase& c : cases) {
    Analysis a = Analyze(c.in);
    EXPECT_EQ(a.route, c.route) << c.in;
    EXPECT_EQ(a.statement, c.statement) << c.in;
    EXPECT_EQ(a.targetName, c.targetName) << c.in;
    EXPECT_EQ(a.mode, "X") << c.in;
    EXPECT_EQ(a.source, "") << c.in;
    EXPECT_EQ(a.target, "") << c.in;
  }
}

TEST(AnalyzeQuery, SeveralAliasRoutes) {
  const RouteCase cases[] = {
      {"select * from [Sales].o, [stock].i where o.a = i.a and o.n = 'x''s'", route::kMultiSelect,
       "select * from [sales].o, [stock].i where o.a = i.a and o.n = 'x''s'", "", "R"},
      {"select a, b into [stock].t from [sales].s, [csv].c where c = ':1'", route::kIntoAlias,
       "select a, b into [stock].t from [sales].s, [csv].c where c = ':1'", "[stock].t", "X",
       "select a, b from [sales].s, [csv].c where c = ':1'", "insert into [stock].t  values()"},
      {"select a into [csv].t from [sales].s, [stock].c", route::kIntoJet,
       "select a into [csv].t from [sales].s, [stock].c", "[csv].t", "X", "select a from [sales].s, [stock].c",
       "insert into [csv].t  values()"},
      {"select a into [pg].t from [sales].s, [stock].c", route::kIntoEngine,
       "select a into [pg].t from [sales].s, [stock].c", "[pg].t", "X", "select a from [sales].s, [stock].c",
       "insert into t  values()"},
      {"create table [stock].t2 as select a from [sales].t, [csv].u where x = 'as'", route::kIntoAlias,
       "select a  into [stock].t2 from [sales].t, [csv].u where x = 'as'", "[stock].t2", "X",
       "select a  from [sales].t, [csv].u where x = 'as'", "insert into [stock].t2  values()"},
      {"insert into [stock].t select a from [sales].s, [csv].c where n = 'select'", route::kWriteOnAlias,
       "insert into [stock].t select a from [sales].s, [csv].c where n = 'select'", "stock", "W",
       "select a from [sales].s, [csv].c where n = 'select'", "insert into [stock].t values()"},
      {"insert into [csv].t select a from [sales].s, [stock].c", route::kWriteInJet,
       "insert into [csv].t select a from [sales].s, [stock].c", "csv", "W", "select a from [sales].s, [stock].c",
       "insert into [csv].t values()"},
      {"insert into [pg].t select a from [sales].s, [stock].c", route::kWriteByTransfer,
       "insert into [pg].t select a from [sales].s, [stock].c", "pg", "W", "select a from [sales].s, [stock].c",
       "insert into t values()"},
      {"update [stock].T t, [sales].S s set t.x = s.x, t.y = 'a,b' where t.k = s.k and s.n = 'it''s'",
       route::kWriteOnAlias,
       "update [stock].T t, [sales].S s set t.x = s.x, t.y = 'a,b' where t.k = s.k and s.n = 'it''s'", "stock", "W",
       "select s.x, 'a,b', t.k from [stock].T t, [sales].S s where t.k = s.k and s.n = 'it''s'",
       "update [stock].T set x=?, y=? where k=?"},
      {"delete from [pg].t x where exists (select 1 from [sales].s where s.k = x.k and s.j = x.j2 and "
       "s.m = x.K and s.c = 'x.z')",
       route::kWriteByTransfer,
       "delete from [pg].t x where exists (select 1 from [sales].s where s.k = x.k and s.j = x.j2 and "
       "s.m = x.K and s.c = 'x.z')",
       "pg", "W",
       "select k, j2 from [pg].t x where exists (select 1 from [sales].s where s.k = x.k and s.j = x.j2 and "
       "s.m = x.K and s.c = 'x.z')",
       "delete from t where k=? and j2=?"},
      {"delete from [stock].t where k in (select k from [sales].s)", route::kWriteOnAlias,
       "delete from [stock].t where k in (select k from [sales].s)", "stock", "W"},
      {"delete from [csv].t where k in (select k from [sales].s)", route::kWriteInJet,
       "delete from [csv].t where k in (select k from [sales].s)", "csv", "W"},
  };
  for (const RouteCase& c : cases) {
    Analysis a = Analyze(c.in);
    EXPECT_EQ(a.route, c.route) << c.in;
    EXPECT_EQ(a.statement, c.statement) << c.in;
    EXPECT_EQ(a.targetName, c.targetName) << c.in;
    EXPECT_EQ(a.mode, c.mode) << c.in;
    EXPECT_EQ(a.source, c.source) << c.in;
    EXPECT_EQ(a.target, c.target) << c.in;
  }
}

TEST(AnalyzeQuery, ErrorsLeaveTheArgumentsAsTheyWere) {
  struct ErrorCase {
    const char* in;
    int code;
  };
  const ErrorCase cases[] = {
      {"select * from t", liberr::kBadQuery},
      {"x: select * from [sales].t", liberr::kBadQuery},
      {"stock: select * from [sales].t", liberr::kBadQuery},
      {"csv: select * from t", liberr::kBadQuery},
      {"sales: select * from [sales].a, [stock].b", liberr::kBadQuery},
      {"select * from [nosuch].t", liberr::kAliasNotDefined},
      {"nosuch: select 1", liberr::kAliasNotDefined},
      {"select * from [nosuch].t where a = 'abc", liberr::kUnbalancedQuote},
      {"select * from [sales].t where a = \"abc", liberr::kUnbalancedQuote},
      {"create table t2 select a from [sales].a, [stock].b", liberr::kInvalidDistributedQuery},
      {"create table t2 as select a, [sales].a, [stock].b", liberr::kInvalidDistributedQuery},
      {"drop table [sales].a, [stock].b", liberr::kInvalidDistributedQuery},
      {"insert into t select a from [sales].a, [stock].b", liberr::kAliasNotDefined},
      {"select a into t from [sales].a, [stock].b", liberr::kAliasNotDefined},
      {"update [stock].T t, [sales].S s set x = 1 where t.k = s.k", liberr::kNeedsTableAlias},
      {"delete from [pg].t x where x.k in (select k from [sales].s)", liberr::kSyntaxError},
      {"delete from [pg].t, [sales].s", liberr::kSyntaxError},
      {"delete from t where k in (select k from [sales].s, [stock].u)", liberr::kSyntaxError},
  };
  for (const ErrorCase& c : cases) {
    Analysis a;
    a.statement = c.in;
    a.targetName = "before";
    try {
      AnalyzeQuery(a.statement, a.mode, a.source, a.target, a.targetName, a.route, Aliases());
      ADD_FAILURE() << "no error for " << c.in;
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), LibErrorNumber(c.code)) << c.in << ": " << e.description();
    }
    EXPECT_EQ(a.statement, c.in);
    EXPECT_EQ(a.targetName, "before");
    EXPECT_EQ(a.route, -1);
  }
}

TEST(AnalyzeQuery, UnknownAliasErrorNamesTheAlias) {
  try {
    Analyze("select * from [ No Such ].t");
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.description(), FormatErrorText(liberr::kAliasNotDefined, "nosuch"));
  }
}

TEST(QuotedLiterals, HideAndRestoreGiveBackTheText) {
  const char* texts[] = {
      "select 'a', \"b\", 'it''s', '' from t", "select 'a'1, 'b'22 from t", "no literals at all", "'only'",
      "x = 'He said \"hi\"' and y = \"it's\"",
  };
  for (const char* text : texts) {
    std::string statement = text;
    std::vector<std::string> literals = HideQuotedLiterals(statement);
    EXPECT_EQ(statement.find('\''), std::string::npos) << text;
    EXPECT_EQ(statement.find('"'), std::string::npos) << text;
    RestoreQuotedLiterals(statement, literals);
    EXPECT_EQ(statement, text);
  }
}

TEST(QuotedLiterals, PlaceholderOneNeverMatchesInsidePlaceholderTen) {
  std::string statement;
  for (int i = 1; i <= 12; ++i) statement += (i > 1 ? ",'v" : "'v") + std::to_string(i) + "'";
  std::vector<std::string> literals = HideQuotedLiterals(statement);
  ASSERT_EQ(literals.size(), 12u);
  // A rewritten text that kept literals 10 to 12 but not 1.
  std::string tail = statement.substr(statement.find(std::string(1, LiteralMarker) + "10"));
  RestoreQuotedLiterals(tail, literals);
  EXPECT_EQ(tail, "'v10','v11','v12'");
  // A placeholder the rewriting doubled is put back in both places.
  std::string twice = std::string(1, LiteralMarker) + "2" + LiteralMarker + " " + LiteralMarker + "2" + LiteralMarker;
  RestoreQuotedLiterals(twice, literals);
  EXPECT_EQ(twice, "'v2' 'v2'");
}

TEST(CollectAliasRefs, NormalisesOnlyAliasReferences) {
  std::string statement =
      "select [Unit Price], x.[Qty] from [ Big Sales ].[Order Details] x, [big sales].u, "
      "[Stock].\"T\" where n = '[Keep Me].x'";
  std::vector<std::string> aliases = CollectAliasRefs(statement);
  EXPECT_EQ(aliases, (std::vector<std::string>{"bigsales", "stock"}));
  EXPECT_EQ(statement,
            "select [Unit Price], x.[Qty] from [bigsales].[Order Details] x, [bigsales].u, "
            "[stock].\"T\" where n = '[Keep Me].x'");
}

TEST(StatementAliasPrefix, TakesTheTextBeforeTheFirstFreeColon) {
  struct Case {
    const char* in;
    const char* prefix;
    const char* stripped;
  };
  const Case cases[] = {
      {" Sales : select 1", "sales", "select 1"},
      {"select 1", "", "select 1"},
      {"select '1:2' from t", "", "select '1:2' from t"},
      {"select #1/1/2000 10:00# from t", "", "select #1/1/2000 10:00# from t"},
      {"select [a:b] from t", "", "select [a:b] from t"},
      {"x: select #10:00#", "x", "select #10:00#"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StatementAliasPrefix(c.in), c.prefix) << c.in;
    std::string text = c.in;
    EXPECT_EQ(StripStatementAlias(text), c.stripped) << c.in;
    EXPECT_EQ(text, c.stripped);
  }
}

TEST(FindQuoteOrText, FindsTheEarlierQuoteOrTheToken) {
  std::string token;
  EXPECT_EQ(FindQuoteOrText(1, "ab\"c'd", token), 3);
  EXPECT_EQ(token, "\"");
  EXPECT_EQ(FindQuoteOrText(4, "ab\"c'd\"", token), 7);
  token.clear();
  EXPECT_EQ(FindQuoteOrText(1, "none", token), 0);
  EXPECT_EQ(token, "");
}

}  // namespace
}  // namespace fdk
