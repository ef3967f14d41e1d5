// The task runner: the user's due tasks, each job between its start and its
// done or failed line in the task's log, and each TASK row marked DONE with
// its run time, the seconds it took and a note of what went wrong.

#include <sys/time.h>
#include <cmath>
#include <ctime>

#include "ado/recordset.h"
#include "fdk/ferry.h"
#include "ferrydesk/foundation/common.h"
#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/foundation/index_def.h"
#include "ferrydesk/foundation/program.h"
#include "ferrydesk/jobs/busy_flag.h"
#include "ferrydesk/jobs/process_batch.h"
#include "user_id.h"
#include "vb/date_text.h"
#include "vb/error.h"
#include "vb/errors.h"
#include "vb/text.h"

namespace ferrydesk {

namespace {

// A library error gives its own description, any other exception its what() text.
std::string Description(const std::exception& e) {
  if (const auto* error = dynamic_cast<const fdk::Error*>(&e)) return error->description();
  return e.what();
}

// Calls `read` for each row, and closes the rows however the reading ends.
template <class Read>
void ReadRows(const fdk::RecordsetPtr& rows, Read read) {
  try {
    // A null recordset reads as no rows.
    for (; rows && !rows->Eof(); rows->MoveNext()) read(*rows);
  } catch (...) {
    CloseIfOpen(rows);
    throw;
  }
  CloseIfOpen(rows);
}

// "a" and "b" give "a; b"; an empty side adds no separator.
std::string JoinNotes(const std::string& first, const std::string& second) {
  if (first.empty()) return second;
  if (second.empty()) return first;
  return first + "; " + second;
}

// A task run's boxes become notices that do not wait; the desktop before
// the run comes back however the run ends.
class NoticeDesktopScope {
 public:
  // SetDesktop hands back the desktop it replaces, so setting null first is how the present one is
  // fetched before it is passed to the BatchDesktop. The lambda holds a reference to the caller's
  // vector, which must therefore outlive the desktop made here.
  explicit NoticeDesktopScope(std::vector<std::string>& notices) {
    std::shared_ptr<Desktop> previous = SetDesktop(nullptr);
    previous_ = previous;
    SetDesktop(std::make_shared<BatchDesktop>([&notices](const std::string& text) { notices.push_back(text); },
                                              std::move(previous)));
  }
  ~NoticeDesktopScope() { SetDesktop(previous_); }
  NoticeDesktopScope(const NoticeDesktopScope&) = delete;
  NoticeDesktopScope& operator=(const NoticeDesktopScope&) = delete;

 private:
  std::shared_ptr<Desktop> previous_;
};

}  // namespace

// An empty id passes the digit test, as there is no character to object to. The two loaders below
// check for it before they build a statement and return null.
std::string UserIdForStatements(RunnerHost& host) {
  std::string user = host.GetUserID();
  if (user.find_first_not_of("0123456789") != std::string::npos)
    vb::Raise(vb::kErrTypeMismatch, "ProcessBatch", "The user id " + user + " is not a number.");
  return user;
}

vb::Date SystemClock::Now() {
  timeval now{};
  gettimeofday(&now, nullptr);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  // tm counts years from 1900 and months from 0, so March 2024 arrives as 124 and 2. Microseconds
  // are cut to milliseconds, 999999 giving 999.
  return vb::DateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                      static_cast<int>(now.tv_usec / 1000));
}

fdk::IDbFerry& WindowlessHost::Man() { return TheProgram().Man(); }
std::string WindowlessHost::GetUserID() { return TheProgram().userID; }
bool& WindowlessHost::FdkIsBusy() { return TheProgram().FdkIsBusy; }
// The latest text is the status; statusHistory keeps each text in the order it was set.
void WindowlessHost::SetTaskStatus(const std::string& text) {
  taskStatus = text;
  statusHistory.push_back(text);
}
void WindowlessHost::ShowNotices(const std::vector<std::string>& shown) {
  notices.insert(notices.end(), shown.begin(), shown.end());
}

// Answers with a failure outcome that names the job and raises nothing. The two methods below do
// the same for their kinds of job.
JobOutcome NoStoredJobs::TestRunDataTransJob(const std::string& jobName) {
  return JobOutcome::Failure("The data-service job " + jobName + " runs only in the program's main window.");
}
JobOutcome NoStoredJobs::TestRunValidationJob(const std::string& jobName) {
  return JobOutcome::Failure("The validation job " + jobName + " runs only in the program's main window.");
}
JobOutcome NoStoredJobs::TestRunCopyDbJob(const std::string& jobName) {
  return JobOutcome::Failure("The copy job " + jobName + " runs only in the program's main window.");
}

