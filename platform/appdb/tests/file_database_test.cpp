// File databases (a Jet file, a dBase folder) as external tables through
// the file-kinds interface.

#include <gtest/gtest.h>

#include <filesystem>

#include "appdb/database.h"
#include "appdb_test_util.h"
#include "vb/error.h"

namespace appdb {
namespace {

using test::Lines;
using Rows = std::vector<std::string>;

// Gives each test an application database whose KEYS table is made in the Jet dialect, with a date
// in one row and NULL in the other.
class FileDatabases : public ::testing::Test {
 protected:
  void SetUp() override {
    db_ = Database::Open((dir_ / "FDK.mdb").string(), {.create = true});
    db_->Execute("CREATE TABLE KEYS (K LONG, LABEL TEXT(20), AT DATETIME)");
    // The Jet date literal is month first: this is January 2, as the dBase test expects.
    db_->Execute("INSERT INTO KEYS VALUES (1, 'one', #1/2/2026#), (2, 'two', NULL)");
  }
  fdtest::ScratchDir dir_;
  std::unique_ptr<Database> db_;
};

TEST_F(FileDatabases, JetFileIsReadAndRefusesWrites) {
  FD_REQUIRE_SHARED_FIXTURE(path, "access/testV1997.mdb");
  const std::string ref = "[;DATABASE=" + path.string() + ";]";
  // The * is the Jet wildcard, and table1 is spelled differently from the Table1 used below; both
  // must find the same table.
  Result r = db_->Execute("SELECT t.A, t.E, t.G, t.H FROM " + ref + ".table1 t WHERE t.A LIKE 'abc*'");
  EXPECT_EQ(Lines(r), (Rows{"abcdefg|333333333|1974-09-21 00:00:00|3.5"}));
  EXPECT_EQ(r.columns[2].adoType, 7);
  // K - 1 takes the values 0 and 1, and exactly one pair may match across the file and the local
  // table.
  EXPECT_EQ(Lines(db_->Execute("SELECT COUNT(*) FROM " + ref + ".Table1 t, KEYS k WHERE t.C = k.K - 1")), (Rows{"1"}));
  EXPECT_THROW(db_->Execute("DELETE * FROM " + ref + ".Table1"), fdk::Error);
}

TEST_F(FileDatabases, SelectIntoADbaseFolderAndReadBack) {
  std::filesystem::create_directories(dir_ / "dbf");
  const std::string ref = "[dBase 5.0;DATABASE=" + (dir_ / "dbf").string() + ";]";
  EXPECT_EQ(db_->Execute("SELECT K, LABEL, AT INTO " + ref + ".OUT FROM KEYS").rowsAffected, 2);
  // The table is written as OUT and read as out, so its name is matched without regard to case.
  // The NULL date must come back as NULL.
  EXPECT_EQ(Lines(db_->Execute("SELECT K, LABEL, AT FROM " + ref + ".out ORDER BY K")),
            (Rows{"1|one|2026-01-02 00:00:00", "2|two|NULL"}));
}

TEST(FilesSession, JetFileTablesAreTheSessionsTables) {
  FD_REQUIRE_SHARED_FIXTURE(path, "access/testV1997.mdb");
  // The session is opened on the file itself, so its tables are used without a link prefix.
  auto db = Database::OpenFiles("Access", path.string());
  Result r = db->Execute("SELECT TOP 1 A, G FROM table1 ORDER BY A DESC");
  EXPECT_EQ(Lines(r), (Rows{"abcdefg|1974-09-21 00:00:00"}));
  EXPECT_EQ(r.columns[1].adoType, 7);
  // The file's tables are also listed in the session's SQLite catalog.
  EXPECT_EQ(Lines(db->Execute("SELECT COUNT(*) FROM sqlite_master WHERE name IN ('Table1', 'Table4')")), (Rows{"2"}));
  try {
    // A new table would have no place in the file, so the statement must be refused.
    db->Execute("SELECT * INTO NEWONE FROM Table1");
    ADD_FAILURE() << "a table was made in memory and would be lost";
  } catch (const fdk::Error& e) {
    EXPECT_NE(e.description().find("cannot be made"), std::string::npos) << e.description();
  }
}

TEST(FilesSession, TextFolderTablesAreItsFiles) {
  fdtest::ScratchDir dir;
  fdtest::WriteFile(dir / "orders.txt", "ID,NAME\r\n1,Ann\r\n2,Bob\r\n");
  fdtest::WriteFile(dir / "notes.md", "not a table");
  auto db = Database::OpenFiles("Text", dir.path().string());
  EXPECT_EQ(Lines(db->Execute("SELECT NAME FROM [orders#txt] WHERE ID = 2")), (Rows{"Bob"}));
  // notes.md must not become a table, which leaves orders.txt as the single entry.
  EXPECT_EQ(Lines(db->Execute("SELECT COUNT(*) FROM sqlite_master")), (Rows{"1"}));
}

}  // namespace
}  // namespace appdb
