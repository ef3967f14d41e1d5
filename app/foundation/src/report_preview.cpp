#include "ferrydesk/foundation/report_preview.h"

#include <QFont>
#include <QMainWindow>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include "ado/recordset.h"
#include "fdk/foundation/text_scan.h"
#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/foundation/program.h"
#include "vb/error.h"

namespace ferrydesk::CrystalFun {

namespace {

struct EngineState {
  bool ready = false;
  bool failed = false;
};

EngineState& Engine() {
  static EngineState engine;
  return engine;
}

}  // namespace

Report::Report(report::ReportDefinition definition, std::string fileName, fdk::RecordsetPtr rows,
               std::vector<int32_t> fields)
    : definition_(std::move(definition)),
      fileName_(std::move(fileName)),
      rows_(std::move(rows)),
      fields_(std::move(fields)) {}

std::unique_ptr<QTextDocument> Report::BuildDocument() const {
  auto document = std::make_unique<QTextDocument>();
  QTextCursor cursor(document.get());
  QTextCharFormat titleFormat;
  titleFormat.setFontPointSize(14);
  titleFormat.setFontWeight(QFont::Bold);
  cursor.insertText(QString::fromStdString(definition_.title), titleFormat);

  const int columns = static_cast<int>(definition_.columns.size());
  if (columns == 0) return document;
  int rowCount = 0;
  if (!(rows_->Bof() && rows_->Eof())) {
    rows_->MoveFirst();
    rowCount = rows_->RecordCount();
  }
  QTextTableFormat tableFormat;
  tableFormat.setHeaderRowCount(1);
  tableFormat.setCellPadding(2);
  tableFormat.setCellSpacing(0);
  tableFormat.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
  int32_t total = 0;
  for (const report::ReportColumn& column : definition_.columns) total += column.width;
  QList<QTextLength> widths;
  for (const report::ReportColumn& column : definition_.columns)
    widths << QTextLength(QTextLength::PercentageLength, 100.0 * column.width / total);
  tableFormat.setColumnWidthConstraints(widths);
  cursor.movePosition(QTextCursor::End);
  QTextTable* table = cursor.insertTable(rowCount + 1, columns, tableFormat);

  QTextCharFormat headerFormat;
  headerFormat.setFontWeight(QFont::Bold);
  QTextBlockFormat left, right;
  left.setAlignment(Qt::AlignLeft);
  right.setAlignment(Qt::AlignRight);
  // Cells take their values as plain text: a value is never read as markup.
  auto fill = [&](int row, int column, const std::string& text, const QTextCharFormat& format) {
    QTextCursor cell = table->cellAt(row, column).firstCursorPosition();
    cell.setBlockFormat(definition_.columns[column].right ? right : left);
    cell.insertText(QString::fromStdString(text), format);
  };
  for (int c = 0; c < columns; ++c) fill(0, c, definition_.columns[c].caption, headerFormat);
  const QTextCharFormat plain;
  for (int r = 1; r <= rowCount && !rows_->Eof(); ++r, rows_->MoveNext())
    for (int c = 0; c < columns; ++c) fill(r, c, report::CellText(*rows_, fields_[c]), plain);
  return document;
}

void Report::Preview() const {
  std::unique_ptr<QTextDocument> document = BuildDocument();
  QPrintPreviewDialog dialog(TheProgram().frame.data());
  dialog.setObjectName("ReportPreview");
  dialog.setWindowTitle(QString::fromStdString(definition_.title));
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                   [&](QPrinter* printer) { document->print(printer); });
  dialog.exec();
}

void CreateReportEngine() {
  // The renderer is the program's own; its creation cannot fail, and the
  // failure flag stays for a renderer that one day could.
  Engine().ready = true;
}

std::shared_ptr<Report> OpenReportWithRecordset(fdk::RecordsetPtr& rs, const std::string& reportFile) {
  EngineState& engine = Engine();
  if (!engine.ready && !engine.failed) CreateReportEngine();
  if (!engine.ready) return nullptr;
  try {
    if (!rs) {
      MsgBox("There is no result to show in the report " + reportFile + ".", vbOKOnly);
      return nullptr;
    }
    std::string error;
    std::optional<report::ReportDefinition> definition = report::ReadDefinitionFile(reportFile, &error);
    if (!definition) {
      MsgBox(error, vbOKOnly);
      return nullptr;
    }
    fdk::RecordsetPtr rows = rs->Clone();
    std::vector<std::string> missing;
    std::vector<int32_t> fields = report::LayoutColumns(*definition, *rows, missing);
    if (!missing.empty()) {
      MsgBox("The report " + reportFile + " shows fields the result does not have: " + fdk::JoinGroup(missing, ", "),
             vbOKOnly);
      return nullptr;
    }
    return std::make_shared<Report>(std::move(*definition), reportFile, std::move(rows), std::move(fields));
  } catch (const fdk::Error& e) {
    MsgBox(e.description(), vbOKOnly);
  } catch (const std::exception& e) {
    MsgBox(e.what(), vbOKOnly);
  }
  return nullptr;
}

void PreviewReport(const std::shared_ptr<Report>& report) {
  if (report) report->Preview();
}

}  // namespace ferrydesk::CrystalFun
