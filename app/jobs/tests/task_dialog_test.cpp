/*
 * Drives the task dialog on a test repository with a fake clock and checks what it shows, asks and
 * writes. A test adds TASK rows, opens the dialog, sets fields or clicks buttons, then compares
 * the recorded boxes, the widgets and the rows read back from the table. The boxes gather in one
 * shared list, so a test that counts again clears it first, and the answer to a question is set
 * before the click that raises it. The last test needs no dialog and pins the SQL text itself.
 */
#include <algorithm>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "appdb/database.h"
#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/jobs/dlg_task.h"
#include "ferrydesk/jobs/task_rules.h"
#include "ferrydesk/testsupport/screenshot.h"
#include "jobs_fixture.h"

namespace ferrydesk {
namespace {

using testing::At;

// The fixed present of these tests. A WAITING task needs a time after it: 08:00:00 itself is
// refused, 08:02:00 is taken.
const vb::Date kNow = At("2026-06-01 08:00:00");

// None of the three jobs has a task yet, so a chosen job starts in the Submit state unless the
// test adds its TASK row first.
class TaskDialog : public testing::RepositoryFixture {
 protected:
  void SetUp() override {
    RepositoryFixture::SetUp();
    AddBatchJob("Feed", "WRITE feed");
    AddBatchJob("Night's run", "WRITE night");
    AddBatchJob("Spare", "WRITE spare");
  }
  // A dialog prepared by Init on the fake clock and shown.
  std::unique_ptr<DlgTask> Open() {
    // The clock goes in before Init and is passed by address; it belongs to the fixture, which
    // outlives the dialogs of a test body. ASSERT cannot be used here because it needs a function
    // returning void.
    auto d = std::make_unique<DlgTask>();
    d->SetClock(&clock);
    EXPECT_TRUE(d->Init());
    d->show();
    return d;
  }
  // Setting the index runs the dialog's own handling of a change. A name not in the list gives -1,
  // which clears the choice without an error.
  static void Choose(DlgTask& d, const std::string& job) {
    d.JobNameCombo->setCurrentIndex(d.JobNameCombo->findText(QString::fromStdString(job)));
  }
  // An empty status is not in the list, so findText gives -1 and no status is chosen. The asking
  // time passes through the field's input mask, which leaves unfilled places blank.
  static void Fill(DlgTask& d, const std::string& log, const std::string& status, const std::string& asking) {
    d.LogFileText->setText(QString::fromStdString(log));
    d.StatusCombo->setCurrentIndex(d.StatusCombo->findText(QString::fromStdString(status)));
    d.AskingTimeText->setText(QString::fromStdString(asking));
  }
  static void Apply(DlgTask& d) { QTest::mouseClick(d.ApplyCmd, Qt::LeftButton); }
  // A click on the row of the job's task.
  static void ClickRow(DlgTask& d, const std::string& job) {
    QTreeWidgetItem* item = d.TaskItem(job);
    // A failed ASSERT leaves only this helper, not the test that called it; it keeps the null item
    // from being used below.
    ASSERT_NE(item, nullptr) << job;
    // visualItemRect is in the coordinates of the viewport, so the click has to go to the viewport
    // and not to the tree itself.
    const QRect row = d.TaskView->visualItemRect(item);
    QTest::mouseClick(d.TaskView->viewport(), Qt::LeftButton, {}, row.center());
  }
  // Rows as "JOB|STATUS" in the order the tree shows them. Tests that expect two rows sort the
  // result so as not to depend on that order.
  static std::vector<std::string> Listed(const DlgTask& d) {
    std::vector<std::string> items;
    for (int i = 0; i < d.TaskView->topLevelItemCount(); ++i)
      items.push_back(
          (d.TaskView->topLevelItem(i)->text(0) + "|" + d.TaskView->topLevelItem(i)->text(1)).toStdString());
    return items;
  }
  static std::vector<std::string> Statuses(const DlgTask& d) {
    std::vector<std::string> texts;
    for (int i = 0; i < d.StatusCombo->count(); ++i) texts.push_back(d.StatusCombo->itemText(i).toStdString());
    return texts;
  }
  // Every task of the user as "JOB|LOG|STATUS|ASK_TIME".
  std::vector<std::string> Tasks() {
    std::vector<std::string> rows;
    fdk::RecordsetPtr rs = man().SQLRead(
        "SELECT JOB_NAME, LOG_FILE_NAME, STATUS, ASK_TIME FROM [fdk_default_dbalias].TASK WHERE USER_ID=" + User() +
        " ORDER BY JOB_NAME");
    for (; !rs->Eof(); rs->MoveNext()) {
      const vb::Variant& ask = (*rs)["ASK_TIME"];
      const auto* date = ask.get_if<vb::Date>();
      rows.push_back(vb::CStr((*rs)["JOB_NAME"]) + "|" + vb::CStr((*rs)["LOG_FILE_NAME"]) + "|" +
                     vb::CStr((*rs)["STATUS"]) + "|" + (date ? ProcessBatch::TimeText(*date) : vb::CStr(ask)));
    }
    rs->Close();
    return rows;
  }

