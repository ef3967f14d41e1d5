// The alias window's tool commands through its menu and toolbar: filter,
// sort, data types and saving a result, on real aliases.

#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "add_alias_driver.h"
#include "ado/recordset.h"
#include "alias_window_support.h"
#include "appdb/database.h"
#include "fdtest/fixtures.h"
#include "ferrydesk/foundation/data_grid.h"
#include "ferrydesk/querywindow/dlg_filter.h"
#include "ferrydesk/querywindow/dlg_save_rst.h"
#include "ferrydesk/querywindow/dlg_sort.h"
#include "ferrydesk/querywindow/dlg_type_help.h"
#include "ferrydesk/testsupport/modal.h"
#include "ferrydesk/testsupport/screenshot.h"
#include "shown_rows.h"

namespace ferrydesk {
namespace {

using testing::AliasWindowTest;
using testing::OnNextModal;
using testing::Texts;

// Drives the alias window's commands the way a user does, through menu items and toolbar buttons,
// and checks the grids, panels, prompts and saved files that follow. Most tests start from a
// window that already shows the three items ordered by id. Commands that open a modal dialog do
// not return until it closes, so the handler that fills it in must be registered before the
// command is triggered. The dialogs are shared instances, and teardown unloads them so that no
// test inherits another's entries.
class ToolCommands : public AliasWindowTest {
 protected:
  void TearDown() override {
    DlgFilter::Unload();
    DlgSort::Unload();
    DlgSaveRst::Unload();
    DlgTypeHelp::Unload();
    AliasWindowTest::TearDown();
  }
  // Ordering by id makes the rows predictable (apple, pear, plum), and the name is column 1, which
  // the tests read back.
  FormSubMain& ItemsWindow() {
    AddItemsAlias();
    FormSubMain& window = Open("lite");
    window.txtQuery->setPlainText("select id, name, price from items order by id");
    window.ButtonClick("exe_qry");
    return window;
  }
  void Filter(FormSubMain& window, const std::string& condition) {
    // The condition is captured by copy because the handler runs later, once the dialog is up.
    OnNextModal([=](QWidget* modal) {
      modal->findChild<QLineEdit*>("Text1")->setText(QString::fromStdString(condition));
      modal->findChild<QPushButton*>("OKButton")->click();
    });
    window.MenuItem("mnuFilter")->trigger();
  }
};

// The steps build on each other: each expectation depends on the filter and sort left by the steps
// before it.
TEST_F(ToolCommands, FilterAndSortTheShownResult) {
  FormSubMain& window = ItemsWindow();
  Filter(window, "price > 1");
  EXPECT_EQ(testing::ShownColumn(window.DataGridQuery, 1), (Texts{"apple", "plum"}));
  EXPECT_EQ(window.PanelText("RowCount"), "Record Count: 2");

  OnNextModal([](QWidget* modal) {
    modal->findChild<QLineEdit*>("Text1")->setText("price DESC");
    modal->findChild<QPushButton*>("OKButton")->click();
  });
  window.ButtonClick("sortR");
  // Sorting works on the filtered rows: pear stays out and the count stays at 2.
  EXPECT_EQ(testing::ShownColumn(window.DataGridQuery, 1), (Texts{"plum", "apple"}));
  EXPECT_EQ(window.PanelText("RowCount"), "Record Count: 2");

  // An empty condition lifts the filter but not the sort, so pear returns at the end, below the
  // two dearer items, and not in its id order.
  Filter(window, "");
  EXPECT_EQ(testing::ShownColumn(window.DataGridQuery, 1), (Texts{"plum", "apple", "pear"}));
  EXPECT_EQ(window.PanelText("RowCount"), "Record Count: 3");

  // An incomplete condition only raises the prompt; all three rows remain counted.
  Filter(window, "price >");
  EXPECT_EQ(desktop->Prompts(), Texts{"Invalid condition. Setting filer failed."});
  EXPECT_EQ(window.PanelText("RowCount"), "Record Count: 3");
  testing::SaveScreenshot(window, "AliasWindowFiltered");
}

TEST_F(ToolCommands, WithTheTextViewInFrontNothingHappens) {
  FormSubMain& window = ItemsWindow();
  window.ShowTextResult(vb::Variant(int32_t{4}));
  const std::string panel = window.PanelText("RowCount");
  bool dialogShown = false;
  // If a command did open a dialog, the dialog's own event loop would run this guard, which
  // records the fact and closes it. The test then fails instead of hanging.
  auto guard = [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      dialogShown = true;
      modal->close();
    }
  };
  QTimer::singleShot(0, guard);
  window.MenuItem("mnuFilter")->trigger();
  // A single-shot timer fires once, so the guard is armed again for the second command.
  QTimer::singleShot(0, guard);
  window.MenuItem("mnuSort")->trigger();
  // With no dialog opened, the guards may still be pending. They run here, while the locals they
  // hold by reference are alive.
  QApplication::processEvents();
  EXPECT_FALSE(dialogShown);
  EXPECT_EQ(window.PanelText("RowCount"), panel);
}

TEST_F(ToolCommands, DataTypesOfSqliteAndPostgres) {
  AddItemsAlias();
  const bool pg = AddServerAlias("FD_TEST_PG_DSN");
  std::vector<std::string> aliases{"lite"};
  if (pg) aliases.push_back("FdTestPg");
  for (const std::string& alias : aliases) {
    SCOPED_TRACE(alias);
    FormSubMain& window = Open(alias);
    // Some text is put in the query box first, so that the later check for an empty box proves the
    // command cleared it.
    window.txtQuery->setPlainText("select 1");
    window.ButtonClick("dttype");
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(desktop->Prompts().empty()) << desktop->Prompts().front();
    auto types = Alias(alias)->getDataTypes();
    ASSERT_TRUE(types);
    EXPECT_GT(types->RecordCount(), 0);
    EXPECT_FALSE(types->Eof());  // back on its first row for the next user
    EXPECT_EQ(window.PanelText("ResCount"), "data types");
    EXPECT_EQ(window.PanelText("RowCount"), "Result Count: " + std::to_string(types->RecordCount()));
    ASSERT_TRUE(window.DataGridTable->DataSource());
    // The grid's source is compared by row count with the alias's own type list, so the check
    // holds for any DBMS.
    EXPECT_EQ(window.DataGridTable->DataSource()->RecordCount(), types->RecordCount());
    EXPECT_TRUE(window.txtQuery->toPlainText().isEmpty());
    EXPECT_FALSE(window.ToolButton("switch")->isEnabled());
    EXPECT_FALSE(window.MenuItem("mnuSwitch")->isEnabled());
    EXPECT_TRUE(window.DataGridTable->isVisible());
    EXPECT_FALSE(window.DataGridQuery->isVisible());
    testing::SaveScreenshot(window, "AliasWindowDataTypes_" + alias);
  }
  if (!pg) {
    // The variable is required only at the end, so the SQLite alias is checked in full even where
    // no server is set up.
    FD_REQUIRE_ENV(dsn, "FD_TEST_PG_DSN");
  }
}

TEST_F(ToolCommands, TypeHelpOpensOnce) {
  FormSubMain& window = ItemsWindow();
  window.ButtonClick("dthelp");
  // The second click must reuse the open dialog: its list still has 31 rows, not twice as many. No
  // modal handler is needed because the button returns while the dialog stays visible.
  window.ButtonClick("dthelp");
  ASSERT_TRUE(DlgTypeHelp::IsLoaded());
  EXPECT_TRUE(DlgTypeHelp::Instance().isVisible());
  EXPECT_EQ(DlgTypeHelp::Instance().ListView1->topLevelItemCount(), 31);
}

TEST_F(ToolCommands, SaveTheResultAsTextAndAsHtml) {
  FormSubMain& window = ItemsWindow();
  const std::string text = folder() + "items.txt";
  const std::string page = folder() + "items.html";
  OnNextModal([=](QWidget* modal) {
    modal->findChild<QLineEdit*>("TxtTextFName")->setText(QString::fromStdString(text));
    modal->findChild<QLineEdit*>("txtFldStop")->setText(";");
    auto* tabs = modal->findChild<QTabWidget*>("SSTab1");
    // The tab in front decides the format saved: index 2 for text here, index 0 for HTML below.
    tabs->setCurrentIndex(2);
    modal->findChild<QPushButton*>("OKButton")->click();
  });
  window.MenuItem("mnuSaveRes")->trigger();
  // The separator typed into the dialog must stand between the values: id 3, plum and 12.25 become
  // "3;plum;12.25".
  EXPECT_NE(fdtest::ReadFile(text).find("3;plum;12.25"), std::string::npos) << fdtest::ReadFile(text);

  OnNextModal([=](QWidget* modal) {
    modal->findChild<QTabWidget*>("SSTab1")->setCurrentIndex(0);
    modal->findChild<QLineEdit*>("TxtHtmlFName")->setText(QString::fromStdString(page));
    modal->findChild<QLineEdit*>("TxtHtmlTName")->setText("All items");
    modal->findChild<QPushButton*>("OKButton")->click();
  });
  // The same command is reached from the toolbar this time; the first save went through the menu.
  window.ButtonClick("save_res");
  const std::string html = fdtest::ReadFile(page);
  EXPECT_NE(html.find("<TITLE>All items</TITLE>"), std::string::npos) << html;
  EXPECT_NE(html.find(">pear<"), std::string::npos) << html;
  EXPECT_TRUE(desktop->Prompts().empty()) << desktop->Prompts().front();
}

TEST_F(ToolCommands, AliasesDefinedInTheDialogWorkInTheirWindows) {
  FD_REQUIRE_ENV(pgDsn, "FD_TEST_PG_DSN");
  FD_REQUIRE_ENV(user, "FD_TEST_DB_USER");
  FD_REQUIRE_ENV(password, "FD_TEST_DB_PASSWORD");
  const std::string file = folder() + "shop.sqlite";
  {
    // The inner block lets go of the database handle before the alias is defined on the same file.
    auto db = appdb::Database::Open(file, {.create = true});
    db->ExecuteSqlite("create table e2e_items (id integer primary key, name text)");
    db->ExecuteSqlite("insert into e2e_items values (1, 'apple'), (2, 'pear'), (3, 'plum')");
  }
  // The answer has to be in place before the browse button is clicked inside the alias dialog.
  desktop->ChooseFileAnswer(file);
  ASSERT_TRUE(testing::AddAliasThroughDialog(1, {{"txtAliaName2", "Shop"}, {"OptionMDB", ""}},
                                             [](DlgAddAlias& d) { d.cmdBrowseFile->click(); }));
  ASSERT_TRUE(testing::AddAliasThroughDialog(
      0, {{"txtAliaName1", "Stock"}, {"cboDSNList", pgDsn}, {"txtUID1", user}, {"txtPWD1", password}}));
  // The first list sets up the server table and the second drops it. The alias was entered as
  // "Stock" and is reached here in lower case.
  OnAlias("stock",
          {"create table e2e_orders (id integer primary key, item_id integer, qty integer)",
           "insert into e2e_orders values (1, 3, 5), (2, 1, 7)"},
          {"drop table if exists e2e_orders"});

  FormSubMain& shop = Open("shop");
  QTreeWidgetItem* items = Walk(shop, {file, "Table", "e2e_items"});
  ASSERT_NE(items, nullptr);
  Click(shop, items, true);
  shop.ButtonMenuClick("switch", "dataV");
  EXPECT_EQ(testing::ShownColumn(shop.DataGridQuery, 1), (Texts{"apple", "pear", "plum"}));

  FormSubMain& stock = Open("stock");
  // The join spans two aliases, a SQLite file and a server. Order 1 refers to item 3 and order 2
  // to item 1, so ordering by order id gives plum, then apple; pear has no order and drops out.
  stock.txtQuery->setPlainText(
      "select i.name, o.qty from [shop].e2e_items i, [stock].e2e_orders o where i.id = o.item_id order by o.id");
  stock.ButtonClick("exe_qry");
  EXPECT_EQ(testing::ShownColumn(stock.DataGridQuery, 0), (Texts{"plum", "apple"}));
  EXPECT_EQ(stock.PanelText("RowCount"), "Record Count: 2");
  EXPECT_TRUE(desktop->Prompts().empty()) << desktop->Prompts().front();
  testing::SaveScreenshot(stock, "AliasWindowJoin");
}

}  // namespace
}  // namespace ferrydesk
