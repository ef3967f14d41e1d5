// Access (Jet 3 and Jet 4) files read through libmdb.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "fdtest/fixtures.h"
#include "filekinds/file_database.h"
#include "table_rows.h"
#include "vb/error.h"

using namespace fktest;
using filekinds::OpenFileDatabase;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// ElementsAre compares the full list in order, so a system table among the names would fail the
// test.
TEST(AccessFile, ListsUserTablesOnly) {
  FD_REQUIRE_SHARED_FIXTURE(path, "access/testV1997.mdb");
  auto db = OpenFileDatabase("Access", path.string());
  EXPECT_THAT(db->tables(), ElementsAre("Table1", "Table2", "Table3", "Table4"));
  EXPECT_TRUE(db->readOnly());
}

// Checks the declared type, the ADO type and the size of each column, then the values of both
// rows. The kind is empty here, so the file has to be recognised without being told that it is
// Access.
TEST(AccessFile, Jet3ColumnTypesAndRows) {
  FD_REQUIRE_SHARED_FIXTURE(path, "access/testV1997.mdb");
  auto db = OpenFileDatabase("", path.string());  // the kind of "[;DATABASE=...]"
  auto t = db->open("table1");                    // names are case-blind as in Jet
  struct Expected {
    const char* name;
    const char* declType;
    int ado;
    int64_t size;
  };
  const Expected expected[] = {
      {"A", "VARCHAR(50)", 202, 50}, {"B", "VARCHAR(100)", 202, 100}, {"C", "TINYINT", 17, 0},
      {"D", "SMALLINT", 2, 0},       {"E", "INTEGER", 3, 0},          {"F", "DOUBLE", 5, 0},
      {"G", "DATETIME", 7, 0},       {"H", "CURRENCY", 6, 0},         {"I", "BIT", 11, 0},
  };
  // An assertion and not an expectation, because the loop below indexes the columns up to this
  // count.
  ASSERT_EQ(t->columns().size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(t->columns()[i].name, expected[i].name);
    EXPECT_EQ(t->columns()[i].declType, expected[i].declType);
    EXPECT_EQ(t->columns()[i].adoType, expected[i].ado);
    EXPECT_EQ(t->columns()[i].size, expected[i].size);
  }
  // Column 8 is I, the BIT column.
  EXPECT_FALSE(t->columns()[8].nullable);
  Rows rows = ReadAll(*t);
  ASSERT_EQ(rows.size(), 2u);
  // The zeros are real values: a null in one of these columns would not match.
  EXPECT_THAT(rows[0], ElementsAre(S("a"), S("b"), I(0), I(0), I(0), D(0), S("1981-12-12 00:00:00"), D(0), I(0)));
  EXPECT_THAT(rows[1], ElementsAre(S("abcdefg"), S("hijklmnop"), I(2), I(222), I(333333333), D(444.555),
                                   S("1974-09-21 00:00:00"), D(3.5), I(1)));
  // ReadAll has run the table to its end, so the second count is right only if rewind goes back to
  // the first row.
  t->rewind();
  EXPECT_EQ(ReadAll(*t).size(), 2u);
}

TEST(AccessFile, GuidColumnAsText) {
  FD_REQUIRE_SHARED_FIXTURE(path, "access/testV1997.mdb");
  // The database object is not kept in a variable, so the table has to remain readable without the
  // caller holding on to it.
  auto t = OpenFileDatabase("Access", path.string())->open("Table4");
  ASSERT_EQ(t->columns().size(), 2u);
  EXPECT_EQ(t->columns()[1].adoType, 72);
  for (const auto& row : ReadAll(*t)) {
    if (auto s = std::get_if<std::string>(&row[1])) {
      // 32 hexadecimal digits, 4 hyphens and 2 braces make 38 characters. Rows whose value is not
      // text are passed over.
      EXPECT_EQ(s->size(), 38u) << *s;
      EXPECT_EQ(s->front(), '{');
    }
  }
}

// Reads each table alone first, then both in alternation, and expects the same rows. A read
// position or row buffer shared between the two tables would mix or lose rows in the second pass.
TEST(AccessFile, TwoReadersOfOneFileDoNotDisturbEachOther) {
  FD_REQUIRE_SHARED_FIXTURE(path, "access/indexTestV2000.mdb");
  auto db = OpenFileDatabase("Access", path.string());
  auto a = db->open("Table1");
  auto b = db->open("Table2");
  Rows aloneA = ReadAll(*a), aloneB = ReadAll(*b);
  a->rewind();
  b->rewind();
  Rows mixedA, mixedB;
  std::vector<Value> row;
  bool moreA = true, moreB = true;
  while (moreA || moreB) {  // a join reads its tables in turn
    // The flag is tested first, so next is not called again on a table that has reported its end
    // while the other still has rows.
    if (moreA && (moreA = a->next(row))) mixedA.push_back(row);
    if (moreB && (moreB = b->next(row))) mixedB.push_back(row);
  }
  EXPECT_EQ(mixedA, aloneA);
  EXPECT_EQ(mixedB, aloneB);
  // Rules out that the comparison of the first table held only because both lists were empty.
  EXPECT_FALSE(aloneA.empty());
}

