// Times the main window's result display on a 200,000-row SQLite result
// with a LONGTEXT (memo) and a BLOB column: the library's read and the
// display to the first painted screen (the long-value pass among it),
// against the read alone, and the memory the display adds. Offscreen;
// needs no servers.
//
//   bench_result_display [--rows N] [--runs N]

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <QApplication>

#include "ado/recordset.h"
#include "bench/common.h"
#include "bench/program_folder.h"
#include "bench/timing.h"
#include "fdk/ferry.h"
#include "fdk/foundation/program_folder.h"
#include "ferrydesk/foundation/data_grid.h"
#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/foundation/program.h"
#include "ferrydesk/main/form_main.h"
#include "vb/variant.h"

namespace {

// Every third memo runs past 500 characters; every row has a binary.
bool MakeTable(const std::string& path, int rows) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return false;
  // The && chain stops at the first statement that fails. The recursive query numbers the rows
  // from 1: row 3 gets a memo of 700 characters since 3 % 3 = 0, while row 4 gets "memo 4". Its
  // first select has no condition, so even a count of 0 makes one row.
  const bool ok =
      bench::Sql(db, "create table big (id integer primary key, name text, memo longtext, pic blob)") &&
      bench::Sql(db, "insert into big with recursive c(x) as (select 1 union all select x + 1 from c where x < " +
                         std::to_string(rows) +
                         ") select x, 'name ' || x, case when x % 3 = 0 then printf('%.700c', 'm') else 'memo ' || x "
                         "end, randomblob(64) from c");
  sqlite3_close(db);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  int rows = 200000;
  int runs = 3;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--rows")) rows = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--runs")) runs = std::atoi(argv[i + 1]);
  }
  // Set before QApplication is constructed, which reads it; a platform already in the environment
  // wins.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const std::string folder = bench::MakeProgramFolder("bench_result_display");
  if (folder.empty()) return 1;
  const std::filesystem::path home = folder;
  QApplication app(argc, argv);
  const std::string file = (home / "big.db").string();
  if (!MakeTable(file, rows)) return 1;
  // Box texts go to stderr, so a message raised during the run shows up in the output.
  ferrydesk::SetDesktop(std::make_shared<ferrydesk::BatchDesktop>(
      [](const std::string& text) { std::fprintf(stderr, "box: %s\n", text.c_str()); }));
  ferrydesk::Program& program = ferrydesk::TheProgram();
  program.AppFolder = home.string() + "/";
  program.man = fdk::CreateDbFerry();
  program.man->AddDbAlias("big", file);
  // The prefix before the colon is the alias added above; the table happens to have the same name.
  const std::string query = "big: select * from big";

  // The result is dropped at once. This best time is the base of the ratio printed at the end.
  bench::Timing read = bench::Time(runs, [&] { program.man->SQLRead(query); });
  std::printf("rows %d (memo and blob columns)\n", rows);
  std::printf("%-44s %9.0f ms best\n", "SQLRead alone", read.best * 1000);

  ferrydesk::FormMain window;
  window.resize(1100, 760);
  window.DataGridQuery->show();
  window.DataGridQuery->resize(1000, 600);
  window.show();
  // Handles the events of the first show before timing starts, so that the window's own start-up
  // does not count in the first run.
  QApplication::processEvents();
  double added = 0;
  bool first = true;
  bench::Timing shown = bench::Time(runs, [&] {
    // Detaches the previous run's result before the next read; this cost is inside the timed run.
    window.DataGridQuery->SetDataSource(nullptr);
    std::shared_ptr<ado::Recordset> rs = program.man->SQLRead(query);
    // Taken after the read, so the recordset's own memory is already in it and the difference is
    // what the display adds.
    const double before = bench::RssMb();
    window.ShowResult(vb::Variant(rs));
    // repaint() paints at once, where update() would only queue the paint and let it fall outside
    // the timing.
    window.repaint();
    if (first) added = bench::RssMb() - before;  // later runs reuse the memory freed before them
    first = false;
  });
  // Model indexes count from 0: (2, 2) is the memo of row 3, the first long one, and (0, 3) is the
  // blob of row 1.
  ferrydesk::RecordsetModel* model = window.DataGridQuery->Model();
  std::printf("long values kept out of the grid: %s; row 3 memo shown as %d characters, blob as \"%s\"\n",
              window.LongValuesPresent() ? "yes" : "no",
              static_cast<int>(model->data(model->index(2, 2)).toString().size()),
              model->data(model->index(0, 3)).toString().toStdString().c_str());
  std::printf("%-44s %9.0f ms best   display adds %+.1f MB\n", "SQLRead, display and first paint", shown.best * 1000,
              added);
  // The displayed run contains a read of its own, so 1.00 would mean a display that costs nothing;
  // 300 ms against 200 ms gives 1.50.
  std::printf("%-44s %9.2f\n", "ratio to the read alone", shown.best / read.best);
  // The grid lets go of the result first, then the program and the desktop are reset, and the
  // folder holding the database file goes last.
  window.DataGridQuery->SetDataSource(nullptr);
  ferrydesk::ResetProgram();
  ferrydesk::SetDesktop(nullptr);
  std::filesystem::remove_all(home);
  return 0;
}
