// Times the merge comparison and the data services on keyed tables (an
// integer key, a 40-character text, a double, a timestamp and a nullable
// integer), N rows a side (default 1,000,000), in three cases: identical,
// 1% changed and 1% new, spread over the key range; against the same
// comparison and transfer in plain SQL on one SQLite file and on the
// PostgreSQL server. Each run is a child process; its peak memory is its own.
//
//   bench_sync [--rows N]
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
#include <string>
#include <vector>

#include "ado/connection.h"
#include "ado/recordset.h"
#include "bench/common.h"
#include "bench/program_folder.h"
#include "fdk/facade/db_ferry.h"
#include "fdk/foundation/program_folder.h"
#include "fdk/sync/merge_comparison.h"
#include "fdk/sync/specification_pair.h"
#include "fdk/sync/work_tables.h"
#include "vb/error.h"

namespace fs = std::filesystem;
using bench::Env;
using bench::Sql;

namespace {

struct Run {
  double seconds = 0;
  long peakKb = 0;
  bool ok = false;
};

// Runs work in a child process: its time and peak memory.
Run InChild(const std::function<bool()>& work) {
  int channel[2];
  if (::pipe(channel) != 0) return {};
  std::fflush(stdout);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    const auto start = std::chrono::steady_clock::now();
    bool ok = false;
    try {
      ok = work();
    } catch (const fdk::Error& e) {
      std::fprintf(stderr, "  failed: %s\n", e.description().c_str());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "  failed: %s\n", e.what());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (::write(channel[1], &seconds, sizeof seconds) != sizeof seconds) ::_exit(3);
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(ok ? 0 : 1);
  }
  ::close(channel[1]);
  Run run;
  if (::read(channel[0], &run.seconds, sizeof run.seconds) != sizeof run.seconds) run.seconds = 0;
  ::close(channel[0]);
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  run.peakKb = usage.ru_maxrss;
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

void Print(const char* name, long rows, const Run& run, const Run* native = nullptr) {
  if (!run.ok) {
    std::printf("%-58s failed\n", name);
    return;
  }
  std::printf("%-58s %8.3f s %12.0f rows/s  peak %6ld MB", name, run.seconds, rows / run.seconds, run.peakKb / 1024);
  if (native && native->ok) std::printf("  %5.1f x native", run.seconds / native->seconds);
  std::printf("\n");
}

// The cases: what the target holds against the source's rows 1..n.
struct Case {
  const char* name;
  const char* targetName;    // the text column of the target
  const char* targetFilter;  // the source rows the target lacks
};
const Case kCases[] = {
    {"identical", "s.name", "1=1"},
    {"1% changed", "CASE WHEN s.k % 100 = 7 THEN 'changed ' || s.k ELSE s.name END", "1=1"},
    {"1% new", "s.name", "s.k % 100 <> 13"},
};

constexpr const char* kColumns =
    "k INTEGER PRIMARY KEY, name VARCHAR(40), amount DOUBLE PRECISION, stamp TIMESTAMP, maybe INTEGER";
constexpr const char* kSpecColumns = "(k*, name, amount, stamp, maybe)";

std::string SourceRows(long rows, const std::string& table, bool sqlite) {
  const std::string series =
      sqlite ? "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < " + std::to_string(rows) + ") "
             : "";
  const std::string from = sqlite ? " FROM n" : " FROM generate_series(1, " + std::to_string(rows) + ") AS n(k)";
  const std::string text = sqlite ? "printf('%-40s', 'name ' || k)" : "rpad('name ' || k, 40)";
  const std::string stamp = sqlite ? "datetime('2026-01-01', '+' || (k % 100000) || ' seconds')"
                                   : "timestamp '2026-01-01' + (k % 100000) * interval '1 second'";
  return series + "INSERT INTO " + table + " SELECT k, " + text + ", k * 0.5, " + stamp +
         ", CASE WHEN k % 10 = 0 THEN NULL ELSE k END" + from;
}

std::string TargetRows(const Case& c, const std::string& source, const std::string& table) {
  return "INSERT INTO " + table + " SELECT s.k, " + c.targetName + ", s.amount, s.stamp, s.maybe FROM " + source +
         " s WHERE " + c.targetFilter;
}

// The native comparison: rows only in one side, both ways, and differing rows.
const char* kNativeCompare[] = {
    "SELECT count(*) FROM (SELECT k FROM src EXCEPT SELECT k FROM dst) x",
    "SELECT count(*) FROM (SELECT k FROM dst EXCEPT SELECT k FROM src) x",
    "SELECT count(*) FROM src s JOIN dst t ON t.k = s.k WHERE t.name <> s.name OR t.amount <> s.amount OR "
    "t.stamp <> s.stamp OR (t.maybe IS NULL) <> (s.maybe IS NULL) OR t.maybe <> s.maybe",
};
const char* kNativeTransfer[] = {
    "UPDATE dst SET name = s.name, amount = s.amount, stamp = s.stamp, maybe = s.maybe FROM src s WHERE dst.k = s.k "
    "AND (dst.name <> s.name OR dst.amount <> s.amount)",
    "INSERT INTO dst SELECT * FROM src s WHERE NOT EXISTS (SELECT 1 FROM dst t WHERE t.k = s.k)",
};

bool SqliteNative(const std::string& file, bool transfer) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  bool ok = true;
  if (transfer) {
    Sql(db, "BEGIN");
    for (const char* sql : kNativeTransfer) ok = ok && Sql(db, sql);
    Sql(db, "ROLLBACK");
  } else {
    for (const char* sql : kNativeCompare) ok = ok && Sql(db, sql);
  }
  sqlite3_close(db);
  return ok;
}

