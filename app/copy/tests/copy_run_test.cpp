// Copy runs between real aliases: SQLite files and the fixture servers,
// each way. Rows and indexes are checked through the target's catalog,
// the log file line by line, and the outcome the run hands back.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "appdb/database.h"
#include "copy_fixture.h"
#include "fdk/foundation/text_scan.h"
#include "fdtest/fixtures.h"
#include "ferrydesk/foundation/common.h"
#include "vb/text.h"

namespace ferrydesk {
namespace {

// Each test makes a source and a target alias with MakeAlias, fills the plan from plan() with
// CopyTable entries, and lets CloneTables do the work. It then reads the target back and compares
// the log text and the returned outcome. CopyRun holds the shared helpers and runs once per Route;
// CopyDecisions and CopyRunValues inherit them for tests without a parameter. Server kinds take
// their DSN from the environment, so a test has to require the variable before it calls a helper
// that connects. Entries run in the order they were added to the plan, and the expected logs and
// index names depend on that order.
enum class Kind { Lite, Pg, Maria };

// Anything but Pg falls through to the MariaDB variable, Lite included, so callers deal with Lite
// before they ask.
const char* DsnVariable(Kind kind) { return kind == Kind::Pg ? "FD_TEST_PG_DSN" : "FD_TEST_MARIADB_DSN"; }

// A progress box as the step-3 window's box takes the run's lines.
class RecordingBox : public vb::Object, public fdk::ProgressTextBox {
 public:
  bool IsEmpty() const override { return text.empty(); }
  // Pieces are joined as they come, with no separator added, so tests search this text for
  // substrings rather than whole lines.
  void InsertAtEnd(std::string_view more) override { text += more; }
  std::string text;
};

// Blank lines inside the text are kept, but a final newline yields no extra empty entry:
// "a\r\n\r\nb\n" gives "a", "" and "b".
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    // A last line without a newline runs to the end of the text; from then becomes size + 1 and
    // the loop stops.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(from, end - from);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    from = end + 1;
  }
  return lines;
}

struct Route {
  // Becomes the suffix of the test's name, so it may hold only letters, digits and underscores.
  const char* what;
  Kind source, target;
};

class CopyRun : public testing::CopyFixture, public ::testing::WithParamInterface<Route> {
 protected:
  // Names of this process, lower case so every server keeps them as typed.
  std::string N(const std::string& base) { return vb::Lower(Unique("c35" + base)); }

  // Makes the alias `name` of the kind, running the statements on it; a
  // SQLite file's path.
  std::string MakeAlias(Kind kind, const std::string& name, const std::vector<std::string>& statements,
                        const std::vector<std::string>& tables) {
    // The table list is not used here; it serves only to drop tables on a server.
    if (kind == Kind::Lite) return AddLiteAlias(statements, name);
    // The variable is dereferenced without a check, so the calling test must have passed
    // FD_REQUIRE_ENV for this kind.
    const std::string dsn = *fdtest::Env(DsnVariable(kind));
    auto connection = Connect(dsn);
    // The drops are registered before the first statement runs, so they are already in place when
    // a later statement fails.
    for (const std::string& table : tables) DropAtEnd(connection, table);
    for (const std::string& statement : statements) connection->Execute(statement);
    AddServerAlias(name, dsn);
    connections_.push_back(connection);
    // A server has no file path. Read ignores its file argument for server kinds, so the empty
    // string is never opened.
    return {};
  }
  // Tables the run makes on a server are dropped at the end.
  void DropOnTarget(Kind kind, const std::vector<std::string>& tables) {
    // A SQLite target keeps its tables in the alias's own file, not on a server shared with other
    // runs.
    if (kind == Kind::Lite) return;
    auto connection = Connect(*fdtest::Env(DsnVariable(kind)));
    for (const std::string& table : tables) DropAtEnd(connection, table);
  }

  // "name U col,col DESC" per index of the target table, as its catalog
  // lists them, in name order.
  static std::vector<std::string> Indexes(const std::string& table) {
    // Looks the table up under the fixed alias "tgt", so this works only in tests that give their
    // target that name.
    std::vector<std::string> found;
    auto indexes = LoadTableIndexes("tgt", table);
    // A null result gives the same empty list as a table without indexes.
    if (!indexes) return found;
    for (const auto& index : indexes->Elements()) {
      // A primary key counts as unique whether or not the catalog says so. Names are lowered
      // because the kinds differ in case, so expected names must be lowered too; a two-column
      // unique index reads "ux_a U x,y DESC".
      std::string text = vb::Lower(index->name) + (index->isUnique || index->isPrimaryKey ? " U " : " - ");
      bool first = true;
      for (const auto& column : index->columns.Elements()) {
        text += (first ? "" : ",") + vb::Lower(vb::CStr(column->name)) + (column->isDesc ? " DESC" : "");
        first = false;
      }
      found.push_back(text);
    }
    return found;
  }
  // The statement goes through the program's own manager, which is what resolves the [tgt] prefix.
  // Each row comes back as one string with its columns joined by "|".
  static std::vector<std::string> Rows(const std::string& statement) {
    return testing::Lines(TheProgram().Man().SQLRead(statement));
  }

