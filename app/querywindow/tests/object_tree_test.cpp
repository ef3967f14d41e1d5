// The alias window's object tree over real aliases: the shapes the four
// kinds of alias give, lazy expansion and Refresh, node keys that survive
// catalogs named like the tree's own nodes, and double clicks on tables and
// procedures.

#include <filesystem>

#include <gtest/gtest.h>
#include <QToolButton>

#include "ado/recordset.h"
#include "alias_window_support.h"
#include "ferrydesk/foundation/data_grid.h"
#include "ferrydesk/testsupport/screenshot.h"

namespace ferrydesk {
namespace {

using testing::AliasWindowTest;
using testing::Column;
using testing::Texts;

// Opens alias windows on SQLite, PostgreSQL, MariaDB and text folder aliases and compares the
// object tree, level names, grids and panels with what the aliases hold. Tests reach nodes by
// their texts from the root down: Walk leads to nodes whose children are loaded, while Child only
// looks among children already there and so can still find the "Dummy" placeholder. Double clicks
// on the nodes reached then fill the column or parameter grid, and the data view follows from the
// selected table. Most tests end by checking that no message box appeared.
const Texts kGroups{"Table", "View", "Synonym", "Procedure"};

// lastLevel() is the index of the last level, not a count, hence the inclusive loop: three levels
// give a lastLevel() of 2.
Texts Levels(const FormSubMain& window) {
  Texts levels;
  for (int i = 0; i <= window.lastLevel(); ++i) levels.push_back(window.levelNames()[i]);
  return levels;
}

TEST_F(AliasWindowTest, EachKindOfAliasGivesItsTreeShape) {
  const std::string lite = AddItemsAlias();
  struct Case {
    std::string alias;
    const char* dsnVariable;  // null: the SQLite file alias
    std::string root;
    Texts rootChildren;  // the first ones, in order
    Texts groupPath;     // from the root to the node holding the groups
    Texts levels;
  };
  // With a single catalog, the catalog itself is the root. MariaDB lists several databases, so a
  // "Server" node and a ROOT level come on top, and the groups sit one step lower, under "fdtest".
  // PostgreSQL adds a SCHEMA level between group and object. The value_or calls let the table be
  // built even where the SQLite variable is unset.
  const Case cases[] = {
      {"lite", nullptr, lite, kGroups, {lite}, {"CATALOG", "OBJECT", "LEAF"}},
      {"FdTestSqlite",
       "FD_TEST_SQLITE_DSN",
       fdtest::Env("FD_TEST_SQLITE_DB").value_or(""),
       kGroups,
       {fdtest::Env("FD_TEST_SQLITE_DB").value_or("")},
       {"CATALOG", "OBJECT", "LEAF"}},
      {"FdTestPg", "FD_TEST_PG_DSN", "fdtest", kGroups, {"fdtest"}, {"CATALOG", "OBJECT", "SCHEMA", "LEAF"}},
      {"FdTestMaria",
       "FD_TEST_MARIADB_DSN",
       "Server",
       {"fdtest", "information_schema", "mysql", "performance_schema", "sys"},
       {"Server", "fdtest"},
       {"ROOT", "CATALOG", "OBJECT", "LEAF"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alias);
    // The null variable short-circuits for the file alias, which needs no server. A server that is
    // missing skips its own case and not the rest.
    if (c.dsnVariable && !AddServerAlias(c.dsnVariable)) continue;
    FormSubMain& window = Open(c.alias);
    ASSERT_EQ(window.DBOTree->topLevelItemCount(), 1);
    QTreeWidgetItem* root = window.DBOTree->topLevelItem(0);
    EXPECT_EQ(root->text(0).toStdString(), c.root);
    EXPECT_TRUE(root->isExpanded());
    Texts children = Children(root);
    EXPECT_EQ(children, c.rootChildren);
    EXPECT_EQ(Levels(window), c.levels);
    // Stops at the node holding the groups, so the groups themselves stay unexpanded for the
    // placeholder checks below.
    QTreeWidgetItem* home = Walk(window, c.groupPath);
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(Children(home), kGroups);
    // Below each group: the schemas, each holding the placeholder, or the
    // placeholder itself.
    QTreeWidgetItem* table = Child(home, "Table");
    // The level just above LEAF: index 2 of four is "SCHEMA" for PostgreSQL, while index 1 of
    // three is "OBJECT" for SQLite.
    if (c.levels[c.levels.size() - 2] == "SCHEMA") {
      EXPECT_NE(Child(table, "public"), nullptr);
      EXPECT_EQ(Children(Child(table, "public")), Texts{"Dummy"});
    } else {
      EXPECT_EQ(Children(table), Texts{"Dummy"});
    }
    // rfind with position 0 can match only at the start, so this tests that the title begins with
    // the alias name.
    EXPECT_EQ(window.windowTitle().toStdString().rfind(c.alias + ": ", 0), 0u);
  }
  EXPECT_TRUE(desktop->Prompts().empty());
}

TEST_F(AliasWindowTest, ATextFolderAliasOpensWithItsGroupsOnly) {
  std::filesystem::create_directories(folder() + "texts");
  fdtest::WriteFile(folder() + "texts/people.txt", "name,age\r\nann,31\r\n");
  TheProgram().Man().AddDbAlias("texts", folder() + "texts/*.txt");
  FormSubMain& window = Open("texts");
  ASSERT_EQ(window.DBOTree->topLevelItemCount(), 1);
  QTreeWidgetItem* root = window.DBOTree->topLevelItem(0);
  EXPECT_EQ(root->text(0).toStdString(), "Database");
  EXPECT_EQ(Children(root), kGroups);
  EXPECT_EQ(Levels(window), (Texts{"CATALOG", "OBJECT", "LEAF"}));
  // Opening the group makes the window read the folder's tables; the check is that this raises no
  // message box.
  Walk(window, {"Database", "Table"});
  EXPECT_TRUE(desktop->Prompts().empty());
}

TEST_F(AliasWindowTest, TablesAreReadOnFirstExpansionAndAgainAfterRefresh) {
  // The returned file path is also the root node's text, so the walks below start with it.
  const std::string file = AddLiteAlias({"create table alpha (id integer)", "create table beta (id integer)",
                                         "create view gamma as select id from alpha"});
  FormSubMain& window = Open("lite");
  QTreeWidgetItem* table = Walk(window, {file, "Table"});
  EXPECT_EQ(Children(table), (Texts{"alpha", "beta"}));
  EXPECT_EQ(Children(Walk(window, {file, "View"})), Texts{"gamma"});

  // Created after the Table group was read, so the open tree does not know about it yet.
  OnAlias("lite", {"create table delta (id integer)"});
  // The node is already open, and expanding an open node does nothing. It must be collapsed first
  // for a second expansion to take place.
  table->setExpanded(false);
  table->setExpanded(true);
  EXPECT_EQ(Children(table), (Texts{"alpha", "beta"})) << "a second expansion reads nothing";

  window.MenuItem("mnuRefresh")->trigger();
  // Walked to again rather than reusing the item from before the refresh, which rebuilds the tree.
  table = Walk(window, {file, "Table"});
  EXPECT_EQ(Children(table), (Texts{"alpha", "beta", "delta"}));
  EXPECT_TRUE(desktop->Prompts().empty());
}

// The databases share their names with a group and with the root node. If keys were built from the
// names alone, nodes of different levels would collide.
TEST_F(AliasWindowTest, MariaDbDatabaseNamedLikeAGroupStillBuilds) {
  if (!AddServerAlias("FD_TEST_MARIADB_DSN")) return;
  try {
    OnAlias("FdTestMaria", {"create database `Table`", "create database `Server`"},
            {"drop database if exists `Table`", "drop database if exists `Server`"});
  } catch (const std::exception& e) {
    // Creating databases needs a privilege the fixture user may lack, which counts as a skip and
    // not as a failure.
    GTEST_SKIP() << "the fixture user may not create databases: " << e.what();
  }
  FormSubMain& window = Open("FdTestMaria");
  QTreeWidgetItem* root = window.DBOTree->topLevelItem(0);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->text(0).toStdString(), "Server");
  Texts catalogs = Children(root);
  // Searched for instead of comparing the whole list, since the server has its own databases too.
  EXPECT_NE(std::find(catalogs.begin(), catalogs.end(), "Table"), catalogs.end());
  EXPECT_NE(std::find(catalogs.begin(), catalogs.end(), "Server"), catalogs.end());
  EXPECT_EQ(Children(Walk(window, {"Server", "fdtest"})), kGroups);
  // Child looks directly under the root, so this is the database and not a group. It has no
  // children, which shows that the groups of fdtest were not hung on it by mistake.
  EXPECT_TRUE(Children(Child(root, "Table")).empty());
  EXPECT_TRUE(desktop->Prompts().empty());
}

class PgObjects : public AliasWindowTest {
 protected:
  // Returns false when the server is missing, and the tests then end at once. The function has one
  // parameter of each direction: a in, b in and out, c out. Dropping the schema with cascade
  // removes the table and the function with it, so one undo statement is enough.
  bool SetUpPg() {
    if (!AddServerAlias("FD_TEST_PG_DSN")) return false;
    OnAlias("FdTestPg",
            {"create schema awsales", "create table awsales.orders (id integer primary key, item text, qty integer)",
             "insert into awsales.orders values (1, 'pencils', 12), (2, 'paper', 500), (3, 'ink', 3)",
             "create function awsales.addup(a integer, inout b integer, out c integer) language plpgsql as "
             "$$ begin b := a + b; c := a * b; end $$"},
            {"drop schema if exists awsales cascade"});
    return true;
  }
};

TEST_F(PgObjects, DoubleClickOnATableShowsItsColumns) {
  if (!SetUpPg()) return;
  FormSubMain& window = Open("FdTestPg");
  QTreeWidgetItem* orders = Walk(window, {"fdtest", "Table", "awsales", "orders"});
  ASSERT_NE(orders, nullptr);
  // The last argument makes it a double click.
  Click(window, orders, true);
  EXPECT_EQ(window.PanelText("ResCount"), "awsales.orders");
  EXPECT_EQ(window.PanelText("RowCount"), "Column Count: 3");
  // The three views share one place, so showing the columns must hide the data grid and the text
  // result.
  EXPECT_FALSE(window.DataGridTable->isHidden());
  EXPECT_TRUE(window.DataGridQuery->isHidden());
  EXPECT_TRUE(window.txtQResult->isHidden());
  EXPECT_EQ(Column(window.DataGridTable, "COLUMN_NAME"), (Texts{"id", "item", "qty"}));
  const Texts types = Column(window.DataGridTable, "TYPE");
  // Asserted because the lines below index into the list. The type name of the text column is not
  // checked.
  ASSERT_EQ(types.size(), 3u);
  EXPECT_EQ(types[0], "Integer");
  EXPECT_EQ(types[2], "Integer");
  // Only id is refused null, through its primary key; item and qty were declared without a
  // constraint.
  EXPECT_EQ(Column(window.DataGridTable, "NULLABLE"), (Texts{"N", "Y", "Y"}));
  // The double click also records the table as the object the view switch acts on.
  EXPECT_EQ(window.viewSwitchState(), "awsales.orders");
  EXPECT_EQ(window.selectedObject(), "awsales.orders");
  EXPECT_TRUE(window.switchButton->isEnabled());
  testing::SaveScreenshot(window, "alias_window_columns");
  EXPECT_TRUE(desktop->Prompts().empty());
}

TEST_F(PgObjects, DoubleClickOnAFunctionShowsItsParameterDirections) {
  if (!SetUpPg()) return;
  FormSubMain& window = Open("FdTestPg");
  QTreeWidgetItem* addup = Walk(window, {"fdtest", "Procedure", "awsales", "addup"});
  ASSERT_NE(addup, nullptr);
  Click(window, addup, true);
  EXPECT_EQ(window.PanelText("ResCount"), "awsales.addup");
  EXPECT_EQ(window.PanelText("RowCount"), "Param Count: 3");
  EXPECT_EQ(Column(window.DataGridTable, "PARAMETER_NAME"), (Texts{"a", "b", "c"}));
  EXPECT_EQ(Column(window.DataGridTable, "PARAM_TYPE"), (Texts{"input", "input/output", "output"}));
  // A function has no rows to view, so nothing is recorded as selected and the switch stays
  // disabled.
  EXPECT_EQ(window.viewSwitchState(), "");
  EXPECT_EQ(window.selectedObject(), "");
  EXPECT_FALSE(window.switchButton->isEnabled());
  EXPECT_TRUE(desktop->Prompts().empty());
}

TEST_F(PgObjects, DataViewShowsTheTablesRows) {
  if (!SetUpPg()) return;
  FormSubMain& window = Open("FdTestPg");
  window.resize(900, 560);
  QTreeWidgetItem* orders = Walk(window, {"fdtest", "Table", "awsales", "orders"});
  ASSERT_NE(orders, nullptr);
  // Must come before the switch, since the data view shows the table selected here.
  Click(window, orders, true);
  window.ButtonMenuClick("switch", "dataV");
  EXPECT_EQ(Column(window.DataGridQuery, "item"), (Texts{"pencils", "paper", "ink"}));
  EXPECT_EQ(window.PanelText("ResCount"), "awsales.orders");
  // The same panel that counted columns after the double click now counts rows.
  EXPECT_EQ(window.PanelText("RowCount"), "Record Count: 3");
  // Typed but not executed, so the screenshot shows this text above a grid that still holds all
  // three rows, including ink with a qty of 3.
  window.txtQuery->setPlainText("select * from awsales.orders where qty > 10");
  testing::SaveScreenshot(window, "alias_window_pg_data");
  EXPECT_TRUE(desktop->Prompts().empty());
}

}  // namespace
}  // namespace ferrydesk
