// Table creation from a query: SELECT ... INTO where the target can run it,
// elsewhere CREATE TABLE from the query's structure and INSERT ... SELECT.

#include <string>
#include <vector>

#include "ado/connection.h"
#include "ado/recordset.h"
#include "ado/types.h"
#include "fdk/facade/alias_record.h"
#include "fdk/facade/create_table_as.h"
#include "fdk/facade/db_ferry.h"
#include "fdk/facade/statement_analysis.h"
#include "fdk/facade/statement_probe.h"
#include "fdk/foundation/db_alias.h"
#include "fdk/foundation/errors.h"
#include "fdk/foundation/key_catalog.h"
#include "fdk/foundation/progress_hook.h"
#include "fdk/foundation/sql_rewrite.h"
#include "fdk/foundation/text_scan.h"
#include "vb/text.h"

namespace fdk {

namespace {

// Splits a select list at the commas that stand outside quotes and
// parentheses, so 'f(a, b)' stays one item.
std::vector<std::string> SplitSelectList(std::string_view list) {
  std::vector<std::string> items;
  std::string item;
  char quote = 0;
  int depth = 0;
  for (char ch : list) {
    if (quote != 0) {
      if (ch == quote) quote = 0;
    } else if (ch == '\'' || ch == '"') {
      quote = ch;
    } else if (ch == '(') {
      ++depth;
    } else if (ch == ')') {
      --depth;
    } else if (ch == ',' && depth == 0) {
      items.push_back(vb::Trim(item));
      item.clear();
      continue;
    }
    item += ch;
  }
  if (!vb::Trim(item).empty() || !items.empty()) items.push_back(vb::Trim(item));
  return items;
}

// The item without a trailing "AS name": 'a + b as c' gives 'a + b'.
std::string WithoutColumnAlias(const std::string& item) {
  int as = 0;
  for (int from = 1;;) {
    int p = FindKeywordOutsideQuotes(from, item, "as");
    if (p == 0) break;
    as = p;
    from = p + 1;
  }
  if (as <= 1) return item;
  std::string name = vb::Trim(std::string_view(item).substr(static_cast<size_t>(as + 1)));
  // Only a plain, bracketed or quoted name after the last AS is a column alias.
  bool plain = !name.empty();
  const bool enclosed =
      name.size() >= 2 && ((name.front() == '[' && name.back() == ']') || (name.front() == '"' && name.back() == '"') ||
                           (name.front() == '`' && name.back() == '`'));
  if (!enclosed)
    for (char ch : name)
      if (!IsIdentChar(ch)) plain = false;
  if (!plain) return item;
  return vb::Trim(std::string_view(item).substr(0, static_cast<size_t>(as - 1)));
}

void CloseProbe(RecordsetPtr& probe) {
  try {
    if (probe && probe->State() == ado::adStateOpen) probe->Close();
  } catch (...) {}
  probe.reset();
}

}  // namespace

std::string SelectListNamesOnly(const std::string& query) {
  int start = 0, end = 0;
  std::string list = GetClause(query, "select", "from", start, end);
  int from = FindKeywordOutsideQuotes(1, query, "from");
  if (from == 0) RaiseLibError(liberr::kBadQuery);
  std::string items;
  for (const std::string& item : SplitSelectList(list)) AppendListItem(items, WithoutColumnAlias(item), ", ");
  return "SELECT " + items + " " + query.substr(static_cast<size_t>(from - 1));
}

std::vector<int16_t> ComputeNullFlags(ado::Recordset& probe) {
  std::vector<int16_t> flags;
  for (const auto& field : probe.Fields())
    flags.push_back((field->Attributes() & (ado::adFldIsNullable | ado::adFldMayBeNull)) != 0 ? 0 : 1);
  return flags;
}

// The flags of the probe's fields; for an Access source, or a query run in
// the application database, the key columns of its Access tables are NOT
// NULL too.
static std::vector<int16_t> ComputeNullFlags(const DbFerry& ferry, const std::string& query,
                                             ado::Connection* connection, ado::Recordset& probe, DbAlias* sourceAlias) {
  std::vector<int16_t> flags = fdk::ComputeNullFlags(probe);
  const bool accessSource = sourceAlias != nullptr && vb::Upper(sourceAlias->DbType()) == "ACCESS";
  if (sourceAlias != nullptr && !accessSource) return flags;

  int start = 0, end = 0;
  std::vector<std::string> items;
  for (const std::string& item : SplitSelectList(GetClause(query, "select", "from", start, end)))
    items.push_back(item.substr(0, item.find(' ')));
  int stars = 0;
  size_t starAt = 0;
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].find('*') != std::string::npos && stars++ == 0) starAt = i;
  const size_t fieldCount = static_cast<size_t>(probe.Fields().Count());
  if (stars == 1 && fieldCount + 1 >= items.size()) {
    const std::string star = items[starAt];
    const size_t dot = star.find('.');
    const std::string prefix = dot == std::string::npos ? "" : star.substr(0, dot + 1);
    std::vector<std::string> after(items.begin() + static_cast<std::ptrdiff_t>(starAt) + 1, items.end());
    items.resize(starAt);
    while (items.size() + after.size() < fieldCount)
      items.push_back(prefix + probe.Fields().Item(static_cast<int32_t>(items.size())).Name());
    items.insert(items.end(), after.begin(), after.end());
  }

  const bool hasWhere = FindKeywordOutsideQuotes(1, query, "where") > 0;
  const std::string fromClause = GetClause(query, "from", hasWhere ? "where" : "", start, end);
  for (const std::string& fromItem : SplitText(fromClause, ",")) {
    std::string entry = vb::Trim(fromItem);
    const size_t blank = entry.find_first_of(" \t");
    std::string table = entry.substr(0, blank);
    std::string correlation = blank == std::string::npos ? "" : vb::Trim(entry.substr(blank));
    std::shared_ptr<vb::Collection> keys;
    if (table.find("].") != std::string::npos) {
      auto alias = ferry.FindAlias(AliasOfName(table));
      if (vb::Upper(alias->DbType()) == "ACCESS")
        keys = GetTableKeyColumns(*alias->GetConnection(), table.substr(table.find("].") + 2), "");
    } else if (accessSource && connection != nullptr) {
      keys = GetTableKeyColumns(*connection, table, "");
    }
    if (!keys || keys->Count() == 0) continue;
    for (size_t i = 0; i < items.size() && i < flags.size(); ++i) {
      const std::string& item = items[i];
      if (!correlation.empty()) {
        const size_t dot = item.find('.');
        if (dot == std::string::npos || !vb::SameName(item.substr(0, dot), correlation)) continue;
        if (InGroup(item.substr(dot + 1), *keys, false)) flags[i] = 1;
      } else if (InGroup(item, *keys, false)) {
        flags[i] = 1;
      }
    }
  }
  return flags;
}

