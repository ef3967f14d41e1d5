// The job script language: parsing a batch job's text into statement lines
// and labels, and interpreting them.

#include <string_view>

#include "ado/recordset.h"
#include "fdk/ferry.h"
#include "ferrydesk/foundation/common.h"
#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/foundation/index_def.h"
#include "ferrydesk/jobs/process_batch.h"
#include "script_failure.h"
#include "user_id.h"
#include "vb/text.h"

namespace ferrydesk::ProcessBatch {

namespace {

enum Class {
  kOneLineIf = 0,
  kIfBlock = 1,
  kElseIf = 2,
  kElse = 3,
  kEndIf = 4,
  kEndJob = 5,
  kIfWithoutThen = 6,
  kCommand = 7,
  kComment = 8,
  kEmpty = 9,
  kGoto = 10,
};

bool Holds(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }
bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

// Script errors of a run: the line into the task's log, the box to the
// current desktop (a task run's desktop turns it into a notice).
class RunReporter : public ScriptReporter {
 public:
  explicit RunReporter(fdk::IDbFerry& man) : man_(man) {}
  void Report(const std::string& runLogLine, const std::string& boxText) override {
    WriteRunLog(man_, runLogLine, -1);
    MsgBox(boxText, vbOKOnly);
  }

 private:
  fdk::IDbFerry& man_;
};

// One interpretation of one job's script.
class Interpretation {
 public:
  Interpretation(RunnerHost& host, const std::string& jobName, JobInfo_Collection& jobs, JobStatus& status, int depth)
      : host_(host), jobName_(jobName), jobs_(jobs), status_(status), depth_(depth), reporter_(host.Man()) {}

  bool Run() {
    script_ = LoadBatchJobLines(host_, jobName_);
    const int32_t last = static_cast<int32_t>(script_.lines.size());
    for (int32_t index = 1; index <= last && !ended_;) {
      if (++executed_ > kMaxStatements)
        ScriptFails("Job " + jobName_ + " stopped after " + std::to_string(kMaxStatements) + " statements.");
      index = Execute(script_.lines[index - 1], index);
    }
    return ended_ ? result_ : true;
  }

 private:
  int32_t LineCount() const { return static_cast<int32_t>(script_.lines.size()); }
  const std::string& Line(int32_t index) const { return script_.lines[index - 1]; }
  bool Holds(const std::string& condition) { return status_.ConditionIsOk(condition, reporter_); }
  void End(bool result) {
    ended_ = true;
    result_ = result;
  }

  // Runs the statement that stands at `index` and answers the next index.
  int32_t Execute(const std::string& line, int32_t index) {
    switch (ClassifyStatement(line)) {
      case kEmpty:
      case kComment: break;
      case kEndJob:
        if (ifDepth_ > 0) reporter_.Report("RUN_ERROR: IF without ENDIF", "IF without ENDIF");
        if (ifDepth_ < 0) reporter_.Report("RUN_ERROR: ENDIF without IF", "ENDIF without IF");
        End(true);
        break;
      case kIfWithoutThen: reporter_.Report("RUN_ERROR: IF without THEN", "if statement Missing then: " + line); break;
      case kCommand: RunCommand(line, index); break;
      case kGoto: return Goto(line, index);
      case kOneLineIf: {
        std::string condition, statement;
        SplitOneLineIf(line, condition, statement);
        if (!statement.empty() && Holds(condition)) return Execute(statement, index);
        break;
      }
      case kIfBlock: return EnterBlock(line, index);
      case kElseIf:
      case kElse: {
        const int32_t endIf = FindEndIf(script_.lines, index, reporter_);
        if (endIf == 0) ScriptFails(Unclosed());
        return endIf;
      }
      case kEndIf:
        if (--ifDepth_ < 0) reporter_.Report("RUN_ERROR: ENDIF without IF", "Too many end if");
        break;
    }
    return index + 1;
  }