  testing::FakeClock clock{kNow};
};

TEST_F(TaskDialog, LoadsWithTheDateMaskOfItsLabel) {
  std::unique_ptr<DlgTask> d = Open();
  EXPECT_TRUE(d->formLoaded);
  EXPECT_EQ(d->windowTitle(), "Task Management");
  EXPECT_TRUE(TheProgram().LoadedForms.Exists("dlgTask" + std::to_string(d->InstanceNumber())));
  EXPECT_EQ(d->DateMask(), "mm-dd-yyyy hh:mm:ss");
  EXPECT_EQ(d->AskingTimeText->displayText(), "__-__-____ __:__:__");
  EXPECT_EQ(d->RunTimeText->displayText(), "__-__-____ __:__:__");
  EXPECT_EQ(d->ApplyCmd->text(), "Apply");
  EXPECT_EQ(d->JobNameCombo->count(), 3);
  EXPECT_EQ(d->JobNameCombo->currentIndex(), -1);
  // DONE is not offered here because no finished task is chosen; it joins the list when one is
  // shown.
  EXPECT_EQ(Statuses(*d), (std::vector<std::string>{"WAITING", "INACTIVE"}));
  EXPECT_EQ(d->TaskView->headerItem()->text(0), "JOB_NAME");
  EXPECT_EQ(d->TaskView->headerItem()->text(1), "STATUS");
}

// Init gives up by its return value alone. The dialog is built directly because Open expects Init
// to succeed.
TEST_F(TaskDialog, InitWithoutAUserFails) {
  TheProgram().userID.clear();
  DlgTask d;
  EXPECT_FALSE(d.Init());
  EXPECT_TRUE(desktop->boxes.empty());
}

// One dialog serves all the rows. The first four each fill one field more, starting with no job
// chosen, so each proves that the earlier checks passed. Then month 13 and 30 February fail as
// dates, 08:00:00 fails as equal to now, and a past time is taken once the status is INACTIVE.
TEST_F(TaskDialog, SubmitChecksEachFieldInOrderThenTheAskingTime) {
  std::unique_ptr<DlgTask> d = Open();
  struct Case {
    const char* job;
    const char* log;
    const char* status;
    const char* asking;
    const char* message;  // "" for none
  } const cases[] = {
      {"", "", "", "", "No job name has been selected"},
      {"Feed", "", "", "", "No Log File Name has been entered."},
      {"Feed", "run.log", "", "", "No status has been selected."},
      {"Feed", "run.log", "WAITING", "", "No Asking Time has been entered."},
      {"Feed", "run.log", "WAITING", "13-01-2026 08:00:00", "Error: bad month."},
      {"Feed", "run.log", "WAITING", "02-30-2026 08:00:00", "Error: bad date or time"},
      {"Feed", "run.log", "WAITING", "06-01-2026 08:00:00", "Asking time must be a later time."},
      {"Feed", "run.log", "WAITING", "05-31-2026 23:59:59", "Asking time must be a later time."},
      {"Feed", "run.log", "INACTIVE", "05-31-2026 23:59:59", ""},
  };
  for (const Case& c : cases) {
    desktop->boxes.clear();
    if (*c.job) Choose(*d, c.job);
    Fill(*d, c.log, c.status, c.asking);
    Apply(*d);
    if (*c.message) {
      ASSERT_EQ(desktop->boxes.size(), 1u) << c.message;
      EXPECT_EQ(desktop->boxes[0].prompt, c.message);
      EXPECT_EQ(desktop->boxes[0].title, "Task Management");
      // A refused submit leaves no row. The accepted case has to stay last, since its row would
      // break this check for a case after it.
      EXPECT_TRUE(Tasks().empty()) << c.message;
    } else {
      EXPECT_TRUE(desktop->boxes.empty()) << desktop->Prompts().front();
    }
  }
  EXPECT_EQ(Tasks(), std::vector<std::string>{"Feed|run.log|INACTIVE|2026-05-31 23:59:59"});
  EXPECT_EQ(Listed(*d), std::vector<std::string>{"Feed|INACTIVE"});
  EXPECT_EQ(d->ApplyCmd->text(), "Update");
  EXPECT_TRUE(d->DelTaskCmd->isVisible());
}

// Minutes and seconds are left blank. The wording of the refusal is not pinned, only that one box
// has some text and nothing is written.
TEST_F(TaskDialog, APartialAskingTimeGetsTheParsersOwnText) {
  std::unique_ptr<DlgTask> d = Open();
  Choose(*d, "Feed");
  Fill(*d, "run.log", "WAITING", "06-01-2026 09");
  EXPECT_EQ(d->AskingTimeText->displayText(), "06-01-2026 09:__:__");
  Apply(*d);
  ASSERT_EQ(desktop->boxes.size(), 1u);
  EXPECT_FALSE(desktop->boxes[0].prompt.empty());
  EXPECT_TRUE(Tasks().empty());
}

// An apostrophe can end a SQL string and a question mark can be taken as a parameter marker. Both
// go through a submit and a second dialog's read and must come back with no character doubled or
// lost.
TEST_F(TaskDialog, QuotesInNamesAndFilesAreStoredAsTyped) {
  std::unique_ptr<DlgTask> d = Open();
  Choose(*d, "Night's run");
  EXPECT_EQ(d->ApplyCmd->text(), "Submit");
  Fill(*d, folder() + "it's a ?.log", "WAITING", "06-01-2026 08:02:00");
  Apply(*d);
  EXPECT_TRUE(desktop->boxes.empty());
  EXPECT_EQ(Tasks(), std::vector<std::string>{"Night's run|" + folder() + "it's a ?.log|WAITING|2026-06-01 08:02:00"});
  // Shown again from the row.
  std::unique_ptr<DlgTask> again = Open();
  Choose(*again, "Night's run");
  EXPECT_EQ(again->LogFileText->text().toStdString(), folder() + "it's a ?.log");
  EXPECT_EQ(again->AskingTimeText->text(), "06-01-2026 08:02:00");
  // Kept holds the task as last read or written; Apply compares the fields with it to see whether
  // there is a change.
  EXPECT_EQ(again->Kept().status, "WAITING");
}

TEST_F(TaskDialog, ASecondTaskForAJobIsRefused) {
  std::unique_ptr<DlgTask> first = Open();
  // Both dialogs are opened before the first submit, so the second one's list stays empty and
  // cannot catch the duplicate.
  std::unique_ptr<DlgTask> second = Open();
  for (DlgTask* d : {first.get(), second.get()}) {
    Choose(*d, "Feed");
    Fill(*d, "run.log", "INACTIVE", "06-02-2026 08:00:00");
  }
  // After this click the button reads Update, so the repeated submit below calls SubmitTask
  // directly; another click would take the update path.
  Apply(*first);
  ASSERT_TRUE(desktop->boxes.empty());
  // Listed in its own dialog: the list check refuses.
  EXPECT_FALSE(first->SubmitTask());
  EXPECT_EQ(desktop->Prompts(), std::vector<std::string>{"This job is submitted already."});
  // Past the list check of another dialog: the table's key refuses.
  desktop->boxes.clear();
  Apply(*second);
  ASSERT_EQ(desktop->boxes.size(), 1u);
  // The insert itself fails on the key, and the database's message comes in a box without a title.
  // The dialog stays in its Submit state.
  EXPECT_NE(desktop->boxes[0].prompt.find("UNIQUE"), std::string::npos) << desktop->boxes[0].prompt;
  EXPECT_TRUE(desktop->boxes[0].title.empty());
  EXPECT_EQ(Tasks().size(), 1u);
  EXPECT_EQ(second->ApplyCmd->text(), "Submit");
  EXPECT_TRUE(Listed(*second).empty());
}

TEST_F(TaskDialog, UpdateWritesOnlyAChange) {
  AddTask("Feed", "old.log", "WAITING", At("2026-06-01 09:00:00"));
  auto repository = appdb::Database::Open(folder() + "FDK.mdb");
  // The trigger fires for each updated row even when the new values equal the old ones, so the
  // count also shows an UPDATE that altered nothing.
  repository->ExecuteSqlite("CREATE TABLE task_updates (n INTEGER)");
  repository->ExecuteSqlite(
      "CREATE TRIGGER count_task_updates AFTER UPDATE ON TASK BEGIN INSERT INTO task_updates VALUES (1); END");
  // Counts afresh at each call, and the total is not reset: 0 after an unchanged Apply, 1 after
  // the new log name, still 1 after a repeat, 2 after the new status.
  const auto updates = [&] {
    const auto count = repository->ExecuteSqlite("SELECT COUNT(*) FROM task_updates").rows.at(0).at(0);
    return std::to_string(std::get<int64_t>(count));
  };
  std::unique_ptr<DlgTask> d = Open();
  Choose(*d, "Feed");
  EXPECT_EQ(d->ApplyCmd->text(), "Update");
  EXPECT_EQ(d->AskingTimeText->text(), "06-01-2026 09:00:00");
  Apply(*d);
  EXPECT_EQ(updates(), "0");
  d->LogFileText->setText("new.log");
  Apply(*d);
  EXPECT_EQ(updates(), "1");
  Apply(*d);
  EXPECT_EQ(updates(), "1") << "the written values are the kept ones now";
  d->StatusCombo->setCurrentIndex(d->StatusCombo->findText("INACTIVE"));
  Apply(*d);
  EXPECT_EQ(updates(), "2");
  EXPECT_EQ(Listed(*d), std::vector<std::string>{"Feed|INACTIVE"});
  EXPECT_EQ(Tasks(), std::vector<std::string>{"Feed|new.log|INACTIVE|2026-06-01 09:00:00"});
  EXPECT_TRUE(desktop->boxes.empty());
}

TEST_F(TaskDialog, ADoneTaskOffersDoneAndGoesBackToWaiting) {
  AddTask("Feed", folder() + "done run's.log", "DONE", At("2026-05-31 07:00:00"));
  Write("UPDATE [fdk_default_dbalias].TASK SET RUN_TIME='2026-05-31 07:00:05', TIME_USED=12 WHERE JOB_NAME='Feed'");
  std::unique_ptr<DlgTask> d = Open();
  Choose(*d, "Feed");
  EXPECT_EQ(Statuses(*d), (std::vector<std::string>{"WAITING", "DONE", "INACTIVE"}));
  EXPECT_EQ(d->StatusCombo->currentText(), "DONE");
  EXPECT_EQ(d->RunTimeText->text(), "05-31-2026 07:00:05");
  EXPECT_EQ(d->TimeUsedText->text(), "12");
  EXPECT_TRUE(d->ReadLogCmd->isEnabled());
  testing::SaveScreenshot(*d, "DlgTask");
  QTest::mouseClick(d->ReadLogCmd, Qt::LeftButton);
  EXPECT_EQ(desktop->urls, std::vector<std::string>{folder() + "done run's.log"});

  // Going back to WAITING empties the old run's results in the fields before anything is saved.
  // The old asking time of 31 May is then refused as past, so the task needs a new time to run
  // again.
  d->StatusCombo->setCurrentIndex(d->StatusCombo->findText("WAITING"));
  EXPECT_EQ(d->RunTimeText->displayText(), "__-__-____ __:__:__");
  EXPECT_TRUE(d->TimeUsedText->text().isEmpty());
  Apply(*d);
  EXPECT_EQ(desktop->Prompts(), std::vector<std::string>{"Asking time must be a later time."});
  d->AskingTimeText->setText("06-01-2026 08:05:00");
  Apply(*d);
  EXPECT_EQ(Tasks(), std::vector<std::string>{"Feed|" + folder() + "done run's.log|WAITING|2026-06-01 08:05:00"});
  EXPECT_FALSE(d->ReadLogCmd->isEnabled());
}

TEST_F(TaskDialog, ARunningTaskCanBeNeitherEditedNorDeleted) {
  AddTask("Feed", "run.log", "RUNNING", At("2026-06-01 07:00:00"));
  AddTask("Spare", "spare.log", "INACTIVE", At("2026-06-01 07:00:00"));
  std::unique_ptr<DlgTask> d = Open();
  // Spare is chosen first so that there is a valid choice to fall back to when Feed is refused.
  Choose(*d, "Spare");
  Choose(*d, "Feed");
  EXPECT_EQ(desktop->Prompts(), std::vector<std::string>{"This job is executing. It can't be edited."});
  EXPECT_EQ(d->JobNameCombo->currentText(), "Spare") << "the last chosen job comes back";
  EXPECT_EQ(d->LogFileText->text(), "spare.log");
  // Clicking its row is refused the same way; the list goes back too.
  desktop->boxes.clear();
  // The tree has already moved its current row by the time the dialog refuses, so the dialog must
  // set both the job box and the list back to Spare.
  ClickRow(*d, "Feed");
  EXPECT_EQ(desktop->Prompts(), std::vector<std::string>{"This job is executing. It can't be edited."});
  EXPECT_EQ(d->JobNameCombo->currentText(), "Spare");
  EXPECT_EQ(d->TaskView->currentItem(), d->TaskItem("Spare"));
  // Selected while no job is chosen (the row turned RUNNING behind the
  // dialog): Delete refuses.
  desktop->boxes.clear();
  {
    // The blockers keep the dialog from reacting while the two widgets are set; otherwise it would
    // refuse the RUNNING row at once. They end with this block, before the click on Delete.
    const QSignalBlocker quietList(d->TaskView);
    const QSignalBlocker quietJobs(d->JobNameCombo);
    d->TaskView->setCurrentItem(d->TaskItem("Feed"));
    d->JobNameCombo->setCurrentIndex(-1);
  }
  // With the job box empty, Delete goes by the selected row. It checks the status before it asks,
  // so the refusal is the only box.
  QTest::mouseClick(d->DelTaskCmd, Qt::LeftButton);
  EXPECT_EQ(desktop->Prompts(), std::vector<std::string>{"This job is executing. It can't be deleted."});
  EXPECT_EQ(Tasks().size(), 2u);
}

TEST_F(TaskDialog, RowsThatChangedBehindTheDialogAreReported) {
  AddTask("Feed", "run.log", "WAITING", At("2026-06-01 09:00:00"));
  // Gone has no entry among the jobs the fixture adds, so the job box cannot show it.
  AddTask("Gone", "gone.log", "DONE", At("2026-05-01 09:00:00"));
  std::unique_ptr<DlgTask> d = Open();
  std::vector<std::string> listed = Listed(*d);
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"Feed|WAITING", "Gone|DONE"}));
  // A task whose job was deleted: its row says so, and only it can be
  // deleted then.
  ClickRow(*d, "Gone");
  EXPECT_EQ(
      desktop->Prompts(),
      std::vector<std::string>{"Error! The selected JOB_NAME in the task list is not found in the job name ComboBox "});
  EXPECT_EQ(d->JobNameCombo->currentIndex(), -1);
  desktop->boxes.clear();
  desktop->Answer(vbYes);
  QTest::mouseClick(d->DelTaskCmd, Qt::LeftButton);
  EXPECT_EQ(desktop->Prompts(), std::vector<std::string>{"Delete the task of job Gone?"});
  EXPECT_EQ(OutsideRows("SELECT JOB_NAME FROM TASK ORDER BY JOB_NAME"), std::vector<std::string>{"Feed"});
  EXPECT_EQ(Listed(*d), std::vector<std::string>{"Feed|WAITING"});
  // A row deleted by someone else.
  desktop->boxes.clear();
  Write("DELETE FROM [fdk_default_dbalias].TASK WHERE JOB_NAME='Feed'");
  // The list still shows Feed from the earlier read. Choosing it reads the row again and finds
  // none, which the dialog reports.
  Choose(*d, "Feed");
  EXPECT_EQ(desktop->Prompts(),
            std::vector<std::string>{"The result set for Feed has been externally deleted from the TASK table."});
  // Refresh lists what is there now.
  desktop->boxes.clear();
  QTest::mouseClick(d->RefreshCmd, Qt::LeftButton);
  EXPECT_TRUE(Listed(*d).empty());
  EXPECT_EQ(d->ApplyCmd->text(), "Submit");
  EXPECT_TRUE(desktop->boxes.empty());
}