std::shared_ptr<ado::Connection> Pg() {
  auto connection = ado::Connection::Create();
  connection->Open("DSN=" + *Env("FD_TEST_PG_DSN") + ";UID=" + *Env("FD_TEST_DB_USER") +
                   ";PWD=" + *Env("FD_TEST_DB_PASSWORD"));
  return connection;
}

bool PgNative(const std::string& src, const std::string& dst, bool transfer) {
  auto pg = Pg();
  auto named = [&](std::string sql) {
    for (const auto& [from, to] : {std::pair{std::string("src"), src}, std::pair{std::string("dst"), dst}}) {
      for (size_t at = sql.find(from); at != std::string::npos; at = sql.find(from, at + to.size())) {
        sql.replace(at, from.size(), to);
      }
    }
    return sql;
  };
  if (transfer) {
    pg->BeginTrans();
    for (const char* sql : kNativeTransfer) pg->Execute(named(sql));
    pg->RollbackTrans();
  } else {
    for (const char* sql : kNativeCompare) pg->Execute(named(sql));
  }
  return true;
}

std::shared_ptr<fdk::DbFerry> Ferry(const std::string& folder) {
  setenv("FERRYDESK_HOME", folder.c_str(), 1);
  return std::make_shared<fdk::DbFerry>();
}

void AddAliases(fdk::DbFerry& ferry, const std::string& folder, bool pg) {
  ferry.AddDbAlias("a", folder + "a.db");
  ferry.AddDbAlias("b", folder + "b.db");
  if (pg) {
    ferry.AddDbAlias("pga", "", *Env("FD_TEST_PG_DSN"), *Env("FD_TEST_DB_USER"), *Env("FD_TEST_DB_PASSWORD"));
    ferry.AddDbAlias("pgb", "", *Env("FD_TEST_PG_DSN"), *Env("FD_TEST_DB_USER"), *Env("FD_TEST_DB_PASSWORD"));
  }
}

// MergeCompare with CompareData's sets over every row.
bool Merge(const std::string& folder, bool pg, const std::string& pgSource, const std::string& pgTarget) {
  auto ferry = Ferry(folder);
  AddAliases(*ferry, folder, pg);
  std::string source = (pg ? "[pga]." + pgSource : std::string("[a].src")) + kSpecColumns;
  std::string target = (pg ? "[pgb]." + pgTarget : std::string("[b].dst")) + kSpecColumns;
  fdk::SpecPair pair = fdk::ParseTableInfo(*ferry, source, target);
  fdk::DropWorkTables(*ferry);
  fdk::MergeCompare(*ferry, pair, fdk::TaskTypeToMask(448));
  fdk::DropWorkTables(*ferry);
  return true;
}

