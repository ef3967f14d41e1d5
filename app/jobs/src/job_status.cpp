/*
 * Keeps a status text for each job name and evaluates conditions over them. ConditionIsOk hands
 * the condition to EvalStatusCondition, which replaces each STATUS(name) term by the stored text.
 * EvalBracketed then resolves the bracket pairs from the inside out with EvalFlatCondition, which
 * rewrites word groups such as NOT TRUE to their value. The condition counts as met only if
 * exactly TRUE is left.
 */
#include "ferrydesk/jobs/job_status.h"

#include <string_view>

#include "ferrydesk/foundation/index_def.h"
#include "ferrydesk/jobs/process_batch.h"
#include "script_failure.h"
#include "vb/text.h"

namespace ferrydesk {

vb::Collection& JobStatus::Entries() const {
  // Made on first use, by const readers too, so a fresh object counts as empty.
  if (!entries_) entries_ = std::make_unique<vb::Collection>();
  return *entries_;
}

std::string JobStatus::Status(const std::string& jobName) const { return vb::CStr(Entries().Item(jobName)); }

void JobStatus::SetStatus(const std::string& jobName, const std::string& value) {
  // The old entry goes first, so that a job name keeps one status.
  if (Entries().Contains(jobName)) Entries().Remove(jobName);
  Entries().Add(value, jobName);
}

void JobStatus::add(const std::string& value, const std::string& jobName) { Entries().Add(value, jobName); }

bool JobStatus::Exists(const std::string& jobName) const { return Entries().Contains(jobName); }

int32_t JobStatus::Count() const { return Entries().Count(); }

bool JobStatus::ConditionIsOk(const std::string& condition, ScriptReporter& reporter) const {
  return ProcessBatch::EvalStatusCondition(condition, *this, reporter);
}

namespace ProcessBatch {

namespace {

const char kUnbalanced[] = "RUN_ERROR: unbalanced bracket";

}  // namespace

// The script's blanks are vb::Trim's: spaces, tabs and line breaks.
std::string TrimBlanks(const std::string& text) { return vb::Trim(text); }

// Turns each inner run of blanks into one space and drops the outer ones. The rewrite patterns
// contain single spaces and would miss "TRUE  AND TRUE" without this.
std::string NormalizeBlanks(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  bool blank = false;
  for (char c : TrimBlanks(text)) {
    if (IsBlankChar(std::string_view(&c, 1))) {
      blank = true;
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

size_t FindFirstOf(const std::string& text, const std::string& set) { return text.find_first_of(set); }

std::string& ReplaceAll(std::string& text, const std::string& pattern, const std::string& replacement) {
  // The search restarts at the front after each change, which reduces chains. The replacement must
  // therefore not contain the pattern, or the loop would not end.
  for (size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern)) {
    text.replace(at, pattern.size(), replacement);
    text = NormalizeBlanks(text);
  }
  return text;
}

std::string EvalFlatCondition(const std::string& condition, ScriptReporter& reporter) {
  std::string text = TrimBlanks(condition);
  const bool opens = text.starts_with("(");
  if (opens != text.ends_with(")")) reporter.Report(kUnbalanced, "unbalanced bracket");
  if (opens) text = TrimBlanks(text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string());
  text = NormalizeBlanks(text);
  static const std::pair<const char*, const char*> kRewrites[] = {
      {"NOT TRUE", "FALSE"},       {"NOT FALSE", "TRUE"},     {"FALSE AND FALSE", "FALSE"}, {"FALSE AND TRUE", "FALSE"},
      {"TRUE AND FALSE", "FALSE"}, {"TRUE AND TRUE", "TRUE"}, {"FALSE OR FALSE", "FALSE"},  {"FALSE OR TRUE", "TRUE"},
      {"TRUE OR FALSE", "TRUE"},   {"TRUE OR TRUE", "TRUE"},
  };
  // The table's order gives the precedence NOT, AND, OR: "TRUE OR FALSE AND FALSE" first becomes
  // "TRUE OR FALSE", then "TRUE".
  for (const auto& [pattern, replacement] : kRewrites) ReplaceAll(text, pattern, replacement);
  return text;
}

std::string EvalBracketed(const std::string& condition, ScriptReporter& reporter) {
  std::string text = vb::Upper(TrimBlanks(condition));
  int balance = 0;
  for (char c : text) balance += c == '(' ? 1 : c == ')' ? -1 : 0;
  if (balance != 0) reporter.Report(kUnbalanced, "Unbalanced bracket");
  // The first closing bracket and the nearest opening one before it enclose an innermost pair.
  // "(TRUE AND FALSE) OR TRUE" becomes "FALSE OR TRUE", which the last call turns into TRUE.
  for (size_t close = text.find(')'); close != std::string::npos; close = text.find(')')) {
    // With close at 0, close - 1 would wrap round and make rfind search the whole text.
    const size_t open = close == 0 ? std::string::npos : text.rfind('(', close - 1);
    if (open == std::string::npos) {
      reporter.Report(kUnbalanced, "Unbalanced bracket");
      ScriptFails("The condition " + condition + " closes a bracket it never opened.");
    }
    text.replace(open, close - open + 1, EvalFlatCondition(text.substr(open, close - open + 1), reporter));
  }
  return TrimBlanks(EvalFlatCondition(text, reporter));
}

bool EvalStatusCondition(const std::string& condition, const JobStatus& status, ScriptReporter& reporter) {
  std::string text = vb::Upper(condition);
  for (size_t at = text.find("STATUS("); at != std::string::npos; at = text.find("STATUS(")) {
    const size_t close = text.find(')', at);
    if (close == std::string::npos) ScriptFails("The condition " + condition + " leaves a STATUS( term unclosed.");
    // 7 is the length of "STATUS(". In "STATUS(LOAD)" the bracket closes at 11, which leaves 4
    // characters, LOAD. The name is looked up in upper case, as the whole condition was converted.
    const std::string jobName = TrimBlanks(text.substr(at + 7, close - at - 7));
    if (!status.Exists(jobName)) ScriptFails("STATUS(" + jobName + ") names no job this script has run.");
    text.replace(at, close - at + 1, vb::Upper(status.Status(jobName)));
  }
  return EvalBracketed(text, reporter) == "TRUE";
}

}  // namespace ProcessBatch
}  // namespace ferrydesk
