/*
 * Runs the functions that read and rewrite SQL and connection texts, without opening any database.
 * Most tests walk a table of inputs, name the current one with SCOPED_TRACE and compare the exact
 * text that comes back. Where a function can refuse its input, the table marks that with nullptr
 * or a false flag, and the test expects an empty optional. The tests share no state, so they can
 * run in any order.
 */
#include "statement_text.h"

#include <gtest/gtest.h>

namespace {

using vorx::CatalogKind;

// Keys match in any case and USR stands for UID, while an unknown key or a space before the equals
// sign refuses the whole text. Only the first equals sign divides key and value, so PWD=a=b gives
// the password a=b.
TEST(ConnectString, TableOfTexts) {
  struct Case {
    const char* text;
    bool valid;
    const char* dsn;
    const char* uid;
    const char* pwd;
  };
  const Case cases[] = {
      {"dsn=Sales; uid=u; pwd=p", true, "Sales", "u", "p"},
      {"DSN=Sales;USR=u", true, "Sales", "u", ""},
      {"DSN=Sales;UID=u;PWD=a=b", true, "Sales", "u", "a=b"},
      {"dsn=Sales;pwd=", true, "Sales", "", ""},
      {"dsn=a-very-long-data-source-name-that-is-longer-than-fifty-one-characters", true,
       "a-very-long-data-source-name-that-is-longer-than-fifty-one-characters", "", ""},
      {"uid=u;pwd=p", false, "", "", ""},
      {"dsn=Sales;role=admin", false, "", "", ""},
      {"dsn = Sales", false, "", "", ""},
      {"dsn=Sales;=x", false, "", "", ""},
      {"", false, "", "", ""},
      {"dsn=", false, "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto logon = vorx::ParseConnectString(c.text);
    // Must be fatal: going on after a mismatch could dereference an empty optional below.
    ASSERT_EQ(logon.has_value(), c.valid);
    if (!logon) continue;
    EXPECT_EQ(logon->dsn, c.dsn);
    EXPECT_EQ(logon->uid, c.uid);
    EXPECT_EQ(logon->pwd, c.pwd);
  }
}

// Quotes of either kind hide a marker. In the second text the double quote stands inside single
// quotes and opens nothing, so only the marker after a = counts.
TEST(ParameterMarkers, CountsOnlyOutsideQuotes) {
  EXPECT_EQ(vorx::CountParameterMarkers("select * from t where a = '?'"), 0);
  EXPECT_EQ(vorx::CountParameterMarkers("select \"?\" from t where a = ? and b = '\"?'"), 1);
  EXPECT_EQ(vorx::CountParameterMarkers("insert into t values (?, ?, ?)"), 3);
}

// The text before the values list is kept, and the list is written anew once per row, without
// spaces and without a closing semicolon. Literals in the list, a wrong column count or anything
// after the list refuse the rewrite.
TEST(MultiRowInsert, PlainInsertsOnly) {
  struct Case {
    const char* text;
    int columns;
    const char* rows2;  // nullptr: none
  };
  // In the fourth case the letters values only end the table name; the keyword has to stand as a
  // word of its own.
  const Case cases[] = {
      {"insert into t (a, b) values (?, ?)", 2, "insert into t (a, b) values (?,?),(?,?)"},
      {"INSERT INTO t VALUES(?, ?)", 2, "INSERT INTO t values (?,?),(?,?)"},
      {"insert into t values (?, ?);", 2, "insert into t values (?,?),(?,?)"},
      {"insert into myvalues (?, ?)", 2, nullptr},
      {"insert into t values (?, ?)", 3, nullptr},
      {"insert into t values (?, 1)", 2, nullptr},
      {"insert into t (a, b) select a, b from s", 2, nullptr},
      {"insert into t (a, b) values (?, ?) returning a", 2, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto text = vorx::MultiRowInsert(c.text, c.columns, 2);
    if (!c.rows2) {
      // The message is evaluated only when the check fails, which is when text holds a value to
      // print.
      EXPECT_FALSE(text) << *text;
    } else {
      ASSERT_TRUE(text);
      EXPECT_EQ(*text, c.rows2);
    }
  }
}

// The query becomes a common table expression whose columns are renamed c1, c2 and so on, so the
// insert can name them whatever the query calls them. With f as the second conversion, the second
// column is inserted as f(c2).
TEST(InsertFromSelect, PlainInsertOfOneTableFedByOneQuery) {
  struct Case {
    const char* insert;
    // One entry for each marker, in order; two markers with a single entry are refused.
    std::vector<std::string> conversions;
    const char* select;
    const char* text;  // nullptr: none
  };
  // The schema is put before the table name, so a name that already has two parts is refused.
  // Semicolons and parentheses inside quotes are plain text. Outside them, a closing parenthesis
  // that ends the wrapper early is refused even if a later one balances it, and a line comment
  // would swallow the wrapper's own closing parenthesis.
  const Case cases[] = {
      {"insert into t (a, b) values (?, ?)",
       {"", "f"},
       "select x, y from s order by x",
       "with vorx_rows(c1, c2) as (select x, y from s order by x) insert into db2.t (a, b) select c1, f(c2) from "
       "vorx_rows"},
      {"INSERT INTO \"my t\" VALUES (?)",
       {""},
       "with c(v) as (select 1) select v from c",
       "with vorx_rows(c1) as (with c(v) as (select 1) select v from c) insert into db2.\"my t\" select c1 from "
       "vorx_rows"},
      {"insert into [t] ([a]) values (?)",
       {""},
       "select ';' || \"a;\" from s where v = ')'",
       "with vorx_rows(c1) as (select ';' || \"a;\" from s where v = ')') insert into db2.[t] ([a]) select c1 from "
       "vorx_rows"},
      // Another table form, another marker count, another statement kind.
      {"insert into main.t (a) values (?)", {""}, "select a from s", nullptr},
      {"insert into \"a.b\" (a) values (?)", {""}, "select a from s", nullptr},
      {"insert into t (a, b) values (?, ?)", {""}, "select a from s", nullptr},
      {"insert into t (a) values (?)", {""}, "update s set a = 1", nullptr},
      {"insert into t (a) values (?)", {""}, "selection", nullptr},
      {"insert into t (a; b) values (?)", {""}, "select a from s", nullptr},
      // A query that would not stay one inside the parentheses.
      {"insert into t (a) values (?)", {""}, "select a from s; delete from t", nullptr},
      {"insert into t (a) values (?)", {""}, "select a from s) union select b from (u", nullptr},
      {"insert into t (a) values (?)", {""}, "select a from s -- note", nullptr},
      {"insert into t (a) values (?)", {""}, "select a /* note */ from s", nullptr},
      {"insert into t (a) values (?)", {""}, "select 'a from s", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.insert) + " / " + c.select);
    auto text = vorx::InsertFromSelect(c.insert, "db2", c.select, c.conversions);
    if (!c.text) {
      EXPECT_FALSE(text) << *text;
    } else {
      ASSERT_TRUE(text);
      EXPECT_EQ(*text, c.text);
    }
  }
}

// The rewritten select names the marked columns in marker order, and where 1=2 keeps it from
// returning rows. For update t set a=?, b = ? where c=? that gives a, b, c.
TEST(DescribingStatement, Rewrites) {
  struct Case {
    const char* text;
    const char* describing;  // nullptr: none
  };
  // A marker needs a column and an equals sign right before it, so a = a + ? yields no statement.
  // An insert without a column list is described with a star.
  const Case cases[] = {
      {"insert into t (a,b) values (?,?)", "select a,b from t where 1=2"},
      {"INSERT INTO Orders(Id, Name) VALUES (?, ?)", "select Id, Name from Orders where 1=2"},
      {"insert into t values (?, ?)", "select * from t where 1=2"},
      {"insert into t (a,b values (?,?)", nullptr},
      {"update t set a=?, b = ? where c=?", "select a, b, c from t where 1=2"},
      {"update t set a=? where x.[c] = ?", "select a, x.[c] from t where 1=2"},
      {"update t set a = a + ?", nullptr},
      {"update t a=?", nullptr},
      {"delete from t where a=? and b=?", "select a, b from t where 1=2"},
      {"delete * from t where a=?", "select a from t where 1=2"},
      {"delete from t", nullptr},
      {"select * from t where a=?", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto describing = vorx::DescribingStatement(c.text);
    if (!c.describing) {
      EXPECT_FALSE(describing.has_value()) << *describing;
    } else {
      ASSERT_TRUE(describing.has_value());
      EXPECT_EQ(*describing, c.describing);
    }
  }
  // No length limit: a long statement is described whole.
  std::string columns, markers;
  // Builds 60 names and 60 markers, with a comma before each but the first.
  for (int i = 0; i < 60; ++i) {
    columns += (i ? "," : "") + std::string("column_") + std::to_string(i);
    markers += i ? ",?" : "?";
  }
  auto long_text = vorx::DescribingStatement("insert into t (" + columns + ") values (" + markers + ")");
  ASSERT_TRUE(long_text.has_value());
  // The column list is carried over letter for letter, so the input string itself serves as the
  // expectation.
  EXPECT_EQ(*long_text, "select " + columns + " from t where 1=2");
}

// A word that is recognized as a command but not known gets the kind Unknown, with the word itself
// as argument so that an error can name it.
TEST(CatalogCommands, Parsing) {
  struct Case {
    const char* text;
    bool kept;
    CatalogKind kind;
    const char* argument;
  };
  const Case cases[] = {
      {"SQLTables(ALL)", true, CatalogKind::Tables, ""},
      {"SQLTables()", true, CatalogKind::Tables, ""},
      {"SQLTables(VIEW)", true, CatalogKind::Tables, "VIEW"},
      {"SQLPrimaryKey(orders)", true, CatalogKind::PrimaryKeys, "orders"},
      {"SQLForeignKey(customers)", true, CatalogKind::ForeignKeys, "customers"},
      {"SQLPrimaryKeys(orders)", true, CatalogKind::Unknown, "SQLPrimaryKeys"},
      {"sqltables(ALL)", false, CatalogKind::Tables, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(vorx::IsCatalogCommand(c.text), c.kept);
    // Parsing is also tried on text that is no command. The last case still yields the kind
    // Tables, so a caller has to ask IsCatalogCommand first.
    auto command = vorx::ParseCatalogCommand(c.text);
    EXPECT_EQ(command.kind, c.kind);
    EXPECT_EQ(command.argument, c.argument);
  }
}

TEST(TransferTexts, CountUnionAndTable) {
  // The closing semicolon has to go, as it would otherwise end the statement inside the
  // parentheses.
  EXPECT_EQ(vorx::CountStatement("select a from t order by a;"),
            "select count(*) from (select a from t order by a) vorx_count");
  EXPECT_TRUE(vorx::ContainsUnion("select a from t UNION select a from u"));
  EXPECT_TRUE(vorx::ContainsUnion("select reunion from t"));  // anywhere in a word, as the rule says
  // Quoted text is skipped, so a literal does not count as a union.
  EXPECT_FALSE(vorx::ContainsUnion("select 'union' from t"));
  // The name ends at the parenthesis even with no space before it.
  EXPECT_EQ(vorx::InsertTableName("insert into target(a, b) values (?, ?)"), "target");
  // Extra spaces before the name are skipped and its schema part is kept.
  EXPECT_EQ(vorx::InsertTableName("INSERT INTO  s.target (a) values (?)"), "s.target");
  EXPECT_EQ(vorx::InsertTableName("update t set a=?"), "");
}

}  // namespace
