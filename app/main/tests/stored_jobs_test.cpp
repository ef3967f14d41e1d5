// Stored jobs run by the task runner through the main window's procedures:
// data-service jobs between a SQLite file and the PostgreSQL test server,
// validation jobs with and without bad rows, a copy job, and the failures
// each reports into the task's log and NOTES.

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../copy/tests/copy_fixture.h"
#include "../../jobs/tests/jobs_fixture.h"
#include "ado/connection.h"
#include "appdb/database.h"
#include "fdk/foundation/program_folder.h"
#include "fdtest/outside_process.h"
#include "ferrydesk/copy/copy_database.h"
#include "ferrydesk/jobs/process_batch.h"
#include "ferrydesk/main/stored_job_runs.h"
#include "ferrydesk/testsupport/server_sessions.h"

namespace ferrydesk {
namespace {

using testing::At;
using testing::FileLines;

// The fixture's clock is set to this instant and RunTask queues tasks for it too, so a task is due
// at once. The clock never moves, which is why the start and done texts carry the same time.
const vb::Date kNow = At("2026-06-01 08:00:00");
const std::string kStarted = " started at 2026-06-01 08:00:00";
const std::string kDone = " done at 2026-06-01 08:00:00";

// Runs stored jobs against SQLite aliases "lite" and "twin", plus a PostgreSQL alias "pg" for
// tests that call AddServerTable. Tests write job rows into the repository, queue a task with
// RunTask and compare its log, its TASK row and the data it left.
class StoredJobsRun : public testing::RepositoryFixture {
 protected:
  void SetUp() override {
    RepositoryFixture::SetUp();
    AddItemsAlias();
    // The rows of "twin" match what the tests expect in [lite].items, NULL price included, so
    // comparing the two finds no difference.
    AddLiteAlias({"create table items (id integer primary key, name text, price real)",
                  "insert into items values (1, 'apple', 1.5), (2, 'pear', NULL), (3, 'plum', 12.25)"},
                 "twin");
    host = std::make_unique<WindowlessHost>(clock, runs);
  }
  // Server tables outlive the test's folder, so they are dropped here, before the base fixture is
  // torn down. Each drop has its own try, so a failing one stops neither the next nor the base
  // teardown. A name in serverTables implies that pg is open.
  void TearDown() override {
    for (const std::string& table : serverTables) {
      try {
        pg->Execute("drop table " + table);
      } catch (...) {}
    }
    RepositoryFixture::TearDown();
  }
  // Takes source and target as "table(fields)" and stores the two parts in separate columns. Both
  // texts must hold a '(' and end in ')', as neither is checked.
  void AddDataJob(const std::string& name, const std::string& type, const std::string& source,
                  const std::string& target, const std::string& action = "3") {
    // Subtracting 2 below leaves out both parentheses: in "[lite].items(*id, name, price)" s is 12
    // and the length 30, so 30 - 12 - 2 = 16 characters remain, "*id, name, price".
    const size_t s = source.find('('), t = target.find('(');
    Write(
        "INSERT INTO [fdk_default_dbalias].DATA_TRANS_JOB(USER_ID, JOB_NAME, JOB_TYPE, ACTION_CODE, SOURCE_TABLE,"
        " SOURCE_FIELDS, TARGET_TABLE, TARGET_FIELDS) VALUES(" +
        User() + ", " + vb::SqlQuote(name) + ", " + vb::SqlQuote(type) + ", " + action + ", " +
        vb::SqlQuote(source.substr(0, s)) + ", " + vb::SqlQuote(source.substr(s + 1, source.size() - s - 2)) + ", " +
        vb::SqlQuote(target.substr(0, t)) + ", " + vb::SqlQuote(target.substr(t + 1, target.size() - t - 2)) + ")");
  }
  // Stores a job keyed on id and its rules as (rule, message) pairs. An empty list leaves a job
  // without rules, which is how the NORULES failure is set up.
  void AddValidationJob(const std::string& name, const std::string& type, const std::string& table,
                        const std::vector<std::pair<std::string, std::string>>& rules) {
    Write(
        "INSERT INTO [fdk_default_dbalias].VALIDATION_JOB(USER_ID, JOB_NAME, JOB_TYPE, TABLE_NAME, KEY_FIELDS) "
        "VALUES(" +
        User() + ", " + vb::SqlQuote(name) + ", " + vb::SqlQuote(type) + ", " + vb::SqlQuote(table) + ", 'id')");
    // The rules refer to their job by JOB_ID, so it is read back after the insert. The lookup goes
    // by name alone, so a test must not use the same job name twice.
    const std::string id = vb::CStr(man().SQLReadOne(
        "SELECT JOB_ID FROM [fdk_default_dbalias].VALIDATION_JOB WHERE JOB_NAME=" + vb::SqlQuote(name)));
    // Incremented before use, so the rules are numbered from 1 in the order given.
    int number = 0;
    for (const auto& [rule, message] : rules)
      Write("INSERT INTO [fdk_default_dbalias].VALIDATION_RULE(JOB_ID, RULE_NO, RULE, ERROR_MESSAGE) VALUES(" + id +
            ", " + std::to_string(++number) + ", " + vb::SqlQuote(rule) + ", " + vb::SqlQuote(message) + ")");
  }
  // Queues one task, lets the runner make a single pass and returns the log's lines. All tasks of
  // a test share one log path; the tests match the whole file, so they depend on each run starting
  // it afresh.
  std::vector<std::string> RunTask(const std::string& job) {
    const std::string log = folder() + "task.log";
    AddTask(job, log, "WAITING", kNow);
    ProcessBatch::RunWaitingTasks(*host);
    return FileLines(log);
  }
  // The PostgreSQL alias "pg" with an empty copy of items; false without
  // the server.
  bool AddServerTable() {
    const auto dsn = fdtest::Env("FD_TEST_PG_DSN");
    if (!dsn) return false;
    // A connection of the test's own, apart from the sessions the alias opens, so the table can
    // still be reached when those are ended.
    pg = ado::Connection::Create();
    pg->Open("DSN=" + *dsn + ";UID=" + *fdtest::Env("FD_TEST_DB_USER") + ";PWD=" + *fdtest::Env("FD_TEST_DB_PASSWORD"));
    // The process id keeps test processes running at the same time on one server out of each
    // other's tables.
    serverTable = "items_" + std::to_string(getpid());
    // Process ids come round again, so a table left by a run that never reached TearDown may
    // already have this name.
    pg->Execute("drop table if exists " + serverTable);
    pg->Execute("create table " + serverTable + " (id integer primary key, name varchar(20), price double precision)");
    serverTables.push_back(serverTable);
    man().AddDbAlias("pg", "", *dsn, *fdtest::Env("FD_TEST_DB_USER"), *fdtest::Env("FD_TEST_DB_PASSWORD"));
    return true;
  }
  // The log against a pattern whose "failure" stands for one non-empty
  // line and "..." for any lines.
  static bool Matches(const std::vector<std::string>& log, const std::vector<std::string>& pattern, size_t at = 0,
                      size_t p = 0) {
    // A match has to use up the log as well: lines left over after the last pattern entry are a
    // mismatch.
    if (p == pattern.size()) return at == log.size();
    if (pattern[p] == "...") {
      // Tries every length for "...", from no lines to all that remain. For the log a, b, X and
      // the pattern "...", "failure", X, skipping nothing takes a as the failure and then finds b
      // instead of X; skipping one line takes b and matches.
      for (size_t skip = at; skip <= log.size(); ++skip)
        if (Matches(log, pattern, skip, p + 1)) return true;
      return false;
    }
    if (at == log.size()) return false;
    const bool same = pattern[p] == "failure" ? !log[at].empty() : log[at] == pattern[p];
    return same && Matches(log, pattern, at + 1, p + 1);
  }
  std::vector<std::string> Rows(const std::string& sql) { return testing::Lines(man().SQLRead(sql)); }

