// The alias window's statements: which text goes to the library, typed
// statements over real aliases, several results, the data query of a tree
// object with long fields left out, the copied SELECT and the view switch.

#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QToolButton>

#include "ado/field.h"
#include "ado/recordset.h"
#include "alias_window_support.h"
#include "ferrydesk/foundation/data_grid.h"
#include "ferrydesk/foundation/stretchable.h"
#include "ferrydesk/testsupport/screenshot.h"

namespace ferrydesk {
namespace {

using testing::AliasWindowTest;
using testing::Column;
using testing::Texts;

// The grid's field names, in order.
Texts FieldNames(DataGrid* grid) {
  Texts names;
  // A grid without a recordset gives an empty list, so a caller sees a failed comparison and not a
  // crash.
  if (auto recordset = grid->DataSource())
    for (int32_t i = 0; i < recordset->Fields().Count(); ++i) names.push_back(recordset->Fields(i).Name());
  return names;
}

// The child of the result area a person sees.
QWidget* Front(FormSubMain& window) {
  QWidget* area = window.StretQryRst;
  // childAt gives the innermost visible widget at the centre, which may be a part inside a grid.
  // The loop climbs to the direct child of the area, so the result can be compared with the grids
  // themselves. It is null when nothing is shown there.
  QWidget* hit = area->childAt(area->rect().center());
  while (hit && hit->parentWidget() != area) hit = hit->parentWidget();
  return hit;
}

std::string ResultText(FormSubMain& window) { return window.txtQResult->toPlainText().toStdString(); }

TEST_F(AliasWindowTest, StatementsNameTheirAliasesOrGetTheWindowsOwn) {
  AddLiteAlias({"create table t (a integer)"}, "Sales");
  AddLiteAlias({"create table u (b integer)"}, "Other");
  FormSubMain& window = Open("Sales");
  // A known alias before the colon is kept as typed, in any letter case, and so is a statement
  // with bracketed aliases outside quotes. Otherwise the window's alias goes in front. "Nowhere"
  // is not an alias, so its statement becomes "Sales: Nowhere: select 1". The colons in a::text
  // and alias names inside string literals do not count, and empty text gives the prefix alone.
  const std::pair<std::string, std::string> cases[] = {
      {"select * from t", "Sales: select * from t"},
      {"SALES: select * from t", "SALES: select * from t"},
      {"select 'sales:' from t", "Sales: select 'sales:' from t"},
      {"Other: select * from u", "Other: select * from u"},
      {"fdk_default_dbalias: select 1", "fdk_default_dbalias: select 1"},
      {"Nowhere: select 1", "Sales: Nowhere: select 1"},
      {"select a, b from [sales].t, [Other].u", "select a, b from [sales].t, [Other].u"},
      {"select * from t where n = '[other].u'", "Sales: select * from t where n = '[other].u'"},
      {"select a::text from t", "Sales: select a::text from t"},
      {"", "Sales: "},
  };
  for (const auto& [typed, sent] : cases) EXPECT_EQ(window.StatementToSend(typed), sent) << typed;
}

TEST_F(AliasWindowTest, TypedStatementsWithOtherAliasesRunAsTyped) {
  AddLiteAlias({"create table t (a integer)", "insert into t values (7)"}, "Sales");
  AddLiteAlias({"create table u (b integer)", "insert into u values (8), (9)"}, "Other");
  FormSubMain& window = Open("Sales");
  // The literal looks like an alias prefix but stands inside quotes, so the statement must still
  // run on Sales.
  window.txtQuery->setPlainText("select 'sales:' as x, a from t");
  window.ButtonClick("exe_qry");
  EXPECT_EQ(Column(window.DataGridQuery, "a"), Texts{"7"});
  // The window belongs to Sales, yet the prefix sends this statement to Other, the one place where
  // table u exists.
  window.txtQuery->setPlainText("Other: select b from u order by b");
  window.ButtonClick("exe_qry");
  EXPECT_EQ(Column(window.DataGridQuery, "b"), (Texts{"8", "9"}));
  EXPECT_EQ(window.PanelText("RowCount"), "Record Count: 2");
  EXPECT_EQ(window.PanelText("ResCount"), "Result Count: 1");
  EXPECT_TRUE(desktop->Prompts().empty()) << desktop->Prompts().front();
}

TEST_F(AliasWindowTest, AJoinOfAFileTableAndAPostgreSqlTableFillsTheGrid) {
  AddItemsAlias();
  if (!AddServerAlias("FD_TEST_PG_DSN")) return;
  OnAlias("FdTestPg",
          {"create table awq_orders (id integer primary key, item_id integer, qty integer)",
           "insert into awq_orders values (1, 1, 5), (2, 3, 7), (3, 3, 2)"},
          {"drop table if exists awq_orders"});
  FormSubMain& window = Open("lite");
  // The two tables lie in different databases, joined by the library. In order of o.id the orders
  // refer to items 1, 3 and 3, which gives apple, plum, plum.
  window.txtQuery->setPlainText(
      "select i.name, o.qty from [lite].items i, [FdTestPg].awq_orders o where i.id = o.item_id order by o.id");
  // Runs the statement from the menu, where the other tests use the tool button, so both ways are
  // covered.
  window.MenuItem("mnuExecute")->trigger();
  EXPECT_EQ(Column(window.DataGridQuery, "name"), (Texts{"apple", "plum", "plum"}));
  EXPECT_EQ(Column(window.DataGridQuery, "qty"), (Texts{"5", "7", "2"}));
  EXPECT_EQ(window.PanelText("RowCount"), "Record Count: 3");
  EXPECT_TRUE(desktop->Prompts().empty()) << desktop->Prompts().front();
}

TEST_F(AliasWindowTest, SeveralResultsAreShownOneAfterTheOther) {
  if (!AddServerAlias("FD_TEST_PG_DSN")) return;
  FormSubMain& window = Open("FdTestPg");
  window.txtQuery->setPlainText("select 1 as n; select 2 as n; select 3 as n");
  window.ButtonClick("exe_qry");
  QAction* next = window.ToolButton("next_res");
  // The first result is shown by the run itself, so two clicks on next_res reach the third. The
  // button is off at the last one, as i < 3 no longer holds.
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(window.PanelText("ResCount"), "Result Count: " + std::to_string(i) + " of 3");
    EXPECT_EQ(Column(window.DataGridQuery, "n"), Texts{std::to_string(i)});
    EXPECT_EQ(next->isEnabled(), i < 3);
    if (i < 3) window.ButtonClick("next_res");
  }
  // After the last result has been shown the window lets go of the set and its position goes back
  // to 0.
  EXPECT_EQ(window.queryResults(), nullptr);
  EXPECT_EQ(window.resultIndex(), 0);
  EXPECT_TRUE(desktop->Prompts().empty());
  // The menu item stays enabled; with nothing kept it says so in a box.
  window.MenuItem("mnuNextRes")->trigger();
  ASSERT_EQ(desktop->Prompts().size(), 1u);
  // Asking for more leaves the last result in the grid.
  EXPECT_EQ(Column(window.DataGridQuery, "n"), Texts{"3"});
}

TEST_F(AliasWindowTest, AWriteShowsTheRowsItAffected) {
  AddItemsAlias();
  FormSubMain& window = Open("lite");
  window.txtQuery->setPlainText("update items set price = 2 where id < 3");
  window.ButtonClick("exe_qry");
  // A write has no rows to show, so the text box takes the place of the grid, and the record count
  // stays blank.
  EXPECT_FALSE(window.txtQResult->isHidden());
  EXPECT_TRUE(window.DataGridQuery->isHidden());
  // The ids 1 and 2 are below 3, so two rows are changed.
  EXPECT_EQ(ResultText(window), "2 rows affected");
  EXPECT_EQ(window.PanelText("RowCount"), "Record Count: ");
  EXPECT_EQ(window.txtQuery->toPlainText().toStdString(), "update items set price = 2 where id < 3");
  EXPECT_TRUE(desktop->Prompts().empty());
}

TEST_F(AliasWindowTest, AFailingStatementShowsTheLibrarysErrorAndKeepsNothing) {
  AddItemsAlias();
  FormSubMain& window = Open("lite");
  window.txtQuery->setPlainText("select nothing from nowhere");
  window.ButtonClick("exe_qry");
  EXPECT_EQ(desktop->Prompts().size(), 1u);
  // No results are held after an error, so there is nothing for a later step to the next result to
  // show.
  EXPECT_EQ(window.queryResults(), nullptr);
}

// A table of the long-field cases: the data view leaves long fields out
// and says so; ordinary text shows whole; the copied SELECT lists all.
struct LongFieldCase {
  std::string alias;
  std::string table;    // as the tree shows it, below the group
  Texts treePath;       // from the root to the group
  std::string ownName;  // the window's name of the object
  std::string copied;
};

class LongFields : public AliasWindowTest {
 protected:
  // Clicks the object, switches to its data, then copies its SELECT. The order matters, since the
  // switch works on the object last clicked and its state goes from the object's name to DONE.
  void Check(const LongFieldCase& c, const std::string& longText) {
    FormSubMain& window = Open(c.alias);
    Texts path = c.treePath;
    path.push_back(c.table);
    QTreeWidgetItem* node = Walk(window, path);
    ASSERT_NE(node, nullptr);
    // false makes this a single click, which picks the object without opening its structure.
    Click(window, node, false);
    EXPECT_EQ(window.viewSwitchState(), c.ownName);
    window.ButtonMenuClick("switch", "dataV");
    // The message names the field left out. Comparing the whole list also shows that no other box
    // came up.
    EXPECT_EQ(desktop->Prompts(), Texts{"long var field pic will not be retrieved"});
    EXPECT_EQ(FieldNames(window.DataGridQuery), (Texts{"id", "note"}));
    EXPECT_EQ(Column(window.DataGridQuery, "note"), Texts{longText});
    EXPECT_EQ(window.PanelText("ResCount"), c.ownName);
    EXPECT_EQ(window.viewSwitchState(), "DONE");
    // The copy goes by what has the focus: with the tree in front it is the object's SELECT,
    // including the pic field that the data view left out.
    window.DBOTree->setFocus();
    window.CopyToClipboard();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), c.copied);
  }
};

