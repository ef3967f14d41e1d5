// Times the engine's TransferData against the paths a user would reach for
// instead, on the same data, and prints rows per second and peak memory.
//
//   bench_transfer [--rows N] [--loop-rows N]
//
// Needs the fixture environment (scripts/fixtures start DIR; . DIR/env.sh):
// FD_TEST_PG_DSN, FD_TEST_MARIADB_DSN, FD_TEST_DB_USER, FD_TEST_DB_PASSWORD,
// FD_TEST_PG_PORT, FD_TEST_MARIADB_PORT. Missing servers are left out.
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
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bench/common.h"
#include "drivermap/drivermap.h"
#include "vorx.h"

namespace fs = std::filesystem;
using bench::Env;
using bench::Sql;

namespace {

struct Measure {
  std::string name;
  long rows = 0;
  double seconds = 0;
  long peakKb = 0;
  bool ok = false;
};

// Runs work in a child process: its wall time and its own peak memory.
Measure Timed(const std::string& name, long rows, const std::function<bool()>& work) {
  Measure m;
  m.name = name;
  m.rows = rows;
  std::fflush(stdout);
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) _exit(work() ? 0 : 1);
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  m.peakKb = usage.ru_maxrss;
  m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  std::printf("%-44s %9ld rows %8.2f s %10.0f rows/s %8ld KiB%s\n", name.c_str(), rows, m.seconds,
              rows / (m.seconds > 0 ? m.seconds : 1), m.peakKb, m.ok ? "" : "  FAILED");
  return m;
}

const char* kColumns = "id, name, amount, stamp, maybe";
const char* kInsert = "insert into %s (id, name, amount, stamp, maybe) values (?, ?, ?, ?, ?)";

std::string Ddl(const std::string& table, const std::string& kind) {
  const char* stamp = kind == "mariadb" ? "datetime" : "timestamp";
  const char* dbl = kind == "sqlite" ? "double" : "double precision";
  return "create table " + table + " (id integer primary key, name varchar(40), amount " + dbl + ", stamp " + stamp +
         ", maybe integer)";
}

bool MakeSqlite(const fs::path& file, long rows) {
  fs::remove(file);
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) return false;
  bool ok = Sql(db, "pragma journal_mode=wal") && Sql(db, Ddl("src", "sqlite"));
  if (rows > 0 && ok) {
    ok = Sql(db,
             "insert into src with recursive c(g) as (select 1 union all select g + 1 from c where g < " +
                 std::to_string(rows) +
                 ") select g, printf('row %08d of the bench source table', g), g * 0.25, "
                 "datetime('2001-05-17 08:30:00', '+' || g || ' seconds'), case when g % 10 = 0 then null else g end "
                 "from c");
  }
  sqlite3_close(db);
  return ok;
}

bool MakeSqliteTarget(const fs::path& file) {
  fs::remove(file);
  fs::remove(file.string() + "-wal");
  fs::remove(file.string() + "-shm");
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) return false;
  bool ok = Sql(db, Ddl("dst", "sqlite"));
  sqlite3_close(db);
  return ok;
}

// Engine connections and statements for one run.
struct Engine {
  int32_t Open(const std::string& text) {
    int32_t c = OpenDatabase(text.c_str());
    if (c < 0) {
      char error[512] = {};
      GetOpenErrorMsg(error, sizeof(error));
      std::fprintf(stderr, "cannot open %s: %s\n", drivermap::MaskPasswords(text).c_str(), error);
    }
    return c;
  }
  static std::string Error(int32_t c) {
    char buffer[1024] = {};
    char* p = buffer;
    GetLastErrorMsg(c, -1, -5, &p, sizeof(buffer));
    return buffer;
  }
};

bool Exec(int32_t c, const std::string& sql) {
  if (ExecuteDirect(c, sql.c_str()) < 0) {
    std::fprintf(stderr, "%s: %s\n", sql.substr(0, 80).c_str(), Engine::Error(c).c_str());
    return false;
  }
  return true;
}

