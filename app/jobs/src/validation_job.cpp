/*
 * Reads a validation job with its rules, and stores one. A job is a VALIDATION_JOB row found by
 * user and name, plus the VALIDATION_RULE rows that carry its JOB_ID, ordered by RULE_NO. Reading
 * goes through the library's alias; storing uses a direct connection and one transaction, so that
 * the job and its rules change together or not at all.
 */
#include "ferrydesk/jobs/validation_job.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "fdk/ferry.h"
#include "ferrydesk/foundation/index_def.h"
#include "vb/errors.h"
#include "vb/text.h"

namespace ferrydesk {

namespace {

// A null column reads as empty text.
std::string TextOr(const vb::Variant& value) { return value.isNull() ? std::string() : vb::CStr(value); }

// Closes the recordset when the scope ends, however it ends.
class RowsCloser {
 public:
  explicit RowsCloser(const std::shared_ptr<ado::Recordset>& rows) : rows_(rows) {}
  ~RowsCloser() {
    try {
      CloseIfOpen(rows_);
    } catch (...) {}
  }
  RowsCloser(const RowsCloser&) = delete;
  RowsCloser& operator=(const RowsCloser&) = delete;

 private:
  std::shared_ptr<ado::Recordset> rows_;
};

// The state is tested before Eof, because ADO raises an error when a closed recordset is asked for
// Eof.
bool HasRows(const std::shared_ptr<ado::Recordset>& rows) {
  return rows && rows->State() == ado::adStateOpen && !rows->Eof();
}

// The job's id by user and name; raises when the row is not there.
int64_t ReadJobId(ado::Connection& repository, int64_t userId, const std::string& jobName) {
  std::shared_ptr<ado::Recordset> rows =
      repository.Execute("SELECT JOB_ID FROM VALIDATION_JOB WHERE USER_ID=" + std::to_string(userId) +
                         " AND JOB_NAME=" + vb::SqlQuote(jobName));
  RowsCloser closer(rows);
  if (!HasRows(rows))
    vb::Raise(ado::adErrNoCurrentRecord, "StoreValidationJob", "The job " + jobName + " is not stored.");
  return vb::CLngLng(rows->Fields(0).Value());
}

}  // namespace

// No stored row gives nullopt; a job without rules comes back with an empty rule list.
std::optional<ValidationJob> ReadValidationJob(fdk::IDbFerry& man, int64_t userId, const std::string& jobName) {
  ValidationJob job;
  int64_t jobId = 0;
  {
    // The inner block closes the job's rows before the rules are read.
    fdk::RecordsetPtr rows = man.SQLRead(
        "SELECT JOB_ID, JOB_TYPE, TABLE_NAME, KEY_FIELDS FROM [fdk_default_dbalias].VALIDATION_JOB "
        "WHERE USER_ID=" +
        std::to_string(userId) + " AND JOB_NAME=" + vb::SqlQuote(jobName));
    RowsCloser closer(rows);
    if (!HasRows(rows)) return std::nullopt;
    jobId = vb::CLngLng(rows->Fields("JOB_ID").Value());
    job.jobName = jobName;
    job.jobType = TextOr(rows->Fields("JOB_TYPE").Value());
    job.tableName = TextOr(rows->Fields("TABLE_NAME").Value());
    job.keyFields = TextOr(rows->Fields("KEY_FIELDS").Value());
  }
  fdk::RecordsetPtr rules = man.SQLRead(
      "SELECT RULE, ERROR_MESSAGE FROM [fdk_default_dbalias].VALIDATION_RULE WHERE JOB_ID=" + std::to_string(jobId) +
      " ORDER BY RULE_NO");
  RowsCloser closer(rules);
  for (; HasRows(rules); rules->MoveNext()) {
    job.rules.push_back({TextOr(rules->Fields("RULE").Value()), TextOr(rules->Fields("ERROR_MESSAGE").Value())});
  }
  return job;
}

// An empty loadedName inserts a new job, any other updates the row of that name. The update does
// not write JOB_NAME, and the id is then looked up by job.jobName, so both names must mean the
// same row.
void StoreValidationJob(ado::Connection& repository, int64_t userId, const std::string& loadedName,
                        const ValidationJob& job) {
  const std::string user = std::to_string(userId);
  repository.BeginTrans();
  try {
    if (loadedName.empty()) {
      repository.Execute("INSERT INTO VALIDATION_JOB (USER_ID, JOB_NAME, JOB_TYPE, TABLE_NAME, KEY_FIELDS) VALUES (" +
                             user + ", " + vb::SqlQuote(job.jobName) + ", " + vb::SqlQuote(job.jobType) + ", " +
                             vb::SqlQuote(job.tableName) + ", " + vb::SqlQuote(job.keyFields) + ")",
                         nullptr, ado::adExecuteNoRecords);
    } else {
      repository.Execute("UPDATE VALIDATION_JOB SET JOB_TYPE=" + vb::SqlQuote(job.jobType) + ", TABLE_NAME=" +
                             vb::SqlQuote(job.tableName) + ", KEY_FIELDS=" + vb::SqlQuote(job.keyFields) +
                             " WHERE USER_ID=" + user + " AND JOB_NAME=" + vb::SqlQuote(loadedName),
                         nullptr, ado::adExecuteNoRecords);
    }
    // The insert gives no JOB_ID, so the id has to be read back before rules can refer to it.
    const std::string jobId = std::to_string(ReadJobId(repository, userId, job.jobName));
    if (!loadedName.empty()) {
      // Rules are replaced as a whole and numbered from 1 again: when the second of three is
      // removed, the third is stored as number 2.
      repository.Execute("DELETE FROM VALIDATION_RULE WHERE JOB_ID=" + jobId, nullptr, ado::adExecuteNoRecords);
    }
    int32_t number = 0;
    for (const ValidationRule& rule : job.rules) {
      repository.Execute("INSERT INTO VALIDATION_RULE (JOB_ID, RULE_NO, RULE, ERROR_MESSAGE) VALUES (" + jobId + ", " +
                             std::to_string(++number) + ", " + vb::SqlQuote(rule.rule) + ", " +
                             vb::SqlQuote(rule.message) + ")",
                         nullptr, ado::adExecuteNoRecords);
    }
    repository.CommitTrans();
  } catch (...) {
    // A failing rollback must not hide the first error, which the throw below passes on.
    try {
      repository.RollbackTrans();
    } catch (...) {}
    throw;
  }
}

}  // namespace ferrydesk
