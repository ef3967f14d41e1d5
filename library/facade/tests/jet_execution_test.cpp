// Statements across aliases, analysed and rewritten for Jet, then really run
// by the application-database engine against a SQLite-file alias and a
// folder of text files.

#include <gtest/gtest.h>

#include <cstdio>

#include "appdb/database.h"
#include "fdk/facade/jet_references.h"
#include "fdk/facade/statement_analysis.h"
#include "fdtest/fixtures.h"
#include "table_directory.h"

namespace fdk {
namespace {

// Ten significant digits hide the noise of binary fractions, so a computed 0.30000000000000004
// prints as 0.3. Null becomes the word NULL and a blob's content is not shown, so neither can be
// told from a text that reads the same.
std::string Text(const appdb::Value& v) {
  if (std::holds_alternative<std::monostate>(v)) return "NULL";
  if (auto i = std::get_if<int64_t>(&v)) return std::to_string(*i);
  if (auto d = std::get_if<double>(&v)) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.10g", *d);
    return buffer;
  }
  if (auto s = std::get_if<std::string>(&v)) return *s;
  return "<blob>";
}

// Writes each row as one text such as 1|bolt|first. Nothing is escaped, so the test data should
// hold no "|" of its own.
std::vector<std::string> Lines(const appdb::Result& result) {
  std::vector<std::string> lines;
  for (const auto& row : result.rows) {
    std::string line;
    for (size_t i = 0; i < row.size(); ++i) line += (i ? "|" : "") + Text(row[i]);
    lines.push_back(line);
  }
  return lines;
}

// The three places hold data that joins: item in the text file points at items.id, and the order
// ids 1 to 3 match the ids in TASK. A statement that mixes them gives rows only if each reference
// reaches its own place.
class JetExecution : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir / "csv");
    // The second note is quoted in the file and must come back as a:b, without the quotes.
    fdtest::WriteFile(dir / "csv" / "orders.txt", "id,item,qty,note\n1,10,5,plain\n2,11,7,\"a:b\"\n3,10,9,x\n");
    // schema.ini tells the text reader the column types. With Long columns, tests such as qty > 6
    // and the join on item compare numbers instead of text.
    fdtest::WriteFile(dir / "csv" / "schema.ini",
                      "[orders.txt]\nColNameHeader=True\nFormat=CSVDelimited\nCol1=id Long\nCol2=item Long\n"
                      "Col3=qty Long\nCol4=note Text Width 20\n");
    lite = appdb::Database::Open((dir / "lite.db").string(), {.create = true});
    lite->ExecuteSqlite("create table items (id integer, name varchar(20))");
    lite->ExecuteSqlite("insert into items values (10, 'bolt'), (11, 'nut')");
    app = appdb::Database::Open((dir / "FDK.mdb").string(), {.create = true});
    app->ExecuteSqlite("create table TASK (id integer, name varchar(20))");
    app->ExecuteSqlite("insert into TASK values (1, 'first'), (2, 'second'), (3, 'third')");
  }

  // The application database is passed apart from the other aliases, as the directory's default.
  // Both SQLite files are registered under the Access kind, which decides how references to them
  // are written.
  testing::TableDirectory Aliases() const {
    return testing::TableDirectory(
        {
            {"lite", (dir / "lite.db").string(), "", "", "", "Access", 2},
            {"csv", (dir / "csv").string(), "", "", "", "Text", 3},
        },
        {std::string(kDefaultAliasName), (dir / "FDK.mdb").string(), "", "", "", "Access", 2});
  }

  // Holds what AnalyzeQuery reads and fills in. The statement is a copy that may be rewritten, and
  // it is this copy, not the original text, that goes on to FormatQuery.
  struct Routed {
    std::string statement, mode = "X", source, target, name;
    int32_t route = -1;
  };
  Routed Analyze(const std::string& text) const {
    Routed r;
    r.statement = text;
    AnalyzeQuery(r.statement, r.mode, r.source, r.target, r.name, r.route, Aliases());
    return r;
  }

  // Members are destroyed in reverse order, so with dir declared first both databases are closed
  // before the scratch folder object goes.
  fdtest::ScratchDir dir;
  std::unique_ptr<appdb::Database> lite;
  std::unique_ptr<appdb::Database> app;
};