 private:
  std::vector<std::shared_ptr<ado::Connection>> connections_;
};

TEST_P(CopyRun, TablesRowsAndIndexesArriveAndFailuresAreLogged) {
  const Route route = GetParam();
  for (Kind kind : {route.source, route.target}) {
    // Only server kinds need a DSN. Both ends are checked before any alias is made, because
    // MakeAlias relies on the variable being there.
    if (kind != Kind::Lite) {
      FD_REQUIRE_ENV(dsn, DsnVariable(kind));
    }
  }
  const std::string ord = N("ord"), cus = N("cus");
  const std::string tOrd = N("t_ord"), tCus = N("t_cus"), tShape = N("t_shape"), tJoin = N("t_join"),
                    tExists = N("t_exists");
  // The data is chosen for the joined table below: of the amounts 5, 15, 25 and 35 only the first
  // fails the filter "amount > 10", so orders 2, 3 and 4 remain. The doubled quote in O''Brien
  // puts an apostrophe into a copied value.
  MakeAlias(route.source, "src",
            {"create table " + ord + " (id integer primary key, cust integer, d varchar(40), amount integer)",
             "create unique index " + ord + "_d on " + ord + " (d)",
             "create index " + ord + "_amount on " + ord + " (amount desc)",
             "insert into " + ord + " values (1, 1, 'a', 5), (2, 2, 'b', 15), (3, 1, 'c', 25), (4, 3, 'd', 35)",
             "create table " + cus + " (id integer primary key, name varchar(40))",
             "insert into " + cus + " values (1, 'O''Brien'), (2, 'Lee'), (3, 'Kim')"},
            {ord, cus});
  // This table exists before the run and has a different shape, so the run's attempt to create it
  // must be refused.
  MakeAlias(route.target, "tgt", {"create table " + tExists + " (x integer)"}, {tExists});
  // Lists just the tables the run itself creates; tExists was already registered by MakeAlias.
  DropOnTarget(route.target, {tOrd, tCus, tShape, tJoin});

  CopyDatabase& p = plan();
  p.SetSrcDbAlias("src");
  p.SetTgtDbAlias("tgt");
  // Init names the entry after its source, so the target name is set afterwards. The plan is keyed
  // by target name, which lets one source, such as ord, be copied twice under different names.
  auto add = [&](const std::string& source, const std::string& target, bool copyIndex, bool copyData) {
    auto table = std::make_shared<CopyTable>();
    table->Init(p, source, copyIndex, copyData);
    table->name = target;
    p.CopyTables.Add(table, target);
    return table;
  };
  add(ord, tOrd, true, true);
  add(cus, tCus, true, true);
  add(ord, tShape, false, false);
  // Built by hand rather than by Init, because its columns come from two sources. Join and filter
  // are written with the real table names; the read statement swaps in its own letters.
  auto joined = std::make_shared<CopyTable>();
  joined->name = tJoin;
  joined->copyIndex = true;
  joined->copyData = true;
  joined->join = ord + ".cust = " + cus + ".id";
  joined->filter = ord + ".amount > 10";
  for (auto [target, column, table] : {std::tuple{"oid", "id", ord}, {"cname", "name", cus}}) {
    auto field = std::make_shared<CopyField>();
    field->Init(target, column, table);
    joined->copyFields.Add(field, target);
  }
  p.CopyTables.Add(joined, tJoin);
  // Added last, so its failure lines follow everything else in the log and can be checked apart
  // from the exact part.
  add(cus, tExists, true, true);

  const std::string log = folder() + "copy.log";
  auto box = std::make_shared<RecordingBox>();
  // The box travels as its vb::Object base inside a Variant. The test keeps its own shared
  // pointer, so the text can still be read after the run.
  CopyRunOutcome outcome = p.CloneTables(log, vb::Variant(std::static_pointer_cast<vb::Object>(box)));

  EXPECT_EQ(Rows("select id, cust, d, amount from [tgt]." + tOrd + " order by id"),
            (std::vector<std::string>{"1|1|a|5", "2|2|b|15", "3|1|c|25", "4|3|d|35"}));
  EXPECT_EQ(Rows("select name from [tgt]." + tCus + " order by id"),
            (std::vector<std::string>{"O'Brien", "Lee", "Kim"}));
  // With copyData false the table is made but stays empty.
  EXPECT_EQ(Rows("select count(*) from [tgt]." + tShape), (std::vector<std::string>{"0"}));
  // Order 2 belongs to customer 2 (Lee), order 3 to customer 1 (O'Brien) and order 4 to customer 3
  // (Kim). Order 1 has amount 5 and is filtered out.
  EXPECT_EQ(Rows("select oid, cname from [tgt]." + tJoin + " order by oid"),
            (std::vector<std::string>{"2|Lee", "3|O'Brien", "4|Kim"}));
  // The table made beforehand still answers and has gained no rows, so the refused step did not
  // write into it.
  EXPECT_EQ(Rows("select count(*) from [tgt]." + tExists), (std::vector<std::string>{"0"}));

  // The source's key index keeps its name where the target takes it.
  const std::string ordKey = route.source == Kind::Lite ? "PrimaryKey"
                             : route.source == Kind::Pg ? ord + "_pkey"
                                                        : "PRIMARY";
  // PostgreSQL names a key after its table, so each source has its own key name. The other two
  // kinds report one name for every key, which is why later tables clash.
  const std::string cusKey = route.source == Kind::Pg ? cus + "_pkey" : ordKey;
  struct Keyed {
    std::string table, source, target;
  };
  // On LiteToPg all three keys start as PrimaryKey: tOrd keeps it, and tCus and tJoin get their
  // own name in front. On PgToLite only the ord key is used twice, so cus_pkey stays as it is and
  // just tJoin's key is renamed.
  std::vector<Keyed> keys;
  if (route.source == Kind::Maria) {
    // From MariaDB even the first table's key is renamed, although no earlier table has taken the
    // name.
    keys = {{tOrd, ordKey, tOrd + "_PRIMARY"}, {tCus, cusKey, tCus + "_PRIMARY"}, {tJoin, ordKey, tJoin + "_PRIMARY"}};
  } else if (route.target == Kind::Maria) {
    // MariaDB keeps index names per table, so three tables can each have an index of the same name
    // and none is renamed.
    keys = {{tOrd, ordKey, ordKey}, {tCus, cusKey, cusKey}, {tJoin, ordKey, ordKey}};
  } else {
    // One name per schema or file: a later table's key takes its own name.
    keys = {{tOrd, ordKey, ordKey},
            {tCus, cusKey, route.source == Kind::Pg ? cusKey : tCus + "_" + cusKey},
            {tJoin, ordKey, tJoin + "_" + ordKey}};
  }
  // Expected in name order. The source's primary key arrives as a unique index next to the two
  // ordinary ones, and the descending column stays descending.
  EXPECT_EQ(Indexes(tOrd), (std::vector<std::string>{ord + "_amount - amount DESC", ord + "_d U d",
                                                     vb::Lower(keys[0].target) + " U id"}));
  EXPECT_EQ(Indexes(tCus), (std::vector<std::string>{vb::Lower(keys[1].target) + " U id"}));
  EXPECT_EQ(Indexes(tShape), std::vector<std::string>{});
  // Only the ord key survives here. The other ord indexes use d and amount, and the cus key uses
  // cus.id, none of which is mapped to a target column.
  EXPECT_EQ(Indexes(tJoin), (std::vector<std::string>{vb::Lower(keys[2].target) + " U oid"}));

  // The log: each table's creation as the library writes it, its indexes,
  // then the refused table with the server's own words.
  // A SQLite file's table is made as a server's is.
  std::vector<std::string> expected;
  // The three lines every created table gets, in this order. A structure-only table gets them too,
  // with a count of 0.
  auto created = [&](const std::string& table, int rows) {
    expected.push_back("[tgt]." + table + " is created.");
    expected.push_back("Copying rows to [tgt]." + table);
    expected.push_back(std::to_string(rows) + " rows inserted successfully.");
  };
  // Builds one table's index lines in log order: the rename if there was one, the other indexes,
  // the key, then the closing line. Each entry in others is the text between "index " and "
  // created successfully".
  auto indexes = [&](const Keyed& key, const std::vector<std::string>& others, const std::string& column) {
    const std::string on = " on [tgt]." + key.table;
    // The rename line appears only when the name really changed, so on routes without a clash it
    // must be absent.
    if (key.source != key.target) expected.push_back("index " + key.source + " -> " + key.target + on);
    for (const std::string& other : others) expected.push_back("index " + other + " created successfully");
    expected.push_back("index " + key.target + on + "( " + column + ") created successfully");
    // The text is compared letter for letter, "indxe" included, so it has to change together with
    // the text the run writes.
    expected.push_back("indxe for [tgt]." + key.table + " is created successfully.");
  };
  created(tOrd, 4);
  indexes(keys[0], {ord + "_amount on [tgt]." + tOrd + "( amount DESC)", ord + "_d on [tgt]." + tOrd + "( d)"}, "id");
  created(tCus, 3);
  indexes(keys[1], {}, "id");
  // No index lines follow, because this entry was added with copyIndex false.
  created(tShape, 0);
  created(tJoin, 3);
  indexes(keys[2], {}, "oid");
  expected.push_back("Failed to create table [tgt]." + tExists + ".");

  const std::vector<std::string> lines = SplitLines(fdtest::ReadFile(log));
  // Must stop the test on failure: lines[expected.size()] is read below and needs at least one
  // line after the expected ones.
  ASSERT_GT(lines.size(), expected.size());
  // Only the leading lines are compared exactly. What follows carries the server's wording, which
  // differs between kinds, so it is checked by substring.
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<long>(expected.size())), expected);
  const std::string& refused = lines[expected.size()];
  // rfind with position 0 matches only at the start of the line, so this is a prefix check.
  EXPECT_EQ(refused.rfind("Failed to create table:", 0), 0u) << refused;
  EXPECT_NE(vb::Lower(refused).find("already exists"), std::string::npos) << refused;
  EXPECT_EQ(lines.back().find("indxe"), std::string::npos) << "no index step for the refused table";

  // One failed step, handed back; the box saw the lines the log did.
  EXPECT_EQ(outcome.failedSteps, 1);
  EXPECT_EQ(outcome.firstFailure.rfind("Failed to create table:", 0), 0u) << outcome.firstFailure;
  // The expected log lines above have no "Creating index for" entry, so the box also shows a step
  // that this part of the log does not list.
  EXPECT_NE(box->text.find("Creating index for [tgt]." + tOrd), std::string::npos);
  EXPECT_NE(box->text.find("indxe for [tgt]." + tJoin + " is created successfully."), std::string::npos);
}