  void RunCommand(const std::string& line, int32_t index) {
    if (vb::Upper(TrimBlanks(line)).starts_with("JOB ")) return;
    size_t at = 0;
    const std::string word = vb::Upper(CommandWord(at, line));
    at += word.size();
    if (word == "DOJOB") {
      const std::string name = CommandWord(at, line);
      const bool ok = DoJob2(host_, name, jobs_, nullptr, nullptr, depth_ + 1);
      // A DOJOB without a name has nothing to record a result under.
      if (!name.empty()) status_.SetStatus(vb::Upper(name), ok ? "TRUE" : "FALSE");
    } else if (word == "WRITE") {
      host_.Man().WriteLogFile(WriteText(line.substr(at)), false);
    } else if (word == "EXIT") {
      End(index == LineCount());
    } else {
      reporter_.Report("RUN_ERROR: UNKNOWN Command: " + line, "Invalid job command: " + line);
    }
  }

  static std::string WriteText(const std::string& rest) {
    std::string text = TrimBlanks(rest);
    if (text.starts_with("\"")) {
      const size_t close = text.find('"', 1);
      return TrimBlanks(text.substr(1, close == std::string::npos ? std::string::npos : close - 1));
    }
    return text.substr(0, text.find('\''));
  }

  int32_t Goto(const std::string& line, int32_t index) {
    const std::string label = TrimBlanks(vb::Upper(TrimBlanks(line)).substr(4));
    if (label.empty()) reporter_.Report("RUN_ERROR: GOTO without label", "Invalid job command: ");
    if (!script_.labels.Contains(label))
      reporter_.Report("RUN_ERROR: GOTO unknown label", "Invalid job command: " + label);
    if (!script_.labels.Contains(label))
      ScriptFails("GOTO " + label + " in job " + jobName_ + " names no label of the job.");
    const int32_t target = vb::CLng(script_.labels.Item(label));
    if (target > index) reporter_.Report("RUN_ERROR: forward GOTO is not allowed.", "Invalid job command: " + label);
    return target;
  }

  int32_t EnterBlock(const std::string& line, int32_t index) {
    if (Holds(ExtractCondition(line))) {
      ++ifDepth_;
      return index + 1;
    }
    for (int32_t branch = FindNextBranch(script_.lines, index, reporter_);;
         branch = FindNextBranch(script_.lines, branch, reporter_)) {
      if (branch == 0) ScriptFails(Unclosed());
      switch (ClassifyStatement(Line(branch))) {
        case kElseIf:
          if (!Holds(ExtractCondition(Line(branch)))) continue;
          ++ifDepth_;
          return branch + 1;
        case kElse: ++ifDepth_; return branch + 1;
        default: return branch + 1;  // its END IF, passed over
      }
    }
  }

  std::string Unclosed() const { return "An IF block of job " + jobName_ + " has no END IF."; }

