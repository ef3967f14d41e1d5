/*
 * Keeps a user's jobs as pairs of job name and table, and builds the SQL that reads or deletes one
 * job. TableOf gives the table of a listed job, and the SQL builders raise an error for a table
 * that IsJobTable does not know, since its name enters the statement as plain text.
 */
#include "ferrydesk/jobs/job_list.h"

#include <algorithm>

#include "ado/recordset.h"
#include "fdk/ferry.h"
#include "ferrydesk/foundation/index_def.h"
#include "vb/errors.h"
#include "vb/text.h"

namespace ferrydesk {

namespace {

// Answers its own argument, so the check can stand inside the SQL expression.
const std::string& CheckedJobTable(const std::string& table) {
  if (!IsJobTable(table)) vb::Raise(vb::kErrInvalidCall, "JobList", "'" + table + "' is no job table.");
  return table;
}

}  // namespace

bool IsJobTable(const std::string& table) {
  return table == "BATCH_JOB" || table == "DATA_TRANS_JOB" || table == "VALIDATION_JOB" || table == "COPY_DB";
}

// The condition must bring its own operator: user 7 with "=2" ends in "USER_ID=7 AND  JOB_TYPE
// =2". Empty text lists every type.
std::string JobList::ListSql(int64_t userId, const std::string& typeCondition) {
  std::string sql =
      "SELECT JOB_NAME, TBL FROM [fdk_default_dbalias].Q_ALL_JOBS WHERE USER_ID=" + std::to_string(userId);
  if (!typeCondition.empty()) sql += " AND  JOB_TYPE " + typeCondition;
  return sql;
}

void JobList::Load(fdk::IDbFerry& man, int64_t userId, const std::string& typeCondition) {
  std::vector<Entry> entries;
  fdk::RecordsetPtr rows = man.SQLRead(ListSql(userId, typeCondition));
  try {
    for (; rows && rows->State() == ado::adStateOpen && !rows->Eof(); rows->MoveNext()) {
      entries.push_back({vb::CStr(rows->Fields("JOB_NAME").Value()), vb::CStr(rows->Fields("TBL").Value())});
    }
  } catch (...) {
    CloseIfOpen(rows);
    throw;
  }
  CloseIfOpen(rows);
  // The entries are replaced only after the last row is read, so a failed load keeps the previous
  // list.
  entries_ = std::move(entries);
}

// If a name is listed twice, the first entry answers, and Remove drops that same one.
std::optional<std::string> JobList::TableOf(const std::string& name) const {
  for (const Entry& entry : entries_)
    if (vb::SameName(entry.name, name)) return entry.table;
  return std::nullopt;
}

void JobList::Remove(const std::string& name) {
  auto found =
      std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return vb::SameName(e.name, name); });
  if (found != entries_.end()) entries_.erase(found);
}

std::string DeleteJobSql(const std::string& table, int64_t userId, const std::string& jobName) {
  return "DELETE * FROM [fdk_default_dbalias]." + CheckedJobTable(table) + " WHERE USER_ID=" + std::to_string(userId) +
         " AND JOB_NAME=" + vb::SqlQuote(jobName);
}

std::string JobItemSql(const std::string& table, int64_t userId, const std::string& jobName) {
  return "SELECT * FROM " + CheckedJobTable(table) + " WHERE USER_ID=" + std::to_string(userId) +
         " AND JOB_NAME=" + vb::SqlQuote(jobName);
}

}  // namespace ferrydesk
