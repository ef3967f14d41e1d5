// Batch job scripts run through DoJob2 on a fresh repository: each case's
// jobs stored in BATCH_JOB, the status table seeded as a task run seeds it;
// the result, the status entries, the log lines in order and the boxes.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ferrydesk/jobs/job_status.h"
#include "ferrydesk/jobs/process_batch.h"
#include "jobs_fixture.h"

namespace ferrydesk {
namespace {

using testing::FileLines;

const std::string kCrLf = "\r\n";

// The lines joined by CR LF, as the batch editor stores a script.
std::string Script(std::initializer_list<std::string> lines) {
  // The break goes in front of a line only once text holds something, so a one-line script has no
  // CR LF and a leading empty line leaves no trace. An empty last line does count: "x" and "" give
  // x followed by CR LF.
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : kCrLf) + line;
  return text;
}

// The table test calls Run many times on the same repository and desktop, so Run has to leave no
// rows in BATCH_JOB and no recorded boxes behind.
class Scripts : public testing::RepositoryFixture {
 protected:
  struct Outcome {
    std::string result;  // "TRUE", "FALSE" or "FAILED: " + description
    std::vector<std::string> log;
    std::vector<std::string> boxes;
  };

  // Runs MAIN with the seeded table; the other jobs are there for DOJOB.
  Outcome Run(const std::map<std::string, std::string>& jobs, JobStatus& status) {
    for (const auto& [name, script] : jobs) AddBatchJob(name, script);
    testing::FakeClock clock(testing::At("2026-06-01 08:00:00"));
    NoStoredJobs stored;
    WindowlessHost host(clock, stored);
    auto list = ProcessBatch::LoadJobInfos(host);
    // Each case logs to this same path, and the exact comparison holds only if a run begins with
    // an empty log: the first case's "no" would otherwise stand in front of the second's lines.
    const std::string log = folder() + "script.log";
    EXPECT_TRUE(man().OpenLogFile(log));
    Outcome outcome;
    // A script that fails throws out of DoJob2. Catching it here makes the description part of the
    // result and lets the clearing below run for failed cases too. Only fdk::Error is caught, so
    // another exception ends the whole test.
    try {
      outcome.result = ProcessBatch::DoJob2(host, "MAIN", *list, &status) ? "TRUE" : "FALSE";
    } catch (const fdk::Error& e) {
      outcome.result = "FAILED: " + e.description();
    }
    man().CloseLogFile();
    outcome.log = FileLines(log);
    outcome.boxes = desktop->Prompts();
    // Without this, MAIN of one case would still be in the table when the next case stores its own
    // MAIN.
    Write("DELETE FROM [fdk_default_dbalias].BATCH_JOB");
    desktop->boxes.clear();
    return outcome;
  }
};

// Log and boxes are compared whole and in order, so a case that leaves them out demands that there
// are none. statusAfter checks the listed entries and says nothing about others.
struct ScriptCase {
  const char* name;
  std::map<std::string, std::string> jobs;
  std::string result;
  std::vector<std::string> log = {};
  std::vector<std::string> boxes = {};
  std::vector<std::pair<std::string, std::string>> statusAfter = {};
};

// A reported error can leave the run going with the result TRUE, as the unknown command does,
// while an unknown GOTO label is reported and then fails the run. In the backward GOTO case CHECK1
// starts as FALSE: the first pass writes body, DOJOB CHECK1 writes check and records TRUE, and the
// second pass writes body and leaves by EXIT, which gives FALSE.
TEST_F(Scripts, Table) {
  // The endless loop has three statements a turn, since the line holding only top: counts as one.
  // 3333 turns make 9999 statements, the label line of the next turn is number 10000, and the run
  // stops before a 3334th tick.
  const std::vector<std::string> ticks(3333, "tick");
  // MAIN is itself the first of the 32 jobs. Each writes its line before it starts the next, so 32
  // lines are in the log when the last one's DOJOB is refused.
  std::vector<std::string> deep(32, "deep");
  // Log and boxes need not match one to one: a missing job writes a log line without a box, and a
  // continued last line shows a box without a log line. In the case with x defined twice, the
  // second x line writes b as a normal statement, but GOTO x returns to the first one and writes a
  // again.
  const ScriptCase cases[] = {
      {"seeded CHECK1 takes the ELSE branch",
       {{"MAIN", Script({"IF STATUS(CHECK1) THEN", "WRITE yes", "ELSE", "WRITE no", "END IF"})}},
       "TRUE",
       {"no"}},
      {"DOJOB records TRUE under the upper-cased name; STATUS is case-blind",
       {{"A", "WRITE in a"}, {"MAIN", Script({"DOJOB a", "IF STATUS(A) THEN", "WRITE ok", "END IF"})}},
       "TRUE",
       {"in a", "ok"},
       {},
       {{"A", "TRUE"}}},
      {"EXIT before the last line is FALSE",
       {{"A", Script({"EXIT", "WRITE never"})},
        {"MAIN", Script({"DOJOB A", "IF NOT STATUS(a) THEN", "WRITE exited", "END IF"})}},
       "TRUE",
       {"exited"},
       {},
       {{"A", "FALSE"}}},
      {"EXIT as the last line is TRUE", {{"MAIN", Script({"WRITE x", "EXIT"})}}, "TRUE", {"x"}},
      {"one-line IF writes in capitals and goes on",
       {{"A", "WRITE a"}, {"MAIN", Script({"DOJOB A", "IF STATUS(A) THEN WRITE \"quiet text\"", "WRITE next"})}},
       "TRUE",
       {"a", "QUIET TEXT", "next"}},
      {"quoted WRITE keeps its colon",
       {{"MAIN", Script({"WRITE \"at 10:30 sharp\" 'why", "WRITE \"open quote"})}},
       "TRUE",
       {"at 10:30 sharp", "open quote"}},
      {"unquoted WRITE keeps the blank before the apostrophe", {{"MAIN", "WRITE hello 'comment"}}, "TRUE", {"hello "}},
      {"unquoted WRITE with a colon is a label and a statement",
       {{"MAIN", "WRITE time: 10"}},
       "TRUE",
       {"RUN_ERROR: UNKNOWN Command: 10"},
       {"Invalid job command: 10"}},
      {"backward GOTO repeats, a label alone labels an empty line",
       {{"CHECK1", "WRITE check"},
        {"MAIN", Script({"back:", "WRITE body", "IF STATUS(CHECK1) THEN EXIT", "DOJOB CHECK1", "GOTO back"})}},
       "FALSE",
       {"body", "check", "body"}},
      {"only a label's first definition counts",
       {{"CHECK1", "WRITE c"},
        {"MAIN", Script({"x: WRITE a", "IF STATUS(CHECK1) THEN EXIT", "DOJOB CHECK1", "x: WRITE b", "GOTO x"})}},
       "FALSE",
       {"a", "c", "b", "a"}},
      {"forward GOTO is reported and taken",
       {{"MAIN", Script({"GOTO skip", "WRITE skipped", "skip: WRITE landed"})}},
       "TRUE",
       {"RUN_ERROR: forward GOTO is not allowed.", "landed"},
       {"Invalid job command: SKIP"}},
      {"GOTO to an unknown label fails the run",
       {{"MAIN", Script({"GOTO nowhere", "WRITE x"})}},
       "FAILED: GOTO NOWHERE in job MAIN names no label of the job.",
       {"RUN_ERROR: GOTO unknown label"},
       {"Invalid job command: NOWHERE"}},
      {"IF without THEN",
       {{"MAIN", Script({"IF STATUS(CHECK1)", "WRITE after"})}},
       "TRUE",
       {"RUN_ERROR: IF without THEN", "after"},
       {"if statement Missing then: IF STATUS(CHECK1)"}},
      {"unknown command",
       {{"MAIN", "FROB  x"}},
       "TRUE",
       {"RUN_ERROR: UNKNOWN Command: FROB  x"},
       {"Invalid job command: FROB  x"}},
      {"END IF without IF",
       {{"MAIN", Script({"WRITE a", "END IF", "WRITE b"})}},
       "TRUE",
       {"a", "RUN_ERROR: ENDIF without IF", "b"},
       {"Too many end if"}},
      {"END JOB inside an IF block",
       {{"MAIN", Script({"IF TRUE THEN", "WRITE in", "END JOB", "WRITE never"})}},
       "TRUE",
       {"in", "RUN_ERROR: IF without ENDIF"},
       {"invalid job file", "IF without ENDIF"}},
      {"END JOB after a stray ENDIF",
       {{"MAIN", Script({"ENDIF", "END JOB"})}},
       "TRUE",
       {"RUN_ERROR: ENDIF without IF", "RUN_ERROR: ENDIF without IF"},
       {"invalid job file", "Too many end if", "ENDIF without IF"}},
      {"IF block without END IF fails the run",
       {{"MAIN", Script({"IF STATUS(CHECK1) THEN", "WRITE x"})}},
       "FAILED: An IF block of job MAIN has no END IF.",
       {"RUN_ERROR: If block not properly ended."},
       {"if block not properly ended in function "}},
      {"a bracket too many is reported and the rest evaluated",
       {{"MAIN", Script({"IF ((TRUE) THEN", "WRITE yes", "END IF", "WRITE after"})}},
       "TRUE",
       {"RUN_ERROR: unbalanced bracket", "RUN_ERROR: unbalanced bracket", "after"},
       {"Unbalanced bracket", "unbalanced bracket"}},
      {"a closing bracket first fails the run",
       {{"MAIN", Script({"IF TRUE) THEN", "END IF"})}},
       "FAILED: The condition TRUE) closes a bracket it never opened.",
       {"RUN_ERROR: unbalanced bracket", "RUN_ERROR: unbalanced bracket"},
       {"Unbalanced bracket", "Unbalanced bracket"}},
      {"ELSE IF and ELSEIF alike",
       {{"MAIN", Script({"IF STATUS(CHECK1) THEN", "WRITE one", "ELSE IF NOT STATUS(CHECK2) THEN", "WRITE two",
                         "ELSEIF TRUE THEN", "WRITE three", "ELSE", "WRITE four", "ENDIF", "WRITE end"})}},
       "TRUE",
       {"two", "end"}},
      {"ELSEIF runs no statement after its THEN",
       {{"MAIN",
         Script({"IF STATUS(CHECK1) THEN", "WRITE one", "ELSEIF TRUE THEN WRITE ignored", "WRITE two", "END IF"})}},
       "TRUE",
       {"two"}},
      {"ELSE is a prefix test",
       {{"MAIN", Script({"IF STATUS(CHECK1) THEN", "WRITE one", "ELSEWHERE", "WRITE two", "END IF"})}},
       "TRUE",
       {"two"}},
      {"an apostrophe after THEN makes a one-line IF",
       {{"MAIN", Script({"IF STATUS(CHECK1) THEN 'note", "WRITE below", "END IF"})}},
       "TRUE",
       {"below", "RUN_ERROR: ENDIF without IF"},
       {"Too many end if"}},
      {"nested blocks: the inner block is skipped whole",
       {{"MAIN", Script({"IF STATUS(CHECK1) THEN", "IF TRUE THEN", "WRITE inner", "ELSE", "WRITE inner else", "END IF",
                         "ELSE", "WRITE outer else", "END IF"})}},
       "TRUE",
       {"outer else"}},
      {"a JOB frame runs its statements",
       {{"MAIN", Script({"JOB main", "WRITE framed", "END JOB", "WRITE after"})}},
       "TRUE",
       {"framed"}},
      {"a nested JOB header shows its box once, at parse",
       {{"MAIN", Script({"JOB a", "JOB b", "WRITE x", "END JOB"})}},
       "TRUE",
       {"x"},
       {"invalid job file"}},
      {"END JOB without a frame", {{"MAIN", Script({"WRITE x", "END JOB"})}}, "TRUE", {"x"}, {"invalid job file"}},
      {"a continued line", {{"MAIN", Script({"WRITE one _", "two _", "three"})}}, "TRUE", {"one two three"}},
      {"a continuation on the last line fails the parse",
       {{"MAIN", Script({"WRITE x", "WRITE y _"})}},
       "FAILED: Job MAIN ends in a continued line.",
       {},
       {"Invalid job file"}},
      {"comments and blank lines only",
       {{"MAIN", Script({"' a note", "   ", "\t' indented", ""})}},
       "FAILED: Job MAIN has no statement to run."},
      {"an empty script", {{"MAIN", ""}}, "FAILED: Job MAIN has no statement to run."},
      {"lines broken by LF alone", {{"MAIN", "WRITE one\nWRITE two\n"}}, "TRUE", {"one", "two"}},
      {"DOJOB of a missing job records FALSE",
       {{"MAIN", Script({"DOJOB ghost", "IF NOT STATUS(GHOST) THEN", "WRITE no ghost", "END IF"})}},
       "TRUE",
       {"RUN ERROR: Cannot find job ghost", "no ghost"},
       {},
       {{"GHOST", "FALSE"}}},
      {"a DOJOB job's own table starts empty",
       {{"A", Script({"IF STATUS(CHECK1) THEN", "END IF"})}, {"MAIN", Script({"DOJOB A", "WRITE not reached"})}},
       "FAILED: STATUS(CHECK1) names no job this script has run."},
      {"NOT NOT FALSE stays NOT TRUE",
       {{"MAIN", Script({"IF NOT NOT FALSE THEN", "WRITE holds", "ELSE", "WRITE does not hold", "END IF"})}},
       "TRUE",
       {"does not hold"}},
      {"a job that runs itself stops at 32 jobs",
       {{"MAIN", Script({"WRITE deep", "DOJOB main"})}},
       "FAILED: DOJOB nesting deeper than 32 jobs at main.",
       deep},
      {"GOTO to its own line stops after 10000 statements",
       {{"MAIN", "spin: GOTO spin"}},
       "FAILED: Job MAIN stopped after 10000 statements."},
      {"a backward loop stops after 10000 statements",
       {{"MAIN", Script({"top:", "WRITE tick", "GOTO top"})}},
       "FAILED: Job MAIN stopped after 10000 statements.",
       ticks},
      {"DOJOB without a name records nothing",
       {{"MAIN", Script({"DOJOB", "WRITE on"})}},
       "TRUE",
       {"RUN ERROR: Cannot find job ", "on"}},
      {"a job name with a quote",
       {{"O'Brien", "WRITE quoted"}, {"MAIN", Script({"DOJOB O'Brien", "IF STATUS(o'brien) THEN WRITE ok"})}},
       "TRUE",
       {"quoted", "OK"},
       {},
       {{"O'BRIEN", "TRUE"}}},
  };
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.name);
    JobStatus status;
    // add takes the value first and the name second. The entries have to exist beforehand, because
    // STATUS of a name that is not in the table fails the run.
    for (const char* seeded : {"CHECK1", "CHECK2", "ACTION3"}) status.add("FALSE", seeded);
    const Outcome outcome = Run(c.jobs, status);
    EXPECT_EQ(outcome.result, c.result);
    EXPECT_EQ(outcome.log, c.log);
    EXPECT_EQ(outcome.boxes, c.boxes);
    for (const auto& [name, value] : c.statusAfter) {
      // Status throws for an unknown name, so a missing entry has to stop here. ASSERT leaves the
      // test function, which also skips the cases that follow.
      ASSERT_TRUE(status.Exists(name)) << name;
      EXPECT_EQ(status.Status(name), value) << name;
    }
  }
}