  RunnerHost& host_;
  std::string jobName_;
  JobInfo_Collection& jobs_;
  JobStatus& status_;
  int depth_;
  RunReporter reporter_;
  ParsedScript script_;
  int16_t ifDepth_ = 0;
  int32_t executed_ = 0;
  bool ended_ = false;
  bool result_ = true;
};

}  // namespace

void WriteRunLog(fdk::IDbFerry& man, const std::string& line, int fileNumber) {
  (void)fileNumber;  // one log: the task's
  man.WriteLogFile(line, false);
}

int32_t SplitLines(const std::string& text, std::vector<std::string>& lines) {
  lines.clear();
  if (text.empty()) return 0;
  size_t start = 0;
  for (size_t lf = text.find('\n'); lf != std::string::npos; lf = text.find('\n', start)) {
    const size_t end = lf > start && text[lf - 1] == '\r' ? lf - 1 : lf;
    lines.push_back(text.substr(start, end - start));
    start = lf + 1;
  }
  lines.push_back(text.substr(start));
  return static_cast<int32_t>(lines.size());
}

bool ParseJobDef(const std::string& text, ParsedScript& script, const std::string& jobName) {
  std::vector<std::string> raw;
  SplitLines(text, raw);
  script.lines.clear();
  script.labels.Clear();
  bool frameOpen = false;
  for (size_t i = 0; i < raw.size(); ++i) {
    std::string line = raw[i];
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '\'') continue;
    while (line.ends_with(" _")) {
      line.pop_back();
      if (i + 1 >= raw.size()) {
        MsgBox("Invalid job file", vbOKOnly);
        ScriptFails("Job " + jobName + " ends in a continued line.");
      }
      line += raw[++i];
    }
    const size_t mark = FindFirstOf(line, ":'\"");
    if (mark != std::string::npos && line[mark] == ':') {
      const std::string label = vb::Upper(TrimBlanks(line.substr(0, mark)));
      script.lines.push_back(TrimBlanks(line.substr(mark + 1)));
      if (!label.empty() && !script.labels.Contains(label))
        script.labels.Add(static_cast<int32_t>(script.lines.size()), label);
    } else {
      script.lines.push_back(line);
    }
    const std::string upper = vb::Upper(TrimBlanks(line));
    if (upper.size() < 4) continue;
    if (upper.starts_with("JOB ")) {
      if (frameOpen) MsgBox("invalid job file", vbOKOnly);
      frameOpen = true;
    } else if (upper.starts_with("END ") && TrimBlanks(upper.substr(4)) == "JOB") {
      if (!frameOpen) MsgBox("invalid job file", vbOKOnly);
      frameOpen = false;
    }
  }
  if (script.lines.empty()) ScriptFails("Job " + jobName + " has no statement to run.");
  return true;
}

ParsedScript LoadBatchJobLines(RunnerHost& host, const std::string& jobName) {
  const std::string user = UserIdForStatements(host);
  fdk::RecordsetPtr rows =
      host.Man().SQLReadBlob("SELECT JOB_DEF FROM [fdk_default_dbalias].BATCH_JOB WHERE USER_ID=" + user +
                             " AND JOB_NAME=" + vb::SqlQuote(jobName));
  std::string text;
  if (rows && !rows->Eof()) {
    const vb::Variant& definition = (*rows)[vb::Variant(int32_t{0})];
    if (!definition.isNull()) text = vb::CStr(definition);
  }
  CloseIfOpen(rows);
  ParsedScript script;
  ParseJobDef(text, script, jobName);
  return script;
}

int ClassifyStatement(const std::string& line) {
  const std::string u = vb::Upper(TrimBlanks(line));
  if (u.empty()) return kEmpty;
  if (u.starts_with("'")) return kComment;
  if (u.starts_with("IF ")) {
    if (!Holds(u, " THEN")) return kIfWithoutThen;
    return u.ends_with(" THEN") ? kIfBlock : kOneLineIf;
  }
  if (u.starts_with("ELSEIF ")) return Holds(u, " THEN") ? kElseIf : kIfWithoutThen;
  if (u.starts_with("ELSE")) return Holds(u, " IF ") ? kElseIf : kElse;
  if (u.starts_with("END ")) {
    if (Holds(u, " IF")) return kEndIf;
    if (Holds(u, " JOB")) return kEndJob;
    return kOneLineIf;
  }
  if (u.starts_with("ENDIF")) return kEndIf;
  if (u.starts_with("GOTO ")) return kGoto;
  return kCommand;
}

std::string CommandWord(size_t& start, const std::string& line) {
  while (start < line.size() && IsBlankOrTab(line[start])) ++start;
  size_t end = start;
  while (end < line.size() && !IsBlankOrTab(line[end])) ++end;
  return line.substr(start, end - start);
}

