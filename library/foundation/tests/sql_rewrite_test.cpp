/*
 * Checks text-level SQL rewriting that splits one statement over two tables into a select to read
 * rows and a second statement to write them. The tests go from the building blocks, which locate
 * clauses, the written table, assignments and key columns, up to the functions that return
 * complete statements. Positions count from 1, and keywords inside quoted literals must not be
 * taken for clauses. Expected failures run through one helper that checks the library code and
 * hands back the message for closer checks.
 */
#include "fdk/foundation/sql_rewrite.h"

#include <gtest/gtest.h>

#include "fdk/foundation/errors.h"

namespace fdk {
namespace {

// Returns the error's description so a caller can check the wording too, or an empty string when
// nothing was thrown.
template <typename F>
std::string LibErrorOf(int code, F&& f) {
  try {
    f();
    // ADD_FAILURE records the failure and carries on; FAIL() would not compile here, because it
    // returns without a value from a function that returns a string.
    ADD_FAILURE() << "expected library error " << code;
  } catch (const Error& e) {
    EXPECT_TRUE(IsLibError(e, code)) << e.number() << " " << e.description();
    return e.description();
  }
  return {};
}

TEST(GetClause, TakesTheTextBetweenKeywordsWithTheirPositions) {
  struct Case {
    const char* text;
    const char* start;
    const char* end;
    const char* expected;
    int start_pos;
    int end_pos;
  };
  // The positions are those of the two keywords, not of the text between them: in the first row
  // into starts at 10 and from at 17. With an empty end keyword the clause runs to the end of the
  // text, and the end position is one past it, 19 for 18 characters. If either keyword is missing
  // both positions are 0, even where into was found.
  const Case cases[] = {
      {"select a into t from s", "into", "from", "t", 10, 17},
      {"select a into t", "into", "from", "", 0, 0},
      {"select a from s", "into", "from", "", 0, 0},
      {"update t set a = 1", "set", "", "a = 1", 10, 19},
      {"select a into\n  t\nfrom s", "into", "from", "t", 10, 19},
      {"select 'into x from' into t from s", "into", "from", "t", 22, 29},
      {"select into_x into t from s", "into", "from", "t", 15, 22},
  };
  for (const Case& c : cases) {
    // Starting at -1 proves that the zeros of the rows without a hit are written by the call.
    int start_pos = -1;
    int end_pos = -1;
    EXPECT_EQ(GetClause(c.text, c.start, c.end, start_pos, end_pos), c.expected) << c.text;
    EXPECT_EQ(start_pos, c.start_pos) << c.text;
    EXPECT_EQ(end_pos, c.end_pos) << c.text;
  }
}

TEST(GetTargetTable, FindsTheWrittenTableOfEachKind) {
  struct Case {
    const char* statement;
    const char* expected;
  };
  // Each kind of statement has its own closing word: from for a select, select or values for an
  // insert, set for an update. The column list of an insert stays part of the target, and so do
  // all the references of an update.
  const Case cases[] = {
      {"select a, b into [x].t from [y].s", "[x].t"},
      {"insert into t (a, b) select a, b from s", "t (a, b)"},
      {"insert into [x].t values (1, 'select')", "[x].t"},
      {"update [a].T t, [b].S s set t.x = s.x where t.k = s.k", "[a].T t, [b].S s"},
      {"delete * from [a].T t inner join [b].S s on t.k = s.k", "[a].T t inner"},
      {"delete * from [a].T where k = 1", "[a].T"},
      {"delete * from [a].T", "[a].T"},
      {"delete from [a].T where k = 1", ""},
      {"  SELECT a INTO t FROM s", "t"},
  };
  for (const Case& c : cases) {
    int start_pos = 0;
    int end_pos = 0;
    auto target = GetTargetTable(c.statement, start_pos, end_pos);
    // A found target may be empty text, as for delete from without a star, so having a value and
    // having text are checked apart. The assertion also guards the dereference that follows.
    ASSERT_TRUE(target.has_value()) << c.statement;
    EXPECT_EQ(*target, c.expected) << c.statement;
  }
}

TEST(GetTargetTable, JoinTargetKeepsItsPositions) {
  int start_pos = 0;
  int end_pos = 0;
  auto target = GetTargetTable("delete from t where k = 1", start_pos, end_pos);
  EXPECT_EQ(*target, "");
  // delete stands at 1 and from at 8 with nothing between them, so the target is empty but the
  // positions are usable.
  EXPECT_EQ(start_pos, 1);
  EXPECT_EQ(end_pos, 8);
  // 99 is a marker: a statement that is not recognised gives no value and must leave the positions
  // alone.
  start_pos = 99;
  EXPECT_FALSE(GetTargetTable("drop table t", start_pos, end_pos).has_value());
  // select needs white space after it to count as the keyword, so select* is not recognised even
  // though an into follows.
  EXPECT_FALSE(GetTargetTable("select*into t from s", start_pos, end_pos).has_value());
  EXPECT_EQ(start_pos, 99);
}

TEST(GetTargetTable, SelectOrInsertWithoutIntoIsAnInvalidDistributedQuery) {
  int start_pos = 0;
  int end_pos = 0;
  // In the third statement into occurs only inside a literal, which counts as having none.
  for (const char* statement : {"select a from s", "insert t values (1)", "select 'into' from s"}) {
    LibErrorOf(liberr::kInvalidDistributedQuery, [&] { GetTargetTable(statement, start_pos, end_pos); });
  }
}

TEST(ParseSetClause, SplitsAssignmentsAndAppends) {
  std::string columns = "k";
  std::string values = "1";
  // Both lists are appended to without a separator after the old content, so k becomes kt.x. A
  // caller with earlier items has to add the comma itself. The result is the number of
  // assignments.
  EXPECT_EQ(ParseSetClause("t.x = s.x, t.y=s.y + 1", columns, values), 2);
  EXPECT_EQ(columns, "kt.x, t.y");
  EXPECT_EQ(values, "1s.x, s.y + 1");
  columns.clear();
  values.clear();
  // An item is split at its first equals sign; later ones belong to the value.
  EXPECT_EQ(ParseSetClause("a = b = c", columns, values), 1);
  EXPECT_EQ(columns, "a");
  EXPECT_EQ(values, "b = c");
  LibErrorOf(liberr::kBadSetClause, [&] { ParseSetClause("a = 1, b", columns, values); });
  // An empty clause is an error as well, not a result of zero assignments.
  LibErrorOf(liberr::kBadSetClause, [&] { ParseSetClause("", columns, values); });
}

TEST(CollectQualifiedColumns, CollectsEachNameOnce) {
  // t.k occurs twice but is listed once, and the names keep the order in which they first appear.
  EXPECT_EQ(CollectQualifiedColumns("where t.k = s.k and t.j = 1 and t.k > 0", "t", 1), "k, j");
  EXPECT_EQ(CollectQualifiedColumns("where s.k = 1", "t", 1), "");
  // The search starts at position 10, the w of where, so t.a and t.b before it are not collected.
  EXPECT_EQ(CollectQualifiedColumns("t.a, t.b where t.k = 1", "t", 10), "k");
  // Another correlation name ending in the prefix, or a literal, is no hit.
  EXPECT_EQ(CollectQualifiedColumns("where t.k = st.j and t.m = 't.x'", "t", 1), "k, m");
  EXPECT_EQ(CollectQualifiedColumns("where T.k = s.k", "t", 1), "k");
}

TEST(SplitSelectInto, RemovesTheIntoClause) {
  std::string source, insert, target;
  SplitSelectInto("select a, b into [x].t from [y].s where c = 1", source, insert, target);
  EXPECT_EQ(source, "select a, b from [y].s where c = 1");
  // The insert statement is a frame with an empty values list. The two blanks before values() are
  // part of the expected text.
  EXPECT_EQ(insert, "insert into [x].t  values()");
  EXPECT_EQ(target, "[x].t");

  // The strings still hold the first results here, so this call also shows that they are replaced,
  // not appended to. The quoted into is left in the select list.
  SplitSelectInto("select 'into' as k into [x].t from s", source, insert, target);
  EXPECT_EQ(source, "select 'into' as k from s");
  EXPECT_EQ(target, "[x].t");

  // Without a from the into clause has no end, and the split is refused.
  LibErrorOf(liberr::kInvalidDistributedQuery, [&] { SplitSelectInto("select a into t", source, insert, target); });
}

TEST(SplitInsertSelect, TakesTheSelectAndTheTarget) {
  std::string source, insert, target;
  // The split is made at the select outside quotes; the one in the literal stays in the source.
  // The column list goes with the target, so the insert frame keeps it.
  SplitInsertSelect("insert into [x].t (a, b) select a, b from [y].s where c = 'select'", source, insert, target);
  EXPECT_EQ(source, "select a, b from [y].s where c = 'select'");
  EXPECT_EQ(insert, "insert into [x].t (a, b) values()");
  EXPECT_EQ(target, "[x].t (a, b)");

  std::string keep_source = "s0", keep_insert = "i0", keep_target = "t0";
  // An insert with values has no select to split off. The call returns without an error and leaves
  // all three strings as they were, so a caller must set them beforehand to tell the cases apart.
  SplitInsertSelect("insert into t values (1)", keep_source, keep_insert, keep_target);
  EXPECT_EQ(keep_source, "s0");
  EXPECT_EQ(keep_insert, "i0");
  EXPECT_EQ(keep_target, "t0");
}

TEST(BuildUpdateFromSelect, SplitsIntoSelectAndKeyedUpdate) {
  struct Case {
    const char* statement;
    const char* source;
    const char* update;
    const char* target;
  };
  // The select list and the question marks share one order. In the first row the select reads s.x,
  // s.y, t.k and the update asks for x, y, k, so the values can be bound by position. Columns of
  // the updated table found in the where clause become the keys, each compared with =, even when
  // the original used another operator: t.d > (...) turns into d=?. The key prefix in the select
  // list is spelled as in the set clause, hence orders.k from Orders.k.
  const Case cases[] = {
      {"update [a].T t, [b].S s set t.x = s.x, t.y = s.y where t.k = s.k",
       "select s.x, s.y, t.k from [a].T t, [b].S s where t.k = s.k", "update [a].T set x=?, y=? where k=?", "[a].T t"},
      // The updated table is found by its correlation name, wherever it stands.
      {"update [b].S s, [a].T t set t.x = s.x where t.k = s.k and t.j = s.j",
       "select s.x, t.k, t.j from [b].S s, [a].T t where t.k = s.k and t.j = s.j",
       "update [a].T set x=? where k=? and j=?", "[a].T t"},
      // Letter case of the correlation prefix does not choose another table.
      {"update [a].T t, [b].S s set T.x = s.x where T.k = s.k", "select s.x, T.k from [a].T t, [b].S s where T.k = s.k",
       "update [a].T set x=? where k=?", "[a].T t"},
      {"update [a].T as t, [b].S s set t.x = 'where' where t.k = s.k",
       "select 'where', t.k from [a].T as t, [b].S s where t.k = s.k", "update [a].T set x=? where k=?", "[a].T as t"},
      {"update [a].[My Table] m, [b].S s set m.x = s.x where m.k = s.k",
       "select s.x, m.k from [a].[My Table] m, [b].S s where m.k = s.k", "update [a].[My Table] set x=? where k=?",
       "[a].[My Table] m"},
      {"update Orders, [b].S s set orders.x = s.x where Orders.k = s.k",
       "select s.x, orders.k from Orders, [b].S s where Orders.k = s.k", "update Orders set x=? where k=?", "Orders"},
      // Tables of a FROM clause after SET are read with the updated table.
      {"update [a].T t set t.x = s.x from [b].S s where t.k = s.k",
       "select s.x, t.k from [a].T t, [b].S s where t.k = s.k", "update [a].T set x=? where k=?", "[a].T t"},
      {"update [a].T t, [b].S s set t.x = s.x where t.k = s.k and t.d > (select max(d) from [b].S)",
       "select s.x, t.k, t.d from [a].T t, [b].S s where t.k = s.k and t.d > (select max(d) from [b].S)",
       "update [a].T set x=? where k=? and d=?", "[a].T t"},
      {"update [a].T t,\r\n  [b].S s\r\nset\r\n  t.x = s.x\r\nwhere t.k = s.k",
       "select s.x, t.k from [a].T t,\r\n  [b].S s\nwhere t.k = s.k", "update [a].T set x=? where k=?", "[a].T t"},
  };
  for (const Case& c : cases) {
    std::string source, update, target;
    BuildUpdateFromSelect(c.statement, source, update, target);
    EXPECT_EQ(source, c.source) << c.statement;
    EXPECT_EQ(update, c.update) << c.statement;
    EXPECT_EQ(target, c.target) << c.statement;
  }
}

TEST(BuildUpdateFromSelect, RefusesWhatItCannotRewrite) {
  std::string source, update, target;
  struct Case {
    const char* statement;
    int code;
  };
  // Assigning to two prefixes, or to a column without one, is refused since the updated table must
  // be unambiguous. A where clause that names no column of that table is refused too: the update
  // would have no key to find its rows by.
  const Case cases[] = {
      {"update [a].T t, [b].S s set t.x = s.x, u.y = 1 where t.k = s.k", liberr::kFreeText},
      {"update [a].T t, [b].S s set x = 1 where t.k = s.k", liberr::kNeedsTableAlias},
      // A prefix naming no reference is refused instead of updating the last one.
      {"update [a].T t, [b].S s set u.x = s.x where u.k = s.k", liberr::kNeedsTableAlias},
      {"update [a].T t, [b].S s set t.x = s.x", liberr::kInvalidDistributedQuery},
      {"update [a].T t, [b].S s set t.x = s.x where s.k = 1", liberr::kInvalidDistributedQuery},
      {"update [a].T t, [b].S s set t.x = s.x, t.y where t.k = s.k", liberr::kBadSetClause},
      {"select a from t", liberr::kInvalidDistributedQuery},
  };
  for (const Case& c : cases) {
    std::string message = LibErrorOf(c.code, [&] { BuildUpdateFromSelect(c.statement, source, update, target); });
    // Free-text errors share one code, so the message is what tells this case apart.
    if (c.code == liberr::kFreeText) {
      EXPECT_EQ(message, "only one table can be updated");
    }
  }
}

TEST(Rewriting, StatementsOverSixteenBitPositionsFailClearly) {
  // The literal alone has 32767 characters, so the statement around it is certain to exceed the
  // limit.
  std::string statement =
      "update [a].T t, [b].S s set t.x = s.x where t.k = s.k and t.v <> '" + std::string(32767, 'v') + "'";
  std::string source, update, target;
  std::string message =
      LibErrorOf(liberr::kFreeText, [&] { BuildUpdateFromSelect(statement, source, update, target); });
  EXPECT_NE(message.find("32767"), std::string::npos);
  // The length is refused before any output is written.
  EXPECT_TRUE(source.empty());
  LibErrorOf(liberr::kFreeText, [&] {
    SplitSelectInto("select a into t from s where b = '" + std::string(40000, 'b') + "'", source, update, target);
  });
}

TEST(GetCorrelationName, TakesTheNameAfterTheTable) {
  struct Case {
    const char* reference;
    const char* expected;
  };
  // The name comes back in lower case, whatever the input, so prefixes can be compared without
  // regard to case. With no correlation name the table reference itself serves, and a bracketed
  // name with a blank in it is kept whole.
  const Case cases[] = {
      {"[a].T t", "t"},
      {"[a].T as x", "x"},
      {"[a].T AS X", "x"},
      {"Orders", "orders"},
      {"  [a].T   T2  ", "t2"},
      {"[a].[My Table] m", "m"},
      {"[a].[My Table]", "[a].[my table]"},
  };
  for (const Case& c : cases) EXPECT_EQ(GetCorrelationName(c.reference), c.expected) << c.reference;
}

}  // namespace
}  // namespace fdk
