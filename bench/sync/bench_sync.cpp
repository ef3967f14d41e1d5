// Times the merge comparison and the data services on keyed tables (an
// integer key, a 40-character text, a double, a timestamp and a nullable
// integer), N rows a side (default 1,000,000), in three cases: identical,
// 1% changed and 1% new, spread over the key range; each against the SQL a
// user would write for the same pair, run by the sqlite3 shell or psql. Both
// sides' results are counted and must agree.
//
// The changed case runs again at --memory-rows (default five times the rows;
// 0 skips it), ours alone, for the peak memory against the first run's.
//
//   bench_sync [--rows N] [--runs N] [--case NAME-PART] [--only PAIR-NAME-PART] [--memory-rows N]
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ado/recordset.h"
#include "bench/common.h"
#include "bench/compare.h"
#include "bench/program_folder.h"
#include "fdk/facade/db_ferry.h"
#include "fdk/sync/merge_comparison.h"
#include "fdk/sync/specification_pair.h"
#include "fdk/sync/work_tables.h"
#include "vb/collection.h"
#include "vb/error.h"

namespace fs = std::filesystem;
using bench::Env;
using bench::Result;
using bench::Sql;

namespace {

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

// Replaces every "src" and "dst" of a statement by the tables' names.
std::string Named(std::string sql, const std::string& src, const std::string& dst) {
  for (const auto& [from, to] : {std::pair{std::string("src"), src}, std::pair{std::string("dst"), dst}}) {
    for (size_t at = sql.find(from); at != std::string::npos; at = sql.find(from, at + to.size())) {
      sql.replace(at, from.size(), to);
    }
  }
  return sql;
}

// The peer's comparison: the rows of each side the other lacks as they are
// (missing keys and differing values alike), two EXCEPT queries.
const char* kExceptBothWays[] = {
    "SELECT count(*) FROM (SELECT * FROM src EXCEPT SELECT * FROM dst) x",
    "SELECT count(*) FROM (SELECT * FROM dst EXCEPT SELECT * FROM src) x",
};
// The peer's keyed transfer: the source rows the target lacks as they are,
// inserted or updated by key; its count is the rows written.
constexpr const char* kUpsert =
    "INSERT INTO dst SELECT * FROM (SELECT * FROM src EXCEPT SELECT * FROM dst) x WHERE true ON CONFLICT (k) DO "
    "UPDATE SET name = excluded.name, amount = excluded.amount, stamp = excluded.stamp, maybe = excluded.maybe";

std::string ExceptCounts(long sourceRows, long targetRows) {
  return "source rows not in the target " + std::to_string(sourceRows) + ", target rows not in the source " +
         std::to_string(targetRows);
}

std::string Written(long rows) { return std::to_string(rows) + " rows written"; }

// Two counts printed one a line.
std::optional<Result> PrintedExceptCounts(const std::optional<std::string>& out) {
  if (!out) return std::nullopt;
  const size_t line = out->find('\n');
  if (line == std::string::npos) return std::nullopt;
  return Result{ExceptCounts(std::atol(out->c_str()), std::atol(out->c_str() + line + 1))};
}

std::optional<Result> PrintedWritten(const std::optional<std::string>& out) {
  if (!out) return std::nullopt;
  return Result{Written(std::atol(bench::Trimmed(*out).c_str()))};
}

// The aliases a run names: the SQLite files always, the server's only when
// one side is on it, so that a SQLite run times no more.
std::shared_ptr<fdk::DbFerry> Ferry(const std::string& folder, const std::string& source, const std::string& target) {
  const bool pg = source.rfind("[pg", 0) == 0 || target.rfind("[pg", 0) == 0;
  auto ferry = std::make_shared<fdk::DbFerry>();
  ferry->AddDbAlias("a", folder + "a.db");
  ferry->AddDbAlias("b", folder + "b.db");
  if (pg) {
    ferry->AddDbAlias("pga", "", *Env("FD_TEST_PG_DSN"), *Env("FD_TEST_DB_USER"), *Env("FD_TEST_DB_PASSWORD"));
    ferry->AddDbAlias("pgb", "", *Env("FD_TEST_PG_DSN"), *Env("FD_TEST_DB_USER"), *Env("FD_TEST_DB_PASSWORD"));
  }
  return ferry;
}

// MergeCompare with CompareData's sets over every row; counted as the
// peer's EXCEPT queries count: missing keys plus differing rows.
std::optional<Result> Merge(const std::string& folder, const std::string& source, const std::string& target) {
  auto ferry = Ferry(folder, source, target);
  std::string sourceSpec = source + kSpecColumns, targetSpec = target + kSpecColumns;
  fdk::SpecPair pair = fdk::ParseTableInfo(*ferry, sourceSpec, targetSpec);
  fdk::DropWorkTables(*ferry);
  const int32_t mask = fdk::TaskTypeToMask(448);
  fdk::MergeCompare(*ferry, pair, mask);
  const fdk::WorkTableCounts counts = fdk::CountWorkTables(*ferry, mask);
  fdk::DropWorkTables(*ferry);
  return Result{ExceptCounts(counts.sourceOnly + counts.differing, counts.targetOnly + counts.differing)};
}

// The rows of a CompareData item: a recordset's count, a text's none.
long ItemRows(const vb::Collection& items, int32_t index) {
  if (index > items.Count()) return 0;
  const vb::Variant& item = items.Item(vb::Variant(index));
  if (!item.isObject()) return 0;
  auto rs = item.objectAs<ado::Recordset>();
  return rs ? rs->RecordCount() : 0;
}

// Calls whose filters cut the key range into equal parts (the job-size rule
// refuses one call over every row once both sides hold more than 100,000).
std::optional<Result> Calls(const std::string& folder, long rows, long calls, const std::string& source,
                            const std::string& target, bool transfer) {
  auto ferry = Ferry(folder, source, target);
  const long tenth = (rows + calls - 1) / calls;
  long first = 0, second = 0;
  for (long from = 1; from <= rows; from += tenth) {
    const std::string filter =
        " on k between " + std::to_string(from) + " and " + std::to_string(std::min(rows, from + tenth - 1));
    if (transfer) {
      int32_t taskType = 3, updated = 0, inserted = 0, deleted = 0;
      ferry->TransferData(source + kSpecColumns + filter, target + kSpecColumns + filter, taskType, updated, inserted,
                          deleted);
      first += updated + inserted;
    } else {
      auto items = ferry->CompareData(source + kSpecColumns + filter, target + kSpecColumns + filter);
      first += ItemRows(*items, 1) + ItemRows(*items, 3);
      second += ItemRows(*items, 2) + ItemRows(*items, 4);
    }
  }
  return Result{transfer ? Written(first) : ExceptCounts(first, second)};
}

std::optional<std::string> SqliteShell(const std::string& file, const std::vector<std::string>& statements) {
  std::vector<std::string> argv{"sqlite3", file};
  argv.insert(argv.end(), statements.begin(), statements.end());
  return bench::Output(argv);
}

}  // namespace

