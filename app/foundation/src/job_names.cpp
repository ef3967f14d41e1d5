/*
 * Checks user ids given as text and asks the database whether a job name is still free for the
 * current user.
 */
#include "ferrydesk/foundation/job_names.h"

#include <charconv>

#include "ado/recordset.h"
#include "ferrydesk/foundation/index_def.h"
#include "ferrydesk/foundation/program.h"
#include "vb/text.h"

namespace ferrydesk {

std::optional<int64_t> UserIdNumber(const std::string& userId) {
  const std::string_view text = vb::TrimView(userId);
  // Eighteen digits always fit in an int64_t.
  if (text.empty() || text.size() > 18) return std::nullopt;
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be consumed, so 12a is refused, and so is a negative number.
  if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

// Going through the number gives one spelling for each id: " 007" becomes "7".
std::optional<std::string> UserIdText(const std::string& userId) {
  const std::optional<int64_t> id = UserIdNumber(userId);
  if (!id) return std::nullopt;
  return std::to_string(*id);
}

bool JobNameIsNew(const std::string& jobName, const std::string& kind) {
  if (kind != "JOB") return false;
  const std::optional<int64_t> user = UserIdNumber(TheProgram().userID);
  if (!user) return false;
  // The id enters the statement as a parsed number and the name through SqlQuote, so neither goes
  // in as raw text.
  const std::string count =
      "SELECT COUNT(*) FROM [fdk_default_dbalias].Q_ALL_JOBS WHERE USER_ID=" + std::to_string(*user) +
      " AND JOB_NAME=" + vb::SqlQuote(jobName);
  fdk::RecordsetPtr rows = TheProgram().Man().SQLRead(count);
  const bool taken = rows && rows->State() == ado::adStateOpen && !rows->Eof() && vb::CLng(rows->Fields(0).Value()) > 0;
  CloseIfOpen(rows);
  return !taken;
}

}  // namespace ferrydesk
