// Times the library's read paths on one generated table, in SQLite (the
// FdTestSqlite data source's file), PostgreSQL (FdTestPg) and MariaDB
// (FdTestMaria), against the client's own read of the same rows (a sqlite3
// statement loop, psql's \copy to stdout, the mariadb client), in
// alternating rounds with both sides' rows counted; then the saves and the
// sort of a recordset, timed alone; and the bytes a recordset of the rows
// holds against the bytes of their values.
//
//   bench_read_paths [--rows N] [--runs N] [--only NAME-PART]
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
#include "bench/compare.h"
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
using bench::Result;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::string Rows(long n) { return std::to_string(n) + " rows"; }

// A read's rows, timed from `start`.
std::optional<Result> Read(long n, Clock::time_point start) {
  if (n < 0) return std::nullopt;
  return Result{Rows(n), Since(start)};
}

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
std::optional<Result> NativeSqliteRead(const std::string& file) {
  auto start = Clock::now();
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return std::nullopt;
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
  return Read(bytes != 0 ? n : -1, start);
}

// The native ODBC read: SQLFetch into bound columns.
std::optional<Result> NativeOdbcRead(const std::string& connectText) {
  auto start = Clock::now();
  SQLHENV env;
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLHDBC dbc;
  SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
  if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, (SQLCHAR*)connectText.c_str(), SQL_NTS, nullptr, 0, nullptr,
                                      SQL_DRIVER_NOPROMPT)))
    return std::nullopt;
  SQLHSTMT st;
  SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st);
  if (!SQL_SUCCEEDED(SQLExecDirect(st, (SQLCHAR*)kSelect, SQL_NTS))) return std::nullopt;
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
  return Read(n, start);
}

// The clients' own bulk reads, every row printed to a pipe and counted.
std::optional<Result> PsqlRead() {
  auto start = Clock::now();
  auto out = bench::Psql({std::string("\\copy (") + kSelect + ") to stdout"});
  return Read(out ? bench::Lines(*out) : -1, start);
}

