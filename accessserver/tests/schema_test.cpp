// The schema members on the Access fixtures and on a SQLite file.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "appdb/database.h"
#include "fdtest/errors.h"
#include "fdtest/fixtures.h"
#include "nimbrel/access_server.h"
#include "vb/variant.h"

namespace nimbrel {
namespace {

using fdtest::ErrorOf;

// Keeps the collection's order, so comparing the result with a vector also tests the order of the
// entries.
std::vector<std::string> Texts(const CollectionPtr& items) {
  std::vector<std::string> out;
  for (const auto& entry : *items) out.push_back(vb::CStr(entry.value));
  return out;
}

class Schema : public ::testing::Test {
 protected:
  // Each test gets a new server, and none of them calls LoadApp or OpenDB: the schema members take
  // the file's path themselves.
  std::shared_ptr<_AccessServer> server = CreateAccessServer();
};

TEST_F(Schema, FieldAttributesPutKeysFirst) {
  FD_REQUIRE_SHARED_FIXTURE(v1997, "access/testV1997.mdb");
  auto fields = Texts(server->GetFieldAttribute(v1997.string(), "Table1"));
  // The full list is compared, so a missing, extra or misplaced column fails the test as well as a
  // wrong NULL text.
  EXPECT_EQ(fields, (std::vector<std::string>{"A: NOT NULL", "B: NULL", "C: NULL", "D: NULL", "E: NULL", "F: NULL",
                                              "G: NULL", "H: NULL", "I: NULL"}));
  // Keyed by field name.
  EXPECT_EQ(vb::CStr(server->GetFieldAttribute(v1997.string(), "Table1")->Item(vb::Variant("B"))), "B: NULL");
  // A statement, found after blanks and in lower case.
  EXPECT_EQ(Texts(server->GetFieldAttribute(v1997.string(), "   select A, B from Table1")),
            (std::vector<std::string>{"A: NULL", "B: NULL"}));
}

// Required comes from the column's own property (and the key, listed first).
TEST_F(Schema, RequiredOfAJet3File) {
  const std::string packed = "/usr/share/doc/fp-units-db/3.2.2/examples/odbc/testodbc.mdb.gz";
  if (!std::filesystem::exists(packed)) GTEST_SKIP() << "package fp-units-db is not installed";
  fdtest::ScratchDir dir;
  const std::string path = (dir / "testodbc.mdb").string();
  // The example is stored compressed, so it is unpacked into the scratch directory. ASSERT ends
  // the test here if gzip fails, as the checks below would have no file to read.
  ASSERT_EQ(std::system(("gzip -dc '" + packed + "' > '" + path + "'").c_str()), 0);
  EXPECT_EQ(Texts(server->GetFieldAttribute(path, "FPdev")),
            (std::vector<std::string>{"id: NOT NULL", "UserName: NULL", "InstEmail: NULL"}));
  // The text is the key's name, the mark "(primary)" and then its columns.
  EXPECT_EQ(server->GetPrimaryKey(path, "FPdev"), "PK_FPDEV(primary): id");
}

TEST_F(Schema, PrimaryKeysAndIndexes) {
  FD_REQUIRE_SHARED_FIXTURE(comp, "access/compIndexTestV2000.mdb");
  FD_REQUIRE_SHARED_FIXTURE(index, "access/indexTestV2000.mdb");
  FD_REQUIRE_SHARED_FIXTURE(v1997, "access/testV1997.mdb");
  // A table without a primary key gives empty text and no error, unlike the missing table at the
  // end of this test.
  EXPECT_EQ(server->GetPrimaryKey(comp.string(), "Table1"), "");
  EXPECT_EQ(Texts(server->GetIndex(comp.string(), "Table1")), (std::vector<std::string>{"CD_AGENTE: CD_AGENTE"}));
  EXPECT_EQ(server->GetPrimaryKey(index.string(), "Table1"), "PrimaryKey(primary): id");
  EXPECT_EQ(Texts(server->GetIndex(v1997.string(), "Table1")),
            (std::vector<std::string>{"B: B", "PrimaryKey(primary): A"}));
  // A missing table: the error reaches the caller, and the sink sees it first.
  std::vector<std::string> shown;
  // The sink is shared by the whole program and this one refers to a local vector, so the previous
  // sink is put back before any check can leave the test.
  MessageSink previous = SetMessageSink([&](const std::string& text) { shown.push_back(text); });
  fdk::Error e = ErrorOf([&] { server->GetPrimaryKey(index.string(), "Nope"); });
  SetMessageSink(previous);
  EXPECT_NE(e.number(), 0);
  // ASSERT rather than EXPECT, because the next line reads the first element.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], e.description());
}

TEST_F(Schema, SqliteFile) {
  fdtest::ScratchDir dir;
  // The name ends in .mdb like the Jet fixtures, yet the content is SQLite, so the suffix cannot
  // tell the two kinds apart.
  const std::string path = (dir / "s.mdb").string();
  {
    // The inner scope lets go of the database before the server reads the same path.
    appdb::OpenOptions options;
    options.create = true;
    auto db = appdb::Database::Open(path, options);
    // The key names C before A, the reverse of the column order, and neither column is declared
    // NOT NULL. Both facts matter for the results expected below.
    db->ExecuteSqlite("CREATE TABLE T (A INTEGER, B VARCHAR(10) NOT NULL, C TEXT, PRIMARY KEY (C, A))");
    db->ExecuteSqlite("CREATE UNIQUE INDEX IX_B ON T (B)");
    db->ExecuteSqlite("CREATE VIEW V AS SELECT A FROM T");
  }
  // C and A are reported as NOT NULL because they form the key, and they come in key order, not in
  // table order.
  EXPECT_EQ(Texts(server->GetFieldAttribute(path, "T")),
            (std::vector<std::string>{"B: NOT NULL", "C: NOT NULL", "A: NOT NULL"}));
  EXPECT_EQ(server->GetPrimaryKey(path, "T"), "PrimaryKey(primary): C, A");
  // The order of the two indexes is left open here, while the columns inside the key must still
  // read C, A.
  EXPECT_THAT(Texts(server->GetIndex(path, "T")),
              ::testing::UnorderedElementsAre("IX_B(unique): B", "PrimaryKey(primary): C, A"));
  EXPECT_EQ(Texts(server->GetQueryList(path)), (std::vector<std::string>{"V"}));
  std::string view = "V";
  EXPECT_EQ(server->GetQuerySQL(path, view), "CREATE VIEW V AS SELECT A FROM T");
}

// Checked by hand against the file's MSysQueries rows.
TEST_F(Schema, StoredQueriesRebuilt) {
  FD_REQUIRE_SHARED_FIXTURE(file, "access/queryTestV2000.mdb");
  // Pairs of query name and full SQL text. The pairs are sorted by name because the same list also
  // gives the expected order of GetQueryList, and line ends are part of the comparison as \r\n.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"AppendQuery",
       "INSERT INTO Table3 ( col2, col2, col3 )\r\nSELECT [Table1].[col2], [Table2].[col2], [Table2].[col3]\r\n"
       "FROM Table1 INNER JOIN Table2 ON [Table1].[col1]=[Table2].[col1];"},
      {"CrosstabQuery",
       "TRANSFORM Count([Table2].[col2]) AS CountOfcol2\r\n"
       "SELECT Table2_1.col1, [Table2].[col3], Avg(Table2_1.col2) AS AvgOfcol2\r\n"
       "FROM (Table1 INNER JOIN Table2 ON [Table1].[col1]=[Table2].[col1]) INNER JOIN Table2 AS Table2_1 ON "
       "[Table2].[col1]=Table2_1.col3\r\n"
       "WHERE ((([Table1].[col1])>\"10\") And ((Table2_1.col1) Is Not Null) And ((Avg(Table2_1.col2))>\"10\"))\r\n"
       "GROUP BY Table2_1.col1, [Table2].[col3]\r\nORDER BY [Table2].[col3]\r\nPIVOT [Table1].[col1];"},
      {"DataDefinitionQuery", "CREATE TABLE Table5 (col1 CHAR, col2 CHAR);"},
      {"DeleteQuery",
       "DELETE Table1.col1, Table1.col2, Table1.col3\r\nFROM Table1\r\nWHERE (((Table1.col1)>\"blah\"));"},
      {"MakeTableQuery",
       "SELECT Max(Table2.col1) AS MaxOfcol1, Table2.col2, Table3.col2 INTO Table4\r\n"
       "FROM (Table2 INNER JOIN Table1 ON Table2.col1 = Table1.col2) RIGHT JOIN Table3 ON Table1.col2 = "
       "Table3.col3\r\nGROUP BY Table2.col2, Table3.col2\r\n"
       "HAVING (((Max(Table2.col1))=\"buzz\") AND ((Table2.col2)<>\"blah\"));"},
      {"PassthroughQuery", "ALTER TABLE Table4 DROP COLUMN col5;"},
      {"SelectQuery",
       "SELECT DISTINCT Table1.*, Table2.col1, Table2.col2, Table3.col3\r\n"
       "FROM (Table1 LEFT JOIN Table3 ON Table1.col1 = Table3.col1) INNER JOIN Table2 ON Table3.col1 = "
       "Table2.col1 AND (Table3.col1 = Table2.col2)\r\n"
       "WHERE (((Table2.col2)=\"foo\" Or (Table2.col2) In (\"buzz\",\"bazz\")))\r\nORDER BY Table2.col1;"},
      {"UnionQuery",
       "Select Table1.col1, Table1.col2\r\nwhere Table1.col1 = \"foo\"\r\nUNION\r\nSelect Table2.col1, "
       "Table2.col2\r\nUNION\r\nSelect Table3.col1, Table3.col2\r\nwhere Table3.col3 > \"blah\";"},
      {"UpdateQuery",
       "PARAMETERS [User Name] Text ( 255 );\r\nUPDATE Table1\r\n"
       "SET Table1.col1 = \"foo\", Table1.col2 = [Table2].[col3], [Table2].[col1] = [User Name]\r\n"
       "WHERE ((([Table2].[col1]) Is Not Null));"},
  };
  std::vector<std::string> names;
  for (const auto& [name, text] : expected) names.push_back(name);
  EXPECT_EQ(Texts(server->GetQueryList(file.string())), names);
  // Opened once and used for every query in the loop that is run.
  auto files = appdb::Database::OpenFiles("Access", file.string());
  for (const auto& [name, text] : expected) {
    // Adds the query's name to a failure message, which would otherwise not tell which round of
    // the loop failed.
    SCOPED_TRACE(name);
    // The strings in the table are const, so the call gets a copy of its own.
    std::string query = name;
    const std::string rebuilt = server->GetQuerySQL(file.string(), query);
    EXPECT_EQ(rebuilt, text);
    // A select's and a make-table's source run over the file's tables.
    if (name == "SelectQuery" || name == "MakeTableQuery") {
      std::string source = rebuilt;
      // " INTO Table4" is 12 characters long. Without it the make-table query is a plain select
      // that can run read-only; SelectQuery has no such text and stays whole.
      if (const size_t into = source.find(" INTO Table4"); into != std::string::npos) source.erase(into, 12);
      EXPECT_NO_THROW(files->ReadOnlyQuery(source));
    }
  }
  std::string missing = "NoSuchQuery";
  // An unknown query must raise an error, not come back as empty text.
  EXPECT_NE(ErrorOf([&] { server->GetQuerySQL(file.string(), missing); }).number(), 0);
}

}  // namespace
}  // namespace nimbrel
