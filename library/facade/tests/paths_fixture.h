#pragma once
// A library object on a fresh program folder, with real aliases of every
// kind: a SQLite file, a folder of text files, the SQLite3 data source and
// the PostgreSQL and MariaDB data sources of the test servers. Server and
// data-source tables carry this process's id, so test programs that share
// the servers run side by side.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ado/connection.h"
#include "ado/recordset.h"
#include "appdb/database.h"
#include "fdk/facade/db_ferry.h"
#include "fdk/foundation/errors.h"
#include "fdk/foundation/program_folder.h"
#include "fdtest/errors.h"
#include "fdtest/fixtures.h"
#include "vb/variant.h"

namespace fdk::testing {

using fdtest::ErrorNumberOf;

// "fp_<base>_<pid>".
inline std::string Unique(const std::string& base) { return "fp_" + base + "_" + std::to_string(getpid()); }

// Rows as "a|b|c" lines, Null as "NULL", from the current row on.
inline std::vector<std::string> Lines(const std::shared_ptr<ado::Recordset>& rs) {
  std::vector<std::string> lines;
  if (!rs) return lines;
  for (; !rs->Eof(); rs->MoveNext()) {
    std::string line;
    for (int32_t i = 0; i < rs->Fields().Count(); ++i) {
      const vb::Variant& value = rs->Fields(vb::Variant(i)).Value();
      line += (i ? "|" : "") + (value.isNull() ? std::string("NULL") : vb::CStr(value));
    }
    lines.push_back(line);
  }
  return lines;
}

class PathsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("FERRYDESK_HOME", folder().c_str(), 1);
    ASSERT_TRUE(InstallFirstRunFiles(folder(), FirstRunFolder()));
    ferry = std::make_shared<DbFerry>();
  }
  void TearDown() override {
    ferry.reset();
    for (auto& [connection, table] : serverTables_) {
      try {
        connection->Execute("drop table " + table);
      } catch (...) {}
    }
  }

  std::string folder() const { return home.path().string() + "/"; }

  // A SQLite file alias "lite" holding the given statements' tables.
  void AddLiteAlias(const std::vector<std::string>& statements, const std::string& name = "lite") {
    const std::string path = folder() + name + ".db";
    auto db = appdb::Database::Open(path, {.create = true});
    for (const std::string& sql : statements) db->ExecuteSqlite(sql);
    ferry->AddDbAlias(name, path);
  }

  // A text alias "csv" on a folder with one file and its schema.ini section.
  void AddTextAlias(const std::string& file, const std::string& content, const std::string& schema) {
    std::filesystem::create_directories(home / "csv");
    fdtest::WriteFile(home / "csv" / file, content);
    fdtest::WriteFile(home / "csv" / "schema.ini", schema);
    ferry->AddDbAlias("csv", folder() + "csv/*.txt");
  }

  // A connection of the test's own to a data source, for setting up and
  // checking tables behind the library's back.
  std::shared_ptr<ado::Connection> Connect(const std::string& dsn, bool withLogin) {
    auto connection = ado::Connection::Create();
    std::string text = "DSN=" + dsn;
    if (withLogin) text += ";UID=" + *fdtest::Env("FD_TEST_DB_USER") + ";PWD=" + *fdtest::Env("FD_TEST_DB_PASSWORD");
    connection->Open(text);
    return connection;
  }

  // A server table made for this test (dropped at the end).
  void MakeServerTable(const std::shared_ptr<ado::Connection>& connection, const std::string& table,
                       const std::string& columns, const std::vector<std::string>& inserts) {
    try {
      connection->Execute("drop table " + table);
    } catch (...) {}
    connection->Execute("create table " + table + " (" + columns + ")");
    serverTables_.push_back({connection, table});
    for (const std::string& values : inserts) connection->Execute("insert into " + table + " values " + values);
  }

  void AddServerAlias(const std::string& name, const std::string& dsn) {
    ferry->AddDbAlias(name, "", dsn, *fdtest::Env("FD_TEST_DB_USER"), *fdtest::Env("FD_TEST_DB_PASSWORD"));
  }

  // Drops a table the library made on a server at the end of the test.
  void DropAtEnd(const std::shared_ptr<ado::Connection>& connection, const std::string& table) {
    serverTables_.push_back({connection, table});
  }

  fdtest::ScratchDir home;
  std::shared_ptr<DbFerry> ferry;

 private:
  std::vector<std::pair<std::shared_ptr<ado::Connection>, std::string>> serverTables_;
};

}  // namespace fdk::testing
