/*
 * Drives the batch job dialog through its widgets and checks the rows left in BATCH_JOB and the
 * message boxes shown. Tests open the dialog with Init, fill it with Type and press Save, then
 * read the table back through Batches. The fixture's desktop stands in for the user: it records
 * prompts and gives the answers set beforehand, so an answer must be set before the click that
 * needs it.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>

#include <gtest/gtest.h>

#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/jobs/batch_job.h"
#include "ferrydesk/jobs/dlg_batch_job.h"
#include "ferrydesk/testsupport/screenshot.h"
#include "job_dialogs_fixture.h"

namespace ferrydesk {
namespace {

class BatchJobDialog : public testing::JobDialogsFixture {
 protected:
  void SetUp() override {
    JobDialogsFixture::SetUp();
    // Feed belongs to user 7, for whom the tests open the dialog. The second job is user 8's: it
    // must not be listed for user 7, nor block its name for that user.
    Repository(
        "INSERT INTO DATA_TRANS_JOB (USER_ID, JOB_NAME, JOB_TYPE, SOURCE_TABLE, SOURCE_FIELDS, TARGET_TABLE, "
        "TARGET_FIELDS) VALUES (7, 'Feed', 'TRANSFER_DATA', '[lite].a', 'id', '[lite].b', 'id'), "
        "(8, 'Other user''s', 'TRANSFER_DATA', '[lite].a', 'id', '[lite].b', 'id')");
  }
  std::vector<std::string> Batches() const {
    return Rows("SELECT USER_ID, JOB_NAME, JOB_TYPE, JOB_DEF FROM BATCH_JOB ORDER BY JOB_NAME");
  }
  static void Type(DlgBatchJob& d, const std::string& name, const std::string& definition) {
    d.jobNameTxt->setText(QString::fromStdString(name));
    d.JobDefTxt->setPlainText(QString::fromStdString(definition));
  }
  static void Save(DlgBatchJob& d) { QTest::mouseClick(d.SaveCmd, Qt::LeftButton); }
  // Finds a keyword button by its caption, so tests do not depend on its index; null when no
  // button has it.
  static QPushButton* Word(DlgBatchJob& d, const char* caption) {
    for (QPushButton* button : d.KWordCmd)
      if (button->text() == caption) return button;
    return nullptr;
  }
};

TEST_F(BatchJobDialog, LoadsWithOnlyTheTwoWorkingKeywords) {
  DlgBatchJob d;
  EXPECT_TRUE(d.formLoaded);
  EXPECT_EQ(d.windowTitle(), "Batch Job Definition");
  EXPECT_TRUE(TheProgram().LoadedForms.Exists("DlgBatchJob" + std::to_string(d.InstanceNumber())));
  // An assertion that ends the test, since element 5 is read below.
  ASSERT_EQ(d.KWordCmd.size(), 14u);
  std::vector<std::string> enabled;
  for (size_t i = 0; i < d.KWordCmd.size(); ++i) {
    EXPECT_EQ(d.KWordCmd[i]->objectName(), "KWordCmd");
    EXPECT_EQ(d.KWordCmd[i]->property("index").toInt(), static_cast<int>(i));
    if (d.KWordCmd[i]->isEnabled()) enabled.push_back(d.KWordCmd[i]->text().toStdString());
  }
  EXPECT_EQ(enabled, (std::vector<std::string>{"DOJOB", "WRITE"}));
  EXPECT_EQ(d.KWordCmd[5]->text(), "STATUS()");
  ASSERT_TRUE(d.Init("7", ""));
  EXPECT_EQ(d.Mode(), "NEW");
  // A new job starts with an empty name and mode NEW, and the combo box offers the one job seeded
  // for user 7.
  ASSERT_EQ(d.JobNameCmb->count(), 1) << "only the user's own jobs";
  EXPECT_EQ(d.JobNameCmb->itemText(0), "Feed");
  d.show();
  d.jobNameTxt->setText("Nightly");
  d.JobDefTxt->setPlainText("DOJOB Feed\nWRITE done");
  testing::SaveScreenshot(d, "DlgBatchJob");
}

TEST_F(BatchJobDialog, KeywordsAndJobNamesTypeAtTheCaretOverASelection) {
  DlgBatchJob d;
  ASSERT_TRUE(d.Init("7", ""));
  d.show();
  d.JobDefTxt->setPlainText("first\nREPLACE ME\nlast");
  QTextCursor cursor = d.JobDefTxt->textCursor();
  // Position 6 is just behind "first" and its line break; 16 is the end of the ten characters of
  // "REPLACE ME".
  cursor.setPosition(6);
  cursor.setPosition(16, QTextCursor::KeepAnchor);
  d.JobDefTxt->setTextCursor(cursor);
  QTest::mouseClick(Word(d, "DOJOB"), Qt::LeftButton);
  EXPECT_EQ(d.JobDefTxt->toPlainText(), "first\nDOJOB\nlast") << "nothing added beside the word";
  // The dialog puts no space behind a keyword, so the test types one before it picks the job name.
  QTest::keyClick(d.JobDefTxt, Qt::Key_Space);
  // Qt sends activated only when a user picks an entry, not when code sets the index, so the test
  // emits it itself.
  emit d.JobNameCmb->activated(0);
  QTest::mouseClick(Word(d, "WRITE"), Qt::LeftButton);
  EXPECT_EQ(d.JobDefTxt->toPlainText(), "first\nDOJOB FeedWRITE\nlast");
  // Six characters for the first line with its break, then fifteen for "DOJOB FeedWRITE", make 21.
  EXPECT_EQ(d.JobDefTxt->textCursor().position(), 21) << "the caret ends behind what was typed";
  QTest::mouseClick(d.AddJNameCmd, Qt::LeftButton);
  EXPECT_EQ(d.JobDefTxt->toPlainText(), "first\nDOJOB FeedWRITE\nlast") << "\">\" does nothing";
}

TEST_F(BatchJobDialog, SavesTrimmedBlanksKeepsLineBreaksAndQuotesRoundTrip) {
  // Blanks stand outside the outer line breaks. Trimming takes the blanks but must leave the
  // breaks, which are stored as \r\n and shown again as \n.
  const std::string script = "  \nDOJOB Feed\nWRITE 'it''s \"done\"?'\n  ";
  {
    DlgBatchJob d;
    ASSERT_TRUE(d.Init("7", ""));
    Type(d, "  Nightly ", script);
    Save(d);
  }
  EXPECT_EQ(Batches(), (std::vector<std::string>{"7|Nightly|JOB_BATCH|\r\nDOJOB Feed\r\nWRITE 'it''s \"done\"?'\r\n"}));
  DlgBatchJob again;
  // Opened in lower case, the name must still find the stored "Nightly".
  ASSERT_TRUE(again.Init("7", "nightly"));
  EXPECT_EQ(again.Mode(), "OLD");
  EXPECT_EQ(again.JobDefTxt->toPlainText().toStdString(), "\nDOJOB Feed\nWRITE 'it''s \"done\"?'\n");
  EXPECT_TRUE(desktop->boxes.empty());
}

TEST_F(BatchJobDialog, SaveUpdatesRenamesOrRefusesByName) {
  Repository(
      "INSERT INTO BATCH_JOB (USER_ID, JOB_NAME, JOB_TYPE, JOB_DEF) VALUES (7, 'Nightly', 'JOB_BATCH', 'WRITE a')");
  // The cases share one table, and each starts from the rows the earlier ones left. A name that
  // differs only in case updates the row without a question and keeps the stored spelling. A
  // different name asks first: No stores nothing, Yes adds a second job beside the old one. "FEED"
  // is refused although BATCH_JOB has no such row, because the seeded transfer job of the same
  // user holds that name.
  struct Case {
    const char* opened;
    const char* typedName;
    const char* definition;
    int answer;  // 0: no question expected
    const char* message;
    // The table expected afterwards; an empty list means unchanged since the last case that gave
    // one.
    std::vector<std::string> rows;
  } const cases[] = {
      {"Nightly", "NIGHTLY", "WRITE b", 0, "", {"7|Nightly|JOB_BATCH|WRITE b"}},
      {"Nightly", "Weekly", "WRITE c", vbNo, "", {"7|Nightly|JOB_BATCH|WRITE b"}},
      {"Nightly", "Weekly", "WRITE c", vbYes, "", {"7|Nightly|JOB_BATCH|WRITE b", "7|Weekly|JOB_BATCH|WRITE c"}},
      {"", "weekly", "WRITE d", 0, "This job name is used already. CHoose another.", {}},
      {"", "FEED", "WRITE d", 0, "This job name is used already. CHoose another.", {}},
      {"Nightly", "Feed", "WRITE d", vbYes, "This job name is used already. CHoose another.", {}},
      {"",
       "Other user's",
       "WRITE e",
       0,
       "",
       {"7|Nightly|JOB_BATCH|WRITE b", "7|Other user's|JOB_BATCH|WRITE e", "7|Weekly|JOB_BATCH|WRITE c"}},
      {"", "Blank", "    ", 0, "Job fefinition is missing.", {}},
      {"", "   ", "WRITE f", 0, "Job name is missing", {}},
  };
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    desktop->boxes.clear();
    DlgBatchJob d;
    ASSERT_TRUE(d.Init("7", c.opened));
    Type(d, c.typedName, c.definition);
    if (c.answer) desktop->Answer(c.answer);
    Save(d);
    std::vector<std::string> prompts = desktop->Prompts();
    if (c.answer) {
      ASSERT_FALSE(prompts.empty()) << c.typedName;
      EXPECT_EQ(prompts.front(), "You have changed jobname. DO you want to save it as new job?");
      // With the question taken off, what remains must be the refusal alone, or nothing.
      prompts.erase(prompts.begin());
    }
    if (*c.message) EXPECT_EQ(prompts, std::vector<std::string>{c.message}) << c.typedName;
    else EXPECT_TRUE(prompts.empty()) << c.typedName;
    if (!c.rows.empty()) expected = c.rows;
    EXPECT_EQ(Batches(), expected) << c.opened << " -> " << c.typedName;
  }
}

// The dialog still treats the job as new after the first save, so the second meets its own row and
// is refused, leaving one row.
TEST_F(BatchJobDialog, ASecondSaveOfANewJobIsRefused) {
  DlgBatchJob d;
  ASSERT_TRUE(d.Init("7", ""));
  Type(d, "Twice", "WRITE x");
  Save(d);
  Save(d);
  EXPECT_EQ(desktop->Prompts(), std::vector<std::string>{"This job name is used already. CHoose another."});
  EXPECT_EQ(Batches().size(), 1u);
}

TEST_F(BatchJobDialog, InitWithoutAUserAsksForRegistrationAndFails) {
  TheProgram().userID.clear();
  // Either answer must lead to the same end: one box, and Init returning false.
  for (int answer : {vbNo, vbYes}) {
    desktop->boxes.clear();
    DlgBatchJob d;
    desktop->Answer(answer);
    EXPECT_FALSE(d.Init("", ""));
    ASSERT_EQ(desktop->boxes.size(), 1u);
    EXPECT_EQ(desktop->boxes[0].prompt,
              "As a user with no FDK database registration, you can define a \r\n"
              "temperary job and execute it, but you can neither save your job \r\n"
              "nor submit your job for later execusion. It is recommended that \r\n"
              "you should do FDK database registration now.");
  }
}

TEST_F(BatchJobDialog, AFailingSaveShowsTheRepositoryErrorAndKeepsTheTexts) {
  // The trigger makes SQLite abort the insert with a known text, so the error arises in the
  // repository and can be recognised in the box.
  Repository(
      "CREATE TRIGGER refuse_batch BEFORE INSERT ON BATCH_JOB BEGIN SELECT RAISE(ABORT, 'batch rows refused'); END");
  DlgBatchJob d;
  ASSERT_TRUE(d.Init("7", ""));
  Type(d, "Refused", "WRITE x");
  Save(d);
  ASSERT_EQ(desktop->boxes.size(), 1u);
  EXPECT_NE(desktop->boxes[0].prompt.find("batch rows refused"), std::string::npos) << desktop->boxes[0].prompt;
  // The texts must survive the failure, so that the user can save again without typing them anew.
  EXPECT_EQ(d.jobNameTxt->text(), "Refused");
  EXPECT_EQ(d.JobDefTxt->toPlainText(), "WRITE x");
}

}  // namespace
}  // namespace ferrydesk
