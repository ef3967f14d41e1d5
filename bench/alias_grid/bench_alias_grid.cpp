// Times the alias window on a 1,000,000-row SQLite table (4 columns) read
// through RunQuery with all rows: from ShowResult to the first painted
// screen (for 1,000, 100,000 and all rows), scrolling to the end and back,
// and the memory the window adds over the recordset; beside the library's
// SQLRead, the bare DataGrid on the same recordset and a QStandardItemModel
// filled with every row. Offscreen; needs no servers.
//
//   bench_alias_grid [--rows N] [--runs N]

#include <sqlite3.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>

#include "ado/recordset.h"
#include "bench/common.h"
#include "bench/program_folder.h"
#include "bench/timing.h"
#include "fdk/ferry.h"
#include "fdk/foundation/program_folder.h"
#include "ferrydesk/foundation/data_grid.h"
#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/foundation/program.h"
#include "ferrydesk/foundation/rendering.h"
#include "ferrydesk/querywindow/form_sub_main.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point since) { return std::chrono::duration<double, std::milli>(Clock::now() - since).count(); }

bool MakeTable(const std::string& path, int rows) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return false;
  const bool ok =
      bench::Sql(db, "create table big (id integer primary key, name text, amount real, note text)") &&
      bench::Sql(db, "insert into big with recursive c(x) as (select 1 union all select x + 1 from c where x < " +
                         std::to_string(rows) +
                         ") select x, 'name ' || x, x * 0.25, case when x % 3 then 'note ' || (x % 97) end from c");
  sqlite3_close(db);
  return ok;
}

// Fills every row of the recordset into an item model, as a peer would.
std::unique_ptr<QStandardItemModel> FillModel(ado::Recordset& recordset) {
  const int columns = recordset.Fields().Count();
  auto model = std::make_unique<QStandardItemModel>(recordset.RecordCount(), columns);
  int row = 0;
  for (recordset.MoveFirst(); !recordset.Eof(); recordset.MoveNext(), ++row)
    for (int c = 0; c < columns; ++c) {
      const vb::Variant& value = recordset.Fields(c).Value();
      model->setItem(row, c, new QStandardItem(value.isNull() ? QString() : QString::fromStdString(vb::CStr(value))));
    }
  recordset.MoveFirst();
  return model;
}

// Scrolls the view to its last row (the grid fetches blocks as it goes) and
// back to the top, painting each end.
double ScrollEndAndBack(QTableView& view) {
  const auto start = Clock::now();
  for (int guard = 0; guard < 100000; ++guard) {
    view.scrollToBottom();
    QApplication::processEvents();
    if (!view.model()->canFetchMore({})) break;
    view.model()->fetchMore({});
  }
  view.scrollToBottom();
  view.repaint();
  view.scrollToTop();
  view.repaint();
  return Ms(start);
}

}  // namespace

int main(int argc, char** argv) {
  int rows = 1000000;
  int runs = 5;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--rows")) rows = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--runs")) runs = std::atoi(argv[i + 1]);
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const std::string folder = bench::MakeProgramFolder("bench_alias_grid");
  if (folder.empty()) return 1;
  const std::filesystem::path home = folder;
  QApplication app(argc, argv);
  const std::string file = (home / "big.db").string();
  auto made = Clock::now();
  if (!MakeTable(file, rows)) return 1;
  std::printf("rows %d, 4 columns; table made in %.0f ms\n", rows, Ms(made));

  ferrydesk::SetDesktop(std::make_shared<ferrydesk::BatchDesktop>(
      [](const std::string& text) { std::fprintf(stderr, "box: %s\n", text.c_str()); }));
  ferrydesk::Program& program = ferrydesk::TheProgram();
  program.AppFolder = home.string() + "/";
  program.man = fdk::CreateDbFerry();
  program.man->AddDbAlias("big", file);

  // The library's read: the floor of every way of showing the rows.
  double rssBefore = bench::RssMb();
  bench::Timing read = bench::Time(1, [&] { program.man->SQLRead("big: select * from big"); });
  std::shared_ptr<ado::Recordset> all = program.man->SQLRead("big: select * from big");
  const double recordsetMb = bench::RssMb() - rssBefore;
  std::printf("%-44s %9.0f ms   recordset %.0f MB (holds %.0f MB)\n", "SQLRead of all rows", read.best * 1000,
              recordsetMb, all->HeldBytes() / 1048576.0);

  ferrydesk::FormSubMain window;
  window.resize(1100, 760);
  window.Initialize(program.man->GetDbAlias("big"));
  window.show();
  QApplication::processEvents();

  // RunQuery with all rows: the row-count question answered "all".
  window.txtQuery->setPlainText("select * from big");
  std::function<void()> answer = [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog) {
      QTimer::singleShot(0, answer);
      return;
    }
    dialog->findChild<QRadioButton*>("Option2")->setChecked(true);
    dialog->findChild<QPushButton*>("OKButton")->click();
  };
  QTimer::singleShot(0, answer);
  auto ran = Clock::now();
  window.RunQuery({}, {});
  window.repaint();
  std::printf("%-44s %9.0f ms   %s\n", "RunQuery (count, question, read, show)", Ms(ran),
              window.PanelText("RowCount").c_str());

  // ShowResult to the first painted screen, by size.
  for (int size : {1000, 100000, rows}) {
    if (size > rows || (size != rows && size * 10 > rows)) continue;
    std::shared_ptr<ado::Recordset> part = size == rows ? all : program.man->SQLReadTop("big: select * from big", size);
    const double before = bench::RssMb();
    bench::Timing shown = bench::Time(runs, [&] {
      window.DataGridQuery->SetDataSource(nullptr);
      window.ShowResult(vb::Variant(part));
      window.repaint();
    });
    std::printf("ShowResult to first paint, %7d rows %14.1f ms best, %.1f ms median, %+.1f MB\n", size,
                shown.best * 1000, shown.median * 1000, bench::RssMb() - before);
  }
  window.ShowResult(vb::Variant(all));
  window.repaint();
  double before = bench::RssMb();
  const double scrolled = ScrollEndAndBack(*window.DataGridQuery);
  std::printf("%-44s %9.0f ms   +%.1f MB\n", "alias window: scroll to the end and back", scrolled,
              bench::RssMb() - before);

  // The bare grid on the same recordset.
  QWidget holder;
  holder.resize(1000, 700);
  auto* grid = new ferrydesk::DataGrid(&holder);
  grid->resize(1000, 700);
  holder.show();
  QApplication::processEvents();
  bench::Timing bare = bench::Time(runs, [&] {
    grid->SetDataSource(nullptr);
    grid->SetDataSource(all);
    holder.repaint();
  });
  std::printf("%-44s %9.1f ms best, %.1f ms median\n", "bare DataGrid to first paint", bare.best * 1000,
              bare.median * 1000);

  // The peer: every row filled into an item model first.
  before = bench::RssMb();
  auto filled = Clock::now();
  std::unique_ptr<QStandardItemModel> model = FillModel(*all);
  QTableView view;
  view.resize(1000, 700);
  view.setModel(model.get());
  view.show();
  view.repaint();
  std::printf("%-44s %9.0f ms   +%.0f MB\n", "QStandardItemModel filled, to first paint", Ms(filled),
              bench::RssMb() - before);
  std::printf("%-44s %9.0f ms\n", "QStandardItemModel: scroll to the end and back", ScrollEndAndBack(view));

  window.close();
  all.reset();
  ferrydesk::ResetProgram();
  ferrydesk::SetDesktop(nullptr);
  std::filesystem::remove_all(home);
  return 0;
}
