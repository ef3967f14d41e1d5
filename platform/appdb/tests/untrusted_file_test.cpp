// Files the user merely opens: their own views and triggers cannot reach
// other files through the engine's helpers, and their journal mode stays.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include "ado/connection.h"
#include "ado/recordset.h"
#include "appdb/ado_provider.h"
#include "appdb/database.h"
#include "appdb_test_util.h"
#include "vb/error.h"

namespace appdb {
namespace {

using Rows = std::vector<std::string>;

TEST(UntrustedFile, ItsViewsTriggersAndModuleTablesCannotReachOtherFiles) {
  fdtest::ScratchDir dir;
  test::ForeignFile foreign(dir.path());
  auto db = Database::Open(foreign.path);
  EXPECT_EQ(test::Lines(db->ExecuteSqlite("PRAGMA trusted_schema")), Rows{"0"});
  std::vector<std::string> statements = test::ForeignFile::Reads();
  for (const std::string& sql : test::ForeignFile::DirectUses()) statements.push_back(sql);
  for (const std::string& sql : statements) {
    try {
      db->Execute(sql);
      ADD_FAILURE() << sql << " ran";
    } catch (const fdk::Error& e) {
      EXPECT_TRUE(test::ForeignFile::Refused(e.description())) << sql << ": " << e.description();
    }
  }
  db.reset();
  foreign.ExpectOthersUnchanged();
}

TEST(UntrustedFile, TheTargetOfSelectIntoIsOneTableName) {
  fdtest::ScratchDir dir;
  test::ForeignFile foreign(dir.path());
  auto db = Database::Open(foreign.path);
  // Called straight, the helper still makes only one table of the name it is given.
  const std::string attack = "SELECT fd_select_into('x (a); ATTACH ''" + foreign.other +
                             "'' AS m; DELETE FROM m.t; CREATE TABLE y', NULL, 'SELECT 1 AS a')";
  try {
    db->ExecuteSqlite(attack);
    ADD_FAILURE() << "the crafted target ran";
  } catch (const fdk::Error& e) {
    EXPECT_NE(e.description().find("not a table name"), std::string::npos) << e.description();
  }
  // A select that tries to end its parenthesis and add a statement is refused too.
  EXPECT_THROW(db->ExecuteSqlite("SELECT fd_select_into('z', NULL, 'SELECT 1 AS a); DELETE FROM log; SELECT (1')"),
               fdk::Error);
  foreign.ExpectOthersUnchanged();
  // Names that need quoting still work, through Jet and straight.
  db->Execute("SELECT 1 AS a INTO [my \"odd\" table] FROM log");
  db->ExecuteSqlite("SELECT fd_select_into('main.\"a]b\"', NULL, 'SELECT 2 AS a')");
  EXPECT_EQ(test::Lines(db->ExecuteSqlite("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")),
            (Rows{"a]b", "log", "my \"odd\" table", "notes"}));
  EXPECT_EQ(test::Lines(db->ExecuteSqlite("SELECT a FROM \"a]b\"")), Rows{"2"});
}

void MakeFile(const std::string& path, const char* sql) {
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(raw);
}

std::string JournalMode(const std::string& path) {
  sqlite3* raw = nullptr;
  sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(raw, "PRAGMA journal_mode", -1, &s, nullptr);
  std::string mode = sqlite3_step(s) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(s, 0)) : "";
  sqlite3_finalize(s);
  return mode;
}

TEST(JournalMode, AUsersFileKeepsItsModeThroughAnAccessKindConnection) {
  InstallAdoProvider();
  fdtest::ScratchDir dir;
  const std::string user = (dir / "orders.db").string();
  MakeFile(user, "PRAGMA journal_mode=DELETE; CREATE TABLE o (id INTEGER, n TEXT)");
  {
    auto con = std::make_shared<ado::Connection>();
    con->Open("Driver={Microsoft Access Driver (*.mdb)};DBQ=" + user);
    con->Execute("INSERT INTO o VALUES (1, 'one')");
    auto rs = con->Execute("SELECT n FROM o");
    EXPECT_EQ(vb::CStr(rs->Fields(vb::Variant("n")).Value()), "one");
    con->Close();
  }
  EXPECT_EQ(JournalMode(user), "delete");
  // The application database and the files made here do share through WAL.
  const std::string app = (dir / "FDK.mdb").string();
  MakeFile(app, "CREATE TABLE TASK (USER_ID INTEGER)");
  Database::Open(app);
  const std::string made = (dir / "new.db").string();
  Database::Open(made, {.create = true});
  EXPECT_EQ(JournalMode(app), "wal");
  EXPECT_EQ(JournalMode(made), "wal");
}

}  // namespace
}  // namespace appdb
