/*
 * Turns the entries of a data job form into a checked job record, an action code, the texts for a
 * run, and the SQL that stores and reads the job. GatherJobFields leads the saving side: it splits
 * the table specifications with ParseTableSpec, asks GetActionCode for the code and fills a
 * DataTransJob, which the insert and update builders write out. ReadDataTransJob goes the other
 * way, and ActionChecksOf turns a stored code back into ticks. The functions share no state.
 * ParseTableSpec and GatherJobFields return a message, and an empty one means success.
 */
#include "ferrydesk/jobs/data_trans_job.h"

#include "ado/recordset.h"
#include "fdk/ferry.h"
#include "ferrydesk/foundation/index_def.h"
#include "vb/text.h"

namespace ferrydesk {

namespace {

// A database null becomes an empty string, so an optional column such as a filter needs no test at
// the call.
std::string TextOf(ado::Recordset& rows, const char* column) {
  const vb::Variant& value = rows.Fields(column).Value();
  return value.isNull() ? std::string() : vb::CStr(value);
}

}  // namespace

// Splits at the first bracket: " [db].EMP ( ID, NAME ) " gives the table "[db].EMP" and the
// columns "ID, NAME". Both output parameters are written only on success, so after a message they
// hold what they held before. Inner brackets stay in the columns: "T(F(A))" gives "F(A)".
std::string ParseTableSpec(const std::string& text, std::string& table, std::string& columns) {
  const std::string entry = vb::Trim(text);
  if (entry.empty()) return "Empty entry.";
  const size_t open = entry.find('(');
  if (open == std::string::npos) return "Missing '('.";
  // The entry is trimmed already, so a bracket at position 0 means there is no name before it.
  if (open == 0) return "Missig table name.";
  if (open + 1 == entry.size()) return "Missig fields.";
  std::string rest = vb::Trim(entry.substr(open + 1));
  // The closing bracket has to be the last character, so "T(A) X" is refused with this message
  // too.
  if (rest.empty() || rest.back() != ')') return "Missing ')'.";
  rest.pop_back();
  table = vb::Trim(entry.substr(0, open));
  // May be empty: "T()" passes this function, and GatherJobFields is the one that refuses it.
  columns = vb::Trim(rest);
  return {};
}

// Checks in a fixed order and returns the first message found. The work is done on a local record,
// so job stays as it was unless all checks pass.
std::string GatherJobFields(const DataTransEntry& entry, DataTransJob& job) {
  DataTransJob gathered;
  gathered.jobName = vb::Trim(entry.jobName);
  gathered.jobType = vb::Trim(entry.kind);
  if (entry.queryChecked) {
    // A query has no table of its own, so a fixed marker takes the table's place and the query
    // text, untrimmed, goes where the columns would be. The source specification is not parsed in
    // this case.
    gathered.sourceTable = kSourceByQuery;
    gathered.sourceFields = entry.query;
  } else if (std::string message = ParseTableSpec(entry.sourceSpec, gathered.sourceTable, gathered.sourceFields);
             !message.empty()) {
    return message;
  }
  if (std::string message = ParseTableSpec(entry.targetSpec, gathered.targetTable, gathered.targetFields);
      !message.empty()) {
    return message;
  }
  gathered.sourceFilter = vb::Trim(entry.sourceFilter);
  gathered.targetFilter = vb::Trim(entry.targetFilter);
  gathered.description = vb::Trim(entry.description);
  gathered.actionCode = GetActionCode(gathered.jobType, entry.extraChecked, entry.unlikeChecked, entry.likeChecked);
  // These tests catch what parsing lets through: an empty query, or a specification with empty
  // brackets such as "T()".
  if (gathered.sourceTable.empty()) return "Missing source table name.";
  if (gathered.sourceFields.empty()) return "Missing soource fields.";
  if (gathered.targetTable.empty()) return "Missing target table name.";
  if (gathered.targetFields.empty()) return "Missing target fields.";
  job = std::move(gathered);
  return {};
}

// The bits for the action boxes depend on the job kind, and the two kinds share none, so a code
// has meaning only together with its kind. A zero marks a box the kind has no bit for. Kinds not
// listed get a default value.
ActionBoxes ActionBitsOf(const std::string& kind) {
  const std::string k = vb::Trim(kind);
  if (k == "TRANSFER_DATA") return {1, 2, 0};
  if (k == "DELETE_DATA") return {8, 32, 16};
  return {};
}

// The bits of one kind are distinct, so adding them equals combining them: DELETE_DATA with all
// three boxes ticked gives 8 + 32 + 16 = 56, and TRANSFER_DATA gives 1 + 2 = 3.
int32_t GetActionCode(const std::string& kind, bool extra, bool unlike, bool like) {
  const ActionBoxes bits = ActionBitsOf(kind);
  return (extra ? bits.extra : 0) + (unlike ? bits.unlike : 0) + (like ? bits.like : 0);
}

// The reverse of GetActionCode: 56 for DELETE_DATA ticks all three boxes. Code 0 gives a result
// with no box ticked, while an empty optional means that the kind has no action boxes at all.
std::optional<ActionChecks> ActionChecksOf(const std::string& kind, int32_t code) {
  const ActionBoxes bits = ActionBitsOf(kind);
  if (bits.extra == 0) return std::nullopt;
  ActionChecks checks;
  checks.extra = (code & bits.extra) != 0;
  checks.unlike = (code & bits.unlike) != 0;
  checks.like = bits.like != 0 && (code & bits.like) != 0;
  return checks;
}

// Makes the two texts handed to a run: "T(A)" with the filter "A > 1" becomes "T(A) on A > 1".
// Only emptiness is checked here, not the brackets. The caller has to look at message first, since
// source may be filled even when the target is missing.
RunTexts BuildSourceTarget(const DataTransEntry& entry) {
  RunTexts texts;
  texts.source = vb::Trim(entry.queryChecked ? entry.query : entry.sourceSpec);
  texts.target = vb::Trim(entry.targetSpec);
  if (texts.source.empty()) {
    texts.message = "Source not defined";
    return texts;
  }
  if (texts.target.empty()) {
    texts.message = "Target table not defined";
    return texts;
  }
  // The source filter belongs to a table specification; with a query it is ignored, even when
  // filled in.
  if (const std::string filter = vb::Trim(entry.sourceFilter); !entry.queryChecked && !filter.empty()) {
    texts.source += " on " + filter;
  }
  if (const std::string filter = vb::Trim(entry.targetFilter); !filter.empty()) texts.target += " on " + filter;
  return texts;
}

// The values are matched to the columns by position, so a new column needs its value at the same
// place in both lists. Texts go through SqlQuote, and a job without an action code is stored with
// 0.
std::string InsertDataTransJobSql(int64_t userId, const DataTransJob& job) {
  return "INSERT INTO [fdk_default_dbalias].DATA_TRANS_JOB (USER_ID, JOB_NAME, JOB_TYPE, ACTION_CODE, "
         "SOURCE_TABLE, SOURCE_FIELDS, SOURCE_FILTER, TARGET_TABLE, TARGET_FIELDS, TARGET_FILTER, DESCRIPTION) "
         "VALUES (" +
         std::to_string(userId) + ", " + vb::SqlQuote(job.jobName) + ", " + vb::SqlQuote(job.jobType) + ", " +
         std::to_string(job.actionCode.value_or(0)) + ", " + vb::SqlQuote(job.sourceTable) + ", " +
         vb::SqlQuote(job.sourceFields) + ", " + vb::SqlQuote(job.sourceFilter) + ", " + vb::SqlQuote(job.targetTable) +
         ", " + vb::SqlQuote(job.targetFields) + ", " + vb::SqlQuote(job.targetFilter) + ", " +
         vb::SqlQuote(job.description) + ")";
}

// User and job name find the row and are not changed, and the job type is not written either, so
// the row keeps the type it was stored with.
std::string UpdateDataTransJobSql(int64_t userId, const DataTransJob& job) {
  return "UPDATE [fdk_default_dbalias].DATA_TRANS_JOB SET ACTION_CODE=" + std::to_string(job.actionCode.value_or(0)) +
         ", SOURCE_TABLE=" + vb::SqlQuote(job.sourceTable) + ", SOURCE_FIELDS=" + vb::SqlQuote(job.sourceFields) +
         ", SOURCE_FILTER=" + vb::SqlQuote(job.sourceFilter) + ", TARGET_TABLE=" + vb::SqlQuote(job.targetTable) +
         ", TARGET_FIELDS=" + vb::SqlQuote(job.targetFields) + ", TARGET_FILTER=" + vb::SqlQuote(job.targetFilter) +
         ", DESCRIPTION=" + vb::SqlQuote(job.description) + " WHERE USER_ID=" + std::to_string(userId) +
         " AND JOB_NAME=" + vb::SqlQuote(job.jobName);
}

// ReadDataTransJob fetches these columns by name, so the two have to change together. The job name
// is not selected because the caller already has it.
std::string SelectDataTransJobSql(int64_t userId, const std::string& jobName) {
  return "SELECT JOB_TYPE, ACTION_CODE, SOURCE_TABLE, SOURCE_FIELDS, SOURCE_FILTER, TARGET_TABLE, TARGET_FIELDS, "
         "TARGET_FILTER, DESCRIPTION FROM [fdk_default_dbalias].DATA_TRANS_JOB WHERE USER_ID=" +
         std::to_string(userId) + " AND JOB_NAME=" + vb::SqlQuote(jobName);
}

// An empty result stands for both "no open recordset" and "no such job". Only the first row is
// used.
std::optional<DataTransJob> ReadDataTransJob(fdk::IDbFerry& man, int64_t userId, const std::string& jobName) {
  fdk::RecordsetPtr rows = man.SQLRead(SelectDataTransJobSql(userId, jobName));
  if (!rows || rows->State() != ado::adStateOpen) return std::nullopt;
  std::optional<DataTransJob> job;
  try {
    if (!rows->Eof()) {
      job.emplace();
      job->jobName = jobName;
      job->jobType = TextOf(*rows, "JOB_TYPE");
      // A null code leaves actionCode unset, so a job without a code can be told from one stored
      // with 0.
      if (const vb::Variant& code = rows->Fields("ACTION_CODE").Value(); !code.isNull())
        job->actionCode = vb::CLng(code);
      job->sourceTable = TextOf(*rows, "SOURCE_TABLE");
      job->sourceFields = TextOf(*rows, "SOURCE_FIELDS");
      job->sourceFilter = TextOf(*rows, "SOURCE_FILTER");
      job->targetTable = TextOf(*rows, "TARGET_TABLE");
      job->targetFields = TextOf(*rows, "TARGET_FIELDS");
      job->targetFilter = TextOf(*rows, "TARGET_FILTER");
      job->description = TextOf(*rows, "DESCRIPTION");
    }
  } catch (...) {
    // Closed before the exception goes on, because a missing column or a value that does not
    // convert would otherwise leave the recordset open.
    CloseIfOpen(rows);
    throw;
  }
  CloseIfOpen(rows);
  return job;
}

}  // namespace ferrydesk
