// The main window's job and task commands, offscreen on a fresh repository:
// each menu entry and toolbar key opens its dialog, Edit Job and Submit Job
// go through the job picker, and the task dialog moves the next-task
// schedule.

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include "../../copy/tests/copy_fixture.h"
#include "../../jobs/tests/jobs_fixture.h"
#include "ado/connection.h"
#include "ferrydesk/copy/copy_database.h"
#include "ferrydesk/copy/copy_wizard.h"
#include "ferrydesk/copy/dlg_copy_db2.h"
#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/jobs/dlg_batch_job.h"
#include "ferrydesk/jobs/dlg_check_key.h"
#include "ferrydesk/jobs/dlg_data_trans.h"
#include "ferrydesk/jobs/dlg_delete_job.h"
#include "ferrydesk/jobs/dlg_get_job_item.h"
#include "ferrydesk/jobs/dlg_task.h"
#include "ferrydesk/jobs/dlg_validation.h"
#include "ferrydesk/main/form_main.h"
#include "ferrydesk/testsupport/modal.h"
#include "ferrydesk/testsupport/screenshot.h"

namespace ferrydesk {
namespace {

using ProcessBatch::TimeText;
using testing::At;
using testing::Later;
using testing::OnNextModal;

// Start time of the fake clock. Because it is fixed, scheduled and logged times can be compared as
// exact strings; the tasks below ask for 08:01 or 08:02, just after it.
const vb::Date kNow = At("2026-06-01 08:00:00");

// Drives a real main window over the repository that the base fixture prepares. A test adds rows,
// registers answers for the coming modal windows, triggers a command, then looks at the open
// dialogs, the recorded message boxes and the next scheduled task.
class JobCommands : public testing::RepositoryFixture {
 protected:
  // The window is built after the base fixture is ready and gets the fake clock before it is
  // shown, so schedule times count from kNow.
  void SetUp() override {
    RepositoryFixture::SetUp();
    main = std::make_unique<FormMain>();
    main->SetClock(&clock);
    main->show();
  }
  // The key-check dialog has no parent widget, so destroying the main window would not take it
  // along; both check dialogs are deleted by hand, and deleting a null pointer is harmless when a
  // test never opened them. The window goes before the base fixture's teardown.
  void TearDown() override {
    delete DlgCheckKey::Existing();
    delete DlgCheckMapping::Existing();
    main.reset();
    RepositoryFixture::TearDown();
  }
  // Looks the action up by object name. An unknown name gives a null pointer, so a mistyped entry
  // crashes the test. Hidden entries can still be triggered this way, which some tests rely on.
  void Menu(const char* name) { main->menuBar()->findChild<QAction*>(name)->trigger(); }
  void Key(const char* name) { main->Toolbar1->findChild<QAction*>(name)->trigger(); }
  // Searches all descendants of the main window, so dialogs without that owner are not found.
  // Hidden dialogs are left out; tests that must prove a dialog is gone call findChildren
  // directly.
  template <class T>
  std::vector<T*> Open() {
    std::vector<T*> shown;
    for (T* d : main->findChildren<T*>())
      if (d->isVisible()) shown.push_back(d);
    return shown;
  }
  // One job per kind, each with its own name: Nightly (batch), Feed (transfer), Rules (validation)
  // and Clone (copy). Clone gets its COPY_DB row and no tables to copy, which is why its plan
  // later turns out empty.
  void AddJobsOfEachKind() {
    AddBatchJob("Nightly", "WRITE night");
    Write(
        "INSERT INTO [fdk_default_dbalias].DATA_TRANS_JOB (USER_ID, JOB_NAME, JOB_TYPE, SOURCE_TABLE, "
        "SOURCE_FIELDS, TARGET_TABLE, TARGET_FIELDS) VALUES (" +
        User() + ", 'Feed', 'RELOCATE_DATA', '[lite].a', 'id', '[lite].b', 'id')");
    Write(
        "INSERT INTO [fdk_default_dbalias].VALIDATION_JOB (USER_ID, JOB_NAME, JOB_TYPE, TABLE_NAME, KEY_FIELDS) "
        "VALUES (" +
        User() + ", 'Rules', 'VALIDATION', '[lite].a', 'id')");
    Write(
        "INSERT INTO [fdk_default_dbalias].COPY_DB (USER_ID, JOB_NAME, TGT_DB_ALIAS, SRC_DB_ALIAS, DESCRIPTION) "
        "VALUES (" +
        User() + ", 'Clone', 'tgt', 'src', '')");
  }
  // Answers the job picker with the name (empty: Exit), after checking its
  // caption; `then` runs on the next modal window.
  void PickJob(const std::string& name, const std::string& caption, std::function<void(QWidget*)> then = nullptr) {
    // Must be called before the command is triggered, since the picker's modal loop holds up
    // trigger() until it closes. The captures are copies because the handler runs after PickJob
    // has returned.
    OnNextModal([=](QWidget* modal) {
      auto* picker = qobject_cast<DlgGetJobItem*>(modal);
      ASSERT_NE(picker, nullptr);
      EXPECT_EQ(picker->windowTitle().toStdString(), caption);
      // Registered before the click that closes the picker, so the answer is already in place when
      // the following window opens.
      if (then) OnNextModal(then);
      if (name.empty()) {
        picker->ExitCmd->click();
        return;
      }
      picker->ObjectCmb->setCurrentText(QString::fromStdString(name));
      picker->OkCmd->click();
    });
  }
  // Joins time and task name with a blank. With no task waiting the name is empty, so the text
  // ends in that blank.
  std::string Scheduled() { return TimeText(TheProgram().TaskRunTime) + " " + TheProgram().Task1Name; }

