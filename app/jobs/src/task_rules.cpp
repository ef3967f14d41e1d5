/*
 * Checks the fields of a task entry and builds the SQL that lists, shows, inserts, updates and
 * deletes TASK rows. No state is kept here: the field check parses the ask time into its out
 * parameter, and the comparisons and statement builders take such a time as an argument. Names,
 * statuses and log files enter the SQL through SqlQuote, user ids as numbers.
 */
#include "ferrydesk/jobs/task_rules.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include "fdk/ferry.h"
#include "ferrydesk/foundation/common.h"
#include "ferrydesk/foundation/dt_format.h"
#include "ferrydesk/jobs/process_batch.h"
#include "vb/error.h"
#include "vb/text.h"

namespace ferrydesk {

namespace {

vb::Variant Value(const std::string& text) { return vb::Variant(text); }

// Whole seconds, as the statements keep them.
int64_t Seconds(vb::Date time) { return std::llround(time.serial * 86400.0); }

}  // namespace

// Takes the text between the first "(" and the next ")", so "Ask time (yyyy-mm-dd)" gives
// "yyyy-mm-dd". Without "(" the result is empty; without ")" the rest of the caption is taken.
std::string DateMaskOf(const std::string& caption) {
  const size_t open = caption.find('(');
  if (open == std::string::npos) return {};
  const size_t close = caption.find(')', open + 1);
  return vb::Trim(caption.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1));
}

// Returns the first complaint it meets. Only the parser at the end is handed askTime, so an
// earlier return leaves it untouched.
std::string CheckTaskFields(const TaskEntry& entry, const std::string& mask, vb::Date& askTime) {
  if (vb::Trim(entry.jobName).empty()) return "No job name has been selected";
  if (vb::Trim(entry.logFileName).empty()) return "No Log File Name has been entered.";
  if (vb::Trim(entry.status).empty()) return "No status has been selected.";
  const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  // A field with prompts and separators alone, such as "__/__/____", has no digit and counts as
  // not entered.
  if (std::none_of(entry.askingText.begin(), entry.askingText.end(), digit)) return "No Asking Time has been entered.";
  vb::Date datePart, timePart;
  try {
    return DT_Format::ParseDateByMask(mask, entry.askingText, askTime, datePart, timePart);
  } catch (const fdk::Error& e) {
    // A field still holding prompts is no number.
    return e.description();
  }
}

// Only a WAITING task needs a time ahead of now. Both are rounded to seconds, so 10:00:00 is
// refused at 09:59:59.8.
bool AskTimeAllowed(const std::string& status, vb::Date askTime, vb::Date now) {
  return status != "WAITING" || Seconds(askTime) > Seconds(now);
}

bool TaskChanged(const KeptTask& kept, const TaskEntry& entry, vb::Date askTime) {
  return entry.logFileName != kept.logFileName || entry.status != kept.status ||
         Seconds(askTime) != Seconds(kept.askTime);
}

std::string TaskListSql(int64_t userId) {
  return "SELECT JOB_NAME, STATUS, NOTES FROM [fdk_default_dbalias].TASK WHERE USER_ID=" + std::to_string(userId);
}

std::string ShowTaskSql(int64_t userId, const std::string& jobName) {
  return "SELECT JOB_NAME, LOG_FILE_NAME, STATUS, ASK_TIME, RUN_TIME, TIME_USED, NOTES FROM[fdk_default_dbalias]. TASK "
         "WHERE USER_ID=" +
         std::to_string(userId) + " AND JOB_NAME=" + vb::SqlQuote(jobName);
}

std::string InsertTaskSql(int64_t userId, const TaskEntry& entry, vb::Date askTime) {
  std::string sql =
      "INSERT INTO [fdk_default_dbalias]. TASK(USER_ID, JOB_NAME, LOG_FILE_NAME, STATUS, ASK_TIME)  "
      "VALUES(?, ?, ?, ?, '?')";
  // Values must stand in column order. The last placeholder is already quoted in the statement, so
  // the time goes in bare, while the other texts bring their quotes from SqlQuote.
  FillPlaceholders(
      sql, "?",
      {Value(std::to_string(userId)), Value(vb::SqlQuote(entry.jobName)), Value(vb::SqlQuote(entry.logFileName)),
       Value(vb::SqlQuote(entry.status)), Value(ProcessBatch::TimeText(askTime))});
  return sql;
}

// The row is found by keptName, and JOB_NAME is not written: a name changed in the entry has no
// effect here.
std::string UpdateTaskSql(int64_t userId, const std::string& keptName, const TaskEntry& entry, vb::Date askTime) {
  return "UPDATE [fdk_default_dbalias]. TASK SET LOG_FILE_NAME=" + vb::SqlQuote(entry.logFileName) +
         ", STATUS=" + vb::SqlQuote(entry.status) + ", ASK_TIME='" + ProcessBatch::TimeText(askTime) +
         "' WHERE USER_ID=" + std::to_string(userId) + " AND JOB_NAME =" + vb::SqlQuote(keptName);
}

std::string DeleteTaskSql(int64_t userId, const std::string& jobName) {
  return "DELETE * FROM [fdk_default_dbalias]. TASK WHERE USER_ID=" + std::to_string(userId) +
         " AND JOB_NAME=" + vb::SqlQuote(jobName);
}

}  // namespace ferrydesk
