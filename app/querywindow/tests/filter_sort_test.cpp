// Filtering and sorting a result shown in a grid, on a real SQLite alias.

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "ado/recordset.h"
#include "ferrydesk/foundation/data_grid.h"
#include "ferrydesk/foundation/rendering.h"
#include "ferrydesk/querywindow/dlg_filter.h"
#include "ferrydesk/querywindow/dlg_sort.h"
#include "ferrydesk/testsupport/modal.h"
#include "ferrydesk/testsupport/program_fixture.h"
#include "ferrydesk/testsupport/screenshot.h"
#include "result_grid.h"
#include "shown_rows.h"

namespace ferrydesk {
namespace {

using testing::OnNextModal;

// Filters and sorts one result of four rows and compares what the grid shows with the recordset
// behind it. The fixture makes the table and shows the select through ResultGrid, which leaves
// grid and result for the tests. FilterGridResult and SortGridResult then work on that same
// recordset. Both run their dialogs modally, so the input is queued with OnNextModal before the
// call. The dialogs keep their text between showings and are therefore unloaded after each test.
class GridResult : public testing::ProgramFixture, protected testing::ResultGrid {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    // Two rows are named "anna" with different dates, so a sort by NAME alone leaves their order
    // open and a second field has to decide it. The dates are text written year first, so
    // comparing them as text also orders them by time.
    AddLiteAlias({"create table fs_staff (NAME text, JOINED text, \"full name\" text)",
                  "insert into fs_staff values ('cleo', '2021-03-01', 'Cleo A'), ('anna', '2023-01-09', 'Anna B'),"
                  " ('bert', '2020-07-15', 'Bert C'), ('anna', '2019-02-02', 'Anna D')"});
    // A fatal failure inside Show would only leave Show; the macro makes SetUp stop as well.
    ASSERT_NO_FATAL_FAILURE(Show("lite:select NAME, JOINED, [full name] from fs_staff"));
  }
  void TearDown() override {
    DlgFilter::Unload();
    DlgSort::Unload();
    ProgramFixture::TearDown();
  }

  std::vector<std::string> Shown(int column) const { return testing::ShownColumn(grid, column); }

