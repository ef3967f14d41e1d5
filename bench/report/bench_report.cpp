// Times a report over a result of many rows: opening the report file over
// the recordset and laying out its document, then the whole preview up to
// its rendered pages, offscreen.
//
//   bench_report [--rows N] [--runs N]

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTextDocument>

#include "ado/recordset.h"
#include "ado/types.h"
#include "bench/timing.h"
#include "ferrydesk/foundation/report_preview.h"
#include "report/report_definition.h"

namespace {

// id, customer, amount: a typical three-column result.
std::shared_ptr<ado::Recordset> Sales(int rows) {
  auto rs = ado::Recordset::Create();
  rs->Fields().Append("id", ado::adInteger, 4);
  rs->Fields().Append("customer", ado::adVarChar, 30);
  rs->Fields().Append("amount", ado::adDouble, 8);
  rs->Open();
  // The three references are fetched once, after Open, and reused for every row: SetValue writes
  // to whichever row AddNew has just made current, and Update ends that row before the next
  // begins.
  ado::Field& id = rs->Fields(vb::Variant("id"));
  ado::Field& customer = rs->Fields(vb::Variant("customer"));
  ado::Field& amount = rs->Fields(vb::Variant("amount"));
  for (int r = 0; r < rows; ++r) {
    rs->AddNew();
    id.SetValue(vb::Variant(int32_t{r + 1}));
    // The names repeat every 97 rows: r = 5 and r = 102 both give "customer 5".
    customer.SetValue(vb::Variant("customer " + std::to_string(r % 97)));
    amount.SetValue(vb::Variant(r * 1.25));
    rs->Update();
  }
  return rs;
}

}  // namespace

int main(int argc, char** argv) {
  int rows = 10000;
  int runs = 5;
  // Options are read as name and value pairs; a last name without a value is ignored, and a value
  // that is no number becomes 0.
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--rows")) rows = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--runs")) runs = std::atoi(argv[i + 1]);
  }
  // Must come before QApplication, which picks its platform when constructed; the final 0 keeps a
  // platform already set in the environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);

  std::shared_ptr<ado::Recordset> recordset = Sales(rows);
  const std::string file = (std::filesystem::temp_directory_path() / "bench_report.rpt").string();
  if (!report::WriteDefinitionFile(file, report::DefinitionFromRecordset(*recordset, "sales"))) return 1;

  using ferrydesk::CrystalFun::OpenReportWithRecordset;
  // The returned document is a temporary, so its destruction is timed along with opening and
  // layout.
  bench::Timing layout = bench::Time(runs, [&] { OpenReportWithRecordset(recordset, file)->BuildDocument(); });

  int pages = 0;
  bench::Timing preview = bench::Time(runs, [&] {
    // Built anew in each run, so the preview time includes the layout time. Declared before the
    // dialog so that it outlives it: the paint handler uses the document by reference.
    std::unique_ptr<QTextDocument> document = OpenReportWithRecordset(recordset, file)->BuildDocument();
    QPrintPreviewDialog dialog;
    // Connected before show(), because the preview gets its pages only through this signal.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&](QPrinter* printer) { document->print(printer); });
    dialog.show();
    auto* widget = dialog.findChild<QPrintPreviewWidget*>();
    widget->updatePreview();
    QApplication::processEvents();
    // Read after the update has painted the pages; the value printed below is the last run's.
    pages = widget->pageCount();
    dialog.close();
  });
  std::filesystem::remove(file);

  std::printf("rows %d, 3 columns, %d runs, %d pages\n", rows, runs, pages);
  std::printf("%-36s best %8.1f ms   median %8.1f ms\n", "report opened and laid out", layout.best * 1000,
              layout.median * 1000);
  std::printf("%-36s best %8.1f ms   median %8.1f ms\n", "preview with its pages rendered", preview.best * 1000,
              preview.median * 1000);
  return 0;
}