int32_t DbFerry::CreateTableFromQuery(const std::string& query, const std::string& tableName, CreatedTable* created) {
  const size_t marker = tableName.find("].");
  if (marker == std::string::npos) RaiseLibError(liberr::kBadQuery);
  const std::string targetAlias = AliasOfName(tableName);
  auto target = FindAlias(targetAlias);
  // Spelled as the caller wrote it: servers with case-sensitive table names
  // (MariaDB on Linux) must find the table again under that name.
  const std::string table = vb::Trim(tableName.substr(marker + 2));

  std::string probeText = EmptyResultProbe(query);
  RecordsetPtr probe;
  try {
    std::string analysed = probeText, mode = "R", source, targetStatement, name;
    int32_t route = -1;
    AnalyzeQuery(analysed, mode, source, targetStatement, name, route);
    std::vector<int16_t> flags;
    if (route == route::kAlias || route == route::kEngine) {
      auto source = FindAlias(name);
      auto connection = source->GetConnection();
      probe = connection->Execute(analysed, nullptr, ado::adOptionUnspecified);
      flags = ComputeNullFlags(*this, query, connection.get(), *probe, source.get());
    } else {
      auto connection = GetAppConnection();
      probe = connection->Execute(FormatQuery(probeText, ""), nullptr, ado::adOptionUnspecified);
      flags = ComputeNullFlags(*this, query, connection.get(), *probe, nullptr);
    }
    const int32_t n = probe->Fields().Count();
    RecordsetPtr types = target->getDataTypes();
    if (!types) RaiseLibError(liberr::kNoConnection, targetAlias);
    auto targetConnection = target->GetConnection();
    if (!targetConnection) RaiseLibError(liberr::kNoConnection, targetAlias);
    const std::string quoted = NewTableName(table, IdentifierQuote(*targetConnection));
    const std::string text = CreateTableFromFields(*probe, *types, quoted, &flags, IdentifierQuote(*targetConnection));
    if (created) {
      created->name = quoted;
      // The engine's transfer takes no long column, and the SQLite3 driver
      // it reads the application database with gives doubles to 15 digits.
      created->engineMovesRows = route == route::kEngine;
      for (const auto& field : probe->Fields())
        if ((field->Attributes() & ado::adFldLong) != 0) created->engineMovesRows = false;
    }
    CloseProbe(probe);
    switch (target->ChannelType()) {
      case kChannelIsNonMsOdbc: ExecDirectViaEngine(text, targetAlias); break;
      case kChannelIsJet: WriteViaAlias(text, targetAlias, true); break;
      default: break;
    }
    return n;
  } catch (...) {
    CloseProbe(probe);
    throw;
  }
}

