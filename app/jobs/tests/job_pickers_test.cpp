/*
 * Runs the dialogs that delete a job or pick one to edit or load, over jobs of two users in two
 * tables. Init has to come first: it loads the user's jobs into the combo box and answers false,
 * with a message, when there are none. The typed name is then looked up in that loaded list, which
 * supplies the table for the statement. The picker leaves its outcome in public fields for the
 * caller to read once it closes.
 */
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "ado/recordset.h"
#include "ferrydesk/jobs/dlg_delete_job.h"
#include "ferrydesk/jobs/dlg_get_job_item.h"
#include "ferrydesk/testsupport/screenshot.h"
#include "job_dialogs_fixture.h"

namespace ferrydesk {
namespace {

class JobPickers : public testing::JobDialogsFixture {
 protected:
  // User 7 gets three jobs, two of them with a quote in the name and one with an empty type, and
  // user 8 gets one that must not appear. The validation rule takes its JOB_ID from the stored
  // job, because that number is assigned by the database.
  void AddJobs() {
    Repository(
        "INSERT INTO DATA_TRANS_JOB (USER_ID, JOB_NAME, JOB_TYPE, SOURCE_TABLE, SOURCE_FIELDS, TARGET_TABLE, "
        "TARGET_FIELDS) VALUES (7, 'move it', 'TRANSFER_DATA', 's', 'a', 't', 'a'), "
        "(7, 'kind''less', '', 's', 'a', 't', 'a'), (8, 'not mine', 'COMPARE_DATA', 's', 'a', 't', 'a')");
    Repository(
        "INSERT INTO VALIDATION_JOB (USER_ID, JOB_NAME, JOB_TYPE, TABLE_NAME, KEY_FIELDS) "
        "VALUES (7, 'O''Hara', 'VALIDATION', 't', 'k')");
    Repository(
        "INSERT INTO VALIDATION_RULE (JOB_ID, RULE_NO, RULE, ERROR_MESSAGE) "
        "SELECT JOB_ID, 1, 'x > 0', 'x' FROM VALIDATION_JOB");
  }
  // Sorted, so the tests do not depend on the order in which the tables are read.
  static std::vector<std::string> Listed(QComboBox* combo) {
    std::vector<std::string> names;
    for (int i = 0; i < combo->count(); ++i) names.push_back(combo->itemText(i).toStdString());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(JobPickers, NoJobsNoDialog) {
  struct Case {
    std::string userId, condition;
  };
  // The last case has no user id at all, which must count as having no jobs and not end in a
  // broken statement.
  for (const Case& c : {Case{"7", ""}, Case{"7", " LIKE '%_DATA'"}, Case{"", ""}}) {
    // Prompts pile up on the desktop, so they are cleared to compare each round alone.
    desktop->boxes.clear();
    DlgDeleteJob remove;
    EXPECT_FALSE(remove.Init(c.userId));
    DlgGetJobItem pick;
    EXPECT_FALSE(pick.Init(c.userId, c.condition));
    EXPECT_EQ(desktop->Prompts(), (std::vector<std::string>{"No Job to delete.", "No Job to edit."}));
  }
}

TEST_F(JobPickers, DeleteRemovesTheRowAndTheEntry) {
  AddJobs();
  DlgDeleteJob dialog;
  ASSERT_TRUE(dialog.Init("7"));
  EXPECT_EQ(dialog.windowTitle(), "Delete Job");
  EXPECT_EQ(Listed(dialog.ObjectCmb), (std::vector<std::string>{"O'Hara", "kind'less", "move it"}));
  dialog.show();
  testing::SaveScreenshot(dialog, "DlgDeleteJob");

  // The first name differs in case from the stored O'Hara and is still found and deleted. Both
  // names hold a quote, which the statement has to double.
  for (const char* typed : {"o'hara", "kind'less"}) {
    dialog.ObjectCmb->setEditText(typed);
    QTest::mouseClick(dialog.DeleteCmd, Qt::LeftButton);
  }
  EXPECT_EQ(Listed(dialog.ObjectCmb), std::vector<std::string>{"move it"});
  EXPECT_FALSE(dialog.Jobs().TableOf("O'Hara"));
  EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open";
  EXPECT_EQ(Rows("SELECT JOB_NAME FROM VALIDATION_JOB"), std::vector<std::string>{});
  // User id and name are joined into one column, so "8not mine" shows that the other user's row
  // survived.
  EXPECT_EQ(Rows("SELECT USER_ID || JOB_NAME FROM DATA_TRANS_JOB ORDER BY 1"),
            (std::vector<std::string>{"7move it", "8not mine"}));
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM VALIDATION_RULE"), std::vector<std::string>{"1"}) << "rule rows stay";
  EXPECT_TRUE(desktop->Prompts().empty());

  // The deleted name again: an error box, nothing else changes.
  dialog.ObjectCmb->setEditText("O'Hara");
  QTest::mouseClick(dialog.DeleteCmd, Qt::LeftButton);
  ASSERT_EQ(desktop->boxes.size(), 1u);
  // The entry has left the list, so the name no longer leads to a table. The two remaining rows
  // below show that no delete ran.
  EXPECT_EQ(desktop->boxes[0].prompt, "Invalid procedure call or argument");
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM DATA_TRANS_JOB"), std::vector<std::string>{"2"});
}

TEST_F(JobPickers, PickAJob) {
  AddJobs();
  DlgGetJobItem all;
  ASSERT_TRUE(all.Init("7", ""));
  // The title and label depend on the condition: without one the dialog edits any job, with one it
  // loads a job of a matching type.
  EXPECT_EQ(all.windowTitle(), "Edit Job");
  EXPECT_EQ(all.ObjectLbl->text(), "choose Job to edit");
  EXPECT_EQ(Listed(all.ObjectCmb), (std::vector<std::string>{"O'Hara", "kind'less", "move it"}));
  all.show();
  // Blanks around the typed name are trimmed, and JobName holds the trimmed form.
  all.ObjectCmb->setEditText("  O'Hara ");
  QTest::mouseClick(all.OkCmd, Qt::LeftButton);
  EXPECT_TRUE(all.Ok);
  EXPECT_FALSE(all.isVisible());
  EXPECT_EQ(all.JobName, "O'Hara");
  EXPECT_EQ(all.JobTable, "VALIDATION_JOB");
  EXPECT_EQ(all.JobStatement, "SELECT * FROM VALIDATION_JOB WHERE USER_ID=7 AND JOB_NAME='O''Hara'");
  // The statement finds the job.
  fdk::RecordsetPtr rows = TheProgram().Man().SQLRead("SELECT * FROM [fdk_default_dbalias]." +
                                                      all.JobStatement.substr(std::string("SELECT * FROM ").size()));
  // The picker's statement names the table without an alias, so the repository's alias was put in
  // front of it before reading.
  ASSERT_TRUE(rows);
  EXPECT_FALSE(rows->Eof());
  rows->Close();

  DlgGetJobItem data;
  ASSERT_TRUE(data.Init("7", " LIKE '%_DATA'"));
  EXPECT_EQ(data.windowTitle(), "Load Job");
  EXPECT_EQ(data.ObjectLbl->text(), "choose Job to load");
  EXPECT_EQ(Listed(data.ObjectCmb), std::vector<std::string>{"move it"});
  data.show();
  testing::SaveScreenshot(data, "DlgGetJobItem");

  // A name that is not listed is no job: nothing accepted, the dialog stays.
  for (const char* typed : {"O'Hara", "nothing like it"}) {
    // O'Hara is a real job of this user but not of the filtered type. The loaded list decides, not
    // the repository, and the result fields stay empty.
    data.ObjectCmb->setEditText(typed);
    QTest::mouseClick(data.OkCmd, Qt::LeftButton);
    EXPECT_FALSE(data.Ok) << typed;
    EXPECT_EQ(data.JobTable, "") << typed;
    EXPECT_EQ(data.JobStatement, "") << typed;
    EXPECT_TRUE(data.isVisible()) << typed;
  }
  // An empty name counts as giving up: OK closes the dialog, but the Ok field stays false.
  data.ObjectCmb->setEditText("");
  QTest::mouseClick(data.OkCmd, Qt::LeftButton);
  EXPECT_FALSE(data.Ok);
  EXPECT_FALSE(data.isVisible());

  // Exit accepts nothing even when a listed name has been typed, so callers must test Ok before
  // they use the other fields.
  data.show();
  data.ObjectCmb->setEditText("move it");
  QTest::mouseClick(data.ExitCmd, Qt::LeftButton);
  EXPECT_FALSE(data.Ok);
  EXPECT_EQ(data.JobName, "");
}

}  // namespace
}  // namespace ferrydesk
