// The task runner through RunWaitingTasks on the windowless host: due tasks
// of a fresh repository, each job's lines in its log, the TASK rows after
// the run, and the guards that keep a run from starting.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "appdb/database.h"
#include "fdtest/outside_process.h"
#include "ferrydesk/jobs/process_batch.h"
#include "jobs_fixture.h"

namespace ferrydesk {
namespace {

using testing::At;
using testing::FileLines;
using testing::Later;

const vb::Date kNow = At("2026-06-01 08:00:00");

// Each test adds jobs and tasks, calls Run and reads back the logs, the TASK rows and what the
// host recorded. Run returns when the whole run is over, so the results can be read straight away.
class Runner : public testing::RepositoryFixture {
 protected:
  void SetUp() override {
    RepositoryFixture::SetUp();
    host = std::make_unique<WindowlessHost>(clock, stored);
  }
  std::string Log(const std::string& name) { return folder() + name; }
  void Run() { ProcessBatch::RunWaitingTasks(*host); }

  // The host is built from the clock and the stored-job object, so it is declared after them and
  // destroyed first.
  testing::FakeClock clock{kNow};
  NoStoredJobs stored;
  std::unique_ptr<WindowlessHost> host;
};

// The log shows how the script is read: DOJOB step finds STEP whatever the case, and the called
// job adds no start or done line of its own. The tail of a one-line IF comes out in capitals, STEP
// OK, while lines inside a block IF keep their case. FROB is logged as unknown, but the script
// goes on and the task still counts as clean.
TEST_F(Runner, BatchTaskEndToEnd) {
  AddBatchJob("STEP", "WRITE step ran");
  AddBatchJob("Nightly",
              "WRITE \"nightly starts\"\r\n"
              "IF STATUS(CHECK1) THEN\r\nWRITE check1 set\r\nELSE\r\nWRITE check1 clear\r\nEND IF\r\n"
              "DOJOB step\r\nIF STATUS(STEP) AND NOT STATUS(ACTION3) THEN WRITE step ok\r\n"
              "FROB\r\nWRITE end");
  AddTask("Nightly", Log("nightly.log"), "WAITING", Later(kNow, -60));
  Write("UPDATE [fdk_default_dbalias].TASK SET NOTES='old note'");
  Run();
  EXPECT_EQ(FileLines(Log("nightly.log")),
            (std::vector<std::string>{"Job Nightly started at 2026-06-01 08:00:00", "nightly starts", "check1 clear",
                                      "step ran", "STEP OK", "RUN_ERROR: UNKNOWN Command: FROB", "end",
                                      "Job Nightly done at 2026-06-01 08:00:00"}));
  EXPECT_EQ(TaskRow("Nightly"), "DONE|2026-06-01 08:00:00|0|NULL") << "a clean run clears the old note";
  EXPECT_EQ(host->runningNotices, std::vector<std::string>{"Task Nightly is running."});
  EXPECT_EQ(host->statusHistory, (std::vector<std::string>{"Running Task", "AutoRun On"}));
  EXPECT_EQ(host->TaskCol().Count(), 0);
  EXPECT_FALSE(TheProgram().FdkIsBusy);
  EXPECT_EQ(host->notices, std::vector<std::string>{"Invalid job command: FROB"}) << "boxes wait for nobody";
  EXPECT_TRUE(desktop->boxes.empty());
  EXPECT_FALSE(man().LogFileReady());
}

// Half seconds go to the nearest even whole number: 0.5 gives 0, 1.5 gives 2 and 2.5 gives 2.
// Other fractions go to the nearest, so 59.6 gives 60.
TEST_F(Runner, TimeUsedRoundsHalfToEven) {
  const std::pair<double, int> cases[] = {{0.4, 0}, {0.5, 0}, {1.5, 2}, {2.5, 2}, {59.6, 60}};
  for (const auto& [seconds, expected] : cases) {
    SCOPED_TRACE(seconds);
    AddBatchJob("TIMED", "WRITE x");
    AddTask("TIMED", Log("timed.log"), "WAITING", kNow);
    // The due-task read, the start, the start line; the rest is later.
    clock.queue = {kNow, kNow, kNow, Later(kNow, seconds)};
    Run();
    EXPECT_EQ(TaskRow("TIMED"), "DONE|2026-06-01 08:00:00|" + std::to_string(expected) + "|NULL");
    // Each round adds the same job and task names again, so both rows have to go before the next
    // round.
    Write("DELETE FROM [fdk_default_dbalias].TASK");
    Write("DELETE FROM [fdk_default_dbalias].BATCH_JOB");
  }
  EXPECT_EQ(ProcessBatch::SecondsElapsed(Later(kNow, 3.5), kNow), 4) << "either order";
}

// Failures of a job and of the runner's own steps end up in the log and in
// NOTES; the task is DONE all the same.
TEST_F(Runner, FailuresAndNotes) {
  struct Case {
    const char* name;
    std::string job;  // BATCH_JOB script; empty: no job of that name
    std::string logFile;
    std::vector<std::string> log;  // "" when no log file is expected
    std::string row;
  };
  const std::string unopenable = folder() + "no-such-folder/t.log";
  // An empty job field leaves the name without a script. A blank log name means no log and is not
  // a failure, while a path that cannot be opened is noted; NOLOGGONE shows that the run still
  // goes on to the job, as its NOTES join both reasons with a semicolon. EXIT fails a job only if
  // lines follow it: EARLYEXIT is a failure, and LASTEXIT, with EXIT as its last line, is clean.
  const Case cases[] = {
      {"GONE",
       "",
       Log("gone.log"),
       {"Job GONE started at 2026-06-01 08:00:00", "RUN ERROR: Cannot find job GONE"},
       "DONE|2026-06-01 08:00:00|0|Cannot find job GONE"},
      {"BROKEN",
       "GOTO nowhere",
       Log("broken.log"),
       {"Job BROKEN started at 2026-06-01 08:00:00", "RUN_ERROR: GOTO unknown label",
        "Job BROKEN failed. GOTO NOWHERE in job BROKEN names no label of the job."},
       "DONE|2026-06-01 08:00:00|0|GOTO NOWHERE in job BROKEN names no label of the job."},
      {"BLANKLOG", "WRITE x", "   ", {}, "DONE|2026-06-01 08:00:00|0|NULL"},
      {"NOLOG", "WRITE x", unopenable, {}, "DONE|2026-06-01 08:00:00|0|Cannot open log file " + unopenable + "."},
      {"NOLOGGONE",
       "",
       unopenable,
       {},
       "DONE|2026-06-01 08:00:00|0|Cannot open log file " + unopenable + ".; Cannot find job NOLOGGONE"},
      {"EARLYEXIT",
       "WRITE before\r\nIF NOT STATUS(CHECK1) THEN EXIT\r\nWRITE never",
       Log("exit.log"),
       {"Job EARLYEXIT started at 2026-06-01 08:00:00", "before",
        "Job EARLYEXIT failed. Job EARLYEXIT ended with EXIT before its last line."},
       "DONE|2026-06-01 08:00:00|0|Job EARLYEXIT ended with EXIT before its last line."},
      {"LASTEXIT",
       "WRITE before\r\nEXIT",
       Log("lastexit.log"),
       {"Job LASTEXIT started at 2026-06-01 08:00:00", "before", "Job LASTEXIT done at 2026-06-01 08:00:00"},
       "DONE|2026-06-01 08:00:00|0|NULL"},
      {"It's",
       "WRITE quoted name",
       Log("quote.log"),
       {"Job It's started at 2026-06-01 08:00:00", "quoted name", "Job It's done at 2026-06-01 08:00:00"},
       "DONE|2026-06-01 08:00:00|0|NULL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.job.empty()) AddBatchJob(c.name, c.job);
    AddTask(c.name, c.logFile, "WAITING", kNow);
    Run();
    EXPECT_EQ(TaskRow(c.name), c.row);
    if (!c.log.empty()) EXPECT_EQ(FileLines(c.logFile), c.log);
    else EXPECT_FALSE(std::filesystem::exists(vb::Trim(c.logFile)));
    Write("DELETE FROM [fdk_default_dbalias].TASK");
  }
}

// The runner's updates are on disk when it returns: another process reads
// them at once, and its read leaves the program's WAL and locks in place.
TEST_F(Runner, DoneRowsReachAnotherProcessAtOnce) {
  AddBatchJob("GOOD", "WRITE x");
  AddTask("GOOD", Log("good.log"), "WAITING", Later(kNow, -60));
  AddTask("GONE", Log("gone.log"), "WAITING", kNow);
  // GOOD was due earlier and runs first. It starts at 08:00:00 and ends at 08:00:02, so it used 2
  // seconds; GONE starts only then, with RUN_TIME 08:00:02 and 0 seconds. The rows come out sorted
  // by name, and the NULL note of GOOD prints as nothing.
  clock.queue = {kNow, kNow, kNow, Later(kNow, 2)};
  Run();
  const std::filesystem::path fdk = folder() + "FDK.mdb";
  const std::string query = "SELECT JOB_NAME, STATUS, RUN_TIME, TIME_USED, NOTES FROM TASK ORDER BY JOB_NAME";
  const std::string expected =
      "GONE|DONE|2026-06-01 08:00:02|0|Cannot find job GONE\n"
      "GOOD|DONE|2026-06-01 08:00:00|2|\n";
  EXPECT_EQ(fdtest::QueryInOtherProcess(fdk, query).output, expected);
  // SQLite removes the WAL file when the last connection to the database closes cleanly, so its
  // presence shows that the program's own connection is still open.
  EXPECT_TRUE(std::filesystem::exists(fdk.string() + "-wal")) << "an outside reader left the live WAL alone";
  // POSIX record locks belong to a process, and closing any descriptor of the file in that process
  // drops them. Reading from a separate process therefore cannot take this lock away.
  EXPECT_GT(fdtest::OwnLocksOn(fdk), 0) << "the repository connection keeps its lock";
  AddTask("LATER", Log("later.log"), "INACTIVE", kNow);
  EXPECT_EQ(fdtest::QueryInOtherProcess(fdk, "SELECT STATUS FROM TASK WHERE JOB_NAME='LATER'").output, "INACTIVE\n");
}

// Every failed task of a run is told in the notices, after the run's boxes;
// a clean task adds nothing; a later clean run clears the old note.
TEST_F(Runner, FailedTasksAreNoticed) {
  AddBatchJob("CLEAN", "WRITE fine");
  // FROB alone would only raise a notice; what fails the job is EXIT with a line after it.
  AddBatchJob("STOPS", "FROB\r\nEXIT\r\nWRITE never");
  AddTask("CLEAN", Log("clean.log"), "WAITING", kNow);
  AddTask("STOPS", Log("stops.log"), "WAITING", kNow);
  AddTask("MISSING", Log("missing.log"), "WAITING", kNow);
  Run();
  // The three tasks share one asking time, and the failure notices follow the order in which the
  // tasks were added. The one for FROB comes from the run itself and so stands ahead of both.
  EXPECT_EQ(host->notices,
            (std::vector<std::string>{"Invalid job command: FROB",
                                      "Task STOPS failed: Job STOPS ended with EXIT before its last line.",
                                      "Task MISSING failed: Cannot find job MISSING"}));
  EXPECT_EQ(OutsideRows("SELECT JOB_NAME, STATUS, NOTES FROM TASK ORDER BY JOB_NAME"),
            (std::vector<std::string>{"CLEAN|DONE|NULL", "MISSING|DONE|Cannot find job MISSING",
                                      "STOPS|DONE|Job STOPS ended with EXIT before its last line."}));
  host->notices.clear();
  Write("UPDATE [fdk_default_dbalias].BATCH_JOB SET JOB_DEF='WRITE fixed' WHERE JOB_NAME='STOPS'");
  Write("UPDATE [fdk_default_dbalias].TASK SET STATUS='WAITING' WHERE JOB_NAME='STOPS'");
  Run();
  EXPECT_TRUE(host->notices.empty()) << host->notices.front();
  EXPECT_EQ(TaskRow("STOPS"), "DONE|2026-06-01 08:00:00|0|NULL");
}

// Only WAITING tasks due by now run, earliest first, all in one run with
// one status table; the notice names the first.
TEST_F(Runner, WhichTasksRunAndInWhatOrder) {
  AddBatchJob("MARK", "WRITE mark");
  AddBatchJob("FIRST", "DOJOB MARK");
  AddBatchJob("SECOND", "IF STATUS(MARK) THEN WRITE after first");
  AddBatchJob("IDLE", "WRITE idle");
  // SECOND is added first but due an hour after FIRST, so the asking time and not the order of
  // adding must decide. Its script writes only if MARK has run, and MARK runs inside FIRST: the
  // line in its log proves both the order and the shared status table.
  AddTask("SECOND", Log("second.log"), "WAITING", kNow);
  AddTask("FIRST", Log("first.log"), "WAITING", Later(kNow, -3600));
  // One second after now is not yet due, while SECOND, due exactly at now, runs.
  AddTask("LATER", Log("later.log"), "WAITING", Later(kNow, 1));
  // These would be due by their time, so it is the status alone that holds them back.
  for (const char* status : {"INACTIVE", "DONE", "RUNNING"}) {
    AddBatchJob(std::string("IS_") + status, "WRITE ran");
    AddTask(std::string("IS_") + status, Log(status), status, Later(kNow, -60));
  }
  Run();
  EXPECT_EQ(host->runningNotices, std::vector<std::string>{"Task FIRST is running."});
  EXPECT_EQ(FileLines(Log("second.log"))[1], "AFTER FIRST");
  EXPECT_EQ(TaskRow("FIRST"), "DONE|2026-06-01 08:00:00|0|NULL");
  EXPECT_EQ(TaskRow("SECOND"), "DONE|2026-06-01 08:00:00|0|NULL");
  EXPECT_EQ(TaskRow("LATER"), "WAITING|NULL|NULL|NULL");
  for (const char* status : {"INACTIVE", "DONE", "RUNNING"}) {
    EXPECT_EQ(TaskRow(std::string("IS_") + status), std::string(status) + "|NULL|NULL|NULL");
    EXPECT_FALSE(std::filesystem::exists(Log(status)));
  }
}

// A stored job that presses the run-task button again while it runs.
class PressAgain : public NoStoredJobs {
 public:
  // Set after construction, since the host itself is built from this object.
  RunnerHost* host = nullptr;
  size_t noticesDuring = 0;
  JobOutcome TestRunDataTransJob(const std::string&) override {
    ProcessBatch::RunWaitingTasks(*host);
    // Read right after the inner call: 1 is the notice of the outer run alone, 2 would mean that
    // the inner call had started one too. The cast needs the host to be a WindowlessHost, as the
    // test makes it.
    noticesDuring = static_cast<WindowlessHost*>(host)->runningNotices.size();
    // A default outcome counts as success, so the task ends with NULL notes.
    return {};
  }
};

TEST_F(Runner, Guards) {
  AddBatchJob("JOB1", "WRITE x");
  AddTask("JOB1", Log("job1.log"), "WAITING", kNow);
  struct Case {
    const char* name;
    std::function<void()> before;
  };
  // Each change alone is enough to stop a run before the first status text appears.
  const Case cases[] = {
      {"nobody logged on", [] { TheProgram().userID.clear(); }},
      {"auto-run off", [this] { host->autoRun = false; }},
      {"another run holds the busy flag", [] { TheProgram().FdkIsBusy = true; }},
  };
  const std::string user = User();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.before();
    Run();
    EXPECT_TRUE(host->runningNotices.empty());
    EXPECT_TRUE(host->statusHistory.empty());
    TheProgram().userID = user;
    EXPECT_EQ(TaskRow("JOB1"), "WAITING|NULL|NULL|NULL");
    host->autoRun = true;
    TheProgram().FdkIsBusy = false;
  }
  Write("DELETE FROM [fdk_default_dbalias].TASK");
  // With the guards open again and the task due one second from now, the run gets as far as its
  // status text but starts nothing.
  AddTask("JOB1", Log("job1.log"), "WAITING", Later(kNow, 1));
  Run();
  EXPECT_TRUE(host->runningNotices.empty()) << "nothing due";
  EXPECT_EQ(host->taskStatus, "AutoRun On");
}

TEST_F(Runner, SecondEntryDuringARunReturnsAtOnce) {
  PressAgain again;
  WindowlessHost pressing(clock, again);
  again.host = &pressing;
  Write(
      "INSERT INTO [fdk_default_dbalias].DATA_TRANS_JOB(USER_ID, JOB_NAME, JOB_TYPE, SOURCE_TABLE, SOURCE_FIELDS,"
      " TARGET_TABLE, TARGET_FIELDS) VALUES(" +
      User() + ", 'PRESS', 'COMPARE_DATA', 'a', 'x', 'b', 'x')");
  AddTask("PRESS", Log("press.log"), "WAITING", kNow);
  ProcessBatch::RunWaitingTasks(pressing);
  EXPECT_EQ(again.noticesDuring, 1u) << "the second press ran nothing";
  EXPECT_EQ(TaskRow("PRESS"), "DONE|2026-06-01 08:00:00|0|NULL");
  EXPECT_FALSE(TheProgram().FdkIsBusy);
}

// A run without the main window: a data-service job fails and says why; in
// a script DOJOB records FALSE and the script goes on.
TEST_F(Runner, StoredJobsWithoutAWindow) {
  Write(
      "INSERT INTO [fdk_default_dbalias].DATA_TRANS_JOB(USER_ID, JOB_NAME, JOB_TYPE, SOURCE_TABLE, SOURCE_FIELDS,"
      " TARGET_TABLE, TARGET_FIELDS) VALUES(" +
      User() + ", 'COPYROWS', 'TRANSFER_DATA', 'a', 'x', 'b', 'x')");
  // WRAP tests STATUS after the call, and a failed DOJOB does not fail the calling job: its NOTES
  // stay NULL. The same COPYROWS run as a task of its own is a failure.
  AddBatchJob("WRAP", "DOJOB COPYROWS\r\nIF NOT STATUS(COPYROWS) THEN WRITE copy failed");
  AddTask("WRAP", Log("wrap.log"), "WAITING", kNow);
  AddTask("COPYROWS", Log("rows.log"), "WAITING", kNow);
  Run();
  const std::string why = "The data-service job COPYROWS runs only in the program's main window.";
  EXPECT_EQ(FileLines(Log("wrap.log")),
            (std::vector<std::string>{"Job WRAP started at 2026-06-01 08:00:00", "COPY FAILED",
                                      "Job WRAP done at 2026-06-01 08:00:00"}));
  EXPECT_EQ(FileLines(Log("rows.log")),
            (std::vector<std::string>{"Job COPYROWS started at 2026-06-01 08:00:00", "Job COPYROWS failed. " + why}));
  EXPECT_EQ(TaskRow("WRAP"), "DONE|2026-06-01 08:00:00|0|NULL");
  EXPECT_EQ(TaskRow("COPYROWS"), "DONE|2026-06-01 08:00:00|0|" + why);
}

// A job list that cannot be read fails each due task, saying why.
TEST_F(Runner, JobListThatCannotBeRead) {
  AddBatchJob("JOB1", "WRITE x");
  AddTask("JOB1", Log("job1.log"), "WAITING", kNow);
  appdb::Database::Open(folder() + "FDK.mdb")->ExecuteSqlite("DROP VIEW Q_ALL_JOBS");
  Run();
  const std::vector<std::string> log = FileLines(Log("job1.log"));
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "Job JOB1 started at 2026-06-01 08:00:00");
  const std::string prefix = "Job JOB1 failed. ";
  // rfind with position 0 tests only for a prefix. What follows is the reason, of which only the
  // view's name is pinned; NOTES must hold the same text as the log.
  ASSERT_EQ(log[1].rfind(prefix, 0), 0u) << log[1];
  const std::string why = log[1].substr(prefix.size());
  EXPECT_NE(why.find("Q_ALL_JOBS"), std::string::npos) << why;
  EXPECT_EQ(TaskRow("JOB1"), "DONE|2026-06-01 08:00:00|0|" + why);
}

// An update that fails leaves the row as it was; the task's log says why.
TEST_F(Runner, FailedUpdateLeavesTheRow) {
  AddBatchJob("JOB1", "WRITE x");
  AddTask("JOB1", Log("job1.log"), "WAITING", kNow);
  // The trigger aborts each update of TASK, yet the job itself still runs: the log has the start
  // line, x and the done line, and the update's error comes fourth.
  appdb::Database::Open(folder() + "FDK.mdb")
      ->ExecuteSqlite(
          "CREATE TRIGGER no_updates BEFORE UPDATE ON TASK BEGIN SELECT RAISE(ABORT, 'tasks are frozen'); END");
  Run();
  EXPECT_EQ(TaskRow("JOB1"), "WAITING|NULL|NULL|NULL");
  const std::vector<std::string> log = FileLines(Log("job1.log"));
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[2], "Job JOB1 done at 2026-06-01 08:00:00");
  EXPECT_NE(log[3].find("tasks are frozen"), std::string::npos) << log[3];
}

// The due-task read's own error keeps its box; nothing runs.
TEST_F(Runner, ReadErrorShowsItsBox) {
  AddTask("JOB1", Log("job1.log"), "WAITING", kNow);
  // A user id that is not a number stops the read with an error. The busy flag has to be released
  // on this path as well, or later runs would return at once.
  TheProgram().userID = "1 OR 1=1";
  Run();
  EXPECT_EQ(desktop->Prompts(), std::vector<std::string>{"The user id 1 OR 1=1 is not a number."});
  EXPECT_TRUE(host->runningNotices.empty());
  EXPECT_FALSE(TheProgram().FdkIsBusy);
  EXPECT_EQ(host->TaskCol().Count(), 0);
}

}  // namespace
}  // namespace ferrydesk
