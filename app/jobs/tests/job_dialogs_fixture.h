#pragma once
// A fresh program folder with a logged-on user, and the repository file
// read directly, so tests see what the dialogs stored.

#include <string>
#include <vector>

#include "appdb/database.h"
#include "ferrydesk/foundation/program.h"
#include "ferrydesk/testsupport/program_fixture.h"

namespace ferrydesk::testing {

class JobDialogsFixture : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    TheProgram().userID = "7";
  }

  std::string RepositoryPath() const { return folder() + "FDK.mdb"; }

  // Each row as its values joined by "|", NULL written "NULL".
  std::vector<std::string> Rows(const std::string& sql) const {
    auto db = appdb::Database::Open(RepositoryPath());
    std::vector<std::string> out;
    for (const auto& row : db->ExecuteSqlite(sql).rows) {
      std::string line;
      for (const appdb::Value& value : row) {
        if (!line.empty()) line += "|";
        if (const auto* text = std::get_if<std::string>(&value)) {
          line += *text;
        } else if (const auto* number = std::get_if<int64_t>(&value)) {
          line += std::to_string(*number);
        } else if (std::holds_alternative<std::monostate>(value)) {
          line += "NULL";
        } else {
          line += "?";
        }
      }
      out.push_back(line);
    }
    return out;
  }

  void Repository(const std::string& sql) const { appdb::Database::Open(RepositoryPath())->ExecuteSqlite(sql); }
};

}  // namespace ferrydesk::testing
