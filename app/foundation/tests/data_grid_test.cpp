// Result grids bound to recordsets, offscreen.

#include <gtest/gtest.h>
#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>

#include "ado/recordset.h"
#include "ado/types.h"
#include "ferrydesk/foundation/data_grid.h"
#include "ferrydesk/foundation/program.h"
#include "ferrydesk/foundation/rendering.h"
#include "ferrydesk/testsupport/program_fixture.h"
#include "ferrydesk/testsupport/screenshot.h"

namespace ferrydesk {
namespace {

using testing::ProgramFixture;

// Checks how a grid shows the recordset bound to it: which recordset a new binding closes, how
// long, numeric and Null values appear, and whether keys and scrollbar reach the end of a result
// of 100,000 rows. A test reads or builds a recordset, binds it with BindGridToRecordset and then
// looks at the grid's model. The grid reads its rows without moving the recordset's own position,
// which several tests check at their end. After a new filter or sort the recordset is bound again
// before the model is read.
class Grids : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    AddItemsAlias();
    window.resize(500, 300);
    grid = new DataGrid(&window);
    grid->setObjectName("DataGrid1");
    grid->resize(480, 280);
    window.show();
  }
  fdk::RecordsetPtr Read(const std::string& sql) { return TheProgram().Man().SQLRead("lite:" + sql); }
  // This is the text on display, which can differ from the stored value through trimming, cutting
  // or a substitute.
  QString Cell(int row, int column) const { return grid->model()->index(row, column).data().toString(); }

  QWidget window;
  DataGrid* grid = nullptr;
};

TEST_F(Grids, EachBindingClosesThePredecessor) {
  fdk::RecordsetPtr first = Read("select * from items");
  fdk::RecordsetPtr second = Read("select name from items");
  fdk::RecordsetPtr third = Read("select id from items where id > 1");
  BindGridToRecordset(grid, first);
  EXPECT_EQ(grid->DataSource(), first);
  EXPECT_EQ(grid->model()->columnCount(), 3);
  // A recordset wrapped in a Variant binds like the plain pointer.
  BindGridToRecordset(grid, vb::Variant(second));
  // The test still holds a reference to first, so it is the binding that closes the recordset and
  // not the release of its last owner.
  EXPECT_EQ(first->State(), ado::adStateClosed);
  EXPECT_EQ(grid->model()->columnCount(), 1);
  BindGridToRecordset(grid, third);
  EXPECT_EQ(second->State(), ado::adStateClosed);
  EXPECT_EQ(third->State(), ado::adStateOpen);
  EXPECT_EQ(grid->model()->rowCount(), 2);
  EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), "id");
  EXPECT_FALSE(grid->isHidden());
  // An empty Variant unbinds: it closes the current recordset and puts none in its place.
  BindGridToRecordset(grid, vb::Variant());
  EXPECT_EQ(third->State(), ado::adStateClosed);
  EXPECT_FALSE(grid->DataSource());
}

TEST_F(Grids, AFilterShowsAfterRebinding) {
  fdk::RecordsetPtr items = Read("select id, name from items order by id");
  BindGridToRecordset(grid, items);
  EXPECT_EQ(grid->model()->rowCount(), 3);
  // Of apple, pear and plum with rising ids, the filter leaves two, and the descending sort puts
  // plum in row 0 and apple in row 1.
  items->SetFilter(vb::Variant("name <> 'pear'"));
  items->SetSort("id DESC");
  BindGridToRecordset(grid, items);  // the same recordset stays open
  ASSERT_EQ(items->State(), ado::adStateOpen);
  ASSERT_EQ(grid->model()->rowCount(), 2);
  EXPECT_EQ(Cell(0, 1), "plum");
  EXPECT_EQ(Cell(1, 1), "apple");
}

