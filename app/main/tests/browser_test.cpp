// The object browser on the example database, SQLite files and the
// PostgreSQL test server: data source texts, tables, columns with their
// key marks, indexes, the table SELECT with its quoted names and the long
// columns it leaves out.

#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>

#include "ado/connection.h"
#include "ado/field.h"
#include "ado/recordset.h"
#include "appdb/database.h"
#include "fdtest/fixtures.h"
#include "ferrydesk/foundation/data_grid.h"
#include "ferrydesk/foundation/stretchable.h"
#include "ferrydesk/testsupport/modal.h"
#include "ferrydesk/testsupport/screenshot.h"
#include "main_window_fixture.h"

namespace ferrydesk {
namespace {

// Drives the object browser through its own widgets, found by object name, and compares the texts
// they show afterwards. A test registers an alias, lists it, and then picks a table or index; that
// order matters because listing the alias fills the table list and the combos that the later steps
// search. Double-clicking a table fills DataGridQuery, which Cell and Headers read, while messages
// collect in desktop->Prompts(). The same steps run against the example database, SQLite files and
// a PostgreSQL server.
class MainBrowser : public testing::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    ASSERT_TRUE(Start());
  }
  // Registers and lists an alias the way the browser meets it.
  void List(const std::string& name) {
    main().DBO_AliasCombo->addItem(QString::fromStdString(name));
    // The entry is added first because a combo that isn't editable can only switch to a text it
    // already holds. The change of selection is enough to make the browser load the alias.
    main().DBO_AliasCombo->setCurrentText(QString::fromStdString(name));
  }
  template <class T>
  T* Control(const char* name) {
    // findChild matches the object name and the type T together and gives null otherwise. Callers
    // use the result directly, so the name has to exist with that type.
    return main().DBO_Stretch->findChild<T*>(name);
  }
  std::vector<std::string> Entries(const char* list) {
    std::vector<std::string> texts;
    auto* box = Control<QListWidget>(list);
    for (int i = 0; i < box->count(); ++i) texts.push_back(box->item(i)->text().toStdString());
    return texts;
  }
  std::string Text(const char* box) { return Control<QLineEdit>(box)->text().toStdString(); }
  void Choose(const char* combo, const std::string& text) {
    auto* box = Control<QComboBox>(combo);
    const int index = box->findText(QString::fromStdString(text));
    // A fatal check leaves just this helper, not the calling test, which goes on with its own
    // checks.
    ASSERT_GE(index, 0) << text;
    box->setCurrentIndex(index);
    // Qt sends activated only for a user's choice, not for setCurrentIndex, so it is emitted by
    // hand to run what a click would run.
    emit box->activated(index);
  }
  void DoubleClick(const std::string& table) {
    auto* list = Control<QListWidget>("DBO_TableList");
    auto found = list->findItems(QString::fromStdString(table), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << table;
    list->setCurrentItem(found[0]);
    // Setting the current item does not count as a double click, so the signal is emitted
    // explicitly.
    emit list->itemDoubleClicked(found[0]);
  }
  std::string Cell(int row, int column) {
    RecordsetModel* model = main().DataGridQuery->Model();
    // The marker text keeps a grid without a model apart from a cell that is really empty.
    return model ? model->data(model->index(row, column)).toString().toStdString() : std::string("<no grid>");
  }
  std::vector<std::string> Headers() {
    std::vector<std::string> names;
    RecordsetModel* model = main().DataGridQuery->Model();
    for (int c = 0; model && c < model->columnCount(); ++c)
      names.push_back(model->headerData(c, Qt::Horizontal).toString().toStdString());
    return names;
  }
};

TEST_F(MainBrowser, ExampleDatabase) {
  TheProgram().Man().AddDbAlias("lab", LabPath());
  List("lab");
  EXPECT_EQ(Entries("DBO_TableList"), (std::vector<std::string>{"CUSTOMER", "ORDERS", "PRODUCT"}));
  EXPECT_EQ(Text("DBO_AliasText"), "lab");
  EXPECT_EQ(Text("DBO_DsnText"), "");
  EXPECT_EQ(Text("DBO_DatabaseText"), LabPath());
  EXPECT_FALSE(Text("DBO_DbmsText").empty());
  EXPECT_EQ(Text("txtFdkChannelType"), "IS_JET");

  Choose("DBO_TableCombo", "ORDERS");
  const std::vector<std::string> columns = Entries("DBO_ColumnList");
  ASSERT_GE(columns.size(), 2u);
  // Key columns start with a star and two blanks, others with three blanks, so the names line up.
  EXPECT_EQ(columns[0], "*  ORDER_ID");
  EXPECT_EQ(columns[1], "   CUSTOMER_ID");

  Choose("DBO_IndexTableCombo", "ORDERS");
  // The index combo is searched after the table was chosen, since its entries belong to that
  // table.
  Choose("DBO_IndexCombo", "ORDERS_CUSTOMER_IX");
  // An ordinary index leaves this text empty, where a primary key index shows "primary key".
  EXPECT_EQ(Text("DBO_IndexPropText"), "");
  EXPECT_EQ(Entries("DBO_IndexColumnList"), std::vector<std::string>{"CUSTOMER_ID"});

  DoubleClick("ORDERS");
  EXPECT_EQ(desktop->Prompts(), std::vector<std::string>{});
  EXPECT_EQ(Panel("RowCount"), "Record Count: 6");
  // After a double click this panel names the table shown, in place of the result count that a
  // typed query leaves there.
  EXPECT_EQ(Panel("ResCount"), "[lab].ORDERS");
  testing::SaveScreenshot(*frame, "main_browser_orders");
  Control<QTabWidget>("DBO_SSTab1")->setCurrentIndex(3);
  testing::SaveScreenshot(*frame, "main_browser_data_source");
  Control<QTabWidget>("DBO_SSTab1")->setCurrentIndex(2);
  testing::SaveScreenshot(*frame, "main_browser_index");
}

TEST_F(MainBrowser, PrimaryKeyIndex) {
  TheProgram().Man().AddDbAlias("lab", LabPath());
  List("lab");
  Choose("DBO_IndexTableCombo", "ORDERS");
  auto* indexes = Control<QComboBox>("DBO_IndexCombo");
  std::string key;
  for (int i = 0; i < indexes->count(); ++i) {
    const std::string name = indexes->itemText(i).toStdString();
    // The test doesn't assume a name for the key's index and looks for a property starting with
    // "P" instead. The count check comes first because at() throws for a name that isn't in the
    // map.
    if (main().IndexPropertyCol.count(name) && main().IndexPropertyCol.at(name).starts_with("P")) key = name;
  }
  ASSERT_FALSE(key.empty());
  Choose("DBO_IndexCombo", key);
  EXPECT_EQ(Text("DBO_IndexPropText"), "primary key");
  EXPECT_EQ(Entries("DBO_IndexColumnList"), std::vector<std::string>{"ORDER_ID"});
}

// Names with a blank or a keyword run, quoted the alias's way.
TEST_F(MainBrowser, KeysAndAwkwardNames) {
  // The first table has a key over two columns, so both must carry the star. The second has a
  // blank in its names and a column called like an SQL keyword, which fails as a statement unless
  // quoted.
  AddLiteAlias(
      {"create table pairs (a integer, b integer, c text, primary key (a, b))", "insert into pairs values (1, 2, 'x')",
       "create table \"odd items\" (\"first name\" text, \"select\" integer)",
       "insert into \"odd items\" values ('ann', 7)"},
      "odd");
  List("odd");
  Choose("DBO_TableCombo", "pairs");
  EXPECT_EQ(Entries("DBO_ColumnList"), (std::vector<std::string>{"*  a", "*  b", "   c"}));
  Choose("DBO_TableCombo", "odd items");
  EXPECT_EQ(Entries("DBO_ColumnList"), (std::vector<std::string>{"   first name", "   select"}));

  DoubleClick("odd items");
  EXPECT_EQ(desktop->Prompts(), std::vector<std::string>{});
  EXPECT_EQ(Headers(), (std::vector<std::string>{"first name", "select"}));
  EXPECT_EQ(Cell(0, 0), "ann");
  EXPECT_EQ(Cell(0, 1), "7");

  // Copy on the table list: the SELECT on the clipboard.
  auto* list = Control<QListWidget>("DBO_TableList");
  list->setCurrentItem(list->findItems("odd items", Qt::MatchExactly)[0]);
  list->setFocus();
  EXPECT_EQ(main().SelectedTable(), "[odd].odd items");
  MenuItem("mnuCopy")->trigger();
  const std::string copied = QApplication::clipboard()->text().toStdString();
  // Brackets and double quotes are both accepted for the table and columns; the alias stays in
  // brackets either way.
  EXPECT_TRUE(copied == "SELECT [first name], [select] FROM [odd].[odd items]" ||
              copied == "SELECT \"first name\", \"select\" FROM [odd].\"odd items\"")
      << copied;
}

TEST_F(MainBrowser, LongColumnsOfAFileDatabase) {
  AddLiteAlias({"create table pics (id integer primary key, memo longtext, PIC blob)",
                "insert into pics values (1, 'note', x'01')"},
               "pics");
  List("pics");
  DoubleClick("pics");
  const std::string channel = Text("txtFdkChannelType");
  // The channel decides which columns count as long. With the two Jet channels memo is still
  // fetched and only PIC is left out; otherwise both are, and the message turns to the plural.
  if (channel == "IS_JET" || channel == "THROUGH_JET") {
    EXPECT_EQ(desktop->Prompts(), std::vector<std::string>{"Long var field, PIC, will not be retrieved."});
    EXPECT_EQ(Headers(), (std::vector<std::string>{"id", "memo"}));
  } else {
    EXPECT_EQ(desktop->Prompts(), std::vector<std::string>{"Long var fields, memo, PIC, will not be retrieved."});
    EXPECT_EQ(Headers(), (std::vector<std::string>{"id"}));
  }
}

TEST_F(MainBrowser, LongColumnsOnTheServer) {
  FD_REQUIRE_ENV(dsn, "FD_TEST_PG_DSN");
  // Both values are dereferenced at once, so user and password must be set along with the DSN.
  const std::string user = *fdtest::Env("FD_TEST_DB_USER"), password = *fdtest::Env("FD_TEST_DB_PASSWORD");
  auto pg = ado::Connection::Create();
  pg->Open("DSN=" + dsn + ";UID=" + user + ";PWD=" + password);
  // The process id keeps test runs that share the server from using the same table.
  const std::string table = "browse_" + std::to_string(getpid());
  pg->Execute("drop table if exists " + table);
  pg->Execute("create table " + table + " (id integer primary key, b1 bytea, note text, b2 bytea)");
  pg->Execute("insert into " + table + " values (1, '\\x01', repeat('t', 7000), '\\x02')");
  TheProgram().Man().AddDbAlias("pg", "", dsn, user, password);
  List("pg");
  DoubleClick(table);
  EXPECT_EQ(desktop->Prompts(), std::vector<std::string>{"Long var fields, b1, b2, will not be retrieved."});
  EXPECT_EQ(Headers(), (std::vector<std::string>{"id", "note"}));
  // The text column is kept despite its length, and comparing all 7000 characters would reveal a
  // value cut short.
  EXPECT_EQ(main().DataGridQuery->DataSource()->Fields(vb::Variant("note")).Value(),
            vb::Variant(std::string(7000, 't')));
  // Failed EXPECT checks don't end the test, so the table is still dropped after them.
  pg->Execute("drop table " + table);
}

TEST_F(MainBrowser, NewTableShowsAfterRefresh) {
  const std::string path = AddLiteAlias({"create table first (n integer)"}, "grow");
  List("grow");
  {
    auto db = appdb::Database::Open(path, {});
    db->ExecuteSqlite("create table second (n integer)");
  }
  // The handler is called directly because choosing the alias that is already current would signal
  // no change. The list still lacks the second table, so picking the alias again does not reread
  // the file.
  main().DBO_AliasCombo_Click();
  EXPECT_EQ(Entries("DBO_TableList"), std::vector<std::string>{"first"});
  // The answer is set up before the menu item is triggered, because a modal dialog holds up
  // trigger() until it is closed.
  testing::OnNextModal([](QWidget* modal) {
    auto* combo = modal->findChild<QComboBox*>("ComboAlias");
    combo->setCurrentText("grow");
    modal->findChild<QPushButton*>("OKButton")->click();
  });
  MenuItem("mnuRefresh")->trigger();
  EXPECT_EQ(Entries("DBO_TableList"), (std::vector<std::string>{"first", "second"}));
}

// Without an alias the column and index pages ask for one.
TEST_F(MainBrowser, ChooseAliasFirst) {
  // No alias has filled these combos, and Choose needs an entry to find, so one is put in by hand.
  Control<QComboBox>("DBO_TableCombo")->addItem("X");
  Control<QComboBox>("DBO_IndexTableCombo")->addItem("X");
  Choose("DBO_TableCombo", "X");
  Choose("DBO_IndexTableCombo", "X");
  EXPECT_EQ(desktop->Prompts(),
            (std::vector<std::string>{"Choose Database Alias first please.", "Choose Database Alias first please."}));
}

}  // namespace
}  // namespace ferrydesk