  // Declared before the window, which holds its address: members are destroyed in reverse order,
  // so the clock outlives the window.
  testing::FakeClock clock{kNow};
  std::unique_ptr<FormMain> main;
};

TEST_F(JobCommands, EachEntryOpensItsDataServiceDialogWithItsKind) {
  struct Case {
    const char* entry;
    bool key;
    const char* kind;  // "" for none chosen
  } const cases[] = {
      {"mnuDataCopy", false, "TRANSFER_DATA"}, {"mnuDataMove", false, "RELOCATE_DATA"},
      {"mnuDataComp", false, "COMPARE_DATA"},  {"mnuDeleteDiff", false, "DELETE_DATA"},
      {"mnuDeleteRepeat", false, ""},          {"mnuNewDataTrans", false, ""},
      {"data_srv", true, "TRANSFER_DATA"},
  };
  // Dialogs from earlier entries stay open, so the count climbs from 1 to 7 over the table instead
  // of returning to zero.
  size_t before = 0;
  for (const Case& c : cases) {
    c.key ? Key(c.entry) : Menu(c.entry);
    const std::vector<DlgDataTrans*> open = Open<DlgDataTrans>();
    ASSERT_EQ(open.size(), before + 1) << c.entry << ": a new dialog each time";
    before = open.size();
    // The order of the child list is not relied on; the highest instance number picks the dialog
    // this entry has just opened.
    DlgDataTrans* newest = *std::max_element(
        open.begin(), open.end(), [](auto* a, auto* b) { return a->InstanceNumber() < b->InstanceNumber(); });
    EXPECT_EQ(newest->JobTypeCmb->currentText().toStdString(), c.kind) << c.entry;
  }
  // The entry is hidden from the user although triggering it above did open a dialog.
  EXPECT_FALSE(main->menuBar()->findChild<QAction*>("mnuDeleteRepeat")->isVisible());
  EXPECT_TRUE(desktop->boxes.empty());
}

TEST_F(JobCommands, EachEntryOpensItsJobDialog) {
  // Turns the form name of a case into the number of visible dialogs of that class; a name other
  // than the first two counts as DlgTask.
  const auto count = [&](const char* form) {
    if (std::string(form) == "DlgValidation") return Open<DlgValidation>().size();
    if (std::string(form) == "DlgBatchJob") return Open<DlgBatchJob>().size();
    return Open<DlgTask>().size();
  };
  struct Case {
    const char* entry;
    bool key;
    const char* form;
  } const cases[] = {{"mnuValidation", false, "DlgValidation"},
                     {"mnuNewValidation", false, "DlgValidation"},
                     {"validation", true, "DlgValidation"},
                     {"mnuNewBatch", false, "DlgBatchJob"},
                     {"mnuTask", false, "DlgTask"},
                     {"task", true, "DlgTask"}};
  for (const Case& c : cases) {
    // Counted afresh for each case because several entries share a dialog class: the validation
    // entries take their count from 0 to 1, 1 to 2 and 2 to 3.
    const size_t before = count(c.form);
    c.key ? Key(c.entry) : Menu(c.entry);
    EXPECT_EQ(count(c.form), before + 1) << c.entry;
  }
  // A single entry in the table opens a batch editor, so the front one is the dialog opened by
  // mnuNewBatch.
  EXPECT_EQ(Open<DlgBatchJob>().front()->Mode(), "NEW");
  for (const char* hidden : {"mnuNewTask", "mnuDeleteTask", "mnuEditTask", "mnuViewTaskRes", "mnuDeleteTaskRes"})
    EXPECT_FALSE(main->menuBar()->findChild<QAction*>(hidden)->isVisible()) << hidden;
  EXPECT_TRUE(desktop->boxes.empty());
}

TEST_F(JobCommands, KeyChecksShowTheirOneInstance) {
  Menu("mnuUnique");
  ASSERT_NE(DlgCheckKey::Existing(), nullptr);
  EXPECT_TRUE(DlgCheckKey::Existing()->isVisible());
  EXPECT_EQ(DlgCheckKey::Existing()->parentWidget(), nullptr) << "no owner";
  // The typed table serves as a marker: finding it again after OK and a second menu call shows
  // that the same dialog came back rather than a new, empty one.
  DlgCheckKey::Existing()->TxtPkTable->setText("[lite].t(id)");
  QTest::mouseClick(DlgCheckKey::Existing()->OKButton, Qt::LeftButton);
  Menu("mnuUnique");
  EXPECT_EQ(DlgCheckKey::Existing()->TxtPkTable->text(), "[lite].t(id)");
  EXPECT_TRUE(DlgCheckKey::Existing()->isVisible());
  Menu("mnuRelated");
  ASSERT_NE(DlgCheckMapping::Existing(), nullptr);
  EXPECT_TRUE(DlgCheckMapping::Existing()->isVisible());
}

TEST_F(JobCommands, WithoutAUserTheListCommandsDoNothing) {
  AddJobsOfEachKind();
  // Cleared only after the jobs are stored, so there are rows the lists could have offered if a
  // user were set.
  TheProgram().userID.clear();
  // No modal answer is registered, as none of these commands may open a window. A picker that did
  // open would also hold up trigger().
  for (const char* entry : {"mnuDeleteJob", "mnuEditJob", "mnuSubmitJob", "mnuOldCopyDB"}) Menu(entry);
  EXPECT_TRUE(desktop->boxes.empty());
  Menu("mnuTask");
  EXPECT_TRUE(Open<DlgTask>().empty());
  EXPECT_TRUE(main->findChildren<DlgTask*>().empty()) << "a task dialog that failed Init is unloaded";
  // Queued before the command, because the message box takes its answer while the command is still
  // running.
  desktop->Answer(vbNo);
  Menu("mnuNewBatch");
  EXPECT_EQ(desktop->boxes.size(), 1u) << "the editor asks for registration";
  EXPECT_TRUE(main->findChildren<DlgBatchJob*>().empty());
}

TEST_F(JobCommands, EditJobOpensTheDialogOfEachKind) {
  AddJobsOfEachKind();
  // Each round names a job of another kind, and the dialog that opens must match it. The dialogs
  // are left open, which the last check of this test counts on.
  PickJob("Nightly", "Edit Job");
  Menu("mnuEditJob");
  ASSERT_EQ(Open<DlgBatchJob>().size(), 1u);
  EXPECT_EQ(Open<DlgBatchJob>()[0]->JobDefTxt->toPlainText(), "WRITE night");

  PickJob("Feed", "Edit Job");
  Menu("mnuEditJob");
  ASSERT_EQ(Open<DlgDataTrans>().size(), 1u);
  EXPECT_EQ(Open<DlgDataTrans>()[0]->JobTypeCmb->currentText(), "RELOCATE_DATA");
  EXPECT_EQ(Open<DlgDataTrans>()[0]->jobNameTxt->text(), "Feed");

  PickJob("Rules", "Edit Job");
  Menu("mnuEditJob");
  ASSERT_EQ(Open<DlgValidation>().size(), 1u);
  EXPECT_EQ(Open<DlgValidation>()[0]->LoadedJobName(), "Rules");

  // A copy job opens the wizard at step 2 with its plan; an empty plan ends
  // there.
  std::string planName;
  // Runs while the wizard is inside step 2, the point at which the plan must already carry the
  // job's name. Setting Ok and hiding the dialog lets the wizard go on. Capturing by reference
  // works because planName outlives the trigger() call that runs this handler.
  PickJob("Clone", "Edit Job", [&](QWidget* modal) {
    auto* step2 = qobject_cast<DlgCopyDB2*>(modal);
    ASSERT_NE(step2, nullptr);
    planName = copyDB::copyPlan().jname;
    step2->Ok = true;
    step2->hide();
  });
  Menu("mnuEditJob");
  EXPECT_EQ(planName, "Clone");
  // Clone has no tables, so going on from step 2 ends in this message and step 3 is never made.
  EXPECT_EQ(desktop->Prompts(), std::vector<std::string>{"Copy list is empty."});
  EXPECT_TRUE(main->findChildren<DlgCopyDB3*>().empty()) << "no third step";

  // A cancelled picker opens nothing.
  PickJob("", "Edit Job");
  Menu("mnuEditJob");
  // The three are the batch, transfer and validation dialogs left from the rounds above; a fourth
  // would come from the cancelled picker.
  EXPECT_EQ(Open<DlgBatchJob>().size() + Open<DlgDataTrans>().size() + Open<DlgValidation>().size(), 3u);
}

TEST_F(JobCommands, DeleteJobShowsItsPickerModallyAndDeletes) {
  AddJobsOfEachKind();
  // Delete is followed by Exit within the same handler, so that the modal loop ends and trigger()
  // can return.
  OnNextModal([](QWidget* modal) {
    auto* picker = qobject_cast<DlgDeleteJob*>(modal);
    ASSERT_NE(picker, nullptr);
    picker->ObjectCmb->setCurrentText("Nightly");
    picker->DeleteCmd->click();
    picker->ExitCmd->click();
  });
  Menu("mnuDeleteJob");
  // Nightly was the one batch job stored, so the table must now be empty.
  EXPECT_EQ(testing::Lines(man().SQLRead("SELECT JOB_NAME FROM [fdk_default_dbalias].BATCH_JOB")),
            std::vector<std::string>{});
  EXPECT_TRUE(main->findChildren<DlgDeleteJob*>().empty());
}

TEST_F(JobCommands, CancellingTheFirstCopyStepLeavesNothingLoaded) {
  OnNextModal([](QWidget* modal) {
    auto* step1 = qobject_cast<DlgCopyDB1*>(modal);
    ASSERT_NE(step1, nullptr);
    step1->CancelCmd->click();
  });
  Menu("mnuNewClone");
  // Looks for the objects themselves, not just visible ones: a step that was merely hidden would
  // still be found here. LoadedForms must have dropped the first step too.
  EXPECT_TRUE(main->findChildren<DlgCopyDB1*>().empty());
  EXPECT_TRUE(main->findChildren<DlgCopyDB2*>().empty());
  EXPECT_FALSE(TheProgram().LoadedForms.Exists("DlgCopyDB1"));
}

TEST_F(JobCommands, SubmitJobOpensTheTaskDialogWithTheJobChosen) {
  AddJobsOfEachKind();
  // Answered by hand instead of through PickJob because the label is checked as well as the
  // caption.
  OnNextModal([](QWidget* modal) {
    auto* picker = qobject_cast<DlgGetJobItem*>(modal);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->windowTitle(), "Submit Job");
    EXPECT_EQ(picker->ObjectLbl->text(), "Select Job to Submit");
    picker->ExitCmd->click();
  });
  Menu("mnuSubmitJob");
  EXPECT_TRUE(Open<DlgTask>().empty()) << "a cancelled picker opens nothing";

