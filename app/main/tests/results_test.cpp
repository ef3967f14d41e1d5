// The main window's statements and results on real aliases: the example
// database, a SQLite file with long columns and the PostgreSQL test server.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include "ado/recordset.h"
#include "fdtest/fixtures.h"
#include "ferrydesk/foundation/data_grid.h"
#include "ferrydesk/foundation/rendering.h"
#include "ferrydesk/testsupport/modal.h"
#include "ferrydesk/testsupport/screenshot.h"
#include "main_window_fixture.h"
#include "vb/variant.h"

namespace ferrydesk {
namespace {

// Runs statements through the Execute menu item and compares what the window then shows with known
// data: grid cells, the text result, the status panels and the tool buttons. The program is
// started first with the logon cancelled; a test then registers an alias and names it in its
// statement, as a prefix ("five: ...") or as a qualifier ("[lab].ORDERS"). Run fills the editor
// and triggers the menu, while Cell and ResultText read the two places where a result can appear.
// Boxes go to the scripted desktop, so an empty prompt list means that nothing was reported.
class MainResults : public testing::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    // A fatal failure in SetUp makes gtest skip the test body, so no test goes on with a program
    // that did not start.
    ASSERT_TRUE(Start());
  }
  void Run(const std::string& statement) {
    main().txtQuery->setPlainText(QString::fromStdString(statement));
    MenuItem("mnuExecute")->trigger();
  }
  std::string Cell(int row, int column) {
    RecordsetModel* model = main().DataGridQuery->Model();
    return model ? model->data(model->index(row, column)).toString().toStdString() : std::string("<no grid>");
  }
  std::string ResultText() { return main().txtQResult->toPlainText().toStdString(); }
  // The long-value table: id, name (TEXT), memo (LONGTEXT), pic (BLOB).
  void AddLongValues() {
    // SQLite's printf('%.4000c', 'a') repeats the character 4000 times. The lengths lie on both
    // sides of the display limits: 4000 and 6000 for name, 200 and 600 for memo, and zero and two
    // bytes for pic.
    AddLiteAlias({"create table longs (id integer primary key, name text, memo longtext, pic blob)",
                  "insert into longs values (1, printf('%.4000c', 'a'), printf('%.200c', 'm'), x'')",
                  "insert into longs values (2, printf('%.6000c', 'b'), printf('%.600c', 'n'), x'0102')"},
                 "longs");
  }
  // The dialog can exist as a child of the frame while hidden, so visibility is checked too; text
  // left from an earlier view does not count as shown.
  std::string LongTextShown() {
    auto* window = frame->findChild<QDialog*>("DlgLongText");
    return window && window->isVisible() ? window->findChild<QPlainTextEdit*>("Text1")->toPlainText().toStdString()
                                         : std::string("<not shown>");
  }
  // Needs a result in the grid, since the index comes from its model. ShowCellPicture then works
  // on this cell.
  void SelectCell(int row, int column) {
    main().DataGridQuery->setCurrentIndex(main().DataGridQuery->Model()->index(row, column));
  }
};

TEST_F(MainResults, TableOfTheExampleDatabase) {
  TheProgram().Man().AddDbAlias("lab", LabPath());
  Run("SELECT * FROM [lab].ORDERS");
  EXPECT_EQ(desktop->Prompts(), std::vector<std::string>{});
  EXPECT_EQ(Panel("RowCount"), "Record Count: 6");
  EXPECT_EQ(Panel("ResCount"), "Result Count: 1");
  EXPECT_FALSE(Tool("next_res")->isEnabled());
  // The view tool stays off for this result; LongValuesAreDisplayValuesOnly shows it on for
  // columns of long types.
  EXPECT_FALSE(Tool("picture")->isEnabled());
  EXPECT_FALSE(main().DataGridQuery->isHidden());
  EXPECT_TRUE(main().txtQResult->isHidden());
}

