// Every entry point that takes the path of a SQLite file keeps the locks
// this process holds on it and on the repository: SQLite's locks are POSIX
// locks, which any close of another descriptor of the file would drop. The
// files are in WAL mode, where an idle connection holds a lock.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "appdb/database.h"
#include "drivermap/drivermap.h"
#include "fdk/facade/db_ferry.h"
#include "fdk/foundation/db_alias.h"
#include "fdk/foundation/program_folder.h"
#include "fdtest/outside_process.h"
#include "filekinds/file_database.h"
#include "nimbrel/access_server.h"
#include "sync_fixture.h"

namespace fdk::testing {
namespace {

class HeldFiles : public SyncFixture {
 protected:
  void SetUp() override {
    SyncFixture::SetUp();
    source = MakeTable(Db::LiteFile, "lite", "id integer primary key, name varchar(20)",
                       {"(1, 'apple')", "(2, 'pear')", "(3, 'plum')"}, "items");
    target = MakeTable(Db::LiteFile, "dest", "id integer primary key, name varchar(20)", {"(1, 'old')"}, "items");
    moving = MakeTable(Db::LiteFile, "lite", "id integer primary key", {"(7)", "(8)"}, "moving");
    moved = MakeTable(Db::LiteFile, "dest", "id integer primary key", {}, "moving");
    lite = folder() + "lite.db";
    fdk = folder() + "FDK.mdb";
    holder = appdb::Database::Open(lite);
    holder->ExecuteSqlite("SELECT count(*) FROM items");
    ferry->SQLWrite("INSERT INTO [fdk_default_dbalias].USER(USER_NAME, USER_CODE) VALUES('held', 'x')");
  }
  std::string source, target, moving, moved, lite, fdk;
  std::unique_ptr<appdb::Database> holder;
};

TEST_F(HeldFiles, EveryEntryPointKeepsTheLocks) {
  const std::string attached = "[;DATABASE=" + lite + ";]";
  const std::string workspace = folder() + "held.fdk";
  struct EntryPoint {
    const char* name;
    std::function<void()> call;
  };
  const EntryPoint entries[] = {
      {"the kind of the file", [&] { EXPECT_TRUE(drivermap::IsSqliteFile(lite)); }},
      {"the route of an Access text",
       [&] { drivermap::MapConnectionText("DBQ=" + lite + ";Driver={Microsoft Access Driver (*.mdb)}"); }},
      {"a read on the alias",
       [&] { EXPECT_EQ(Lines(ferry->SQLRead("lite: select name from items where id = 2")), Texts{"pear"}); }},
      {"the alias's tables", [&] { ferry->GetDbAlias("lite")->GetTables(); }},
      {"an attached reference",
       [&] {
         EXPECT_EQ(Lines(ferry->ReadJetDisconnected("select count(*) from " + attached + ".items")), Texts{"3"});
         EXPECT_EQ(Lines(ferry->SQLRead("select count(*) from [lite].items i, [fdk_default_dbalias].USER u "
                                        "where u.USER_NAME = 'held'")),
                   Texts{"3"});
       }},
      {"a workspace saved and loaded",
       [&] {
         bool scrambled = false;
         ferry->SaveDbAliases(workspace, scrambled);
         ferry->LoadDbAliases(workspace);
         ferry->SQLRead("lite: select count(*) from items");
       }},
      {"a keyed transfer",
       [&] {
         int32_t taskType = 3, updated = 0, inserted = 0, deleted = 0;
         ferry->TransferData(source + "(id*, name)", target + "(id*, name)", taskType, updated, inserted, deleted);
         EXPECT_EQ(inserted, 2);
         EXPECT_EQ(updated, 1);
       }},
      {"a clear",
       [&] {
         int32_t taskType = 16;
         ferry->ClearData(source + "(id*, name)", target + "(id*, name)", taskType);
       }},
      {"a relocation",
       [&] {
         int32_t updated = 0, inserted = 0, deleted = 0;
         ferry->RelocateData(moving + "(id*)", moved + "(id*)", updated, inserted, deleted);
         EXPECT_EQ(deleted, 2);
       }},
      {"a validation",
       [&] {
         std::string keys = "id", log;
         std::vector<std::string> rules{"id > 0"}, messages{"no id"};
         ferry->Validate(source, keys, rules, messages, log);
       }},
      {"a table made from a query",
       [&] {
         std::string query = "select id, name into [dest].copied from " + source;
         ferry->SQLExecute(query);
       }},
      {"a file read into a blob",
       [&] {
         ferry->SQLWrite("lite: create table pics (id integer, image blob)");
         ferry->SQLWrite("lite: insert into pics values (1, null)");
         EXPECT_TRUE(ferry->FileToBlob("lite: update pics set image = ? where id = 1", lite));
       }},
      {"the Access file reader", [&] { EXPECT_ANY_THROW(filekinds::OpenFileDatabase("Access", lite)); }},
      {"the access server", [&] { nimbrel::CreateAccessServer()->GetFieldAttribute(lite, "items"); }},
  };
  const int liteLocks = fdtest::OwnLocksOn(lite);
  ASSERT_GT(liteLocks, 0);
  for (const EntryPoint& entry : entries) {
    SCOPED_TRACE(entry.name);
    entry.call();
    EXPECT_GE(fdtest::OwnLocksOn(lite), liteLocks);
    EXPECT_GT(fdtest::OwnLocksOn(fdk), 0);
  }
  // Another process reads each file and closes it; the live WALs stay.
  EXPECT_EQ(fdtest::QueryInOtherProcess(lite, "SELECT count(*) FROM items").output, "3\n");
  EXPECT_EQ(fdtest::QueryInOtherProcess(fdk, "SELECT USER_NAME FROM USER WHERE USER_NAME='held'").output, "held\n");
  for (const std::string& file : {lite, fdk}) EXPECT_TRUE(std::filesystem::exists(file + "-wal")) << file;
  ferry->SQLWrite("lite: insert into items values (4, 'fig')");
  EXPECT_EQ(fdtest::QueryInOtherProcess(lite, "SELECT name FROM items WHERE id = 4").output, "fig\n");
}

// A repository write is on disk when it returns: a program killed right
// after it loses nothing.
TEST(RepositoryWrites, SurviveAKillRightAfter) {
  fdtest::ScratchDir home;
  const std::string folder = home.path().string() + "/";
  ASSERT_TRUE(InstallFirstRunFiles(folder, FirstRunFolder()));
  const pid_t child = ::fork();
  if (child == 0) {
    ::setenv("FERRYDESK_HOME", folder.c_str(), 1);
    try {
      DbFerry ferry;
      ferry.SQLWrite("INSERT INTO [fdk_default_dbalias].USER(USER_NAME, USER_CODE) VALUES('killed', 'x')");
    } catch (...) {
      ::_exit(1);
    }
    ::kill(::getpid(), SIGKILL);
    ::_exit(2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit code " << WEXITSTATUS(status);
  EXPECT_EQ(fdtest::QueryInOtherProcess(folder + "FDK.mdb", "SELECT USER_NAME FROM USER").output, "killed\n");
}

}  // namespace
}  // namespace fdk::testing
