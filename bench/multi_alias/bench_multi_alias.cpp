// Times a join of two tables in different aliases (a SQLite file and a
// PostgreSQL table), which the library runs in the application database
// through external references, against the same join outside the library:
// the sqlite3 shell over one file holding both tables, and psql with both
// tables on the server. Both sides' results are counted and must agree.
//
//   bench_multi_alias [--rows N] [--runs N]
//
// Needs the fixture environment (scripts/fixtures start DIR; . DIR/env.sh):
// FD_TEST_PG_DSN, FD_TEST_PG_PORT, FD_TEST_DB_USER, FD_TEST_DB_PASSWORD.
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "ado/recordset.h"
#include "bench/common.h"
#include "bench/compare.h"
#include "bench/program_folder.h"
#include "fdk/facade/db_ferry.h"
#include "vb/error.h"
#include "vb/variant.h"
#include "vorx.h"

namespace fs = std::filesystem;
using bench::Env;
using bench::Result;
using bench::Sql;

namespace {

// A negative result is the engine's failure sign; zero passes, as a statement like create table
// need not affect rows.
bool Engine(int32_t connection, const std::string& sql) {
  if (ExecuteDirect(connection, sql.c_str()) >= 0) return true;
  std::fprintf(stderr, "engine failed: %s\n", sql.c_str());
  return false;
}

// The same text for a count and a sum, whoever printed them.
std::string CountAndSum(long count, double sum) {
  // Results are compared as text, so both sides must go through this one format; two decimals hide
  // differences in how each prints a double. With 100000 rows the values i * 0.5 add up to "100000
  // rows, sum 2500025000.00".
  char text[96];
  std::snprintf(text, sizeof text, "%ld rows, sum %.2f", count, sum);
  return text;
}

std::string Rows(long count) { return std::to_string(count) + " rows"; }

// A peer's "count|sum" line.
std::optional<Result> PrintedCountAndSum(const std::optional<std::string>& out) {
  if (!out) return std::nullopt;
  const size_t bar = out->find('|');
  if (bar == std::string::npos) return std::nullopt;
  // atol stops at the bar and atof starts just past it: "3|3.0" gives "3 rows, sum 3.00". Output
  // without a bar has already been turned into no result.
  return Result{CountAndSum(std::atol(out->c_str()), std::atof(out->c_str() + bar + 1))};
}

std::optional<Result> PrintedRows(const std::optional<std::string>& out) {
  if (!out) return std::nullopt;
  return Result{Rows(bench::Lines(*out))};
}

// Walks the recordset to its end, so the caller can't read it again afterwards. A null recordset
// gives -1, whose text "-1 rows" can't match a peer's count.
long RowCount(const std::shared_ptr<ado::Recordset>& rs) {
  if (!rs) return -1;
  long n = 0;
  const int32_t count = rs->Fields().Count();
  for (; !rs->Eof(); rs->MoveNext()) {
    // Reads each value and drops it, so that fetching the columns is part of the measured time, as
    // printing them is for the peers.
    for (int32_t i = 0; i < count; ++i) (void)rs->Fields().Item(i).Value();
    ++n;
  }
  return n;
}

struct Setup {
  std::string left, pgDsn, user, password;
};

// The alias names are the ones the statements put in brackets, [lite] and [pg]; renaming one here
// means renaming it there.
std::shared_ptr<fdk::DbFerry> Ferry(const Setup& s) {
  auto ferry = std::make_shared<fdk::DbFerry>();
  ferry->AddDbAlias("lite", s.left);
  ferry->AddDbAlias("pg", "", s.pgDsn, s.user, s.password);
  return ferry;
}

}  // namespace

