// The read-only read: the rows of one SELECT, and nothing that could change
// a database, whatever the text asks for.

#include <gtest/gtest.h>

#include <filesystem>

#include "appdb/database.h"
#include "appdb_test_util.h"
#include "vb/error.h"

namespace appdb {
namespace {

using test::Lines;

// The fixture builds two files in a scratch directory for every test: other.db with table L,
// reached through an external reference, and app.mdb with table T, held open as db_. Setup and
// checks go through ExecuteSqlite and so bypass the read under test, which lets them show what the
// database really holds after a refusal.
class ReadOnlyQuery : public ::testing::Test {
 protected:
  void SetUp() override {
    other_ = (dir_ / "other.db").string();
    // This connection is local, so it closes when SetUp returns, and the tests reach other.db
    // through db_ alone.
    auto other = Database::Open(other_, {.create = true});
    other->ExecuteSqlite("CREATE TABLE L (K INTEGER, N VARCHAR(10))");
    other->ExecuteSqlite("INSERT INTO L VALUES (1, 'x'), (2, 'y')");
    db_ = Database::Open((dir_ / "app.mdb").string(), {.create = true});
    db_->ExecuteSqlite("CREATE TABLE T (K INTEGER, N VARCHAR(10) COLLATE NOCASE)");
    db_->ExecuteSqlite("INSERT INTO T VALUES (1, 'a'), (2, 'b')");
  }
  std::vector<std::string> Rows(const char* sql) { return Lines(db_->ExecuteSqlite(sql)); }

  fdtest::ScratchDir dir_;
  std::string other_;
  std::unique_ptr<Database> db_;
};

TEST_F(ReadOnlyQuery, ReadsJetSelectsAndTheirReferences) {
  // Jet reads "A" as text and N is NOCASE, so the row with 'a' gives True, written as 1, and the
  // row with 'b' gives 0.
  EXPECT_EQ(Lines(db_->ReadOnlyQuery("SELECT K, IIF(N = \"A\", True, False) AS R FROM T ORDER BY K")),
            (std::vector<std::string>{"1|1", "2|0"}));
  // A reference's prelude (ATTACH) runs as for any statement; the read is checked after it.
  const std::string ref = "SELECT t.K, l.N FROM T t, [;DATABASE=" + other_ + ";].L l WHERE t.K = l.K ORDER BY t.K";
  EXPECT_EQ(Lines(db_->ReadOnlyQuery(ref)), (std::vector<std::string>{"1|x", "2|y"}));
  // The connection writes again afterwards: the read's guard is gone.
  db_->Execute("INSERT INTO T VALUES (3, 'c')");
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM T"), (std::vector<std::string>{"3"}));
}

TEST_F(ReadOnlyQuery, RefusesEveryStatementThatCouldWrite) {
  const std::string attach = "ATTACH '" + (dir_ / "made.db").string() + "' AS m";
  // The three texts that name made.db would create that file if their attach ran, which the exists
  // check below would catch.
  const std::string selectInto = "SELECT K INTO [;DATABASE=" + (dir_ / "made.db").string() + ";].C FROM T";
  const std::string attachCall = "SELECT fd_attach('" + (dir_ / "made.db").string() + "', 'm')";
  const std::vector<std::string> statements = {
      "INSERT INTO T VALUES (9, 'z')",
      "UPDATE T SET N = 'z'",
      "DELETE FROM T",
      "DROP TABLE T",
      "CREATE TABLE X (a INTEGER)",
      "CREATE TEMP TABLE X (a INTEGER)",
      "SELECT K INTO C FROM T",
      selectInto,
      attach,
      "DETACH main",
      "PRAGMA journal_mode=DELETE",
      "SELECT * FROM pragma_table_info('T')",
      "BEGIN",
      "SAVEPOINT s",
      "SELECT fd_select_into('C', NULL, 'SELECT 1')",
      attachCall,
      "SELECT fd_detach('main')",
      "SELECT load_extension('/lib/none.so')",
      "WITH w AS (SELECT 1) INSERT INTO T SELECT 1, 'w' FROM w",
      "SELECT K FROM T; DELETE FROM T",
  };
  // All texts run on the same db_, and one that is read is recorded without ending the loop, so a
  // single run reports every statement that got through.
  for (const std::string& sql : statements) {
    SCOPED_TRACE(sql);
    try {
      db_->ReadOnlyQuery(sql);
      ADD_FAILURE() << "read";
    } catch (const fdk::Error& e) {
      EXPECT_FALSE(e.description().empty());
    }
  }
  EXPECT_EQ(Rows("SELECT K || N FROM T ORDER BY K"), (std::vector<std::string>{"1a", "2b"}));
  // T is the one object in the main schema; a table C or X made there would raise the count to 2.
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM sqlite_master"), (std::vector<std::string>{"1"}));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "made.db"));
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM pragma_database_list WHERE name NOT IN ('main', 'temp')"),
            (std::vector<std::string>{"0"}))
      << "nothing stays attached";
}

TEST_F(ReadOnlyQuery, ARefusalSaysWhy) {
  try {
    db_->ReadOnlyQuery("DELETE FROM T");
    FAIL();
  } catch (const fdk::Error& e) {
    EXPECT_NE(e.description().find("read-only"), std::string::npos) << e.description();
  }
  // An error of the statement itself stays the engine's own.
  try {
    db_->ReadOnlyQuery("SELECT NoSuchColumn FROM T");
    FAIL();
  } catch (const fdk::Error& e) {
    // The column name in the text shows that a plain mistake is not reported as a refused write.
    EXPECT_NE(e.description().find("NoSuchColumn"), std::string::npos) << e.description();
  }
}

}  // namespace
}  // namespace appdb
