// Database-specific information: product keys, the markers of definition
// queries, scratch DB_OBJECT rows run on PostgreSQL through the picker
// dialog (names always bound, never spliced), and the connection's
// properties box.

#include <gtest/gtest.h>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include "ado/recordset.h"
#include "alias_window_support.h"
#include "ferrydesk/foundation/data_grid.h"
#include "ferrydesk/querywindow/db_specific_info.h"
#include "ferrydesk/testsupport/modal.h"
#include "ferrydesk/testsupport/screenshot.h"
#include "vb/text.h"

namespace ferrydesk {
namespace {

using testing::AliasWindowTest;
using testing::Column;
using testing::OnNextModal;
using testing::Texts;

TEST(SpecInfoKeys, ProductKeysOfDbmsNames) {
  // Letter case does not matter, and a product name may stand inside a longer text: "Adaptive
  // SYBASE" gives SYBASE. SQL Server is stricter, as the same name with " 2000" after it gives no
  // key. With two names in "oracle db2" the result is ORACLE. An empty key means that the product
  // has no items of its own.
  const std::pair<const char*, const char*> cases[] = {
      {"Microsoft SQL Server", "SQL"},
      {"Oracle8", "ORACLE"},
      {"DB2/NT", "DB2"},
      {"access", ""},
      {"ACCESS", ""},
      {"Microsoft SQL Server 2000", ""},
      {"Adaptive SYBASE", "SYBASE"},
      {"PostgreSQL", ""},
      {"MariaDB", ""},
      {"MS Jet", ""},
      {"oracle db2", "ORACLE"},
      {"", ""},
  };
  for (const auto& [dbms, key] : cases) EXPECT_EQ(FormSubMain::SpecInfoProductKey(dbms), key) << dbms;
}

TEST(SpecInfoMarkers, NamesTakeTheMarkersOutsideQuotes) {
  // One call of BindMarkers: the statement and names that go in, then the text to send and the
  // values to bind to its markers, in order.
  struct Case {
    const char* statement;
    Texts names;
    const char* sent;
    Texts bound;
  };
  // A marker is a bare ? or a literal that is exactly '?', whose quotes are dropped when it takes
  // a name. Question marks in longer literals or in double-quoted identifiers stay as text, and a
  // doubled quote does not end a literal, so '?''s' is left alone. Names are used from left to
  // right: with one name for two markers the second stays as written, and names left over are not
  // bound.
  const Case cases[] = {
      {"select * from t where a = ?", {"x"}, "select * from t where a = ?", {"x"}},
      {"select * from t where a = '?'", {"x"}, "select * from t where a = ?", {"x"}},
      {"where a = '?' and b = ?", {"x", "y"}, "where a = ? and b = ?", {"x", "y"}},
      {"where a = ? and b = '?'", {"x"}, "where a = ? and b = '?'", {"x"}},
      {"where a = ?", {"x", "y"}, "where a = ?", {"x"}},
      {"where a = 'what?' and b = ?", {"x"}, "where a = 'what?' and b = ?", {"x"}},
      {"where a = '?''s' and b = ?", {"x"}, "where a = '?''s' and b = ?", {"x"}},
      {"where \"odd?\" = ?", {"x"}, "where \"odd?\" = ?", {"x"}},
      {"where a = 'it''s' and b = ?",
       {"x'; drop table t; --"},
       "where a = 'it''s' and b = ?",
       {"x'; drop table t; --"}},
      {"select 1", {"x"}, "select 1", {}},
  };
  for (const Case& c : cases) {
    auto [sent, bound] = DbSpecInfo::BindMarkers(c.statement, c.names);
    // The name with a quote and a drop statement in it must turn up among the bound values and
    // leave the text sent unchanged.
    EXPECT_EQ(sent, c.sent) << c.statement;
    EXPECT_EQ(bound, c.bound) << c.statement;
  }
}

TEST_F(AliasWindowTest, TheRowDefinitionDialogIsListedWhileItLives) {
  {
    // The inner block ends the dialog's life before the last check, which expects its entry in
    // LoadedForms to be gone.
    DlgDefineInfo dialog;
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Define Deabase Specific Info");
    EXPECT_TRUE(TheProgram().LoadedForms.Exists("DlgDefineInfo"));
    dialog.show();
    testing::SaveScreenshot(dialog, "DlgDefineInfo");
    dialog.OKButton->click();
    EXPECT_TRUE(dialog.Confirmed);
    // OK hides the dialog and does not destroy it, so Confirmed can still be read.
    EXPECT_TRUE(dialog.isHidden());
  }
  EXPECT_FALSE(TheProgram().LoadedForms.Exists("DlgDefineInfo"));
}

// Adds menu items for Oracle and DB2 whose queries are written for PostgreSQL. The menu goes by
// the product name it is given, so the tests can play another product on a PostgreSQL connection.
class SpecInfoOnPg : public AliasWindowTest {
 protected:
  // Gives false when there is no server alias, and the test then returns early. It is called by
  // the test itself, as SetUp could not hand back such a result.
  bool SetUpPg() {
    if (!AddServerAlias("FD_TEST_PG_DSN")) return false;
    OnAlias("FdTestPg",
            {"create schema awi", "create table awi.keep (id integer)",
             "create table awi.orders (id integer, qty integer)", "create table awi.items (name text)",
             "create function awi.twolines() returns text language sql as $$ select 'x' $$",
             "comment on schema awi is 'alias window test data'"},
            {"drop schema if exists awi cascade"});
    // The values follow the column list of the insert below. They are SQL literals, so quotes
    // inside are doubled: ''awi'' is stored as 'awi'. The Columns row has ''?'' for the table and
    // a bare ? for the column, so both forms of marker are run against a real server.
    const char* rows[] = {
        "'ORACLE', 'Tables', 'Table', 'select table_name from information_schema.tables where table_schema = "
        "''awi'' order by 1', 'select column_name from information_schema.columns where table_schema = ''awi'' "
        "and table_name = ? order by ordinal_position', 'RECORDSET'",
        "'ORACLE', 'Columns', 'Table, Column', 'select table_name, column_name from information_schema.columns "
        "where table_schema = ''awi'' order by column_name, table_name', 'select data_type from "
        "information_schema.columns where table_schema = ''awi'' and table_name = ''?'' and column_name = ?', "
        "'TEXT'",
        "'ORACLE', 'Sources', 'Function', 'select proname from pg_proc p join pg_namespace n on n.oid = "
        "p.pronamespace where n.nspname = ''awi''', 'select ''line one'' || chr(10) || ''line two'' || "
        "chr(10) from pg_proc where proname = ?', 'TEXT'",
        "'ORACLE', 'Nothing', 'Thing', 'select table_name from information_schema.tables where table_schema = "
        "''no_such_schema''', 'select 1', 'RECORDSET'",
        "'DB2', 'Sources', 'Function', 'select proname from pg_proc p join pg_namespace n on n.oid = "
        "p.pronamespace where n.nspname = ''awi''', 'select ''line one'' || chr(10) || ''line two'' from "
        "pg_proc where proname = ?', 'TEXT'",
    };
    // The rows go in one by one in this order, and the menu test expects the items in the same
    // order.
    for (const char* row : rows)
      TheProgram().GetFdkConnection()->Execute(
          std::string("insert into DB_OBJECT (DBMS, OBJECT_NAME, PARAM_NAME, SELECT_ALL_SQL, SELECT_ONE_SQL, "
                      "RESULT_TYPE) values (") +
          row + ")");
    return true;
  }