TEST_F(LongFields, SqliteBlobIsLeftOutAndTextShowsWhole) {
  const std::string longText(3000, 'x');
  const std::string file = AddLiteAlias({"create table blobs (id integer, note text, pic blob)",
                                         "insert into blobs values (1, '" + longText + "', x'00ff00')"});
  // The tree of a file database has the file as its root, with the group Table below it. SQLite
  // names are quoted with square brackets in the copied text.
  Check({"lite", "blobs", {file, "Table"}, "blobs", "SELECT [id], [note], [pic] FROM [blobs]"}, longText);
}

TEST_F(LongFields, PostgreSqlByteaIsLeftOutAndTextShowsWhole) {
  if (!AddServerAlias("FD_TEST_PG_DSN")) return;
  const std::string longText(3000, 'y');
  // The doubled backslash is C++ spelling; the server receives \x00ff00, its hex form for bytea.
  OnAlias("FdTestPg",
          {"create schema awq", "create table awq.blobs (id integer, note text, pic bytea)",
           "insert into awq.blobs values (1, '" + longText + "', '\\x00ff00')"},
          {"drop schema if exists awq cascade"});
  // Here a schema level follows the Table group, so the window's name for the object is awq.blobs,
  // and the SELECT quotes schema and table separately.
  Check({"FdTestPg",
         "blobs",
         {"fdtest", "Table", "awq"},
         "awq.blobs",
         "SELECT \"id\", \"note\", \"pic\" FROM \"awq\".\"blobs\""},
        longText);
}