class RecordingReporter : public ScriptReporter {
 public:
  void Report(const std::string& line, const std::string& box) override { reports.push_back(line + " | " + box); }
  std::vector<std::string> reports;
};

// Conditions against a status table: holds, does not hold, or fails.
TEST(Conditions, Table) {
  struct Case {
    const char* condition;
    std::vector<std::pair<std::string, std::string>> entries;
    const char* expected;  // "holds", "no" or "fails"
    size_t reports = 0;
  };
  // AND binds tighter than OR: TRUE OR FALSE AND FALSE holds, where plain left to right would give
  // (TRUE OR FALSE) AND FALSE, which does not. A bracket left open is reported and the condition
  // does not hold, but a closing one too many throws after its two reports. An unknown STATUS name
  // throws, while the unknown word MAYBE just does not hold.
  const Case cases[] = {
      {"TRUE", {}, "holds"},
      {"  true  ", {}, "holds"},
      {"FALSE", {}, "no"},
      {"NOT TRUE", {}, "no"},
      {"NOT FALSE", {}, "holds"},
      {"NOT NOT FALSE", {}, "no"},
      {"NOT  NOT\tTRUE", {}, "holds"},
      {"TRUE AND FALSE", {}, "no"},
      {"TRUE AND TRUE AND TRUE", {}, "holds"},
      {"FALSE AND TRUE AND TRUE", {}, "no"},
      {"FALSE OR TRUE", {}, "holds"},
      {"TRUE OR FALSE AND FALSE", {}, "holds"},
      {"FALSE AND TRUE OR TRUE", {}, "holds"},
      {"(TRUE)", {}, "holds"},
      {"((FALSE OR TRUE) AND (NOT FALSE))", {}, "holds"},
      {"status(a)", {{"A", "TRUE"}}, "holds"},
      {"STATUS( a ) AND STATUS(B)", {{"A", "TRUE"}, {"b", "FALSE"}}, "no"},
      {"NOT STATUS(A) AND (STATUS(B) OR TRUE)", {{"A", "FALSE"}, {"B", "FALSE"}}, "holds"},
      {"NOT STATUS(A) AND (STATUS(B) OR TRUE)", {{"A", "TRUE"}, {"B", "TRUE"}}, "no"},
      {"STATUS(MISSING)", {}, "fails"},
      {"STATUS(A", {{"A", "TRUE"}}, "fails"},
      {"TRUE)", {}, "fails", 2},
      {"((TRUE)", {}, "no", 2},
      {"MAYBE", {}, "no"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.condition);
    JobStatus status;
    for (const auto& [name, value] : c.entries) status.SetStatus(name, value);
    RecordingReporter reporter;
    std::string got;
    // The reporter lives outside the try block, so reports made before a throw are still counted,
    // as TRUE) needs with its two.
    try {
      got = status.ConditionIsOk(c.condition, reporter) ? "holds" : "no";
    } catch (const fdk::Error&) {
      got = "fails";
    }
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(reporter.reports.size(), c.reports);
  }
}

