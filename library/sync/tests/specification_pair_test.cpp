// The first step of the data services on a real library object: pairs of
// SQLite-file aliases, the SQLite3 data source and the PostgreSQL and
// MariaDB test servers; query sources read into TEMP_ tables.

#include "fdk/sync/specification_pair.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../facade/tests/paths_fixture.h"
#include "fdk/foundation/db_alias.h"
#include "fdtest/errors.h"
#include "vb/text.h"

namespace fdk::testing {
namespace {

using fdtest::ErrorOf;
using Texts = std::vector<std::string>;

// Checks how a pair of specification texts becomes a SpecPair or an error, against two SQLite-file
// aliases set up anew for each test and, in two tests, against server tables as well.
// ParseTableInfo and QueryAsSource take both texts by reference and may rewrite them, so the tests
// pass string variables and look at these afterwards, not just at the result. A query source is
// first read into a table of the application database; from then on the pair refers to that table
// under fdk_default_dbalias. The aliases are added to the inherited ferry object, so the base
// SetUp has to run first.
class SpecPairs : public PathsFixture {
 protected:
  // src and dst differ in their last column, qty against amount, so a name taken from the wrong
  // side shows up in the lists and filters. q holds three rows for the query sources, blobs has
  // the column type that the probe refuses, and notes exists under both aliases so that a pair of
  // text columns can be formed.
  void SetUp() override {
    PathsFixture::SetUp();
    // No alias name is passed here; the tests reach these tables as [lite]. The second call names
    // its alias "other".
    AddLiteAlias({"create table src (k integer, k2 varchar(10), name varchar(20), qty integer)",
                  "insert into src values (1, 'a', 'one', 5), (2, 'b', 'two', 7)",
                  "create table blobs (k integer, b blob)", "create table notes (k integer, note text)"});
    AddLiteAlias(
        {"create table dst (k integer, k2 varchar(10), name varchar(20), amount integer)",
         "create table q (x integer, y text, z integer)",
         "insert into q values (1, 'a', 10), (2, 'b', 20), (3, 'c', 30)", "create table notes (k integer, note text)"},
        "other");
  }

  // The rows of a table of the application database, "a|b" lines in order.
  Texts AppRows(const std::string& table, const std::string& order) {
    // The order column is needed because a select without "order by" promises no row order, and
    // the callers compare whole lists.
    return Lines(ferry->ReadJetDisconnected("select * from " + table + " order by " + order));
  }

