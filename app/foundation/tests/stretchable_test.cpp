// The proportional container on real widgets, offscreen.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "ferrydesk/foundation/control_geometry.h"
#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/foundation/stretchable.h"
#include "ferrydesk/foundation/twips.h"
#include "ferrydesk/testsupport/scripted_desktop.h"

namespace ferrydesk {
namespace {

// Runs the container on real widgets and compares pixel geometry after it is resized, refreshed,
// minimised or filled from text lines. Form and Browser each build a window with one container,
// and the tests put named children in it through this helper. The children are in place before the
// window is shown, and their first geometry is what later sizes are scaled from. One pixel is 15
// twips throughout. The tab page tests measure in the tab widget's coordinates, and the last tests
// cover Init, which places controls by name and reports failures in a message box.
template <class T>
T* Make(QWidget* parent, const char* name, QRect geometry, const char* tag = "") {
  auto* control = new T(parent);
  control->setObjectName(name);
  control->setGeometry(geometry);
  SetWidgetTag(control, tag);
  return control;
}

// A form holding a container of 600 x 400 pixels (9000 x 6000 twips).
struct Form {
  QWidget window;
  // The window is the parent and deletes the container. No layout manages it, so a test's resize
  // of the container is the only thing that changes its size.
  Stretchable* box = new Stretchable(&window);
  Form() {
    window.resize(800, 600);
    box->setGeometry(0, 0, 600, 400);
  }
  void Show() {
    window.show();
    QApplication::processEvents();
  }
};

TEST(Stretchable, TenPercentWiderByKind) {
  Form form;
  auto* text = Make<QPlainTextEdit>(form.box, "txt", {100, 40, 200, 60});
  auto* label = Make<QLabel>(form.box, "lbl", {100, 140, 200, 60});
  auto* combo = Make<QComboBox>(form.box, "cbo", {100, 240, 200, 22});
  // Connected before the window is shown, so the count of 1 below also proves that showing emits
  // no Resize.
  QSignalSpy resized(form.box, &Stretchable::Resize);
  form.Show();
  form.box->resize(660, 400);
  EXPECT_EQ(text->geometry(), QRect(110, 40, 220, 60));
  // The label's centre moves from 200 to 220 while its width stays 200, which puts its left at
  // 120.
  EXPECT_EQ(label->geometry(), QRect(120, 140, 200, 60));
  EXPECT_EQ(combo->geometry(), QRect(110, 240, 220, 22));
  EXPECT_FLOAT_EQ(form.box->ScaleFactorWidth(), 1.1f);
  EXPECT_EQ(form.box->ScaleFactorHeight(), 1.0f);
  EXPECT_EQ(resized.count(), 1);

  form.box->resize(660, 800);  // the combo box keeps its height
  EXPECT_EQ(combo->geometry(), QRect(110, 480, 220, 22));
  // The height went from 400 to 800, so top and height double: 40 to 80 and 60 to 120.
  EXPECT_EQ(text->geometry(), QRect(110, 80, 220, 120));
}

TEST(Stretchable, WholeFillsAtEverySize) {
  Form form;
  auto* whole = Make<QPlainTextEdit>(form.box, "txtQResult", {5, 5, 50, 50}, "WHOLE");
  // The border takes one pixel on each side, so the filled area starts at (1, 1) and is two pixels
  // smaller each way.
  form.box->SetBorderStyle(1);
  form.Show();
  EXPECT_EQ(whole->geometry(), form.box->contentsRect());
  // At 2 x 2 nothing is left inside the border and the expected size is 0 x 0. Returning to 600 x
  // 400 shows that the extremes left no lasting effect.
  for (QSize size : {QSize(300, 200), QSize(901, 77), QSize(2, 2), QSize(600, 400)}) {
    form.box->resize(size);
    EXPECT_EQ(whole->geometry(), QRect(1, 1, size.width() - 2, size.height() - 2)) << size.width();
  }
}

TEST(Stretchable, HiddenChildKeepsItsPlaceUntilShownAndRescaled) {
  Form form;
  auto* text = Make<QLineEdit>(form.box, "txt", {100, 40, 200, 20});
  form.Show();
  text->hide();
  form.box->resize(300, 200);
  EXPECT_EQ(text->geometry(), QRect(100, 40, 200, 20));
  text->show();
  // Showing the child does not resize the container, so Refresh is what applies the factor of 0.5
  // to the recorded place.
  form.box->Refresh();
  EXPECT_EQ(text->geometry(), QRect(50, 20, 100, 10));
}

TEST(Stretchable, SameFactorsMoveNothingRefreshRescales) {
  Form form;
  auto* text = Make<QLineEdit>(form.box, "txt", {100, 40, 200, 20});
  form.Show();
  // Moves the control off its recorded place, so that any rescale would be visible.
  text->move(7, 7);
  form.box->SetScaleFactors(1.0f, 1.0f);
  // Qt sends no resize event when the size stays the same, so the test sends one by hand.
  QResizeEvent same(form.box->size(), form.box->size());
  QApplication::sendEvent(form.box, &same);
  EXPECT_EQ(text->pos(), QPoint(7, 7));
  form.box->Refresh();
  EXPECT_EQ(text->pos(), QPoint(100, 40));
}

TEST(Stretchable, MinimisedMovesNothingRestoringRescales) {
  Form form;
  auto* text = Make<QLineEdit>(form.box, "txt", {100, 40, 200, 20});
  form.Show();
  form.window.setWindowState(Qt::WindowMinimized);
  form.box->resize(300, 200);
  EXPECT_EQ(text->geometry(), QRect(100, 40, 200, 20));
  // Restoring the window applies the size set while it was minimised, with no call of Refresh.
  form.window.setWindowState(Qt::WindowNoState);
  EXPECT_EQ(text->geometry(), QRect(50, 20, 100, 10));
}

TEST(Stretchable, ClicksOnItsOwnSurface) {
  Form form;
  auto* text = Make<QLineEdit>(form.box, "txt", {100, 40, 200, 20});
  QSignalSpy clicks(form.box, &Stretchable::Click);
  QSignalSpy doubleClicks(form.box, &Stretchable::DblClick);
  form.Show();
  QTest::mouseClick(form.box, Qt::LeftButton, {}, QPoint(10, 10));
  QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(5, 5));  // the child's, not the container's
  EXPECT_EQ(clicks.count(), 1);
  // The single clicks are counted before this, because QTest sends ordinary presses as part of a
  // double click.
  QTest::mouseDClick(form.box, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(doubleClicks.count(), 1);
}

TEST(Stretchable, TabPageControlsStayBelowTheStripAndInside) {
  Form form;
  auto* tab = Make<QTabWidget>(form.box, "tab", {0, 40, 300, 300});  // 4500 x 4500 twips
  // Made without a parent, since addTab hands the page to the tab widget.
  auto* page = new QWidget;
  tab->addTab(page, "Table");
  tab->addTab(new QWidget, "Column");
  // In the tab widget's coordinates, strip included.
  auto* list = Make<QListWidget>(page, "list", {});
  auto* edit = Make<QLineEdit>(page, "edit", {});
  auto* label = Make<QLabel>(page, "lbl", {});
  // The top of 1500 plus the height of 4500 passes the tab widget's 4500 twips, so the bottom
  // limit has to act.
  MoveInTwips(list, {120, 1500, 3000, 4500});
  MoveInTwips(edit, {120, 0, 3000, 300});
  MoveInTwips(label, {120, 3000, 900, 255});
  form.Show();
  ASSERT_EQ(list->mapTo(tab, QPoint(0, 0)), QPoint(8, 100));
  ASSERT_TRUE(form.box->TabPages());
  EXPECT_EQ(form.box->TabPages()->Items().Count(), 3);

  // Factors of 1.2 and 1.5, which take the tab widget from 300 x 300 to 360 x 450.
  form.box->resize(720, 600);
  ASSERT_EQ(tab->size(), QSize(360, 450));
  // Read from the real tab bar, because its height depends on the style and font in use.
  const int strip = tab->tabBar()->height();
  // A list box that would pass the bottom ends at the tab widget's height.
  EXPECT_EQ(list->mapTo(tab, QPoint(0, list->height())).y(), tab->height());
  // A control above the strip gets strip + 20 twips.
  EXPECT_EQ(edit->mapTo(tab, QPoint(0, 0)).y(), TwipsToPixels(15.0 * strip + 20));
  // The gap on the right is 4500 - 3000 = 1500 twips; 5400 - 1500 = 3900 twips, or 260 pixels.
  EXPECT_EQ(edit->size(), QSize(260, 20));  // keeps its distance to the right edge
  EXPECT_EQ(label->size(), QSize(60, 17));
  EXPECT_EQ(list->mapTo(tab, QPoint(0, 0)).x(), 8);  // left unchanged
}

// The object browser of the main window, its controls anywhere on the form.
struct Browser {
  QWidget window;
  Stretchable* box = new Stretchable(&window);
  QLabel* label = Make<QLabel>(box, "DBO_Label1", {1, 1, 10, 10});
  QComboBox* combo = Make<QComboBox>(box, "DBO_AliasCombo", {1, 1, 10, 22});
  QTabWidget* tab = Make<QTabWidget>(box, "DBO_SSTab1", {1, 1, 10, 10});
  // The pages are declared ahead of the lists because members are initialised in this order and
  // each list needs its page as parent.
  QWidget* tablePage = new QWidget;
  QWidget* columnPage = new QWidget;
  QListWidget* tables = Make<QListWidget>(tablePage, "DBO_TableList", {1, 1, 10, 10});
  QListWidget* columns = Make<QListWidget>(columnPage, "DBO_ColumnList", {1, 1, 10, 10});
  Browser() {
    box->setObjectName("DBO_Stretch");
    box->setGeometry(0, 0, 209, 329);  // 3135 x 4935 twips
    tab->addTab(tablePage, "Table");
    tab->addTab(columnPage, "Column");
    window.resize(400, 400);
  }
};

TEST(StretchableInit, PlacesTheNamedControlsAndRecords) {
  Browser b;
  // Each line is a name, left, top, width and height in twips. The last two arguments become the
  // recorded initial size.
  b.box->Init(
      {"DBO_AliasCombo, 0, 240, 3135, 315", "DBO_SSTab1, 0, 600, 3135, 4305",
       "DBO_ColumnList, -74880, 1560, 2895, 2595", "DBO_Label1, -74880, 1320, 855, 255", "DBO_Label1, 0, 0, 735, 255"},
      3135, 4935);
  EXPECT_EQ(b.combo->geometry(), QRect(0, 16, 209, 22));  // keeps its height
  EXPECT_EQ(b.tab->geometry(), QRect(0, 40, 209, 287));
  EXPECT_EQ(b.label->geometry(), QRect(0, 0, 49, 17));  // the later line wins
  // The left of -74880 in the line arrives as 120, which is 75000 twips further right.
  EXPECT_EQ(TwipsRectOf(b.columns), (TwipsRect{120, 1560, 2895, 2595}));
  ASSERT_TRUE(b.box->Layout().Initialised());
  EXPECT_EQ(b.box->Layout().W0(), 3135);
  EXPECT_EQ(b.box->Layout().H0(), 4935);
  ASSERT_TRUE(b.box->TabPages());
  // Keys ignore letter case. The table list is found as well, although no line names it.
  EXPECT_TRUE(b.box->TabPages()->Items().Exists("dbo_columnlist"));
  EXPECT_TRUE(b.box->TabPages()->Items().Exists("DBO_TableList"));

  b.window.show();
  QApplication::processEvents();
  // Brings up the second page so that Qt lays it out, which must not undo the place Init gave the
  // list: 1560 twips are 104 pixels.
  b.tab->setCurrentIndex(1);  // the page now laid out by the tab widget
  QApplication::processEvents();
  EXPECT_EQ(b.columns->mapTo(b.tab, QPoint(0, 0)), QPoint(8, 104));
  EXPECT_EQ(b.columns->size(), QSize(193, 173));
  EXPECT_EQ(b.label->geometry(), QRect(0, 0, 49, 17));
  EXPECT_EQ(b.combo->geometry(), QRect(0, 16, 209, 22));
}

TEST(StretchableInit, AFailureShowsItsBoxAndRecordsNothing) {
  struct Case {
    const char* line;
    const char* prompt;
  } cases[] = {
      {"Nope, 1, 2, 3, 4", "Control 'Nope' not found"},
      {"DBO_Label1, x, 2, 3, 4", "Type mismatch"},
      {"DBO_Label1, 1, 2, 3", "Subscript out of range"},
  };
  for (const Case& c : cases) {
    auto desktop = std::make_shared<testing::ScriptedDesktop>();
    SetDesktop(desktop);
    Browser b;
    // The first line is valid and the second one fails, which shows how far Init gets before it
    // stops.
    b.box->Init({"DBO_AliasCombo, 0, 240, 3135, 315", c.line}, 3135, 4935);
    EXPECT_EQ(b.combo->pos(), QPoint(0, 16)) << c.line;  // lines before the failure stay done
    EXPECT_FALSE(b.box->Layout().Initialised()) << c.line;
    // Ends the test here if no box was shown, since the next line reads the first box.
    ASSERT_EQ(desktop->Prompts(), std::vector<std::string>{c.prompt}) << c.line;
    EXPECT_EQ(desktop->boxes[0].style, vbOKOnly);
    SetDesktop(nullptr);
  }
}

}  // namespace
}  // namespace ferrydesk