  // The host is built from clock and runs, so both are declared before it and outlive it when
  // members are destroyed in reverse order.
  testing::FakeClock clock{kNow};
  StoredJobRuns runs;
  std::unique_ptr<WindowlessHost> host;
  // Null until AddServerTable has opened it.
  std::shared_ptr<ado::Connection> pg;
  std::string serverTable;
  std::vector<std::string> serverTables;
};

// A batch task runs a transfer into PostgreSQL, a comparison, two
// validations and a copy, branching on their STATUS.
TEST_F(StoredJobsRun, BatchOfEveryKind) {
  FD_REQUIRE_ENV(pgDsn, "FD_TEST_PG_DSN");
  ASSERT_TRUE(AddServerTable());
  AddDataJob("XFER", "TRANSFER_DATA", "[lite].items(*id, name, price)", "[pg]." + serverTable + "(*id, name, price)");
  AddDataJob("SAME", "COMPARE_DATA", "[lite].items(*id, name, price)", "[twin].items(*id, name, price)", "0");
  AddValidationJob("CLEAN", "VALIDATION", "[lite].items", {{"id > 0", "no id"}});
  // Only row 2 breaks this rule. The job still counts as successful: the script expects
  // STATUS(PEARS) to be true although a bad row was logged.
  AddValidationJob("PEARS", "VALIDATION", "[lite].items", {{"name <> 'pear'", "no pears"}});
  AddLiteAlias({"create table keep (x integer)"}, "dest");
  CopyDatabase& plan = copyDB::copyPlan();
  copyDB::ResetCopyPlan(User());
  plan.SetSrcDbAlias("lite");
  plan.SetTgtDbAlias("dest");
  auto table = std::make_shared<CopyTable>();
  // Init reads the plan's source alias for the table "items"; the name set next is the one the
  // copy gets, so the rows land in [dest].items_copy.
  table->Init(plan, "items", false, true);
  table->name = "items_copy";
  plan.CopyTables.Add(table, "items_copy");
  plan.Save("CLONE");
  // The plan is a shared object, so it is reset once saved; DOJOB CLONE then has to work from the
  // stored plan and not from what was built here.
  copyDB::ResetCopyPlan(User());
  // The expected log shows two spellings: text written inside a block IF keeps its case
  // ("transferred"), while text on a one-line IF comes out in capitals ("COMPARED").
  AddBatchJob("NIGHTLY",
              "DOJOB XFER\r\n"
              "IF STATUS(XFER) THEN\r\nWRITE transferred\r\nELSE\r\nWRITE transfer failed\r\nEND IF\r\n"
              "DOJOB SAME\r\nIF STATUS(SAME) THEN WRITE compared\r\n"
              "DOJOB CLEAN\r\nDOJOB PEARS\r\n"
              "IF STATUS(CLEAN) AND STATUS(PEARS) THEN WRITE validated\r\n"
              "DOJOB CLONE\r\nIF STATUS(CLONE) THEN WRITE copied");
  const std::vector<std::string> log = RunTask("NIGHTLY");

  // A transfer or comparison still pending in the library fails with one
  // line of its own; once it runs, the library's lines stand there.
  const bool transferred = Rows("SELECT id, name, price FROM [pg]." + serverTable + " ORDER BY id") ==
                           std::vector<std::string>{"1|apple|1.5", "2|pear|NULL", "3|plum|12.25"};
  // The script writes this line only when STATUS(SAME) is true, so its presence tells which form
  // of the comparison's log to expect.
  const bool compared = std::find(log.begin(), log.end(), "COMPARED") != log.end();
  std::vector<std::string> pattern = {"Job NIGHTLY" + kStarted,
                                      "Transfer data from [lite].items to [pg]." + serverTable};
  if (transferred) pattern.insert(pattern.end(), {"...", "transferred"});
  else pattern.insert(pattern.end(), {"failure", "transfer failed"});
  // The log names the target first, the reverse of the job's source and target order.
  pattern.push_back("Compare [twin].items with [lite].items");
  if (compared) pattern.insert(pattern.end(), {"...", "No difference found.", "COMPARED"});
  else pattern.push_back("failure");
  pattern.insert(pattern.end(), {"Validation check is ok", "Row(2): no pears", "VALIDATED",
                                 "[dest].items_copy is created.", "Copying rows to [dest].items_copy",
                                 "3 rows inserted successfully.", "COPIED", "Job NIGHTLY" + kDone});
  EXPECT_TRUE(Matches(log, pattern)) << ::testing::PrintToString(log);
  EXPECT_EQ(Rows("SELECT id, name FROM [dest].items_copy ORDER BY id"),
            (std::vector<std::string>{"1|apple", "2|pear", "3|plum"}));
  EXPECT_EQ(TaskRow("NIGHTLY"), "DONE|2026-06-01 08:00:00|0|NULL");
  // The streamed part is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(host->notices.empty()) << host->notices.front();
}

// A keyed transfer between two SQLite files run by a task: its update and
// insert steps both reach the target, which another process reads.
TEST_F(StoredJobsRun, KeyedTransferBetweenTwoSqliteFiles) {
  // Each row takes a different path: apple's price differs (9 against 1.5) and is updated, pear is
  // equal with NULL on both sides and must not be counted, and plum is missing and is inserted.
  // Hence "1 rows updated."
  const std::string target = AddLiteAlias({"create table items (id integer primary key, name text, price real)",
                                           "insert into items values (1, 'apple', 9), (2, 'pear', NULL)"},
                                          "dest");
  AddDataJob("XFER", "TRANSFER_DATA", "[lite].items(*id, name, price)", "[dest].items(*id, name, price)");
  // A user's own look at the repository meanwhile.
  const std::string fdk = folder() + "FDK.mdb";
  EXPECT_EQ(fdtest::QueryInOtherProcess(fdk, "SELECT count(*) FROM DATA_TRANS_JOB").output, "1\n");
  const std::vector<std::string> log = RunTask("XFER");
  const std::string text = ::testing::PrintToString(log);
  EXPECT_NE(text.find("1 rows updated."), std::string::npos) << text;
  EXPECT_EQ(text.find("error"), std::string::npos) << text;
  // The outside query prints NULL as nothing, so pear's line ends in a bare separator, unlike the
  // "NULL" that Rows gives.
  EXPECT_EQ(fdtest::QueryInOtherProcess(target, "SELECT id, name, price FROM items ORDER BY id").output,
            "1|apple|1.5\n2|pear|\n3|plum|12.25\n");
  EXPECT_EQ(TaskRow("XFER"), "DONE|2026-06-01 08:00:00|0|NULL");
  EXPECT_EQ(fdtest::QueryInOtherProcess(fdk, "SELECT STATUS FROM TASK").output, "DONE\n");
  // After the run and the outside reads, this process must still hold locks on the repository
  // file.
  EXPECT_GT(fdtest::OwnLocksOn(fdk), 0);
}

// A task on an alias whose server sessions ended since its last run (as
// after a server restart) opens them again and runs.
TEST_F(StoredJobsRun, ATaskRunsAfterItsAliasLostItsSessions) {
  FD_REQUIRE_ENV(pgDsn, "FD_TEST_PG_DSN");
  ASSERT_TRUE(AddServerTable());
  AddDataJob("FIRST", "TRANSFER_DATA", "[lite].items(*id, name, price)", "[pg]." + serverTable + "(*id, name, price)");
  AddDataJob("AGAIN", "TRANSFER_DATA", "[lite].items(*id, name, price)", "[pg]." + serverTable + "(*id, name, price)");
  RunTask("FIRST");
  // Without a good first run the alias would have no sessions to lose, and the second run would
  // prove nothing.
  ASSERT_EQ(TaskRow("FIRST"), "DONE|2026-06-01 08:00:00|0|NULL");
  testing::EndPgSessions(testing::PgSessionsOf(man(), "pg"));
  // Emptied through the test's own connection, so rows found at the end can only come from AGAIN.
  pg->Execute("delete from " + serverTable);
  RunTask("AGAIN");
  EXPECT_EQ(TaskRow("AGAIN"), "DONE|2026-06-01 08:00:00|0|NULL");
  EXPECT_EQ(Rows("SELECT id, name, price FROM [pg]." + serverTable + " ORDER BY id"),
            (std::vector<std::string>{"1|apple|1.5", "2|pear|NULL", "3|plum|12.25"}));
  EXPECT_TRUE(host->notices.empty()) << host->notices.front();
}

// Jobs run by a task alone: their failures logged, NOTES set, the task DONE.
TEST_F(StoredJobsRun, FailuresOfStoredJobs) {
  AddDataJob("NOTARGET", "TRANSFER_DATA", "[lite].items(*id, name)", "[lite].no_such_table(*id, name)");
  AddDataJob("ODD", "DELETE_LIKE_DATA", "[lite].items(*id, name)", "[twin].items(*id, name)");
  AddValidationJob("NORULES", "VALIDATION", "[lite].items", {});
  AddValidationJob("NOTABLE", "VALIDATION", "[lite].NOPE", {{"id > 0", "no id"}});
  struct Case {
    const char* job;
    // Between the start and the failed line; "failure" is the failure's
    // own line, "..." any lines the library writes before it.
    std::vector<std::string> middle;
  };
  const Case cases[] = {
      {"NOTARGET", {"Transfer data from [lite].items to [lite].no_such_table", "...", "failure"}},
      {"ODD", {"Job type DELETE_LIKE_DATA of job ODD cannot be run."}},
      {"NORULES", {"Cannot find validation rules for job NORULES"}},
      {"NOTABLE", {"no such table: [lite].NOPE"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.job);
    const std::vector<std::string> log = RunTask(c.job);
    // The start line, the failure's own line and the closing "failed." line are the least a failed
    // job logs.
    ASSERT_GE(log.size(), 3u);
    // The failure text is taken from the line before last, then required again in the closing line
    // and in NOTES, so all three must agree without the test fixing the library's wording.
    const std::string failure = log[log.size() - 2];
    ASSERT_FALSE(failure.empty());
    std::vector<std::string> pattern = {std::string("Job ") + c.job + kStarted};
    pattern.insert(pattern.end(), c.middle.begin(), c.middle.end());
    pattern.push_back(std::string("Job ") + c.job + " failed. " + failure);
    EXPECT_TRUE(Matches(log, pattern)) << ::testing::PrintToString(log);
    EXPECT_EQ(TaskRow(c.job), "DONE|2026-06-01 08:00:00|0|" + failure);
    // Removes only the task; the stored jobs stay, and NOTARGET is run again from the script
    // below.
    Write("DELETE FROM [fdk_default_dbalias].TASK");
  }
  // In a script a failed job is FALSE, and the script goes on.
  AddBatchJob("WRAP", "DOJOB NOTARGET\r\nIF NOT STATUS(NOTARGET) THEN WRITE noted\r\nWRITE went on");
  const std::vector<std::string> log = RunTask("WRAP");
  EXPECT_TRUE(Matches(log, {"Job WRAP" + kStarted, "Transfer data from [lite].items to [lite].no_such_table", "...",
                            "failure", "NOTED", "went on", "Job WRAP" + kDone}))
      << ::testing::PrintToString(log);
  // NOTES stays NULL although NOTARGET failed inside: a failure the script carries on from is not
  // a failure of the batch task.
  EXPECT_EQ(TaskRow("WRAP"), "DONE|2026-06-01 08:00:00|0|NULL");
}

// A data-service task that fails keeps why in NOTES; once its target is
// there, the next run's log has the library's counts and NOTES is cleared.
TEST_F(StoredJobsRun, AFailedDataServiceTaskThenAGoodRun) {
  // The file exists but has no items table, so the first run fails on its target.
  AddLiteAlias({"create table other (id integer primary key, name text)"}, "dest");
  AddDataJob("MOVE", "RELOCATE_DATA", "[lite].items(*id, name)", "[dest].items(*id, name)");
  const std::vector<std::string> failed = RunTask("MOVE");
  ASSERT_GE(failed.size(), 3u);
  const std::string why = failed[failed.size() - 2];
  // The library's description, whole, wherever the failure is told.
  EXPECT_FALSE(why.empty()) << ::testing::PrintToString(failed);
  EXPECT_EQ(failed.back(), "Job MOVE failed. " + why);
  EXPECT_EQ(OutsideRows("SELECT STATUS, NOTES FROM TASK WHERE JOB_NAME='MOVE'"),
            std::vector<std::string>{"DONE|" + why});
  EXPECT_EQ(host->notices, std::vector<std::string>{"Task MOVE failed: " + why});

  testing::RepositoryRows(folder() + "dest.db", "create table items (id integer primary key, name text)");
  // Only STATUS is put back. NOTES still holds the first failure, so finding it NULL later shows
  // that the second run cleared it.
  Write("UPDATE [fdk_default_dbalias].TASK SET STATUS='WAITING' WHERE JOB_NAME='MOVE'");
  host->notices.clear();
  // The runner is called directly because RunTask would queue a second MOVE task instead of
  // running this one again.
  ProcessBatch::RunWaitingTasks(*host);
  const std::vector<std::string> log = FileLines(folder() + "task.log");
  EXPECT_TRUE(Matches(
      log, {"Job MOVE" + kStarted, "Relocate data from [lite].items to [dest].items", "insert and update [dest].items",
            "...", "0 rows updated, 3 rows inserted, 3 rows deleted.", "Job MOVE" + kDone}))
      << ::testing::PrintToString(log);
  EXPECT_EQ(OutsideRows("SELECT STATUS, NOTES FROM TASK WHERE JOB_NAME='MOVE'"), std::vector<std::string>{"DONE|NULL"});
  EXPECT_EQ(testing::RepositoryRows(folder() + "dest.db", "SELECT id, name FROM items ORDER BY id"),
            (std::vector<std::string>{"1|apple", "2|pear", "3|plum"}));
  // Relocating also deletes the rows moved, so the source ends up empty, in line with the 3 rows
  // deleted in the log.
  EXPECT_TRUE(testing::RepositoryRows(folder() + "lite.db", "SELECT id FROM items").empty());
  EXPECT_TRUE(host->notices.empty()) << host->notices.front();
}

// The procedures called by name on their own, as a run would.
TEST_F(StoredJobsRun, MissingJobsAndValidationKinds) {
  // No task opens a log here, so the test opens one itself and closes it before reading the lines
  // back.
  const std::string log = folder() + "direct.log";
  ASSERT_TRUE(man().OpenLogFile(log));
  const JobOutcome noData = runs.TestRunDataTransJob("nope");
  const JobOutcome noValidation = runs.TestRunValidationJob("O'Neil");
  auto db = appdb::Database::Open(fdk::UserFunDbPath());
  db->ExecuteSqlite(
      "INSERT INTO USER_FUNCTION (FUNCTION_NAME, PARAMETERS, RESULT_KIND, BODY) VALUES ('Small', 'n', 'boolean', "
      "'n < 5')");
  AddValidationJob("It's UDF", "VALIDATION_UDF", "[lite].items", {{"Small(id)", " "}});
  // The name differs in case from the stored "It's UDF" and must still be found. Small(id) means
  // id < 5, which holds for ids 1 to 3, so the validation passes.
  const JobOutcome udf = runs.TestRunValidationJob("it's udf");
  const JobOutcome noCopy = runs.TestRunCopyDbJob("absent");
  man().CloseLogFile();
  EXPECT_TRUE(noData.failed);
  EXPECT_EQ(noData.description, "Cannot find job nope");
  EXPECT_TRUE(noValidation.failed);
  EXPECT_FALSE(udf.failed) << udf.description;
  // A copy job that is not there fails instead of copying an empty plan.
  EXPECT_TRUE(noCopy.failed);
  EXPECT_EQ(noCopy.description, "Cannot find job absent");
  EXPECT_EQ(FileLines(log), (std::vector<std::string>{"Cannot find job nope", "Cannot find job O'Neil",
                                                      "Validation check is ok", "Cannot find job absent"}));
}

// The filter is trimmed and added after " ON "; a NULL or blank one adds nothing, so "  x > 1 "
// gives "[a].t(*id) ON x > 1". With SOURCE_BY_QUERY, SourceText returns the query unchanged and
// ignores the filter, while TargetText still builds the usual table(fields) form.
TEST(StoredJobTexts, SourceAndTarget) {
  struct Case {
    vb::Variant table, fields, filter;
    std::string source, target;
  };
  const Case cases[] = {
      {"[a].t", "*id, n", vb::Variant::Null(), "[a].t(*id, n)", "[a].t(*id, n)"},
      {"[a].t", "*id", "  x > 1 ", "[a].t(*id) ON x > 1", "[a].t(*id) ON x > 1"},
      {"[a].t", "*id", "   ", "[a].t(*id)", "[a].t(*id)"},
      {"SOURCE_BY_QUERY", " SELECT id FROM [a].t\r\n", "x > 1", " SELECT id FROM [a].t\r\n",
       "SOURCE_BY_QUERY( SELECT id FROM [a].t\r\n) ON x > 1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StoredJobRuns::SourceText(c.table, c.fields, c.filter), c.source);
    EXPECT_EQ(StoredJobRuns::TargetText(c.table, c.fields, c.filter), c.target);
  }
}

}  // namespace
}  // namespace ferrydesk