TEST_F(TaskDialog, DeleteAsksThenRemovesTheRowAndReturnsToSubmit) {
  AddTask("Feed", "run.log", "WAITING", At("2026-06-01 09:00:00"));
  AddTask("Spare", "spare.log", "INACTIVE", At("2026-06-01 09:00:00"));
  std::unique_ptr<DlgTask> d = Open();
  Choose(*d, "Feed");
  desktop->Answer(vbNo);
  QTest::mouseClick(d->DelTaskCmd, Qt::LeftButton);
  ASSERT_EQ(desktop->boxes.size(), 1u);
  EXPECT_EQ(desktop->boxes[0].prompt, "Delete the task of job Feed?");
  EXPECT_EQ(desktop->boxes[0].title, "Task Management");
  EXPECT_EQ(OutsideRows("SELECT JOB_NAME FROM TASK ORDER BY JOB_NAME"), (std::vector<std::string>{"Feed", "Spare"}))
      << "No keeps the task";
  desktop->Answer(vbYes);
  QTest::mouseClick(d->DelTaskCmd, Qt::LeftButton);
  EXPECT_EQ(Tasks(), std::vector<std::string>{"Spare|spare.log|INACTIVE|2026-06-01 09:00:00"});
  EXPECT_EQ(Listed(*d), std::vector<std::string>{"Spare|INACTIVE"});
  EXPECT_EQ(d->ApplyCmd->text(), "Submit");
  EXPECT_FALSE(d->DelTaskCmd->isVisible());
  // When the current row is removed, Qt by itself makes a neighbour current. The dialog must leave
  // none current, or another press of Delete would be aimed at a task the user did not pick.
  EXPECT_EQ(d->TaskView->currentItem(), nullptr) << "no other task is taken for the deleted one";
  // An empty asking-time box still deletes.
  Choose(*d, "Spare");
  d->AskingTimeText->clear();
  desktop->Answer(vbYes);
  QTest::mouseClick(d->DelTaskCmd, Qt::LeftButton);
  EXPECT_TRUE(OutsideRows("SELECT JOB_NAME FROM TASK").empty());
}