// Ten calls whose filters cut the key range into tenths.
bool Interface(const std::string& folder, long rows, bool toPg, const std::string& pgTarget, bool transfer) {
  auto ferry = Ferry(folder);
  AddAliases(*ferry, folder, toPg);
  const long tenth = (rows + 9) / 10;
  for (long from = 1; from <= rows; from += tenth) {
    const std::string filter =
        " on k between " + std::to_string(from) + " and " + std::to_string(std::min(rows, from + tenth - 1));
    const std::string source = std::string("[a].src") + kSpecColumns + filter;
    const std::string target = (toPg ? "[pgb]." + pgTarget : std::string("[b].dst")) + kSpecColumns + filter;
    if (transfer) {
      int32_t taskType = 3, u = 0, i = 0, d = 0;
      ferry->TransferData(source, target, taskType, u, i, d);
    } else {
      ferry->CompareData(source, target);
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  long rows = 1000000;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--rows") == 0) rows = std::atol(argv[i + 1]);
  }
  const bool pg = Env("FD_TEST_PG_DSN") && Env("FD_TEST_DB_USER") && Env("FD_TEST_DB_PASSWORD");
  const std::string folder = bench::MakeProgramFolder("fd_bench_sync_");
  if (folder.empty()) return 1;
  const fs::path home = folder;
  const std::string pgSource = "fd_bench_sync_src_" + std::to_string(getpid());
  const std::string pgTarget = "fd_bench_sync_dst_" + std::to_string(getpid());
  std::printf("%ld rows a side%s\n", rows, pg ? "" : " (no PostgreSQL server: its runs are left out)");
  for (const Case& c : kCases) {
    std::printf("\n%s\n", c.name);
    // One file with both tables for the native runs, one file a side for ours.
    fs::remove(folder + "both.db");
    fs::remove(folder + "a.db");
    fs::remove(folder + "b.db");
    sqlite3* db = nullptr;
    sqlite3_open((folder + "both.db").c_str(), &db);
    Sql(db, std::string("CREATE TABLE src (") + kColumns + ")");
    Sql(db, std::string("CREATE TABLE dst (") + kColumns + ")");
    Sql(db, SourceRows(rows, "src", true));
    Sql(db, TargetRows(c, "src", "dst"));
    Sql(db, "ATTACH '" + folder + "a.db' AS a");
    Sql(db, "ATTACH '" + folder + "b.db' AS b");
    Sql(db, std::string("CREATE TABLE a.src (") + kColumns + ")");
    Sql(db, std::string("CREATE TABLE b.dst (") + kColumns + ")");
    Sql(db, "INSERT INTO a.src SELECT * FROM main.src");
    Sql(db, "INSERT INTO b.dst SELECT * FROM main.dst");
    sqlite3_close(db);
    if (pg) {
      InChild([&] {
        auto connection = Pg();
        for (const std::string& table : {pgSource, pgTarget}) {
          connection->Execute("DROP TABLE IF EXISTS " + table);
          connection->Execute("CREATE TABLE " + table + " (" + kColumns + ")");
        }
        connection->Execute(SourceRows(rows, pgSource, false));
        connection->Execute(TargetRows(c, pgSource, pgTarget));
        connection->Execute("ANALYZE " + pgSource);
        connection->Execute("ANALYZE " + pgTarget);
        return true;
      });
    }

    const Run nativeCompare = InChild([&] { return SqliteNative(folder + "both.db", false); });
    Print("native compare, one SQLite file (EXCEPT, JOIN)", rows, nativeCompare);
    Print("MergeCompare SQLite file <-> SQLite file", rows, InChild([&] { return Merge(folder, false, {}, {}); }),
          &nativeCompare);
    Run pgCompare;
    if (pg) {
      pgCompare = InChild([&] { return PgNative(pgSource, pgTarget, false); });
      Print("native compare, PostgreSQL (EXCEPT, JOIN)", rows, pgCompare);
      Print("MergeCompare PostgreSQL <-> PostgreSQL", rows,
            InChild([&] { return Merge(folder, true, pgSource, pgTarget); }), &pgCompare);
    }
    Print("CompareData SQLite -> SQLite, ten calls", rows,
          InChild([&] { return Interface(folder, rows, false, {}, false); }), &nativeCompare);
    const Run nativeTransfer = InChild([&] { return SqliteNative(folder + "both.db", true); });
    Print("native transfer, one SQLite file (UPDATE FROM, INSERT)", rows, nativeTransfer);
    Print("TransferData 3 SQLite -> SQLite, ten calls", rows,
          InChild([&] { return Interface(folder, rows, false, {}, true); }), &nativeTransfer);
    if (pg) {
      Print("CompareData SQLite -> PostgreSQL, ten calls", rows,
            InChild([&] { return Interface(folder, rows, true, pgTarget, false); }), &pgCompare);
      const Run pgTransfer = InChild([&] { return PgNative(pgSource, pgTarget, true); });
      Print("native transfer, PostgreSQL (UPDATE FROM, INSERT)", rows, pgTransfer);
      Print("TransferData 3 SQLite -> PostgreSQL, ten calls", rows,
            InChild([&] { return Interface(folder, rows, true, pgTarget, true); }), &pgTransfer);
    }
    // One call over every row is refused by the job-size rule.
    InChild([&] {
      auto ferry = Ferry(folder);
      AddAliases(*ferry, folder, false);
      try {
        ferry->CompareData(std::string("[a].src") + kSpecColumns, std::string("[b].dst") + kSpecColumns);
        std::printf("one CompareData over every row: ran\n");
      } catch (const fdk::Error& e) {
        std::printf("one CompareData over every row: %s\n", e.description().c_str());
      }
      return true;
    });
  }
  if (pg) {
    InChild([&] {
      auto connection = Pg();
      connection->Execute("DROP TABLE IF EXISTS " + pgSource);
      connection->Execute("DROP TABLE IF EXISTS " + pgTarget);
      return true;
    });
  }
  fs::remove_all(home);
  return 0;
}