TEST_F(LongFields, MariaDbBlobIsLeftOutAndTextShowsWhole) {
  if (!AddServerAlias("FD_TEST_MARIADB_DSN")) return;
  const std::string longText(3000, 'z');
  OnAlias("FdTestMaria",
          {"create table awq_blobs (id integer, note text, pic blob)",
           "insert into awq_blobs values (1, '" + longText + "', x'00ff00')"},
          {"drop table if exists awq_blobs"});
  // On MariaDB the tree starts at Server and then the database, with no schema level, and names
  // are quoted with backticks.
  Check({"FdTestMaria",
         "awq_blobs",
         {"Server", "fdtest", "Table"},
         "awq_blobs",
         "SELECT `id`, `note`, `pic` FROM `awq_blobs`"},
        longText);
}

TEST_F(AliasWindowTest, AnObjectOfLongFieldsOnlyGivesTheMessageAlone) {
  const std::string file =
      AddLiteAlias({"create table pics (pic blob, raw blob)", "insert into pics values (x'01', x'02')"});
  FormSubMain& window = Open("lite");
  Click(window, Walk(window, {file, "Table", "pics"}), false);
  window.ButtonMenuClick("switch", "dataV");
  // With two fields the message turns to the plural and lists them. No field is left to select, so
  // no query runs and the grid gets no data source.
  EXPECT_EQ(desktop->Prompts(), Texts{"long var fields pic, raw will not be retrieved"});
  EXPECT_EQ(window.DataGridQuery->DataSource(), nullptr);
}

