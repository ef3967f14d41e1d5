/*
 * Wraps the engine's exports for the tests: it builds connection texts from the environment, runs
 * statements and turns results and error messages into strings. Rows carries a query through the
 * whole call sequence from MakeSQL to FreeSQL, and Scalar builds on it. Failures are recorded as
 * test failures by the helpers themselves. A static object also gives the process its own result
 * folder before any test runs and removes it at exit.
 */
#include "engine_fixtures.h"

#include <sqlite3.h>

namespace enginetest {

// Each login part is added only when its variable is set, so with neither the text is just
// "dsn=NAME".
std::string DsnText(const std::string& dsn) {
  std::string text = "dsn=" + dsn;
  if (auto user = fdtest::Env("FD_TEST_DB_USER")) text += ";uid=" + *user;
  if (auto password = fdtest::Env("FD_TEST_DB_PASSWORD")) text += ";pwd=" + *password;
  return text;
}

std::string EndSessionStatement(int32_t c, const std::string& kind) {
  const bool pg = kind == "postgresql";
  // This has to run on `c` itself, because both functions report the session that asks.
  const std::string session = Scalar(c, pg ? "select pg_backend_pid()" : "select connection_id()");
  if (session.empty()) return {};
  return pg ? "select pg_terminate_backend(" + session + ")" : "kill connection " + session;
}

std::string DriverError(int32_t c, int32_t q) {
  char buffer[1024] = {};
  // The export takes the address of a buffer pointer, and the address of the array would have
  // another type.
  char* p = buffer;
  GetLastErrorMsg(c, q, -5, &p, sizeof(buffer));
  return buffer;
}

std::string Message(int32_t code) {
  char buffer[512] = {};
  char* p = buffer;
  GetLastErrorMsg(-1, -1, code, &p, sizeof(buffer));
  return buffer;
}

void Exec(int32_t c, const std::string& sql) {
  int32_t rc = ExecuteDirect(c, sql.c_str());
  // A fatal assertion leaves only this function; the calling test goes on.
  ASSERT_GE(rc, 0) << sql << ": " << DriverError(c);
}

std::vector<std::string> Rows(int32_t c, const std::string& sql) {
  std::vector<std::string> rows;
  int32_t q = MakeSQL(c, sql.c_str());
  EXPECT_GE(q, 0) << sql << ": " << DriverError(c);
  if (q < 0) return rows;
  EXPECT_GE(Execute(c, q, -1), 0) << DriverError(c, q);
  std::string path(4096, '\0');
  int32_t affected = 0;
  int32_t r = NextResult(c, q, path.data(), &affected);
  EXPECT_EQ(r, 1) << DriverError(c, q);
  int32_t columns = HasResult(c, q);
  // Checking `r` first means that no record is asked for when there is no result set. Fields are
  // numbered from 1.
  while (r == 1 && NextRecord(c, q) == 1) {
    std::string row;
    for (int32_t i = 1; i <= columns; ++i) {
      std::vector<char> value(65536);
      int32_t g = GetFieldByIndex(c, q, i, value.data(), static_cast<int32_t>(value.size()));
      if (i > 1) row += "|";
      // A return of 0 marks NULL, which keeps it apart from an empty text: a row may read
      // "7|<null>".
      row += g == 0 ? std::string("<null>") : std::string(value.data());
    }
    rows.push_back(row);
  }
  FreeSQL(c, q);
  return rows;
}

// Returns the whole first row as Rows spells it, so it suits queries of one column.
std::string Scalar(int32_t c, const std::string& sql) {
  auto rows = Rows(c, sql);
  return rows.empty() ? std::string() : rows[0];
}

void MakeSqliteFile(const std::filesystem::path& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  // The message is copied before SQLite's buffer is freed, and the database is closed before the
  // assertion, which would return early.
  std::string message = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << message;
}

// Outside CI an unset variable just drops that server, so a test looping over the list may do
// nothing.
std::vector<Target> ServerTargets() {
  std::vector<Target> targets;
  if (auto pg = fdtest::Env("FD_TEST_PG_DSN")) targets.push_back({"postgresql", DsnText(*pg)});
  else if (fdtest::InCi()) ADD_FAILURE() << "FD_TEST_PG_DSN is not set: the fixture is missing";
  if (auto maria = fdtest::Env("FD_TEST_MARIADB_DSN")) targets.push_back({"mariadb", DsnText(*maria)});
  else if (fdtest::InCi()) ADD_FAILURE() << "FD_TEST_MARIADB_DSN is not set: the fixture is missing";
  return targets;
}

}  // namespace enginetest

// The MDBTools driver leaks a few glib strings per connection; it is
// unloaded before the leak check, so only g_malloc is left to match.
extern "C" const char* __lsan_default_suppressions() { return "leak:g_malloc\n"; }

#include <unistd.h>

namespace enginetest {
std::string Unique(const std::string& base) { return base + "_" + std::to_string(getpid()); }
}  // namespace enginetest

#include <stdlib.h>

namespace enginetest {
namespace {

// Result files of every test go to a folder of the test process, never to
// the folder the tests run in.
struct ResultFolder {
  ResultFolder() {
    // mkdtemp writes the chosen name over the X characters, so the pattern must be a writable
    // array.
    char pattern[] = "/tmp/vorx-results.XXXXXX";
    if (mkdtemp(pattern)) path = std::string(pattern) + "/";
    PassSetting("RootDir", path.c_str());
  }
  ~ResultFolder() {
    // The error code overload keeps a failed removal from throwing out of a destructor.
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  std::string path;
};

ResultFolder& Results() {
  static ResultFolder folder;
  return folder;
}
// Forces the folder to exist before main; the function-local static also serves earlier callers
// and is built once.
[[maybe_unused]] const bool kResultFolderSet = (Results(), true);

}  // namespace

const std::string& DefaultRootDir() { return Results().path; }

}  // namespace enginetest
