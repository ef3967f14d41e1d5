// Times a validation of N rows (default 200,000) of a SQLite-file alias
// against eight conditions, Unique( on two columns and Inside( against a
// 10,000-row lookup in a second file, through DbFerry::Validate, against
// the same checks as one plain SQLite query read to the end through the
// sqlite3 API (the set rules as GROUP BY and EXISTS), in the same run.
//
//   bench_validation [--rows N] [--runs N]
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "ado/recordset.h"
#include "bench/common.h"
#include "bench/program_folder.h"
#include "fdk/facade/db_ferry.h"
#include "fdk/foundation/program_folder.h"
#include "fdk/sync/udf_validation.h"
#include "fdk/sync/validation.h"
#include "vb/error.h"

namespace fs = std::filesystem;
using bench::Sql;

namespace {

// Uses the steady clock, so a change of the system time during a run cannot bend the result. An
// exception from work passes straight through and no time is returned.
double Seconds(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Takes the shortest run, the one least disturbed by other load. work is called runs times, so it
// must overwrite its results, not add to them. With runs at 0 the starting 1e300 would come back,
// which is why main raises the count to at least 1.
double Best(int runs, const std::function<void()>& work) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) best = std::min(best, Seconds(work));
  return best;
}

// ru_maxrss is the high-water mark of the whole process, in kilobytes on Linux. It never falls, so
// a reading also covers everything that ran earlier, and the order of the measurements matters.
long PeakKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The order and number of entries count: main takes kRules.back() as the Inside( rule, and its
// plain loop reads ten result columns of kPlain, one per entry here.
const std::vector<std::string> kRules = {
    "X > 0",
    "NAME <> \"O'Neil\"",
    "BORN >= #1/1/1990#",
    "A / B >= 0.5",
    "T1 + T2 <> \"ab\"",
    "X Mod 7 <> 3",
    "NAME Like \"n*\"",
    "Len(T1) < 8",
    "Unique(P, N)",
    "Inside(C, T1, \"SELECT code, grp FROM [look].LK\")",
};

// The same checks in SQLite's own terms; one row per validated row.
const char* kPlain =
    "WITH dup AS (SELECT P, N FROM V GROUP BY P, N HAVING COUNT(*) > 1) "
    "SELECT v.K, v.X > 0, v.NAME <> 'O''Neil', v.BORN >= '1990-01-01 00:00:00', v.A * 1.0 / v.B >= 0.5, "
    "v.T1 || v.T2 <> 'ab', v.X % 7 <> 3, v.NAME LIKE 'n%', length(v.T1) < 8, "
    "NOT EXISTS (SELECT 1 FROM dup d WHERE d.P = v.P AND d.N = v.N), "
    "EXISTS (SELECT 1 FROM look.LK l WHERE l.code = v.C AND l.grp = v.T1) FROM V v";

// Four of the conditions as user functions, inline, and in SQLite's terms.
const std::vector<std::string> kFunctionRules = {"PosX(X)", "Ratio(A, B)", "Named(NAME)", "Short(T1)"};
// Entry for entry the same checks as kFunctionRules, the bodies in kFunctions and the columns of
// kPlainFour. UserFunctionPart has the count 4 written into its loop and its rates, so a fifth
// condition means changing all of these.
const std::vector<std::string> kInlineRules = {"X > 0", "A / B >= 0.5", "NAME Like \"n*\"", "Len(T1) < 8"};
const char* kFunctions =
    "INSERT INTO USER_FUNCTION (FUNCTION_NAME, PARAMETERS, RESULT_KIND, BODY) VALUES "
    "('PosX', 'x', 'boolean', 'x > 0'), ('Ratio', 'a, b', 'boolean', 'a / b >= 0.5'), "
    "('Named', 's', 'boolean', 's Like \"n*\"'), ('Short', 't', 'boolean', 'Len(t) < 8')";
// The factor 1.0 forces a real division. Row 1 has A = 1 and B = 2: as integers SQLite would give
// 0 and fail the row, while 0.5 >= 0.5 passes it.
const char* kPlainFour = "SELECT K, X > 0, A * 1.0 / B >= 0.5, NAME LIKE 'n%', length(T1) < 8 FROM V";

// One run each: Validate2 with the user functions, Validate with the same
// conditions inline, the plain query.
void UserFunctionPart(fdk::DbFerry& ferry, const std::string& data, long rows) {
  {
    // The functions must be stored before Validate2 runs, since its rules call them by name. The
    // connection is closed again before any timing starts.
    sqlite3* db = nullptr;
    sqlite3_open(fdk::UserFunDbPath().c_str(), &db);
    Sql(db, kFunctions);
    sqlite3_close(db);
  }
  long failing2 = 0, failingInline = 0, plainBroken = 0;
  const double withFunctions = Seconds([&] {
    std::string source = "[data].V", keys = "K", log;
    std::vector<std::string> rules = kFunctionRules;
    auto rs = ferry.Validate2(source, keys, rules, log);
    // -1 marks a call that gave no recordset, so it cannot be mistaken for a run with no failing
    // rows.
    failing2 = rs ? rs->RecordCount() : -1;
  });
  const double inlined = Seconds([&] {
    std::string keys = "K", log;
    std::vector<std::string> rules = kInlineRules, messages(kInlineRules.size(), "broken");
    auto rs = ferry.Validate("[data].V", keys, rules, messages, log);
    failingInline = rs ? rs->RecordCount() : -1;
  });
  const double plain = Seconds([&] {
    sqlite3* db = nullptr;
    sqlite3_open_v2(data.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, kPlainFour, -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
      bool any = false;
      // Column 0 is the key; 1 to 4 are the conditions. A NULL outcome reads as 0 and so counts as
      // broken, and a row breaking several conditions is still counted once.
      for (int c = 1; c <= 4; ++c) any = any || sqlite3_column_int(st, c) == 0;
      plainBroken += any;
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
  });
  // All three ways are rated on the same rows x 4 evaluations, so their rates differ by time
  // alone.
  const double evaluations = static_cast<double>(rows) * 4;
  std::printf("\nFour conditions, one run each:\n");
  for (const auto& [name, seconds, failing] : {std::tuple{"Validate2 (user functions)", withFunctions, failing2},
                                               std::tuple{"Validate (the same inline)", inlined, failingInline},
                                               std::tuple{"plain SQLite query", plain, plainBroken}})
    std::printf("%-34s %10.3f s  %12.0f rule evaluations/s  %8ld failing rows\n", name, seconds, evaluations / seconds,
                failing);
  std::printf("Validate2 / Validate: %.1f times the time; Validate2 / plain query: %.1f\n", withFunctions / inlined,
              withFunctions / plain);
}

}  // namespace

int main(int argc, char** argv) {
  long rows = 200000;
  int runs = 3;
  // Options come in pairs of name and value. A last option without a value is left out by the i +
  // 1 bound, and an unknown name is skipped together with its value.
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--rows") == 0) rows = std::atol(argv[i + 1]);
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
  }
  const std::string folder = bench::MakeProgramFolder("fd_bench_validation_");
  if (folder.empty()) return 1;
  const fs::path home = folder;
  // The names are appended directly, so folder has to end in a path separator; otherwise the files
  // would lie beside the folder and remove_all would not reach them.
  const std::string data = folder + "data.db", look = folder + "look.db";
  {
    sqlite3* db = nullptr;
    sqlite3_open(data.c_str(), &db);
    // COLLATE NOCASE makes SQLite's own =, <> and GROUP BY on these columns ignore case, which the
    // plain query relies on without saying so in its text.
    Sql(db,
        "CREATE TABLE V (K INTEGER, NAME VARCHAR(20) COLLATE NOCASE, BORN DATETIME, X INTEGER, A INTEGER, B INTEGER, "
        "T1 VARCHAR(10) COLLATE NOCASE, T2 VARCHAR(10) COLLATE NOCASE, P VARCHAR(10) COLLATE NOCASE, N INTEGER, "
        "C INTEGER)");
    // Row 7, for example, becomes 'name 7', 1987-08-01, X 7, A 7, B 3, 'g7', 't', 'p3', N 1, C 7.
    // Two neighbouring rows share a P but differ in N, so Unique( finds no duplicates. C runs to
    // 11999 while the lookup codes end at 9999, so Inside( fails for rows whose C is 10000 or
    // more.
    Sql(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(rows) +
                ") INSERT INTO V SELECT i, 'name ' || i, printf('%04d-%02d-01 00:00:00', 1980 + i % 40, 1 + i % 12), "
                "i % 1000, i % 10, 1 + i % 5, 'g' || (i % 50), 't', 'p' || (i / 2), i % 3, i % 12000 FROM n");
    sqlite3_close(db);
    sqlite3_open(look.c_str(), &db);
    Sql(db, "CREATE TABLE LK (code INTEGER, grp VARCHAR(10) COLLATE NOCASE)");
    // grp follows code by the same modulo 50 as T1 follows the row number. As 12000 is a multiple
    // of 50, a row whose C is a known code also has the matching grp.
    Sql(db,
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 9999) "
        "INSERT INTO LK SELECT i, 'g' || (i % 50) FROM n");
    // Lets the EXISTS of the plain query probe by code and grp instead of scanning 10,000 lookup
    // rows for a row of V.
    Sql(db, "CREATE INDEX LK_code ON LK (code, grp)");
    sqlite3_close(db);
  }
  const double evaluations = static_cast<double>(rows) * static_cast<double>(kRules.size());
  std::printf("%ld rows, %zu rules (8 conditions, Unique( on two columns, Inside( against 10,000 rows), best of %d\n\n",
              rows, kRules.size(), runs);

  // The plain query first: its peak is the process's before the validation's.
  long plainRows = 0, plainBroken = 0;
  // Opening, attaching and preparing are timed too. The counts are gathered in locals and copied
  // out at the end, so repeated runs do not add up.
  const double plain = Best(runs, [&] {
    sqlite3* db = nullptr;
    sqlite3_open_v2(data.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    Sql(db, "ATTACH '" + look + "' AS look");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, kPlain, -1, &st, nullptr);
    long n = 0, broken = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      ++n;
      bool any = false;
      for (int c = 1; c <= 10; ++c) any = any || sqlite3_column_int(st, c) == 0;
      broken += any;
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    plainRows = n;
    plainBroken = broken;
  });
  // Has to be read before DbFerry is created, or the library's memory would be in the plain
  // query's figure.
  const long plainPeak = PeakKb();

  long failing = 0;
  int status = 0;
  double validation = 0;
  try {
    auto ferry = std::make_shared<fdk::DbFerry>();
    // The alias names are the ones the rules and the source write in brackets, [data] and [look].
    ferry->AddDbAlias("data", data);
    ferry->AddDbAlias("look", look);
    validation = Best(runs, [&] {
      std::string keys = "K", log;
      // Fresh copies for every run, with one message per rule in the same order.
      std::vector<std::string> rules = kRules, messages(kRules.size(), "broken");
      auto rs = ferry->Validate("[data].V", keys, rules, messages, log);
      failing = rs ? rs->RecordCount() : -1;
    });
    // Inside( alone: the index against a Filter over the lookup rows per row
    // (the Filter on a sample, as it grows with rows x lookup rows).
    fdk::CompiledRule rule;
    fdk::InitCompiledRule(rule);
    // The compiled rule is shared by the two loops below, so it is closed after both are done.
    fdk::CompileSetRule(*ferry, kRules.back(), "Inside(", rule, "[data].V");
    auto sample = ferry->SQLRead("SELECT C, T1 FROM [data].V");
    long passed = 0;
    const double indexed = Seconds([&] {
      for (sample->MoveFirst(); !sample->Eof(); sample->MoveNext()) passed += fdk::RowPassesSetRule(*sample, rule);
    });
    // Both rates are divided by their own row count, so 2,000 filtered rows can be set against the
    // full indexed pass.
    const long filterRows = std::min(rows, 2000L);
    long filterPassed = 0, n = 0;
    const double filtered = Seconds([&] {
      for (sample->MoveFirst(); n < filterRows && !sample->Eof(); sample->MoveNext(), ++n)
        filterPassed += fdk::RowPassesSetRuleByFilter(*sample, rule);
    });
    fdk::CloseCompiledRule(rule);
    std::printf("Inside( by its index: %.0f rows/s; by a Filter per row: %.0f rows/s (%ld rows)\n\n", rows / indexed,
                filterRows / filtered, filterRows);
    // Kept inside the try, so an fdk::Error from this part is reported and sets the exit status as
    // well.
    UserFunctionPart(*ferry, data, rows);
  } catch (const fdk::Error& e) {
    std::fprintf(stderr, "validation failed: %s\n", e.description().c_str());
    status = 1;
  }
  // Covers the Inside( loops and the four-condition part as well as Validate, since all of them
  // ran before this reading.
  const long validationPeak = PeakKb();

  std::printf("%-34s %10.3f s  %12.0f rule evaluations/s  %10.0f rows/s  peak %7ld MB\n", "Validate (library)",
              validation, evaluations / validation, rows / validation, validationPeak / 1024);
  std::printf("%-34s %10.3f s  %12.0f rule evaluations/s  %10.0f rows/s  peak %7ld MB\n",
              "plain SQLite query (sqlite3 API)", plain, evaluations / plain, plainRows / plain, plainPeak / 1024);
  std::printf("\nValidate / plain query: %.1f times the time; %ld failing rows (the plain query's: %ld)\n",
              validation / plain, failing, plainBroken);
  // Also reached after a caught fdk::Error, because the handler sets status and falls through; the
  // generated databases are removed either way.
  fs::remove_all(home);
  return status;
}