  // Opening the window loads the menu for PostgreSQL, which has no product key. Loading it again
  // with another name brings in that product's rows, while the connection stays the same.
  FormSubMain& OpenAs(const std::string& dbms) {
    FormSubMain& window = Open("FdTestPg");
    window.LoadSpecInfoMenu(dbms);
    return window;
  }

  // Translates a caption into the number SpecInfoClick takes, read from the action's "index"
  // property. The result is -1 when no item has exactly this caption.
  static int IndexOf(FormSubMain& window, const std::string& caption) {
    for (QAction* item : window.SpecInfoItems())
      if (item->text().toStdString() == caption) return item->property("index").toInt();
    return -1;
  }

  // Chooses an item; the dialog gets the names and OK.
  void Pick(FormSubMain& window, const std::string& item, const Texts& names) {
    // Set up before SpecInfoClick, which opens the dialog and waits for it. The names are copied
    // into the callback.
    OnNextModal([names](QWidget* modal) {
      auto* dialog = qobject_cast<dlgSpecificInfo*>(modal);
      ASSERT_NE(dialog, nullptr);
      dialog->Combo1->setCurrentText(QString::fromStdString(names[0]));
      if (names.size() > 1) {
        // Qt sends activated for a choice made by the user and not for setCurrentText, so it is
        // sent by hand. This comes before the second name is entered because the signal is what
        // fills Combo2.
        emit dialog->Combo1->activated(0);
        dialog->Combo2->setCurrentText(QString::fromStdString(names[1]));
      }
      dialog->OKButton->click();
    });
    window.SpecInfoClick(IndexOf(window, item));
  }

