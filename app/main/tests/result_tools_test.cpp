// The toolbar and the result tools on results the main window ran itself,
// on a started program over the example database.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAction>
#include <QPlainTextEdit>

#include "ado/recordset.h"
#include "ferrydesk/foundation/data_grid.h"
#include "ferrydesk/foundation/program.h"
#include "main_window_fixture.h"

namespace ferrydesk {
namespace {

class ResultTools : public testing::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    ASSERT_TRUE(Start());
    TheProgram().Man().AddDbAlias("lab", LabPath());
  }
  std::string Cell(int row, int column) {
    RecordsetModel* model = main().DataGridQuery->Model();
    return model ? model->data(model->index(row, column)).toString().toStdString() : std::string("<no grid>");
  }
};

TEST_F(ResultTools, ToolbarRunsAndClearsTheQuery) {
  main().txtQuery->setPlainText("SELECT * FROM [lab].CUSTOMER");
  main().Toolbar1_ButtonClick("exe_qry");
  EXPECT_EQ(Panel("RowCount"), "Record Count: 4");
  EXPECT_FALSE(main().DataGridQuery->isHidden());
  main().Toolbar1_ButtonClick("New_Qry");
  EXPECT_FALSE(main().txtQuery->toPlainText().isEmpty());
  main().Toolbar1_ButtonClick("new_qry");
  EXPECT_TRUE(main().txtQuery->toPlainText().isEmpty());
  EXPECT_EQ(desktop->Prompts(), std::vector<std::string>{});
}

// A text result hides the grid: filter and sort leave the former rows alone
// and open nothing.
TEST_F(ResultTools, FilterAndSortDoNothingOverATextResult) {
  main().txtQuery->setPlainText("SELECT * FROM [lab].CUSTOMER");
  main().Toolbar1_ButtonClick("exe_qry");
  main().txtQuery->setPlainText("UPDATE [lab].CUSTOMER SET CITY = CITY WHERE 1 = 0");
  main().Toolbar1_ButtonClick("exe_qry");
  ASSERT_TRUE(main().DataGridQuery->isHidden());
  for (const char* key : {"filterR", "sortR"}) main().Toolbar1_ButtonClick(key);
  ASSERT_NE(main().DataGridQuery->DataSource(), nullptr);
  EXPECT_EQ(main().DataGridQuery->DataSource()->RecordCount(), 4);
  EXPECT_EQ(main().DataGridQuery->DataSource()->Sort(), "");
  EXPECT_EQ(desktop->Prompts(), std::vector<std::string>{});
}

}  // namespace
}  // namespace ferrydesk