  // A query source against a target of three columns, B marked: the TEMP_
  // table holds the query's rows, and both texts come back with the key first.
  void ExpectQueryBecomesTempTable(const std::string& query, const Texts& rows) {
    // The query must yield x, y, z in that order. The target marks its second column, k, so the
    // second query column, y, becomes the key: both lists move from positions 1, 2, 3 to 2, 1, 3,
    // giving (*y, x, z) and (k*, name, amount). The query itself carries no mark, so the one on y
    // can come only from the target.
    std::string source = query;
    std::string target = "[other].dst(name, k*, amount)";
    const SpecPair pair = ParseTableInfo(*ferry, source, target);
    // rfind with position 0 tests for a prefix. A failed ASSERT leaves this helper but not the
    // calling test, which goes on with its next query.
    ASSERT_EQ(pair.tempTable.rfind("TEMP_", 0), 0u) << pair.tempTable;
    EXPECT_EQ(source, "[fdk_default_dbalias]." + pair.tempTable + "(*y, x, z)") << query;
    EXPECT_EQ(target, "[other].dst(k*, name, amount)");
    EXPECT_EQ(pair.sourceTable, "[fdk_default_dbalias]." + pair.tempTable);
    EXPECT_EQ(pair.sourceColumns, (Texts{"y", "x", "z"}));
    EXPECT_EQ(pair.targetColumns, (Texts{"k", "name", "amount"}));
    EXPECT_EQ(pair.keyFlags, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(pair.sourceAlias, "fdk_default_dbalias");
    // The text as the caller gave it survives in the pair, although source has been overwritten
    // with the TEMP_ reference by now.
    EXPECT_EQ(pair.passedSource, query);
    // The table keeps the column order of the query, x|y|z; putting the key first changes the
    // specification texts and the lists, not the stored table.
    EXPECT_EQ(AppRows(pair.tempTable, "x"), rows) << query;
  }
};

// Covers pairs in which both sides are tables: reordering, key marks from either side, and filters
// that are cut off the text and come back with their columns qualified by s. or t.
TEST_F(SpecPairs, PairsGiveTheirFields) {
  struct Case {
    const char* source;
    const char* target;
    const char* sourceOut;  // the texts as they come back
    const char* targetOut;
    Texts sourceColumns;
    Texts targetColumns;
    // One flag per column pair, in the order after the keys have been moved to the front.
    std::vector<bool> keys;
    // The condition without its "on", an empty string when the text has none.
    const char* sourceFilter;
    const char* targetFilter;
  };
  // In the second pair the target marks k and k2 while the source marks k alone. The source
  // therefore gains a mark on k2, and both keys move ahead of name: (name, k*, k2) becomes (k*,
  // *k2, name). A mark that was already there keeps its side of the name. In the filters, column
  // names get the prefix while keywords, numbers and quoted text stay as they are, so "between 1
  // and 1000 and name" turns into "between 1 and 1000 and t.name", and the "on" inside 'x on y'
  // does not start a new filter.
  const Case cases[] = {
      {"[lite].src(*k, name)",
       "[other].dst(k*, name)",
       "[lite].src(*k, name)",
       "[other].dst(k*, name)",
       {"k", "name"},
       {"k", "name"},
       {true, false},
       "",
       ""},
      {"[lite].src(name, k*, k2)",
       "[Other].dst(name, *k, *k2)",
       "[lite].src(k*, *k2, name)",
       "[Other].dst(*k, *k2, name)",
       {"k", "k2", "name"},
       {"k", "k2", "name"},
       {true, true, false},
       "",
       ""},
      // Filters of different lengths, each cut from its own text.
      {"[lite].src(k*, qty) on qty > 1",
       "[other].dst(k*, amount) on amount between 1 and 1000 and name <> 'x on y'",
       "[lite].src(k*, qty)",
       "[other].dst(k*, amount)",
       {"k", "qty"},
       {"k", "amount"},
       {true, false},
       "s.qty > 1",
       "t.amount between 1 and 1000 and t.name <> 'x on y'"},
      {"[lite].src(k*, name) ON name = 'on'",
       "[other].dst(k*, name)",
       "[lite].src(k*, name)",
       "[other].dst(k*, name)",
       {"k", "name"},
       {"k", "name"},
       {true, false},
       "s.name = 'on'",
       ""},
      // A time in a filter leaves a table a table.
      {"[lite].src(k*, name) on name > '10:30'",
       "[other].dst(k*, name) on name < \"12:00\"",
       "[lite].src(k*, name)",
       "[other].dst(k*, name)",
       {"k", "name"},
       {"k", "name"},
       {true, false},
       "s.name > '10:30'",
       "t.name < \"12:00\""},
  };
  // The case texts stay untouched in the table, since the call writes to copies; the checks on
  // passedSource and passedTarget rely on that.
  for (const Case& c : cases) {
    std::string source = c.source;
    std::string target = c.target;
    const SpecPair pair = ParseTableInfo(*ferry, source, target);
    EXPECT_EQ(source, c.sourceOut);
    EXPECT_EQ(target, c.targetOut);
    EXPECT_EQ(pair.sourceColumns, c.sourceColumns) << c.source;
    EXPECT_EQ(pair.targetColumns, c.targetColumns) << c.source;
    EXPECT_EQ(pair.keyFlags, c.keys) << c.source;
    EXPECT_EQ(pair.sourceFilter, c.sourceFilter);
    EXPECT_EQ(pair.targetFilter, c.targetFilter);
    // No query is involved, so no work table may be reported.
    EXPECT_EQ(pair.tempTable, "");
    EXPECT_EQ(pair.passedSource, c.source);
    EXPECT_EQ(pair.passedTarget, c.target);
    EXPECT_EQ(pair.sourceAlias, "lite");
    // The second case writes [Other]: its text keeps that spelling, while the alias in the pair is
    // lower case.
    EXPECT_EQ(pair.targetAlias, "other");
    EXPECT_EQ(pair.sourceChannel, kChannelIsJet);
    EXPECT_EQ(pair.targetChannel, kChannelIsJet);
  }
}

// The order of the checks matters here as much as the texts: the form of the specification comes
// first, then the aliases, then the filters and the probes that ask the database.
TEST_F(SpecPairs, FaultsGiveTheirErrorAndText) {
  struct Case {
    const char* source;
    const char* target;
    int code;
    const char* text;
  };
  // Several cases hold two faults, or one that could be reported in two ways, to fix which is
  // found first. "[lite].t x(k*)" gives 29 although [nope] is unknown too. In "(k*, on)" the bare
  // column is taken for the filter word, so the message ends at "[lite].src(k*,". An unclosed list
  // is reported by the text after its parenthesis, "k*". [lite] and [LITE] count as the same alias
  // even with different tables.
  const Case cases[] = {
      // 29 before any alias is looked up.
      {"[nope].src", "[other].dst(k*)", 29, "Invalid table specification in [nope].src"},
      {"[nope].src(k*", "[other].dst(k*)", 29, "Invalid table specification in k*"},
      {"[lite].src(k*, on)", "[other].dst(k*, name)", 29, "Invalid table specification in [lite].src(k*,"},
      {"[lite].src(k*, a+b)", "[other].dst(k*, name)", 29, "Invalid table specification in [lite].src(k*, a+b)"},
      {"[lite].t x(k*)", "[nope].dst(k*)", 29, "Invalid table specification in [lite].t x(k*)"},
      {"[lite].src(*k, name)", "[other].dst(k)", 30,
       "Column count do not match in [lite].src(*k, name) and [other].dst(k)"},
      {"[lite].src(name, *k)", "[other].dst(name)", 30,
       "Column count do not match in [lite].src(name, *k) and [other].dst(name)"},
      {"[lite].src(*k, name)", "[other].dst(k, name)", 31,
       "Primary key columns do not match in [lite].src(*k, name) and [other].dst(k, name)"},
      {"[lite].src(k*x)", "[other].dst(k*)", 32, "Primary key indicator not in right position: k*x"},
      {"[lite].src(k, name)", "[other].dst(k, name)", 58, "You have to specify key fields for source and target."},
      {"src(k*)", "[other].dst(k*)", 51, "No DbAlias in table name."},
      {"[nope].src(k*)", "[other].dst(k*)", 44, "Alias nope is not defined yet"},
      {"[;DATABASE=/tmp/fp_x.db;].t(k*)", "[other].dst(k*)", 44, "Alias ;database=/tmp/fp_x.db; is not defined yet"},
      {"[lite].src(k*)", "[LITE].blobs(k*)", 59, "DbAlias for source and target must be different."},
      // Filters that would leave their condition.
      {"[lite].src(k*) on k=1) OR (1=1", "[other].dst(k*)", 62,
       "Invalid data in source definition (a parenthesis is closed that was not opened)."},
      {"[lite].src(k*)", "[other].dst(k*) on k=1; drop table dst", 62,
       "Invalid data in target definition (\";\" is not allowed)."},
      {"[lite].src(k*) on k=1 -- x", "[other].dst(k*)", 62,
       "Invalid data in source definition (a comment is not allowed)."},
      {"[lite].src(k*) on k in (select k from blobs)", "[other].dst(k*)", 62,
       "Invalid data in source definition (the word SELECT is not allowed)."},
      // Probes: a missing column, a bad filter, a long column; the table
      // and the database's reason follow.
      {"[lite].src(k*, nosuch)", "[other].dst(k*, name)", 62,
       "Invalid data in source definition. [lite].SRC: no such column: s.nosuch"},
      {"[lite].src(k*) on nosuch > 1", "[other].dst(k*)", 62,
       "Invalid data in source definition. [lite].SRC: no such column: s.nosuch"},
      {"[lite].src(k*, name)", "[other].dst(k*, nosuch)", 62,
       "Invalid data in target definition. [other].DST: no such column: t.nosuch"},
      {"[other].dst(k*, name)", "[lite].blobs(k*, b)", 62,
       "Invalid data in target definition. [lite].BLOBS: Currently, Data service cannot deal with blob/clob data "
       "like b."},
  };
  // Nothing is created by these failing calls that a later case depends on, so the order of the
  // cases is free.
  for (const Case& c : cases) {
    std::string source = c.source;
    std::string target = c.target;
    const Error error = ErrorOf([&] { ParseTableInfo(*ferry, source, target); });
    EXPECT_EQ(error.number(), LibErrorNumber(c.code)) << c.source << " / " << c.target << ": " << error.description();
    EXPECT_EQ(error.description(), c.text);
  }
  EXPECT_FALSE(std::filesystem::exists("/tmp/fp_x.db")) << "no probe opened the bracketed connection text";
}

// The counterpart of the blob case above: a column declared as text passes the probe on both
// sides, and a filter may compare it.
TEST_F(SpecPairs, OrdinaryTextIsNoLongColumn) {
  std::string source = "[lite].notes(k*, note)";
  std::string target = "[other].notes(k*, note) on note <> ''";
  EXPECT_EQ(ParseTableInfo(*ferry, source, target).targetColumns, (Texts{"k", "note"}));
}

// The name in the brackets is trimmed and lower-cased before the lookup, so "[ Lite ]" finds lite.
// A missing alias and an unknown one are separate errors.
TEST_F(SpecPairs, AliasOfSpecNamesTheAliasAndItsChannel) {
  const SpecAlias found = AliasOfSpec(*ferry, "[ Lite ].src");
  EXPECT_EQ(found.name, "lite");
  EXPECT_EQ(found.channel, kChannelIsJet);
  EXPECT_EQ(ErrorOf([&] { AliasOfSpec(*ferry, "src"); }).number(), LibErrorNumber(liberr::kNoAliasInTableName));
  EXPECT_EQ(ErrorOf([&] { AliasOfSpec(*ferry, "[gone].src"); }).description(), "Alias gone is not defined yet");
}

// The probe reports failure in its outcome, with the database's reason in error. The condition
// (1=2) lets no row through, yet the database still has to resolve the columns, which is enough to
// find a missing name or a blob type.
TEST_F(SpecPairs, TheProbeTellsWhyAndNeverRaises) {
  EXPECT_TRUE(ProbeSpecQuery(*ferry, "SELECT s.k, s.name FROM [lite].src s WHERE (1=2)").ok);
  const ProbeOutcome missing = ProbeSpecQuery(*ferry, "SELECT s.nosuch FROM [lite].src s WHERE (1=2)");
  EXPECT_FALSE(missing.ok);
  EXPECT_NE(missing.error.find("nosuch"), std::string::npos) << missing.error;
  const ProbeOutcome blob = ProbeSpecQuery(*ferry, "SELECT s.k, s.b FROM [lite].blobs s WHERE (1=2)");
  EXPECT_FALSE(blob.ok);
  EXPECT_EQ(blob.error, "Currently, Data service cannot deal with blob/clob data like b.");
  // Even text that is no SQL must come back as an outcome; an exception here would fail the test.
  EXPECT_FALSE(ProbeSpecQuery(*ferry, "this is no statement").ok);
}

// The same target table is made on three databases, so that differences in the result come from
// the alias and not from the columns.
TEST_F(SpecPairs, ServerTargetsAreProbedUnderTheirNamesAsWritten) {
  FD_REQUIRE_ENV(pgDsn, "FD_TEST_PG_DSN");
  FD_REQUIRE_ENV(mariaDsn, "FD_TEST_MARIADB_DSN");
  FD_REQUIRE_ENV(sqliteDsn, "FD_TEST_SQLITE_DSN");
  // The name is used on all three databases, so one tableSpec pattern serves the whole loop.
  const std::string table = Unique("ct2");
  MakeServerTable(Connect(pgDsn, true), table, "k integer, name varchar(20), note text, b bytea", {});
  MakeServerTable(Connect(mariaDsn, true), table, "k integer, name varchar(20), note TEXT, b blob", {});
  MakeServerTable(Connect(sqliteDsn, false), table, "k integer, name varchar(20), note TEXT, b blob", {});
  AddServerAlias("pg", pgDsn);
  AddServerAlias("maria", mariaDsn);
  ferry->AddDbAlias("sq", "", sqliteDsn);
  for (const std::string alias : {"pg", "maria", "sq"}) {
    const std::string tableSpec = "[" + alias + "]." + table;
    std::string source = "[lite].src(k*, name, k2) on k > 0";
    std::string target = tableSpec + "(k*, name, note) on name <> 'x'";
    const SpecPair pair = ParseTableInfo(*ferry, source, target);
    EXPECT_EQ(pair.targetTable, tableSpec) << "statements use the name as written";
    // The upper-case form is meant for messages. Statements must not use it, because table names
    // can be case-sensitive on a server.
    EXPECT_EQ(pair.targetShown, "[" + alias + "]." + vb::Upper(table));
    // The SQLite3 data source is handled on the same channel as a SQLite file; just the two
    // servers get the other one.
    EXPECT_EQ(pair.targetChannel, alias == "sq" ? kChannelIsJet : kChannelIsNonMsOdbc);

    // A "#" in a name sent to a server as written (MariaDB: a comment).
    source = "[lite].src(k*, name)";
    // IsColumnName accepts a "#", so whether this name is refused as a specification depends on
    // the channel of the target. Under sq it passes that check and fails later as invalid data,
    // since the table has no such column.
    target = tableSpec + "(k*, [name#])";
    const Error hash = ErrorOf([&] { ParseTableInfo(*ferry, source, target); });
    EXPECT_EQ(hash.number(), LibErrorNumber(alias == "sq" ? liberr::kInvalidData : liberr::kInvalidTableSpecification))
        << hash.description();

    // A missing column in the list, one in the filter, and a blob column: the probe must catch
    // each of them, and the wording is the same for the three aliases.
    for (const std::string columns : {"(k*, nosuch)", "(k*, name) on nosuch > 1", "(k*, b)"}) {
      source = "[lite].src(k*, name)";
      target = tableSpec + columns;
      const std::string reason = columns == "(k*, b)"
                                     ? "Currently, Data service cannot deal with blob/clob data like b."
                                     : "no such column: t.nosuch";
      EXPECT_EQ(ErrorOf([&] { ParseTableInfo(*ferry, source, target); }).description(),
                "Invalid data in target definition. " + pair.targetShown + ": " + reason)
          << target;
    }
  }
}

// Runs the helper over the ways to name the database of a query: a bracketed alias inside the
// statement, or a prefix before it.
TEST_F(SpecPairs, QuerySourcesBecomeTempTablesWithTheTargetsMarks) {
  FD_REQUIRE_ENV(pgDsn, "FD_TEST_PG_DSN");
  FD_REQUIRE_ENV(sqliteDsn, "FD_TEST_SQLITE_DSN");
  const std::string table = Unique("q");
  MakeServerTable(Connect(pgDsn, true), table, "x integer, y text, z integer", {"(1, 'a', 10)", "(2, 'b', 20)"});
  // The single row (5, 'e', 50) exists nowhere else, so it proves that the sq query ran on this
  // data source and not on the server table of the same name.
  MakeServerTable(Connect(sqliteDsn, false), table, "x integer, y TEXT, z integer", {"(5, 'e', 50)"});
  AddServerAlias("pg", pgDsn);
  ferry->AddDbAlias("sq", "", sqliteDsn);

  // Row 3 is found only in [other].q, which tells this result from that of the server table.
  ExpectQueryBecomesTempTable("select x, y, z from [other].q where x > 1", {"2|b|20", "3|c|30"});
  ExpectQueryBecomesTempTable("  SELECT x, y, z FROM [pg]." + table, {"1|a|10", "2|b|20"});
  // Queries with an alias prefix run on that alias.
  ExpectQueryBecomesTempTable("pg:select x, y, z from " + table + " where y <> 'x:y'", {"1|a|10", "2|b|20"});
  ExpectQueryBecomesTempTable("other: select x, y, z from q where x < 3", {"1|a|10", "2|b|20"});
  ExpectQueryBecomesTempTable("sq: select x, y, z from " + table, {"5|e|50"});
}

// k is already first in the target, so no reordering takes place and even the filter stays in the
// text. The source is still rewritten, and its first column receives the mark. The column names
// come from the query's "as" names, k and name, not from x and y.
TEST_F(SpecPairs, AQuerySourceWhoseKeysLeadKeepsItsTarget) {
  std::string source = "other: select x as k, y as name from q";
  std::string target = "[lite].src(*k, name) on k > 1";
  std::string temp;
  QueryAsSource(*ferry, source, target, temp);
  EXPECT_EQ(source, "[fdk_default_dbalias]." + temp + "(*k, name)");
  EXPECT_EQ(target, "[lite].src(*k, name) on k > 1");
}

// A result column whose name is not a plain word is put in brackets, so that the generated list
// can be parsed again like a handwritten one.
TEST_F(SpecPairs, QueryColumnsAreWrittenAsNames) {
  std::string source = "other: select x, y as [first name] from q";
  std::string target = "[lite].src(k*, name)";
  std::string temp;
  QueryAsSource(*ferry, source, target, temp);
  EXPECT_EQ(source, "[fdk_default_dbalias]." + temp + "(*x, [first name])");

  // count(*) gives a column name that cannot stand in a column list, so the query is refused and
  // the message shows it whole.
  source = "other: select x, count(*) from q group by x";
  EXPECT_EQ(ErrorOf([&] { QueryAsSource(*ferry, source, target, temp); }).description(),
            "Invalid table specification in other: select x, count(*) from q group by x");
}

// The refused queries change data, create a table with "into", or carry a second statement. In the
// last one the first semicolon is quoted and harmless; the second, outside the quotes, decides.
TEST_F(SpecPairs, AQuerySourceIsOnlyRead) {
  for (const std::string query :
       {"other: delete from q", "other: select x, y, z from q; delete from q", "other: select x, y, z into q2 from q",
        "select x, y, z from [other].q; drop table q", "other:select x, y, z from q where y = ';' ; delete from q"}) {
    std::string source = query;
    std::string target = "[lite].src(k*, name, qty)";
    std::string temp;
    EXPECT_EQ(ErrorOf([&] { QueryAsSource(*ferry, source, target, temp); }).number(),
              LibErrorNumber(liberr::kInvalidQuery))
        << query;
    // The refusal comes before a work table is named, so the caller has nothing to drop.
    EXPECT_EQ(temp, "");
  }
  // Looks at the database itself: the three rows are still there and q2 was not made, so the error
  // was raised before anything ran.
  EXPECT_EQ(Lines(ferry->SQLRead("other: select count(*) from q")), (Texts{"3"}));
  EXPECT_FALSE(ferry->TableIsPresent("[other].q2"));

  // A semicolon inside a literal is data and must not lead to a refusal.
  std::string source = "other: select x, y, z from q where y <> ';'";
  std::string target = "[lite].src(k*, name, qty)";
  std::string temp;
  QueryAsSource(*ferry, source, target, temp);
  EXPECT_EQ(AppRows(temp, "x"), (Texts{"1|a|10", "2|b|20", "3|c|30"}));
}

// The width of a query is known once it has been read, so the count check comes after the table is
// filled: two columns here against three in the target.
TEST_F(SpecPairs, AQueryOfOtherWidthFailsAfterItsTempTableExists) {
  const std::string query = "select x, y from [other].q";
  std::string source = query;
  std::string target = "[lite].src(k*, name, qty)";
  std::string temp;
  EXPECT_EQ(ErrorOf([&] { QueryAsSource(*ferry, source, target, temp); }).description(),
            "Column count do not match in " + query + " and [lite].src(k*, name, qty)");
  // temp is set in spite of the error, which lets the caller find the table and remove it.
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(AppRows(temp, "x"), (Texts{"1|a", "2|b", "3|c"}));
  EXPECT_EQ(source, query) << "nothing rewritten";
}

// QueryAsSource also accepts two tables. With the keys in front it has nothing to do, and it
// leaves the filter in the text, unlike ParseTableInfo, which cuts it off. The differing sides of
// the marks are no reason to rewrite.
TEST_F(SpecPairs, TwoTablesWhoseKeysLeadComeBackUnchanged) {
  std::string source = "[lite].src(k*, *k2, name) on qty > 1";
  std::string target = "[other].dst(*k, k2*, name)";
  // A stale value must be cleared; otherwise the caller would take "left over" for a work table of
  // this call.
  std::string temp = "left over";
  QueryAsSource(*ferry, source, target, temp);
  EXPECT_EQ(source, "[lite].src(k*, *k2, name) on qty > 1");
  EXPECT_EQ(target, "[other].dst(*k, k2*, name)");
  EXPECT_EQ(temp, "");
}

}  // namespace
}  // namespace fdk::testing
