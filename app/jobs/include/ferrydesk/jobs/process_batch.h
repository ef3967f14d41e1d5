#pragma once
// The task runner and the job script interpreter: the user's due tasks run
// one after the other with their log open, each job by name; batch jobs are
// scripts (DOJOB, WRITE, EXIT, IF blocks, one-line IF, GOTO, STATUS
// conditions) that run further jobs. Plain C++: what the runner needs of the
// main window comes through RunnerHost.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ferrydesk/foundation/keyed_collection.h"
#include "ferrydesk/jobs/job_status.h"
#include "vb/variant.h"

namespace fdk {
class IDbFerry;
}

namespace ferrydesk {

// One due task.
class task {
 public:
  std::string JOB_NAME;
  std::string LOG_FILE_NAME;
  vb::Date ASK_TIME;
};
struct TaskKey {
  std::string operator()(const task& t) const { return t.JOB_NAME; }
};
using Task_Collection = KeyedCollection<task, TaskKey, false>;

// One saved job of the user's job list.
class JobInfo {
 public:
  std::string JOB_NAME;
  std::string JOB_TYPE;
  std::string TBL;
};
struct JobInfoKey {
  std::string operator()(const JobInfo& j) const { return j.JOB_NAME; }
};
using JobInfo_Collection = KeyedCollection<JobInfo, JobInfoKey, false>;

// Every "now" of a run.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual vb::Date Now() = 0;
};
// The local time of day, to the millisecond.
class SystemClock : public Clock {
 public:
  vb::Date Now() override;
};

// How a job's run ended. A failed run has a description; a missing job has
// already said so in the log.
struct JobOutcome {
  bool failed = false;
  bool missing = false;
  std::string description;
  static JobOutcome Failure(std::string description) { return {true, false, std::move(description)}; }
};

// The main window's stored-job procedures for the three kinds of job that
// are no script. Each reads its job by name, runs it into the open log and
// tells how it ended; none raises.
class StoredJobs {
 public:
  virtual ~StoredJobs() = default;
  virtual JobOutcome TestRunDataTransJob(const std::string& jobName) = 0;
  virtual JobOutcome TestRunValidationJob(const std::string& jobName) = 0;
  virtual JobOutcome TestRunCopyDbJob(const std::string& jobName) = 0;
};

// What the runner uses of the main window. Nothing here waits for a person.
class RunnerHost {
 public:
  virtual ~RunnerHost() = default;
  virtual fdk::IDbFerry& Man() = 0;
  // Decimal text, empty while nobody is logged on.
  virtual std::string GetUserID() = 0;
  // The program's busy flag (BusyGuard).
  virtual bool& FdkIsBusy() = 0;
  virtual bool AutoRun() = 0;
  // The tasks being run; empty outside a run.
  virtual Task_Collection& TaskCol() = 0;
  virtual std::string GetTaskStatus() = 0;
  virtual void SetTaskStatus(const std::string& text) = 0;
  // Shows the "Task ... is running." notice without its OK button and
  // returns once it has painted, or after a short bounded wait.
  virtual void ShowRunningNotice(const std::string& text) = 0;
  virtual void EndRunningNotice() = 0;
  virtual Clock& clock() = 0;
  // One run's notices (the boxes its scripts and the library raised), all
  // together after the run; called only when there are some.
  virtual void ShowNotices(const std::vector<std::string>& notices) = 0;
  virtual StoredJobs& Jobs() = 0;
};

// A host without a window, for tests and callers without one: the program
// state's library, user and busy flag; the rest kept here and recorded.
class WindowlessHost : public RunnerHost {
 public:
  WindowlessHost(Clock& clock, StoredJobs& jobs) : clock_(clock), jobs_(jobs) {}
  fdk::IDbFerry& Man() override;
  std::string GetUserID() override;
  bool& FdkIsBusy() override;
  bool AutoRun() override { return autoRun; }
  Task_Collection& TaskCol() override { return taskCol_; }
  std::string GetTaskStatus() override { return taskStatus; }
  void SetTaskStatus(const std::string& text) override;
  void ShowRunningNotice(const std::string& text) override { runningNotices.push_back(text); }
  void EndRunningNotice() override {}
  Clock& clock() override { return clock_; }
  void ShowNotices(const std::vector<std::string>& notices) override;
  StoredJobs& Jobs() override { return jobs_; }

