// Times a join of two tables in different aliases (a SQLite file and a
// PostgreSQL table), which the library runs in the application database
// through external references, against the same join after both tables were
// copied by hand into one SQLite database.
//
//   bench_multi_alias [--rows N] [--runs N]
//
// Needs the fixture environment (scripts/fixtures start DIR; . DIR/env.sh):
// FD_TEST_PG_DSN, FD_TEST_DB_USER, FD_TEST_DB_PASSWORD.
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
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

#include "ado/recordset.h"
#include "bench/common.h"
#include "bench/program_folder.h"
#include "bench/timing.h"
#include "fdk/facade/db_ferry.h"
#include "fdk/foundation/program_folder.h"
#include "vb/error.h"
#include "vorx.h"

namespace fs = std::filesystem;
using bench::Env;
using bench::Sql;
using bench::Time;
using bench::Timing;

namespace {

bool Engine(int32_t connection, const std::string& sql) {
  if (ExecuteDirect(connection, sql.c_str()) >= 0) return true;
  std::fprintf(stderr, "engine failed: %s\n", sql.c_str());
  return false;
}

void Print(const char* name, long rows, const Timing& t) {
  std::printf("%-58s %8ld rows  best %8.3f s  median %8.3f s\n", name, rows, t.best, t.median);
}

long RowCount(const std::shared_ptr<ado::Recordset>& rs) {
  long n = 0;
  if (!rs) return -1;
  for (; !rs->Eof(); rs->MoveNext()) ++n;
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  long rows = 100000;
  int runs = 3;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--rows") == 0) rows = std::atol(argv[i + 1]);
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
  const std::string left = folder + "left.db", together = folder + "together.db";
  const std::string pgTable = "fp_bench_right_" + std::to_string(getpid());

  // The SQLite side, and a staging copy of the PostgreSQL side's rows.
  {
    sqlite3* db = nullptr;
    sqlite3_open(left.c_str(), &db);
    Sql(db, "create table fp_left (id integer primary key, grp integer, name varchar(30))");
    Sql(db, "create table staging (id integer primary key, val double, label varchar(30))");
    Sql(db, "with recursive n(i) as (select 1 union all select i + 1 from n where i < " + std::to_string(rows) +
                ") insert into fp_left select i, i % 100, 'name ' || i from n");
    Sql(db, "with recursive n(i) as (select 1 union all select i + 1 from n where i < " + std::to_string(rows) +
                ") insert into staging select i, i * 0.5, 'label ' || i from n");
    sqlite3_close(db);
  }
  const std::string pgText = "dsn=" + *pgDsn + ";uid=" + *user + ";pwd=" + *password;
  int32_t pg = OpenDatabase(pgText.c_str());
  int32_t lite = OpenDatabase(("Driver=SQLite3;Database=" + left).c_str());
  if (pg < 0 || lite < 0) {
    std::fprintf(stderr, "cannot open the databases\n");
    return 1;
  }
  ExecuteDirect(pg, ("drop table if exists " + pgTable).c_str());
  Engine(pg, "create table " + pgTable + " (id integer primary key, val double precision, label varchar(30))");
  int32_t ok = 0, bad = 0;
  TransferData(("insert into " + pgTable + " values (?, ?, ?)").c_str(), pg, "select id, val, label from staging", lite,
               &ok, &bad);
  Engine(lite, "drop table staging");
  std::printf("%ld rows on each side (%d copied to PostgreSQL), %d run(s) each\n\n", rows, ok, runs);

  int status = 0;
  try {
    auto ferry = std::make_shared<fdk::DbFerry>();
    ferry->AddDbAlias("lite", left);
    ferry->AddDbAlias("pg", "", *pgDsn, *user, *password);
    ferry->AddDbAlias("together", together);

    const std::string countAcross =
        "select count(*), sum(b.val) from [lite].fp_left a, [pg]." + pgTable + " b where a.id = b.id";
    const std::string rowsAcross =
        "select a.id, a.name, b.val, b.label from [lite].fp_left a, [pg]." + pgTable + " b where a.id = b.id";
    const std::string filteredAcross =
        "select a.id, b.label from [lite].fp_left a, [pg]." + pgTable + " b where a.id = b.id and a.grp = 7";
    long n = 0;
    Print("across aliases: count(*), sum() of the join", rows,
          Time(runs, [&] { (void)ferry->SQLReadOne(countAcross); }));
    Print("across aliases: the join's rows into a recordset", rows,
          Time(runs, [&] { n = RowCount(ferry->SQLRead(rowsAcross)); }));
    Print("across aliases: the join filtered on the SQLite side (1%)", rows / 100,
          Time(runs, [&] { n = RowCount(ferry->SQLRead(filteredAcross)); }));

    // The same data in one SQLite file: the copy by hand, then the join on
    // that one alias's own connection.
    Timing copy = Time(1, [&] {
      fs::remove(together);
      int32_t one = OpenDatabase(("Driver=SQLite3;Database=" + together).c_str());
      Engine(one, "create table fp_left (id integer primary key, grp integer, name varchar(30))");
      Engine(one, "create table fp_right (id integer primary key, val double, label varchar(30))");
      int32_t w = 0, r = 0;
      TransferData("insert into fp_left values (?, ?, ?)", one, "select id, grp, name from fp_left", lite, &w, &r);
      TransferData("insert into fp_right values (?, ?, ?)", one, ("select id, val, label from " + pgTable).c_str(), pg,
                   &w, &r);
      CloseDatabase(one);
    });
    Print("copy both tables into one SQLite file (engine transfer)", 2 * rows, copy);
    Print("one SQLite file: count(*), sum() of the join", rows, Time(runs, [&] {
            (void)ferry->SQLReadOne(
                "select count(*), sum(b.val) from [together].fp_left a, [together].fp_right b "
                "where a.id = b.id");
          }));
    Print("one SQLite file: the join's rows into a recordset", rows, Time(runs, [&] {
            n =
                RowCount(ferry->SQLRead("select a.id, a.name, b.val, b.label from [together].fp_left a, "
                                        "[together].fp_right b where a.id = b.id"));
          }));
    Print("one SQLite file: the join filtered (1%)", rows / 100, Time(runs, [&] {
            n =
                RowCount(ferry->SQLRead("select a.id, b.label from [together].fp_left a, [together].fp_right b "
                                        "where a.id = b.id and a.grp = 7"));
          }));
    (void)n;
  } catch (const fdk::Error& e) {
    std::fprintf(stderr, "failed: %s\n", e.description().c_str());
    status = 1;
  }
  ExecuteDirect(pg, ("drop table " + pgTable).c_str());
  CloseDatabase(pg);
  CloseDatabase(lite);
  fs::remove_all(home);
  return status;
}