// The row the user clicks is the task the fields show and Delete removes,
// whatever the job box showed before.
TEST_F(TaskDialog, AClickedRowIsTheTaskShownAndDeleted) {
  AddBatchJob("batchbad", "EXIT\r\nWRITE never");
  AddBatchJob("val1", "WRITE v");
  AddTask("batchbad", "bad.log", "WAITING", At("2026-06-02 09:00:00"));
  AddTask("val1", "val.log", "INACTIVE", At("2026-06-03 10:00:00"));
  AddTask("Feed", "feed.log", "INACTIVE", At("2026-06-04 11:00:00"));
  std::unique_ptr<DlgTask> d = Open();
  // A different task is shown first, so that fields left over from val1 would be noticed: its log
  // file, asking time and status all differ.
  Choose(*d, "val1");
  ClickRow(*d, "batchbad");
  EXPECT_EQ(d->JobNameCombo->currentText(), "batchbad");
  EXPECT_EQ(d->LogFileText->text(), "bad.log");
  EXPECT_EQ(d->AskingTimeText->text(), "06-02-2026 09:00:00");
  EXPECT_EQ(d->StatusCombo->currentText(), "WAITING");
  EXPECT_EQ(d->ApplyCmd->text(), "Update");
  desktop->Answer(vbYes);
  QTest::mouseClick(d->DelTaskCmd, Qt::LeftButton);
  EXPECT_EQ(desktop->Prompts(), std::vector<std::string>{"Delete the task of job batchbad?"});
  EXPECT_EQ(OutsideRows("SELECT JOB_NAME FROM TASK ORDER BY JOB_NAME"), (std::vector<std::string>{"Feed", "val1"}));
  // By the keyboard too: an arrow key to the other row shows its task.
  ClickRow(*d, "val1");
  // Two rows are left, in an order the test does not assume. If val1 is at index 0 the other row
  // is below it and Down is pressed, otherwise Up.
  const bool valFirst = d->TaskView->indexOfTopLevelItem(d->TaskItem("val1")) == 0;
  QTest::keyClick(d->TaskView, valFirst ? Qt::Key_Down : Qt::Key_Up);
  EXPECT_EQ(d->JobNameCombo->currentText(), "Feed");
  EXPECT_EQ(d->LogFileText->text(), "feed.log");
}

