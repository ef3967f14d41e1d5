#pragma once
// The three ODBC drivers of the fixtures, for tests that run one case per
// driver: a SQLite file of the test's own, and the PostgreSQL and MariaDB
// servers that scripts/test starts.

#include <filesystem>
#include <string>

#include "fdtest/fixtures.h"

namespace fdtest {

enum class OdbcDb { Sqlite, Pg, Maria };

inline const char* NameOf(OdbcDb db) { return db == OdbcDb::Sqlite ? "Sqlite" : db == OdbcDb::Pg ? "Pg" : "Maria"; }

// The variable that names the fixture's data source.
inline const char* DsnVariableOf(OdbcDb db) {
  return db == OdbcDb::Sqlite ? "FD_TEST_SQLITE_DSN" : db == OdbcDb::Pg ? "FD_TEST_PG_DSN" : "FD_TEST_MARIADB_DSN";
}

// The logon text for the database (the SQLite3 driver on sqliteFile); empty
// when a fixture variable is missing, whose name goes to `missing`.
inline std::string OdbcConnectText(OdbcDb db, const std::filesystem::path& sqliteFile, std::string& missing) {
  for (const char* name : {DsnVariableOf(db), "FD_TEST_DB_USER", "FD_TEST_DB_PASSWORD"}) {
    if (!Env(name)) {
      missing = name;
      return {};
    }
    if (db == OdbcDb::Sqlite) break;
  }
  if (db == OdbcDb::Sqlite) return "Driver=SQLite3;Database=" + sqliteFile.string();
  return "DSN=" + *Env(DsnVariableOf(db)) + ";UID=" + *Env("FD_TEST_DB_USER") + ";PWD=" + *Env("FD_TEST_DB_PASSWORD");
}

}  // namespace fdtest

// Declares std::string VAR holding the logon text for DB. Without its
// fixture the test skips, or fails under CI.
#define FD_REQUIRE_ODBC(VAR, DB, SQLITE_FILE)                                                                  \
  std::string VAR;                                                                                             \
  if (std::string fd_missing_; !(VAR = ::fdtest::OdbcConnectText((DB), (SQLITE_FILE), fd_missing_)).empty()) { \
  } else if (::fdtest::InCi()) {                                                                               \
    FAIL() << fd_missing_ << " is not set: the fixture is missing";                                            \
  } else {                                                                                                     \
    GTEST_SKIP() << fd_missing_ << " is not set; run the tests through scripts/test";                          \
  }
