#include "ferrydesk/testsupport/program_fixture.h"

#include "appdb/database.h"
#include "fdk/foundation/program_folder.h"
#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/foundation/program.h"
#include "vb/error.h"

namespace ferrydesk::testing {

void ProgramFixture::SetUp() {
  homeEnv.emplace("FERRYDESK_HOME", folder());
  ASSERT_TRUE(fdk::InstallFirstRunFiles(folder(), fdk::FirstRunFolder()));
  ResetProgram();
  desktop = std::make_shared<ScriptedDesktop>();
  SetDesktop(desktop);
  fdk::SetNotifier(std::make_shared<DesktopNotifier>());
  TheProgram().AppFolder = folder();
  TheProgram().man = fdk::CreateDbFerry();
}

void ProgramFixture::TearDown() {
  ResetProgram();
  fdk::SetNotifier(nullptr);
  SetDesktop(nullptr);
  desktop.reset();
}

std::string ProgramFixture::AddLiteAlias(const std::vector<std::string>& statements, const std::string& name) {
  const std::string path = folder() + name + ".db";
  {
    auto db = appdb::Database::Open(path, {.create = true});
    for (const std::string& sql : statements) db->ExecuteSqlite(sql);
  }
  TheProgram().Man().AddDbAlias(name, path);
  return path;
}

std::string ProgramFixture::AddItemsAlias() {
  return AddLiteAlias({"create table items (id integer primary key, name text, price real)",
                       "insert into items values (1, 'apple', 1.5), (2, 'pear', NULL), (3, 'plum', 12.25)"});
}

int ErrorNumberOf(const std::function<void()>& call, std::string* description) {
  try {
    call();
  } catch (const fdk::Error& e) {
    if (description) *description = e.description();
    return e.number();
  }
  return 0;
}

}  // namespace ferrydesk::testing