bool TransferRows(const std::string& sourceText, const std::string& targetText, const std::string& select,
                  const std::string& insert, long rows) {
  Engine e;
  int32_t s = e.Open(sourceText);
  int32_t t = e.Open(targetText);
  if (s < 0 || t < 0) return false;
  int32_t ok = 0, bad = 0;
  int32_t moved = TransferData(insert.c_str(), t, select.c_str(), s, &ok, &bad);
  if (moved != rows || ok != rows) {
    std::fprintf(stderr, "transfer: %d moved, %d ok, %d bad: %s\n", moved, ok, bad, Engine::Error(t).c_str());
    return false;
  }
  CloseDatabase(s);
  CloseDatabase(t);
  return true;
}

bool EngineTransfer(const std::string& sourceText, const std::string& targetText, const std::string& sourceTable,
                    const std::string& targetTable, long rows) {
  char insert[256];
  std::snprintf(insert, sizeof(insert), kInsert, targetTable.c_str());
  return TransferRows(sourceText, targetText, std::string("select ") + kColumns + " from " + sourceTable, insert, rows);
}

// Two text columns of about 200 characters a row, as VARCHAR(255) and as
// TEXT (ordinary text of the width limit, bound at its smaller width).
bool MakeTextSources(const fs::path& file, long rows) {
  fs::remove(file);
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) return false;
  bool ok =
      Sql(db, "create table txt_varchar (id integer primary key, a varchar(255), b varchar(255))") &&
      Sql(db, "create table txt_text (id integer primary key, a text, b text)") &&
      Sql(db, "insert into txt_varchar with recursive c(g) as (select 1 union all select g + 1 from c where g < " +
                  std::to_string(rows) +
                  ") select g, substr(printf('a %08d ', g) || hex(zeroblob(100)), 1, 200), "
                  "substr(printf('b %08d ', g) || hex(zeroblob(100)), 1, 190 + g % 10) from c") &&
      Sql(db, "insert into txt_text select * from txt_varchar");
  sqlite3_close(db);
  return ok;
}

