// Times the library's read and save paths on one generated table, in SQLite
// (the FdTestSqlite data source's file), PostgreSQL (FdTestPg) and MariaDB
// (FdTestMaria), against the plain native read of the same rows, and prints
// rows per second, peak memory and the ratio to the native read; and the
// bytes a recordset of the rows holds against the bytes of their values.
//
//   bench_read_paths [--rows N] [--only NAME-PART]
//
// Needs the fixture environment (scripts/fixtures start DIR; . DIR/env.sh):
// FD_TEST_SQLITE_DSN, FD_TEST_SQLITE_DB, FD_TEST_PG_DSN, FD_TEST_MARIADB_DSN,
// FD_TEST_DB_USER, FD_TEST_DB_PASSWORD. A missing server is left out.
//
// Built from an older tree (whose recordset cannot tell its bytes), it is
// built without FD_BENCH_HELD_BYTES and leaves that measure out, so one
// source gives the times of both storages.
#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ado/connection.h"
#include "ado/recordset.h"
#include "appdb/database.h"
#include "bench/common.h"
#include "bench/program_folder.h"
#include "fdk/ferry.h"
#include "fdk/foundation/db_vorx.h"
#include "fdk/foundation/program_folder.h"
#include "vb/error.h"
#include "vorx.h"

namespace fs = std::filesystem;
using bench::Env;
using bench::Sql;

namespace {

const char* kTable = "fd_read_bench";
const char* kSelect = "select id, name, amount, stamp, maybe from fd_read_bench";

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

struct Measure {
  double seconds = 0;
  long peakKb = 0;
  bool ok = false;
};

// Runs work in a child process of its own, for its own peak memory. The work
// answers the seconds of its timed part (negative for a failure), so a save
// run can leave out the read that feeds it.
Measure Timed(const std::string& name, long rows, const std::function<double()>& work, double nativeRate) {
  Measure m;
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return m;
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t pid = fork();
  if (pid == 0) {
    close(pipeEnds[0]);
    double seconds = -1;
    try {
      seconds = work();
    } catch (const fdk::Error& e) {
      std::fprintf(stderr, "%s: %s\n", name.c_str(), e.description().c_str());
    }
    (void)!write(pipeEnds[1], &seconds, sizeof(seconds));
    std::fflush(stderr);
    _exit(seconds >= 0 ? 0 : 1);
  }
  close(pipeEnds[1]);
  double seconds = -1;
  if (read(pipeEnds[0], &seconds, sizeof(seconds)) != sizeof(seconds)) seconds = -1;
  close(pipeEnds[0]);
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  m.seconds = seconds;
  m.peakKb = usage.ru_maxrss;
  m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && seconds >= 0;
  const double rate = m.ok && m.seconds > 0 ? rows / m.seconds : 0;
  std::printf("%-50s %8ld rows %7.2f s %10.0f rows/s %8ld KiB", name.c_str(), rows, m.ok ? m.seconds : 0, rate,
              m.peakKb);
  if (!m.ok) std::printf("  FAILED");
  else if (nativeRate > 0) std::printf("  %5.2f x native", rate / nativeRate);
  std::printf("\n");
  return m;
}

double Rate(const Measure& m, long rows) { return m.ok && m.seconds > 0 ? rows / m.seconds : 0; }

const char* kDdl =
    "create table fd_read_bench (id integer primary key, name varchar(40), amount %s, stamp timestamp, "
    "maybe integer)";

bool MakeSqliteTable(const std::string& file, long rows) {
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) return false;
  char ddl[256];
  std::snprintf(ddl, sizeof(ddl), kDdl, "double");
  bool ok =
      Sql(db, "drop table if exists fd_read_bench") && Sql(db, ddl) &&
      Sql(db, "insert into fd_read_bench with recursive c(g) as (select 1 union all select g + 1 from c where g < " +
                  std::to_string(rows) +
                  ") select g, printf('row %08d of the read bench table', g), g * 0.25, "
                  "datetime('2001-05-17 08:30:00', '+' || g || ' seconds'), "
                  "case when g % 10 = 0 then null else g end from c");
  sqlite3_close(db);
  return ok;
}

// The native SQLite read: a sqlite3 statement loop that takes every value.
double NativeSqliteRead(const std::string& file, long rows) {
  auto start = Clock::now();
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return -1;
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, kSelect, -1, &st, nullptr);
  long n = 0, bytes = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    bytes += sqlite3_column_int64(st, 0) + sqlite3_column_bytes(st, 1);
    bytes += static_cast<long>(sqlite3_column_double(st, 2)) + sqlite3_column_bytes(st, 3);
    if (sqlite3_column_type(st, 4) != SQLITE_NULL) bytes += sqlite3_column_int64(st, 4);
    ++n;
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return n == rows && bytes != 0 ? Since(start) : -1;
}

