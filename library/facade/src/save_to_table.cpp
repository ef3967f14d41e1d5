// Saving a recordset into a new table of an alias, and the names of the
// library's work tables in the application database.

#include <algorithm>
#include <charconv>
#include <chrono>
#include <ctime>

#include "ado/command.h"
#include "ado/connection.h"
#include "ado/recordset.h"
#include "ado/types.h"
#include "fdk/facade/alias_record.h"
#include "fdk/facade/db_ferry.h"
#include "fdk/foundation/db_alias.h"
#include "fdk/foundation/db_vorx.h"
#include "fdk/foundation/errors.h"
#include "fdk/foundation/key_catalog.h"
#include "fdk/foundation/progress_hook.h"
#include "fdk/foundation/text_scan.h"
#include "vb/text.h"
#include "vb/utf8.h"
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

// What a value would lose in the field, empty when it fits: a server
// rounds a numeric to the column's scale without a word, and its errors
// for a number or a text too wide name no column.
std::string ValueLoss(ado::Field& field, const vb::Variant& value) {
  if (value.isNull() || value.isEmpty()) return {};
  const int32_t type = field.Type();
  if ((type == ado::adNumeric || type == ado::adDecimal) && field.Precision() > 0) {
    std::string text;
    if (const vb::Decimal* d = value.get_if<vb::Decimal>()) text = d->text;
    else if (value.isString()) text = value.str();
    else if (value.get_if<int64_t>() || value.get_if<int32_t>() || value.get_if<int16_t>()) text = vb::CStr(value);
    else return {};
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.erase(0, 1);
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) return {};
    const size_t point = text.find('.');
    std::string whole = text.substr(0, point);
    std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    const int32_t precision = field.Precision(), scale = field.NumericScale();
    const std::string declared = "numeric(" + std::to_string(precision) + "," + std::to_string(scale) + ")";
    if (static_cast<int32_t>(whole.size()) > precision - scale)
      return "the value " + vb::CStr(value) + " is too wide for " + declared;
    if (static_cast<int32_t>(fraction.size()) > scale)
      return "the value " + vb::CStr(value) + " would be rounded to " + declared;
    return {};
  }
  if (ado::IsTextType(type) && value.isString() && (field.Attributes() & ado::adFldLong) == 0 &&
      field.DefinedSize() > 0 && vb::Utf8Length(value.str()) > static_cast<size_t>(field.DefinedSize()))
    return "a text of " + std::to_string(vb::Utf8Length(value.str())) + " characters is too long for its " +
           std::to_string(field.DefinedSize());
  return {};
}

// The value checked against the column it goes to and made that column's
// kind; a failure names the column.
vb::Variant CheckedValue(ado::Field& into, const ado::Field& from, int32_t row, const std::string& table) {
  const vb::Variant& value = from.Value();
  std::string problem = ValueLoss(into, value);
  vb::Variant fitted;
  if (problem.empty()) {
    try {
      fitted = ado::CoerceToType(into.Type(), value);
    } catch (const Error& e) {
      problem = e.description();
    }
  }
  if (!problem.empty())
    RaiseLibError(liberr::kFreeText,
                  "Column " + from.Name() + " of row " + std::to_string(row) + " of " + table + ": " + problem);
  return fitted;
}

}  // namespace

