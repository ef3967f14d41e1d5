// Saving a recordset into a new table of an alias, and the names of the
// library's work tables in the application database.

#include <charconv>
#include <chrono>
#include <ctime>

#include "ado/connection.h"
#include "ado/recordset.h"
#include "ado/types.h"
#include "fdk/facade/alias_record.h"
#include "fdk/facade/db_ferry.h"
#include "fdk/foundation/db_alias.h"
#include "fdk/foundation/db_vorx.h"
#include "fdk/foundation/errors.h"
#include "fdk/foundation/key_catalog.h"
#include "fdk/foundation/text_scan.h"
#include "vb/text.h"
#include "vb/variant.h"

namespace fdk {

namespace {

constexpr double kMicrosecondsPerDay = 86400.0 * 1e6;

// The local time as a VB day number, to the microsecond.
double NowDayNumber() {
  auto now = std::chrono::system_clock::now();
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() % 1000000;
  vb::Date whole =
      vb::DateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return whole.serial + static_cast<double>(micros) / kMicrosecondsPerDay;
}

// The day number's text with "_" for its decimal point, whatever the locale.
std::string StampText(double dayNumber) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, dayNumber, std::chars_format::fixed, 10);
  std::string text(buffer, ec == std::errc() ? end : buffer);
  ReplaceFirstText(text, ".", "_");
  return text;
}

// One stamp per object; objects of one process never share one.
std::string NewStamp() {
  static double last = 0;
  double now = NowDayNumber();
  if (now <= last) now = last + 1.0 / kMicrosecondsPerDay;
  last = now;
  return StampText(now);
}

}  // namespace

std::string DbFerry::NewTempTableName() {
  if (tempStamp_.empty()) tempStamp_ = NewStamp();
  ++tempCounter_;
  std::string name = "TEMP_" + tempStamp_ + "_" + std::to_string(tempCounter_);
  RememberTempTable(name);
  return name;
}

bool DbFerry::SaveRecordsetToTable(RecordsetPtr& rst, std::string tableName, std::string& errMsg) {
  if (!rst) RaiseLibError(liberr::kFreeText, "No recordset to save into " + tableName + ".");
  if (!rst->Bof()) rst->MoveFirst();
  std::string work;
  std::shared_ptr<ado::Connection> connection;
  std::string bare;
  bool created = false;
  bool inTransaction = false;
  try {
    const std::string aliasName = AliasOfName(tableName);
    size_t at = tableName.find("].");
    bare = at == std::string::npos ? std::string() : TrimSpaces(tableName.substr(at + 2));
    if (aliasName.empty()) RaiseLibError(liberr::kNeedsTableAlias);
    std::shared_ptr<DbAlias> alias = FindAlias(aliasName);

    if (TableIsPresent(tableName)) {
      errMsg = tableName + " already exists. You have to drop it first before saving the recordset.";
      return false;
    }

    if (vb::Lower(alias->DbmsName()).find("oracle") != std::string::npos) {
      // The rows go through a work table of the application database.
      work = NewTempTableName();
      std::string message;
      if (!SaveRecordsetToTable(rst, "[" + std::string(kDefaultAliasName) + "]." + work, message)) return false;
      SQLWrite("select * into " + tableName + " from [" + std::string(kDefaultAliasName) + "]." + work);
      WriteInJet("drop table " + work);
      work.clear();
      return true;
    }

    std::shared_ptr<ado::Recordset> types = alias->getDataTypes();
    std::vector<int16_t> nullable(static_cast<size_t>(rst->Fields().Count()), 0);
    connection = alias->GetConnection();
    if (!connection || connection->State() != ado::adStateOpen) RaiseLibError(liberr::kNoConnectionFor, aliasName);
    const std::string ddl = CreateTableFromFields(*rst, *types, bare, &nullable, IdentifierQuote(*connection));
    connection->Execute(ddl, nullptr, ado::adExecuteNoRecords);
    created = true;

    // All rows or none: a failure while filling leaves no half-filled table.
    connection->BeginTrans();
    inTransaction = true;
    auto target = ado::Recordset::Create();
    target->SetCursorLocation(ado::adUseServer);
    target->Open(vb::Variant("select * from " + bare), connection, ado::adOpenKeyset, ado::adLockBatchOptimistic);
    int32_t count = 0;
    ado::Fields& fields = rst->Fields();
    // The target's field of each source field, looked up by name at the first row.
    std::vector<ado::Field*> targetFields;
    for (; !rst->Eof(); rst->MoveNext()) {
      ++count;
      target->AddNew();
      if (targetFields.empty())
        for (const auto& field : fields) targetFields.push_back(&target->Fields(vb::Variant(field->Name())));
      size_t f = 0;
      for (const auto& field : fields) targetFields[f++]->SetValue(field->Value());
    }
    target->UpdateBatch(ado::adAffectAll);
    connection->CommitTrans();
    inTransaction = false;
    target->Requery();
    if (aliasName == kDefaultAliasName) GetAppEngine()->WaitTableReady(bare, count);
    CloseAndReleaseRecordset(target);
    return true;
  } catch (...) {
    if (inTransaction) {
      try {
        connection->RollbackTrans();
      } catch (...) {}
    }
    // Servers that commit a CREATE TABLE at once keep it through the
    // rollback: the table made here goes again.
    if (created) {
      try {
        connection->Execute("drop table " + bare, nullptr, ado::adExecuteNoRecords);
      } catch (...) {}
    }
    if (!work.empty()) {
      try {
        WriteInJet("drop table " + work);
      } catch (...) {}
    }
    ReRaiseError();
  }
}

}  // namespace fdk
