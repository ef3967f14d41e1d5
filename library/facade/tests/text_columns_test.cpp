// Ordinary text columns through the library: select * on a server alias,
// a join of a SQLite TEXT column with a PostgreSQL text column in the
// application database, and a table made from a SQLite TEXT field. One
// table of values: empty to 100,000 characters, multi-byte text, NULL.

#include <gtest/gtest.h>

#include <optional>

#include "fdk/foundation/type_mapping.h"
#include "paths_fixture.h"

namespace fdk::testing {
namespace {

struct TextRow {
  int id;
  std::optional<std::string> value;
};

const std::vector<TextRow>& Values() {
  static const std::vector<TextRow> values = [] {
    std::string multiByte;
    for (int i = 0; i < 1000; ++i) multiByte += "Grüße aus Köln, 東京 ✓ ";
    return std::vector<TextRow>{{1, std::string()},
                                {2, std::string("a")},
                                {3, std::string(256, 'b')},
                                {4, std::string(4000, 'c')},
                                {5, std::string(100000, 'd')},
                                {6, multiByte},
                                {7, std::nullopt}};
  }();
  return values;
}

std::string Literal(const std::optional<std::string>& value) { return value ? "'" + *value + "'" : "NULL"; }

std::vector<std::string> Inserts() {
  std::vector<std::string> rows;
  for (const auto& row : Values()) rows.push_back("(" + std::to_string(row.id) + ", " + Literal(row.value) + ")");
  return rows;
}

std::vector<std::string> Expected() {
  std::vector<std::string> lines;
  for (const auto& row : Values()) lines.push_back(std::to_string(row.id) + "|" + row.value.value_or("NULL"));
  return lines;
}

class TextColumns : public PathsFixture {};

TEST_F(TextColumns, SelectStarOnServerAliasesReadsEveryValueWhole) {
  FD_REQUIRE_ENV(pgDsn, "FD_TEST_PG_DSN");
  FD_REQUIRE_ENV(mariaDsn, "FD_TEST_MARIADB_DSN");
  struct Server {
    std::string alias, dsn, columns;
  };
  // MariaDB's TEXT holds 65,535 bytes: the 100,000 characters need MEDIUMTEXT.
  const Server servers[] = {{"pg", pgDsn, "id integer, t text"},
                            {"pgv", pgDsn, "id integer, t varchar"},
                            {"maria", mariaDsn, "id integer, t mediumtext"}};
  for (const auto& server : servers) {
    SCOPED_TRACE(server.alias);
    const std::string table = Unique("texts_" + server.alias);
    MakeServerTable(Connect(server.dsn, true), table, server.columns, Inserts());
    AddServerAlias(server.alias, server.dsn);
    EXPECT_EQ(Lines(ferry->SQLRead(server.alias + ": select * from " + table + " order by id")), Expected());
  }
}

TEST_F(TextColumns, ApplicationDatabaseJoinsSqliteTextWithPostgresText) {
  FD_REQUIRE_ENV(pgDsn, "FD_TEST_PG_DSN");
  std::vector<std::string> lite = {"create table fp_texts (id integer, t text)"};
  for (const auto& values : Inserts()) lite.push_back("insert into fp_texts values " + values);
  AddLiteAlias(lite);
  const std::string table = Unique("texts_join");
  MakeServerTable(Connect(pgDsn, true), table, "id integer, t text", Inserts());
  AddServerAlias("pg", pgDsn);
  auto rows = ferry->SQLRead("select l.id, p.t from [lite].fp_texts l, [pg]." + table +
                             " p where l.t = p.t and l.id = p.id order by l.id");
  std::vector<std::string> expected = Expected();
  expected.pop_back();  // NULL equals nothing
  EXPECT_EQ(Lines(rows), expected);
}

// A SQLite TEXT field is ordinary text of the width limit; the table made
// from it on each server holds the 100,000-character value whole.
TEST_F(TextColumns, TableFromASqliteTextFieldHoldsTheLongestValue) {
  FD_REQUIRE_ENV(pgDsn, "FD_TEST_PG_DSN");
  FD_REQUIRE_ENV(mariaDsn, "FD_TEST_MARIADB_DSN");
  auto source = ado::Connection::Create();
  const std::string file = folder() + "fields.db";
  appdb::Database::Open(file, {.create = true})->ExecuteSqlite("create table f (t text)");
  source->Open("Driver=SQLite3;Database=" + file);
  auto fields = source->Execute("select t from f");
  ado::Field& field = fields->Fields(vb::Variant(int32_t{0}));
  EXPECT_TRUE(field.Type() == ado::adVarChar || field.Type() == ado::adVarWChar) << field.Type();
  EXPECT_EQ(field.DefinedSize(), 65536);
  EXPECT_EQ(field.Attributes() & ado::adFldLong, 0);
  const std::string longest(100000, 'z');
  for (const std::string& dsn : {pgDsn, mariaDsn}) {
    SCOPED_TRACE(dsn);
    auto target = Connect(dsn, true);
    auto types = target->OpenSchema(ado::adSchemaProviderTypes);
    const std::string type = MapColumnType(*types, field.Type(), field.DefinedSize(), 0, 0, field.Attributes());
    const std::string table = Unique("texts_made");
    MakeServerTable(target, table, "t " + type, {"('" + longest + "')"});
    auto back = target->Execute("select t from " + table);
    EXPECT_EQ(vb::CStr(back->Fields(vb::Variant(int32_t{0})).Value()), longest) << type;
  }
}

// RemoveLongField takes out the long columns only: BLOB and LONGTEXT go,
// TEXT and VARCHAR stay.
TEST_F(TextColumns, RemoveLongFieldKeepsOrdinaryText) {
  AddLiteAlias({"create table fp_src (id integer, t text, v varchar(10), m longtext, b blob)",
                "create table fp_dst (id integer, t text, v varchar(10), m longtext, b blob)"});
  std::string read = "SELECT id, t, v, m, b FROM [lite].fp_src";
  std::string write = "INSERT INTO [lite].fp_dst";
  vb::Variant msg;
  ferry->RemoveLongField(read, write, msg);
  EXPECT_EQ(vb::CStr(msg), "m, b");
  EXPECT_EQ(read, "SELECT id, t, v FROM [lite].fp_src");
  EXPECT_EQ(write, "INSERT INTO [lite].fp_dst(\"id\", \"t\", \"v\")");
}

}  // namespace
}  // namespace fdk::testing
