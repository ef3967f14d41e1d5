// The main window's nested containers on one form, offscreen: a splitter
// filling a proportional container, a splitter inside a splitter, and the
// object browser's tab widget laid out by its layout lines.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <string>
#include <vector>

#include "ferrydesk/foundation/control_geometry.h"
#include "ferrydesk/foundation/data_grid.h"
#include "ferrydesk/foundation/paned_window.h"
#include "ferrydesk/foundation/stretchable.h"
#include "ferrydesk/foundation/twips.h"
#include "ferrydesk/testsupport/screenshot.h"

namespace ferrydesk {
namespace {

template <class T>
T* Put(QWidget* parent, const char* name, const char* tag = "") {
  auto* control = new T(parent);
  control->setObjectName(name);
  SetWidgetTag(control, tag);
  return control;
}

QLabel* Label(QWidget* parent, const char* name, const char* text) {
  QLabel* label = Put<QLabel>(parent, name);
  label->setText(text);
  return label;
}

const std::vector<std::string> kBrowserLines = {
    "DBO_AliasCombo, 0, 240, 3135, 315",           "DBO_SSTab1, 0, 600, 3135, 4305",
    "DBO_TableList, 120, 500, 2895, 3570",         "DBO_ColumnList, -74880, 1560, 2895, 2595",
    "DBO_DsnText, -74880, 840, 2895, 315",         "DBO_DatabaseText, -74880, 1680, 2895, 315",
    "DBO_DbmsText, -74880, 2640, 2895, 315",       "DBO_AliasText, -74880, 3600, 2895, 315",
    "DBO_Label7, -74880, 360, 975, 255",           "DBO_Label8, -74880, 960, 735, 255",
    "DBO_Label, -74880, 1560, 735, 255",           "DBO_Label9, -74880, 2160, 1215, 255",
    "DBO_IndexTableCombo, -74880, 600, 2895, 315", "DBO_IndexCombo, -74880, 1200, 2895, 315",
    "DBO_IndexPropText, -74880, 1800, 2895, 315",  "DBO_IndexColumnList, -74880, 2400, 2895, 1425",
    "DBO_TableCombo, -74880, 760, 2895, 315",      "DBO_Label1, -74880, 1320, 855, 255",
    "DBO_Label3, -74880, 600, 855, 255",           "DBO_Label10, -74880, 1440, 855, 255",
    "DBO_Label11, -74880, 2400, 855, 255",         "DBO_Label2, -74880, 3360, 855, 255",
    "DBO_Label4, -74880, 480, 855, 255",           "DBO_Label1, 0, 0, 735, 255",
};

struct MainLayout {
  QWidget form;
  Stretchable* StretchMain = Put<Stretchable>(&form, "StretchMain");
  PanedWindow* PWinMain = Put<PanedWindow>(StretchMain, "PWinMain", "WHOLE");
  Stretchable* DBO_Stretch = Put<Stretchable>(PWinMain, "DBO_Stretch", "PaneNum=1;PaneMin=480;PaneMax=10000;");
  PanedWindow* PanedWindow1 = Put<PanedWindow>(PWinMain, "PanedWindow1", "PaneNum=2;PaneMin=720;PaneMax=50000;");
  QPlainTextEdit* txtQuery = Put<QPlainTextEdit>(PanedWindow1, "txtQuery", "PaneNum=1;PaneMin=100;PaneMax=10000;");
  Stretchable* StretQryRst = Put<Stretchable>(PanedWindow1, "StretQryRst", "PaneNum=2;PaneMin=720;PaneMax=50000");
  QPlainTextEdit* txtQResult = Put<QPlainTextEdit>(StretQryRst, "txtQResult", "WHOLE");
  DataGrid* DataGridQuery = Put<DataGrid>(StretQryRst, "DataGridQuery");
  QTreeWidget* ListVQuery = Put<QTreeWidget>(StretQryRst, "ListVQuery");
  QLabel* DBO_Label1 = Label(DBO_Stretch, "DBO_Label1", "DB Alias");
  QComboBox* DBO_AliasCombo = Put<QComboBox>(DBO_Stretch, "DBO_AliasCombo");
  QTabWidget* DBO_SSTab1 = Put<QTabWidget>(DBO_Stretch, "DBO_SSTab1");
  QListWidget* DBO_TableList = nullptr;
  QListWidget* DBO_IndexColumnList = nullptr;