TEST(AccessFile, IndexesWithPrimaryAndUniqueFlags) {
  FD_REQUIRE_SHARED_FIXTURE(path, "access/indexTestV2000.mdb");
  auto db = OpenFileDatabase("Access", path.string());
  for (const char* table : {"Table1", "Table2", "Table3"}) {
    SCOPED_TRACE(table);
    // Relationship entries (the foreign side) are not indexes of the table.
    auto indexes = db->indexes(table);
    // The exact count is what catches a relationship entry reported as an index; it also guards
    // the two subscripts below.
    ASSERT_EQ(indexes.size(), 2u);
    EXPECT_EQ(indexes[0].name, "id");
    EXPECT_FALSE(indexes[0].primary);
    EXPECT_FALSE(indexes[0].unique);
    EXPECT_THAT(indexes[0].columns, ElementsAre("id"));
    EXPECT_EQ(indexes[1].name, "PrimaryKey");
    EXPECT_TRUE(indexes[1].primary);
    EXPECT_TRUE(indexes[1].unique);
    EXPECT_THAT(indexes[1].columns, ElementsAre("id"));
  }
}

TEST(AccessFile, IndexOfCompressedIndexPages) {
  FD_REQUIRE_SHARED_FIXTURE(path, "access/compIndexTestV2000.mdb");
  auto indexes = OpenFileDatabase("Access", path.string())->indexes("Table1");
  ASSERT_EQ(indexes.size(), 1u);
  EXPECT_EQ(indexes[0].name, "CD_AGENTE");
  EXPECT_THAT(indexes[0].columns, ElementsAre("CD_AGENTE"));
  EXPECT_FALSE(indexes[0].unique);
}

// The lists are compared in full, so a stored query that returns no rows would fail the test if it
// showed up as a view, as would any query listed among the tables. A file without such queries
// must give an empty list and not an error.
TEST(AccessFile, RowReturningStoredQueriesAreViews) {
  FD_REQUIRE_SHARED_FIXTURE(path, "access/queryTestV2000.mdb");
  auto db = OpenFileDatabase("Access", path.string());
  EXPECT_THAT(db->views(), ElementsAre("SelectQuery", "CrosstabQuery", "UnionQuery"));
  EXPECT_THAT(db->tables(), ElementsAre("Table1", "Table2", "Table3"));
  EXPECT_THAT(OpenFileDatabase("Access", (path.parent_path() / "testV1997.mdb").string())->views(),
              ::testing::IsEmpty());
}

TEST(AccessFile, CreateFailsNamingTheFile) {
  FD_REQUIRE_SHARED_FIXTURE(path, "access/testV1997.mdb");
  auto db = OpenFileDatabase("Access", path.string());
  try {
    db->create("NewTable", {});
    // Reached only if create returns without throwing. FAIL leaves the test by a return, so the
    // catch below does not see it.
    FAIL() << "create() wrote into a Jet file";
  } catch (const fdk::Error& e) {
    EXPECT_THAT(e.description(), HasSubstr(path.string()));
    EXPECT_THAT(e.description(), HasSubstr("read-only on Linux"));
  }
}

// Two kinds of error: a table name unknown to a good file, for both open and indexes, and files
// that cannot be opened because they are missing, hold other content or have no bytes at all.
TEST(AccessFile, OpenErrors) {
  FD_REQUIRE_SHARED_FIXTURE(path, "access/testV1997.mdb");
  fdtest::ScratchDir dir;
  auto db = OpenFileDatabase("Access", path.string());
  EXPECT_THROW(db->open("NoSuchTable"), fdk::Error);
  EXPECT_THROW(db->indexes("NoSuchTable"), fdk::Error);
  EXPECT_THROW(OpenFileDatabase("Access", (dir / "missing.mdb").string()), fdk::Error);
  fdtest::WriteFile(dir / "garbage.mdb", std::string(5000, 'x'));
  EXPECT_THROW(OpenFileDatabase("Access", (dir / "garbage.mdb").string()), fdk::Error);
  fdtest::WriteFile(dir / "empty.mdb", "");
  EXPECT_THROW(OpenFileDatabase("Access", (dir / "empty.mdb").string()), fdk::Error);
}

TEST(AccessFile, SqliteFileNamedMdbIsLeftToTheApplicationDatabase) {
  fdtest::ScratchDir dir;
  // The length 16 is given because the signature ends in a zero byte; built from the literal
  // alone, the string would stop before it at 15 characters.
  fdtest::WriteFile(dir / "app.mdb", std::string("SQLite format 3\0", 16) + std::string(1000, '\0'));
  try {
    OpenFileDatabase("Access", (dir / "app.mdb").string());
    FAIL() << "a SQLite file was opened as a Jet file";
  } catch (const fdk::Error& e) {
    // The message must name SQLite, so a general complaint about an unreadable file is not enough.
    EXPECT_THAT(e.description(), HasSubstr("SQLite"));
  }
}

TEST(AccessFile, DebianExampleJet3File) {
  const std::filesystem::path gz = "/usr/share/doc/fp-units-db/3.2.2/examples/odbc/testodbc.mdb.gz";
  // The example comes from an installed package, so the test is skipped where that is absent.
  if (!std::filesystem::exists(gz)) GTEST_SKIP() << gz << " is not installed";
  fdtest::ScratchDir dir;
  const std::string target = (dir / "testodbc.mdb").string();
  // Unpacks into the scratch directory and leaves the installed file as it is. A non-zero exit
  // status ends the test here, before a missing or partial copy is opened.
  ASSERT_EQ(std::system(("gzip -dc '" + gz.string() + "' > '" + target + "'").c_str()), 0);
  auto db = OpenFileDatabase("Access", target);
  EXPECT_THAT(db->tables(), ElementsAre("FPdev"));
  auto t = db->open("FPdev");
  EXPECT_EQ(ReadAll(*t).size(), 8u);
}
