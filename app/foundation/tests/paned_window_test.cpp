// The splitter container on real widgets, offscreen, with mouse input.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>

#include "ferrydesk/foundation/control_geometry.h"
#include "ferrydesk/foundation/paned_window.h"

namespace ferrydesk {
namespace {

// Drives PanedWindow as a real widget: tagged text boxes become its panes, and simulated mouse
// input drags the gap between them. Geometry is in pixels while the layout inside counts 15 twips
// to a pixel, so the expected edges are rounded twips. The window is shown and pending events are
// run before the first check, because the arrangement belongs to the shown container. After that a
// resize takes effect at once, while the tests run events again after showing, hiding or retagging
// panes.
QPlainTextEdit* Pane(QWidget* parent, const char* tag, QRect geometry) {
  auto* pane = new QPlainTextEdit(parent);
  SetWidgetTag(pane, tag);
  pane->setGeometry(geometry);
  return pane;
}

// Query text above the results, in a container of 300 x 300 pixels.
struct Split {
  // Declared first because the splitter is created as its child. Through Qt's parent links it also
  // deletes the splitter and both panes.
  QWidget window;
  PanedWindow* split = new PanedWindow(&window);
  QPlainTextEdit* query = Pane(split, "PaneNum=1;PaneMin=480;PaneMax=10000;", {0, 0, 300, 60});
  QPlainTextEdit* result = Pane(split, "PaneNum=2;PaneMin=720;PaneMax=50000", {0, 0, 300, 150});
  Split() {
    window.resize(400, 500);
    split->setGeometry(0, 0, 300, 300);
    window.show();
    QApplication::processEvents();
  }
};

// The container is 4500 twips high. The lower pane starts at 940 / 15, rounded to 63, and gets
// 4500 - 940 = 3560 twips, rounded to 237 pixels.
TEST(PanedWindow, ArrangesWhenShown) {
  Split s;
  // 900 and 2250 twips kept, the rest to the last pane; its edge at 940.
  EXPECT_EQ(s.query->geometry(), QRect(0, 0, 300, 60));
  EXPECT_EQ(s.result->geometry(), QRect(0, 63, 300, 237));
  EXPECT_EQ(s.split->Layout().SashEntry(0), 920);
  // A Qt widget without a cursor of its own takes its parent's, so this checks that the
  // container's sizing cursor does not spread to the panes.
  EXPECT_EQ(s.query->cursor().shape(), Qt::ArrowCursor);
  EXPECT_EQ(s.split->cursor().shape(), Qt::SizeVerCursor);
}

TEST(PanedWindow, DragsTheSashWithTheMouseAndKeepsTheSizes) {
  Split s;
  // Pixel 61 is 915 twips, inside the gap from 900 to 940.
  QTest::mousePress(s.split, Qt::LeftButton, {}, QPoint(150, 61));
  EXPECT_TRUE(s.split->Layout().Dragging());
  EXPECT_EQ(s.split->MousePointer(), kPointerSizeNS);
  QTest::mouseMove(s.split, QPoint(150, 81));
  QTest::mouseMove(s.split, QPoint(150, 91));
  QTest::mouseRelease(s.split, Qt::LeftButton, {}, QPoint(150, 91));
  EXPECT_FALSE(s.split->Layout().Dragging());
  // The pointer went 30 pixels down, so 450 twips are added to 900, which makes 90 pixels. The
  // lower pane then starts at 1390 twips, rounded to 63 + 30 = 93.
  EXPECT_EQ(s.query->geometry(), QRect(0, 0, 300, 90));
  EXPECT_EQ(s.result->geometry(), QRect(0, 93, 300, 207));

  s.split->resize(300, 400);  // pass 2 keeps both, the last pane takes the rest
  EXPECT_EQ(s.query->geometry(), QRect(0, 0, 300, 90));
  EXPECT_EQ(s.result->geometry(), QRect(0, 93, 300, 307));
}

TEST(PanedWindow, PressBeyondTheLastPaneDragsNothing) {
  QWidget window;
  window.resize(400, 400);
  // On the stack with a parent, so it must be declared after the window: it is then destroyed
  // first and detaches itself before the window deletes its children.
  PanedWindow split(&window);
  split.setGeometry(0, 0, 300, 300);
  auto* only = Pane(&split, "PaneNum=1;PaneMax=1500;", {0, 0, 300, 30});
  window.show();
  QApplication::processEvents();
  ASSERT_EQ(only->geometry(), QRect(0, 0, 300, 130));  // 450 + 1500 twips
  QTest::mousePress(&split, Qt::LeftButton, {}, QPoint(150, 200));
  EXPECT_FALSE(split.Layout().Dragging());
  EXPECT_EQ(split.MousePointer(), kPointerArrow);
  QTest::mouseRelease(&split, Qt::LeftButton, {}, QPoint(150, 250));
  EXPECT_EQ(only->geometry(), QRect(0, 0, 300, 130));
}

TEST(PanedWindow, ReadsAgainWhenPanesComeGoOrChangeTheirTag) {
  Split s;
  s.result->hide();
  QApplication::processEvents();
  EXPECT_EQ(s.query->geometry(), QRect(0, 0, 300, 300));  // 60 + PaneMax reaches the extent
  s.result->show();
  QApplication::processEvents();
  EXPECT_EQ(s.result->geometry().bottom(), 299);

  // The panes swap places.
  PanedWindow::SetTagToken(s.query, "PaneNum", "2");
  PanedWindow::SetTagToken(s.result, "PaneNum", "1");
  EXPECT_EQ(WidgetTag(s.result), "PaneMin=720;PaneMax=50000;PaneNum=1;");
  QApplication::processEvents();
  // Child indexes follow the order of creation, so child 1 is still the result box, now holding
  // pane number 1.
  EXPECT_EQ(s.split->Layout().PaneNumberOf(1), 1);
  EXPECT_EQ(s.result->y(), 0);
  EXPECT_GT(s.query->y(), s.result->height());

  // A child without a pane number stays where it was put.
  auto* stray = Pane(s.split, "", {5, 5, 20, 20});
  // A child added to a window that is already visible stays hidden until it is shown.
  stray->show();
  QApplication::processEvents();
  EXPECT_EQ(stray->geometry(), QRect(5, 5, 20, 20));
  EXPECT_EQ(s.split->Layout().Records().size(), 3u);
}

// The border takes one pixel on each side, leaving 300 x 200 for the panes. The left pane keeps 60
// pixels and the inner splitter starts at 940 twips, rounded to 63, plus the border.
TEST(PanedWindow, SideBySideInsideABorderWithNestedSplitter) {
  QWidget window;
  window.resize(400, 400);
  PanedWindow outer(&window);
  outer.SetVertical(false);
  outer.SetBorderStyle(1);
  outer.setGeometry(0, 0, 302, 202);
  auto* left = Pane(&outer, "PaneNum=1;PaneMin=480;", {0, 0, 60, 10});
  auto* inner = new PanedWindow(&outer);
  SetWidgetTag(inner, "PaneNum=2;PaneMin=720;PaneMax=50000;");
  window.show();
  QApplication::processEvents();
  EXPECT_EQ(left->geometry(), QRect(1, 1, 60, 200));
  EXPECT_EQ(inner->geometry().left(), 1 + 63);
  EXPECT_EQ(inner->geometry().right(), 300);
  EXPECT_EQ(outer.cursor().shape(), Qt::SizeHorCursor);
}

}  // namespace
}  // namespace ferrydesk