int main(int argc, char** argv) {
  long rows = 1000000;
  long memoryRows = -1;
  int runs = 3;
  std::string only, pairs;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--rows") == 0) rows = std::atol(argv[i + 1]);
    else if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
    else if (std::strcmp(argv[i], "--memory-rows") == 0) memoryRows = std::atol(argv[i + 1]);
    else if (std::strcmp(argv[i], "--case") == 0) only = argv[i + 1];
    else if (std::strcmp(argv[i], "--only") == 0) pairs = argv[i + 1];
  }
  if (memoryRows < 0) memoryRows = 5 * rows;
  if (!Env("FD_TEST_PG_DSN") || !Env("FD_TEST_DB_USER") || !Env("FD_TEST_DB_PASSWORD")) {
    std::fprintf(stderr, "bench_sync needs the fixture servers: run it through scripts/bench sync\n");
    return 2;
  }
  const std::string folder = bench::MakeProgramFolder("fd_bench_sync_");
  if (folder.empty()) return 1;
  const fs::path home = folder;
  const std::string suffix = std::to_string(getpid());
  const std::string pgSource = "fdbench_sync_src_" + suffix, pgTarget = "fdbench_sync_dst_" + suffix;
  const std::string pgPristine = "fdbench_sync_dst0_" + suffix;
  const std::string csv = folder + "src.csv";
  std::printf("bench_sync: %ld rows a side, %d alternating round(s)\n", rows, runs);
  std::printf(
      "Peers: the sqlite3 shell over one file holding both tables, psql on the server; each run a process\n"
      "of its own, connections included. Ratio: our time / the peer's. Compare peers count the rows of\n"
      "two EXCEPT queries; transfer peers run INSERT ... SELECT ... EXCEPT ... ON CONFLICT (from SQLite:\n"
      "after the sqlite3 shell's CSV export and psql's \\copy into a staging table, both timed).\n");
  bench::Comparison compare(runs);
  const std::string table = std::string(" (") + kColumns + ")";
  auto resetPg = [&] {
    bench::Psql({"SET client_min_messages = warning", "DROP TABLE IF EXISTS " + pgTarget,
                 "CREATE TABLE " + pgTarget + table, "INSERT INTO " + pgTarget + " SELECT * FROM " + pgPristine,
                 "VACUUM (ANALYZE) " + pgTarget});
  };
  auto resetSqlite = [&] {
    fs::copy_file(folder + "both0.db", folder + "both.db", fs::copy_options::overwrite_existing);
    fs::copy_file(folder + "b0.db", folder + "b.db", fs::copy_options::overwrite_existing);
  };
  // One file with both tables for the sqlite3 shell, one file a side for
  // ours, the server's tables, and untouched copies of both targets for the
  // transfers.
  auto makeTables = [&](const Case& c, long n) {
    for (const char* name : {"both.db", "both0.db", "a.db", "b.db", "b0.db"}) fs::remove(folder + name);
    sqlite3* db = nullptr;
    sqlite3_open((folder + "both0.db").c_str(), &db);
    bool made =
        Sql(db, std::string("CREATE TABLE src (") + kColumns + ")") &&
        Sql(db, std::string("CREATE TABLE dst (") + kColumns + ")") && Sql(db, SourceRows(n, "src", true)) &&
        Sql(db, TargetRows(c, "src", "dst")) && Sql(db, "ATTACH '" + folder + "a.db' AS a") &&
        Sql(db, "ATTACH '" + folder + "b0.db' AS b") && Sql(db, std::string("CREATE TABLE a.src (") + kColumns + ")") &&
        Sql(db, std::string("CREATE TABLE b.dst (") + kColumns + ")") &&
        Sql(db, "INSERT INTO a.src SELECT * FROM main.src") && Sql(db, "INSERT INTO b.dst SELECT * FROM main.dst");
    sqlite3_close(db);
    fs::copy_file(folder + "both0.db", folder + "both.db");
    fs::copy_file(folder + "b0.db", folder + "b.db");
    made = made && bench::Psql({"SET client_min_messages = warning", "DROP TABLE IF EXISTS " + pgSource,
                                "DROP TABLE IF EXISTS " + pgPristine, "CREATE TABLE " + pgSource + table,
                                "CREATE TABLE " + pgPristine + table, SourceRows(n, pgSource, false),
                                TargetRows(c, pgSource, pgPristine), "VACUUM (ANALYZE) " + pgSource});
    resetPg();
    return made;
  };
  // Our peak memory in each pair of the changed case, for the memory check.
  std::map<std::string, long> peaks;
  for (const Case& c : kCases) {
    if (!only.empty() && std::string(c.name).find(only) == std::string::npos) continue;
    const bool made = makeTables(c, rows);
    std::printf("\n%s (%s)\n", c.name, bench::Load().c_str());
    if (!made) {
      std::printf("cannot make the tables\n");
      compare.Fail();
      continue;
    }
    bench::Comparison::Header();
    // --only: the pairs whose name holds the text.
    auto pair = [&](const std::string& name, const bench::Work& ours, const bench::Work& peer,
                    const std::function<void()>& reset = {}) {
      if (!pairs.empty() && name.find(pairs) == std::string::npos) return;
      const long peak = compare.Pair(name, ours, peer, reset);
      if (&c == &kCases[1]) peaks[name] = peak;
    };
    std::vector<std::string> sqliteExcept(std::begin(kExceptBothWays), std::end(kExceptBothWays));
    std::vector<std::string> pgExcept;
    for (const char* sql : kExceptBothWays) pgExcept.push_back(Named(sql, pgSource, pgTarget));
    auto sqliteCompare = [&] { return PrintedExceptCounts(SqliteShell(folder + "both.db", sqliteExcept)); };
    auto pgCompare = [&] { return PrintedExceptCounts(bench::Psql(pgExcept)); };

    pair(
        "MergeCompare SQLite <-> SQLite / two EXCEPT", [&] { return Merge(folder, "[a].src", "[b].dst"); },
        sqliteCompare);
    pair(
        "MergeCompare PG <-> PG / two EXCEPT", [&] { return Merge(folder, "[pga]." + pgSource, "[pgb]." + pgTarget); },
        pgCompare);
    pair(
        "CompareData SQLite -> SQLite, ten calls / two EXCEPT",
        [&] { return Calls(folder, rows, 10, "[a].src", "[b].dst", false); }, sqliteCompare);
    pair(
        "CompareData PG -> PG, ten calls / two EXCEPT",
        [&] { return Calls(folder, rows, 10, "[pga]." + pgSource, "[pgb]." + pgTarget, false); }, pgCompare);
    pair(
        "TransferData 3 SQLite -> SQLite, ten calls / upsert",
        [&] { return Calls(folder, rows, 10, "[a].src", "[b].dst", true); },
        [&] {
          return PrintedWritten(SqliteShell(folder + "both.db", {kUpsert, "SELECT changes()"}));
        },
        resetSqlite);
    pair(
        "TransferData 3 PG -> PG, ten calls / upsert",
        [&] { return Calls(folder, rows, 10, "[pga]." + pgSource, "[pgb]." + pgTarget, true); },
        [&] {
          return PrintedWritten(bench::Psql(
              {"WITH w AS (" + Named(kUpsert, pgSource, pgTarget) + " RETURNING 1) SELECT count(*) FROM w"}));
        },
        resetPg);
    pair(
        "TransferData 3 SQLite -> PG, ten calls / CSV, \\copy, upsert",
        [&] { return Calls(folder, rows, 10, "[a].src", "[pgb]." + pgTarget, true); },
        [&]() -> std::optional<Result> {
          if (!bench::Run({"sqlite3", "-csv", folder + "a.db", ".once " + csv, "SELECT * FROM src"}))
            return std::nullopt;
          return PrintedWritten(bench::Psql(
              {"CREATE TEMP TABLE staging (LIKE " + pgTarget + ")",
               "\\copy staging from '" + csv + "' with (format csv)",
               "WITH w AS (" + Named(kUpsert, "staging", pgTarget) + " RETURNING 1) SELECT count(*) FROM w"}));
        },
        resetPg);
    // One call over every row is refused by the job-size rule.
    compare.Alone("one CompareData over every row", [&]() -> std::optional<Result> {
      auto ferry = Ferry(folder, "[a]", "[b]");
      try {
        ferry->CompareData(std::string("[a].src") + kSpecColumns, std::string("[b].dst") + kSpecColumns);
        return Result{"ran"};
      } catch (const fdk::Error& e) {
        return Result{e.description()};
      }
    });
  }
  if (memoryRows > rows && !peaks.empty()) {
    // The changed case again at more rows, ours alone, each call as large as
    // the job-size rule lets it be.
    std::printf("\n%s at %ld rows, memory (%s)\n", kCases[1].name, memoryRows, bench::Load().c_str());
    if (!makeTables(kCases[1], memoryRows)) {
      std::printf("cannot make the tables\n");
      compare.Fail();
    }
    const long calls = std::max(10L, (memoryRows + 99999) / 100000);
    const std::string differing = ExceptCounts(memoryRows / 100, memoryRows / 100);
    const std::string written = Written(memoryRows / 100);
    struct Large {
      std::string name;
      bench::Work work;
      std::string expected;
      std::function<void()> reset;
    };
    const std::vector<Large> large = {
        {"MergeCompare SQLite <-> SQLite / two EXCEPT",
         [&] { return Merge(folder, "[a].src", "[b].dst"); },
         differing,
         {}},
        {"MergeCompare PG <-> PG / two EXCEPT",
         [&] { return Merge(folder, "[pga]." + pgSource, "[pgb]." + pgTarget); },
         differing,
         {}},
        {"TransferData 3 SQLite -> SQLite, ten calls / upsert",
         [&] { return Calls(folder, memoryRows, calls, "[a].src", "[b].dst", true); }, written, resetSqlite},
        {"TransferData 3 PG -> PG, ten calls / upsert",
         [&] { return Calls(folder, memoryRows, calls, "[pga]." + pgSource, "[pgb]." + pgTarget, true); }, written,
         resetPg},
        {"TransferData 3 SQLite -> PG, ten calls / CSV, \\copy, upsert",
         [&] { return Calls(folder, memoryRows, calls, "[a].src", "[pgb]." + pgTarget, true); }, written, resetPg},
    };
    std::vector<std::pair<std::string, long>> largePeaks;
    for (const Large& pair : large) {
      if (!peaks.count(pair.name)) continue;
      if (pair.reset) pair.reset();
      std::string shown = pair.name.substr(0, pair.name.find(" / "));
      if (const size_t ten = shown.find("ten calls"); ten != std::string::npos) {
        shown.replace(ten, 3, std::to_string(calls));
      }
      largePeaks.emplace_back(pair.name, compare.Alone(shown, pair.work, pair.expected).peakKb);
    }
    std::printf("\npeak memory at %ld rows against %ld rows (flat: within 10%%):\n", memoryRows, rows);
    for (const auto& [name, peak] : largePeaks) {
      const long small = peaks[name];
      if (small <= 0 || peak <= 0) continue;
      const double ratio = static_cast<double>(peak) / static_cast<double>(small);
      std::printf("  %-66s %.2f x (%ld KiB against %ld KiB)%s\n",
                  name.substr(0, name.find(", ten calls")).substr(0, name.find(" / ")).c_str(), ratio, peak, small,
                  ratio <= 1.10 ? "" : "  NOT FLAT");
    }
  }
  bench::Psql({"SET client_min_messages = warning", "DROP TABLE IF EXISTS " + pgSource,
               "DROP TABLE IF EXISTS " + pgTarget, "DROP TABLE IF EXISTS " + pgPristine});
  fs::remove_all(home);
  return compare.Ok() ? 0 : 1;
}