// What a user writes without the engine: fetch a row, execute a prepared
// one-row INSERT, in one transaction.
bool OdbcLoop(const std::string& sourceText, const std::string& targetText, const std::string& sourceTable,
              const std::string& targetTable, long limit) {
  SQLHENV env;
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  auto connect = [&](const std::string& text) {
    SQLHDBC dbc;
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    auto route = drivermap::MapConnectionText(text);
    SQLRETURN rc;
    if (!route.driverConnectText.empty()) {
      rc = SQLDriverConnect(dbc, nullptr, (SQLCHAR*)route.driverConnectText.c_str(), SQL_NTS, nullptr, 0, nullptr,
                            SQL_DRIVER_NOPROMPT);
    } else {
      rc = SQLConnect(dbc, (SQLCHAR*)route.dsn.c_str(), SQL_NTS, (SQLCHAR*)route.uid.c_str(), SQL_NTS,
                      (SQLCHAR*)route.pwd.c_str(), SQL_NTS);
    }
    return SQL_SUCCEEDED(rc) ? dbc : SQLHDBC{};
  };
  SQLHDBC sdbc = connect(sourceText), tdbc = connect(targetText);
  if (!sdbc || !tdbc) return false;
  SQLSetConnectAttr(tdbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
  SQLHSTMT select, insert;
  SQLAllocHandle(SQL_HANDLE_STMT, sdbc, &select);
  SQLAllocHandle(SQL_HANDLE_STMT, tdbc, &insert);
  std::string sql = std::string("select ") + kColumns + " from " + sourceTable + " order by id";
  char insertText[256];
  std::snprintf(insertText, sizeof(insertText), kInsert, targetTable.c_str());
  if (!SQL_SUCCEEDED(SQLExecDirect(select, (SQLCHAR*)sql.c_str(), SQL_NTS)) ||
      !SQL_SUCCEEDED(SQLPrepare(insert, (SQLCHAR*)insertText, SQL_NTS))) {
    return false;
  }
  SQLINTEGER id = 0, maybe = 0;
  char name[161];
  double amount = 0;
  SQL_TIMESTAMP_STRUCT stamp{};
  SQLLEN ind[5] = {};
  SQLBindCol(select, 1, SQL_C_SLONG, &id, 0, &ind[0]);
  SQLBindCol(select, 2, SQL_C_CHAR, name, sizeof(name), &ind[1]);
  SQLBindCol(select, 3, SQL_C_DOUBLE, &amount, 0, &ind[2]);
  SQLBindCol(select, 4, SQL_C_TYPE_TIMESTAMP, &stamp, 0, &ind[3]);
  SQLBindCol(select, 5, SQL_C_SLONG, &maybe, 0, &ind[4]);
  SQLBindParameter(insert, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &id, 0, &ind[0]);
  SQLBindParameter(insert, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 40, 0, name, sizeof(name), &ind[1]);
  SQLBindParameter(insert, 3, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &amount, 0, &ind[2]);
  SQLBindParameter(insert, 4, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 19, 0, &stamp, 0, &ind[3]);
  SQLBindParameter(insert, 5, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &maybe, 0, &ind[4]);
  long n = 0;
  while (n < limit && SQL_SUCCEEDED(SQLFetch(select))) {
    if (!SQL_SUCCEEDED(SQLExecute(insert))) return false;
    ++n;
  }
  SQLEndTran(SQL_HANDLE_DBC, tdbc, SQL_COMMIT);
  return n == limit;
}

bool NativeSqlite(const fs::path& source, const fs::path& target) {
  sqlite3* db = nullptr;
  if (sqlite3_open(target.c_str(), &db) != SQLITE_OK) return false;
  bool ok = Sql(db, "attach '" + source.string() + "' as s") &&
            Sql(db, std::string("insert into dst (") + kColumns + ") select " + kColumns + " from s.src");
  sqlite3_close(db);
  return ok;
}

bool Run(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs argv and hands back what it wrote to its standard output.
std::optional<std::string> Output(const std::vector<std::string>& argv) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return std::nullopt;
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFds[1], 1);
    close(pipeFds[0]);
    close(pipeFds[1]);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(pipeFds[1]);
  std::string out;
  char buffer[4096];
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof(buffer))) > 0;) out.append(buffer, static_cast<size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}

