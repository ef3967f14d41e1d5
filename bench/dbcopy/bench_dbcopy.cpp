// bench_dbcopy: a copy plan run by CloneTables from a SQLite file into
// PostgreSQL, against pgloader and against the native path (sqlite3's CSV
// export, psql's \copy into tables made by hand, CREATE INDEX in psql).
// Every run is a child process of its own: its wall time and peak memory.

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
#include <string_view>
#include <vector>

#include <QCoreApplication>

#include "bench/common.h"
#include "bench/compare.h"
#include "fdk/foundation/program_folder.h"
#include "fdk/foundation/text_scan.h"
#include "ferrydesk/copy/copy_database.h"
#include "ferrydesk/foundation/program.h"

namespace fs = std::filesystem;
using bench::Env;
using bench::Sql;

namespace {

using Clock = std::chrono::steady_clock;
using bench::Result;

// The big table has bench/transfer's columns, its key and an index on
// name; cust is the small table every big row joins once.
bool MakeSource(const fs::path& file, long rows, long custRows) {
  fs::remove(file);
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) return false;
  const std::string n = std::to_string(rows), c = std::to_string(custRows);
  bool ok = Sql(db, "pragma journal_mode=wal") &&
            Sql(db,
                "create table big (id integer primary key, name varchar(40), amount double, stamp timestamp, "
                "maybe integer)") &&
            Sql(db, "insert into big with recursive c(g) as (select 1 union all select g + 1 from c where g < " + n +
                        ") select g, printf('row %08d of the bench source table', g), g * 0.25, "
                        "datetime('2001-05-17 08:30:00', '+' || g || ' seconds'), case when g % 10 = 0 then null "
                        "else g end from c") &&
            Sql(db, "create index big_name on big (name)") &&
            Sql(db, "create table cust (id integer primary key, label varchar(40))") &&
            Sql(db, "insert into cust with recursive c(g) as (select 0 union all select g + 1 from c where g < " + c +
                        " - 1) select g, printf('customer %05d', g) from c");
  sqlite3_close(db);
  return ok;
}

// The step-3 box's part: each line the run reports, with the time it came.
class TimedBox : public vb::Object, public fdk::ProgressTextBox {
 public:
  bool IsEmpty() const override { return lines.empty(); }
  void InsertAtEnd(std::string_view text) override {
    std::string line(text);
    while (!line.empty() && (line.front() == '\r' || line.front() == '\n')) line.erase(0, 1);
    lines.emplace_back(Clock::now(), line);
  }
  std::vector<std::pair<Clock::time_point, std::string>> lines;
};

struct Servers {
  std::string dsn, user, password, port;
};

// Every table a run makes: ours (fdbench_), pgloader's (the file's names,
// in a schema of its own) and the native path's (fdbench_nat_).
void DropTargets() {
  bench::Psql({"set client_min_messages = warning",
               "drop table if exists fdbench_big, fdbench_cust, fdbench_join, fdbench_nat_big, fdbench_nat_cust",
               "drop schema if exists fdbench_loader cascade"});
}

// The rows of a copy's two tables on the server, as every side reports them.
std::optional<std::string> Counted(const std::string& big, const std::string& cust) {
  auto out = bench::Psql(
      {"select (select count(*) from " + big + ") || ' + ' || (select count(*) from " + cust + ") || ' rows'"});
  if (!out) return std::nullopt;
  return bench::Trimmed(*out);
}

