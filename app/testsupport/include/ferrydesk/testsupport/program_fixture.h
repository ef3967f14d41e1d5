#pragma once
// A program on a fresh program folder: FERRYDESK_HOME set to a scratch
// folder with the first-run files, the real library object in the program
// state, a scripted desktop and, on request, a SQLite-file alias "lite"
// holding the table "items" (id, name, price; three rows).

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fdk/foundation/notifier.h"
#include "fdtest/fixtures.h"
#include "ferrydesk/testsupport/scripted_desktop.h"

namespace ferrydesk::testing {

class ProgramFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The program folder, ending in "/".
  std::string folder() const { return home.path().string() + "/"; }
  // A SQLite file in the program folder made by the statements, registered
  // as an alias under `name`; returns the file's path.
  std::string AddLiteAlias(const std::vector<std::string>& statements, const std::string& name = "lite");
  // The alias "lite" with the table items: (1, 'apple', 1.5), (2, 'pear',
  // NULL), (3, 'plum', 12.25).
  std::string AddItemsAlias();

  fdtest::ScratchDir home;
  std::optional<fdtest::ScopedEnv> homeEnv;
  std::shared_ptr<ScriptedDesktop> desktop;
};

// The error number a call raises (0 when it raises none).
int ErrorNumberOf(const std::function<void()>& call, std::string* description = nullptr);

}  // namespace ferrydesk::testing