TEST_F(MainResults, RowsAffectedAndErrors) {
  AddLiteAlias({"create table five (n integer)", "insert into five values (1), (2), (3), (4), (5)"}, "five");
  Run("five: UPDATE five SET n = n + 1");
  // The UPDATE has no WHERE, so it touches all five inserted rows. A count of rows affected is a
  // text result: the grid is hidden and the Record Count panel carries no number.
  EXPECT_EQ(ResultText(), "5 rows affected");
  EXPECT_EQ(Panel("RowCount"), "Record Count:");
  EXPECT_TRUE(main().DataGridQuery->isHidden());

  // A failing statement says why; the shown result stays.
  Run("five: SELECT nothing FROM nowhere");
  ASSERT_EQ(desktop->Prompts().size(), 1u);
  EXPECT_EQ(ResultText(), "5 rows affected");

  // Next Result with nothing pending: the error's box, nothing changes.
  MenuItem("mnuNextRes")->trigger();
  // Asserted rather than expected, because the next line indexes the second prompt.
  ASSERT_EQ(desktop->Prompts().size(), 2u);
  EXPECT_EQ(desktop->Prompts()[1], "Object variable or With block variable not set");
  EXPECT_EQ(Panel("ResCount"), "Result Count: 1");
  EXPECT_EQ(ResultText(), "5 rows affected");
}

TEST_F(MainResults, SeveralResultsOnTheServer) {
  FD_REQUIRE_ENV(dsn, "FD_TEST_PG_DSN");
  TheProgram().Man().AddDbAlias("pg", "", dsn, *fdtest::Env("FD_TEST_DB_USER"), *fdtest::Env("FD_TEST_DB_PASSWORD"));
  // One run with three statements gives three results. Their columns and values differ, so a grid
  // still bound to the result before would fail the cell checks.
  Run("pg: SELECT 1 AS a; SELECT 2 AS b, 3 AS c; SELECT 'x' AS d");
  ASSERT_EQ(desktop->Prompts(), std::vector<std::string>{});
  EXPECT_EQ(Panel("ResCount"), "Result Count: 1 of 3");
  EXPECT_TRUE(Tool("next_res")->isEnabled());
  EXPECT_EQ(Cell(0, 0), "1");
  MenuItem("mnuNextRes")->trigger();
  EXPECT_EQ(Panel("ResCount"), "Result Count: 2 of 3");
  EXPECT_EQ(Cell(0, 1), "3");
  // The tool stays enabled while a result is pending: after step 2 of 3 one is left, after step 3
  // none, and it goes off.
  EXPECT_TRUE(Tool("next_res")->isEnabled());
  MenuItem("mnuNextRes")->trigger();
  EXPECT_EQ(Panel("ResCount"), "Result Count: 3 of 3");
  EXPECT_EQ(Cell(0, 0), "x");
  EXPECT_FALSE(Tool("next_res")->isEnabled());
  EXPECT_EQ(desktop->Prompts(), std::vector<std::string>{});
}

// The grid shows stand-ins; the recordset, and so a saved result, keeps
// every value whole.
TEST_F(MainResults, LongValuesAreDisplayValuesOnly) {
  AddLongValues();
  Run("SELECT * FROM [longs].longs ORDER BY id");
  ASSERT_EQ(desktop->Prompts(), std::vector<std::string>{});
  EXPECT_TRUE(Tool("picture")->isEnabled());
  const std::string cut = std::string(500, 'n') + "...... (data is truncated)";
  struct ShownCase {
    int row, column;
    std::string shown;
  };
  // The two text columns have different limits but the same cut: name is whole at 4000 and cut at
  // 6000, memo is whole at 200 and cut at 600, and both cuts keep 500 characters before the
  // notice.
  const ShownCase cases[] = {
      {0, 1, std::string(4000, 'a')},  // ordinary text up to 5000: as it is
      {1, 1, std::string(500, 'b') + "...... (data is truncated)"},
      {0, 2, std::string(200, 'm')},  // a short memo is shown whole
      {1, 2, cut},
      {0, 3, ""},  // an empty binary is no long value
      {1, 3, "Data is LongVarBinary"},
  };
  for (const ShownCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + "_" + std::to_string(c.column));
    EXPECT_EQ(Cell(c.row, c.column), c.shown);
  }
  std::shared_ptr<ado::Recordset> rs = main().DataGridQuery->DataSource();
  // The statement orders by id, so one step from the first record reaches id 2. Field numbers
  // start at 0: 2 is memo and 3 is pic.
  rs->MoveFirst();
  rs->MoveNext();
  EXPECT_EQ(vb::CStr(rs->Fields(vb::Variant(int32_t{2})).Value()), std::string(600, 'n'));
  EXPECT_EQ(rs->Fields(vb::Variant(int32_t{3})).Value().bytes(), (vb::Bytes{1, 2}));
  // Puts the cursor back on the first record; the checks above left it on id 2.
  rs->MoveFirst();

  // Save Result through its dialog, as a delimited text file.
  const std::string file = folder() + "saved.txt";
  // Registered before the menu is triggered, because a modal dialog holds up the trigger until
  // something answers it.
  testing::OnNextModal([file](QWidget* modal) {
    auto* tabs = modal->findChild<QTabWidget*>("SSTab1");
    // Finds the tab by its caption, so the test does not depend on the order of the tabs.
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->tabText(i) == "TEXT(Free)") tabs->setCurrentIndex(i);
    modal->findChild<QLineEdit*>("TxtTextFName")->setText(QString::fromStdString(file));
    modal->findChild<QPushButton*>("OKButton")->click();
  });
  MenuItem("mnuSaveRes")->trigger();
  EXPECT_EQ(desktop->Prompts(), std::vector<std::string>{});
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  // This also catches a file that was not written: its text would be empty, and the check after
  // this one alone would pass.
  EXPECT_NE(text.str().find(std::string(600, 'n')), std::string::npos);
  EXPECT_EQ(text.str().find("data is truncated"), std::string::npos);
}