void Ratio(const std::map<std::string, Measure>& m, const std::string& ours, const std::string& native) {
  auto a = m.find(ours), b = m.find(native);
  if (a == m.end() || b == m.end() || !a->second.ok || !b->second.ok) return;
  double oursRate = a->second.rows / a->second.seconds, nativeRate = b->second.rows / b->second.seconds;
  std::printf("  %-42s %.2f x the speed of %s\n", ours.c_str(), oursRate / nativeRate, native.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  long rows = 1000000;
  long loopRows = -1;
  long memoryRows = -1;
  std::string runs = "sqlite,postgresql,mariadb,text,memory";
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--rows") == 0) rows = std::atol(argv[i + 1]);
    else if (std::strcmp(argv[i], "--loop-rows") == 0) loopRows = std::atol(argv[i + 1]);
    else if (std::strcmp(argv[i], "--memory-rows") == 0) memoryRows = std::atol(argv[i + 1]);
    else if (std::strcmp(argv[i], "--runs") == 0) runs = argv[i + 1];
  }
  if (memoryRows < 0) memoryRows = 5 * rows;
  // Groups of runs, comma-separated: sqlite, postgresql, mariadb, text,
  // memory (each engine pair again at --memory-rows, for its peak memory).
  auto wanted = [&](const std::string& group) {
    return ("," + runs + ",").find("," + group + ",") != std::string::npos;
  };
  const bool textOnly = !wanted("sqlite") && !wanted("postgresql") && !wanted("mariadb");
  if (loopRows < 0) loopRows = std::min(rows, 100000L);
  const fs::path dir = bench::MakeWorkFolder("vorx-bench-");
  const fs::path src = dir / "src.db", dst = dir / "dst.db", csv = dir / "rows.csv";
  std::printf("bench_transfer: %ld rows (per-row loops: %ld), work folder %s\n", rows, loopRows, dir.c_str());
  if (!MakeSqlite(src, textOnly ? 0 : rows)) return 1;
  const std::string sqliteSource = drivermap::SqliteConnectionText(src.string());
  const std::string sqliteTarget = drivermap::SqliteConnectionText(dst.string());
  // OpenDatabase takes a bare path for a SQLite file; the loops take the driver text.
  std::map<std::string, Measure> m;
  auto keep = [&](Measure measure) { m[measure.name] = measure; };
  // The memory check: the same pairs on a source of memoryRows rows.
  const bool memory = wanted("memory") && memoryRows > rows;
  const fs::path big = dir / "big.db";
  const std::string bigSuffix = " at " + std::to_string(memoryRows) + " rows";
  if (memory && !MakeSqlite(big, memoryRows)) return 1;
  if (memory && wanted("sqlite")) {
    MakeSqliteTarget(dst);
    keep(Timed("vorx SQLite->SQLite" + bigSuffix, memoryRows,
               [&] { return EngineTransfer(big.string(), dst.string(), "src", "dst", memoryRows); }));
  }

  if (wanted("sqlite")) {
    MakeSqliteTarget(dst);
    keep(Timed("vorx SQLite->SQLite", rows,
               [&] { return EngineTransfer(src.string(), dst.string(), "src", "dst", rows); }));
    MakeSqliteTarget(dst);
    keep(Timed("native SQLite ATTACH + INSERT SELECT", rows, [&] { return NativeSqlite(src, dst); }));
    MakeSqliteTarget(dst);
    keep(Timed("odbc per-row loop SQLite->SQLite", loopRows,
               [&] { return OdbcLoop(sqliteSource, sqliteTarget, "src", "dst", loopRows); }));
    MakeSqliteTarget(dst);
    keep(Timed("vorx SQLite->SQLite (source StepAPI=0)", rows, [&] {
      return EngineTransfer("Driver=SQLite3;Database=" + src.string() + ";StepAPI=0", dst.string(), "src", "dst", rows);
    }));
  }

  const auto user = Env("FD_TEST_DB_USER"), password = Env("FD_TEST_DB_PASSWORD");
  if (auto pg = Env("FD_TEST_PG_DSN"); pg && user && password) {
    const std::string pgText = "dsn=" + *pg + ";uid=" + *user + ";pwd=" + *password;
    const std::string pgLoopText = "DSN=" + *pg + ";UID=" + *user + ";PWD=" + *password;
    Engine e;
    int32_t c = e.Open(pgText);
    auto reset = [&](const char* table) {
      ExecuteDirect(c, (std::string("drop table if exists ") + table).c_str());
      return Exec(c, Ddl(table, "postgresql"));
    };
    // TEXT against VARCHAR(255): the same values, SQLite -> PostgreSQL.
    const fs::path texts = dir / "texts.db";
    if (wanted("text") && MakeTextSources(texts, rows)) {
      for (const char* kind : {"varchar", "text"}) {
        const std::string type = std::string(kind) == "text" ? "text" : "varchar(255)";
        ExecuteDirect(c, "drop table if exists vorx_bench_txt");
        Exec(c, "create table vorx_bench_txt (id integer primary key, a " + type + ", b " + type + ")");
        keep(Timed(std::string("vorx SQLite->PostgreSQL two ") + (type == "text" ? "TEXT" : "VARCHAR(255)"), rows, [&] {
          return TransferRows(texts.string(), pgText, std::string("select id, a, b from txt_") + kind,
                              "insert into vorx_bench_txt (id, a, b) values (?, ?, ?)", rows);
        }));
      }
      ExecuteDirect(c, "drop table if exists vorx_bench_txt");
    }
    reset("vorx_bench_src");
    if (wanted("postgresql")) {
      reset("vorx_bench_arrays");
      keep(Timed("vorx SQLite->PostgreSQL (parameter arrays)", rows, [&] {
        setenv("FERRYDESK_TRANSFER_ARRAYS", "1", 1);
        return EngineTransfer(src.string(), pgText, "src", "vorx_bench_arrays", rows);
      }));
      keep(Timed("vorx SQLite->PostgreSQL", rows,
                 [&] { return EngineTransfer(src.string(), pgText, "src", "vorx_bench_src", rows); }));
      // The target writing while the source reads, against one after the other.
      reset("vorx_bench_serial");
      keep(Timed("vorx SQLite->PostgreSQL (serial)", rows, [&] {
        setenv("FERRYDESK_TRANSFER_SERIAL", "1", 1);
        return EngineTransfer(src.string(), pgText, "src", "vorx_bench_serial", rows);
      }));
      ExecuteDirect(c, "drop table if exists vorx_bench_serial");
      // The native load: psql's \copy of the same rows from a CSV file.
      {
        sqlite3* db = nullptr;
        sqlite3_open(src.c_str(), &db);
        FILE* out = std::fopen(csv.c_str(), "w");
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "select id, name, amount, stamp, maybe from src", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
          std::fprintf(out, "%lld,%s,%.17g,%s,%s\n", sqlite3_column_int64(st, 0), sqlite3_column_text(st, 1),
                       sqlite3_column_double(st, 2), sqlite3_column_text(st, 3),
                       sqlite3_column_type(st, 4) == SQLITE_NULL ? "" : (const char*)sqlite3_column_text(st, 4));
        }
        sqlite3_finalize(st);
        std::fclose(out);
        sqlite3_close(db);
      }
      const auto port = Env("FD_TEST_PG_PORT").value_or("5432");
      setenv("PGPASSWORD", password->c_str(), 1);
      auto psql = [&](const std::string& command) {
        return Run({"psql", "-X", "-q", "-h", "127.0.0.1", "-p", port, "-U", *user, "-d", "fdtest", "-c", command});
      };
      reset("vorx_bench_copy");
      keep(Timed("native psql \\copy from file", rows,
                 [&] { return psql("\\copy vorx_bench_copy from '" + csv.string() + "' with (format csv)"); }));
      keep(Timed("native psql \\copy to file", rows, [&] {
        return psql("\\copy (select id, name, amount, stamp, maybe from vorx_bench_src) to '" +
                    (dir / "out.csv").string() + "' with (format csv)");
      }));
      // The loader a user would pick: pgloader makes its own table (src) from
      // the SQLite file; its row count is checked afterwards.
      if (Run({"sh", "-c", "command -v pgloader >/dev/null"})) {
        const std::string pgUrl = "postgresql://" + *user + "@127.0.0.1:" + port + "/fdtest";
        psql("set client_min_messages = warning; drop table if exists src");
        Measure loader = Timed("pgloader SQLite->PostgreSQL", rows, [&] {
          return Run({"sh", "-c", "exec pgloader --quiet \"$0\" \"$1\" >/dev/null 2>&1", src.string(), pgUrl});
        });
        auto count = Output({"psql", "-X", "-q", "-t", "-A", "-h", "127.0.0.1", "-p", port, "-U", *user, "-d", "fdtest",
                             "-c", "select count(*) from src"});
        if (!count || std::atol(count->c_str()) != rows) {
          std::printf("  pgloader left %s rows, not %ld\n", count ? count->c_str() : "no", rows);
          loader.ok = false;
        }
        keep(loader);
        psql("set client_min_messages = warning; drop table if exists src");
      } else {
        std::printf("pgloader not installed: its run is left out\n");
      }
      reset("vorx_bench_loop");
      keep(Timed("odbc per-row loop SQLite->PostgreSQL", loopRows,
                 [&] { return OdbcLoop(sqliteSource, pgLoopText, "src", "vorx_bench_loop", loopRows); }));
      MakeSqliteTarget(dst);
      keep(Timed("vorx PostgreSQL->SQLite", rows,
                 [&] { return EngineTransfer(pgText, dst.string(), "vorx_bench_src", "dst", rows); }));
      MakeSqliteTarget(dst);
      keep(Timed("odbc per-row loop PostgreSQL->SQLite", loopRows,
                 [&] { return OdbcLoop(pgLoopText, sqliteTarget, "vorx_bench_src", "dst", loopRows); }));
      // Without UseDeclareFetch the driver holds the whole result in memory.
      const std::string buffered = "Driver={PostgreSQL ANSI};Server=127.0.0.1;Port=" + port +
                                   ";Database=fdtest;UID=" + *user + ";PWD=" + *password + ";UseDeclareFetch=0";
      MakeSqliteTarget(dst);
      keep(Timed("vorx PostgreSQL->SQLite (UseDeclareFetch=0)", rows,
                 [&] { return EngineTransfer(buffered, dst.string(), "vorx_bench_src", "dst", rows); }));
      // The declared cursor's rows per round trip (the test source's Fetch=2000).
      for (const char* fetch : {"2000", "10000"}) {
        MakeSqliteTarget(dst);
        const std::string declared = buffered.substr(0, buffered.size() - 1) + "1;Fetch=" + fetch;
        keep(Timed(std::string("vorx PostgreSQL->SQLite (Fetch=") + fetch + ")", rows,
                   [&] { return EngineTransfer(declared, dst.string(), "vorx_bench_src", "dst", rows); }));
      }
    }
    if (memory && wanted("postgresql")) {
      reset("vorx_bench_big");
      keep(Timed("vorx SQLite->PostgreSQL" + bigSuffix, memoryRows,
                 [&] { return EngineTransfer(big.string(), pgText, "src", "vorx_bench_big", memoryRows); }));
      MakeSqliteTarget(dst);
      keep(Timed("vorx PostgreSQL->SQLite" + bigSuffix, memoryRows,
                 [&] { return EngineTransfer(pgText, dst.string(), "vorx_bench_big", "dst", memoryRows); }));
    }
    for (const char* t :
         {"vorx_bench_src", "vorx_bench_arrays", "vorx_bench_copy", "vorx_bench_loop", "vorx_bench_big"}) {
      ExecuteDirect(c, (std::string("drop table if exists ") + t).c_str());
    }
    CloseDatabase(c);
  }
  if (auto maria = Env("FD_TEST_MARIADB_DSN"); maria && user && password && wanted("mariadb")) {
    const std::string text = "dsn=" + *maria + ";uid=" + *user + ";pwd=" + *password;
    const std::string loopText = "DSN=" + *maria + ";UID=" + *user + ";PWD=" + *password;
    Engine e;
    int32_t c = e.Open(text);
    auto reset = [&](const char* table) {
      ExecuteDirect(c, (std::string("drop table if exists ") + table).c_str());
      return Exec(c, Ddl(table, "mariadb"));
    };
    reset("vorx_bench_dst");
    keep(Timed("vorx SQLite->MariaDB", rows,
               [&] { return EngineTransfer(src.string(), text, "src", "vorx_bench_dst", rows); }));
    // The path before multi-row statements and overlapping reads: parameter
    // arrays, one batch after the other.
    reset("vorx_bench_arrays");
    keep(Timed("vorx SQLite->MariaDB (parameter arrays, serial)", rows, [&] {
      setenv("FERRYDESK_TRANSFER_ARRAYS", "1", 1);
      setenv("FERRYDESK_TRANSFER_SERIAL", "1", 1);
      return EngineTransfer(src.string(), text, "src", "vorx_bench_arrays", rows);
    }));
    reset("vorx_bench_serial");
    keep(Timed("vorx SQLite->MariaDB (serial)", rows, [&] {
      setenv("FERRYDESK_TRANSFER_SERIAL", "1", 1);
      return EngineTransfer(src.string(), text, "src", "vorx_bench_serial", rows);
    }));
    // A MariaDB source: the installed driver holds the whole result in
    // memory; NO_CACHE=1 would read it from the server as it goes.
    const auto port = Env("FD_TEST_MARIADB_PORT").value_or("3306");
    const std::string driverText = "Driver={MariaDB Unicode};Server=127.0.0.1;Port=" + port +
                                   ";Database=fdtest;UID=" + *user + ";PWD=" + *password;
    for (const char* option : {"", ";NO_CACHE=1"}) {
      MakeSqliteTarget(dst);
      keep(Timed(std::string("vorx MariaDB->SQLite") + (*option ? " (NO_CACHE=1)" : ""), rows,
                 [&] { return EngineTransfer(driverText + option, dst.string(), "vorx_bench_dst", "dst", rows); }));
    }
    if (memory) {
      reset("vorx_bench_big");
      keep(Timed("vorx SQLite->MariaDB" + bigSuffix, memoryRows,
                 [&] { return EngineTransfer(big.string(), text, "src", "vorx_bench_big", memoryRows); }));
    }
    reset("vorx_bench_loop");
    keep(Timed("odbc per-row loop SQLite->MariaDB", loopRows,
               [&] { return OdbcLoop(sqliteSource, loopText, "src", "vorx_bench_loop", loopRows); }));
    for (const char* t :
         {"vorx_bench_dst", "vorx_bench_arrays", "vorx_bench_loop", "vorx_bench_serial", "vorx_bench_big"})
      ExecuteDirect(c, (std::string("drop table if exists ") + t).c_str());
    CloseDatabase(c);
  }
  std::printf("ratios (rows per second, ours / theirs):\n");
  Ratio(m, "vorx SQLite->SQLite", "native SQLite ATTACH + INSERT SELECT");
  Ratio(m, "vorx SQLite->SQLite", "odbc per-row loop SQLite->SQLite");
  Ratio(m, "vorx SQLite->PostgreSQL", "native psql \\copy from file");
  Ratio(m, "vorx SQLite->PostgreSQL", "odbc per-row loop SQLite->PostgreSQL");
  Ratio(m, "vorx SQLite->PostgreSQL", "pgloader SQLite->PostgreSQL");
  Ratio(m, "vorx SQLite->PostgreSQL", "vorx SQLite->PostgreSQL (parameter arrays)");
  Ratio(m, "vorx SQLite->PostgreSQL", "vorx SQLite->PostgreSQL (serial)");
  Ratio(m, "vorx PostgreSQL->SQLite", "native psql \\copy to file");
  Ratio(m, "vorx PostgreSQL->SQLite", "odbc per-row loop PostgreSQL->SQLite");
  Ratio(m, "vorx SQLite->MariaDB", "odbc per-row loop SQLite->MariaDB");
  Ratio(m, "vorx SQLite->MariaDB", "vorx SQLite->MariaDB (parameter arrays, serial)");
  Ratio(m, "vorx SQLite->MariaDB", "vorx SQLite->MariaDB (serial)");
  Ratio(m, "vorx MariaDB->SQLite (NO_CACHE=1)", "vorx MariaDB->SQLite");
  Ratio(m, "vorx SQLite->PostgreSQL two TEXT", "vorx SQLite->PostgreSQL two VARCHAR(255)");
  if (memory) {
    std::printf("peak memory at %ld rows against %ld rows (flat: within 10%%):\n", memoryRows, rows);
    for (const char* pair :
         {"vorx SQLite->SQLite", "vorx SQLite->PostgreSQL", "vorx SQLite->MariaDB", "vorx PostgreSQL->SQLite"}) {
      auto small = m.find(pair), large = m.find(pair + bigSuffix);
      if (small == m.end() || large == m.end() || !small->second.ok || !large->second.ok) continue;
      const double ratio = static_cast<double>(large->second.peakKb) / static_cast<double>(small->second.peakKb);
      std::printf("  %-42s %.2f x (%ld KiB against %ld KiB)%s\n", pair, ratio, large->second.peakKb,
                  small->second.peakKb, ratio <= 1.10 ? "" : "  NOT FLAT");
    }
  }
  fs::remove_all(dir);
  bool allOk = true;
  for (const auto& [name, measure] : m) allOk = allOk && measure.ok;
  return allOk ? 0 : 1;
}