// The native ODBC read: SQLFetch into bound columns.
double NativeOdbcRead(const std::string& connectText, long rows) {
  auto start = Clock::now();
  SQLHENV env;
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLHDBC dbc;
  SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
  if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, (SQLCHAR*)connectText.c_str(), SQL_NTS, nullptr, 0, nullptr,
                                      SQL_DRIVER_NOPROMPT)))
    return -1;
  SQLHSTMT st;
  SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st);
  if (!SQL_SUCCEEDED(SQLExecDirect(st, (SQLCHAR*)kSelect, SQL_NTS))) return -1;
  SQLINTEGER id = 0, maybe = 0;
  char name[161];
  double amount = 0;
  SQL_TIMESTAMP_STRUCT stamp{};
  SQLLEN ind[5] = {};
  SQLBindCol(st, 1, SQL_C_SLONG, &id, 0, &ind[0]);
  SQLBindCol(st, 2, SQL_C_CHAR, name, sizeof(name), &ind[1]);
  SQLBindCol(st, 3, SQL_C_DOUBLE, &amount, 0, &ind[2]);
  SQLBindCol(st, 4, SQL_C_TYPE_TIMESTAMP, &stamp, 0, &ind[3]);
  SQLBindCol(st, 5, SQL_C_SLONG, &maybe, 0, &ind[4]);
  long n = 0;
  while (SQL_SUCCEEDED(SQLFetch(st))) ++n;
  SQLFreeHandle(SQL_HANDLE_STMT, st);
  SQLDisconnect(dbc);
  SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  SQLFreeHandle(SQL_HANDLE_ENV, env);
  return n == rows ? Since(start) : -1;
}

// Walks a recordset and takes every value, as a caller showing it would.
long Walk(const std::shared_ptr<ado::Recordset>& rs) {
  if (!rs) return -1;
  long n = 0;
  const int32_t count = rs->Fields().Count();
  for (; !rs->Eof(); rs->MoveNext()) {
    for (int32_t i = 0; i < count; ++i) (void)rs->Fields().Item(i).Value();
    ++n;
  }
  return n;
}

std::shared_ptr<ado::Recordset> AdoRead(const std::string& connectText) {
  auto connection = ado::Connection::Create();
  connection->SetCursorLocation(ado::adUseClient);
  connection->Open(connectText);
  auto rs = connection->Execute(kSelect);
  return rs;
}

double AdoWalk(const std::string& connectText, long rows) {
  auto start = Clock::now();
  return Walk(AdoRead(connectText)) == rows ? Since(start) : -1;
}

// The bytes of the values themselves: UTF-8 text bytes, 8 per number or date.
long ValueBytes(ado::Recordset& rs) {
  long bytes = 0;
  const int32_t count = rs.Fields().Count();
  for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
    for (int32_t i = 0; i < count; ++i) {
      const vb::Variant& v = rs.Fields().Item(i).Value();
      if (!v.isNull()) bytes += v.isString() ? static_cast<long>(v.str().size()) : 8;
    }
  }
  return bytes;
}

// Reads the rows with the ADO layer and prints what the recordset holds.
double HeldBytes(const std::string& connectText, long rows) {
  auto start = Clock::now();
  auto rs = AdoRead(connectText);
  double seconds = Since(start);
  if (!rs || rs->RecordCount() != rows) return -1;
  long values = ValueBytes(*rs);
#ifdef FD_BENCH_HELD_BYTES
  long held = static_cast<long>(rs->HeldBytes());
  std::printf("    held %.1f MB for %.1f MB of values: %.2f x\n", held / 1e6, values / 1e6,
              values > 0 ? static_cast<double>(held) / values : 0);
#else
  std::printf("    values %.1f MB (this build cannot tell the bytes held)\n", values / 1e6);
#endif
  std::fflush(stdout);
  return seconds;
}

// Reads the rows with the ADO layer, then times a full sort on the text.
double SortByText(const std::string& connectText, long rows) {
  auto rs = AdoRead(connectText);
  if (!rs || rs->RecordCount() != rows) return -1;
  auto start = Clock::now();
  rs->SetSort("name DESC");
  double seconds = Since(start);
  rs->MoveFirst();
  return rs->RecordCount() == rows ? seconds : -1;
}

// The library's SQLRead through an alias of the source.
double FerrySqlRead(const std::function<void(fdk::IDbFerry&)>& addAlias, long rows) {
  auto ferry = fdk::CreateDbFerry();
  addAlias(*ferry);
  auto start = Clock::now();
  fdk::RecordsetPtr rs = ferry->SQLRead("select id, name, amount, stamp, maybe from [src].fd_read_bench");
  if (!rs) return -1;
  return Walk(rs) == rows ? Since(start) : -1;
}

