// The next-task schedule on a fake clock over a fresh repository, and the
// main window's task timer, run-task button and "Auto Run Switch",
// offscreen.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>

#include "../../jobs/tests/jobs_fixture.h"
#include "ferrydesk/foundation/small_dialogs.h"
#include "ferrydesk/jobs/dlg_task.h"
#include "ferrydesk/jobs/task_schedule_hook.h"
#include "ferrydesk/main/form_main.h"
#include "ferrydesk/main/task_notices.h"
#include "ferrydesk/main/task_schedule.h"
#include "ferrydesk/testsupport/modal.h"
#include "ferrydesk/testsupport/screenshot.h"

namespace ferrydesk {
namespace {

using ProcessBatch::TimeText;
using testing::At;
using testing::Later;

// Both fixtures start at this fixed instant and move time by assigning clock.now, so expected
// times can be written as literals. The Schedule tests call TaskSchedule directly and read its
// outcome from the program-wide TaskRunTime and Task1Name. The TaskTimer tests go through a
// FormMain that works on the same program state: a tick of its timer posts a handler, and the
// handler's effects on TASK rows, status panel and notices are visible only after events are
// processed.
const vb::Date kNow = At("2026-06-01 08:00:00");

class Schedule : public testing::RepositoryFixture {
 protected:
  // Joins time and name with one space, so an empty name leaves a trailing space, as in the
  // expected string for an empty schedule.
  std::string Scheduled() { return TimeText(TheProgram().TaskRunTime) + " " + TheProgram().Task1Name; }
  testing::FakeClock clock{kNow};
  // Declared after clock because it is constructed from it, and members are initialised in order
  // of declaration.
  TaskSchedule schedule{clock};
};

TEST_F(Schedule, NextTask) {
  struct Task {
    const char* name;
    const char* status;
    // Negative for a task already overdue: -3600 gives 07:00:00.
    double offset;  // seconds from now
    bool otherUser = false;
  };
  struct Case {
    const char* title;
    std::vector<Task> tasks;
    std::string scheduled;
    bool due;
  };
  // One year after kNow and no task name, hence the space at the end.
  const std::string never = "2027-06-01 08:00:00 ";
  // Rows are inserted in the order listed. In the second case B (08:20) goes in before A (08:10),
  // so taking the first row inserted would give the wrong answer.
  const Case cases[] = {
      {"no task: a year ahead", {}, never, false},
      {"the earliest waiting one", {{"B", "WAITING", 1200}, {"A", "WAITING", 600}}, "2026-06-01 08:10:00 A", false},
      {"an overdue one fires at the next tick",
       {{"LATE", "WAITING", -3600}, {"A", "WAITING", 600}},
       "2026-06-01 07:00:00 LATE",
       true},
      {"due exactly now", {{"NOW", "WAITING", 0}}, "2026-06-01 08:00:00 NOW", true},
      {"only WAITING tasks count",
       {{"I", "INACTIVE", 60}, {"D", "DONE", 60}, {"R", "RUNNING", 60}, {"W", "WAITING", 120}},
       "2026-06-01 08:02:00 W",
       false},
      {"a done task at the same time does not name it",
       {{"DONE_FIRST", "DONE", 60}, {"WAITS", "WAITING", 60}},
       "2026-06-01 08:01:00 WAITS",
       false},
      {"another user's tasks do not count", {{"THEIRS", "WAITING", 60, true}}, never, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    for (const Task& t : c.tasks) {
      AddTask(t.name, "x.log", t.status, Later(kNow, t.offset));
      // The row is added like the others and then moved to the next user id, so it differs from a
      // counting task only in its owner.
      if (t.otherUser)
        Write("UPDATE [fdk_default_dbalias].TASK SET USER_ID=USER_ID+1 WHERE JOB_NAME=" + vb::SqlQuote(t.name));
    }
    // The same schedule object serves all cases, so each call must replace what the case before
    // left: the last one has to go back from 08:01:00 WAITS to the empty schedule.
    schedule.ScheduleNextTask();
    EXPECT_EQ(Scheduled(), c.scheduled);
    // Due compares with the clock, which stays at 08:00:00 here: 07:00:00 and 08:00:00 are due,
    // 08:01:00 is not.
    EXPECT_EQ(schedule.Due(), c.due);
    Write("DELETE FROM [fdk_default_dbalias].TASK");
  }
  AddTask("X", "x.log", "WAITING", Later(kNow, 60));
  AddTask("Y", "x.log", "WAITING", Later(kNow, 60));
  schedule.ScheduleNextTask();
  // For two tasks at the same time only the time is fixed; either name will do.
  EXPECT_TRUE(Scheduled() == "2026-06-01 08:01:00 X" || Scheduled() == "2026-06-01 08:01:00 Y") << Scheduled();
  // X and Y are still waiting in the table, so the year-ahead result comes from the missing user
  // and not from a lack of tasks.
  TheProgram().userID.clear();
  schedule.ScheduleNextTask();
  EXPECT_EQ(Scheduled(), never) << "no user: the statement cannot run";
}

// UpdateTaskRunTime is told of a change through its arguments, while ScheduleNextTask reads the
// table. Only A and B have rows here; C and E exist just as arguments, which shows which of the
// two sources an answer came from.
TEST_F(Schedule, Updates) {
  AddTask("A", "x.log", "WAITING", Later(kNow, 600));
  AddTask("B", "x.log", "WAITING", Later(kNow, 1200));
  schedule.ScheduleNextTask();
  ASSERT_EQ(Scheduled(), "2026-06-01 08:10:00 A");
  struct Step {
    const char* title;
    const char* job;
    double offset;
    bool deleted;
    // May be empty; the loop then skips it.
    std::function<void()> before;
    std::string scheduled;
  };
  // The steps build on each other and can't be reordered. E at 08:05 displaces A, removing B
  // leaves E alone, and removing "e" matches E regardless of case and recomputes from the table,
  // where A at 08:10 is the earliest.
  const Step steps[] = {
      {"a later task changes nothing", "C", 3600, false, {}, "2026-06-01 08:10:00 A"},
      {"an earlier task comes first", "E", 300, false, {}, "2026-06-01 08:05:00 E"},
      {"removing another task changes nothing", "B", 1200, true, {}, "2026-06-01 08:05:00 E"},
      {"removing the scheduled one recomputes", "e", 300, true, {}, "2026-06-01 08:10:00 A"},
      {"the scheduled one moved later keeps the old time", "A", 7200, false,
       [this] { Write("UPDATE [fdk_default_dbalias].TASK SET ASK_TIME='2026-06-01 10:00:00' WHERE JOB_NAME='A'"); },
       "2026-06-01 08:10:00 A"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.title);
    // Changes the table first, so in the last step A's row already says 10:00 when the schedule is
    // told, and it still keeps 08:10.
    if (step.before) step.before();
    schedule.UpdateTaskRunTime(step.job, Later(kNow, step.offset), step.deleted);
    EXPECT_EQ(Scheduled(), step.scheduled);
  }
  // A full recompute drops the stale time: A is now at 10:00, and B's row was never deleted, only
  // reported as removed, so B at 08:20 comes first.
  schedule.ScheduleNextTask();
  EXPECT_EQ(Scheduled(), "2026-06-01 08:20:00 B") << "B was still waiting in the table";
}

class TaskTimer : public testing::RepositoryFixture {
 protected:
  void SetUp() override {
    RepositoryFixture::SetUp();
    main = std::make_unique<FormMain>();
    // The window is given the address of the fixture's clock, so a later assignment to clock.now
    // reaches it. The clock has to outlive the window.
    main->SetClock(&clock);
    main->show();
    TheProgram().AutoRun = true;
  }
  void TearDown() override {
    // The window is destroyed while the base fixture's set-up is still in place.
    main.reset();
    RepositoryFixture::TearDown();
  }
  // Stands in for the one-minute timer. The slot is looked up by its name at run time, so renaming
  // it still compiles but makes the tick do nothing. The first pass over the events runs the
  // posted handler, the second gives a turn to whatever was queued meanwhile.
  void Tick() {
    QMetaObject::invokeMethod(main.get(), "JobTimer_Timer", Qt::DirectConnection);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }
  QString Panel() { return main->StatusBar1->findChild<QLabel*>("AutoRun")->text(); }

  testing::FakeClock clock{kNow};
  std::unique_ptr<FormMain> main;
};

TEST_F(TaskTimer, TickRunsTheDueTaskAndReschedules) {
  AddBatchJob("DUE", "WRITE ran");
  AddTask("DUE", folder() + "due.log", "WAITING", Later(kNow, 60));
  AddTask("NEXT", folder() + "next.log", "WAITING", Later(kNow, 3600));
  // Comes after the rows are written, since the schedule is computed from the table.
  main->ScheduleNextTask();
  main->SetTaskStatus("AutoRun On");
  Tick();
  EXPECT_EQ(TaskRow("DUE"), "WAITING|NULL|NULL|NULL") << "not yet due";
  clock.now = Later(kNow, 60);
  // Invoked without Tick's event handling, to look at the row between the tick and the handler it
  // posts.
  QMetaObject::invokeMethod(main.get(), "JobTimer_Timer", Qt::DirectConnection);
  EXPECT_EQ(TaskRow("DUE"), "WAITING|NULL|NULL|NULL") << "the tick only posts the button's handler";
  QCoreApplication::processEvents();
  EXPECT_EQ(TaskRow("DUE"), "DONE|2026-06-01 08:01:00|0|NULL");
  // The run reschedules by itself: DUE is done, so NEXT at 08:00 plus 3600 seconds is the next
  // one.
  EXPECT_EQ(TimeText(TheProgram().TaskRunTime) + " " + TheProgram().Task1Name, "2026-06-01 09:00:00 NEXT");
  EXPECT_EQ(Panel(), "AutoRun On");
  EXPECT_TRUE(desktop->boxes.empty());
}

// A release of the run-task button, any button, runs the due tasks when
// events are next handled; its click does nothing of its own.
TEST_F(TaskTimer, ButtonReleaseRunsTheDueTasks) {
  AddBatchJob("DUE", "WRITE ran");
  AddTask("DUE", folder() + "due.log", "WAITING", kNow);
  // click() emits the button's signals but sends no mouse event, so the task stays waiting.
  main->RunTaskCmd->click();
  QCoreApplication::processEvents();
  EXPECT_EQ(TaskRow("DUE"), "WAITING|NULL|NULL|NULL");
  // The right button does not click a QPushButton, so a run after this can only come from the
  // release event itself.
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::RightButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(main->RunTaskCmd, &release);
  QCoreApplication::processEvents();
  EXPECT_EQ(TaskRow("DUE"), "DONE|2026-06-01 08:00:00|0|NULL");
}

// The scheduled task moved later: its old time comes, nothing is due, and
// the schedule moves on to the new time.
TEST_F(TaskTimer, AStaleScheduleRunsNothingAndMovesOn) {
  AddBatchJob("MOVED", "WRITE ran");
  AddTask("MOVED", folder() + "moved.log", "WAITING", Later(kNow, 60));
  main->ScheduleNextTask();
  Write("UPDATE [fdk_default_dbalias].TASK SET ASK_TIME='" + TimeText(Later(kNow, 3600)) + "'");
  // A move to a later time leaves the scheduled 08:01 in place, which makes the schedule stale on
  // purpose.
  TheTaskSchedule()->UpdateTaskRunTime("MOVED", Later(kNow, 3600), false);
  EXPECT_EQ(TimeText(TheProgram().TaskRunTime), "2026-06-01 08:01:00");
  clock.now = Later(kNow, 60);
  // The schedule is due at 08:01 but the row asks for 09:00, so the handler runs no task and
  // recomputes to 09:00.
  Tick();
  EXPECT_EQ(TaskRow("MOVED"), "WAITING|NULL|NULL|NULL");
  EXPECT_EQ(TimeText(TheProgram().TaskRunTime) + " " + TheProgram().Task1Name, "2026-06-01 09:00:00 MOVED");
  TheTaskSchedule()->UpdateTaskRunTime("EARLY", Later(kNow, 120), false);
  EXPECT_EQ(TheProgram().Task1Name, "EARLY") << "the task dialog reaches the window's schedule";
  // The hook is cleared when the window goes, so its callers must expect null.
  main.reset();
  EXPECT_EQ(TheTaskSchedule(), nullptr);
}

// The notice a run shows: its text without an OK button, gone after the run.
TEST_F(TaskTimer, RunningNotice) {
  main->ShowRunningNotice("Task NIGHTLY is running.");
  auto* notice = main->findChild<myMsgBox*>("myMsgBox");
  ASSERT_TRUE(notice);
  EXPECT_TRUE(notice->isVisible());
  EXPECT_FALSE(notice->isModal());
  EXPECT_EQ(notice->findChild<QLabel*>("Message")->text(), "Task NIGHTLY is running.");
  EXPECT_FALSE(notice->findChild<QPushButton*>("OKButton")->isVisible());
  testing::SaveScreenshot(*notice, "running_notice");
  main->EndRunningNotice();
  // Looked up without handling events first: the notice must be gone by the time EndRunningNotice
  // returns.
  EXPECT_EQ(main->findChild<myMsgBox*>("myMsgBox"), nullptr);
  EXPECT_FALSE(TheProgram().LoadedForms.Exists("myMsgBox"));
}

// Notices of a later run join those still shown; once closed, a new run's
// stand alone.
TEST_F(TaskTimer, NoticesOfSeveralRuns) {
  main->ShowNotices({"first"});
  // Each run's heading takes its time from the clock, so the two headings differ by a minute.
  clock.now = Later(kNow, 60);
  main->ShowNotices({"second", "third"});
  DlgTaskNotices* notices = main->TaskNotices();
  ASSERT_TRUE(notices);
  EXPECT_EQ(notices->txtNotices->toPlainText().toStdString(),
            "Task run of 2026-06-01 08:00:00:\nfirst\nTask run of 2026-06-01 08:01:00:\nsecond\nthird");
  // OK only hides the window. The same object is used again for the fourth notice, which keeps
  // this pointer valid, but its old text is dropped.
  notices->findChild<QPushButton*>("OKButton")->click();
  EXPECT_FALSE(notices->isVisible());
  main->ShowNotices({"fourth"});
  EXPECT_EQ(notices->txtNotices->toPlainText().toStdString(), "Task run of 2026-06-01 08:01:00:\nfourth");
  EXPECT_EQ(main->TaskNotices(), notices);
}

TEST_F(TaskTimer, AutoRunSwitchKeepsTheSchedule) {
  AddTask("LATER", "x.log", "WAITING", Later(kNow, 600));
  main->ScheduleNextTask();
  const vb::Date scheduled = TheProgram().TaskRunTime;
  QAction* autoRun = main->menuBar()->findChild<QAction*>("mnuAutoRun");
  ASSERT_TRUE(autoRun);
  // SetUp left AutoRun on, so the first trigger switches it off and the second on again.
  autoRun->trigger();
  EXPECT_FALSE(TheProgram().AutoRun);
  EXPECT_EQ(Panel(), "AutoRun Off");
  EXPECT_FALSE(main->JobTimer->isActive());
  autoRun->trigger();
  EXPECT_TRUE(TheProgram().AutoRun);
  EXPECT_EQ(Panel(), "AutoRun On");
  EXPECT_TRUE(main->JobTimer->isActive());
  EXPECT_EQ(main->JobTimer->interval(), 60000);
  EXPECT_EQ(TheProgram().TaskRunTime, scheduled);
}

// A script's boxes wait for nobody during a timed run; they show together
// in one modeless window once the run is over.
TEST_F(TaskTimer, ScriptErrorsShowAfterTheRun) {
  // The first two lines are faulty and give one message each; the script goes on past them and the
  // task still ends as DONE with no note.
  AddBatchJob("DUE", "FROB\r\nIF STATUS(CHECK1)\r\nWRITE done");
  AddTask("DUE", folder() + "due.log", "WAITING", kNow);
  main->ScheduleNextTask();
  bool modalSeen = false;
  // A zero-interval timer fires whenever events are handled, also inside the nested loop of a
  // modal dialog, so a box opened during the run would be noticed.
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] { modalSeen = modalSeen || QApplication::activeModalWidget(); });
  watch.start(0);
  Tick();
  watch.stop();
  EXPECT_FALSE(modalSeen);
  EXPECT_TRUE(desktop->boxes.empty());
  EXPECT_EQ(TaskRow("DUE"), "DONE|2026-06-01 08:00:00|0|NULL");
  DlgTaskNotices* notices = main->TaskNotices();
  ASSERT_TRUE(notices);
  EXPECT_TRUE(notices->isVisible());
  EXPECT_FALSE(notices->isModal());
  EXPECT_EQ(notices->txtNotices->toPlainText().toStdString(),
            "Task run of 2026-06-01 08:00:00:\nInvalid job command: FROB\n"
            "if statement Missing then: IF STATUS(CHECK1)");
  testing::SaveScreenshot(*notices, "task_notices");
}

// Add User makes a new user current: AutoRun comes on as at start-up, with
// that user's next task scheduled.
TEST_F(TaskTimer, AddUserSwitchesAutoRunOn) {
  TheProgram().userID.clear();
  TheProgram().AutoRun = false;
  TheProgram().FdkCon = TheProgram().GetFdkConnection();
  main->SetTaskStatus("AutoRun Off");
  // The id the new user will get, and a task already waiting for it.
  const std::string next = testing::RepositoryRows(folder() + "FDK.mdb", "SELECT MAX(USER_ID) + 1 FROM USER").at(0);
  Write("INSERT INTO [fdk_default_dbalias].TASK(USER_ID, JOB_NAME, LOG_FILE_NAME, STATUS, ASK_TIME) VALUES(" + next +
        ", 'FIRST', 'x.log', 'WAITING', '" + TimeText(Later(kNow, 600)) + "')");
  // Must be set up before the trigger, which does not return until the modal dialog is closed.
  testing::OnNextModal([](QWidget* modal) {
    modal->findChild<QLineEdit*>("UserTxt")->setText("newcomer");
    modal->findChild<QLineEdit*>("KeyTxt")->setText("opensesame");
    modal->findChild<QPushButton*>("OKButton")->click();
  });
  main->menuBar()->findChild<QAction*>("mnuAddUser")->trigger();
  // The waiting task was written for a predicted id; the schedule checks below make sense only if
  // the new user really got it.
  ASSERT_EQ(TheProgram().userID, next) << ::testing::PrintToString(desktop->Prompts());
  EXPECT_TRUE(TheProgram().AutoRun);
  EXPECT_EQ(Panel(), "AutoRun On");
  EXPECT_TRUE(main->JobTimer->isActive());
  EXPECT_EQ(TimeText(TheProgram().TaskRunTime) + " " + TheProgram().Task1Name, "2026-06-01 08:10:00 FIRST");
  // Switched off by hand, a second Add User (someone is current) leaves it
  // off.
  main->menuBar()->findChild<QAction*>("mnuAutoRun")->trigger();
  testing::OnNextModal([](QWidget* modal) {
    modal->findChild<QLineEdit*>("UserTxt")->setText("second");
    modal->findChild<QLineEdit*>("KeyTxt")->setText("opensesame");
    modal->findChild<QPushButton*>("OKButton")->click();
  });
  main->menuBar()->findChild<QAction*>("mnuAddUser")->trigger();
  // The second user is added to the table, as the count below shows, but the current one stays.
  EXPECT_EQ(TheProgram().userID, next);
  EXPECT_FALSE(TheProgram().AutoRun);
  EXPECT_EQ(Panel(), "AutoRun Off");
  EXPECT_EQ(testing::RepositoryRows(folder() + "FDK.mdb", "SELECT COUNT(*) FROM USER WHERE USER_NAME='second'"),
            std::vector<std::string>{"1"});
}

// After a timed run an open task dialog lists the rows the run wrote, and
// a failed task is told in the notices window.
TEST_F(TaskTimer, ARunRefreshesOpenTaskDialogsAndNoticesFailures) {
  AddBatchJob("GOOD", "WRITE fine");
  // EXIT comes before the last line, which counts as a failure.
  AddBatchJob("BAD", "EXIT\r\nWRITE never");
  AddTask("GOOD", folder() + "good.log", "WAITING", kNow);
  AddTask("BAD", folder() + "bad.log", "WAITING", kNow);
  main->ScheduleNextTask();
  // Opened before the run, so the rows it shows afterwards can only be right if the run refreshed
  // it.
  main->menuBar()->findChild<QAction*>("mnuTask")->trigger();
  const QList<DlgTask*> dialogs = main->findChildren<DlgTask*>();
  ASSERT_EQ(dialogs.size(), 1);
  DlgTask& d = *dialogs[0];
  // Selects BAD so that the detail fields, and not just the list, have something to refresh.
  d.JobNameCombo->setCurrentIndex(d.JobNameCombo->findText("BAD"));
  ASSERT_EQ(d.TaskItem("BAD")->text(1), "WAITING");
  Tick();
  // A failed task also ends as DONE with 0; the note in the last field is what tells it from GOOD.
  EXPECT_EQ(TaskRow("BAD"), "DONE|2026-06-01 08:00:00|0|Job BAD ended with EXIT before its last line.");
  EXPECT_EQ(d.TaskItem("GOOD")->text(1), "DONE");
  EXPECT_EQ(d.TaskItem("BAD")->text(1), "DONE");
  EXPECT_EQ(d.TaskItem("BAD")->text(2), "Job BAD ended with EXIT before its last line.");
  EXPECT_EQ(d.NotesText->toPlainText(), "Job BAD ended with EXIT before its last line.")
      << "the shown task, read again";
  EXPECT_EQ(d.StatusCombo->currentText(), "DONE");
  DlgTaskNotices* notices = main->TaskNotices();
  ASSERT_TRUE(notices);
  EXPECT_TRUE(notices->isVisible());
  // GOOD ran too but is not mentioned: only the failure makes a notice.
  EXPECT_EQ(notices->txtNotices->toPlainText().toStdString(),
            "Task run of 2026-06-01 08:00:00:\nTask BAD failed: Job BAD ended with EXIT before its last line.");
  testing::SaveScreenshot(*notices, "task_notices_failed");
  EXPECT_TRUE(desktop->boxes.empty()) << desktop->Prompts().front();
}

}  // namespace
}  // namespace ferrydesk