void DbFerry::CreateTableAs(std::string tableName, std::string& query, vb::Variant* /*msg*/) {
  auto target = FindAlias(AliasOfName(tableName));
  const int32_t kind = target->ChannelType();
  // A SQLite file's SELECT ... INTO takes neither the column types of the
  // mapping nor NOT NULL: it is made like a server's table.
  if ((kind == kChannelIsJet || kind == kChannelThroughJet) && !target->IsSqliteTarget()) {
    try {
      const int from = FindKeywordOutsideQuotes(1, query, "from");
      if (from == 0) RaiseLibError(liberr::kBadQuery);
      query = query.substr(0, static_cast<size_t>(from - 2)) + " into " + tableName +
              query.substr(static_cast<size_t>(from - 2));
      SQLWrite(query);
      ReportLine(tableName + " is created.");
    } catch (const Error& e) {
      ReRaiseError("Failed to create table:" + e.description());
    }
    return;
  }
  bool created = false;
  try {
    CreatedTable table;
    CreateTableFromQuery(query, tableName, &table);
    created = true;
    ReportLine(tableName + " is created.");
    ReportLine("Copying rows to " + tableName);
    // The engine's transfer (no long column) takes the values by position;
    // a copy through a recordset by the names the new columns got from the
    // query, long values whole. No column is left out: the caller's
    // long-field text stays empty.
    if (table.engineMovesRows && kind == kChannelIsNonMsOdbc) {
      int32_t written = 0, rejected = 0;
      FastTransferCounted("INSERT INTO " + table.name + " VALUES()", SelectListNamesOnly(query), AliasOfName(tableName),
                          written, rejected);
      if (rejected > 0)
        RaiseLibError(liberr::kFreeText, std::to_string(rejected) + " rows of " + tableName +
                                             " were refused (their reasons are in the log file).");
    } else {
      CopyRowsByRecordset(query, *target, table.name);
    }
  } catch (const Error& e) {
    if (!created) {
      ReportLine("Failed to create table " + tableName + ".");
      ReRaiseError("Failed to create table:" + e.description());
    }
    ReRaiseError("Failed to copy data:" + e.description());
  }
}

namespace {

// Rows a forward read holds at a time.
constexpr int32_t kForwardCacheRows = 500;

// The statement's rows read forward, a cache at a time: a copy of millions
// of rows holds no more than the cache.
RecordsetPtr OpenForward(const std::string& statement, std::shared_ptr<ado::Connection> connection) {
  auto rows = ado::Recordset::Create();
  rows->SetCacheSize(kForwardCacheRows);
  rows->Open(vb::Variant(statement), std::move(connection), ado::adOpenForwardOnly, ado::adLockReadOnly);
  return rows;
}

// The rows the select gives, as the engine's transfer counts them for its
// progress; -1 when the count cannot be read (the copy goes on without).
int64_t CountRows(ado::Connection& connection, const std::string& select) {
  try {
    RecordsetPtr count =
        connection.Execute("select count(*) from (" + select + ") as fd_counted", nullptr, ado::adOptionUnspecified);
    if (!count || count->State() != ado::adStateOpen) return -1;
    const int64_t rows = count->Eof() ? -1 : vb::CLngLng(count->Fields(vb::Variant(int32_t{0})).Value());
    count->Close();
    return rows;
  } catch (const Error&) {
    return -1;
  }
}

}  // namespace

// The rows read on the source's own connection (or in the application
// database), whose values come whole, long ones too, and written in one
// transaction: all or none.
int32_t DbFerry::CopyRowsByRecordset(const std::string& select, DbAlias& target, const std::string& table) {
  std::string statement = select, mode = "R", source, targetStatement, name;
  int32_t route = -1;
  AnalyzeQuery(statement, mode, source, targetStatement, name, route);
  const bool onAlias = route == route::kAlias || route == route::kEngine;
  if (!onAlias) {
    statement = select;
    FormatQuery(statement, "");
  }
  std::shared_ptr<ado::Connection> from = onAlias ? FindAlias(name)->GetConnection() : GetAppConnection();
  auto connection = target.GetConnection();
  // A read in progress would hold what the writes need where both go to one
  // connection, or to a SQLite file the application database may read:
  // those rows are read whole first.
  const bool forward = from != connection && (onAlias || !target.IsSqliteTarget());
  RowProgress progress(CountRows(*from, statement));
  RecordsetPtr rows =
      forward ? OpenForward(statement, from) : from->Execute(statement, nullptr, ado::adOptionUnspecified);
  if (!rows || rows->State() != ado::adStateOpen) return 0;
  connection->BeginTrans();
  int32_t count = 0;
  try {
    count = AppendRows(*rows, *connection, table, target.ChannelType() == kChannelIsNonMsOdbc, &progress);
    connection->CommitTrans();
  } catch (...) {
    try {
      connection->RollbackTrans();
    } catch (...) {}
    ReportLine("0 rows inserted successfully.");
    CloseAndReleaseRecordset(rows);
    throw;
  }
  CloseAndReleaseRecordset(rows);
  progress.Finish(count);
  ReportLine(std::to_string(count) + " rows inserted successfully.");
  return count;
}

}  // namespace fdk
