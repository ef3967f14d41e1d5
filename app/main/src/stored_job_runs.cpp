#include "ferrydesk/main/stored_job_runs.h"

#include <functional>
#include <vector>

#include "ado/recordset.h"
#include "fdk/ferry.h"
#include "ferrydesk/copy/copy_database.h"
#include "ferrydesk/foundation/common.h"
#include "ferrydesk/foundation/index_def.h"
#include "ferrydesk/foundation/program.h"
#include "ferrydesk/jobs/data_service.h"
#include "vb/error.h"
#include "vb/errors.h"
#include "vb/text.h"

namespace ferrydesk {

namespace {

const char kDataServiceJob[] =
    "SELECT JOB_TYPE, ACTION_CODE, SOURCE_TABLE, SOURCE_FIELDS,   SOURCE_FILTER, TARGET_TABLE, TARGET_FIELDS, "
    "TARGET_FILTER, DESCRIPTION FROM [fdk_default_dbalias].DATA_TRANS_JOB WHERE  USER_ID=? AND JOB_NAME=?";

std::string Description(const std::exception& e) {
  if (const auto* error = dynamic_cast<const fdk::Error*>(&e)) return error->description();
  return e.what();
}

void Log(const std::string& line) { TheProgram().Man().WriteLogFile(line, false); }

// The user id for statements: digits only.
std::string UserId() {
  const std::string& user = TheProgram().userID;
  if (user.empty() || user.find_first_not_of("0123456789") != std::string::npos)
    vb::Raise(vb::kErrTypeMismatch, "StoredJobRuns", "The user id " + user + " is not a number.");
  return user;
}

std::string TextOf(const vb::Variant& value) { return value.isNull() ? std::string() : vb::CStr(value); }

// A failure the log tells alone, as the runner's note and failed line say.
JobOutcome Failed(const std::string& description) {
  Log(description);
  return JobOutcome::Failure(description);
}

// Runs `run`; any error it raises is logged alone and fails the job, the
// recordsets it opened closed.
JobOutcome Guarded(std::vector<fdk::RecordsetPtr>& open, const std::function<JobOutcome()>& run) {
  try {
    return run();
  } catch (const std::exception& e) {
    for (const auto& rows : open) {
      try {
        CloseIfOpen(rows);
      } catch (const std::exception&) {
        // Released with the vector.
      }
    }
    return Failed(Description(e));
  }
}

std::string TableText(const vb::Variant& table, const vb::Variant& fields, const vb::Variant& filter) {
  std::string text = TextOf(table) + "(" + TextOf(fields) + ")";
  const std::string trimmed = TrimSpaces(TextOf(filter));
  if (!trimmed.empty()) text += " ON " + trimmed;
  return text;
}

}  // namespace

std::string StoredJobRuns::SourceText(const vb::Variant& table, const vb::Variant& fields, const vb::Variant& filter) {
  if (TextOf(table) == "SOURCE_BY_QUERY") return TextOf(fields);
  return TableText(table, fields, filter);
}

std::string StoredJobRuns::TargetText(const vb::Variant& table, const vb::Variant& fields, const vb::Variant& filter) {
  return TableText(table, fields, filter);
}

JobOutcome StoredJobRuns::TestRunDataTransJob(const std::string& jobName) {
  std::vector<fdk::RecordsetPtr> open;
  return Guarded(open, [&] {
    std::string statement = kDataServiceJob;
    FillPlaceholders(statement, "?", {vb::Variant(UserId()), vb::Variant(vb::SqlQuote(jobName))});
    fdk::RecordsetPtr rows = TheProgram().Man().SQLRead(statement);
    open.push_back(rows);
    if (!rows || rows->Eof()) {
      CloseIfOpen(rows);
      return Failed("Cannot find job " + jobName);
    }
    ado::Recordset& row = *rows;
    const std::string source = SourceText(row["SOURCE_TABLE"], row["SOURCE_FIELDS"], row["SOURCE_FILTER"]);
    const std::string target = TargetText(row["TARGET_TABLE"], row["TARGET_FIELDS"], row["TARGET_FILTER"]);
    const std::string jobType = TextOf(row["JOB_TYPE"]);
    const int32_t actionCode = row["ACTION_CODE"].isNull() ? 0 : vb::CLng(row["ACTION_CODE"]);
    rows->Close();

    std::string failure;
    if (jobType == "DELETE_DATA") DataService::DoDeleteData(source, target, actionCode, failure, "", nullptr);
    else if (jobType == "TRANSFER_DATA") DataService::DoTransferData(source, target, actionCode, failure, "", nullptr);
    else if (jobType == "RELOCATE_DATA") DataService::DoRelocateData(source, target, failure, "", nullptr);
    else if (jobType == "COMPARE_DATA") DataService::DoCompareData(source, target, failure, "", nullptr);
    else return Failed("Job type " + jobType + " of job " + jobName + " cannot be run.");
    // The data-service run has logged its failure already.
    return failure.empty() ? JobOutcome{} : JobOutcome::Failure(failure);
  });
}

JobOutcome StoredJobRuns::TestRunValidationJob(const std::string& jobName) {
  std::vector<fdk::RecordsetPtr> open;
  return Guarded(open, [&] {
    fdk::IDbFerry& man = TheProgram().Man();
    fdk::RecordsetPtr job = man.SQLRead(
        "SELECT JOB_ID, JOB_TYPE, TABLE_NAME, KEY_FIELDS FROM [fdk_default_dbalias].VALIDATION_JOB "
        "WHERE USER_ID=" +
        UserId() + " AND JOB_NAME=" + vb::SqlQuote(jobName));
    open.push_back(job);
    if (!job || job->Eof()) {
      CloseIfOpen(job);
      return Failed("Cannot find job " + jobName);
    }
    const std::string jobId = std::to_string(vb::CLng((*job)["JOB_ID"]));
    const std::string jobType = TextOf((*job)["JOB_TYPE"]);
    std::string tableName = TextOf((*job)["TABLE_NAME"]);
    std::string keyFields = TextOf((*job)["KEY_FIELDS"]);
    job->Close();

    fdk::RecordsetPtr ruleRows = man.SQLRead(
        "SELECT RULE, ERROR_MESSAGE FROM [fdk_default_dbalias].VALIDATION_RULE "
        "WHERE JOB_ID=" +
        jobId + " ORDER BY RULE_NO");
    open.push_back(ruleRows);
    if (!ruleRows || ruleRows->Eof()) {
      CloseIfOpen(ruleRows);
      return Failed("Cannot find validation rules for job " + jobName);
    }
    std::vector<std::string> rules, messages;
    for (; !ruleRows->Eof(); ruleRows->MoveNext()) {
      rules.push_back(TextOf((*ruleRows)["RULE"]));
      messages.push_back(TextOf((*ruleRows)["ERROR_MESSAGE"]));
    }
    ruleRows->Close();

    std::string logMessage;
    fdk::RecordsetPtr bad = jobType == "VALIDATION" ? man.Validate(tableName, keyFields, rules, messages, logMessage)
                                                    : man.Validate2(tableName, keyFields, rules, logMessage);
    open.push_back(bad);
    const bool clean = !bad || bad->State() != ado::adStateOpen || bad->Eof();
    Log(clean ? std::string("Validation check is ok") : logMessage);
    CloseIfOpen(bad);
    return JobOutcome{};
  });
}

JobOutcome StoredJobRuns::TestRunCopyDbJob(const std::string& jobName) {
  std::vector<fdk::RecordsetPtr> open;
  return Guarded(open, [&] {
    copyDB::ResetCopyPlan(UserId());
    std::string failure;
    if (!copyDB::copyPlan().Load(jobName, &failure)) return Failed(failure);
    const CopyRunOutcome run = copyDB::copyPlan().CloneTables("", vb::Variant());
    if (run.failedSteps > 0) return JobOutcome::Failure(run.firstFailure);
    return JobOutcome{};
  });
}

}  // namespace ferrydesk