// Check1, check1 and CHECK1 are one entry, so the count stays at 1. add refuses a name that is
// already there with error number 457, whereas SetStatus replaces the value.
TEST(JobStatusTable, EntriesAreCaseBlind) {
  JobStatus status;
  EXPECT_EQ(status.Count(), 0);
  status.add("FALSE", "Check1");
  EXPECT_EQ(status.Status("CHECK1"), "FALSE");
  EXPECT_EQ(testing::ErrorNumberOf([&] { status.add("TRUE", "check1"); }), 457);
  status.SetStatus("CHECK1", "TRUE");
  EXPECT_EQ(status.Status("check1"), "TRUE");
  EXPECT_EQ(status.Count(), 1);
  // Reading an unknown name raises error number 5; it is not answered with FALSE or an empty text.
  EXPECT_EQ(testing::ErrorNumberOf([&] { status.Status("other"); }), 5);
}

// THEN decides the class of an IF: with nothing after it the line opens a block and is 1, with
// text after it, even an apostrophe, it is 0, and without THEN it is 6. END SUB is 0 as well, so
// code that handles class 0 cannot count on finding an IF. A GOTO without a label is not 10 but 7,
// like DOJOB a.
TEST(StatementClasses, Table) {
  const std::pair<const char*, int> cases[] = {
      {"", 9},
      {" \t", 9},
      {"  ' note", 8},
      {"if status(a)", 6},
      {"IF STATUS(A) THEN", 1},
      {"If status(a) then write x", 0},
      {"IF TRUE THEN'x", 0},
      {"ELSEIF TRUE THEN", 2},
      {"ELSEIF TRUE", 6},
      {"Else If TRUE THEN", 2},
      {"ELSE", 3},
      {"ELSEWHERE", 3},
      {"END IF", 4},
      {"END  JOB", 5},
      {"END SUB", 0},
      {"ENDIF", 4},
      {"GOTO top", 10},
      {"GOTO", 7},
      {"JOB nightly", 7},
      {"DOJOB a", 7},
  };
  for (const auto& [line, expected] : cases) EXPECT_EQ(ProcessBatch::ClassifyStatement(line), expected) << line;
}