  bool autoRun = true;
  std::string taskStatus = "AutoRun On";
  // Every text the status panel was given, in order.
  std::vector<std::string> statusHistory;
  std::vector<std::string> runningNotices;
  std::vector<std::string> notices;

 private:
  Clock& clock_;
  StoredJobs& jobs_;
  Task_Collection taskCol_;
};

// The stored-job procedures where there is no main window: each such job
// fails, saying why.
class NoStoredJobs : public StoredJobs {
 public:
  JobOutcome TestRunDataTransJob(const std::string& jobName) override;
  JobOutcome TestRunValidationJob(const std::string& jobName) override;
  JobOutcome TestRunCopyDbJob(const std::string& jobName) override;
};

namespace ProcessBatch {

// Limits of one task's run: DOJOB nesting and executed statements of one
// interpretation.
inline constexpr int kMaxJobDepth = 32;
inline constexpr int kMaxStatements = 10000;

// Entry point of the run-task button: the number of tasks it ran.
int32_t RunWaitingTasks(RunnerHost& host);
// The user's due WAITING tasks in ASK_TIME order; null when nobody is
// logged on.
std::shared_ptr<Task_Collection> LoadWaitingTasks(RunnerHost& host);
// Each failed task as "Task " name " failed: " and its note.
std::vector<std::string> RunTaskList(RunnerHost& host);
// Whole seconds between the two times, ties to even.
int32_t SecondsElapsed(vb::Date start, vb::Date end);
std::shared_ptr<JobInfo_Collection> LoadJobInfos(RunnerHost& host);
// The job between its start line and its done (or failed) line.
JobOutcome RunJobLogged(RunnerHost& host, const std::string& jobName, JobInfo_Collection& jobs, JobStatus& status);
// Runs one job by name: its result for a script's STATUS. A null status
// gives the job an empty table of its own. `depth` counts the jobs already
// running above it. Script failures are raised; how a stored job ended is
// put into `outcome` when given.
bool DoJob2(RunnerHost& host, const std::string& jobName, JobInfo_Collection& jobs, JobStatus* status,
            JobOutcome* outcome = nullptr, int depth = 0);

// The script language.
struct ParsedScript {
  std::vector<std::string> lines;  // statement lines; index 0 is line 1
  vb::Collection labels;           // upper-cased label -> 1-based line index
};
ParsedScript LoadBatchJobLines(RunnerHost& host, const std::string& jobName);
// Lines at each CR LF (or lone LF); one empty line after a final break.
int32_t SplitLines(const std::string& text, std::vector<std::string>& lines);
// Raises when the script ends in a continuation or has no statement line.
bool ParseJobDef(const std::string& text, ParsedScript& script, const std::string& jobName = {});
int ClassifyStatement(const std::string& line);
// The word at `start` (0-based; moved past leading blanks and tabs) up to
// the next blank or tab.
std::string CommandWord(size_t& start, const std::string& line);
std::string ExtractCondition(const std::string& line);
void SplitOneLineIf(const std::string& line, std::string& condition, std::string& statement);
// 1-based indexes; 0 when the block is not closed (reported).
int32_t FindNextBranch(const std::vector<std::string>& lines, int32_t index, ScriptReporter& reporter);
int32_t FindEndIf(const std::vector<std::string>& lines, int32_t index, ScriptReporter& reporter);
bool EvalStatusCondition(const std::string& condition, const JobStatus& status, ScriptReporter& reporter);
std::string EvalBracketed(const std::string& condition, ScriptReporter& reporter);
std::string EvalFlatCondition(const std::string& condition, ScriptReporter& reporter);
std::string& ReplaceAll(std::string& text, const std::string& pattern, const std::string& replacement);
std::string NormalizeBlanks(const std::string& text);
std::string TrimBlanks(const std::string& text);
// 0-based position of the first character of the set, npos when none.
size_t FindFirstOf(const std::string& text, const std::string& set);
// Run-log lines go into the task's log.
void WriteRunLog(fdk::IDbFerry& man, const std::string& line, int fileNumber = -1);

// The time text of statements and log lines: "YYYY-MM-DD HH:MM:SS".
std::string TimeText(vb::Date time);

}  // namespace ProcessBatch
}  // namespace ferrydesk
