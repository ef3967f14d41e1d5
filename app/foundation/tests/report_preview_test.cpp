// Reports end to end: a result defined as a report through the library and
// the report library, then laid out and previewed by the program.

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <QApplication>
#include <QMainWindow>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTextDocument>
#include <QTextTable>

#include "ado/recordset.h"
#include "ferrydesk/foundation/program.h"
#include "ferrydesk/foundation/report_preview.h"
#include "ferrydesk/testsupport/modal.h"
#include "ferrydesk/testsupport/program_fixture.h"
#include "ferrydesk/testsupport/screenshot.h"

namespace ferrydesk {
namespace {

namespace fs = std::filesystem;
using namespace CrystalFun;

// Carries one small SQLite result through the whole report path: SQLRead fetches it,
// CreateCrystalReport writes a definition file for it, OpenReportWithRecordset joins that file to
// the rows, and BuildDocument or PreviewReport lays them out. SetUp runs the base fixture first,
// because the alias and the program are used straight after it. The tests share the recordset in
// rows and the main window, which the program knows by pointer. Messages to the user are collected
// in desktop->boxes, so a test can check both that one came and that none did.
class Reports : public testing::ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    // Each row has its purpose: a fraction to print, a name that looks like markup together with a
    // NULL amount, and a plain whole number.
    AddLiteAlias({"create table sales (id integer primary key, customer varchar(30), amount real)",
                  "insert into sales values (1, 'Ann', 10.5), (2, '<b>x</b>', NULL), (3, 'Bo', 7)"});
    rows = TheProgram().Man().SQLRead("lite: select * from sales order by id");
    frame.show();
    TheProgram().frame = &frame;
  }
  // The name is appended to folder() with no separator in between, so folder() has to end in one.
  std::string Define(const std::string& name) {
    const std::string path = folder() + name;
    TheProgram().Man().CreateCrystalReport(rows, path);
    return path;
  }
  // Looks only at the direct children of the root frame and returns the first table among them, or
  // null when there is none.
  static QTextTable* TableOf(QTextDocument& document) {
    for (QTextFrame* child : document.rootFrame()->childFrames())
      if (auto* table = qobject_cast<QTextTable*>(child)) return table;
    return nullptr;
  }
  // Selects from the first to the last cursor position of the cell. In an empty cell the two
  // coincide, so the result is an empty string.
  static QString Cell(QTextTable* table, int row, int column) {
    QTextTableCell cell = table->cellAt(row, column);
    QTextCursor cursor = cell.firstCursorPosition();
    cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return cursor.selectedText();
  }

  QMainWindow frame;
  fdk::RecordsetPtr rows;
};

TEST_F(Reports, TheLibraryDefinesAReportFromAResult) {
  EXPECT_TRUE(TheProgram().Man().CrystalAutoReportReady());
  const std::string path = Define("sales.rpt");
  std::string error;
  std::optional<report::ReportDefinition> definition = report::ReadDefinitionFile(path, &error);
  ASSERT_TRUE(definition) << error;
  EXPECT_EQ(definition->title, "sales");
  ASSERT_EQ(definition->columns.size(), 3u);
  EXPECT_EQ(definition->columns[1].caption, "customer");
  // The numeric column amount is set to the right, the text column customer is not.
  EXPECT_TRUE(definition->columns[2].right);
  EXPECT_FALSE(definition->columns[1].right);
  EXPECT_FALSE(fs::exists(folder() + "sales.ttx"));

  // A name ending in .rep yields neither a file nor a message box.
  Define("other.rep");
  EXPECT_FALSE(fs::exists(folder() + "other.rep"));
  EXPECT_TRUE(desktop->boxes.empty());
}

TEST_F(Reports, TheDocumentShowsEveryRowAsText) {
  // Leaves the first row on purpose: the document must still hold all three records. MoveLast
  // stands on the last record and not behind it, so Eof would turn true if the report walked this
  // recordset to its end.
  rows->MoveLast();
  std::shared_ptr<Report> report = OpenReportWithRecordset(rows, Define("sales.rpt"));
  ASSERT_TRUE(report);
  EXPECT_FALSE(rows->Eof());  // the caller's recordset stays where it was
  std::unique_ptr<QTextDocument> document = report->BuildDocument();
  QTextTable* table = TableOf(*document);
  ASSERT_TRUE(table);
  // One heading row and three records make four rows, so record n stands in table row n.
  EXPECT_EQ(table->rows(), 4);
  EXPECT_EQ(table->columns(), 3);
  EXPECT_EQ(Cell(table, 0, 0), "id");
  EXPECT_EQ(Cell(table, 0, 1), "customer");
  // The tags come back as characters, which shows that the value was inserted as text and not read
  // as HTML.
  EXPECT_EQ(Cell(table, 2, 1), "<b>x</b>");
  // The NULL amount of the second record becomes an empty cell.
  EXPECT_EQ(Cell(table, 2, 2), "");
  EXPECT_EQ(Cell(table, 1, 2), "10.5");
  // alignment() can carry vertical flags as well, so the mask keeps the horizontal part for the
  // comparison.
  EXPECT_EQ(table->cellAt(1, 2).firstCursorPosition().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
            Qt::AlignRight);
  EXPECT_TRUE(document->toPlainText().startsWith("sales"));
  EXPECT_TRUE(desktop->boxes.empty());
}

TEST_F(Reports, FilesThatCannotServeShowTheirBox) {
  const std::string missingField = folder() + "gone.rpt";
  // customer exists in the result and region does not, so the message must name region alone.
  std::ofstream(missingField) << "FerrydeskReport 1\nTitle=t\nColumn=customer|C|10|left\nColumn=region|R|10|left\n";
  EXPECT_EQ(OpenReportWithRecordset(rows, missingField), nullptr);
  const std::string plain = folder() + "plain.rpt";
  std::ofstream(plain) << "not a report";
  EXPECT_EQ(OpenReportWithRecordset(rows, plain), nullptr);
  fdk::RecordsetPtr none;
  EXPECT_EQ(OpenReportWithRecordset(none, missingField), nullptr);
  ASSERT_EQ(desktop->boxes.size(), 3u);
  EXPECT_NE(desktop->boxes[0].prompt.find("region"), std::string::npos);
  EXPECT_EQ(desktop->boxes[0].prompt.find("customer"), std::string::npos);
  EXPECT_NE(desktop->boxes[1].prompt.find("plain.rpt is no report file"), std::string::npos);
  EXPECT_EQ(desktop->boxes[2].style, vbOKOnly);
}

TEST_F(Reports, ThePreviewShowsAPage) {
  std::shared_ptr<Report> report = OpenReportWithRecordset(rows, Define("sales.rpt"));
  ASSERT_TRUE(report);
  // A null report returns at once. No handler is registered yet that would answer a dialog.
  PreviewReport(nullptr);  // nothing shows
  int pages = 0;
  // The handler is registered before PreviewReport, which comes back only after the dialog has
  // closed.
  testing::OnNextModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<QPrintPreviewDialog*>(modal);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->parentWidget(), &frame);
    auto* preview = dialog->findChild<QPrintPreviewWidget*>();
    ASSERT_TRUE(preview);
    // Has the pages generated now, so that pageCount() counts the finished preview.
    preview->updatePreview();
    pages = preview->pageCount();
    dialog->resize(800, 600);
    testing::SaveScreenshot(*dialog, "ReportPreview");
    dialog->close();
  });
  PreviewReport(report);
  EXPECT_EQ(pages, 1);
}

}  // namespace
}  // namespace ferrydesk