  // Asks the alias's own connection and not the window, so the answer does not depend on what the
  // window shows.
  bool TableExists(const std::string& name) {
    auto rows =
        Alias("FdTestPg")
            ->GetConnection()
            ->Execute("select count(*) from information_schema.tables where table_schema = 'awi' and table_name = '" +
                      name + "'");
    return vb::CLng(rows->Fields(0).Value()) == 1;
  }
};

TEST_F(SpecInfoOnPg, ItemsComeFromTheRepositoryForTheProductKey) {
  if (!SetUpPg()) return;
  FormSubMain& plain = Open("FdTestPg");
  ASSERT_EQ(plain.SpecInfoItems().size(), 1u) << "PostgreSQL has no product key";
  EXPECT_EQ(plain.SpecInfoItems()[0]->text().toStdString(), "Database Property");
  FormSubMain& oracle = OpenAs("Oracle8");
  Texts captions;
  for (QAction* item : oracle.SpecInfoItems()) captions.push_back(item->text().toStdString());
  // The seeded rows of the product come first, then ours, in table order.
  ASSERT_GE(captions.size(), 5u);
  EXPECT_EQ(captions.front(), "Database Property");
  // The DB2 row was inserted last, so it would stand at the end if rows of other products were let
  // in.
  EXPECT_EQ(Texts(captions.end() - 4, captions.end()), (Texts{"Tables", "Columns", "Sources", "Nothing"}));
  EXPECT_TRUE(desktop->Prompts().empty());
}

TEST_F(SpecInfoOnPg, AOneColumnListGivesADefinitionGrid) {
  if (!SetUpPg()) return;
  FormSubMain& window = OpenAs("Oracle8");
  // The list query has one column, so one name is enough. That name is bound to the ? of the
  // definition query, and RECORDSET sends its rows to the grid: id and qty for "orders".
  Pick(window, "Tables", {"orders"});
  EXPECT_EQ(Column(window.DataGridQuery, "column_name"), (Texts{"id", "qty"}));
  EXPECT_EQ(window.PanelText("RowCount"), "Record Count: 2");
  EXPECT_TRUE(desktop->Prompts().empty());
}

TEST_F(SpecInfoOnPg, TypedNamesAreValuesNeverSql) {
  if (!SetUpPg()) return;
  FormSubMain& window = OpenAs("Oracle8");
  // As a bound value this text equals no table name, so the grid has no rows. Spliced into the
  // statement, its OR would hold for every row and the columns of all the tables would appear.
  Pick(window, "Tables", {"x' OR '1'='1"});
  EXPECT_TRUE(Column(window.DataGridQuery, "column_name").empty());
  EXPECT_EQ(window.PanelText("RowCount"), "Record Count: 0");
  Pick(window, "Tables", {"keep'; drop table awi.keep; --"});
  // The table still being there shows that the drop inside the name was not run.
  EXPECT_TRUE(TableExists("keep"));
  // Tries the second marker, while the first has an ordinary name. No column has this name, so
  // there is no text to show.
  Pick(window, "Columns", {"orders", "x' or column_name = 'qty"});
  EXPECT_TRUE(window.txtQResult->isHidden() || window.txtQResult->toPlainText().isEmpty());
  EXPECT_TRUE(desktop->Prompts().empty());
}

TEST_F(SpecInfoOnPg, ATwoColumnListPicksAGroupThenAName) {
  if (!SetUpPg()) return;
  FormSubMain& window = OpenAs("Oracle8");
  // Filled by the callback and compared after SpecInfoClick has returned. The list arrives as
  // id/keep, id/orders, name/items, qty/orders, so groups in order of first appearance are keep,
  // orders, items.
  Texts groups, members;
  OnNextModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<dlgSpecificInfo*>(modal);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Columns");
    EXPECT_EQ(dialog->Label1->text().toStdString(), "Table");
    EXPECT_EQ(dialog->Label2->text().toStdString(), "Column");
    EXPECT_FALSE(dialog->Combo2->isHidden());
    for (int i = 0; i < dialog->Combo1->count(); ++i) groups.push_back(dialog->Combo1->itemText(i).toStdString());
    dialog->Combo1->setCurrentIndex(1);
    // Changing the index in code does not send activated, so it is sent here; Combo2 then holds
    // the columns of "orders".
    emit dialog->Combo1->activated(1);
    for (int i = 0; i < dialog->Combo2->count(); ++i) members.push_back(dialog->Combo2->itemText(i).toStdString());
    dialog->Combo2->setCurrentText("qty");
    testing::SaveScreenshot(*dialog, "dlgSpecificInfo");
    dialog->OKButton->click();
  });
  window.SpecInfoClick(IndexOf(window, "Columns"));
  // The rows of "orders" are not next to each other; they make one group.
  EXPECT_EQ(groups, (Texts{"keep", "orders", "items"}));
  EXPECT_EQ(members, (Texts{"id", "qty"}));
  EXPECT_EQ(window.txtQResult->toPlainText().toStdString(), "integer");
  EXPECT_TRUE(desktop->Prompts().empty());
}