int32_t DbFerry::AppendRows(ado::Recordset& rows, ado::Connection& connection, const std::string& table,
                            bool severalRowsPerInsert, RowProgress* progress) {
  // Written in batches of a bounded size, so a copy of millions of rows
  // holds one batch at a time; the caller's transaction makes them one.
  constexpr int32_t kBatchRows = 2000;
  auto self = connection.shared_from_this();
  RecordsetPtr target;
  ado::Fields& fields = rows.Fields();
  // The target's field of each source field, by name, in the current batch.
  std::vector<ado::Field*> targetFields;
  auto open = [&](int32_t lock) {
    target = ado::Recordset::Create();
    target->SetCursorLocation(ado::adUseServer);
    target->Open(vb::Variant("select * from " + table + " where 1=2"), self,
                 lock == ado::adLockReadOnly ? ado::adOpenForwardOnly : ado::adOpenKeyset, lock);
    targetFields.clear();
    for (const auto& field : fields) targetFields.push_back(&target->Fields(vb::Variant(field->Name())));
  };
  auto failed = [&](const Error& e) { RaiseLibError(liberr::kFreeText, "Rows of " + table + ": " + e.description()); };
  int32_t count = 0;

  if (severalRowsPerInsert) {
    // A server takes many rows in one INSERT: one round trip per hundred
    // rows instead of one per row.
    open(ado::adLockReadOnly);
    const int32_t width = std::max<int32_t>(fields.Count(), 1);
    const int32_t perInsert = std::clamp<int32_t>(30000 / width, 1, 100);
    const std::string quote = IdentifierQuote(connection);
    std::string columns, markers;
    for (const auto& field : fields) {
      AppendListItem(columns, QuoteNewName(field->Name(), quote), ", ");
      AppendListItem(markers, "?", ", ");
    }
    std::vector<vb::Variant> values;
    auto insert = [&] {
      if (values.empty()) return;
      std::string text = "INSERT INTO " + table + " (" + columns + ") VALUES ";
      auto command = ado::Command::Create();
      command->SetActiveConnection(self);
      for (size_t i = 0; i < values.size(); ++i) {
        const ado::Field& into = *targetFields[i % targetFields.size()];
        if (i % targetFields.size() == 0) text += std::string(i ? ", " : "") + "(" + markers + ")";
        auto parameter = command->CreateParameter("", into.Type(), ado::adParamInput, into.DefinedSize(), values[i]);
        parameter->SetPrecision(into.Precision());
        parameter->SetNumericScale(into.NumericScale());
        command->Parameters().Append(parameter);
      }
      command->SetCommandText(text);
      try {
        command->Execute(nullptr, ado::adExecuteNoRecords);
      } catch (const Error& e) {
        failed(e);
      }
      values.clear();
    };
    for (; !rows.Eof(); rows.MoveNext()) {
      ++count;
      size_t f = 0;
      for (const auto& field : fields) values.push_back(CheckedValue(*targetFields[f++], *field, count, table));
      if (count % perInsert == 0) insert();
      if (progress) progress->Moved(count);
    }
    insert();
    CloseAndReleaseRecordset(target);
    return count;
  }

  auto write = [&] {
    try {
      target->UpdateBatch(ado::adAffectAll);
    } catch (const Error& e) {
      failed(e);
    }
    CloseAndReleaseRecordset(target);
  };
  open(ado::adLockBatchOptimistic);
  for (; !rows.Eof(); rows.MoveNext()) {
    if (count > 0 && count % kBatchRows == 0) {
      write();
      open(ado::adLockBatchOptimistic);
    }
    ++count;
    target->AddNew();
    size_t f = 0;
    for (const auto& field : fields) {
      ado::Field& into = *targetFields[f++];
      into.SetValue(CheckedValue(into, *field, count, table));
    }
    if (progress) progress->Moved(count);
  }
  write();
  return count;
}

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
  std::string quoted;  // bare as the target's statements write it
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
    connection = alias->GetConnection();
    if (!connection || connection->State() != ado::adStateOpen) RaiseLibError(liberr::kNoConnectionFor, aliasName);
    // NOT NULL where the result's field is: its source column was.
    quoted = NewTableName(bare, IdentifierQuote(*connection));
    const std::string ddl = CreateTableFromFields(*rst, *types, quoted, nullptr, IdentifierQuote(*connection));
    connection->Execute(ddl, nullptr, ado::adExecuteNoRecords);
    created = true;

    // All rows or none: a failure while filling leaves no half-filled table.
    connection->BeginTrans();
    inTransaction = true;
    const int32_t count = AppendRows(*rst, *connection, quoted, alias->ChannelType() == kChannelIsNonMsOdbc);
    connection->CommitTrans();
    inTransaction = false;
    if (aliasName == kDefaultAliasName) GetAppEngine()->WaitTableReady(bare, count);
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
        connection->Execute("drop table " + quoted, nullptr, ado::adExecuteNoRecords);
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