// A failed run shows: the row is marked and carries its notes, the chosen
// task's notes stand in the fields; STATUS stays DONE.
TEST_F(TaskDialog, AFailedTaskShowsItsNotes) {
  AddTask("Feed", folder() + "feed.log", "DONE", At("2026-05-31 07:00:00"));
  AddTask("Spare", folder() + "spare.log", "DONE", At("2026-05-31 07:00:00"));
  const std::string why = "Job Feed ended with EXIT before its last line.";
  Write("UPDATE [fdk_default_dbalias].TASK SET RUN_TIME='2026-05-31 07:00:01', TIME_USED=3, NOTES=" +
        vb::SqlQuote(why) + " WHERE JOB_NAME='Feed'");
  std::unique_ptr<DlgTask> d = Open();
  EXPECT_EQ(d->TaskView->headerItem()->text(2), "NOTES");
  QTreeWidgetItem* feed = d->TaskItem("Feed");
  QTreeWidgetItem* spare = d->TaskItem("Spare");
  ASSERT_TRUE(feed && spare);
  EXPECT_EQ(feed->text(1), "DONE");
  EXPECT_EQ(feed->text(2).toStdString(), why);
  // cacheKey is equal for copies of the same icon and differs for separately made ones. The
  // description below gives the same mark in words to assistive tools.
  EXPECT_NE(feed->icon(0).cacheKey(), spare->icon(0).cacheKey()) << "the failed row is marked";
  EXPECT_EQ(feed->data(0, Qt::AccessibleDescriptionRole).toString(), "last run failed");
  EXPECT_TRUE(spare->text(2).isEmpty());
  EXPECT_TRUE(spare->data(0, Qt::AccessibleDescriptionRole).toString().isEmpty());
  // The key is kept as a number because a refresh may rebuild the rows; the items are looked up
  // again after it.
  const qint64 clean = spare->icon(0).cacheKey();
  ClickRow(*d, "Feed");
  EXPECT_EQ(d->NotesText->toPlainText().toStdString(), why);
  EXPECT_EQ(d->Kept().notes, why);
  testing::SaveScreenshot(*d, "DlgTaskFailed");
  ClickRow(*d, "Spare");
  EXPECT_TRUE(d->NotesText->toPlainText().isEmpty());
  // A later clean run, seen at the next read: the mark goes.
  Write("UPDATE [fdk_default_dbalias].TASK SET NOTES=NULL WHERE JOB_NAME='Feed'");
  // STATUS is DONE before and after, so the mark depends on NOTES alone.
  d->RefreshTasks();
  EXPECT_EQ(d->TaskItem("Feed")->icon(0).cacheKey(), clean);
  EXPECT_TRUE(d->TaskItem("Feed")->text(2).isEmpty());
  EXPECT_EQ(d->TaskView->currentItem(), d->TaskItem("Spare")) << "the shown task stays chosen";
  EXPECT_TRUE(desktop->boxes.empty()) << desktop->Prompts().front();
}

