// bench_dbcopy: a copy plan run by CloneTables from a SQLite file into
// PostgreSQL, against pgloader and against the native path (sqlite3's CSV
// export, psql's \copy into tables made by hand, CREATE INDEX in psql).
// Every run is a child process of its own: its wall time and peak memory.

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
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QCoreApplication>

#include "bench/common.h"
#include "fdk/foundation/program_folder.h"
#include "fdk/foundation/text_scan.h"
#include "ferrydesk/copy/copy_database.h"
#include "ferrydesk/foundation/program.h"

namespace fs = std::filesystem;
using bench::Env;
using bench::Sql;

namespace {

using Clock = std::chrono::steady_clock;

struct Measure {
  std::string name;
  long rows = 0;
  double seconds = 0;
  long peakKb = 0;
  bool ok = false;
};

Measure Timed(const std::string& name, long rows, const std::function<bool()>& work) {
  Measure m;
  m.name = name;
  m.rows = rows;
  std::fflush(stdout);
  auto start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    const bool ok = work();
    std::fflush(stdout);
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  m.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  m.peakKb = usage.ru_maxrss;
  m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  std::printf("%-46s %9ld rows %8.2f s %10.0f rows/s %8ld KiB%s\n", name.c_str(), rows, m.seconds,
              rows / (m.seconds > 0 ? m.seconds : 1), m.peakKb, m.ok ? "" : "  FAILED");
  return m;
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

bool PsqlRun(const Servers& s, const std::string& command) {
  return Run({"psql", "-X", "-q", "-h", "127.0.0.1", "-p", s.port, "-U", s.user, "-d", "fdtest", "-c", command});
}

void DropTargets(const Servers& s) {
  PsqlRun(s,
          "set client_min_messages = warning; drop table if exists dbc_big; drop table if exists dbc_join; "
          "drop table if exists big; drop table if exists cust; drop table if exists nat_big; "
          "drop table if exists nat_join");
}

// Our run: CloneTables over a plan of the big table (rows and indexes) and,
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
  auto big = std::make_shared<CopyTable>();
  big->Init(plan, "big", true, true);
  big->name = "dbc_big";
  plan.CopyTables.Add(big, big->name);
  if (withJoin) {
    auto joined = std::make_shared<CopyTable>();
    joined->name = "dbc_join";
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
  const auto indexStart = at("Creating index for [pg].dbc_big");
  const auto indexEnd = at("indxe for [pg].dbc_big");
  std::printf("    big table rows %.2f s, its indexes %.2f s", seconds(start, indexStart),
              seconds(indexStart, indexEnd));
  if (withJoin) std::printf(", joined table %.2f s", seconds(indexEnd, end));
  std::printf("\n");
  if (outcome.failedSteps > 0) std::printf("    failed: %s\n", outcome.firstFailure.c_str());
  return outcome.failedSteps == 0;
}

void Ratio(const Measure& ours, const Measure& other) {
  if (!ours.ok || !other.ok) return;
  std::printf("  %-44s %.2f x the speed of %s\n", ours.name.c_str(),
              (ours.rows / ours.seconds) / (other.rows / other.seconds), other.name.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  long rows = 1000000;
  for (int i = 1; i + 1 < argc; i += 2)
    if (std::strcmp(argv[i], "--rows") == 0) rows = std::atol(argv[i + 1]);
  const long custRows = 10000;
  Servers s;
  auto dsn = Env("FD_TEST_PG_DSN"), user = Env("FD_TEST_DB_USER"), password = Env("FD_TEST_DB_PASSWORD");
  if (!dsn || !user || !password) {
    std::fprintf(stderr, "bench_dbcopy needs the fixture servers: run it through scripts/bench dbcopy\n");
    return 2;
  }
  s = {*dsn, *user, *password, Env("FD_TEST_PG_PORT").value_or("5432")};
  setenv("PGPASSWORD", s.password.c_str(), 1);
  const fs::path dir = bench::MakeWorkFolder("dbcopy-bench-");
  const fs::path source = dir / "source.db";
  std::printf("bench_dbcopy: %ld rows joined to %ld, work folder %s\n", rows, custRows, dir.c_str());
  if (!MakeSource(source, rows, custRows)) return 1;

  DropTargets(s);
  const Measure ours = Timed("ours: big table with its indexes", rows, [&] {
    fs::create_directories(dir / "ours1");
    return OursRun(dir / "ours1", source, s, false);
  });
  DropTargets(s);
  const Measure oursJoin = Timed("ours: big table, indexes and joined target", 2 * rows, [&] {
    fs::create_directories(dir / "ours2");
    return OursRun(dir / "ours2", source, s, true);
  });
  DropTargets(s);
  // Memory stays flat: a tenth of the rows should need about as much.
  const fs::path small = dir / "small.db";
  if (MakeSource(small, rows / 10, custRows)) {
    Timed("ours: big table with its indexes, a tenth", rows / 10, [&] {
      fs::create_directories(dir / "ours3");
      return OursRun(dir / "ours3", small, s, false);
    });
  }
  DropTargets(s);

  Measure loader;
  if (Run({"sh", "-c", "command -v pgloader >/dev/null"})) {
    const std::string url = "postgresql://" + s.user + "@127.0.0.1:" + s.port + "/fdtest";
    loader = Timed("pgloader: the file with its indexes", rows + custRows, [&] {
      return Run({"sh", "-c", "exec pgloader --quiet \"$0\" \"$1\" >/dev/null 2>&1", source.string(), url});
    });
  } else {
    std::printf("pgloader not installed: its run is left out\n");
  }
  DropTargets(s);

  // The native path, step by step.
  const fs::path csv = dir / "big.csv";
  const Measure exported = Timed("native: sqlite3 CSV export", rows, [&] {
    return Run({"sqlite3", "-csv", source.string(), ".once " + csv.string(),
                "select id, name, amount, stamp, maybe from big"});
  });
  PsqlRun(s,
          "create table nat_big (id integer primary key, name varchar(40), amount double precision, stamp timestamp, "
          "maybe integer)");
  const Measure copied = Timed("native: psql \\copy into a table made by hand", rows, [&] {
    return PsqlRun(s, "\\copy nat_big from '" + csv.string() + "' with (format csv)");
  });
  const Measure indexed = Timed("native: CREATE INDEX in psql", rows,
                                [&] { return PsqlRun(s, "create index nat_big_name on nat_big (name)"); });
  Measure native{"native: export, \\copy and index", rows, exported.seconds + copied.seconds + indexed.seconds,
                 std::max({exported.peakKb, copied.peakKb, indexed.peakKb}), exported.ok && copied.ok && indexed.ok};
  std::printf("%-46s %9ld rows %8.2f s %10.0f rows/s\n", native.name.c_str(), rows, native.seconds,
              rows / native.seconds);
  DropTargets(s);

  std::printf("ratios (rows per second):\n");
  Ratio(ours, loader);
  Ratio(ours, native);
  Ratio(oursJoin, loader);
  std::error_code ignored;
  fs::remove_all(dir, ignored);
  return ours.ok && oursJoin.ok ? 0 : 1;
}