int main(int argc, char** argv) {
  long rows = 100000;
  int runs = 3;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--rows") == 0) rows = std::atol(argv[i + 1]);
    // At least one round, even for a zero or text that isn't a number.
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
  }
  auto pgDsn = Env("FD_TEST_PG_DSN");
  auto user = Env("FD_TEST_DB_USER");
  auto password = Env("FD_TEST_DB_PASSWORD");
  if (!pgDsn || !user || !password) {
    std::fprintf(stderr, "bench_multi_alias needs the fixture environment (FD_TEST_PG_DSN, FD_TEST_DB_USER, ...)\n");
    return 2;
  }

  const std::string folder = bench::MakeProgramFolder("fd_bench_multi_");
  if (folder.empty()) return 1;
  const fs::path home = folder;
  const Setup setup{folder + "left.db", *pgDsn, *user, *password};
  const std::string together = folder + "together.db";
  // The process id keeps the server tables of two benchmarks running at once apart.
  const std::string suffix = std::to_string(getpid());
  const std::string pgRight = "fdbench_right_" + suffix, pgLeft = "fdbench_left_" + suffix;
  // Yields i from 1 to rows. The trailing space lets the insert follow directly.
  const std::string series =
      "with recursive n(i) as (select 1 union all select i + 1 from n where i < " + std::to_string(rows) + ") ";

  // The SQLite side; the peer's one file holding both tables; a staging copy
  // of the PostgreSQL side's rows.
  bool made = true;
  {
    // staging holds the right-hand rows locally first, so that the server table and the peer's
    // file are both filled from the same values.
    sqlite3* db = nullptr;
    sqlite3_open(setup.left.c_str(), &db);
    made = Sql(db, "create table fp_left (id integer primary key, grp integer, name varchar(30))") &&
           Sql(db, "create table staging (id integer primary key, val double, label varchar(30))") &&
           Sql(db, series + "insert into fp_left select i, i % 100, 'name ' || i from n") &&
           Sql(db, series + "insert into staging select i, i * 0.5, 'label ' || i from n");
    sqlite3_close(db);
    sqlite3_open(together.c_str(), &db);
    // Attaching the first file copies its rows instead of generating them again. This needs
    // staging, so it comes before the drop further down.
    made = made && Sql(db, "attach '" + setup.left + "' as l") &&
           Sql(db, "create table fp_left (id integer primary key, grp integer, name varchar(30))") &&
           Sql(db, "create table fp_right (id integer primary key, val double, label varchar(30))") &&
           Sql(db, "insert into fp_left select * from l.fp_left") &&
           Sql(db, "insert into fp_right select * from l.staging");
    sqlite3_close(db);
  }
  const std::string pgText = "dsn=" + *pgDsn + ";uid=" + *user + ";pwd=" + *password;
  int32_t pg = OpenDatabase(pgText.c_str());
  int32_t lite = OpenDatabase(setup.left.c_str());
  if (!made || pg < 0 || lite < 0) {
    std::fprintf(stderr, "cannot make the tables\n");
    return 1;
  }
  int32_t right = 0, leftRows = 0, bad = 0;
  made = Engine(pg, "create table " + pgRight + " (id integer primary key, val double precision, label varchar(30))") &&
         Engine(pg, "create table " + pgLeft + " (id integer primary key, grp integer, name varchar(30))");
  if (made) {
    // The three markers are filled in the order of the selected columns. The number of rows copied
    // comes back in right, which is checked against rows before anything is timed.
    TransferData(("insert into " + pgRight + " values (?, ?, ?)").c_str(), pg, "select id, val, label from staging",
                 lite, &right, &bad);
    TransferData(("insert into " + pgLeft + " values (?, ?, ?)").c_str(), pg, "select id, grp, name from fp_left", lite,
                 &leftRows, &bad);
    // Gives PostgreSQL's planner statistics on the freshly loaded tables, so the timed joins
    // aren't planned on default guesses.
    Engine(pg, "analyze " + pgRight);
    Engine(pg, "analyze " + pgLeft);
  }
  // Both copies of staging are done by now; without it, the right side of our join can come from
  // the server alone.
  Engine(lite, "drop table staging");
  CloseDatabase(lite);

  bench::Comparison compare(runs);
  // A short copy marks the comparison as failed instead of returning, so the tables and the folder
  // are still cleaned up at the end.
  if (!made || right != rows || leftRows != rows) {
    std::fprintf(stderr, "copied %d and %d of %ld rows to PostgreSQL\n", right, leftRows, rows);
    compare.Fail();
  } else {
    std::printf("bench_multi_alias: %ld rows a side, %d alternating round(s), %s\n", rows, runs, bench::Load().c_str());
    std::printf(
        "ours: one statement through DbFerry across [lite] and [pg]; peers: the same join in the sqlite3\n"
        "shell over one file holding both tables, and in psql with both tables on the server; each run\n"
        "is a process of its own, connections included. Ratio: our time / the peer's.\n\n");
    bench::Comparison::Header();
    struct Statement {
      const char* name;
      std::string select;  // the columns and the rest after the join
      // Chooses how a result is read: true for a single row of count and sum, false for a set of
      // rows to be counted.
      bool aggregate;
    };
    // Each text needs one %L and one %R, which are swapped for the table names of the side that
    // runs it. In the last, grp is id % 100, so grp = 7 keeps ids 7, 107, 207 and so on: 1000 of
    // 100000 rows.
    const Statement statements[] = {
        {"count(*), sum() of the join", "select count(*), sum(b.val) from %L a, %R b where a.id = b.id", true},
        {"the join's rows", "select a.id, a.name, b.val, b.label from %L a, %R b where a.id = b.id", false},
        {"the join filtered on the left side (1%)",
         "select a.id, b.label from %L a, %R b where a.id = b.id and a.grp = 7", false},
    };
    // Replaces the first occurrence of each two-character marker. A statement lacking one would
    // make replace throw, as find then returns npos.
    auto named = [](std::string sql, const std::string& l, const std::string& r) {
      sql.replace(sql.find("%L"), 2, l);
      sql.replace(sql.find("%R"), 2, r);
      return sql;
    };
    for (const Statement& st : statements) {
      const std::string ours = named(st.select, "[lite].fp_left", "[pg]." + pgRight);
      // Captures the loop's locals by reference, so it must not outlive this pass; both pairs
      // below share it.
      const bench::Work oursRun = [&]() -> std::optional<Result> {
        // Made inside the run, so that opening the connections is timed, as it is for the
        // command-line peers.
        auto ferry = Ferry(setup);
        auto rs = ferry->SQLRead(ours);
        if (!st.aggregate) return Result{Rows(RowCount(rs))};
        // An aggregate always has one row, so an empty recordset here means failure and not a
        // count of zero.
        if (!rs || rs->Eof()) return std::nullopt;
        return Result{CountAndSum(vb::CLngLng(rs->Fields().Item(0).Value()), vb::CDbl(rs->Fields().Item(1).Value()))};
      };
      const std::string oneFile = named(st.select, "fp_left", "fp_right");
      const std::string onServer = named(st.select, pgLeft, pgRight);
      auto printed = [&](const std::optional<std::string>& out) {
        return st.aggregate ? PrintedCountAndSum(out) : PrintedRows(out);
      };
      compare.Pair(std::string(st.name) + ": sqlite3 shell", oursRun, [&] {
        return printed(bench::Output({"sqlite3", "-readonly", together, oneFile}));
      });
      compare.Pair(std::string(st.name) + ": psql", oursRun, [&] { return printed(bench::Psql({onServer})); });
    }
  }
  // "if exists" because a create may have failed earlier. The connection was kept open through the
  // timed runs for these two drops.
  ExecuteDirect(pg, ("drop table if exists " + pgRight).c_str());
  ExecuteDirect(pg, ("drop table if exists " + pgLeft).c_str());
  CloseDatabase(pg);
  fs::remove_all(home);
  return compare.Ok() ? 0 : 1;
}