// Our run: CloneTables over a plan of both tables (rows and indexes) and,
// when `withJoin`, the joined target; prints where the time went.
bool OursRun(const fs::path& folder, const fs::path& source, const Servers& s, bool withJoin) {
  using namespace ferrydesk;
  setenv("FERRYDESK_HOME", folder.c_str(), 1);
  if (!fdk::InstallFirstRunFiles(folder.string() + "/", fdk::FirstRunFolder())) return false;
  int argc = 1;
  char name[] = "bench_dbcopy";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  Program& program = TheProgram();
  program.AppFolder = folder.string() + "/";
  program.man = fdk::CreateDbFerry();
  program.man->AddDbAlias("lite", source.string());
  program.man->AddDbAlias("pg", "", s.dsn, s.user, s.password);
  CopyDatabase& plan = copyDB::copyPlan();
  copyDB::ResetCopyPlan("1");
  plan.SetSrcDbAlias("lite");
  plan.SetTgtDbAlias("pg");
  for (const char* table : {"big", "cust"}) {
    auto copy = std::make_shared<CopyTable>();
    copy->Init(plan, table, true, true);
    copy->name = std::string("fdbench_") + table;
    plan.CopyTables.Add(copy, copy->name);
  }
  if (withJoin) {
    auto joined = std::make_shared<CopyTable>();
    joined->name = "fdbench_join";
    joined->copyData = true;
    joined->join = "cust.id = big.id % 10000";
    for (auto [target, column, table] : {std::tuple{"id", "id", "big"},
                                         {"name", "name", "big"},
                                         {"amount", "amount", "big"},
                                         {"label", "label", "cust"}}) {
      auto field = std::make_shared<CopyField>();
      field->Init(target, column, table);
      joined->copyFields.Add(field, target);
    }
    plan.CopyTables.Add(joined, joined->name);
  }
  auto box = std::make_shared<TimedBox>();
  const auto start = Clock::now();
  CopyRunOutcome outcome =
      plan.CloneTables((folder / "copy.log").string(), vb::Variant(std::static_pointer_cast<vb::Object>(box)));
  const auto end = Clock::now();
  // Rows end where a table's index step starts; indexes where it ends.
  auto at = [&](const std::string& prefix) {
    for (const auto& [when, line] : box->lines)
      if (line.rfind(prefix, 0) == 0) return when;
    return end;
  };
  auto seconds = [](Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); };
  const auto indexStart = at("Creating index for [pg].fdbench_big");
  const auto indexEnd = at("indxe for [pg].fdbench_big");
  std::printf("    big table rows %.2f s, its indexes %.2f s", seconds(start, indexStart),
              seconds(indexStart, indexEnd));
  std::printf(", the rest %.2f s", seconds(indexEnd, end));
  std::printf("\n");
  if (outcome.failedSteps > 0) std::printf("    failed: %s\n", outcome.firstFailure.c_str());
  return outcome.failedSteps == 0;
}

// Ours, timed; then the rows it left, counted outside its timing.
std::optional<Result> Ours(const fs::path& folder, const fs::path& source, const Servers& s, bool withJoin) {
  fs::create_directories(folder);
  const auto start = Clock::now();
  if (!OursRun(folder, source, s, withJoin)) return std::nullopt;
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  auto rows = Counted("fdbench_big", "fdbench_cust");
  if (!rows) return std::nullopt;
  if (withJoin) {
    auto joined = bench::Psql({"select count(*) from fdbench_join"});
    if (!joined) return std::nullopt;
    *rows += ", joined " + bench::Trimmed(*joined);
  }
  return Result{*rows, seconds};
}

}  // namespace