  // Shows the filter dialog over the grid with the condition typed in.
  std::optional<int32_t> Filter(const std::string& condition, const char* button = "OKButton") {
    // The condition is typed even when the button is CancelButton, so a cancelled showing still
    // changes the dialog's text. The captures are copies, held by the queued handler.
    OnNextModal([=](QWidget* modal) {
      modal->findChild<QLineEdit*>("Text1")->setText(QString::fromStdString(condition));
      modal->findChild<QPushButton*>(button)->click();
    });
    return FilterGridResult(grid);
  }
};

using FilterResult = GridResult;

TEST_F(FilterResult, AConditionNarrowsTheGridAndEmptyShowsAllAgain) {
  EXPECT_EQ(Filter("NAME = 'anna'"), 2);
  // Filtering keeps the order of the rows: the 2023 row was inserted before the 2019 one.
  EXPECT_EQ(Shown(1), (std::vector<std::string>{"2023-01-09", "2019-02-02"}));
  EXPECT_EQ(result->RecordCount(), 2);
  EXPECT_EQ(grid->DataSource(), result);
  EXPECT_EQ(result->State(), ado::adStateOpen);  // binding it again must not close it

  // A condition of blanks counts as empty and lifts the filter, so all four rows are back.
  EXPECT_EQ(Filter("   "), 4);
  EXPECT_EQ(Shown(0).size(), 4u);
  EXPECT_TRUE(desktop->boxes.empty());
}

TEST_F(FilterResult, ARefusedConditionShowsTheBoxAndChangesNothing) {
  // Two dates, 2021-03-01 and 2023-01-09, lie after the limit.
  ASSERT_EQ(Filter("JOINED > '2020-12-31'"), 2);
  const std::vector<std::string> before = Shown(0);
  EXPECT_EQ(Filter("NAME = = 'x"), std::nullopt);
  ASSERT_EQ(desktop->Prompts(), (std::vector<std::string>{"Invalid condition. Setting filer failed."}));
  // The earlier filter still holds: a count of 4 would mean that the refused condition had cleared
  // it.
  EXPECT_EQ(result->RecordCount(), 2);
  EXPECT_EQ(Shown(0), before);
}

TEST_F(FilterResult, MatchingNothingLeavesAnEmptyGrid) {
  // No match is a valid outcome, so the count is 0 and not an empty optional, which stands for
  // cancelled or refused.
  EXPECT_EQ(Filter("NAME = 'zed'"), 0);
  EXPECT_TRUE(Shown(0).empty());
  EXPECT_TRUE(desktop->boxes.empty());
}

TEST_F(FilterResult, CancelChangesNothingAndTheConditionIsKept) {
  ASSERT_EQ(Filter("NAME = 'bert'"), 1);
  EXPECT_EQ(Filter("NAME = 'cleo'", "CancelButton"), std::nullopt);
  // One row is left because the filter for "bert" still applies, although the dialog's text now
  // says "cleo".
  EXPECT_EQ(result->RecordCount(), 1);

  // The next showing offers the last condition; the frame's close is Cancel.
  std::string offered;
  QStringList columns;
  OnNextModal([&](QWidget* modal) {
    offered = modal->findChild<QLineEdit*>("Text1")->text().toStdString();
    auto* combo = modal->findChild<QComboBox*>("Combo1");
    for (int i = 0; i < combo->count(); ++i) columns << combo->itemText(i);
    testing::SaveScreenshot(*modal, "DlgFilter");
    modal->close();
  });
  EXPECT_EQ(FilterGridResult(grid), std::nullopt);
  // The text offered is the one last typed, even though that showing was cancelled and its
  // condition never applied.
  EXPECT_EQ(offered, "NAME = 'cleo'");
  EXPECT_EQ(columns, (QStringList{"NAME", "JOINED", "full name"}));
  EXPECT_FALSE(DlgFilter::Instance().Confirmed);
}

TEST_F(FilterResult, AddingAFieldAppendsItAfterABlank) {
  DlgFilter& dialog = DlgFilter::Instance();
  EXPECT_TRUE(TheProgram().LoadedForms.Exists("DlgFilter"));
  // isVisibleTo asks whether the control would show if the dialog did, so the dialog need not be
  // on screen.
  EXPECT_TRUE(dialog.ExprEditorOn->isVisibleTo(&dialog));
  // The column is trimmed and put after one blank, even when the text is empty: "" and "NAME" give
  // " NAME", while "x =" and "  JOINED " give "x = JOINED". A blank column adds nothing.
  const struct {
    const char* before;
    const char* column;
    const char* after;
  } cases[] = {
      {"", "NAME", " NAME"},
      {"x =", "  JOINED ", "x = JOINED"},
      {"kept", "   ", "kept"},
  };
  for (const auto& c : cases) {
    dialog.Text1->setText(c.before);
    dialog.Combo1->setEditText(c.column);
    dialog.addColumn->click();
    EXPECT_EQ(dialog.Text1->text().toStdString(), c.after) << c.before << " + " << c.column;
  }
  dialog.cmdClear->click();
  EXPECT_TRUE(dialog.Text1->text().isEmpty());
  DlgFilter::Unload();
  EXPECT_FALSE(TheProgram().LoadedForms.Exists("DlgFilter"));
}

TEST_F(FilterResult, AHiddenGridOrOneWithoutAResultOpensNoDialog) {
  grid->hide();
  EXPECT_EQ(FilterGridResult(grid), std::nullopt);
  EXPECT_FALSE(SortGridResult(grid));
  grid->show();
  // An empty variant takes the result away. The grid is shown again afterwards, so that the
  // missing result is the only reason left to open no dialog.
  BindGridToRecordset(grid, vb::Variant());
  grid->show();
  EXPECT_EQ(FilterGridResult(grid), std::nullopt);
  EXPECT_FALSE(SortGridResult(grid));
  // IsLoaded is asked rather than Instance, to see whether any of the four calls above loaded a
  // dialog without loading one here.
  EXPECT_FALSE(DlgFilter::IsLoaded());
  EXPECT_FALSE(DlgSort::IsLoaded());
}

using SortResult = GridResult;

TEST_F(SortResult, FieldsAddedWithTheirDirectionsOrderTheGrid) {
  // The direction is read when a field is added: NAME goes in bare under Option1, JOINED gets DESC
  // under Option2, which gives "NAME, JOINED DESC".
  OnNextModal([](QWidget* modal) {
    auto* combo = modal->findChild<QComboBox*>("Combo1");
    EXPECT_TRUE(modal->findChild<QRadioButton*>("Option1")->isChecked());
    combo->setCurrentIndex(combo->findText("NAME"));
    modal->findChild<QPushButton*>("addColumn")->click();
    combo->setCurrentIndex(combo->findText("JOINED"));
    modal->findChild<QRadioButton*>("Option2")->setChecked(true);
    modal->findChild<QPushButton*>("addColumn")->click();
    testing::SaveScreenshot(*modal, "DlgSort");
    modal->findChild<QPushButton*>("OKButton")->click();
  });
  ASSERT_TRUE(SortGridResult(grid));
  EXPECT_EQ(DlgSort::Instance().Text1->text().toStdString(), "NAME, JOINED DESC");
  // NAME puts both "anna" rows first, and JOINED descending puts 2023 (Anna B) before 2019 (Anna
  // D).
  EXPECT_EQ(Shown(2), (std::vector<std::string>{"Anna B", "Anna D", "Bert C", "Cleo A"}));
  EXPECT_EQ(result->State(), ado::adStateOpen);
  EXPECT_TRUE(desktop->boxes.empty());

  // Descend was chosen last time; each showing starts from Ascend.
  OnNextModal([](QWidget* modal) {
    EXPECT_TRUE(modal->findChild<QRadioButton*>("Option1")->isChecked());
    modal->findChild<QLineEdit*>("Text1")->clear();
    modal->findChild<QPushButton*>("OKButton")->click();
  });
  ASSERT_TRUE(SortGridResult(grid));
  // An empty clause removes the sort, and the rows return to the order in which they were
  // inserted.
  EXPECT_EQ(Shown(2), (std::vector<std::string>{"Cleo A", "Anna B", "Bert C", "Anna D"}));
}

TEST_F(SortResult, AColumnNameWithABlankIsAddedBareAndRefused) {
  OnNextModal([](QWidget* modal) {
    auto* combo = modal->findChild<QComboBox*>("Combo1");
    combo->setCurrentIndex(combo->findText("full name"));
    modal->findChild<QLineEdit*>("Text1")->clear();
    modal->findChild<QPushButton*>("addColumn")->click();
    modal->findChild<QPushButton*>("OKButton")->click();
  });
  EXPECT_FALSE(SortGridResult(grid));
  // The refused clause stays in the box, and the rows keep their inserted order.
  EXPECT_EQ(DlgSort::Instance().Text1->text().toStdString(), "full name");
  EXPECT_EQ(desktop->Prompts(), (std::vector<std::string>{"Invalid order clause. Setting sort failed."}));
  EXPECT_EQ(Shown(0), (std::vector<std::string>{"cleo", "anna", "bert", "anna"}));
}

TEST_F(SortResult, AddingToABlankClauseReplacesIt) {
  // Text of blanks counts as no clause, so the field replaces it without a comma in front. A blank
  // field name leaves the clause as it is.
  DlgSort& dialog = DlgSort::Instance();
  dialog.Text1->setText("   ");
  dialog.Combo1->setEditText("NAME");
  dialog.addColumn->click();
  EXPECT_EQ(dialog.Text1->text().toStdString(), "NAME");
  dialog.Combo1->setEditText("  ");
  dialog.addColumn->click();
  EXPECT_EQ(dialog.Text1->text().toStdString(), "NAME");
}

}  // namespace
}  // namespace ferrydesk
