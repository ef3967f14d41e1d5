// Tables created from a query's result in every kind of alias, checked by
// reading the new table's columns and rows.

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>

#include "ado/connection.h"
#include "ado/recordset.h"
#include "ado/types.h"
#include "appdb/database.h"
#include "fdk/facade/create_table_as.h"
#include "fdk/facade/db_ferry.h"
#include "fdk/foundation/db_alias.h"
#include "fdk/foundation/errors.h"
#include "fdk/foundation/notifier.h"
#include "fdk/foundation/program_folder.h"
#include "fdk/foundation/text_scan.h"
#include "fdtest/fixtures.h"
#include "vb/text.h"

namespace fdk {
namespace {

namespace fs = std::filesystem;

// Commas and the word "as" count only at the top level of the select list: those inside quotes or
// parentheses stay, as in 'x, y', f(a, b) and cast(a as integer). The keyword is written back as
// SELECT, and the text from "from" onwards is unchanged.
TEST(SelectListNames, ColumnAliasesGoAndEverythingElseStays) {
  const std::pair<const char*, const char*> cases[] = {
      {"select a as x, b from t", "SELECT a, b from t"},
      {"select a + b as c from [s].t where a > 1", "SELECT a + b from [s].t where a > 1"},
      {"select 'x, y' as n, f(a, b) from t", "SELECT 'x, y', f(a, b) from t"},
      {"select o.*, p.id from [a].o o, [a].p p", "SELECT o.*, p.id from [a].o o, [a].p p"},
      {"SELECT name AS [Full Name], cast(a as integer) from t", "SELECT name, cast(a as integer) from t"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(SelectListNamesOnly(in), out) << in;
  // The end of the list is found by its FROM, so a select without one is an error.
  EXPECT_THROW(SelectListNamesOnly("select 1"), Error);
}

// The rows of a result as "a|b|..." lines.
std::vector<std::string> Lines(ado::Recordset& rs) {
  std::vector<std::string> lines;
  // Rewinds only when the cursor stands on a row. An empty result skips the call and gives no
  // lines, and so does a recordset that has already been read to its end.
  if (!rs.Bof() && !rs.Eof()) rs.MoveFirst();
  while (!rs.Eof()) {
    std::string line;
    for (int32_t i = 0; i < rs.Fields().Count(); ++i) {
      const vb::Variant& v = rs.Fields().Item(i).Value();
      // Null is spelled out so that it differs from empty text: a row 3, Null, 33 becomes
      // "3|NULL|33", while an empty string would give "3||33".
      line += (i ? "|" : "") + (v.isNull() ? std::string("NULL") : vb::CStr(v));
    }
    lines.push_back(line);
    rs.MoveNext();
  }
  return lines;
}

std::vector<std::string> Names(ado::Recordset& rs) {
  std::vector<std::string> names;
  // Lower case lets one list of expected names serve all engines, whatever case they report.
  for (const auto& field : rs.Fields()) names.push_back(vb::Lower(field->Name()));
  return names;
}

class CreateTableAs : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("FERRYDESK_HOME", folder().c_str(), 1);
    ASSERT_TRUE(InstallFirstRunFiles(folder(), FirstRunFolder()));
    ferry = std::make_shared<DbFerry>();
    {
      auto lite = appdb::Database::Open(folder() + "src.db", {.create = true});
      lite->ExecuteSqlite(
          "create table fx_src (id integer not null primary key, name varchar(20), a integer, b integer)");
      // Each row has a job: row 2 has an apostrophe that must survive being written into another
      // table, and row 3 a Null name. The numbers give sums of 11, 22 and 33 and products of 10,
      // 40 and 90.
      lite->ExecuteSqlite("insert into fx_src values (1, 'one', 1, 10), (2, 'it''s', 2, 20), (3, NULL, 3, 30)");
    }
    ferry->AddDbAlias("lite", folder() + "src.db");
    fs::create_directories(home.path() / "csv");
    ferry->AddDbAlias("csv", (home.path() / "csv").string() + "/*.txt");
  }
  void TearDown() override { ferry.reset(); }
  std::string folder() const { return home.path().string() + "/"; }

  // Creates the table in a server alias, checks it, drops it.
  void OnServer(const char* dsnVariable, const std::string& alias) {
    const char* dsn = std::getenv(dsnVariable);
    if (!dsn) {
      FD_REQUIRE_ENV(required, dsnVariable);
      // Without a configured server there is nothing to create, so the helper ends before it
      // registers an alias.
      return;
    }
    ferry->AddDbAlias(alias, "", dsn, std::getenv("FD_TEST_DB_USER"), std::getenv("FD_TEST_DB_PASSWORD"));
    auto connection = ferry->FindAlias(alias)->GetConnection();
    // The process id keeps parallel runs on one server apart, and the drop below clears a table
    // left by an earlier run with the same id.
    const std::string table = "fx_cta_" + std::to_string(getpid());
    connection->Execute("drop table if exists " + table);
    // A variable rather than a literal, because CreateTableAs takes the statement by reference. It
    // is used again for the failing call further down. The condition leaves rows 2 and 3, with
    // totals 2 + 20 = 22 and 3 + 30 = 33.
    std::string query = "select id, name, a + b as total from [lite].fx_src where id > 1";
    ferry->CreateTableAs("[" + alias + "]." + table, query);
    auto rs = connection->Execute("select * from " + table + " order by id");
    EXPECT_EQ(Names(*rs), (std::vector<std::string>{"id", "name", "total"}));
    // The source declares id NOT NULL and name without it, and both properties have to carry over
    // to the new table.
    EXPECT_EQ((rs->Fields(0).Attributes() & ado::adFldIsNullable), 0) << "the key column is NOT NULL";
    EXPECT_NE((rs->Fields(1).Attributes() & ado::adFldIsNullable), 0);
    EXPECT_EQ(Lines(*rs), (std::vector<std::string>{"2|it's|22", "3|NULL|33"}));
    // Closed so that no open result is still reading the table when it is dropped at the end.
    rs->Close();

    // Route 10: SELECT ... INTO an engine alias.
    const std::string into = table + "_into";
    connection->Execute("drop table if exists " + into);
    // No condition this time, so all three source rows are copied and counted.
    EXPECT_EQ(ferry->SQLWrite("select id, name into [" + alias + "]." + into + " from [lite].fx_src"), 3);
    rs = connection->Execute("select * from " + into + " order by id");
    EXPECT_EQ(Names(*rs), (std::vector<std::string>{"id", "name"}));
    EXPECT_EQ(Lines(*rs), (std::vector<std::string>{"1|one", "2|it's", "3|NULL"}));
    rs->Close();

    // The table exists now: the creation fails and says so.
    std::string description;
    try {
      ferry->CreateTableAs("[" + alias + "]." + table, query);
    } catch (const Error& e) {
      description = e.description();
    }
    // Searching backwards from position 0 tests for a prefix. Just the fixed beginning is
    // compared, since the text after it depends on the server. If nothing was thrown the
    // description is empty and the check fails.
    EXPECT_EQ(description.rfind("Failed to create table:", 0), 0u) << description;
    connection->Execute("drop table if exists " + table);
    connection->Execute("drop table if exists " + into);
  }

  fdtest::ScratchDir home;
  std::shared_ptr<DbFerry> ferry;
  std::shared_ptr<RecordingNotifier> notes = std::make_shared<RecordingNotifier>();
  ScopedNotifier guard{notes};
};

// A SQLite file's table is made as a server's is: its columns' types and
// NOT NULL from the query, the statement left as it was.
TEST_F(CreateTableAs, IntoTheSqliteFileWithTypesAndNotNull) {
  // Kept apart from the string that is passed, so that a rewrite of the caller's statement would
  // show in the comparison after the call.
  const std::string written = "select id, name from [lite].fx_src where id > 1";
  std::string query = written;
  ferry->CreateTableAs("[lite].fx_copy", query);
  EXPECT_EQ(query, written);
  auto lite = appdb::Database::Open(folder() + "src.db");
  appdb::Result columns = lite->ExecuteSqlite("select name, type, \"notnull\" from pragma_table_info('fx_copy')");
  ASSERT_EQ(columns.rows.size(), 2u);
  EXPECT_EQ(std::get<std::string>(columns.rows[0][1]), "INTEGER");
  EXPECT_EQ(std::get<int64_t>(columns.rows[0][2]), 1);
  EXPECT_EQ(std::get<std::string>(columns.rows[1][1]), "VARCHAR(20)");
  EXPECT_EQ(std::get<int64_t>(columns.rows[1][2]), 0);
  appdb::Result r = lite->ExecuteSqlite("select id, name from fx_copy order by id");
  ASSERT_EQ(r.rows.size(), 2u);
  EXPECT_EQ(std::get<std::string>(r.rows[0][1]), "it's");
  // The condition dropped row 1, so index 1 here is source row 3. Null arrives as std::monostate
  // in the value variant.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(r.rows[1][1]));
}

// Rows read from a SQLite file into a new table of the same file: the read
// and the writes share the file's locks.
TEST_F(CreateTableAs, WithinOneSqliteFile) {
  // The recursion starts at 1 and adds one while g is below 3000: 2999 still yields 3000, and 3000
  // yields nothing more, which makes exactly 3000 rows. The temporary handle ends with the
  // statement, before the ferry opens its own read.
  appdb::Database::Open(folder() + "src.db")
      ->ExecuteSqlite(
          "create table fx_many as with recursive c(g) as (select 1 union all select g + 1 from c where g < 3000) "
          "select g as id, 'row ' || g as name from c");
  std::string query = "select id, name from [lite].fx_many";
  ferry->CreateTableAs("[lite].fx_same", query);
  auto lite = appdb::Database::Open(folder() + "src.db");
  EXPECT_EQ(lite->ExecuteSqlite("select id from fx_same").rows.size(), 3000u);
}

TEST_F(CreateTableAs, IntoATextFolder) {
  std::string query = "select id, name, a * b as product from [lite].fx_src";
  ferry->CreateTableAs("[csv].fx_out", query);
  auto rs = ferry->SQLRead("select * from [csv].fx_out order by id");
  ASSERT_TRUE(rs);
  EXPECT_EQ(Names(*rs), (std::vector<std::string>{"id", "name", "product"}));
  // Null has to come back from the text file as Null. Read as empty text, the last line would be
  // "3||90".
  EXPECT_EQ(Lines(*rs), (std::vector<std::string>{"1|one|10", "2|it's|40", "3|NULL|90"}));
}

TEST_F(CreateTableAs, FailuresSayWhichStepFailed) {
  std::string noFrom = "select 1";
  std::string description;
  try {
    // The select has no FROM, which the column list step refuses. The caller still gets the common
    // prefix, as for an error from the database.
    ferry->CreateTableAs("[lite].fx_bad", noFrom);
  } catch (const Error& e) {
    description = e.description();
  }
  EXPECT_EQ(description.rfind("Failed to create table:", 0), 0u) << description;
}

// Rows that hold long values move through a recordset, which carries them
// whole: the long-field text the caller asks for names none.
TEST_F(CreateTableAs, LongColumnsAreCopiedWhole) {
  FD_REQUIRE_ENV(dsn, "FD_TEST_PG_DSN");
  {
    auto lite = appdb::Database::Open(folder() + "src.db");
    lite->ExecuteSqlite("create table fx_docs (id integer not null, memo longtext, title varchar(10))");
    lite->ExecuteSqlite("insert into fx_docs values (1, 'a long memo', 't1')");
  }
  ferry->AddDbAlias("pg", "", dsn, std::getenv("FD_TEST_DB_USER"), std::getenv("FD_TEST_DB_PASSWORD"));
  auto connection = ferry->FindAlias("pg")->GetConnection();
  const std::string table = "fx_docs_" + std::to_string(getpid());
  connection->Execute("drop table if exists " + table);
  std::string query = "select id, memo, title from [lite].fx_docs";
  vb::Variant msg;
  ferry->CreateTableAs("[pg]." + table, query, &msg);
  // A Variant starts out empty, so this shows that the call put no field name into it, although
  // memo is a long column.
  EXPECT_TRUE(msg.isEmpty());
  auto rs = connection->Execute("select * from " + table);
  EXPECT_EQ(Names(*rs), (std::vector<std::string>{"id", "memo", "title"}));
  EXPECT_EQ(Lines(*rs), (std::vector<std::string>{"1|a long memo|t1"}));
  rs->Close();
  connection->Execute("drop table if exists " + table);
}

TEST_F(CreateTableAs, KeyColumnsOfAnAccessKindSourceAreNotNull) {
  FD_REQUIRE_ENV(dsn, "FD_TEST_PG_DSN");
  {
    auto lite = appdb::Database::Open(folder() + "src.db");
    // SQLite lets a text key hold Null, so the driver calls it nullable.
    lite->ExecuteSqlite("create table fx_keyed (code varchar(5) primary key, v integer)");
    lite->ExecuteSqlite("insert into fx_keyed values ('a', 1), ('b', NULL)");
  }
  ferry->AddDbAlias("pg", "", dsn, std::getenv("FD_TEST_DB_USER"), std::getenv("FD_TEST_DB_PASSWORD"));
  auto connection = ferry->FindAlias("pg")->GetConnection();
  const std::string base = "fx_keyed_" + std::to_string(getpid());
  // Three ways to write the same select: qualified names, plain names and a qualified star. The
  // key column has to be recognised in all of them. The suffixes give each its own table on the
  // server.
  const std::pair<std::string, std::string> queries[] = {
      {base + "_c", "select k.code, k.v from [lite].fx_keyed k"},
      {base + "_p", "select code, v from [lite].fx_keyed"},
      {base + "_s", "select k.* from [lite].fx_keyed k"},
  };
  for (const auto& [table, text] : queries) {
    connection->Execute("drop table if exists " + table);
    // A copy is needed because the table entry is const and the statement parameter is not.
    std::string query = text;
    ferry->CreateTableAs("[pg]." + table, query);
    auto rs = connection->Execute("select * from " + table + " order by code");
    // NOT NULL here must come from the primary key, since the driver reports the column as
    // nullable. The second check shows that the rule is not spread to the other columns.
    EXPECT_EQ(rs->Fields(0).Attributes() & ado::adFldIsNullable, 0) << text;
    EXPECT_NE(rs->Fields(1).Attributes() & ado::adFldIsNullable, 0) << text;
    EXPECT_EQ(Lines(*rs), (std::vector<std::string>{"a|1", "b|NULL"})) << text;
    rs->Close();
    connection->Execute("drop table if exists " + table);
  }
}

// The two server tests differ in the environment variable and the alias name only; all
// expectations sit in OnServer, so a change there applies to both engines.
TEST_F(CreateTableAs, IntoPostgres) { OnServer("FD_TEST_PG_DSN", "pg"); }

TEST_F(CreateTableAs, IntoMariaDb) { OnServer("FD_TEST_MARIADB_DSN", "maria"); }

}  // namespace
}  // namespace fdk