double VorxRead(const std::string& connectText, const std::string& root, long rows) {
  auto start = Clock::now();
  fdk::SetEngineRootDir(root);
  fdk::DbVorx vorx;
  vorx.Connect(connectText);
  int16_t q = vorx.PrepareQuery(kSelect);
  auto results = vorx.ExecuteQuery(q, -1);
  vorx.CloseQuery(q);
  if (results->Count() != 1) return -1;
  long n = Walk(results->Item(vb::Variant(int32_t{1})).objectAs<ado::Recordset>());
  vorx.Disconnect();
  return n == rows ? Since(start) : -1;
}

// The application database's external reference: the rows of the ODBC
// table, read through the engine database into a result.
double AppdbRead(const std::string& odbcReference, const std::string& scratchFile, long rows) {
  auto start = Clock::now();
  appdb::OpenOptions options;
  options.create = true;
  auto db = appdb::Database::Open(scratchFile, options);
  auto result = db->Execute("SELECT id, name, amount, stamp, maybe FROM [ODBC;" + odbcReference + "]." + kTable);
  return static_cast<long>(result.rows.size()) == rows ? Since(start) : -1;
}

// A library object with a SQLite alias "lite" for the saved tables; the
// program folder must be set up already.
std::shared_ptr<fdk::IDbFerry> Ferry(const std::string& folder) {
  sqlite3* db = nullptr;
  sqlite3_open((folder + "saved.db").c_str(), &db);
  Sql(db, "pragma user_version = 1");
  sqlite3_close(db);
  auto ferry = fdk::CreateDbFerry();
  ferry->AddDbAlias("lite", folder + "saved.db");
  return ferry;
}

// Reads the rows with the ADO layer, then times only the save.
double SaveToFile(const std::string& connectText, const std::string& folder, const std::string& file,
                  const std::string& supplement) {
  fs::remove(folder + file);
  auto ferry = Ferry(folder);
  fdk::RecordsetPtr rs = AdoRead(connectText);
  auto start = Clock::now();
  bool done = ferry->SaveRecordsetToFile(rs, folder + file, supplement);
  double seconds = Since(start);
  std::error_code error;
  return done && fs::file_size(folder + file, error) > 0 ? seconds : -1;
}

double SaveToTable(const std::string& connectText, const std::string& folder, const std::string& table, long rows) {
  auto ferry = Ferry(folder);
  fdk::RecordsetPtr rs = AdoRead(connectText);
  auto start = Clock::now();
  std::string message;
  bool done = ferry->SaveRecordsetToTable(rs, "[lite]." + table, message);
  double seconds = Since(start);
  if (!done) {
    std::fprintf(stderr, "save to table: %s\n", message.c_str());
    return -1;
  }
  sqlite3* db = nullptr;
  sqlite3_open((folder + "saved.db").c_str(), &db);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, ("select count(*) from " + table).c_str(), -1, &st, nullptr);
  long n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
  sqlite3_finalize(st);
  sqlite3_close(db);
  return n == rows ? seconds : -1;
}

struct Source {
  std::string label;        // "SQLite", "PostgreSQL", "MariaDB"
  std::string connectText;  // what a user gives the ADO layer and the engine
  std::string reference;    // inside an external reference's brackets
  std::function<double()> native;
  std::string nativeName;
  std::function<void(fdk::IDbFerry&)> alias;  // "src" for SQLRead
};

}  // namespace

