// Times a result grid from BindGridToRecordset to its first painted screen,
// offscreen, for a recordset of many rows, against the same table view over
// a model that answers constant texts (what the view itself costs).
//
//   bench_grid [--rows N] [--runs N]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractTableModel>
#include <QApplication>

#include "ado/recordset.h"
#include "ado/types.h"
#include "bench/timing.h"
#include "ferrydesk/foundation/data_grid.h"
#include "ferrydesk/foundation/rendering.h"

namespace {

// Both models take their width from this, so the bound grid and the baseline view lay out the same
// number of columns. MakeRecordset writes five values a row by hand, so a change here needs its
// arrays and its row literal changed too.
constexpr int kColumns = 5;

class ConstantModel : public QAbstractTableModel {
 public:
  explicit ConstantModel(int rows) : rows_(rows) {}
  // A valid parent means a cell, and cells of a flat table have no children, hence 0; the same
  // holds for columnCount.
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_; }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : kColumns; }
  QVariant data(const QModelIndex& index, int role) const override {
    // Roles such as font or alignment get an empty QVariant, which leaves the view on its
    // defaults.
    if (!index.isValid() || role != Qt::DisplayRole) return {};
    return text_;
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (role != Qt::DisplayRole) return {};
    return orientation == Qt::Horizontal ? QVariant(QString("c%1").arg(section)) : QVariant(section + 1);
  }

 private:
  int rows_;
  // Built once, because QString shares its buffer: answering a cell costs a reference count and no
  // text formatting.
  QString text_ = QStringLiteral("value 123456");
};

// id, a text, a double, a date and a nullable text.
std::shared_ptr<ado::Recordset> MakeRecordset(int rows) {
  std::vector<ado::FieldInfo> fields(kColumns);
  const char* names[kColumns] = {"id", "name", "amount", "stamp", "note"};
  const int32_t types[kColumns] = {ado::adInteger, ado::adVarWChar, ado::adDouble, ado::adDBTimeStamp, ado::adVarWChar};
  for (int c = 0; c < kColumns; ++c) {
    fields[c].name = names[c];
    fields[c].type = types[c];
    // Runs after name and type are set, since it completes the description from them.
    fields[c] = ado::CompleteFieldInfo(fields[c]);
  }
  std::vector<std::vector<vb::Variant>> data;
  data.reserve(static_cast<size_t>(rows));
  for (int r = 0; r < rows; ++r) {
    // Row r = 3 becomes 4, "name 3", 0.75, 45000.003 and Null, because 3 % 3 is 0; row 4 gets
    // "note". A third of the notes are therefore null.
    data.push_back({vb::Variant(int32_t{r + 1}), vb::Variant("name " + std::to_string(r)), vb::Variant(r * 0.25),
                    vb::Variant(vb::Date{45000.0 + r / 1000.0}), r % 3 ? vb::Variant("note") : vb::Variant::Null()});
  }
  auto rs = ado::Recordset::Create();
  rs->OpenWithRows(std::move(fields), std::move(data));
  return rs;
}

}  // namespace

int main(int argc, char** argv) {
  int rows = 1000000;
  int runs = 7;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--rows")) rows = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--runs")) runs = std::atoi(argv[i + 1]);
  }
  // The final 0 keeps a platform already chosen in the environment. It has to come before
  // QApplication, which picks its platform plugin while being constructed.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);

  auto built = std::chrono::steady_clock::now();
  std::shared_ptr<ado::Recordset> recordset = MakeRecordset(rows);
  const double buildSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - built).count();

  QWidget window;
  window.resize(1000, 700);
  auto* grid = new ferrydesk::DataGrid(&window);
  grid->resize(1000, 700);
  window.show();
  // Handles the events that show() queued, so that they don't fall into the first timed run.
  QApplication::processEvents();

  // Clearing the source first makes each run bind from nothing. repaint() paints before it
  // returns, where update() would only queue the paint and leave it outside the timing.
  bench::Timing bound = bench::Time(runs, [&] {
    grid->SetDataSource(nullptr);
    ferrydesk::BindGridToRecordset(grid, recordset);
    window.repaint();
  });

  // Declared before the view, so it is destroyed after the view that points at it.
  ConstantModel constant(rows);
  QTableView view;
  view.resize(1000, 700);
  view.show();
  QApplication::processEvents();
  bench::Timing floor = bench::Time(runs, [&] {
    // Setting the model it already has would give the view nothing to do, so it is detached first.
    view.setModel(nullptr);
    view.setModel(&constant);
    view.repaint();
  });

  std::printf("rows %d, %d columns, %d runs (recordset built in %.0f ms)\n", rows, kColumns, runs, buildSeconds * 1000);
  std::printf("%-34s best %8.1f ms   median %8.1f ms\n", "BindGridToRecordset to first paint", bound.best * 1000,
              bound.median * 1000);
  std::printf("%-34s best %8.1f ms   median %8.1f ms\n", "constant model (the view's floor)", floor.best * 1000,
              floor.median * 1000);
  return 0;
}