  MainLayout() {
    form.setObjectName("FormMain");
    form.resize(900, 600);
    StretchMain->setGeometry(0, 0, 900, 600);
    PWinMain->SetVertical(false);
    DBO_Stretch->setGeometry(0, 0, 209, 329);
    txtQuery->setGeometry(0, 0, 600, 100);
    PanedWindow1->resize(600, 500);

    // Each page's labels with their captions, and the boxes beside them.
    struct PageControls {
      const char* page;
      std::vector<std::pair<const char*, const char*>> labels;
      std::vector<const char*> combos, texts, lists;
    };
    const PageControls pages[] = {
        {"Table", {}, {}, {}, {"DBO_TableList"}},
        {"Column", {{"DBO_Label4", "Table"}, {"DBO_Label6", "Columns"}}, {"DBO_TableCombo"}, {}, {"DBO_ColumnList"}},
        {"Index",
         {{"DBO_Label7", "Table"}, {"DBO_Label8", "Index"}, {"DBO_Label", "property"}, {"DBO_Label9", "Index Columns"}},
         {"DBO_IndexTableCombo", "DBO_IndexCombo"},
         {"DBO_IndexPropText"},
         {"DBO_IndexColumnList"}},
        {"Data Surce",
         {{"DBO_Label2", "Alias Name"},
          {"DBO_Label3", "DSN Name"},
          {"DBO_Label10", "Data File"},
          {"DBO_Label11", "DBMS"}},
         {},
         {"DBO_AliasText", "DBO_DsnText", "DBO_DatabaseText", "DBO_DbmsText"},
         {}},
    };
    for (const PageControls& p : pages) {
      auto* page = new QWidget;
      for (const auto& [name, text] : p.labels) Label(page, name, text);
      for (const char* name : p.combos) Put<QComboBox>(page, name);
      for (const char* name : p.texts) Put<QLineEdit>(page, name);
      for (const char* name : p.lists) Put<QListWidget>(page, name);
      DBO_SSTab1->addTab(page, p.page);
    }
    DBO_TableList = DBO_SSTab1->findChild<QListWidget*>("DBO_TableList");
    DBO_TableList->addItems({"customers", "orders"});
    DBO_IndexColumnList = DBO_SSTab1->findChild<QListWidget*>("DBO_IndexColumnList");
    DBO_SSTab1->findChild<QLabel*>("DBO_Label6")->move(8, 84);  // no layout line

    // The load steps: the splitter a little inside the container, the
    // browser's lines on its first page, the query area over-long.
    MoveInTwips(PWinMain, {0, 0, StretchMain->ScaleWidth() - 20, StretchMain->ScaleHeight() - 20});
    DBO_SSTab1->setCurrentIndex(0);
    DBO_Stretch->Init(kBrowserLines, 3135, 4935);
    MoveInTwips(PanedWindow1, {0, 0, 50000, 7500});
    MoveInTwips(StretQryRst, {0, 0, 1000, 50000});
    DataGridQuery->hide();
    ListVQuery->hide();
  }

