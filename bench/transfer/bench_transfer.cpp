// Times the engine's TransferData against the paths a user would reach for
// instead, on the same data, in alternating rounds, with the rows each side
// leaves in its target counted and checked against the other's.
//
//   bench_transfer [--rows N] [--loop-rows N] [--memory-rows N] [--runs GROUPS] [--rounds N]
//
// Needs the fixture environment (scripts/fixtures start DIR; . DIR/env.sh):
// FD_TEST_PG_DSN, FD_TEST_MARIADB_DSN, FD_TEST_DB_USER, FD_TEST_DB_PASSWORD,
// FD_TEST_PG_PORT, FD_TEST_MARIADB_PORT. Missing servers are left out.
#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bench/common.h"
#include "bench/compare.h"
#include "drivermap/drivermap.h"
#include "vorx.h"

namespace fs = std::filesystem;
using bench::Env;
using bench::Sql;

namespace {

// The column order is shared by the selects, the insert below and the five positional binds in
// OdbcLoop. A change to it has to be made in all of them and in Ddl, or values land in the wrong
// column.
const char* kColumns = "id, name, amount, stamp, maybe";
// A printf format whose one %s takes the target table. The text around the name is about 70
// characters, so the 256-byte buffers it is printed into leave room for the short table names used
// here.
const char* kInsert = "insert into %s (id, name, amount, stamp, maybe) values (?, ?, ?, ?, ?)";

// Builds the bench table for one database kind. Any kind other than "mariadb" gets timestamp, and
// any kind other than "sqlite" gets double precision: Ddl("src", "sqlite") yields amount double
// and stamp timestamp.
std::string Ddl(const std::string& table, const std::string& kind) {
  const char* stamp = kind == "mariadb" ? "datetime" : "timestamp";
  // PostgreSQL has no type called plain double, so the two-word name is the one that suits both
  // servers.
  const char* dbl = kind == "sqlite" ? "double" : "double precision";
  return "create table " + table + " (id integer primary key, name varchar(40), amount " + dbl + ", stamp " + stamp +
         ", maybe integer)";
}

// Creates a new file with one table, src, holding ids 1 to rows without gaps. The loop runs depend
// on that: "id <= N" and "the first N rows by id" then mean the same rows.
bool MakeSqlite(const fs::path& file, long rows) {
  // An old file would still hold src, and the create table below would fail on it.
  fs::remove(file);
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) return false;
  bool ok = Sql(db, "pragma journal_mode=wal") && Sql(db, Ddl("src", "sqlite"));
  // The recursive query emits its first row before it tests the limit, so with rows at 0 it would
  // still insert one. The guard keeps the table empty in that case.
  if (rows > 0 && ok) {
    // Row 10, for example, gets the name "row 00000010 of the bench source table", amount 2.5,
    // stamp 2001-05-17 08:30:10 and a null in maybe. The name is 38 characters at up to eight
    // digits, inside varchar(40), and multiples of 0.25 are exact in binary, so the amounts
    // survive every double conversion unchanged.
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

// Gives the SQLite runs an empty dst table. A target that kept rows from an earlier run would
// reject the same ids on its primary key.
bool MakeSqliteTarget(const fs::path& file) {
  fs::remove(file);
  // The write-ahead log and its index are separate files next to the database. They go with it, so
  // that SQLite does not find an old log beside a new file of the same name.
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
  // Returns the engine's connection number, negative on failure. The reason is printed here
  // because a failed open leaves no connection to ask for it later.
  int32_t Open(const std::string& text) {
    int32_t c = OpenDatabase(text.c_str());
    if (c < 0) {
      char error[512] = {};
      GetOpenErrorMsg(error, sizeof(error));
      // Connection texts for the servers carry pwd=, so the text is masked before it reaches the
      // terminal.
      std::fprintf(stderr, "cannot open %s: %s\n", drivermap::MaskPasswords(text).c_str(), error);
    }
    return c;
  }
  // The buffer starts zeroed, so if the engine writes no message the result is an empty string.
  // The return value is a copy, independent of the local buffer.
  static std::string Error(int32_t c) {
    char buffer[1024] = {};
    char* p = buffer;
    GetLastErrorMsg(c, -1, -5, &p, sizeof(buffer));
    return buffer;
  }
};

// Runs one statement and reports a failure with the first 80 characters of its text. The "drop
// table if exists" calls go to ExecuteDirect directly instead, so their failures are neither
// printed nor acted on.
bool Exec(int32_t c, const std::string& sql) {
  if (ExecuteDirect(c, sql.c_str()) < 0) {
    std::fprintf(stderr, "%s: %s\n", sql.substr(0, 80).c_str(), Engine::Error(c).c_str());
    return false;
  }
  return true;
}

// Copies a select's result into an insert through the engine and demands exactly `rows` rows. Both
// connections are opened and closed in here, so a timed run includes the cost of connecting, just
// as OdbcLoop's does.
bool TransferRows(const std::string& sourceText, const std::string& targetText, const std::string& select,
                  const std::string& insert, long rows) {
  Engine e;
  int32_t s = e.Open(sourceText);
  int32_t t = e.Open(targetText);
  if (s < 0 || t < 0) return false;
  int32_t ok = 0, bad = 0;
  // The target's statement and connection come first, the source's second. Both connections are
  // plain int32_t values, so the compiler would not notice a swap.
  int32_t moved = TransferData(insert.c_str(), t, select.c_str(), s, &ok, &bad);
  // Both the total and the accepted count must match. With rows at 1000000, a run that moved all
  // of them but had 999999 accepted fails, so a partial copy does not yield a time.
  if (moved != rows || ok != rows) {
    std::fprintf(stderr, "transfer: %d moved, %d ok, %d bad: %s\n", moved, ok, bad, Engine::Error(t).c_str());
    return false;
  }
  CloseDatabase(s);
  CloseDatabase(t);
  return true;
}

// Builds both statements from the shared column list, so the select's column n feeds the insert's
// marker n. There is no order by: the rows arrive as the source yields them.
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
  // hex(zeroblob(100)) is 200 zeros, which pad the numbered prefix before substr cuts the result.
  // Column a is 200 characters in every row and b varies from 190 to 199: row 7 gets 197. The TEXT
  // table is filled from the VARCHAR one, so both hold the same values, and the chain stops at the
  // first statement that fails.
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
  // ODBC requires the version to be set on the environment before a connection handle is allocated
  // from it.
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  // The mapping yields either a full driver connection text or a DSN with user and password, and
  // each needs a different ODBC call. A failed connect comes back as a null handle, which the
  // caller tests.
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
  // With autocommit left on, each inserted row would be a transaction of its own and the loop
  // would mostly measure commits.
  SQLSetConnectAttr(tdbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
  SQLHSTMT select, insert;
  SQLAllocHandle(SQL_HANDLE_STMT, sdbc, &select);
  SQLAllocHandle(SQL_HANDLE_STMT, tdbc, &insert);
  // Ordering by id makes the first `limit` rows the same ones the engine's side selects with "id
  // <= N", so both sides of a loop pair copy identical data.
  std::string sql = std::string("select ") + kColumns + " from " + sourceTable + " order by id";
  char insertText[256];
  std::snprintf(insertText, sizeof(insertText), kInsert, targetTable.c_str());
  // The insert is prepared once here and then executed for each row, so its text is not sent to be
  // parsed again every time.
  if (!SQL_SUCCEEDED(SQLExecDirect(select, (SQLCHAR*)sql.c_str(), SQL_NTS)) ||
      !SQL_SUCCEEDED(SQLPrepare(insert, (SQLCHAR*)insertText, SQL_NTS))) {
    return false;
  }
  SQLINTEGER id = 0, maybe = 0;
  // Room for 40 characters of up to four bytes each, plus the terminator.
  char name[161];
  double amount = 0;
  SQL_TIMESTAMP_STRUCT stamp{};
  SQLLEN ind[5] = {};
  // The same variables are bound as result columns here and as parameters below. A fetch therefore
  // fills exactly what the next execute sends, with no copying between. The indicators are shared
  // too: a null in maybe is fetched as SQL_NULL_DATA in ind[4] and inserted as a null.
  SQLBindCol(select, 1, SQL_C_SLONG, &id, 0, &ind[0]);
  SQLBindCol(select, 2, SQL_C_CHAR, name, sizeof(name), &ind[1]);
  SQLBindCol(select, 3, SQL_C_DOUBLE, &amount, 0, &ind[2]);
  SQLBindCol(select, 4, SQL_C_TYPE_TIMESTAMP, &stamp, 0, &ind[3]);
  SQLBindCol(select, 5, SQL_C_SLONG, &maybe, 0, &ind[4]);
  SQLBindParameter(insert, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &id, 0, &ind[0]);
  SQLBindParameter(insert, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 40, 0, name, sizeof(name), &ind[1]);
  SQLBindParameter(insert, 3, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &amount, 0, &ind[2]);
  // 19 is the length of "2001-05-17 08:30:10", a timestamp without fractional seconds.
  SQLBindParameter(insert, 4, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 19, 0, &stamp, 0, &ind[3]);
  SQLBindParameter(insert, 5, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &maybe, 0, &ind[4]);
  long n = 0;
  // The limit is tested before the fetch, so no row beyond it is read. The loop also ends when the
  // source runs out, and the return value tells the two apart.
  while (n < limit && SQL_SUCCEEDED(SQLFetch(select))) {
    if (!SQL_SUCCEEDED(SQLExecute(insert))) return false;
    ++n;
  }
  // The commit is part of the timed work, and it is needed before counting: the count runs on
  // another connection, which would not see uncommitted rows.
  SQLEndTran(SQL_HANDLE_DBC, tdbc, SQL_COMMIT);
  return n == limit;
}

// SQLite's own way to copy: the target attaches the source file as s, and a single statement moves
// all the rows inside one library, without a driver between.
bool NativeSqlite(const fs::path& source, const fs::path& target) {
  sqlite3* db = nullptr;
  if (sqlite3_open(target.c_str(), &db) != SQLITE_OK) return false;
  bool ok = Sql(db, "attach '" + source.string() + "' as s") &&
            Sql(db, std::string("insert into dst (") + kColumns + ") select " + kColumns + " from s.src");
  sqlite3_close(db);
  return ok;
}

using Clock = std::chrono::steady_clock;
using bench::Result;

// Runs report their row count as this text, including those that build a Result by hand, so equal
// counts give equal texts.
std::string Rows(long n) { return std::to_string(n) + " rows"; }

// Times `move`, then counts the rows its target holds outside the timing.
bench::Work Moved(std::function<bool()> move, std::function<long()> count) {
  // The two callables are moved into the returned closure, which then owns them. What they capture
  // by reference is not owned, so the locals they name must live until the last run of the work.
  return [move = std::move(move), count = std::move(count)]() -> std::optional<Result> {
    const auto start = Clock::now();
    if (!move()) return std::nullopt;
    // Read before the count starts, so that a slow count(*) does not add to the result.
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const long n = count();
    // A negative count means that counting failed, which differs from an empty target. It voids
    // the run, where 0 would be reported as "0 rows".
    if (n < 0) return std::nullopt;
    return Result{Rows(n), seconds};
  };
}

// Returns -1 unless a count was really read. Opening read-only also means that a missing file is
// an error and not created as an empty database.
long SqliteCount(const fs::path& file, const std::string& table) {
  sqlite3* db = nullptr;
  long n = -1;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, ("select count(*) from " + table).c_str(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      n = sqlite3_column_int64(st, 0);
    // Finalizing a null statement is harmless, so this needs no test for a failed prepare.
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return n;
}

// An empty optional turns into -1, which Moved treats as a failed run.
long PgCount(const std::string& table) {
  auto out = bench::Psql({"select count(*) from " + table});
  return out ? std::atol(out->c_str()) : -1;
}

long MariadbCount(const std::string& port, const std::string& user, const std::string& password,
                  const std::string& table) {
  ::setenv("MYSQL_PWD", password.c_str(), 1);
  // The password travels in the environment, set above, and so stays out of the command's argument
  // list. Batch mode without column names leaves the bare number for atol, and the numeric host
  // makes the client use TCP and the given port, where "localhost" could select a socket.
  auto out = bench::Output({"mariadb", "--batch", "--skip-column-names", "-h", "127.0.0.1", "-P", port, "-u", user,
                            "fdtest", "-e", "select count(*) from " + table});
  return out ? std::atol(out->c_str()) : -1;
}

// The source's rows as a CSV file for psql's \copy, written by a plain
// sqlite3 statement loop.
bool WriteCsv(const fs::path& source, const fs::path& csv) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(source.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return false;
  FILE* out = std::fopen(csv.c_str(), "w");
  sqlite3_stmt* st = nullptr;
  bool ok =
      out && sqlite3_prepare_v2(db, "select id, name, amount, stamp, maybe from src", -1, &st, nullptr) == SQLITE_OK;
  while (ok && sqlite3_step(st) == SQLITE_ROW) {
    // Seventeen significant digits are enough to restore any double exactly. A null is written as
    // an empty unquoted field, which PostgreSQL's csv format reads as null: row 10 ends in a bare
    // comma. The generated names hold no commas or quotes, so no field needs quoting.
    std::fprintf(out, "%lld,%s,%.17g,%s,%s\n", sqlite3_column_int64(st, 0), sqlite3_column_text(st, 1),
                 sqlite3_column_double(st, 2), sqlite3_column_text(st, 3),
                 sqlite3_column_type(st, 4) == SQLITE_NULL ? "" : (const char*)sqlite3_column_text(st, 4));
  }
  // The statement must be finalized first, since sqlite3_close refuses a connection that still has
  // one open.
  sqlite3_finalize(st);
  if (out) std::fclose(out);
  sqlite3_close(db);
  return ok;
}

}  // namespace

// Builds one SQLite source, runs the wanted groups against it, then compares the peak memory noted
// along the way. A failed setup of the source ends the program at once, while later failures are
// recorded in the comparison and decide the exit code.
int main(int argc, char** argv) {
  long rows = 1000000;
  // -1 stands for "not given" here and below. The defaults depend on --rows, so they can be worked
  // out only after all arguments are read.
  long loopRows = -1;
  long memoryRows = -1;
  int rounds = 3;
  std::string runs = "sqlite,postgresql,mariadb,text,memory";
  // Options are read as name and value pairs. An unknown name is skipped together with its value,
  // and a last name without a value is ignored. For --rounds, text that is not a number reads as 0
  // and is raised to 1.
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--rows") == 0) rows = std::atol(argv[i + 1]);
    else if (std::strcmp(argv[i], "--loop-rows") == 0) loopRows = std::atol(argv[i + 1]);
    else if (std::strcmp(argv[i], "--memory-rows") == 0) memoryRows = std::atol(argv[i + 1]);
    else if (std::strcmp(argv[i], "--runs") == 0) runs = argv[i + 1];
    else if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
  }
  if (memoryRows < 0) memoryRows = 5 * rows;
  // Groups of runs, comma-separated: sqlite, postgresql, mariadb, text,
  // memory (each engine pair again at --memory-rows, for its peak memory).
  auto wanted = [&](const std::string& group) {
    // The commas around both sides make this a match on whole names: "sql" is not found in
    // ",sqlite,text,".
    return ("," + runs + ",").find("," + group + ",") != std::string::npos;
  };
  if (loopRows < 0) loopRows = std::min(rows, 100000L);
  const fs::path dir = bench::MakeWorkFolder("vorx-bench-");
  const fs::path src = dir / "src.db", dst = dir / "dst.db", csv = dir / "rows.csv";
  std::printf("bench_transfer: %ld rows (per-row loops: %ld), %d alternating round(s), work folder %s\n", rows,
              loopRows, rounds, dir.c_str());
  std::printf(
      "Each pair: ours / the peer, each run a process of its own; the rows each leaves in its target are\n"
      "counted outside its timing and must agree. Ratio: our time / the peer's.\n");
  if (!MakeSqlite(src, rows)) return 1;
  const std::string sqliteSource = drivermap::SqliteConnectionText(src.string());
  const std::string sqliteTarget = drivermap::SqliteConnectionText(dst.string());
  // OpenDatabase takes a bare path for a SQLite file; the loops take the driver text.
  const std::string loopSelect =
      "select " + std::string(kColumns) + " from src where id <= " + std::to_string(loopRows);
  // Loop pairs call TransferRows with a limited select rather than EngineTransfer, so the engine
  // copies loopRows rows as well and the ratio compares equal work.
  char sqliteInsert[256];
  std::snprintf(sqliteInsert, sizeof(sqliteInsert), kInsert, "dst");
  const auto resetSqlite = [&] { MakeSqliteTarget(dst); };
  const auto countSqlite = [&] { return SqliteCount(dst, "dst"); };
  bench::Comparison compare(rounds);
  auto section = [&](const char* name) {
    std::printf("\n%s (%s)\n", name, bench::Load().c_str());
    bench::Comparison::Header();
  };
  // Peaks of our default runs, for the memory check.
  std::map<std::string, long> peaks;
  // The check compares two sizes, so the group is switched off, even if named, when --memory-rows
  // is not larger than --rows.
  const bool memory = wanted("memory") && memoryRows > rows;
  const fs::path big = dir / "big.db";
  if (memory && !MakeSqlite(big, memoryRows)) return 1;

  if (wanted("sqlite")) {
    section("SQLite -> SQLite");
    const bench::Work ours =
        Moved([&] { return EngineTransfer(src.string(), dst.string(), "src", "dst", rows); }, countSqlite);
    // These keys are matched by text at the end, where the larger run is looked up under the same
    // key plus " at more rows". A key spelled differently drops its pair from the memory table
    // without a message.
    peaks["SQLite->SQLite"] = compare.Pair("vorx SQLite->SQLite / ATTACH + INSERT SELECT", ours,
                                           Moved([&] { return NativeSqlite(src, dst); }, countSqlite), resetSqlite);
    // The rows through the drivers' bound buffers, as before SQLite copied
    // them itself, and with the source driver's StepAPI=0 too.
    compare.Pair("vorx SQLite->SQLite / the drivers' row path", ours,
                 Moved(
                     [&] {
                       // Runs are processes of their own, so the variable ends with this one. In a
                       // shared process it would stay set and change our own side in the rounds
                       // that follow.
                       setenv("FERRYDESK_TRANSFER_ATTACH", "0", 1);
                       return EngineTransfer(src.string(), dst.string(), "src", "dst", rows);
                     },
                     countSqlite),
                 resetSqlite);
    compare.Pair("vorx SQLite->SQLite / the row path, source StepAPI=0", ours,
                 Moved(
                     [&] {
                       setenv("FERRYDESK_TRANSFER_ATTACH", "0", 1);
                       // The option needs a driver connection text, so the source is not passed as
                       // a bare path here. The target still is.
                       return EngineTransfer("Driver=SQLite3;Database=" + src.string() + ";StepAPI=0", dst.string(),
                                             "src", "dst", rows);
                     },
                     countSqlite),
                 resetSqlite);
    compare.Pair("vorx SQLite->SQLite / ODBC per-row loop (loop rows)",
                 Moved([&] { return TransferRows(src.string(), dst.string(), loopSelect, sqliteInsert, loopRows); },
                       countSqlite),
                 Moved([&] { return OdbcLoop(sqliteSource, sqliteTarget, "src", "dst", loopRows); }, countSqlite),
                 resetSqlite);
  }

  const auto user = Env("FD_TEST_DB_USER"), password = Env("FD_TEST_DB_PASSWORD");
  const std::string pgTarget = "fdbench_dst", pgSource = "fdbench_src";
  // The text group also writes to PostgreSQL, so either group opens this block and they share its
  // connection.
  if (auto pg = Env("FD_TEST_PG_DSN"); pg && user && password && (wanted("postgresql") || wanted("text"))) {
    const std::string pgText = "dsn=" + *pg + ";uid=" + *user + ";pwd=" + *password;
    const std::string pgLoopText = "DSN=" + *pg + ";UID=" + *user + ";PWD=" + *password;
    Engine e;
    // This connection serves only to create, drop and analyze tables. The transfers open their
    // own, inside their timing.
    int32_t c = e.Open(pgText);
    // The result is that of the create. The drop may find nothing to remove.
    auto reset = [&](const std::string& table) {
      ExecuteDirect(c, ("drop table if exists " + table).c_str());
      return Exec(c, Ddl(table, "postgresql"));
    };
    const auto resetPg = [&] { reset(pgTarget); };
    const auto countPg = [&] { return PgCount(pgTarget); };
    // TEXT against VARCHAR(255): the same values, SQLite -> PostgreSQL.
    const fs::path texts = dir / "texts.db";
    if (wanted("text") && MakeTextSources(texts, rows)) {
      section("two 200-character texts, SQLite -> PostgreSQL");
      // `kind` is captured by value because it is a parameter: the returned work runs after this
      // call has ended, when a reference to it would dangle. The same holds for `type` in
      // resetText.
      auto textRun = [&](const char* kind) {
        return Moved(
            [&, kind] {
              return TransferRows(texts.string(), pgText, std::string("select id, a, b from txt_") + kind,
                                  "insert into fdbench_txt (id, a, b) values (?, ?, ?)", rows);
            },
            [] { return PgCount("fdbench_txt"); });
      };
      auto resetText = [&](const char* type) {
        return [&, type] {
          ExecuteDirect(c, "drop table if exists fdbench_txt");
          Exec(c, std::string("create table fdbench_txt (id integer primary key, a ") + type + ", b " + type + ")");
        };
      };
      // Each side has its own table type: the reset runs inside each side.
      compare.Pair(
          "vorx two TEXT / two VARCHAR(255)",
          [&] {
            // The first call builds the reset, the second runs it. It happens before Moved starts
            // its clock, so creating the table is not timed.
            resetText("text")();
            return textRun("text")();
          },
          [&] {
            resetText("varchar(255)")();
            return textRun("varchar")();
          });
      ExecuteDirect(c, "drop table if exists fdbench_txt");
    }
    if (wanted("postgresql")) {
      section("SQLite -> PostgreSQL");
      const bench::Work ours =
          Moved([&] { return EngineTransfer(src.string(), pgText, "src", pgTarget, rows); }, countPg);
      // The native load: psql's \copy of the same rows from a CSV file, which
      // is written beforehand, outside its timing.
      if (!WriteCsv(src, csv)) compare.Fail();
      peaks["SQLite->PostgreSQL"] = compare.Pair(
          "vorx SQLite->PG / psql \\copy from a CSV file (made untimed)", ours,
          Moved(
              [&] {
                return bench::Psql({"\\copy " + pgTarget + " from '" + csv.string() + "' with (format csv)"})
                    .has_value();
              },
              countPg),
          resetPg);
      // The loader a user would pick: pgloader makes its own table (src) from
      // the SQLite file, here in a schema of its own.
      if (bench::Run({"sh", "-c", "command -v pgloader >/dev/null"})) {
        const auto port = Env("FD_TEST_PG_PORT").value_or("5432");
        const fs::path command = dir / "load.pgloader";
        // The command file is written once and used in all rounds. Renaming SQLite's schema "main"
        // puts the loaded table at fdbench_loader.src, which is the name the count below uses.
        if (std::FILE* file = std::fopen(command.c_str(), "w")) {
          std::fprintf(file,
                       "load database from sqlite://%s into postgresql://%s@127.0.0.1:%s/fdtest\n"
                       "  with create tables, create indexes, reset sequences\n"
                       "  before load do $$ create schema if not exists fdbench_loader; $$\n"
                       "  alter schema 'main' rename to 'fdbench_loader'\n"
                       "  set search_path to 'fdbench_loader';\n",
                       src.c_str(), user->c_str(), port.c_str());
          std::fclose(file);
        }
        // The two sides fill different places, so this reset clears both: our target table and the
        // loader's schema with everything in it.
        auto dropLoader = [&] {
          resetPg();
          bench::Psql({"set client_min_messages = warning", "drop schema if exists fdbench_loader cascade"});
        };
        compare.Pair(
            "vorx SQLite->PG / pgloader", ours,
            [&]() -> std::optional<Result> {
              auto work = Moved(
                  [&] {
                    // After sh -c and its script, the next argument becomes $0. The path thus
                    // arrives as a quoted value and is not pasted into the script text.
                    return bench::Run({"sh", "-c", "exec pgloader --quiet \"$0\" >/dev/null 2>&1", command});
                  },
                  [] { return PgCount("fdbench_loader.src"); });
              return work();
            },
            dropLoader);
        // Once more after the last round, because the drops at the end of this block name only the
        // two tables and not this schema.
        dropLoader();
      } else {
        std::printf("pgloader not installed: its run is left out\n");
      }
      compare.Pair("vorx SQLite->PG / by parameter arrays", ours,
                   Moved(
                       [&] {
                         setenv("FERRYDESK_TRANSFER_ARRAYS", "1", 1);
                         return EngineTransfer(src.string(), pgText, "src", pgTarget, rows);
                       },
                       countPg),
                   resetPg);
      // The target writing while the source reads, against one after the other.
      compare.Pair("vorx SQLite->PG / serial", ours,
                   Moved(
                       [&] {
                         setenv("FERRYDESK_TRANSFER_SERIAL", "1", 1);
                         return EngineTransfer(src.string(), pgText, "src", pgTarget, rows);
                       },
                       countPg),
                   resetPg);
      char pgInsert[256];
      std::snprintf(pgInsert, sizeof(pgInsert), kInsert, pgTarget.c_str());
      compare.Pair("vorx SQLite->PG / ODBC per-row loop (loop rows)",
                   Moved([&] { return TransferRows(src.string(), pgText, loopSelect, pgInsert, loopRows); }, countPg),
                   Moved([&] { return OdbcLoop(sqliteSource, pgLoopText, "src", pgTarget, loopRows); }, countPg),
                   resetPg);

      section("PostgreSQL -> SQLite");
      // The PostgreSQL source is filled by the engine itself, outside any timing, and must exist
      // before the runs below read from it.
      reset(pgSource);
      if (!EngineTransfer(src.string(), pgText, "src", pgSource, rows)) compare.Fail();
      // Gives the planner current statistics for the table that was just filled.
      Exec(c, "analyze " + pgSource);
      const bench::Work fromPg =
          Moved([&] { return EngineTransfer(pgText, dst.string(), pgSource, "dst", rows); }, countSqlite);
      const fs::path out = dir / "out.csv";
      peaks["PostgreSQL->SQLite"] = compare.Pair(
          "vorx PG->SQLite / psql \\copy to a file", fromPg,
          [&]() -> std::optional<Result> {
            // The result is a file and not a table, so this side keeps its own clock. The lines
            // are counted after the clock is read, and they equal the rows because the generated
            // values contain no line breaks.
            const auto start = Clock::now();
            if (!bench::Psql({"\\copy (select id, name, amount, stamp, maybe from " + pgSource + ") to '" +
                              out.string() + "' with (format csv)"}))
              return std::nullopt;
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            std::ifstream file(out);
            long n = 0;
            for (std::string line; std::getline(file, line);) ++n;
            return Result{Rows(n), seconds};
          },
          resetSqlite);
      const std::string pgLoopSelect =
          "select " + std::string(kColumns) + " from " + pgSource + " where id <= " + std::to_string(loopRows);
      compare.Pair(
          "vorx PG->SQLite / ODBC per-row loop (loop rows)",
          Moved([&] { return TransferRows(pgText, dst.string(), pgLoopSelect, sqliteInsert, loopRows); }, countSqlite),
          Moved([&] { return OdbcLoop(pgLoopText, sqliteTarget, pgSource, "dst", loopRows); }, countSqlite),
          resetSqlite);
      // Without UseDeclareFetch the driver holds the whole result in memory.
      const std::string port = Env("FD_TEST_PG_PORT").value_or("5432");
      // UseDeclareFetch=0 must stay last in this text: the Fetch runs below cut off its final
      // character to switch the setting on.
      const std::string buffered = "Driver={PostgreSQL ANSI};Server=127.0.0.1;Port=" + port +
                                   ";Database=fdtest;UID=" + *user + ";PWD=" + *password + ";UseDeclareFetch=0";
      compare.Pair("vorx PG->SQLite / with UseDeclareFetch=0", fromPg,
                   Moved([&] { return EngineTransfer(buffered, dst.string(), pgSource, "dst", rows); }, countSqlite),
                   resetSqlite);
      // The declared cursor's rows per round trip (the test source's Fetch=2000).
      for (const char* fetch : {"2000", "10000"}) {
        // Replaces the final 0, so the text ends in "UseDeclareFetch=1;Fetch=2000" for the first
        // size.
        const std::string declared = buffered.substr(0, buffered.size() - 1) + "1;Fetch=" + fetch;
        compare.Pair(std::string("vorx PG->SQLite / with Fetch=") + fetch, fromPg,
                     Moved([&] { return EngineTransfer(declared, dst.string(), pgSource, "dst", rows); }, countSqlite),
                     resetSqlite);
      }
      if (memory) {
        section("PostgreSQL, memory");
        // Alone is given no reset function, so the target is emptied by hand first.
        reset(pgTarget);
        peaks["SQLite->PostgreSQL at more rows"] =
            compare
                .Alone(
                    "vorx SQLite->PG at the memory rows",
                    Moved([&] { return EngineTransfer(big.string(), pgText, "src", pgTarget, memoryRows); }, countPg),
                    Rows(memoryRows))
                .peakKb;
        MakeSqliteTarget(dst);
        // Reads back from pgTarget, which the previous run has just filled with memoryRows rows.
        // The order of these two runs therefore matters, and a reset between them would leave
        // nothing to copy.
        peaks["PostgreSQL->SQLite at more rows"] =
            compare
                .Alone("vorx PG->SQLite at the memory rows",
                       Moved([&] { return EngineTransfer(pgText, dst.string(), pgTarget, "dst", memoryRows); },
                             countSqlite),
                       Rows(memoryRows))
                .peakKb;
      }
    }
    // "If exists" covers the case where only the text group ran and neither table was made.
    for (const std::string& t : {pgTarget, pgSource}) ExecuteDirect(c, ("drop table if exists " + t).c_str());
    CloseDatabase(c);
  }
  if (auto maria = Env("FD_TEST_MARIADB_DSN"); maria && user && password && wanted("mariadb")) {
    section("MariaDB");
    const std::string text = "dsn=" + *maria + ";uid=" + *user + ";pwd=" + *password;
    const std::string loopText = "DSN=" + *maria + ";UID=" + *user + ";PWD=" + *password;
    const auto port = Env("FD_TEST_MARIADB_PORT").value_or("3306");
    Engine e;
    int32_t c = e.Open(text);
    // The drop's result is ignored and the create's is returned, as in the PostgreSQL block, but
    // with MariaDB's column types.
    auto reset = [&](const std::string& table) {
      ExecuteDirect(c, ("drop table if exists " + table).c_str());
      return Exec(c, Ddl(table, "mariadb"));
    };
    const std::string target = "fdbench_dst", source = "fdbench_src";
    const auto resetMaria = [&] { reset(target); };
    const auto countMaria = [&] { return MariadbCount(port, *user, *password, target); };
    const bench::Work ours = Moved([&] { return EngineTransfer(src.string(), text, "src", target, rows); }, countMaria);
    // The peer here has both settings, and the next pair's peer has only the serial one. Comparing
    // the two pairs shows what the parameter arrays alone account for.
    peaks["SQLite->MariaDB"] = compare.Pair("vorx SQLite->MariaDB / by parameter arrays, serial", ours,
                                            Moved(
                                                [&] {
                                                  setenv("FERRYDESK_TRANSFER_ARRAYS", "1", 1);
                                                  setenv("FERRYDESK_TRANSFER_SERIAL", "1", 1);
                                                  return EngineTransfer(src.string(), text, "src", target, rows);
                                                },
                                                countMaria),
                                            resetMaria);
    compare.Pair("vorx SQLite->MariaDB / serial", ours,
                 Moved(
                     [&] {
                       setenv("FERRYDESK_TRANSFER_SERIAL", "1", 1);
                       return EngineTransfer(src.string(), text, "src", target, rows);
                     },
                     countMaria),
                 resetMaria);
    char mariaInsert[256];
    std::snprintf(mariaInsert, sizeof(mariaInsert), kInsert, target.c_str());
    compare.Pair("vorx SQLite->MariaDB / ODBC per-row loop (loop rows)",
                 Moved([&] { return TransferRows(src.string(), text, loopSelect, mariaInsert, loopRows); }, countMaria),
                 Moved([&] { return OdbcLoop(sqliteSource, loopText, "src", target, loopRows); }, countMaria),
                 resetMaria);
    // A MariaDB source: the installed driver holds the whole result in
    // memory; NO_CACHE=1 reads it from the server as it goes.
    reset(source);
    // Filled before the pair below and outside its timing. If it fails, the comparison is marked
    // as failed, since the source would be incomplete.
    if (!EngineTransfer(src.string(), text, "src", source, rows)) compare.Fail();
    // Names the driver directly so that an option can be appended. Both sides of the next pair are
    // engine runs that differ in NO_CACHE=1 alone.
    const std::string driverText = "Driver={MariaDB Unicode};Server=127.0.0.1;Port=" + port +
                                   ";Database=fdtest;UID=" + *user + ";PWD=" + *password;
    compare.Pair("vorx MariaDB->SQLite with NO_CACHE=1 / without",
                 Moved([&] { return EngineTransfer(driverText + ";NO_CACHE=1", dst.string(), source, "dst", rows); },
                       countSqlite),
                 Moved([&] { return EngineTransfer(driverText, dst.string(), source, "dst", rows); }, countSqlite),
                 resetSqlite);
    if (memory) {
      // The pairs above leave rows in the target whose ids would collide with the larger source's.
      reset(target);
      peaks["SQLite->MariaDB at more rows"] =
          compare
              .Alone("vorx SQLite->MariaDB at the memory rows",
                     Moved([&] { return EngineTransfer(big.string(), text, "src", target, memoryRows); }, countMaria),
                     Rows(memoryRows))
              .peakKb;
    }
    for (const std::string& t : {target, source}) ExecuteDirect(c, ("drop table if exists " + t).c_str());
    CloseDatabase(c);
  }
  if (memory && wanted("sqlite")) {
    // The same file served as target for earlier runs, so it is made anew before ids 1 to
    // memoryRows go in.
    MakeSqliteTarget(dst);
    peaks["SQLite->SQLite at more rows"] =
        compare
            .Alone("vorx SQLite->SQLite at the memory rows",
                   Moved([&] { return EngineTransfer(big.string(), dst.string(), "src", "dst", memoryRows); },
                         countSqlite),
                   Rows(memoryRows))
            .peakKb;
  }
  if (memory) {
    std::printf("\npeak memory at %ld rows against %ld rows (flat: within 10%%):\n", memoryRows, rows);
    for (const char* pair : {"SQLite->SQLite", "SQLite->PostgreSQL", "SQLite->MariaDB", "PostgreSQL->SQLite"}) {
      // Both sizes must have been measured. Groups that were left out have no entry, and a peak of
      // zero or less is skipped too, which also keeps the division below defined.
      auto small = peaks.find(pair), large = peaks.find(std::string(pair) + " at more rows");
      if (small == peaks.end() || large == peaks.end() || small->second <= 0 || large->second <= 0) continue;
      // For example, 52000 KiB against 50000 gives 1.04 and counts as flat, while 60000 against
      // 50000 gives 1.20 and is marked. The mark is printed only and does not change the exit
      // code.
      const double ratio = static_cast<double>(large->second) / static_cast<double>(small->second);
      std::printf("  vorx %-38s %.2f x (%ld KiB against %ld KiB)%s\n", pair, ratio, large->second, small->second,
                  ratio <= 1.10 ? "" : "  NOT FLAT");
    }
  }
  // All databases, CSV files and the loader's command file live under this folder, so one call
  // removes them.
  fs::remove_all(dir);
  return compare.Ok() ? 0 : 1;
}