int main(int argc, char** argv) {
  long rows = 1000000;
  std::string only;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--rows") == 0) rows = std::atol(argv[i + 1]);
    else if (std::strcmp(argv[i], "--only") == 0) only = argv[i + 1];
  }
  const auto sqliteDsn = Env("FD_TEST_SQLITE_DSN"), sqliteFile = Env("FD_TEST_SQLITE_DB");
  if (!sqliteDsn || !sqliteFile) {
    std::fprintf(stderr,
                 "bench_read_paths needs the fixture environment (FD_TEST_SQLITE_DSN, FD_TEST_SQLITE_DB, ...)\n");
    return 2;
  }
  const std::string folder = bench::MakeProgramFolder("fd_bench_read_");
  if (folder.empty()) return 1;
  const fs::path home = folder;
  std::printf("bench_read_paths: %ld rows, work folder %s\n", rows, folder.c_str());
  if (!MakeSqliteTable(*sqliteFile, rows)) return 1;

  std::vector<Source> sources;
  const std::string liteFile = *sqliteFile;
  sources.push_back({"SQLite", "DSN=" + *sqliteDsn, "DSN=" + *sqliteDsn,
                     [&] { return NativeSqliteRead(*sqliteFile, rows); }, "sqlite3 statement loop",
                     [liteFile](fdk::IDbFerry& f) { f.AddDbAlias("src", liteFile); }});
  const auto user = Env("FD_TEST_DB_USER"), password = Env("FD_TEST_DB_PASSWORD");
  // The servers get the rows copied from the SQLite table by the engine.
  std::vector<int32_t> servers;
  auto addServer = [&](const char* label, const char* dsnVariable) {
    const auto dsn = Env(dsnVariable);
    if (!dsn || !user || !password) return;
    const std::string login = "DSN=" + *dsn + ";UID=" + *user + ";PWD=" + *password;
    int32_t db = OpenDatabase(login.c_str());
    int32_t lite = OpenDatabase(sqliteFile->c_str());
    char ddl[256];
    std::snprintf(ddl, sizeof(ddl), kDdl, "double precision");
    int32_t written = 0, rejected = 0;
    if (db >= 0 && lite >= 0) {
      servers.push_back(db);
      ExecuteDirect(db, "drop table if exists fd_read_bench");
      ExecuteDirect(db, ddl);
      TransferData("insert into fd_read_bench values (?, ?, ?, ?, ?)", db, kSelect, lite, &written, &rejected);
    }
    if (lite >= 0) CloseDatabase(lite);
    if (written != rows) {
      std::fprintf(stderr, "%s left out: %d of %ld rows copied\n", label, written, rows);
      return;
    }
    const std::string dsnName = *dsn, userName = *user, secret = *password;
    sources.push_back(
        {label, login, login, [login, rows] { return NativeOdbcRead(login, rows); }, "ODBC SQLFetch loop",
         [dsnName, userName, secret](fdk::IDbFerry& f) { f.AddDbAlias("src", "", dsnName, userName, secret); }});
  };
  addServer("PostgreSQL", "FD_TEST_PG_DSN");
  addServer("MariaDB", "FD_TEST_MARIADB_DSN");

  bool allOk = true;
  for (const Source& s : sources) {
    std::printf("\n%s\n", s.label.c_str());
    auto want = [&](const std::string& name) { return only.empty() || name.find(only) != std::string::npos; };
    double native = 0;
    auto run = [&](const std::string& name, const std::function<double()>& work) {
      const std::string full = s.label + ": " + name;
      if (!want(full)) return;
      Measure m = Timed(full, rows, work, native);
      allOk = allOk && m.ok;
    };
    {
      const std::string full = s.label + ": native " + s.nativeName;
      Measure m = Timed(full, rows, s.native, 0);
      native = Rate(m, rows);
      allOk = allOk && m.ok;
    }
    // The ODBC driver's own cost, which every ODBC path below pays.
    if (s.label == "SQLite")
      run("plain ODBC SQLFetch loop (the driver alone)", [&] { return NativeOdbcRead(s.connectText, rows); });
    run("SQLRead through an alias, walked", [&] { return FerrySqlRead(s.alias, rows); });
    run("ado Connection::Execute, walked", [&] { return AdoWalk(s.connectText, rows); });
    run("ado recordset: read, bytes held", [&] { return HeldBytes(s.connectText, rows); });
    run("DbVorx ExecuteQuery, walked", [&] { return VorxRead(s.connectText, folder, rows); });
    run("appdb [ODBC;...] external reference", [&] {
      fs::remove(folder + "appdb_scratch.db");
      return AppdbRead(s.reference, folder + "appdb_scratch.db", rows);
    });
    run("SaveRecordsetToFile .txt (delimited)", [&] { return SaveToFile(s.connectText, folder, "rows.txt", ""); });
    run("SaveRecordsetToFile .xml", [&] { return SaveToFile(s.connectText, folder, "rows.xml", ""); });
    run("SaveRecordsetToFile .xlsx", [&] { return SaveToFile(s.connectText, folder, "rows.xlsx", ""); });
    run("ado recordset: Sort on the text column", [&] { return SortByText(s.connectText, rows); });
    run("SaveRecordsetToTable [lite] (SQLite file)",
        [&] { return SaveToTable(s.connectText, folder, "saved_" + std::to_string(getpid()), rows); });
  }
  std::printf("\nSave runs time the save alone; their peak memory includes the recordset read for them.\n");
  for (int32_t db : servers) {
    ExecuteDirect(db, "drop table if exists fd_read_bench");
    CloseDatabase(db);
  }
  {
    sqlite3* db = nullptr;
    if (sqlite3_open(sqliteFile->c_str(), &db) == SQLITE_OK) Sql(db, "drop table if exists fd_read_bench");
    sqlite3_close(db);
  }
  fs::remove_all(home);
  return allOk ? 0 : 1;
}
