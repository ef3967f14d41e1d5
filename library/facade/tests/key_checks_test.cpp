// Key checks on real tables: one alias on its own connection, a server
// through the engine, a text folder and keys across aliases.

#include "fdk/facade/key_checks.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "paths_fixture.h"

namespace fdk::testing {
namespace {

// Sorts a copy, so a check doesn't depend on the order in which rows come back. The order is that
// of text, with digits before letters: expected lists must be written as "2", "3", "NULL", and
// "10" would come before "9".
std::vector<std::string> Sorted(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

TEST(KeyTableDefs, ParseTableColumnsAndCondition) {
  // The blanks around the names and the upper-case ON are deliberate: all parts come back trimmed
  // and the keyword matches in either case, while the brackets stay part of the table name.
  KeyTableDef def = ParseKeyTableDef(" [sales].orders( order_id , line_no ) ON status = 1 ");
  EXPECT_EQ(def.table, "[sales].orders");
  EXPECT_EQ(def.columns, (std::vector<std::string>{"order_id", "line_no"}));
  EXPECT_EQ(def.condition, "status = 1");
  EXPECT_EQ(ParseKeyTableDef("[a].t(id)").condition, "");
  // A table specification's key marks, as the column picker writes them.
  EXPECT_EQ(ParseKeyTableDef("[a].t(*id, line*, * no)").columns, (std::vector<std::string>{"id", "line", "no"}));
  // In turn: a word other than "on" after the column list, no parentheses at all, parentheses in
  // the wrong order, and "on" run together with the next word.
  for (const char* bad : {"[a].t(id) where x=1", "[a].t id", "[a].t)id(", "[a].t(id) onx=1"}) {
    EXPECT_EQ(ErrorNumberOf([&] { ParseKeyTableDef(bad); }), LibErrorNumber(liberr::kBadKeyCheckArguments)) << bad;
  }
}

TEST(KeyTableDefs, NullTestsFollowTheChannel) {
  KeyTableDef def = ParseKeyTableDef("[a].t(x, y) on z > 0");
  // The first half finds keys with a Null in some column, the second finds complete keys that
  // occur more than once. The condition goes into both halves, and the parentheses matter: "and"
  // binds tighter than "or", so without them the condition would limit just the last null test.
  EXPECT_EQ(UniquenessStatement(def, NullTest::Jet),
            "select distinct x, y from [a].t where (isnull(x) or isnull(y)) and (z > 0) union "
            "select x, y from [a].t where not (isnull(x) or isnull(y)) and (z > 0) group by x, y having count(*)>1");
  EXPECT_EQ(UniquenessStatement(ParseKeyTableDef("[a].t(x)"), NullTest::Standard),
            "select distinct x from [a].t where (x IS NULL) union "
            "select x from [a].t where not (x IS NULL) group by x having count(*)>1");
  // The pattern is repeated once per column pair, with $1 taken from the first list and $2 from
  // the second at the same position.
  EXPECT_EQ(ExpandKeyPattern2("a.$1=b.$2", {"p", "q"}, {"s0", "s1"}, " and "), "a.p=b.s0 and a.q=b.s1");
}

class KeyChecks : public PathsFixture {};

TEST_F(KeyChecks, UniquenessReportsNullAndRepeatedKeysOnEveryChannel) {
  FD_REQUIRE_ENV(pgDsn, "FD_TEST_PG_DSN");
  // All three tables get the same six rows, so one set of expectations serves every channel: id 1
  // occurs once, 2 twice with different kinds, 3 twice with the same kind, and one id is Null.
  AddLiteAlias({"create table fp_ids (id integer, kind integer)",
                "insert into fp_ids values (1, 0), (2, 0), (2, 1), (NULL, 0), (3, 1), (3, 1)"});
  const std::string table = Unique("ids");
  MakeServerTable(Connect(pgDsn, true), table, "id integer, kind integer",
                  {"(1, 0)", "(2, 0)", "(2, 1)", "(NULL, 0)", "(3, 1)", "(3, 1)"});
  AddServerAlias("pg", pgDsn);
  // The row ",0" has an empty id, which must be reported as Null like the real Null in the other
  // two tables.
  AddTextAlias("ids.txt", "id,kind\n1,0\n2,0\n2,1\n,0\n3,1\n3,1\n",
               "[ids.txt]\nColNameHeader=True\nFormat=CSVDelimited\nCol1=id Long\nCol2=kind Long\n");
  for (const std::string& tableDef : {std::string("[lite].fp_ids"), "[pg]." + table, std::string("[csv].ids")}) {
    RecordsetPtr bad;
    EXPECT_FALSE(ferry->CheckUniqueness(tableDef + "(id) on kind = 0", bad)) << tableDef;
    EXPECT_EQ(Sorted(Lines(bad)), (std::vector<std::string>{"NULL"})) << tableDef << ": 2 is unique where kind = 0";
    // Without a condition 2 and 3 each occur twice and are listed once each. A Null key is
    // reported even though it occurs a single time.
    EXPECT_FALSE(ferry->CheckUniqueness(tableDef + "(id)", bad)) << tableDef;
    EXPECT_EQ(Sorted(Lines(bad)), (std::vector<std::string>{"2", "3", "NULL"})) << tableDef;
    // The picker's text, key marks included, checks the same columns.
    EXPECT_FALSE(ferry->CheckUniqueness(tableDef + "(*id)", bad)) << tableDef;
    EXPECT_EQ(Sorted(Lines(bad)), (std::vector<std::string>{"2", "3", "NULL"})) << tableDef;
    // Leaves (1, 0), (2, 0) and (2, 1), which differ as pairs although 2 repeats. The Null row
    // drops out because Null < 3 is not true.
    EXPECT_TRUE(ferry->CheckUniqueness(tableDef + "(id, kind) ON id < 3", bad)) << tableDef;
    // Success still hands back a recordset, an empty one. The assertion stops the test before a
    // null pointer is dereferenced.
    ASSERT_TRUE(bad);
    EXPECT_TRUE(bad->Eof());
  }
  // A fresh pointer, since the one in the loop is already set: a rejected definition must leave
  // the caller's recordset alone.
  RecordsetPtr untouched;
  EXPECT_EQ(ErrorNumberOf([&] { ferry->CheckUniqueness("[lite].fp_ids(id) where kind = 0", untouched); }),
            LibErrorNumber(liberr::kBadKeyCheckArguments));
  EXPECT_FALSE(untouched);
}

TEST_F(KeyChecks, MappingReportsForeignKeysWithoutAMatch) {
  FD_REQUIRE_ENV(pgDsn, "FD_TEST_PG_DSN");
  AddLiteAlias({"create table fp_lines (order_id integer, cust integer, region integer)",
                "insert into fp_lines values (1, 10, 1), (2, 11, 1), (3, 12, 1), (4, 13, 2), (5, 14, 2), (6, 15, 2),"
                " (7, NULL, NULL), (8, 10, NULL), (9, 99, 1)"});
  const std::string customers = Unique("customers");
  // The Null row is there on purpose: a NOT IN test against a list that contains Null is true for
  // no row, so such a query would hide every missing key.
  MakeServerTable(Connect(pgDsn, true), customers, "id integer, region integer, active integer",
                  {"(10, 1, 1)", "(11, 1, 1)", "(12, 1, 0)", "(13, 2, 1)", "(NULL, NULL, 1)"});
  AddServerAlias("pg", pgDsn);
  AddLiteAlias({"create table fp_extra (id integer, region integer)", "insert into fp_extra values (14, 2)"}, "lite2");

  RecordsetPtr bad;
  EXPECT_FALSE(ferry->CheckKeyMapping("[lite].fp_lines(cust)", bad, "[pg]." + customers + "(id) on active = 1"));
  EXPECT_EQ(Sorted(Lines(bad)), (std::vector<std::string>{"12", "14", "15", "99"}))
      << "12 is inactive; a foreign key of Null alone is never reported";
  // Definitions after the recordset are alternatives, and a key found in one of them is enough.
  // Here 10 to 13 are on the server and 14 is in the second file, which leaves 15 and 99.
  EXPECT_FALSE(
      ferry->CheckKeyMapping("[lite].fp_lines(cust)", bad, "[pg]." + customers + "(id)", "[lite2].fp_extra(id)"));
  EXPECT_EQ(Sorted(Lines(bad)), (std::vector<std::string>{"15", "99"}));
  EXPECT_TRUE(ferry->CheckKeyMapping("[lite].fp_lines(cust) on region = 1", bad, "[lite].fp_lines(cust)"));
  // The foreign-key table's condition leaves its other rows out.
  EXPECT_FALSE(
      ferry->CheckKeyMapping("[lite].fp_lines(cust) on region = 1", bad, "[pg]." + customers + "(id) on active = 1"));
  EXPECT_EQ(Sorted(Lines(bad)), (std::vector<std::string>{"12", "99"}));

  // Two key columns: a row with one of them Null is reported as a partial key.
  EXPECT_FALSE(ferry->CheckKeyMapping("[lite].fp_lines(cust, region)", bad, "[pg]." + customers + "(id, region)",
                                      "[lite2].fp_extra(id, region)"));
  // Pairs must match as a whole within one table: (14, 2) is found in fp_extra. Order 7, Null in
  // both columns, is skipped, but order 8 is reported although customer 10 exists.
  EXPECT_EQ(Sorted(Lines(bad)), (std::vector<std::string>{"10|NULL", "15|2", "99|1"}));
  // The condition may use a column outside the key; here it removes the partial key of order 8.
  EXPECT_FALSE(ferry->CheckKeyMapping("[lite].fp_lines(cust, region) on order_id <> 8", bad,
                                      "[pg]." + customers + "(id, region)", "[lite2].fp_extra(id, region)"));
  EXPECT_EQ(Sorted(Lines(bad)), (std::vector<std::string>{"15|2", "99|1"}));

  // One foreign-key column can't be compared with two key columns, so the differing counts are
  // refused as bad arguments.
  EXPECT_EQ(
      ErrorNumberOf([&] { ferry->CheckKeyMapping("[lite].fp_lines(cust)", bad, "[lite2].fp_extra(id, region)"); }),
      LibErrorNumber(liberr::kBadKeyCheckArguments));
}

TEST_F(KeyChecks, ThreeUnmatchedRowsOnOneServer) {
  FD_REQUIRE_ENV(pgDsn, "FD_TEST_PG_DSN");
  auto pg = Connect(pgDsn, true);
  const std::string orders = Unique("orders"), customers = Unique("cust");
  MakeServerTable(pg, orders, "id integer, cust integer",
                  {"(1, 1)", "(2, 2)", "(3, 5)", "(4, 6)", "(5, 7)", "(6, NULL)"});
  MakeServerTable(pg, customers, "id integer", {"(1)", "(2)", "(3)"});
  AddServerAlias("pg", pgDsn);
  RecordsetPtr bad;
  // Both tables lie on the same alias here. All of 5, 6 and 7 must come back, not just the first.
  // Customer 3 has no order and is not reported, because the check runs from foreign key to key
  // only.
  EXPECT_FALSE(ferry->CheckKeyMapping("[pg]." + orders + "(cust)", bad, "[pg]." + customers + "(id)"));
  EXPECT_EQ(Sorted(Lines(bad)), (std::vector<std::string>{"5", "6", "7"}));
}

}  // namespace
}  // namespace fdk::testing