TEST_F(JetExecution, SelectAcrossATextFolderASqliteFileAndTheApplicationDatabase) {
  Routed r = Analyze(
      "select o.id, i.name, t.name, o.note from [CSV].orders o, [Lite].items i, [fdk_default_dbalias].TASK t "
      "where o.item = i.id and t.id = o.id and o.note <> 'it''s' order by o.id");
  ASSERT_EQ(r.route, route::kMultiSelect);
  FormatQuery(r.statement, "", Aliases());
  EXPECT_EQ(r.statement.find("[csv]."), std::string::npos);
  EXPECT_EQ(Lines(app->Execute(r.statement)),
            (std::vector<std::string>{"1|bolt|first|plain", "2|nut|second|a:b", "3|bolt|third|x"}));
}

TEST_F(JetExecution, OneTextAliasRunsInJetWithItsReferenceRewritten) {
  // The quantities are 5, 7 and 9, so two rows pass.
  Routed r = Analyze("select count(*) from [csv].orders where qty > 6");
  ASSERT_EQ(r.route, route::kJet);
  FormatQuery(r.statement, "", Aliases());
  EXPECT_EQ(Lines(app->Execute(r.statement)), (std::vector<std::string>{"2"}));
}

TEST_F(JetExecution, SelectIntoATextFolderAndIntoTheSqliteFile) {
  // Orders 2 and 3 pass the filter, with the items nut and bolt. The check looks for these words
  // only, so the exact layout of the written file stays open.
  Routed intoText = Analyze(
      "select o.id, i.name into [csv].big from [csv].orders o, [lite].items i "
      "where o.item = i.id and o.qty > 6");
  ASSERT_EQ(intoText.route, route::kIntoJet);
  FormatQuery(intoText.statement, "", Aliases());
  app->Execute(intoText.statement);
  std::string written = fdtest::ReadFile(dir / "csv" / "big.txt");
  EXPECT_NE(written.find("nut"), std::string::npos) << written;
  EXPECT_NE(written.find("bolt"), std::string::npos) << written;

  // On the SQLite file's own connection: its references lose their prefix.
  Routed intoLite = Analyze(
      "select o.id, i.name into [lite].joined from [csv].orders o, [lite].items i "
      "where o.item = i.id");
  ASSERT_EQ(intoLite.route, route::kIntoAlias);
  // The home alias found by the analysis is passed on here, unlike the empty one above, because
  // the statement runs on that alias's connection and not on the application database.
  FormatQuery(intoLite.statement, intoLite.name, Aliases());
  lite->Execute(intoLite.statement);
  EXPECT_EQ(Lines(lite->ExecuteSqlite("select id, name from joined order by id")),
            (std::vector<std::string>{"1|bolt", "2|nut", "3|bolt"}));
}

TEST_F(JetExecution, InsertIntoTheSqliteFileFromTheTextFolder) {
  // The table items is both read and written by this statement. Only order 2 has the item named
  // nut, so a single row arrives with id 2 + 100 = 102, and the filter id > 100 leaves out the
  // rows 10 and 11 from the setup.
  Routed r = Analyze(
      "insert into [lite].items select o.id + 100, o.note from [csv].orders o, [lite].items i "
      "where o.item = i.id and i.name = 'nut'");
  ASSERT_EQ(r.route, route::kWriteOnAlias);
  ASSERT_EQ(r.name, "lite");
  FormatQuery(r.statement, r.name, Aliases());
  lite->Execute(r.statement);
  EXPECT_EQ(Lines(lite->ExecuteSqlite("select id, name from items where id > 100")),
            (std::vector<std::string>{"102|a:b"}));
}

}  // namespace
}  // namespace fdk