// Texts are cut at characters, not bytes.
TEST_F(MainResults, LongTextsCutAtCharacters) {
  // In UTF-8 "é" takes two bytes. Row 1 has 500 characters in 1000 bytes and must stay whole; a
  // limit counted in bytes would cut it after 250.
  AddLiteAlias({"create table wide (id integer primary key, memo longtext)",
                "insert into wide values (1, replace(printf('%.500c', 'x'), 'x', 'é'))",
                "insert into wide values (2, replace(printf('%.600c', 'x'), 'x', 'é'))",
                "insert into wide values (3, replace(printf('%.3000c', 'x'), 'x', 'é'))"},
               "wide");
  Run("SELECT * FROM [wide].wide ORDER BY id");
  std::string e500;
  for (int i = 0; i < 500; ++i) e500 += "é";
  EXPECT_EQ(Cell(0, 1), e500);
  EXPECT_EQ(Cell(1, 1), e500 + "...... (data is truncated)");
  EXPECT_EQ(Cell(2, 1), e500 + "...... (data is truncated)");
}

// The view command reads the record under the current cell, also after
// the view was sorted.
TEST_F(MainResults, ViewCommandShowsTheWholeValue) {
  AddLongValues();
  Run("SELECT * FROM [longs].longs ORDER BY id");
  SelectCell(1, 2);
  main().ShowCellPicture();
  EXPECT_EQ(LongTextShown(), std::string(600, 'n'));
  SelectCell(0, 2);
  main().ShowCellPicture();
  EXPECT_EQ(LongTextShown(), std::string(200, 'm'));
  QApplication::processEvents();
  testing::SaveScreenshot(*frame, "main_long_values");

  std::shared_ptr<ado::Recordset> rs = main().DataGridQuery->DataSource();
  // Sorting the same recordset downwards puts id 2 in grid row 0. Cell (0, 2) gave 200 times "m"
  // before; now it must give 600 times "n", so a lookup by the former row order would fail.
  rs->SetSort("id DESC");
  BindGridToRecordset(main().DataGridQuery, rs);
  EXPECT_EQ(Cell(0, 2), std::string(500, 'n') + "...... (data is truncated)");
  SelectCell(0, 2);
  main().ShowCellPicture();
  EXPECT_EQ(LongTextShown(), std::string(600, 'n'));

  SelectCell(0, 0);
  main().ShowCellPicture();
  // The id column holds no long value, so viewing it is an error. The whole list is compared,
  // which also shows that the three views before raised no box.
  EXPECT_EQ(desktop->Prompts(), std::vector<std::string>{"Invalid procedure call or argument"});
}

}  // namespace
}  // namespace ferrydesk