std::string ExtractCondition(const std::string& line) {
  std::string text = vb::Upper(TrimBlanks(line));
  if (text.starts_with("IF ")) text = text.substr(3);
  else if (text.starts_with("ELSEIF ")) text = text.substr(7);
  else if (text.starts_with("ELSE ") && Holds(text, " IF ")) text = text.substr(text.find(" IF ") + 4);
  text = TrimBlanks(text);
  text = TrimBlanks(text.substr(0, text.find('\'')));
  if (text.ends_with(" THEN")) text.resize(text.size() - 5);
  else text = text.substr(0, text.find(" THEN"));
  return TrimBlanks(text);
}

void SplitOneLineIf(const std::string& line, std::string& condition, std::string& statement) {
  const std::string u = vb::Upper(TrimBlanks(line));
  const std::string rest = TrimBlanks(u.size() > 3 ? u.substr(3) : std::string());
  const size_t then = rest.find(" THEN ");
  if (then == std::string::npos) {
    condition.clear();
    statement.clear();
    return;
  }
  condition = TrimBlanks(rest.substr(0, then));
  statement = TrimBlanks(rest.substr(then + 6));
}

namespace {

void ReportUnclosed(ScriptReporter& reporter) {
  reporter.Report("RUN_ERROR: If block not properly ended.", "if block not properly ended in function ");
}

}  // namespace

namespace {

// The line after `index` that ends the block's branch (an ELSEIF, ELSE or
// END IF when `branches`, else its END IF), nested blocks skipped whole; 0
// after reporting when the block is never closed.
int32_t ScanBlock(const std::vector<std::string>& lines, int32_t index, bool branches, ScriptReporter& reporter) {
  const int32_t last = static_cast<int32_t>(lines.size());
  for (int32_t i = index + 1; i <= last; ++i) {
    const int c = ClassifyStatement(lines[i - 1]);
    if (c == kIfBlock) {
      i = ScanBlock(lines, i, false, reporter);
      if (i == 0) return 0;
    } else if (c == kEndIf || (branches && (c == kElseIf || c == kElse))) {
      return i;
    }
  }
  ReportUnclosed(reporter);
  return 0;
}

}  // namespace

int32_t FindEndIf(const std::vector<std::string>& lines, int32_t index, ScriptReporter& reporter) {
  return ScanBlock(lines, index, false, reporter);
}

int32_t FindNextBranch(const std::vector<std::string>& lines, int32_t index, ScriptReporter& reporter) {
  return ScanBlock(lines, index, true, reporter);
}

bool DoJob2(RunnerHost& host, const std::string& jobName, JobInfo_Collection& jobs, JobStatus* status,
            JobOutcome* outcome, int depth) {
  JobOutcome ignored;
  JobOutcome& result = outcome ? *outcome : ignored;
  result = {};
  JobStatus own;
  JobStatus& table = status ? *status : own;
  if (depth >= kMaxJobDepth)
    ScriptFails("DOJOB nesting deeper than " + std::to_string(kMaxJobDepth) + " jobs at " + jobName + ".");
  if (!jobs.Exists(jobName)) {
    host.Man().WriteLogFile("RUN ERROR: Cannot find job " + jobName, false);
    result = {true, true, "Cannot find job " + jobName};
    return false;
  }
  const std::shared_ptr<JobInfo> job = jobs.Item(jobName);
  const std::string kind = TrimSpaces(job->TBL);
  if (kind == "BATCH_JOB") {
    if (Interpretation(host, job->JOB_NAME, jobs, table, depth).Run()) return true;
    result = JobOutcome::Failure("Job " + job->JOB_NAME + " ended with EXIT before its last line.");
    return false;
  }
  if (kind == "DATA_TRANS_JOB") result = host.Jobs().TestRunDataTransJob(job->JOB_NAME);
  else if (kind == "VALIDATION_JOB") result = host.Jobs().TestRunValidationJob(job->JOB_NAME);
  else if (kind == "COPY_DB") result = host.Jobs().TestRunCopyDbJob(job->JOB_NAME);
  return !result.failed;
}

}  // namespace ferrydesk::ProcessBatch