TEST(ScriptText, ConditionsAndSplits) {
  using ProcessBatch::ExtractCondition;
  EXPECT_EQ(ExtractCondition("if status(a) then"), "STATUS(A)");
  EXPECT_EQ(ExtractCondition("ELSEIF  TRUE THEN WRITE x"), "TRUE");
  EXPECT_EQ(ExtractCondition("ELSE IF FALSE THEN"), "FALSE");
  // The apostrophe starts a comment, so the THEN behind it does not count and the condition ends
  // at TRUE.
  EXPECT_EQ(ExtractCondition("IF TRUE 'x THEN"), "TRUE");
  std::string condition, statement;
  // Both parts come back in capitals, which is why the one-line IF case above logs QUIET TEXT
  // although its text is quoted.
  ProcessBatch::SplitOneLineIf("if status(a) then write x", condition, statement);
  EXPECT_EQ(condition, "STATUS(A)");
  EXPECT_EQ(statement, "WRITE X");
  // A line that is no IF must empty both strings, which still hold STATUS(A) and WRITE X from the
  // call above.
  ProcessBatch::SplitOneLineIf("END SUB", condition, statement);
  EXPECT_EQ(condition, "");
  EXPECT_EQ(statement, "");
  std::vector<std::string> lines;
  // Three breaks give four lines, since what follows the last break counts even when it is empty.
  // Empty text is the exception below: it gives 0 lines, not one.
  EXPECT_EQ(ProcessBatch::SplitLines("a\r\n\r\nb\r\n", lines), 4);
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "", "b", ""}));
  EXPECT_EQ(ProcessBatch::SplitLines("", lines), 0);
  EXPECT_EQ(ProcessBatch::NormalizeBlanks(" a \t\r\n b  "), "a b");
  size_t at = 0;
  // The call moves the position: it skips the blank and the tab and stops at 2, on the D of DOJOB,
  // not behind the word.
  EXPECT_EQ(ProcessBatch::CommandWord(at, " \tDOJOB  x"), "DOJOB");
  EXPECT_EQ(at, 2u);
}

}  // namespace
}  // namespace ferrydesk