  void Show() {
    form.show();
    QApplication::processEvents();
  }
};

// The control's rectangle in the form's pixels.
QRect OnForm(const QWidget* control, const QWidget* form) {
  return QRect(control->mapTo(form, QPoint(0, 0)), control->size());
}

TEST(MainLayout, NestedContainersFillResizeAndDrag) {
  MainLayout m;
  m.Show();
  testing::SaveScreenshot(m.form, "main_layout_shown");

  EXPECT_EQ(m.PWinMain->geometry(), m.StretchMain->rect());  // "WHOLE"
  // The browser keeps its design width (pass 2); the query area takes the rest.
  EXPECT_EQ(m.DBO_Stretch->geometry(), QRect(0, 0, 209, 600));
  EXPECT_EQ(m.PanedWindow1->geometry(), QRect(212, 0, 688, 600));
  // The query text above the results, the gap of 40 twips between them.
  const int queryHeight = m.txtQuery->height();
  EXPECT_EQ(queryHeight, 100);
  EXPECT_EQ(m.txtQuery->geometry(), QRect(0, 0, 688, queryHeight));
  EXPECT_EQ(m.StretQryRst->geometry(),
            QRect(0, TwipsToPixels(15.0 * queryHeight + 40), 688, 600 - TwipsToPixels(15.0 * queryHeight + 40)));
  EXPECT_EQ(m.txtQResult->geometry(), m.StretQryRst->rect());
  // The browser at 209 x 600 of its 209 x 329: the tab widget grows in
  // height, the label keeps its size, the table list stays below the strip.
  EXPECT_EQ(m.DBO_Label1->size(), QSize(49, 17));
  EXPECT_EQ(m.DBO_SSTab1->width(), 209);
  EXPECT_EQ(m.DBO_SSTab1->height(), TwipsToPixels(4305.0 * 600 / 329));
  const QRect tables = OnForm(m.DBO_TableList, m.DBO_SSTab1);
  EXPECT_GT(tables.top(), m.DBO_SSTab1->tabBar()->height());
  EXPECT_LE(tables.bottom(), m.DBO_SSTab1->height());
  EXPECT_EQ(tables.width(), 193);

  // Drag the sash between the browser and the query area 90 pixels right.
  QTest::mousePress(m.PWinMain, Qt::LeftButton, {}, QPoint(210, 300));
  QTest::mouseMove(m.PWinMain, QPoint(260, 300));
  QTest::mouseMove(m.PWinMain, QPoint(300, 300));
  QTest::mouseRelease(m.PWinMain, Qt::LeftButton, {}, QPoint(300, 300));
  EXPECT_EQ(m.DBO_Stretch->width(), 299);
  EXPECT_EQ(m.PanedWindow1->geometry(), QRect(302, 0, 598, 600));
  EXPECT_EQ(m.DBO_SSTab1->width(), TwipsToPixels(3135.0 * 299 / 209));
  EXPECT_EQ(m.txtQResult->width(), 598);
  testing::SaveScreenshot(m.form, "main_layout_dragged");

  // A larger window: the dragged width is kept, the query area grows.
  m.form.resize(1200, 800);
  m.StretchMain->resize(1200, 800);
  EXPECT_EQ(m.PWinMain->geometry(), m.StretchMain->rect());
  EXPECT_EQ(m.DBO_Stretch->geometry(), QRect(0, 0, 299, 800));
  EXPECT_EQ(m.PanedWindow1->geometry(), QRect(302, 0, 898, 800));
  EXPECT_EQ(m.txtQResult->geometry(), m.StretQryRst->rect());
  EXPECT_EQ(m.txtQuery->height(), queryHeight);
  EXPECT_EQ(m.StretQryRst->geometry().bottom(), 799);
  testing::SaveScreenshot(m.form, "main_layout_resized");

  // Another page shows its controls where the lines put them, scaled.
  m.DBO_SSTab1->setCurrentIndex(2);
  QApplication::processEvents();
  const QRect indexColumns = OnForm(m.DBO_IndexColumnList, m.DBO_SSTab1);
  EXPECT_EQ(indexColumns.left(), 8);
  EXPECT_LE(indexColumns.bottom(), m.DBO_SSTab1->height());
  testing::SaveScreenshot(m.form, "main_layout_index_page");
}

}  // namespace
}  // namespace ferrydesk