// An update lists the rows as the repository holds them, also those a run
// changed behind the dialog.
TEST_F(TaskDialog, AnUpdateReadsTheListAgain) {
  AddTask("Feed", "run.log", "WAITING", At("2026-06-01 09:00:00"));
  AddTask("Spare", "spare.log", "WAITING", At("2026-06-01 07:00:00"));
  std::unique_ptr<DlgTask> d = Open();
  Choose(*d, "Feed");
  // The open list still says WAITING for Spare. Only Feed is edited in the dialog, so a new status
  // for Spare proves that the whole list was read again.
  Write("UPDATE [fdk_default_dbalias].TASK SET STATUS='DONE', NOTES='it broke' WHERE JOB_NAME='Spare'");
  d->StatusCombo->setCurrentIndex(d->StatusCombo->findText("INACTIVE"));
  Apply(*d);
  std::vector<std::string> listed = Listed(*d);
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"Feed|INACTIVE", "Spare|DONE"}));
  EXPECT_EQ(d->TaskItem("Spare")->text(2), "it broke");
  EXPECT_EQ(d->TaskView->currentItem(), d->TaskItem("Feed"));
  EXPECT_EQ(OutsideRows("SELECT STATUS FROM TASK WHERE JOB_NAME='Feed'"), std::vector<std::string>{"INACTIVE"});
}

