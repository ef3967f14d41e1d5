#pragma once
// A fresh program folder with a logged-on user, and the repository file
// read directly, so tests see what the dialogs stored.

#include <cstdlib>
#include <string>
#include <vector>

#include "appdb/database.h"
#include "fdk/ferry.h"
#include "ferrydesk/foundation/program.h"
#include "ferrydesk/testsupport/program_fixture.h"
#include "jobs_fixture.h"

namespace ferrydesk::testing {

class JobDialogsFixture : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    TheProgram().userID = "7";
  }

  std::string RepositoryPath() const { return folder() + "FDK.mdb"; }

  // Each row as its values joined by "|", NULL written "NULL".
  std::vector<std::string> Rows(const std::string& sql) const { return RepositoryRows(RepositoryPath(), sql); }

  void Repository(const std::string& sql) const { appdb::Database::Open(RepositoryPath())->ExecuteSqlite(sql); }

  // The alias "lite" with orders (id key, name, amount; three rows) and
  // wide (c01 to c60, no key).
  std::string AddShopAlias() {
    std::string wide = "create table wide (";
    for (int i = 1; i <= 60; ++i)
      wide += (i > 1 ? ", c" : "c") + std::string(i < 10 ? "0" : "") + std::to_string(i) + " text";
    return AddLiteAlias({"create table orders (id integer primary key, name text, amount real)",
                         "insert into orders values (1, 'apple', 1.5), (2, 'pear', NULL), (3, 'plum', 12.25)",
                         wide + ")"});
  }

  // The PostgreSQL test server as an alias; false when the fixture is not
  // running here.
  static bool AddPgAlias(const std::string& name) {
    const char* dsn = std::getenv("FD_TEST_PG_DSN");
    if (!dsn) return false;
    TheProgram().Man().AddDbAlias(name, "", dsn, std::getenv("FD_TEST_DB_USER"), std::getenv("FD_TEST_DB_PASSWORD"));
    return true;
  }
};

}  // namespace ferrydesk::testing