int main(int argc, char** argv) {
  long rows = 1000000;
  int runs = 3;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--rows") == 0) rows = std::atol(argv[i + 1]);
    else if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
  }
  const long custRows = 10000;
  auto dsn = Env("FD_TEST_PG_DSN"), user = Env("FD_TEST_DB_USER"), password = Env("FD_TEST_DB_PASSWORD");
  if (!dsn || !user || !password) {
    std::fprintf(stderr, "bench_dbcopy needs the fixture servers: run it through scripts/bench dbcopy\n");
    return 2;
  }
  const Servers s{*dsn, *user, *password, Env("FD_TEST_PG_PORT").value_or("5432")};
  const fs::path dir = bench::MakeWorkFolder("dbcopy-bench-");
  const fs::path source = dir / "source.db";
  std::printf("bench_dbcopy: %ld rows joined to %ld, %d alternating round(s), %s\n", rows, custRows, runs,
              bench::Load().c_str());
  std::printf(
      "Every side copies both tables with their indexes; the rows each leaves on the server are counted\n"
      "outside its timing and must agree. Ratio: our time / the peer's.\n\n");
  if (!MakeSource(source, rows, custRows)) return 1;
  const fs::path small = dir / "small.db";
  if (!MakeSource(small, rows / 10, custRows)) return 1;

  bench::Comparison compare(runs);
  bench::Comparison::Header();
  // Each run in a child of its own, in a program folder of its own.
  const bench::Work ours = [&] { return Ours(dir / ("ours" + std::to_string(::getpid())), source, s, false); };
  if (bench::Run({"sh", "-c", "command -v pgloader >/dev/null"})) {
    // pgloader makes the file's tables under their own names, here in a
    // schema of its own so that nothing of the server's is touched.
    const std::string url = "postgresql://" + s.user + "@127.0.0.1:" + s.port + "/fdtest";
    const fs::path command = dir / "load.pgloader";
    std::FILE* file = std::fopen(command.c_str(), "w");
    if (!file) return 1;
    std::fprintf(file,
                 "load database from sqlite://%s into %s\n"
                 "  with create tables, create indexes, reset sequences\n"
                 "  before load do $$ create schema if not exists fdbench_loader; $$\n"
                 "  alter schema 'main' rename to 'fdbench_loader'\n"
                 "  set search_path to 'fdbench_loader';\n",
                 source.c_str(), url.c_str());
    std::fclose(file);
    compare.Pair(
        "CloneTables / pgloader", ours,
        [&]() -> std::optional<Result> {
          const auto start = Clock::now();
          if (!bench::Run({"sh", "-c", "exec pgloader --quiet \"$0\" >/dev/null 2>&1", command.string()}))
            return std::nullopt;
          const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
          auto counted = Counted("fdbench_loader.big", "fdbench_loader.cust");
          if (!counted) return std::nullopt;
          return Result{*counted, seconds};
        },
        DropTargets);
  } else {
    std::printf("pgloader not installed: its run is left out\n");
  }
  // The native path: sqlite3's CSV export, psql's \copy into tables made by
  // hand, CREATE INDEX in psql.
  const std::string bigCsv = (dir / "big.csv").string(), custCsv = (dir / "cust.csv").string();
  compare.Pair(
      "CloneTables / CSV export, \\copy, CREATE INDEX", ours,
      [&]() -> std::optional<Result> {
        const auto start = Clock::now();
        if (!bench::Run({"sqlite3", "-csv", source.string(), ".once " + bigCsv,
                         "select id, name, amount, stamp, maybe from big", ".once " + custCsv,
                         "select id, label from cust"}))
          return std::nullopt;
        if (!bench::Psql({"create table fdbench_nat_big (id integer primary key, name varchar(40), amount double "
                          "precision, stamp timestamp, maybe integer)",
                          "create table fdbench_nat_cust (id integer primary key, label varchar(40))",
                          "\\copy fdbench_nat_big from '" + bigCsv + "' with (format csv)",
                          "\\copy fdbench_nat_cust from '" + custCsv + "' with (format csv)",
                          "create index fdbench_nat_big_name on fdbench_nat_big (name)"}))
          return std::nullopt;
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        auto counted = Counted("fdbench_nat_big", "fdbench_nat_cust");
        if (!counted) return std::nullopt;
        return Result{*counted, seconds};
      },
      DropTargets);
  // Runs without a peer: the joined target is more work than any peer's copy.
  DropTargets();
  compare.Alone("CloneTables with a joined target (no peer)", [&] { return Ours(dir / "joined", source, s, true); });
  DropTargets();
  // Memory stays flat: a tenth of the rows should need about as much.
  compare.Alone("CloneTables, a tenth of the rows (its peak against the above)",
                [&] { return Ours(dir / "tenth", small, s, false); });
  DropTargets();
  std::error_code ignored;
  fs::remove_all(dir, ignored);
  return compare.Ok() ? 0 : 1;
}