TEST_F(TaskDialog, TheLogFileIsChosenFromLogFiles) {
  std::unique_ptr<DlgTask> d = Open();
  Choose(*d, "Feed");
  desktop->ChooseFileAnswer(folder() + "chosen.log");
  QTest::mouseClick(d->SelFileCmd, Qt::LeftButton);
  EXPECT_EQ(d->LogFileText->text().toStdString(), folder() + "chosen.log");
  ASSERT_EQ(desktop->fileRequests.size(), 1u);
  EXPECT_EQ(desktop->fileRequests[0].filter, "(*.log)|*.log");
  desktop->ChooseFileAnswer(std::nullopt);
  QTest::mouseClick(d->SelFileCmd, Qt::LeftButton);
  EXPECT_EQ(d->LogFileText->text().toStdString(), folder() + "chosen.log") << "a cancel changes nothing";
}

// Whole statements are compared, spaces included. Only the apostrophe is changed: a'b? becomes
// 'a''b?', while the backslash and the question mark stay as they are.
TEST(TaskRules, StatementsDoubleQuotesOnceAndTakeNoMarkerFromAValue) {
  const TaskEntry entry{"a'b?", "c:\\x'?.log", "WAITING", ""};
  const vb::Date at = At("2026-06-01 08:02:00");
  EXPECT_EQ(InsertTaskSql(7, entry, at),
            "INSERT INTO [fdk_default_dbalias]. TASK(USER_ID, JOB_NAME, LOG_FILE_NAME, STATUS, ASK_TIME)  VALUES(7, "
            "'a''b?', 'c:\\x''?.log', 'WAITING', '2026-06-01 08:02:00')");
  // The row is found by the job name passed separately, k'ept, and not by the one in the entry,
  // which the UPDATE does not use.
  EXPECT_EQ(UpdateTaskSql(7, "k'ept", entry, at),
            "UPDATE [fdk_default_dbalias]. TASK SET LOG_FILE_NAME='c:\\x''?.log', STATUS='WAITING', "
            "ASK_TIME='2026-06-01 08:02:00' WHERE USER_ID=7 AND JOB_NAME ='k''ept'");
  EXPECT_EQ(DeleteTaskSql(7, "a'b"), "DELETE * FROM [fdk_default_dbalias]. TASK WHERE USER_ID=7 AND JOB_NAME='a''b'");
  // The mask is the text between the brackets without its leading blank.
  EXPECT_EQ(DateMaskOf("Run Time( mm-dd-yyyy hh:mm:ss)"), "mm-dd-yyyy hh:mm:ss");
}

}  // namespace
}  // namespace ferrydesk