TEST_F(SpecInfoOnPg, TextDefinitionsGetCrLfForOracleOnly) {
  if (!SetUpPg()) return;
  FormSubMain& oracle = OpenAs("Oracle8");
  // The query makes up its own text and needs the function just to find one row. For Oracle the
  // line feeds become CR LF, the one at the end included.
  Pick(oracle, "Sources", {"twolines"});
  EXPECT_EQ(oracle.shownText(), "line one\r\nline two\r\n");
  FormSubMain& db2 = OpenAs("DB2/NT");
  Pick(db2, "Sources", {"twolines"});
  // The DB2 row gives the same two lines without a line feed at the end, and they are shown as
  // they came.
  EXPECT_EQ(db2.shownText(), "line one\nline two");
}

TEST_F(SpecInfoOnPg, BlankNamesAndEmptyListsAreRefused) {
  if (!SetUpPg()) return;
  FormSubMain& window = OpenAs("Oracle8");
  // Has to be read inside the callback: after Cancel the dialog is closed whether or not the blank
  // name was refused.
  bool stayedOpen = false;
  OnNextModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<dlgSpecificInfo*>(modal);
    ASSERT_NE(dialog, nullptr);
    dialog->Combo1->setCurrentText("   ");
    dialog->OKButton->click();
    stayedOpen = dialog->isVisible();
    // The refused OK leaves the dialog open, so it must be cancelled or SpecInfoClick would not
    // return.
    dialog->CancelButton->click();
  });
  window.SpecInfoClick(IndexOf(window, "Tables"));
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(desktop->Prompts(), Texts{"Blank object name is not allowed"});
  // A refused and cancelled choice runs no definition query, so the grid has no data.
  EXPECT_EQ(window.DataGridQuery->DataSource(), nullptr);
  // The list query looks in a schema that does not exist and finds nothing. A message with the
  // item's caption takes the place of the dialog, so no callback is set. Prompts gathers both
  // messages.
  window.SpecInfoClick(IndexOf(window, "Nothing"));
  EXPECT_EQ(desktop->Prompts(), (Texts{"Blank object name is not allowed", "No Nothing available."}));
}

TEST_F(SpecInfoOnPg, DatabasePropertyDescribesTheConnection) {
  if (!SetUpPg()) return;
  FormSubMain& window = Open("FdTestPg");
  std::string text;
  OnNextModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<DlgDbProp*>(modal);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Data Source Properties");
    text = dialog->TxtDbProp->toPlainText().toStdString();
    testing::SaveScreenshot(*dialog, "DlgDbProp");
    dialog->OKButton->click();
  });
  // Database Property is the first item of the menu and has index 0, whatever the product.
  window.SpecInfoClick(0);
  EXPECT_NE(text.find("User Name: fdtest"), std::string::npos) << text;
  // Groups apart by an empty line; the data source name is left out when
  // the data source has a value.
  const std::string described = window.DescribeConnection();
  // rfind with start position 0 can match at the very beginning and nowhere else, so 0 here means
  // that the text starts with these two lines.
  EXPECT_EQ(described.rfind("DBMS Name: PostgreSQL\r\nDBMS Version: ", 0), 0u) << described;
  EXPECT_NE(described.find("\r\n\r\nServer Name: "), std::string::npos) << described;
  EXPECT_NE(described.find("\r\nData Source: FdTestPg\r\n"), std::string::npos) << described;
  EXPECT_EQ(described.find("Data Source Name"), std::string::npos) << described;
  EXPECT_NE(described.find("\r\n\r\nCurrent catalog: fdtest\r\n\r\nUser Name: fdtest"), std::string::npos) << described;
  EXPECT_TRUE(desktop->Prompts().empty());
}

}  // namespace
}  // namespace ferrydesk
