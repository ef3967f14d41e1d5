#pragma once
// Helpers for engine tests: real connections through the engine's exports.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fdtest/fixtures.h"
#include "vorx.h"

namespace enginetest {

// Closes an engine connection at the end of a scope.
class Connection {
 public:
  explicit Connection(int32_t handle = -1) : handle_(handle) {}
  ~Connection() {
    if (handle_ >= 0) CloseDatabase(handle_);
  }
  Connection(Connection&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }
  Connection& operator=(Connection&& other) noexcept {
    std::swap(handle_, other.handle_);
    return *this;
  }
  int32_t get() const { return handle_; }
  operator int32_t() const { return handle_; }

 private:
  int32_t handle_;
};

// "dsn=NAME;uid=..;pwd=.." for a server fixture.
std::string DsnText(const std::string& dsn);

// The engine's text of its last error on a connection (code -5).
std::string DriverError(int32_t c, int32_t q = -1);
std::string Message(int32_t code);

// Runs a statement; fails the test on an error.
void Exec(int32_t c, const std::string& sql);
// First column of the first row as text ("" for NULL or no row).
std::string Scalar(int32_t c, const std::string& sql);
// Every row of a query, columns joined by "|", NULL as "<null>".
std::vector<std::string> Rows(int32_t c, const std::string& sql);

// A SQLite file made with the given statements.
void MakeSqliteFile(const std::filesystem::path& path, const std::string& sql);

// Which server data sources the environment offers, as engine texts.
struct Target {
  std::string name;  // "sqlite", "postgresql", "mariadb"
  std::string text;  // OpenDatabase text
};
std::vector<Target> ServerTargets();  // PostgreSQL and MariaDB, when set

// The statement that, run on a second connection, makes the server end the
// session of connection c ("postgresql" or "mariadb"); empty when c has no
// session number.
std::string EndSessionStatement(int32_t c, const std::string& kind);

}  // namespace enginetest

namespace enginetest {
// A table name of this test process: tests run side by side on one server.
std::string Unique(const std::string& base);
}  // namespace enginetest

// The exports with std::string texts, for tests that build their statements.
inline int32_t ExecuteDirect(int32_t c, const std::string& text) { return ::ExecuteDirect(c, text.c_str()); }
inline int32_t MakeSQL(int32_t c, const std::string& text) { return ::MakeSQL(c, text.c_str()); }
inline int32_t TransferData(const std::string& insert, int32_t target, const std::string& select, int32_t source,
                            int32_t* ok, int32_t* bad) {
  return ::TransferData(insert.c_str(), target, select.c_str(), source, ok, bad);
}

namespace enginetest {
// The result folder every test starts with (RootDir), ending in "/".
const std::string& DefaultRootDir();
}  // namespace enginetest