TEST_F(Grids, PaintingNeverMovesTheRecordset) {
  fdk::RecordsetPtr items = Read("select id, name, price from items order by id");
  // The second row is neither the first nor the last, so a grid that moved the recordset to either
  // end would be noticed.
  items->MoveNext();
  BindGridToRecordset(grid, items);
  testing::SaveScreenshot(window, "DataGrid");
  // Rendering into a pixmap makes the widgets paint even with no visible screen.
  window.grab();
  grid->setCurrentIndex(grid->model()->index(2, 1));
  // The grid's current cell goes from row 2 to row 1, counted from 0, while the recordset stays at
  // position 2, counted from 1: the two are separate.
  QTest::keyClick(grid, Qt::Key_Up);
  EXPECT_EQ(grid->Row(), 1);
  EXPECT_EQ(grid->Col(), 1);
  EXPECT_EQ(Cell(1, 2), "");  // Null shows empty
  EXPECT_EQ(Cell(2, 2), "12.25");
  // Numbers align right, texts left.
  EXPECT_EQ(grid->model()->index(0, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
            Qt::AlignRight | Qt::AlignVCenter);
  // Text columns give no alignment of their own and leave it to the view's default.
  EXPECT_FALSE(grid->model()->index(0, 1).data(Qt::TextAlignmentRole).isValid());
  EXPECT_EQ(items->AbsolutePosition(), 2);
  EXPECT_EQ(vb::CStr((*items)["name"]), "pear");
}

TEST_F(Grids, LongTextIsCutOnScreenOnly) {
  const std::string whole = std::string(kShownCharacters + 100, 'x') + "end";
  // Built in memory without a database. Fields have to be appended before Open, and the new row is
  // complete only after Update.
  auto rs = ado::Recordset::Create();
  rs->Fields().Append("memo", ado::adLongVarWChar, 0);
  rs->Fields().Append("tail", ado::adVarWChar, 20);
  rs->Open();
  rs->AddNew();
  rs->Fields(vb::Variant("memo")).SetValue(vb::Variant(whole));
  rs->Fields(vb::Variant("tail")).SetValue(vb::Variant("  padded  "));
  rs->Update();
  rs->MoveFirst();
  BindGridToRecordset(grid, rs);
  // The marker "end" lies past the cut, so the full comparison with the recordset below shows that
  // the stored value kept its tail.
  EXPECT_EQ(Cell(0, 0).size(), kShownCharacters);
  EXPECT_EQ(Cell(0, 1), "padded");
  EXPECT_EQ(vb::CStr((*rs)["memo"]), whole);
  // Screen widths stay within reason however long the text.
  EXPECT_LT(grid->columnWidth(0), 1000);
}

TEST_F(Grids, EveryRowOfTheResultIsThereAtOnce) {
  std::vector<std::string> statements = {"create table many (n integer)"};
  std::string insert = "insert into many values (1)";
  // One statement inserts all the rows; the loop starts at 2 because the text already holds row 1.
  for (int i = 2; i <= 600; ++i) insert += ",(" + std::to_string(i) + ")";
  statements.push_back(insert);
  AddLiteAlias(statements, "big");
  fdk::RecordsetPtr rows = TheProgram().Man().SQLRead("big:select n from many order by n");
  BindGridToRecordset(grid, rows);
  ASSERT_NE(grid->Model(), nullptr);
  // The whole count is there before any scrolling, so the model does not fetch rows in portions as
  // the view moves.
  EXPECT_EQ(grid->Model()->rowCount(), 600);
  EXPECT_EQ(Cell(599, 0), "600");
  EXPECT_EQ(rows->AbsolutePosition(), 1);
}

// A held result of many rows, whose row 90,000 and last row are wider than
// the rows on the first screen.
class LargeGrid : public Grids {
 protected:
  static constexpr int kRows = 100000;
  static std::string Wide() { return "row 90000 " + std::string(100, 'w') + " end"; }
  static std::string Last() { return "the last row, wider than the first ones"; }
  void SetUp() override {
    Grids::SetUp();
    std::vector<ado::FieldInfo> fields(2);
    fields[0].name = "id";
    fields[0].type = ado::adInteger;
    fields[1].name = "label";
    fields[1].type = ado::adVarWChar;
    for (ado::FieldInfo& field : fields) field = ado::CompleteFieldInfo(field);
    std::vector<std::vector<vb::Variant>> data;
    data.reserve(kRows);
    // Index 89999 is row 90,000 counted from 1. Other rows but the last take one of ten short
    // labels: r = 12 gives id 13 and "r2".
    for (int r = 0; r < kRows; ++r)
      data.push_back({vb::Variant(int32_t{r + 1}), vb::Variant(r == 89999       ? Wide()
                                                               : r == kRows - 1 ? Last()
                                                                                : "r" + std::to_string(r % 10))});
    result = ado::Recordset::Create();
    result->OpenWithRows(std::move(fields), std::move(data));
    BindGridToRecordset(grid, result);
    // Pending layout work runs here, so that the tests measure the grid in its final geometry.
    QApplication::processEvents();
  }
  bool LastRowShows() const {
    const QRect last = grid->visualRect(grid->model()->index(kRows - 1, 0));
    // The rectangle must lie wholly inside the viewport; a last row cut off at the lower edge does
    // not count as shown.
    return last.isValid() && grid->viewport()->rect().contains(last);
  }
  // What a tooltip shows over the cell, as a pointer resting there asks.
  void AskTip(int row, int column) {
    // The cell has to be scrolled into view first, or its centre would lie outside the viewport
    // and the event would hit no cell.
    grid->scrollTo(grid->model()->index(row, column));
    const QPoint at = grid->visualRect(grid->model()->index(row, column)).center();
    QHelpEvent ask(QEvent::ToolTip, at, grid->viewport()->mapToGlobal(at));
    // Item views handle tooltip events on their viewport, in its coordinates. sendEvent returns
    // after the handling, so the caller can read QToolTip::text() at once.
    QApplication::sendEvent(grid->viewport(), &ask);
  }

  std::shared_ptr<ado::Recordset> result;
};

TEST_F(LargeGrid, CtrlEndReachesTheLastRow) {
  EXPECT_EQ(grid->model()->rowCount(), kRows);
  grid->setFocus();
  grid->setCurrentIndex(grid->model()->index(0, 0));
  QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(grid->Row(), kRows - 1);
  QApplication::processEvents();
  EXPECT_TRUE(LastRowShows());
  EXPECT_EQ(Cell(kRows - 1, 1), QString::fromStdString(Last()));
  // The recordset stays where it was.
  EXPECT_EQ(result->AbsolutePosition(), 1);
}

TEST_F(LargeGrid, TheScrollbarsEndIsTheLastRow) {
  // Checked before the scroll, so that the later success is due to the scrollbar.
  EXPECT_FALSE(LastRowShows());
  QScrollBar* bar = grid->verticalScrollBar();
  bar->setValue(bar->maximum());
  QApplication::processEvents();
  EXPECT_TRUE(LastRowShows());
  testing::SaveScreenshot(window, "DataGridLastRows");
}

TEST_F(LargeGrid, PageDownGoesOnToTheLastRow) {
  grid->setFocus();
  grid->setCurrentIndex(grid->model()->index(0, 0));
  QTest::keyClick(grid, Qt::Key_PageDown);
  // Starting from row 0, the row reached equals the number of rows in a page.
  const int page = grid->Row();
  EXPECT_GT(page, 3);
  // Two presses cover more than the rows left. With a page of 10 the start is row 99990, and the
  // current row has to stop at 99999 instead of running past the end.
  grid->setCurrentIndex(grid->model()->index(kRows - page, 0));
  QTest::keyClick(grid, Qt::Key_PageDown);
  QTest::keyClick(grid, Qt::Key_PageDown);
  EXPECT_EQ(grid->Row(), kRows - 1);
}

TEST_F(LargeGrid, WidthsMeasureRowsFromTheWholeResult) {
  const int charWidth = grid->fontMetrics().horizontalAdvance(QLatin1Char('x'));
  // The last label has 39 characters and the first rows two each, so a width measured on the first
  // screen alone would fall short.
  EXPECT_GE(grid->columnWidth(1), static_cast<int>(Last().size()) * charWidth);
  // A value that fits has no tooltip.
  AskTip(kRows - 1, 1);
  EXPECT_TRUE(QToolTip::text().isEmpty());
}

TEST_F(LargeGrid, ACutValueShowsWholeInItsTooltip) {
  AskTip(89999, 1);
  const QString tip = QToolTip::text();
  // Looks for the value inside the tip, which leaves room for markup around it.
  EXPECT_TRUE(tip.contains(QString::fromStdString(Wide()))) << tip.toStdString();
  testing::SaveScreenshot(window, "DataGridCutValue");
}

TEST_F(Grids, SubstitutesFollowTheRowAcrossSorts) {
  fdk::RecordsetPtr items = Read("select id, name from items order by id");
  BindGridToRecordset(grid, items);
  // The substitute is given by grid row but belongs to the record: apple takes it along from row 0
  // to row 2 when the sort is reversed.
  grid->Model()->SetDisplaySubstitute(0, 1, "<long value>");
  EXPECT_EQ(Cell(0, 1), "<long value>");
  EXPECT_EQ(Cell(1, 1), "pear");
  items->SetSort("id DESC");
  BindGridToRecordset(grid, items);
  EXPECT_EQ(Cell(0, 1), "plum");
  EXPECT_EQ(Cell(2, 1), "<long value>");
  // The recordset keeps its value.
  items->MoveLast();
  EXPECT_EQ(vb::CStr((*items)["name"]), "apple");
  // Another recordset starts without substitutes.
  BindGridToRecordset(grid, Read("select id, name from items order by id"));
  EXPECT_EQ(Cell(0, 1), "apple");
}

}  // namespace
}  // namespace ferrydesk