// Each route has SQLite on one side. Server-to-server copies and copies within one kind are
// covered by CopyRunValues instead.
INSTANTIATE_TEST_SUITE_P(Routes, CopyRun,
                         ::testing::Values(Route{"LiteToPg", Kind::Lite, Kind::Pg},
                                           Route{"LiteToMaria", Kind::Lite, Kind::Maria},
                                           Route{"PgToLite", Kind::Pg, Kind::Lite},
                                           Route{"MariaToLite", Kind::Maria, Kind::Lite}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace ferrydesk

namespace ferrydesk {
namespace {

// These are TEST_F tests with no Route behind them, so GetParam must not be called in them.
class CopyDecisions : public CopyRun {};

// Each table's own outcome decides what follows it: a value its column
// cannot hold (SQLite keeps a text longer than its declared width) fails the
// table's rows, all of them, naming the column, counts as a failed step, and
// the table still takes its indexes; a table that cannot be made gets no
// index step; the next table starts afresh.
TEST_F(CopyDecisions, EachTableDecidesFromItsOwnError) {
  FD_REQUIRE_ENV(dsn, "FD_TEST_PG_DSN");
  const std::string bad = N("bad"), good = N("good");
  const std::string tBad = N("t_bad"), tTaken = N("t_taken"), tGood = N("t_good");
  // 'abc' just fits varchar(3), while 'longer than three' has 17 characters. SQLite stores both,
  // so the problem first shows when PostgreSQL is the target.
  MakeAlias(Kind::Lite, "src",
            {"create table " + bad + " (id integer primary key, n varchar(3))",
             "insert into " + bad + " values (1, 'abc'), (2, 'longer than three')",
             "create table " + good + " (id integer primary key, n integer)", "insert into " + good + " values (1, 5)"},
            {});
  MakeAlias(Kind::Pg, "tgt", {"create table " + tTaken + " (x integer)"}, {tTaken});
  DropOnTarget(Kind::Pg, {tBad, tGood});
  CopyDatabase& p = plan();
  p.SetSrcDbAlias("src");
  p.SetTgtDbAlias("tgt");
  // The resulting plan order is tBad, tTaken, the unjoined table, tGood. Each failing entry is
  // thus followed by another one, and the last must still succeed.
  for (auto [source, target] : {std::pair{bad, tBad}, {good, tTaken}, {good, tGood}}) {
    auto table = std::make_shared<CopyTable>();
    table->Init(p, source, true, true);
    table->name = target;
    p.CopyTables.Add(table, target);
    // The unjoined table is added once, right after tTaken; the log offsets compared below depend
    // on that place.
    if (target != tTaken) continue;
    // Two sources and no join: logged, no table made, the run goes on.
    auto unjoined = std::make_shared<CopyTable>();
    unjoined->name = N("t_unjoined");
    unjoined->copyData = true;
    for (const std::string& from : {bad, good}) {
      auto field = std::make_shared<CopyField>();
      // Both sources have a column id, so the target names get the source's name added to stay
      // distinct as keys.
      field->Init("id_" + from, "id", from);
      unjoined->copyFields.Add(field, field->name);
    }
    p.CopyTables.Add(unjoined, unjoined->name);
  }
  CopyRunOutcome outcome = p.CloneTables(folder() + "copy.log");
  const std::string log = fdtest::ReadFile(folder() + "copy.log");
  const std::string refused =
      "Failed to copy data:Column n of row 2 of " + tBad + ": a text of 17 characters is too long for its 3";
  // Row 1 was valid, yet the count logged is 0: one bad row takes back the whole table's rows.
  EXPECT_NE(log.find("0 rows inserted successfully.\n" + refused), std::string::npos) << log;
  EXPECT_EQ(Rows("select count(*) from [tgt]." + tBad), (std::vector<std::string>{"0"}));
  EXPECT_EQ(Indexes(tBad), (std::vector<std::string>{"primarykey U id"})) << log;
  EXPECT_EQ(log.find("indxe for [tgt]." + tTaken), std::string::npos) << log;
  // tBad's key already took the name PrimaryKey in this schema, so tGood's key gets its table's
  // name in front. That tBad lost its rows does not free the name.
  EXPECT_EQ(Indexes(tGood), (std::vector<std::string>{vb::Lower(tGood) + "_primarykey U id"})) << log;
  EXPECT_EQ(Rows("select id, n from [tgt]." + tGood), (std::vector<std::string>{"1|5"}));
  const size_t noJoin = log.find("ERROR: No join between tables");
  // Compares positions in the log to prove the order. A message that is absent gives npos, which
  // is less than nothing, so a missing "already exists" or a missing join error fails one of these
  // two checks.
  EXPECT_LT(log.find("already exists"), noJoin) << log;
  EXPECT_LT(noJoin, log.find("[tgt]." + tGood + " is created.")) << log;
  // The refused row fails its table's step: a task runs this job as failed.
  EXPECT_EQ(outcome.failedSteps, 3) << log;
  // The first failure is kept even though two more come after it.
  EXPECT_EQ(outcome.firstFailure, refused);
}

}  // namespace
}  // namespace ferrydesk

namespace ferrydesk {
namespace {

// Names that are no plain identifiers, or are keywords, reach the source
// and the target quoted, so they cannot change a statement; a target table
// name with a blank is spelled the same in its CREATE, INSERT and indexes.
TEST_F(CopyDecisions, QuotedNamesCopyWithTheirIndexes) {
  FD_REQUIRE_ENV(dsn, "FD_TEST_PG_DSN");
  // The table and index names contain a blank, and the column used below is the keyword select, so
  // each of them breaks a statement unless it is quoted.
  const std::string source = N("order details"), target = N("order copy"), index = N("by select");
  MakeAlias(Kind::Lite, "src",
            {"create table \"" + source + "\" (id integer primary key, \"select\" varchar(20))",
             "create index \"" + index + "\" on \"" + source + "\" (\"select\" desc)",
             "insert into \"" + source + "\" values (1, 'x'), (2, 'y')"},
            {});
  MakeAlias(Kind::Pg, "tgt", {}, {});
  // The name contains a blank, so it is handed over already quoted.
  DropOnTarget(Kind::Pg, {"\"" + target + "\""});
  CopyDatabase& p = plan();
  p.SetSrcDbAlias("src");
  p.SetTgtDbAlias("tgt");
  auto table = std::make_shared<CopyTable>();
  table->Init(p, source, true, true);
  table->name = target;
  p.CopyTables.Add(table, target);
  CopyRunOutcome outcome = p.CloneTables(folder() + "copy.log");
  const std::string log = fdtest::ReadFile(folder() + "copy.log");
  EXPECT_EQ(outcome.failedSteps, 0) << log;
  EXPECT_EQ(Rows("select id, \"select\" from [tgt].\"" + target + "\" order by id"),
            (std::vector<std::string>{"1|x", "2|y"}))
      << log;
  // Indexes takes the bare name without quotes, unlike the statement above, because it looks the
  // table up in the catalog.
  EXPECT_EQ(Indexes(target), (std::vector<std::string>{index + " - select DESC", "primarykey U id"})) << log;
}

TEST_F(CopyDecisions, QuotedNamesOfAServerSource) {
  FD_REQUIRE_ENV(dsn, "FD_TEST_PG_DSN");
  const std::string source = N("order details"), target = N("ordercopy");
  MakeAlias(Kind::Pg, "src",
            {"create table \"" + source + "\" (id integer primary key, \"select\" varchar(20))",
             "insert into \"" + source + "\" values (1, 'x'), (2, 'y')"},
            {"\"" + source + "\""});
  MakeAlias(Kind::Lite, "tgt", {}, {});
  CopyDatabase& p = plan();
  p.SetSrcDbAlias("src");
  p.SetTgtDbAlias("tgt");
  auto table = std::make_shared<CopyTable>();
  table->Init(p, source, false, true);
  table->name = target;
  p.CopyTables.Add(table, target);
  CopyRunOutcome outcome = p.CloneTables(folder() + "copy.log");
  const std::string log = fdtest::ReadFile(folder() + "copy.log");
  EXPECT_EQ(outcome.failedSteps, 0) << log;
  // Selecting * leaves the column names to the target table, so the check below sees the name the
  // copy really created.
  auto rows = TheProgram().Man().SQLRead("select * from [tgt]." + target + " order by id");
  ASSERT_TRUE(rows);
  // Fields counts from 0, so this is the second column. The keyword must arrive bare, without
  // quote marks as part of its name.
  EXPECT_EQ(rows->Fields(vb::Variant(int32_t{1})).Name(), "select");
  EXPECT_EQ(testing::Lines(rows), (std::vector<std::string>{"1|x", "2|y"})) << log;
}

// A run without a log file name writes into the log the library has open
// (the task runner's) and leaves it open.
TEST_F(CopyDecisions, WithoutALogNameTheOpenLogTakesTheLines) {
  const std::string table = N("plain");
  MakeAlias(Kind::Lite, "src",
            {"create table " + table + " (id integer primary key)", "insert into " + table + " values (1)"}, {});
  MakeAlias(Kind::Lite, "tgt", {}, {});
  CopyDatabase& p = plan();
  p.SetSrcDbAlias("src");
  p.SetTgtDbAlias("tgt");
  auto copy = std::make_shared<CopyTable>();
  copy->Init(p, table, false, true);
  // The name is left as Init set it, so the target table is called the same as the source.
  p.CopyTables.Add(copy, copy->name);
  fdk::IDbFerry& man = TheProgram().Man();
  const std::string log = folder() + "task.log";
  ASSERT_TRUE(man.OpenLogFile(log));
  // Two blanks count as no name. The log must already be open here, as the run is expected to add
  // to it.
  EXPECT_EQ(p.CloneTables("  ").failedSteps, 0);
  EXPECT_TRUE(man.LogFileReady());
  // Writing after the run shows the same file is still the open one. The log is then closed before
  // it is read back.
  man.WriteLogFile("after the copy");
  man.CloseLogFile();
  // The whole file is compared, so nothing may stand before or after these lines. No index lines
  // appear, since copyIndex is false.
  EXPECT_EQ(SplitLines(fdtest::ReadFile(log)),
            (std::vector<std::string>{"[tgt]." + table + " is created.", "Copying rows to [tgt]." + table,
                                      "1 rows inserted successfully.", "after the copy"}));
}

}  // namespace
}  // namespace ferrydesk

namespace ferrydesk {
namespace {

// The copy run of each source kind into each target kind keeps every value
// and each column's nullability: the wizard's NUMERIC(10,2) example, a
// nullable column, a double of 17 digits, microseconds, long text and
// binary. Read back on the target with a connection of the test's own.
class CopyRunValues : public CopyRun {
 protected:
  // A column's value as text on a kind; binary as hex.
  static std::string AsText(Kind kind, const std::string& column) {
    // Binary becomes upper-case hex on each kind. SQLite's hex(NULL) is an empty string, so the
    // CASE keeps a null apart from an empty value.
    if (column == "raw")
      return kind == Kind::Pg ? "upper(encode(raw, 'hex'))" : "CASE WHEN raw IS NOT NULL THEN hex(raw) END";
    // A real is printed with 17 significant digits, enough to tell any two doubles apart; the "!"
    // lifts SQLite's usual limit of 16. Other values keep their stored text.
    if (kind == Kind::Lite)
      return "CASE typeof(" + column + ") WHEN 'real' THEN printf('%!.17g', " + column + ") ELSE CAST(" + column +
             " AS TEXT) END";
    if (column == "at")
      return kind == Kind::Pg ? "to_char(at, 'YYYY-MM-DD HH24:MI:SS.US')" : "date_format(at, '%Y-%m-%d %H:%i:%s.%f')";
    return kind == Kind::Pg ? "CAST(" + column + " AS text)" : "CAST(" + column + " AS char)";
  }
  // One form per value: numbers as the double they are (an exact decimal
  // of up to 15 digits is that double), time stamps to six fraction digits.
  static std::string Plain(const std::string& column, const std::string& text) {
    // Returned early, since strtod would turn the word into 0 and hide a lost null.
    if (text == "NULL") return text;
    // Kinds print the same number differently: "5.50" and "5.5" both become 5.5 here, so only a
    // change of value counts as a difference.
    if (column == "amount" || column == "ratio") {
      char buffer[40];
      std::snprintf(buffer, sizeof buffer, "%.17g", std::strtod(text.c_str(), nullptr));
      return buffer;
    }
    if (column == "at") {
      const size_t point = text.find('.');
      std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
      // Pads or cuts to six digits: "12:00:00.5" ends in ".500000", and a time without a fraction
      // ends in ".000000".
      fraction.resize(6, '0');
      return text.substr(0, point) + "." + fraction;
    }
    return text;
  }

  struct Table {
    std::vector<std::string> rows;
    std::vector<bool> nullable;
  };
  static Table Read(Kind kind, const std::string& name, const std::string& file) {
    // Must follow the column order of the tables created in the test, because each value's
    // position selects the name that Plain works by.
    static const char* const columns[] = {"id", "amount", "note", "ratio", "at", "memo", "raw"};
    std::string list;
    for (const char* c : columns) list += (list.empty() ? "" : ", ") + AsText(kind, c);
    const std::string select = "select " + list + " from " + name + " order by id";
    Table table;
    std::vector<std::vector<std::string>> values;
    if (kind == Kind::Lite) {
      auto db = appdb::Database::Open(file);
      for (const auto& row : db->ExecuteSqlite(select).rows) {
        values.emplace_back();
        // AsText turns each column into text, so a value is either null or a string; another type
        // would make std::get throw.
        for (const auto& v : row)
          values.back().push_back(std::holds_alternative<std::monostate>(v) ? "NULL" : std::get<std::string>(v));
      }
      for (const auto& row : db->ExecuteSqlite("select \"notnull\" from pragma_table_info('" + name + "')").rows)
        table.nullable.push_back(std::get<int64_t>(row[0]) == 0);
    } else {
      auto connection = Connect(*fdtest::Env(DsnVariable(kind)));
      // Rows come as one string and are cut at "|", so no test value may contain that character.
      for (const std::string& line : testing::Lines(connection->Execute(select)))
        values.push_back(fdk::SplitText(line, "|"));
      // information_schema also lists other schemas, where a table of the same name could add
      // columns to the result.
      const std::string schema = kind == Kind::Pg ? "current_schema()" : "database()";
      for (const std::string& line : testing::Lines(
               connection->Execute("select is_nullable from information_schema.columns where table_schema = " + schema +
                                   " and table_name = '" + name + "' order by ordinal_position")))
        table.nullable.push_back(line == "YES");
    }
    for (const auto& row : values) {
      std::string line;
      for (size_t c = 0; c < row.size() && c < std::size(columns); ++c) line += Plain(columns[c], row[c]) + "|";
      table.rows.push_back(line);
    }
    return table;
  }
};

TEST_F(CopyRunValues, EachKindIntoEachKindKeepsEveryValue) {
  for (const char* variable : {"FD_TEST_PG_DSN", "FD_TEST_MARIADB_DSN"}) {
    FD_REQUIRE_ENV(dsn, variable);
  }
  // Long text with letters outside ASCII at its end, so both a cut and a wrong encoding would
  // show.
  const std::string memo = std::string(5000, 'x') + " Grüße";
  std::string raw;
  // Two hex digits for each byte value from 00 to FF, 512 in all; 171, for example, gives "AB".
  for (int i = 0; i < 256; ++i) raw += std::string(1, "0123456789ABCDEF"[i / 16]) + "0123456789ABCDEF"[i % 16];
  const Kind kinds[] = {Kind::Lite, Kind::Pg, Kind::Maria};
  for (Kind from : kinds) {
    for (Kind to : kinds) {
      // The two digits are the source and target kinds, so "02" is SQLite to MariaDB, and each
      // pair gets aliases of its own.
      const std::string route = std::to_string(static_cast<int>(from)) + std::to_string(static_cast<int>(to));
      SCOPED_TRACE(route);
      const std::string sourceAlias = "src" + route, targetAlias = "tgt" + route;
      const std::string source = N("vsrc"), target = N("vtgt");
      // NOT NULL is spelled out on id because SQLite reports a plain INTEGER PRIMARY KEY as
      // nullable, which would upset the comparison of nullability.
      const std::string types =
          from == Kind::Lite ? "id INTEGER NOT NULL PRIMARY KEY, amount NUMERIC(10,2) NOT NULL, note VARCHAR(20), "
                               "ratio REAL, at TIMESTAMP, memo TEXT, raw BLOB"
          : from == Kind::Pg ? "id integer NOT NULL PRIMARY KEY, amount numeric(10,2) NOT NULL, note varchar(20), "
                               "ratio double precision, at timestamp(6), memo text, raw bytea"
                             : "id int NOT NULL PRIMARY KEY, amount decimal(10,2) NOT NULL, note varchar(20), "
                               "ratio double, at datetime(6), memo longtext, raw longblob";
      // PostgreSQL reads X'..' as a bit string, not as bytes, so its value goes through decode.
      const std::string bytes = from == Kind::Pg ? "decode('" + raw + "', 'hex')" : "X'" + raw + "'";
      // Row 1 fills all columns, row 2 has a very large double and a half second, row 3 an empty
      // memo that must not turn into a null, and row 4 negative numbers.
      const std::string sourceFile = MakeAlias(
          from, sourceAlias,
          {"create table " + source + " (" + types + ")",
           "insert into " + source + " values (1, 9.99, 'one', 0.30000000000000004, '2026-12-31 23:59:58.123456', '" +
               memo + "', " + bytes + "), (2, 5.50, NULL, 1e308, '2000-02-29 12:00:00.5', NULL, NULL), " +
               "(3, 1.25, 'three', NULL, NULL, '', NULL), (4, -0.01, NULL, -0.1234567890123, NULL, NULL, NULL)"},
          {source});
      const std::string targetFile = MakeAlias(to, targetAlias, {}, {});
      DropOnTarget(to, {target});
      // Clears the tables planned for the previous pair. It comes before plan() so that the
      // reference is taken from the plan after the reset.
      copyDB::ResetCopyPlan(testing::kUser);
      CopyDatabase& p = plan();
      p.SetSrcDbAlias(sourceAlias);
      p.SetTgtDbAlias(targetAlias);
      auto table = std::make_shared<CopyTable>();
      table->Init(p, source, false, true);
      table->name = target;
      p.CopyTables.Add(table, target);
      const std::string log = folder() + "values.log";
      EXPECT_EQ(p.CloneTables(log).failedSteps, 0) << fdtest::ReadFile(log);
      // Both sides pass through the same conversion, so the target is compared with what the
      // source really stores, not with the literals above.
      const Table want = Read(from, source, sourceFile), got = Read(to, target, targetFile);
      // Both counts must hold before the loop, which uses one row number for both lists.
      ASSERT_EQ(got.rows.size(), 4u);
      ASSERT_EQ(want.rows.size(), 4u);
      for (size_t r = 0; r < want.rows.size(); ++r) {
        // The form with both ends stops at the shorter row, so rows of different length are
        // handled as well.
        const auto& [at, _] =
            std::mismatch(want.rows[r].begin(), want.rows[r].end(), got.rows[r].begin(), got.rows[r].end());
        // The offset is at most the length of either row, so both substr calls are valid, and 60
        // characters are enough to show a difference inside a row of thousands.
        const size_t from = static_cast<size_t>(at - want.rows[r].begin());
        EXPECT_EQ(got.rows[r], want.rows[r])
            << "row " << r + 1 << " differs from " << from << ": " << want.rows[r].substr(from, 60) << " became "
            << got.rows[r].substr(from, 60);
      }
      EXPECT_EQ(got.nullable, want.nullable);
    }
  }
}

}  // namespace
}  // namespace ferrydesk
