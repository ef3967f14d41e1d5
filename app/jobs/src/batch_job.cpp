#include "ferrydesk/jobs/batch_job.h"

#include <vector>

#include "ado/recordset.h"
#include "fdk/ferry.h"
#include "ferrydesk/foundation/common.h"
#include "ferrydesk/foundation/index_def.h"
#include "vb/error.h"
#include "vb/text.h"

namespace ferrydesk {

std::string BatchDefinitionText(const std::string& typed) { return NormalizeLineBreaks(TrimSpaces(typed)); }

std::string InsertBatchJobSql(int64_t userId, const std::string& jobName, const std::string& definition) {
  std::string sql =
      "INSERT INTO [fdk_default_dbalias].BATCH_JOB(USER_ID, JOB_NAME, JOB_TYPE, JOB_DEF)  VALUES(?, ?, ?, ?)";
  FillPlaceholders(sql, "?",
                   {vb::Variant(std::to_string(userId)), vb::Variant(vb::SqlQuote(jobName)),
                    vb::Variant(vb::SqlQuote("JOB_BATCH")), vb::Variant(vb::SqlQuote(definition))});
  return sql;
}

std::string UpdateBatchJobSql(int64_t userId, const std::string& openedName, const std::string& definition) {
  std::string sql = "UPDATE [fdk_default_dbalias].BATCH_JOB SET  JOB_DEF=? WHERE USER_ID=? AND JOB_NAME=?";
  FillPlaceholders(sql, "?",
                   {vb::Variant(vb::SqlQuote(definition)), vb::Variant(std::to_string(userId)),
                    vb::Variant(vb::SqlQuote(openedName))});
  return sql;
}

std::optional<std::string> ReadBatchJobDefinition(fdk::IDbFerry& man, int64_t userId, const std::string& jobName) {
  fdk::RecordsetPtr rows =
      man.SQLReadBlob("SELECT JOB_DEF FROM [fdk_default_dbalias].BATCH_JOB WHERE USER_ID=" + std::to_string(userId) +
                      " AND JOB_NAME=" + vb::SqlQuote(jobName));
  if (!rows || rows->State() != ado::adStateOpen) return std::nullopt;
  std::optional<std::string> definition;
  try {
    if (!rows->Eof()) {
      const vb::Variant& value = rows->Fields("JOB_DEF").Value();
      definition = value.isNull() ? std::string() : vb::CStr(value);
    }
  } catch (...) {
    CloseIfOpen(rows);
    throw;
  }
  CloseIfOpen(rows);
  return definition;
}

}  // namespace ferrydesk