  PickJob("Nightly", "Submit Job");
  Menu("mnuSubmitJob");
  ASSERT_EQ(Open<DlgTask>().size(), 1u);
  DlgTask* task = Open<DlgTask>()[0];
  EXPECT_EQ(task->JobNameCombo->currentText(), "Nightly");
  EXPECT_EQ(task->ApplyCmd->text(), "Submit");
}

TEST_F(JobCommands, TheTaskDialogMovesTheNextTaskSchedule) {
  AddBatchJob("A", "WRITE a");
  AddBatchJob("B", "WRITE b");
  // With no task stored, the schedule falls back to one year after the clock: 2026-06-01 08:00:00
  // becomes 2027-06-01 08:00:00, with an empty name.
  main->ScheduleNextTask();
  EXPECT_EQ(Scheduled(), "2027-06-01 08:00:00 ");
  Menu("mnuTask");
  ASSERT_EQ(Open<DlgTask>().size(), 1u);
  // The same dialog stays open for the whole test, so each step starts from the fields and the
  // selected task left by the one before.
  DlgTask& d = *Open<DlgTask>()[0];
  // The asking time is typed month first, as in 06-01-2026, while Scheduled() gives it year first,
  // as in 2026-06-01. findText returns -1 for an unlisted text, which would clear the selection.
  const auto submit = [&](const char* job, const char* status, const char* asking) {
    d.JobNameCombo->setCurrentIndex(d.JobNameCombo->findText(job));
    d.LogFileText->setText("x.log");
    d.StatusCombo->setCurrentIndex(d.StatusCombo->findText(status));
    d.AskingTimeText->setText(asking);
    QTest::mouseClick(d.ApplyCmd, Qt::LeftButton);
  };
  submit("A", "WAITING", "06-01-2026 08:02:00");
  EXPECT_EQ(Scheduled(), "2026-06-01 08:02:00 A");
  // B asks for 08:01, a minute before A, so only its INACTIVE status keeps it from becoming the
  // next task.
  submit("B", "INACTIVE", "06-01-2026 08:01:00");
  EXPECT_EQ(Scheduled(), "2026-06-01 08:02:00 A") << "an inactive task is not scheduled";
  // Only the status changes; job and time are still those of B, so applying puts 08:01 ahead of
  // A's 08:02.
  d.StatusCombo->setCurrentIndex(d.StatusCombo->findText("WAITING"));
  QTest::mouseClick(d.ApplyCmd, Qt::LeftButton);
  EXPECT_EQ(Scheduled(), "2026-06-01 08:01:00 B") << "an earlier task comes first";
  // The confirmation needs its answer before the click. B is still the selected task, so it is the
  // one deleted, and A at 08:02 moves up again.
  desktop->Answer(vbYes);
  QTest::mouseClick(d.DelTaskCmd, Qt::LeftButton);
  EXPECT_EQ(Scheduled(), "2026-06-01 08:02:00 A") << "the next task after the deleted one";
  EXPECT_EQ(desktop->Prompts(), std::vector<std::string>{"Delete the task of job B?"});
}

// A new user's way through the window: a batch job typed with the keyword
// buttons around a saved transfer job, submitted two minutes ahead, run by
// the timer's tick once the clock gets there, and its log opened.
TEST_F(JobCommands, ABatchJobDefinedSubmittedRunAndItsLogRead) {
  // Names the variable pgDsn, used below for the direct connection and for the alias.
  FD_REQUIRE_ENV(pgDsn, "FD_TEST_PG_DSN");
  // The NULL price of pear is there to show that a null reaches the target as a null.
  AddLiteAlias({"create table goods (id integer primary key, name varchar(20), price double)",
                "insert into goods values (1, 'apple', 1.5), (2, 'pear', NULL), (3, 'plum', 12.25)"});
  auto pg = ado::Connection::Create();
  pg->Open("DSN=" + pgDsn + ";UID=" + *fdtest::Env("FD_TEST_DB_USER") + ";PWD=" + *fdtest::Env("FD_TEST_DB_PASSWORD"));
  // The process id keeps test runs that share a server from using the same table. The drop below
  // clears a table left by an earlier process with the same id.
  const std::string table = "stored_job_goods_" + std::to_string(getpid());
  pg->Execute("drop table if exists " + table);
  pg->Execute("create table " + table + " (id integer primary key, name varchar(20), price double precision)");
  // Drops the table in its destructor, so it also goes when an ASSERT leaves the test early.
  // Exceptions are swallowed because one escaping a destructor would end the program.
  struct Drop {
    std::shared_ptr<ado::Connection> pg;
    std::string table;
    ~Drop() {
      try {
        pg->Execute("drop table " + table);
      } catch (...) {}
    }
  } drop{pg, table};
  // The direct connection above only prepares the table; the job itself reaches it through this
  // alias, as [pg] in TARGET_TABLE.
  man().AddDbAlias("pg", "", pgDsn, *fdtest::Env("FD_TEST_DB_USER"), *fdtest::Env("FD_TEST_DB_PASSWORD"));
  // Stored before the editor opens, so that XFER is there to be found in its job list.
  Write(
      "INSERT INTO [fdk_default_dbalias].DATA_TRANS_JOB(USER_ID, JOB_NAME, JOB_TYPE, ACTION_CODE, SOURCE_TABLE, "
      "SOURCE_FIELDS, TARGET_TABLE, TARGET_FIELDS) VALUES(" +
      User() + ", 'XFER', 'TRANSFER_DATA', 3, '[lite].goods', '*id, name, price', '[pg]." + table +
      "', '*id, name, price')");

  main->ScheduleNextTask();
  Menu("mnuNewBatch");
  ASSERT_EQ(Open<DlgBatchJob>().size(), 1u);
  DlgBatchJob& editor = *Open<DlgBatchJob>()[0];
  // Clicks the keyword button whose whole caption matches. An unknown caption clicks nothing and
  // would show up later as a word missing from JOB_DEF.
  const auto word = [&](const char* caption) {
    for (QPushButton* button : editor.KWordCmd)
      if (button->text() == caption) QTest::mouseClick(button, Qt::LeftButton);
  };
  editor.jobNameTxt->setText("NIGHT");
  word("DOJOB");
  QTest::keyClicks(editor.JobDefTxt, " ");
  // Emitted by hand because QComboBox sends activated only for a user's choice, not when the index
  // is set from code.
  emit editor.JobNameCmb->activated(editor.JobNameCmb->findText("XFER"));
  QTest::keyClick(editor.JobDefTxt, Qt::Key_Return);
  word("WRITE");
  QTest::keyClicks(editor.JobDefTxt, " night done");
  testing::SaveScreenshot(editor, "user_batch_job");
  QTest::mouseClick(editor.SaveCmd, Qt::LeftButton);
  // The message after << is evaluated only when the check fails, so front() is never called on an
  // empty list.
  ASSERT_TRUE(desktop->boxes.empty()) << desktop->Prompts().front();
  // The Return key must be stored as CR LF, and the job name picked from the list must land right
  // after the typed blank.
  EXPECT_EQ(testing::Lines(man().SQLRead("SELECT JOB_DEF FROM [fdk_default_dbalias].BATCH_JOB")),
            std::vector<std::string>{"DOJOB XFER\r\nWRITE night done"});

  PickJob("NIGHT", "Submit Job");
  Menu("mnuSubmitJob");
  ASSERT_EQ(Open<DlgTask>().size(), 1u);
  DlgTask& task = *Open<DlgTask>()[0];
  ASSERT_EQ(task.JobNameCombo->currentText(), "NIGHT");
  // The blanks and the apostrophe are deliberate: the path has to survive being stored with the
  // task, written to and opened.
  const std::string log = folder() + "night run's log.log";
  desktop->ChooseFileAnswer(log);
  QTest::mouseClick(task.SelFileCmd, Qt::LeftButton);
  task.StatusCombo->setCurrentIndex(task.StatusCombo->findText("WAITING"));
  task.AskingTimeText->setText("06-01-2026 08:02:00");
  testing::SaveScreenshot(task, "user_task");
  QTest::mouseClick(task.ApplyCmd, Qt::LeftButton);
  ASSERT_TRUE(desktop->boxes.empty()) << desktop->Prompts().front();
  EXPECT_EQ(Scheduled(), "2026-06-01 08:02:00 NIGHT");

  TheProgram().AutoRun = true;
  // 150 seconds after 08:00:00 is 08:02:30, half a minute past the asked time, so the task is due.
  // The log and the task row must show this time, not the asked one.
  clock.now = Later(kNow, 150);
  // Calls the timer's handler by name and directly, so it runs before this line returns and no
  // real time has to pass.
  QMetaObject::invokeMethod(main.get(), "JobTimer_Timer", Qt::DirectConnection);
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  // 25 characters cover "DONE|" (5), the time (19) and the closing bar (1); the rest of the row is
  // not compared.
  EXPECT_EQ(TaskRow("NIGHT").substr(0, 25), "DONE|2026-06-01 08:02:30|");
  const std::vector<std::string> lines = testing::FileLines(log);
  ASSERT_FALSE(lines.empty());
  // rfind from position 0 can match only at the start of the line, so this is a prefix check.
  EXPECT_EQ(lines.front().rfind("Job NIGHT started at 2026-06-01 08:02:30", 0), 0u) << lines.front();
  const auto logged = [&](const std::string& text) {
    return std::find_if(lines.begin(), lines.end(),
                        [&](const std::string& line) { return line.find(text) != std::string::npos; }) != lines.end();
  };
  EXPECT_TRUE(logged("Transfer data from [lite].goods to [pg]." + table));
  EXPECT_TRUE(logged("night done"));
  EXPECT_TRUE(logged("Job NIGHT done at 2026-06-01 08:02:30"));
  EXPECT_EQ(testing::Lines(man().SQLRead("SELECT id, name, price FROM [pg]." + table + " ORDER BY id")),
            (std::vector<std::string>{"1|apple|1.5", "2|pear|NULL", "3|plum|12.25"}));

  // The dialog was open while the job ran; it is refreshed before its status and log button are
  // read.
  QTest::mouseClick(task.RefreshCmd, Qt::LeftButton);
  EXPECT_EQ(task.StatusCombo->currentText(), "DONE");
  ASSERT_TRUE(task.ReadLogCmd->isEnabled());
  QTest::mouseClick(task.ReadLogCmd, Qt::LeftButton);
  EXPECT_EQ(desktop->urls, std::vector<std::string>{log});
  testing::SaveScreenshot(task, "user_task_done");
}

}  // namespace
}  // namespace ferrydesk
