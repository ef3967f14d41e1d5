#pragma once
// A program on a fresh program folder (FDK.mdb made by the first run) with
// a logged-on user, the program's copy plan reset for him, and helpers for
// the fixture servers: tables there carry this process's id and are
// dropped at the end.

#include <unistd.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ado/connection.h"
#include "ado/recordset.h"
#include "fdtest/fixtures.h"
#include "ferrydesk/copy/copy_database.h"
#include "ferrydesk/foundation/program.h"
#include "ferrydesk/testsupport/program_fixture.h"
#include "vb/variant.h"

namespace ferrydesk::testing {

inline constexpr char kUser[] = "7";

// Rows as "a|b|c", Null as "NULL", from the current row on.
inline std::vector<std::string> Lines(const std::shared_ptr<ado::Recordset>& rows) {
  std::vector<std::string> lines;
  if (!rows) return lines;
  for (; !rows->Eof(); rows->MoveNext()) {
    std::string line;
    for (int32_t i = 0; i < rows->Fields().Count(); ++i) {
      const vb::Variant& value = rows->Fields(vb::Variant(i)).Value();
      line += (i ? "|" : "") + (value.isNull() ? std::string("NULL") : vb::CStr(value));
    }
    lines.push_back(line);
  }
  return lines;
}

class CopyFixture : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    TheProgram().FdkCon = TheProgram().GetFdkConnection();
    TheProgram().userID = kUser;
    copyDB::ResetCopyPlan(kUser);
  }
  void TearDown() override {
    for (auto& [connection, table] : serverTables_) {
      try {
        connection->Execute("drop table " + table);
      } catch (...) {}
    }
    serverTables_.clear();
    ProgramFixture::TearDown();
  }

  CopyDatabase& plan() { return copyDB::copyPlan(); }

  // "base_<pid>": server names of this process.
  static std::string Unique(const std::string& base) { return base + "_" + std::to_string(getpid()); }

  // The repository's rows for a statement on FDK.mdb.
  static std::vector<std::string> RepositoryRows(const std::string& statement) {
    return Lines(TheProgram().Man().SQLRead(statement));
  }

  // A connection of the test's own to a fixture data source.
  static std::shared_ptr<ado::Connection> Connect(const std::string& dsn) {
    auto connection = ado::Connection::Create();
    connection->Open("DSN=" + dsn + ";UID=" + *fdtest::Env("FD_TEST_DB_USER") +
                     ";PWD=" + *fdtest::Env("FD_TEST_DB_PASSWORD"));
    return connection;
  }
  static void AddServerAlias(const std::string& name, const std::string& dsn) {
    TheProgram().Man().AddDbAlias(name, "", dsn, *fdtest::Env("FD_TEST_DB_USER"), *fdtest::Env("FD_TEST_DB_PASSWORD"));
  }
  // Drops the table on the connection now and at the end of the test.
  void DropAtEnd(const std::shared_ptr<ado::Connection>& connection, const std::string& table) {
    try {
      connection->Execute("drop table " + table);
    } catch (...) {}
    serverTables_.emplace_back(connection, table);
  }

 private:
  std::vector<std::pair<std::shared_ptr<ado::Connection>, std::string>> serverTables_;
};

}  // namespace ferrydesk::testing