namespace ProcessBatch {

// Milliseconds are dropped, not rounded, so a time 900 ms past a second is written as that second.
std::string TimeText(vb::Date time) {
  vb::DateTimeParts parts = vb::SplitDate(time);
  parts.millisecond = 0;
  return vb::DateText(parts);
}

int32_t SecondsElapsed(vb::Date start, vb::Date end) {
  // Whole milliseconds first, so that a half second on the clock is a half
  // second here and rounds to even.
  const int64_t ms = std::llround(end.serial * 86400000.0) - std::llround(start.serial * 86400000.0);
  // In the default rounding mode 2500 ms gives 2 and 3500 ms gives 4. The absolute value keeps the
  // result from going negative when the clock is set back during a run.
  return static_cast<int32_t>(std::nearbyint(std::fabs(static_cast<double>(ms)) / 1000.0));
}

// Null means that nobody is logged on, an empty collection that nothing is due. A task asked for
// at the present second is due already, and the earliest ask time comes first, which is also the
// order in which the tasks run.
std::shared_ptr<Task_Collection> LoadWaitingTasks(RunnerHost& host) {
  const std::string user = UserIdForStatements(host);
  if (user.empty()) return nullptr;
  fdk::RecordsetPtr rows = host.Man().SQLRead(
      "SELECT JOB_NAME, ASK_TIME, LOG_FILE_NAME FROM [fdk_default_dbalias].TASK WHERE USER_ID=" + user +
      " AND STATUS='WAITING' AND ASK_TIME<=CDATE('" + TimeText(host.clock().Now()) + "') ORDER BY ASK_TIME");
  auto tasks = std::make_shared<Task_Collection>();
  ReadRows(rows, [&](ado::Recordset& row) {
    auto due = std::make_shared<task>();
    due->JOB_NAME = vb::CStr(row["JOB_NAME"]);
    due->ASK_TIME = vb::CDate(row["ASK_TIME"]);
    due->LOG_FILE_NAME = vb::CStr(row["LOG_FILE_NAME"]);
    tasks->Add(due, due->JOB_NAME);
  });
  return tasks;
}

// Null when nobody is logged on. Names are trimmed before they serve as keys, so padding in the
// columns does not end up in a key.
std::shared_ptr<JobInfo_Collection> LoadJobInfos(RunnerHost& host) {
  const std::string user = UserIdForStatements(host);
  if (user.empty()) return nullptr;
  fdk::RecordsetPtr rows =
      host.Man().SQLRead("SELECT JOB_NAME, JOB_TYPE, TBL FROM [fdk_default_dbalias].Q_ALL_JOBS WHERE USER_ID=" + user);
  auto jobs = std::make_shared<JobInfo_Collection>();
  ReadRows(rows, [&](ado::Recordset& row) {
    auto job = std::make_shared<JobInfo>();
    job->JOB_NAME = TrimSpaces(vb::CStr(row["JOB_NAME"]));
    job->JOB_TYPE = TrimSpaces(vb::CStr(row["JOB_TYPE"]));
    job->TBL = TrimSpaces(vb::CStr(row["TBL"]));
    jobs->Add(job, job->JOB_NAME);
  });
  return jobs;
}

// Writes the start line, runs the job and closes with a done or failed line. DoJob2 reports
// through the outcome pointer; if it raises instead, the error becomes a failed outcome, so the
// caller can go on to the next task.
JobOutcome RunJobLogged(RunnerHost& host, const std::string& jobName, JobInfo_Collection& jobs, JobStatus& status) {
  fdk::IDbFerry& man = host.Man();
  man.WriteLogFile("Job " + jobName + " started at " + TimeText(host.clock().Now()), false);
  JobOutcome outcome;
  try {
    DoJob2(host, jobName, jobs, &status, &outcome, 0);
  } catch (const std::exception& e) {
    outcome = JobOutcome::Failure(Description(e));
  }
  // A missing job gets neither closing line from here, although its start line has been written.
  if (outcome.missing) return outcome;
  if (outcome.failed) man.WriteLogFile("Job " + jobName + " failed. " + outcome.description, false);
  else man.WriteLogFile("Job " + jobName + " done at " + TimeText(host.clock().Now()), false);
  return outcome;
}

// Runs the tasks in host.TaskCol() one after another and returns a line for each that ended with a
// note. The tasks share one JobStatus, so what one job leaves in it is there for the next.
std::vector<std::string> RunTaskList(RunnerHost& host) {
  std::vector<std::string> failedTasks;
  JobStatus status;
  for (const char* seeded : {"CHECK1", "CHECK2", "ACTION3"}) status.add("FALSE", seeded);
  // Under RunWaitingTasks the flag is taken already, so Held() is not asked here and the list runs
  // either way.
  BusyGuard busy(host.FdkIsBusy());
  fdk::IDbFerry& man = host.Man();
  std::string user;
  std::shared_ptr<JobInfo_Collection> jobs;
  std::string listFailure;
  try {
    user = UserIdForStatements(host);
    jobs = LoadJobInfos(host);
  } catch (const std::exception& e) {
    // The failure is kept, not passed on, so that each task still gets its log lines and its note.
    listFailure = Description(e);
  }
  // RunJobLogged takes a reference, so a null list, as for an empty user id, is replaced by an
  // empty one.
  if (!jobs) jobs = std::make_shared<JobInfo_Collection>();

  const int32_t count = host.TaskCol().Count();
  for (int32_t i = 1; i <= count; ++i) {
    std::string note;
    // Read before the log is opened, so TIME_USED covers that step as well.
    const vb::Date start = host.clock().Now();
    std::shared_ptr<task> current = host.TaskCol().Item(i);
    if (!current) continue;
    const std::string jobName = current->JOB_NAME;
    const std::string logName = TrimSpaces(current->LOG_FILE_NAME);
    bool logOpen = false;
    if (!logName.empty()) {
      logOpen = man.OpenLogFile(logName);
      // The job runs even without its log; the note still marks the task as failed in NOTES and in
      // the returned list.
      if (!logOpen) note = "Cannot open log file " + logName + ".";
    }
    if (listFailure.empty()) {
      const JobOutcome outcome = RunJobLogged(host, jobName, *jobs, status);
      if (outcome.failed) note = JoinNotes(note, outcome.description);
    } else {
      // Without the job list no job can be found: the task says why.
      man.WriteLogFile("Job " + jobName + " started at " + TimeText(host.clock().Now()), false);
      man.WriteLogFile("Job " + jobName + " failed. " + listFailure, false);
      note = JoinNotes(note, listFailure);
    }
    const int32_t seconds = SecondsElapsed(start, host.clock().Now());
    // NULL wipes a note that an earlier run left in the row.
    const std::string notes = note.empty() ? "NOTES=NULL" : "NOTES=" + vb::SqlQuote(note);
    try {
      // A failed task is marked DONE too. LoadWaitingTasks asks for WAITING rows only, so the task
      // is not started again until its status is changed.
      man.SQLWrite("UPDATE [fdk_default_dbalias].TASK SET STATUS='DONE', " + notes + ", RUN_TIME='" + TimeText(start) +
                   "', TIME_USED=" + std::to_string(seconds) + " WHERE USER_ID=" + user +
                   " AND JOB_NAME=" + vb::SqlQuote(jobName));
    } catch (const std::exception& e) {
      // The row stays as it was; the log says why.
      man.WriteLogFile(Description(e), false);
    }
    // Closed after the update, so that an error from the update still reaches this task's log.
    if (logOpen) man.CloseLogFile();
    if (!note.empty()) failedTasks.push_back("Task " + jobName + " failed: " + note);
  }
  return failedTasks;
}

// Returns how many tasks were loaded for the run, failed ones included. The result is 0 when the
// busy flag could not be taken, AutoRun is off, loading failed or nothing is due.
int32_t RunWaitingTasks(RunnerHost& host) {
  BusyGuard busy(host.FdkIsBusy());
  if (!busy.Held() || !host.AutoRun()) return 0;
  std::shared_ptr<Task_Collection> tasks;
  try {
    tasks = LoadWaitingTasks(host);
  } catch (const std::exception& e) {
    host.TaskCol().Clear();
    // The quiet desktop is not in place yet, so this box goes to the usual one.
    MsgBox(Description(e), vbOKOnly);
    return 0;
  }
  if (!tasks || tasks->Count() == 0) return 0;
  host.ShowRunningNotice("Task " + tasks->Item(1)->JOB_NAME + " is running.");
  const std::string kept = host.GetTaskStatus();
  host.SetTaskStatus("Running Task");
  std::vector<std::string> notices;
  std::vector<std::string> failedTasks;
  {
    // The block ends before the notices are shown, so the former desktop is back by then.
    NoticeDesktopScope quiet(notices);
    // RunTaskList takes its tasks from the host, so the loaded ones must be put there first.
    host.TaskCol() = *tasks;
    try {
      failedTasks = RunTaskList(host);
    } catch (const std::exception& e) {
      // When the list itself raises, failedTasks stays empty, and this text is what tells of the
      // run.
      notices.push_back(Description(e));
    }
  }
  host.EndRunningNotice();
  if (!kept.empty()) host.SetTaskStatus(kept);
  host.TaskCol().Clear();
  // A failed task is told here too, not only in its log and NOTES.
  notices.insert(notices.end(), failedTasks.begin(), failedTasks.end());
  if (!notices.empty()) host.ShowNotices(notices);
  return tasks->Count();
}

}  // namespace ProcessBatch
}  // namespace ferrydesk