TEST_F(AliasWindowTest, NamesWithBlanksAndKeywordsWorkFromTheTree) {
  // The table name has a blank and one column is named like a keyword, so the data query fails
  // unless the names are quoted.
  const std::string file = AddLiteAlias(
      {"create table \"my items\" (id integer, \"select\" text)", "insert into \"my items\" values (1, 'one')"});
  FormSubMain& window = Open("lite");
  QTreeWidgetItem* node = Walk(window, {file, "Table", "my items"});
  ASSERT_NE(node, nullptr);
  // A double click opens the structure at once, so the row panel counts the two columns.
  Click(window, node, true);
  EXPECT_EQ(window.PanelText("RowCount"), "Column Count: 2");
  window.ButtonMenuClick("switch", "dataV");
  EXPECT_EQ(FieldNames(window.DataGridQuery), (Texts{"id", "select"}));
  EXPECT_EQ(Column(window.DataGridQuery, "select"), Texts{"one"});
  window.CopySelectStatement();
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "SELECT [id], [select] FROM [my items]");
  // Reports the text of each unexpected box, where a check for an empty list would not show what
  // they said.
  for (const std::string& p : desktop->Prompts()) ADD_FAILURE() << p;
}

TEST_F(AliasWindowTest, TheViewSwitchKeepsEachViewsPanelTexts) {
  const std::string file = AddItemsAlias();
  FormSubMain& window = Open("lite");
  // There is nothing to switch between until an object has been chosen.
  EXPECT_FALSE(window.switchButton->isEnabled());
  QTreeWidgetItem* items = Walk(window, {file, "Table", "items"});
  struct Step {
    const char* what;
    std::string resCount, rowCount, state;
    bool dataShown;
  };
  // The state holds the object's name until its data has been fetched, then stays DONE even when
  // the structure is shown again. The row panel changes with the view: 3 columns for the
  // structure, 3 records for the data.
  const Step steps[] = {
      {"double click", "items", "Column Count: 3", "items", false},
      {"Data", "items", "Record Count: 3", "DONE", true},
      {"Struct", "items", "Column Count: 3", "DONE", false},
      {"Data", "items", "Record Count: 3", "DONE", true},
  };
  std::shared_ptr<ado::Recordset> firstData;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const std::string what = step.what;
    if (what == "double click") Click(window, items, true);
    else window.ButtonMenuClick("switch", what == "Data" ? "dataV" : "schemaV");
    EXPECT_EQ(window.PanelText("ResCount"), step.resCount);
    EXPECT_EQ(window.PanelText("RowCount"), step.rowCount);
    EXPECT_EQ(window.viewSwitchState(), step.state);
    EXPECT_EQ(Front(window), step.dataShown ? static_cast<QWidget*>(window.DataGridQuery)
                                            : static_cast<QWidget*>(window.DataGridTable));
    // The item of the view on show is off and the other is on, so a choice always changes the
    // view.
    EXPECT_EQ(window.SwitchItem("dataV")->isEnabled(), !step.dataShown);
    EXPECT_EQ(window.SwitchItem("schemaV")->isEnabled(), step.dataShown);
    EXPECT_TRUE(window.switchButton->isEnabled());
    // Keeps the recordset of the first data view alive, so a second one could not turn up at the
    // same address and pass as the first.
    if (step.dataShown && !firstData) firstData = window.DataGridQuery->DataSource();
  }
  EXPECT_EQ(window.DataGridQuery->DataSource(), firstData) << "the second Data View runs no statement";
  // A statement switches the switch off.
  window.txtQuery->setPlainText("select 1 as one");
  window.ButtonClick("exe_qry");
  EXPECT_FALSE(window.switchButton->isEnabled());
  EXPECT_EQ(window.viewSwitchState(), "");
  // With the switch off this request does nothing, and the grid keeps the typed statement's
  // result.
  window.ButtonMenuClick("switch", "dataV");
  EXPECT_EQ(Column(window.DataGridQuery, "one"), Texts{"1"});
  EXPECT_TRUE(desktop->Prompts().empty());
}

}  // namespace
}  // namespace ferrydesk