std::optional<Result> MariadbRead(const std::string& port, const std::string& user, const std::string& password) {
  auto start = Clock::now();
  ::setenv("MYSQL_PWD", password.c_str(), 1);
  auto out = bench::Output({"mariadb", "--batch", "--quick", "--skip-column-names", "-h", "127.0.0.1", "-P", port, "-u",
                            user, "fdtest", "-e", kSelect});
  return Read(out ? bench::Lines(*out) : -1, start);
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

std::optional<Result> AdoWalk(const std::string& connectText) {
  auto start = Clock::now();
  return Read(Walk(AdoRead(connectText)), start);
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
std::optional<Result> HeldBytes(const std::string& connectText) {
  auto start = Clock::now();
  auto rs = AdoRead(connectText);
  double seconds = Since(start);
  if (!rs) return std::nullopt;
  long values = ValueBytes(*rs);
#ifdef FD_BENCH_HELD_BYTES
  long held = static_cast<long>(rs->HeldBytes());
  std::printf("    held %.1f MB for %.1f MB of values: %.2f x\n", held / 1e6, values / 1e6,
              values > 0 ? static_cast<double>(held) / values : 0);
#else
  std::printf("    values %.1f MB (this build cannot tell the bytes held)\n", values / 1e6);
#endif
  std::fflush(stdout);
  return Result{Rows(rs->RecordCount()), seconds};
}

// Reads the rows with the ADO layer, then times a full sort on the text.
std::optional<Result> SortByText(const std::string& connectText) {
  auto rs = AdoRead(connectText);
  if (!rs) return std::nullopt;
  auto start = Clock::now();
  rs->SetSort("name DESC");
  double seconds = Since(start);
  rs->MoveFirst();
  return Result{Rows(rs->RecordCount()), seconds};
}

// The library's SQLRead through an alias of the source.
std::optional<Result> FerrySqlRead(const std::function<void(fdk::IDbFerry&)>& addAlias) {
  auto start = Clock::now();
  auto ferry = fdk::CreateDbFerry();
  addAlias(*ferry);
  fdk::RecordsetPtr rs = ferry->SQLRead("select id, name, amount, stamp, maybe from [src].fd_read_bench");
  return Read(Walk(rs), start);
}

std::optional<Result> VorxRead(const std::string& connectText, const std::string& root) {
  auto start = Clock::now();
  fdk::SetEngineRootDir(root);
  fdk::DbVorx vorx;
  vorx.Connect(connectText);
  int16_t q = vorx.PrepareQuery(kSelect);
  auto results = vorx.ExecuteQuery(q, -1);
  vorx.CloseQuery(q);
  if (results->Count() != 1) return std::nullopt;
  long n = Walk(results->Item(vb::Variant(int32_t{1})).objectAs<ado::Recordset>());
  vorx.Disconnect();
  return Read(n, start);
}

// The application database's external reference: the rows of the ODBC
// table, read through the engine database into a result.
std::optional<Result> AppdbRead(const std::string& odbcReference, const std::string& scratchFile) {
  auto start = Clock::now();
  appdb::OpenOptions options;
  options.create = true;
  auto db = appdb::Database::Open(scratchFile, options);
  auto result = db->Execute("SELECT id, name, amount, stamp, maybe FROM [ODBC;" + odbcReference + "]." + kTable);
  return Read(static_cast<long>(result.rows.size()), start);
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
std::optional<Result> SaveToFile(const std::string& connectText, const std::string& folder, const std::string& file,
                                 const std::string& supplement) {
  fs::remove(folder + file);
  auto ferry = Ferry(folder);
  fdk::RecordsetPtr rs = AdoRead(connectText);
  auto start = Clock::now();
  bool done = ferry->SaveRecordsetToFile(rs, folder + file, supplement);
  double seconds = Since(start);
  std::error_code error;
  const auto size = fs::file_size(folder + file, error);
  if (!done || error || size == 0) return std::nullopt;
  return Result{std::to_string(size / 1024) + " KiB", seconds};
}

std::optional<Result> SaveToTable(const std::string& connectText, const std::string& folder, const std::string& table) {
  auto ferry = Ferry(folder);
  fdk::RecordsetPtr rs = AdoRead(connectText);
  auto start = Clock::now();
  std::string message;
  bool done = ferry->SaveRecordsetToTable(rs, "[lite]." + table, message);
  double seconds = Since(start);
  if (!done) {
    std::fprintf(stderr, "save to table: %s\n", message.c_str());
    return std::nullopt;
  }
  sqlite3* db = nullptr;
  sqlite3_open((folder + "saved.db").c_str(), &db);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, ("select count(*) from " + table).c_str(), -1, &st, nullptr);
  long n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
  sqlite3_finalize(st);
  sqlite3_close(db);
  return Result{Rows(n), seconds};
}

struct Source {
  std::string label;        // "SQLite", "PostgreSQL", "MariaDB"
  std::string connectText;  // what a user gives the ADO layer and the engine
  std::string reference;    // inside an external reference's brackets
  bench::Work native;       // the client's own read of the rows
  std::string nativeName;
  std::function<void(fdk::IDbFerry&)> alias;  // "src" for SQLRead
};

}  // namespace

int main(int argc, char** argv) {
  long rows = 1000000;
  int runs = 3;
  std::string only;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--rows") == 0) rows = std::atol(argv[i + 1]);
    else if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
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
  std::printf("bench_read_paths: %ld rows, %d alternating round(s), work folder %s\n", rows, runs, folder.c_str());
  std::printf(
      "Each read path against the client's own read of the same rows; each run a process of its own,\n"
      "connections included, every value taken; both sides' rows counted. Ratio: our time / the peer's.\n");
  if (!MakeSqliteTable(*sqliteFile, rows)) return 1;

  std::vector<Source> sources;
  const std::string liteFile = *sqliteFile;
  sources.push_back({"SQLite", "DSN=" + *sqliteDsn, "DSN=" + *sqliteDsn,
                     [liteFile] { return NativeSqliteRead(liteFile); }, "sqlite3 statement loop",
                     [liteFile](fdk::IDbFerry& f) { f.AddDbAlias("src", liteFile); }});
  const auto user = Env("FD_TEST_DB_USER"), password = Env("FD_TEST_DB_PASSWORD");
  // The servers get the rows copied from the SQLite table by the engine.
  std::vector<int32_t> servers;
  auto addServer = [&](const char* label, const char* dsnVariable, bench::Work native, const char* nativeName) {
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
        {label, login, login, std::move(native), nativeName,
         [dsnName, userName, secret](fdk::IDbFerry& f) { f.AddDbAlias("src", "", dsnName, userName, secret); }});
  };
  addServer("PostgreSQL", "FD_TEST_PG_DSN", PsqlRead, "psql \\copy to stdout");
  if (user && password) {
    const std::string port = Env("FD_TEST_MARIADB_PORT").value_or("3306"), userName = *user, secret = *password;
    addServer(
        "MariaDB", "FD_TEST_MARIADB_DSN", [=] { return MariadbRead(port, userName, secret); },
        "mariadb --batch --quick");
  }

  bench::Comparison compare(runs);
  for (const Source& s : sources) {
    std::printf("\n%s: the peer is the %s (%s)\n", s.label.c_str(), s.nativeName.c_str(), bench::Load().c_str());
    bench::Comparison::Header();
    auto want = [&](const std::string& name) { return only.empty() || name.find(only) != std::string::npos; };
    auto pair = [&](const std::string& name, const bench::Work& work) {
      const std::string full = s.label + ": " + name;
      if (want(full)) compare.Pair(full, work, s.native);
    };
    auto alone = [&](const std::string& name, const bench::Work& work, const std::string& expected = {}) {
      const std::string full = s.label + ": " + name;
      if (want(full)) compare.Alone(full, work, expected);
    };
    // The ODBC driver's own cost, which every ODBC path below pays.
    pair("ODBC SQLFetch loop (the driver alone)", [&] { return NativeOdbcRead(s.connectText); });
    pair("SQLRead through an alias, walked", [&] { return FerrySqlRead(s.alias); });
    pair("ado Connection::Execute, walked", [&] { return AdoWalk(s.connectText); });
    pair("DbVorx ExecuteQuery, walked", [&] { return VorxRead(s.connectText, folder); });
    pair("appdb [ODBC;...] external reference", [&] {
      fs::remove(folder + "appdb_scratch.db");
      return AppdbRead(s.reference, folder + "appdb_scratch.db");
    });
    // Other work than a read: timed alone, no ratio.
    alone(
        "ado recordset: read, bytes held", [&] { return HeldBytes(s.connectText); }, Rows(rows));
    alone("SaveRecordsetToFile .txt (delimited), the save alone",
          [&] { return SaveToFile(s.connectText, folder, "rows.txt", ""); });
    alone("SaveRecordsetToFile .xml, the save alone",
          [&] { return SaveToFile(s.connectText, folder, "rows.xml", ""); });
    alone("SaveRecordsetToFile .xlsx, the save alone",
          [&] { return SaveToFile(s.connectText, folder, "rows.xlsx", ""); });
    alone(
        "ado recordset: Sort on the text column, alone", [&] { return SortByText(s.connectText); }, Rows(rows));
    alone(
        "SaveRecordsetToTable [lite] (SQLite file), alone",
        [&] { return SaveToTable(s.connectText, folder, "saved_" + std::to_string(getpid())); }, Rows(rows));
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
  return compare.Ok() ? 0 : 1;
}
