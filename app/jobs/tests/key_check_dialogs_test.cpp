/*
 * Exercises the two key check dialogs, one for unique keys and one for foreign keys that must
 * match a key table, against small SQLite tables with known bad rows. A check reads the table and
 * filter fields, joins them into one text and writes its outcome to the result field. Missing
 * input goes to a modal status window and a failing check to an error box, and both leave the
 * earlier result in place. The dialogs and the column picker exist once each and outlive being
 * closed, so the fixture deletes them after every test.
 */
#include <filesystem>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include "fdtest/fixtures.h"
#include "ferrydesk/foundation/paned_window.h"
#include "ferrydesk/foundation/small_dialogs.h"
#include "ferrydesk/foundation/stretchable.h"
#include "ferrydesk/jobs/dlg_check_key.h"
#include "ferrydesk/jobs/dlg_col_edit2.h"
#include "ferrydesk/jobs/key_checks.h"
#include "ferrydesk/testsupport/modal.h"
#include "ferrydesk/testsupport/screenshot.h"
#include "job_dialogs_fixture.h"

namespace ferrydesk {
namespace {

class KeyCheckDialogs : public testing::JobDialogsFixture {
 protected:
  void SetUp() override {
    JobDialogsFixture::SetUp();
    // kc_dups has key 1 twice, key 2 once and one NULL key. kc_child refers to the parents 1, 2,
    // 7, 8, 9 and 2 again, of which only 1 and 2 exist in kc_parent.
    AddLiteAlias({"create table kc_unique (id integer, name text)",
                  "insert into kc_unique values (1, 'a'), (2, 'b'), (3, 'c')",
                  "create table kc_dups (id integer, name text)",
                  "insert into kc_dups values (1, 'a'), (1, 'b'), (2, 'c'), (NULL, 'd')",
                  "create table kc_parent (id integer primary key)", "insert into kc_parent values (1), (2)",
                  "create table kc_child (line integer, parent integer)",
                  "insert into kc_child values (10, 1), (11, 2), (12, 7), (13, 8), (14, 9), (15, 2)"});
  }
  void TearDown() override {
    // The single instances would carry their texts into the next test, so they go here, before the
    // base class takes the program down.
    delete DlgCheckKey::Existing();
    delete DlgCheckMapping::Existing();
    delete DlgColEdit2::Existing();
    DlgFileName::Unload();
    JobDialogsFixture::TearDown();
  }
  static std::string Result(const KeyCheckDialog& d) { return d.txtResult->toPlainText().toStdString(); }
  static void Check(KeyCheckDialog& d) { QTest::mouseClick(d.CmdCheckKey, Qt::LeftButton); }
  // Clicks Check while the status window is expected; answers its text.
  static std::string StatusOfCheck(KeyCheckDialog& d) {
    // Stays in place when no status window appears, so the comparison in the test fails with a
    // readable text.
    std::string shown = "(no status window)";
    // The status window is modal and holds up the click on Check until it closes, so the hook that
    // reads and closes it has to be set first.
    testing::OnNextModal([&](QWidget* modal) {
      if (auto* label = modal->findChild<QLabel*>("Message")) shown = label->text().toStdString();
      QTest::mouseClick(modal->findChild<QPushButton*>("OKButton"), Qt::LeftButton);
    });
    Check(d);
    return shown;
  }
};

TEST_F(KeyCheckDialogs, TableTextTakesATrimmedFilterOnlyWhenItHoldsMore) {
  struct Case {
    const char* table;
    const char* filter;
    const char* text;
  } const cases[] = {{" [lite].t(id) ", "", "[lite].t(id)"},
                     {"[lite].t(id)", "   ", "[lite].t(id)"},
                     {"[lite].t(id)", " id > 1 ", "[lite].t(id) on id > 1"}};
  for (const Case& c : cases) EXPECT_EQ(KeyCheckText(c.table, c.filter), c.text) << c.filter;
}

TEST_F(KeyCheckDialogs, UniquenessListsDuplicateAndNullKeys) {
  DlgCheckKey& d = DlgCheckKey::Instance();
  EXPECT_EQ(d.windowTitle(), "Ferry Works Check Uniqueness");
  // The dialog registers itself among the program's loaded forms under its class name when it is
  // created.
  EXPECT_TRUE(TheProgram().LoadedForms.Exists("DlgCheckKey"));
  EXPECT_EQ(PanedWindow::GetTagToken(d.Stretchable1, "PaneMin", ""), "480");
  EXPECT_EQ(PanedWindow::GetTagToken(d.txtResult, "PaneMin", ""), "720");
  d.show();
  d.TxtPkTable->setText("[lite].kc_unique(id)");
  d.TxtPkFilter->setText("   ");
  Check(d);
  EXPECT_EQ(Result(d), "Uniqueness check OK");

  d.TxtPkTable->setText("[lite].kc_dups(id)");
  Check(d);
  const std::string failed = Result(d);
  // Searching backwards from position 0 can match only at the start, so this tests the prefix and
  // leaves the listed rows to the checks below.
  EXPECT_EQ(failed.rfind("Uniqueness check failed, the bad records are\n", 0), 0u) << failed;
  // Every listed row follows a line break, so the searches look for the key at the start of a
  // line. NULL is reported although it occurs once, 1 because it occurs twice, and 2 must be
  // absent.
  EXPECT_NE(failed.find("\nNULL"), std::string::npos) << "a NULL key is a bad row: " << failed;
  EXPECT_NE(failed.find("\n1"), std::string::npos) << "the doubled key: " << failed;
  EXPECT_EQ(failed.find("\n2"), std::string::npos) << "the unique key is not listed: " << failed;
  testing::SaveScreenshot(d, "DlgCheckKey");

  // The filter leaves only distinct keys.
  d.TxtPkFilter->setText(" name IN ('a', 'c') ");
  // Only the rows (1, 'a') and (2, 'c') remain; the second 1 and the NULL key are filtered out.
  Check(d);
  EXPECT_EQ(Result(d), "Uniqueness check OK");
  EXPECT_TRUE(desktop->boxes.empty());
}

TEST_F(KeyCheckDialogs, KeyMappingCountsAndListsTheUnmatchedRows) {
  DlgCheckMapping& d = DlgCheckMapping::Instance();
  EXPECT_EQ(d.windowTitle(), "Ferry Works Check Key Mapping");
  d.show();
  d.TxtFkTable->setText("[lite].kc_child(parent)");
  d.TxtPkTable->setText("[lite].kc_parent(id)");
  Check(d);
  // The rows with 7, 8 and 9 have no parent. Header and values are padded to the same width of
  // seven characters, so the trailing blanks belong to the expected text.
  EXPECT_EQ(Result(d),
            "Key mapping check failed, There are 3 bad records as follows\nparent \n7      \n8      \n9      \n");
  testing::SaveScreenshot(d, "DlgCheckMapping");

  // The key table's filter narrows the keys that match.
  d.TxtPkFilter->setText(" id = 1 ");
  // With key 1 alone left, the values 2, 7, 8, 9 and 2 fail. The count is 5 because rows are
  // counted, not distinct values.
  Check(d);
  EXPECT_EQ(Result(d).rfind("Key mapping check failed, There are 5 bad records as follows\n", 0), 0u) << Result(d);

  d.TxtFkTable->setText("[lite].kc_parent(id)");
  // The filter has to go as well: with only id 1 left on the key side, the parent row 2 would fail
  // against its own table.
  d.TxtPkFilter->clear();
  Check(d);
  EXPECT_EQ(Result(d), "Key mapping check OK");
  EXPECT_TRUE(desktop->boxes.empty());
}

TEST_F(KeyCheckDialogs, MissingTablesGoToTheStatusWindowWithoutACheck) {
  DlgCheckKey& key = DlgCheckKey::Instance();
  key.show();
  // An earlier result is put in so the test can see that a refused check does not touch it.
  key.txtResult->setPlainText("earlier");
  key.TxtPkTable->setText("  ");
  EXPECT_EQ(StatusOfCheck(key), " Pk not defined");
  EXPECT_EQ(Result(key), "earlier");

  DlgCheckMapping& mapping = DlgCheckMapping::Instance();
  mapping.show();
  struct Case {
    const char* fk;
    const char* pk;
    const char* message;
  } const cases[] = {{"[lite].kc_child(parent)", "", " Pk not defined"},
                     {"", "[lite].kc_parent(id)", " Fk not defined"},
                     {"", "", " Pk not defined"}};
  // The key table is looked at first, so with both fields empty only the Pk message appears. The
  // leading blank is part of each message.
  for (const Case& c : cases) {
    mapping.TxtFkTable->setText(c.fk);
    mapping.TxtPkTable->setText(c.pk);
    EXPECT_EQ(StatusOfCheck(mapping), c.message) << c.fk << " / " << c.pk;
  }
  EXPECT_TRUE(Result(mapping).empty());
}

TEST_F(KeyCheckDialogs, AFailingCheckKeepsTheOldResult) {
  DlgCheckKey& d = DlgCheckKey::Instance();
  d.show();
  d.TxtPkTable->setText("[lite].kc_unique(id)");
  Check(d);
  ASSERT_EQ(Result(d), "Uniqueness check OK");
  // The table does not exist, so the check ends in an error box. The result of the last completed
  // check stays, which means the field may describe an earlier table.
  d.TxtPkTable->setText("[lite].no_such_table(id)");
  Check(d);
  EXPECT_EQ(Result(d), "Uniqueness check OK");
  ASSERT_EQ(desktop->boxes.size(), 1u);
  // The wording comes from below the dialog, so the test asks only for some text.
  EXPECT_FALSE(desktop->boxes[0].prompt.empty());
  EXPECT_TRUE(desktop->boxes[0].title.empty()) << "the program's own title";
}

TEST_F(KeyCheckDialogs, SaveResultWritesTheWholeTextOnlyWhenConfirmed) {
  DlgCheckKey& d = DlgCheckKey::Instance();
  d.show();
  d.txtResult->setPlainText("line one\nline two");
  const std::string file = folder() + "check result.txt";
  const auto save = [&](bool confirm) {
    // The file chooser is modal, so its answer is prepared before the click that opens it. The
    // same path is typed both times, and only the button decides whether a file is written.
    testing::OnNextModal([&](QWidget* modal) {
      auto* chooser = qobject_cast<DlgFileName*>(modal);
      ASSERT_NE(chooser, nullptr);
      chooser->Text1->setText(QString::fromStdString(file));
      QTest::mouseClick(modal->findChild<QPushButton*>(confirm ? "OKButton" : "CancelButton"), Qt::LeftButton);
    });
    QTest::mouseClick(d.CmdSavaKeyTask, Qt::LeftButton);
  };
  // Cancelling goes first, while the file cannot exist yet in the fresh folder; after a save its
  // absence would prove nothing.
  save(false);
  EXPECT_FALSE(std::filesystem::exists(file));
  save(true);
  ASSERT_TRUE(std::filesystem::exists(file));
  // The field holds plain line feeds and the file gets CR LF. Only the start is compared, which
  // leaves room for a line end after the last line.
  EXPECT_EQ(fdtest::ReadFile(file).rfind("line one\r\nline two", 0), 0u);
}

TEST_F(KeyCheckDialogs, ExitHidesTheOneInstanceWithItsTexts) {
  for (KeyCheckDialog* d :
       std::initializer_list<KeyCheckDialog*>{&DlgCheckKey::Instance(), &DlgCheckMapping::Instance()}) {
    d->show();
    d->TxtPkTable->setText("[lite].kc_unique(id)");
    d->txtResult->setPlainText("kept");
    // Checking the box opens the column picker, a single window that both dialogs share, so each
    // dialog has to hide it again when it closes.
    d->EditorOn->setChecked(true);
    ASSERT_NE(DlgColEdit2::Existing(), nullptr);
    EXPECT_TRUE(DlgColEdit2::Existing()->isVisible());
    QTest::mouseClick(d->OKButton, Qt::LeftButton);
    EXPECT_FALSE(d->isVisible());
    EXPECT_FALSE(DlgColEdit2::Existing()->isVisible());
  }
  // Closing only hides: Instance() answers the same object afterwards, with the table and the
  // result still in its fields.
  EXPECT_EQ(&DlgCheckKey::Instance(), DlgCheckKey::Existing());
  EXPECT_EQ(DlgCheckKey::Instance().TxtPkTable->text(), "[lite].kc_unique(id)");
  EXPECT_EQ(DlgCheckMapping::Instance().txtResult->toPlainText(), "kept");
}

TEST_F(KeyCheckDialogs, ThePickerOffersBothTablesOfTheMappingWithNeitherChosen) {
  DlgCheckMapping& d = DlgCheckMapping::Instance();
  d.show();
  d.EditorOn->setChecked(true);
  DlgColEdit2* picker = DlgColEdit2::Existing();
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->Option1->text(), "FK Table");
  EXPECT_EQ(picker->Option2->text(), "PK Table");
  // With two tables to fill, the picker starts with no choice, so the user has to say which field
  // a pick is for.
  EXPECT_FALSE(picker->Option1->isChecked());
  EXPECT_FALSE(picker->Option2->isChecked());
  PickedColumns pick{"lite", "kc_child", {"*parent", "line"}};
  // The target is matched by the caption of the picker's option. The pick becomes a spec with the
  // alias in brackets and the columns in the order given, the star in front of parent included.
  for (const char* target : {"FK Table", "PK Table", ""}) d.ApplyPick(pick, target);
  EXPECT_EQ(d.TxtFkTable->text(), "[lite].kc_child(*parent, line)");
  EXPECT_EQ(d.TxtPkTable->text(), "[lite].kc_child(*parent, line)");
}

}  // namespace
}  // namespace ferrydesk
