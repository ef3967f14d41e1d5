// Column names from elsewhere (result columns, text headers, worksheets) in
// the tables the library creates: quoted where they need it on each kind of
// target, so nothing a name holds becomes SQL of its own.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include "fdk/foundation/db_alias.h"
#include "fdk/foundation/key_catalog.h"
#include "fdk/foundation/text_scan.h"
#include "paths_fixture.h"
#include "vb/text.h"

namespace fdk::testing {
namespace {

// Names with a blank, each quote character, a "]", a keyword, upper case
// and a text that would end the column list and run statements of its own.
const std::vector<std::string> kOddNames = {
    "a b", "it's",  "say \"hi\"", "back`tick",
    "x]y", "order", "ID",         "a integer); DELETE FROM fp_victim; CREATE TABLE zz (b",
};

// Builds a recordset without a connection: one nullable integer column per name and a single row
// holding 1, 2, 3 and so on in column order, so a value read back tells which column it belongs
// to. Columns are appended before Open, and AddNew comes before the values. Each value is set by
// looking its field up by name, so the names must be distinct.
RecordsetPtr OddRecordset(const std::vector<std::string>& names) {
  auto rs = ado::Recordset::Create();
  for (const std::string& name : names) rs->Fields().Append(name, ado::adInteger, 0, ado::adFldIsNullable);
  rs->Open();
  rs->AddNew();
  int32_t value = 1;
  for (const std::string& name : names) rs->Fields(vb::Variant(name)).SetValue(vb::Variant(value++));
  rs->Update();
  return rs;
}

// The names without "]": the application database's provider still writes
// its batch inserts with brackets, which cannot hold one.
std::vector<std::string> WithoutBracket(std::vector<std::string> names) {
  // The list is taken by value, so kOddNames itself stays whole. Of its eight names only "x]y"
  // goes, which leaves seven.
  std::erase_if(names, [](const std::string& n) { return n.find(']') != std::string::npos; });
  return names;
}

std::vector<std::string> FieldNames(const RecordsetPtr& rs) {
  std::vector<std::string> names;
  for (const auto& field : rs->Fields()) names.push_back(field->Name());
  return names;
}

// Each target gets a table fp_victim with one row. A test that finds the row still there knows
// that no part of a column name ran as a statement.
class GeneratedNames : public PathsFixture {
 protected:
  // A victim table on the target that must keep its row.
  void AddVictim(const std::shared_ptr<ado::Connection>& connection) {
    // The table name must match the one inside the last entry of kOddNames, or its DELETE would
    // have nothing to hit and the check would prove nothing.
    MakeServerTable(connection, "fp_victim", "v integer", {"(1)"});
  }
};

TEST_F(GeneratedNames, SavingARecordsetQuotesWhatNeedsItOnEveryKindOfTarget) {
  FD_REQUIRE_ENV(pgDsn, "FD_TEST_PG_DSN");
  FD_REQUIRE_ENV(mariaDsn, "FD_TEST_MARIADB_DSN");
  // The SQLite file gets its victim table here, through the alias's setup statements, because
  // AddVictim below runs for the two servers alone.
  AddLiteAlias({"create table fp_victim (v integer)", "insert into fp_victim values (1)"});
  AddServerAlias("pg", pgDsn);
  AddServerAlias("maria", mariaDsn);
  const std::string table = Unique("odd");
  for (const std::string& alias : {std::string("lite"), std::string("pg"), std::string("maria")}) {
    SCOPED_TRACE(alias);
    std::shared_ptr<ado::Connection> own;
    // For the SQLite alias own stays null and is not used. On a server the drop is registered
    // before the table is made, so an assertion that ends the test early cannot skip it.
    if (alias != "lite") {
      own = Connect(alias == "pg" ? pgDsn : mariaDsn, true);
      AddVictim(own);
      DropAtEnd(own, table);
    }
    const std::vector<std::string> expected = alias == "lite" ? WithoutBracket(kOddNames) : kOddNames;
    RecordsetPtr rs = OddRecordset(expected);
    std::string message;
    ASSERT_TRUE(ferry->SaveRecordsetToTable(rs, "[" + alias + "]." + table, message)) << message;
    RecordsetPtr back = ferry->SQLRead("select * from [" + alias + "]." + table);
    ASSERT_TRUE(back);
    // Column i should hold i + 1, so the expected line is 1|2|3|4|5|6|7 on the SQLite alias and
    // runs to 8 on the servers. It is sized by the columns read back, so a missing column shows up
    // in the comparison of the names.
    std::vector<std::string> names = FieldNames(back), values;
    for (size_t i = 0; i < names.size(); ++i) {
      // PostgreSQL folds the bare upper-case name as it folds names typed later.
      if (alias == "pg" && names[i] == "id") names[i] = "ID";
      values.push_back(std::to_string(i + 1));
    }
    EXPECT_EQ(names, expected);
    EXPECT_EQ(Lines(back), std::vector<std::string>{JoinGroup(values, "|")});
    // If the last odd name had been written without quotes, its DELETE could have emptied this
    // table and the result would hold no line.
    EXPECT_EQ(Lines(ferry->SQLRead("select v from [" + alias + "].fp_victim")), (std::vector<std::string>{"1"}));
  }
}

// Only the create statement is run here and no row is inserted, so the bracketed batch insert
// plays no part and "x]y" can be tested with the other seven names.
TEST_F(GeneratedNames, TheApplicationDatabasesEngineTakesEveryNameInANewTable) {
  AddLiteAlias({});
  auto connection = ferry->FindAlias("lite")->GetConnection();
  RecordsetPtr rs = OddRecordset(kOddNames);
  // The quote character comes from the connection that will run the statement, so the text fits
  // the engine that receives it.
  connection->Execute(DbFerry::CreateTableFromFields(*rs, *ferry->FindAlias("lite")->getDataTypes(), "fp_odd", nullptr,
                                                     IdentifierQuote(*connection)));
  // The file is opened a second time and the stored names are read from SQLite's own table
  // description, in column order and exactly as the engine keeps them.
  auto lite = appdb::Database::Open(folder() + "lite.db");
  std::vector<std::string> names;
  for (const auto& row : lite->ExecuteSqlite("select name from pragma_table_info('fp_odd')").rows)
    names.push_back(std::get<std::string>(row[0]));
  EXPECT_EQ(names, kOddNames);
}

// PostgreSQL folds a bare name to lower case but keeps a quoted one as typed. Were ID created with
// quotes, a later select of id or ID would not find it, so plain names must be written bare while
// "a b" still needs its quotes.
TEST_F(GeneratedNames, APlainUpperCaseNameMadeOnPostgreSqlIsFoundByALowerCaseSelect) {
  FD_REQUIRE_ENV(pgDsn, "FD_TEST_PG_DSN");
  AddLiteAlias({"create table fp_src (ID integer not null, Name varchar(10), \"a b\" integer)",
                "insert into fp_src values (7, 'seven', 1)"});
  AddServerAlias("pg", pgDsn);
  auto own = Connect(pgDsn, true);
  const std::string table = Unique("upper");
  DropAtEnd(own, table);
  std::string query = "select * from [lite].fp_src";
  ferry->CreateTableAs("[pg]." + table, query);
  EXPECT_EQ(Lines(own->Execute("select id, name, \"a b\" from " + table)), (std::vector<std::string>{"7|seven|1"}));
  EXPECT_EQ(Lines(own->Execute("SELECT ID, NAME FROM " + table)), (std::vector<std::string>{"7|seven"}));
}

TEST_F(GeneratedNames, CreatingATableFromAQueryQuotesOnTheServersToo) {
  FD_REQUIRE_ENV(pgDsn, "FD_TEST_PG_DSN");
  FD_REQUIRE_ENV(mariaDsn, "FD_TEST_MARIADB_DSN");
  std::string columns, values;
  for (size_t i = 0; i < kOddNames.size(); ++i) {
    // The source table needs quoted names as well, or its own create statement would already break
    // on them. The first two entries give "a b" integer, "it's" integer here and 1, 2 in the list
    // of values.
    columns += (i ? ", " : "") + vb::QuoteIdentifier(kOddNames[i], "\"") + " integer";
    values += (i ? ", " : "") + std::to_string(i + 1);
  }
  AddLiteAlias({"create table fp_src (" + columns + ")", "insert into fp_src values (" + values + ")"});
  AddServerAlias("pg", pgDsn);
  AddServerAlias("maria", mariaDsn);
  const std::string table = Unique("cta");
  for (const std::string& alias : {std::string("pg"), std::string("maria")}) {
    SCOPED_TRACE(alias);
    auto own = Connect(alias == "pg" ? pgDsn : mariaDsn, true);
    AddVictim(own);
    DropAtEnd(own, table);
    std::string query = "select * from [lite].fp_src";
    ferry->CreateTableAs("[" + alias + "]." + table, query);
    // Eight numbers in rising order show that no column was lost or swapped between the SQLite
    // source and the server's new table.
    EXPECT_EQ(Lines(own->Execute("select * from " + table)), (std::vector<std::string>{"1|2|3|4|5|6|7|8"}));
    EXPECT_EQ(Lines(own->Execute("select v from fp_victim")), (std::vector<std::string>{"1"}));
  }
}

// Every word a server knows, as a column of one new table: a reserved word
// written bare fails the whole statement.
TEST_F(GeneratedNames, EveryKeywordOfEachDialectMakesAColumn) {
  FD_REQUIRE_ENV(pgDsn, "FD_TEST_PG_DSN");
  FD_REQUIRE_ENV(mariaDsn, "FD_TEST_MARIADB_DSN");
  AddLiteAlias({});
  AddServerAlias("pg", pgDsn);
  AddServerAlias("maria", mariaDsn);
  std::vector<std::string> sqliteWords;
  for (int i = 0; i < sqlite3_keyword_count(); ++i) {
    const char* word = nullptr;
    int length = 0;
    // SQLite hands out a pointer into its keyword text that is not ended by a zero byte, so the
    // word must be built from the pointer and the length together.
    sqlite3_keyword_name(i, &word, &length);
    sqliteWords.emplace_back(word, static_cast<size_t>(length));
  }
  const std::string table = Unique("words");
  // An empty wordQuery means that the words come from the SQLite library; otherwise the server
  // itself is asked, so the list fits the server that the test runs against.
  struct Target {
    std::string alias, wordQuery;
  };
  for (const Target& t : {Target{"lite", ""}, Target{"pg", "select word from pg_get_keywords()"},
                          Target{"maria", "select word from information_schema.keywords"}}) {
    SCOPED_TRACE(t.alias);
    auto connection = ferry->FindAlias(t.alias)->GetConnection();
    std::vector<std::string> words = sqliteWords;
    if (!t.wordQuery.empty()) {
      words.clear();
      for (const std::string& line : Lines(connection->Execute(t.wordQuery))) words.push_back(line);
    }
    // A short or empty list would let the create statement pass with hardly a keyword in it, so
    // the test stops here instead.
    ASSERT_GT(words.size(), 100u);
    RecordsetPtr rs = OddRecordset(words);
    if (t.alias != "lite") DropAtEnd(connection, table);
    // The recordset serves only as a list of column definitions; its row of numbers is not stored.
    EXPECT_NO_THROW(connection->Execute(DbFerry::CreateTableFromFields(*rs, *ferry->FindAlias(t.alias)->getDataTypes(),
                                                                       table, nullptr, IdentifierQuote(*connection))));
  }
}

TEST_F(GeneratedNames, TableNamesAreQuotedPartByPartTheConnectionsWay) {
  FD_REQUIRE_ENV(pgDsn, "FD_TEST_PG_DSN");
  FD_REQUIRE_ENV(mariaDsn, "FD_TEST_MARIADB_DSN");
  AddLiteAlias({});
  struct Case {
    const char* name;
    const char* doubleQuoted;  // SQLite (the application database's engine) and PostgreSQL
    const char* backQuoted;    // MariaDB
  };
  // Each name is split into parts, each part loses the quotes it came with, and then gets the
  // connection's own. For example "a""b".t gives the parts a"b and t. With double quotes the inner
  // quote is doubled again; with back quotes it needs no doubling. In x]y no bracket was opened,
  // so the "]" is an ordinary character.
  const Case cases[] = {
      {"orders", "\"orders\"", "`orders`"},
      {"s.Orders", "\"s\".\"Orders\"", "`s`.`Orders`"},
      {"[my table]", "\"my table\"", "`my table`"},
      {"\"a\"\"b\".t", "\"a\"\"b\".\"t\"", "`a\"b`.`t`"},
      {"`a``b`", "\"a`b\"", "`a``b`"},
      {"x]y", "\"x]y\"", "`x]y`"},
  };
  // The flag picks which expected text applies. It is set by hand, so the expectation does not
  // depend on the quote detection under test.
  const std::pair<std::shared_ptr<ado::Connection>, bool> connections[] = {
      {ferry->FindAlias("lite")->GetConnection(), false},
      {Connect(pgDsn, true), false},
      {Connect(mariaDsn, true), true},
  };
  for (const auto& [connection, backQuotes] : connections) {
    for (const Case& c : cases)
      EXPECT_EQ(QuotedTableName(*connection, c.name), backQuotes ? c.backQuoted : c.doubleQuoted) << c.name;
    // A quoted part that does not end at its closing quote is no name.
    for (const char* bad : {"[t]; drop table fp_victim", "\"t\" x", "[open"})
      EXPECT_THROW(QuotedTableName(*connection, bad), Error) << bad;
  }
  // A plain name needs no quotes, so it passes unchanged, its capital included, even when the
  // quote text is empty.
  EXPECT_EQ(QuoteNewName("Orders", ""), "Orders");
  EXPECT_THROW(QuoteNewName("a b", ""), Error) << "a connection without quotes cannot take the name";
}

}  // namespace
}  // namespace fdk::testing
