// The parse-and-check step of the data services and the query as source.

#include "fdk/sync/specification_pair.h"

#include <exception>
#include <memory>

#include "ado/connection.h"
#include "ado/recordset.h"
#include "ado/types.h"
#include "appdb/jet_translator.h"
#include "fdk/foundation/alias_names.h"
#include "fdk/foundation/cleanup_guard.h"
#include "fdk/foundation/db_alias.h"
#include "fdk/foundation/errors.h"
#include "fdk/foundation/text_scan.h"
#include "fdk/sync/sql_template.h"
#include "fdk/sync/sync_host.h"
#include "vb/text.h"

namespace fdk {

namespace {

const std::string kAppPrefix = "[" + std::string(kDefaultAliasName) + "].";

void CloseQuietly(RecordsetPtr& rs) {
  try {
    if (rs && rs->State() != ado::adStateClosed) rs->Close();
  } catch (...) {}
  rs.reset();
}

// A field name of the query's result as an item of the rewritten source:
// bare when it is a bare name, else in brackets; a name holding what a
// specification uses itself cannot be written.
std::string SourceItemOf(const std::string& field, const std::string& query) {
  if (IsColumnName(field) && field.find_first_of("[\"`") == std::string::npos) return field;
  if (field.empty() || field.find_first_of("()[],*;") != std::string::npos) {
    RaiseLibError(liberr::kInvalidTableSpecification, query);
  }
  return "[" + field + "]";
}

// A source query is only read: one SELECT, without an INTO (which makes a
// table on most servers) and without a second statement after a ";".
void CheckSourceQuery(const std::string& query) {
  std::string select = query;
  StripStatementAlias(select);
  if (FindOutsideQuotes(select, ";") != std::string::npos || !StartsWithKeyword(select, "select") ||
      FindKeywordOutsideQuotes(1, select, "into") != 0) {
    RaiseLibError(liberr::kInvalidQuery);
  }
}

// Reads the source query into the TEMP_ table. A query with an alias prefix
// runs on that alias and its rows are saved into the table; any other goes
// whole into a SELECT ... INTO of the application database.
void ReadQueryInto(SyncHost& ferry, std::string query, const std::string& table) {
  if (StatementAliasPrefix(query).empty()) {
    ferry.CreateTableAs(table, query, nullptr);
    return;
  }
  RecordsetPtr rows = ferry.SQLRead(query);
  if (!rows) RaiseLibError(liberr::kBadQuery);
  const CleanupGuard closeRows(CleanupWhen::OnExit, [&] { CloseQuietly(rows); });
  std::string message;
  if (!ferry.SaveRecordsetToTable(rows, table, message)) RaiseLibError(liberr::kFreeText, message);
}

std::vector<std::string> FieldNamesOf(SyncHost& ferry, const std::string& table) {
  RecordsetPtr rs =
      ferry.AppConnection()->Execute("select * from " + table + " where 1=2", nullptr, ado::adOptionUnspecified);
  if (!rs) RaiseLibError(liberr::kNoSuchTable, table);
  std::vector<std::string> names;
  for (const auto& field : rs->Fields()) names.push_back(field->Name());
  CloseQuietly(rs);
  return names;
}

void ProbeSide(SyncHost& ferry, const SpecPair& pair, bool source, const std::string& rawFilter) {
  const std::string argument = source ? "source definition" : "target definition";
  const std::string& filter = source ? pair.sourceFilter : pair.targetFilter;
  if (!rawFilter.empty()) {
    std::string reason = CheckFilter(rawFilter);
    if (reason.empty()) reason = CheckFilter(filter);
    if (!reason.empty()) RaiseLibError(liberr::kInvalidData, argument + " (" + reason + ")");
  }
  const char* probe = source ? "SELECT {s.SALL} FROM {SOURCE} s WHERE {S_FILTER&} (1=2)"
                             : "SELECT {t.TALL} FROM {TARGET} t WHERE {T_FILTER&} (1=2)";
  const ProbeOutcome outcome = ProbeSpecQuery(ferry, ExpandSqlTemplate(probe, pair));
  if (outcome.ok) return;
  // The error's own text first, then which table and why.
  const std::string& table = source ? pair.sourceShown : pair.targetShown;
  throw Error(LibErrorNumber(liberr::kInvalidData), std::string(kLibErrorSource),
              FormatErrorText(liberr::kInvalidData, argument) + " " + table + ": " + outcome.error);
}

// True when the name holds a "#" outside `...` and "...".
bool HasBareHash(std::string_view name) {
  char closer = 0;
  for (const char ch : name) {
    if (closer != 0) {
      if (ch == closer) closer = 0;
    } else if (ch == '`' || ch == '"') {
      closer = ch;
    } else if (ch == '#') {
      return true;
    }
  }
  return false;
}

// Statements reach a server through the engine as they are written. There a
// "#" is no name character: MariaDB reads it as a comment to the end of the
// line, which would cut a DELETE's condition short.
void CheckServerNames(const std::string& table, const std::vector<std::string>& columns, const std::string& passed) {
  const size_t marker = table.find("].");
  bool bad = HasBareHash(marker == std::string::npos ? table : table.substr(marker + 2));
  for (const std::string& column : columns) bad = bad || HasBareHash(column);
  if (bad) RaiseLibError(liberr::kInvalidTableSpecification, passed.empty() ? table : passed);
}

}  // namespace

std::string CheckFilter(std::string_view filter) { return appdb::CheckJetCondition(filter); }

SpecAlias AliasOfSpec(SyncHost& ferry, std::string_view table) {
  SpecAlias found;
  found.name = AliasOfName(table);
  if (found.name.empty()) RaiseLibError(liberr::kNoAliasInTableName);
  found.channel = ferry.FindAlias(found.name)->ChannelType();
  return found;
}

void CheckSpecPair(SyncHost& ferry, SpecPair& pair) {
  const SpecAlias source = AliasOfSpec(ferry, pair.sourceTable);
  const SpecAlias target = AliasOfSpec(ferry, pair.targetTable);
  if (vb::SameName(source.name, target.name)) RaiseLibError(liberr::kSameAliasBothSides);
  if (source.channel == kChannelIsNonMsOdbc) CheckServerNames(pair.sourceTable, pair.sourceColumns, pair.passedSource);
  if (target.channel == kChannelIsNonMsOdbc) CheckServerNames(pair.targetTable, pair.targetColumns, pair.passedTarget);
  pair.sourceAlias = source.name;
  pair.sourceChannel = source.channel;
  pair.targetAlias = target.name;
  pair.targetChannel = target.channel;
}

ProbeOutcome ProbeSpecQuery(SyncHost& ferry, const std::string& statement) {
  RecordsetPtr rs;
  ProbeOutcome outcome;
  try {
    rs = ferry.ReadJetDisconnected(statement);
    if (rs) {
      for (const auto& field : rs->Fields()) {
        if ((field->Attributes() & ado::adFldLong) != 0) RaiseLibError(liberr::kLongDataNotSupported, field->Name());
      }
    }
    outcome.ok = true;
  } catch (const Error& e) {
    outcome.error = e.description();
  } catch (const std::exception& e) {
    outcome.error = e.what();
  } catch (...) {
    outcome.error = "The statement failed.";
  }
  CloseQuietly(rs);
  return outcome;
}

void QueryAsSource(SyncHost& ferry, std::string& source, std::string& target, std::string& tempName) {
  tempName.clear();
  if (!IsQueryText(source)) {
    const TableSpecParts targetParts = SplitTableSpec(target);
    const TableSpecParts sourceParts = SplitTableSpec(source);
    if (sourceParts.columns.size() != targetParts.columns.size()) {
      RaiseLibError(liberr::kColumnCountMismatch, source, target);
    }
    if (!KeysLeading(sourceParts.columns) || !KeysLeading(targetParts.columns)) {
      PutKeysFirst(source, sourceParts, target, targetParts);
    }
    return;
  }

  CheckSourceQuery(source);
  tempName = ferry.NewTempTableName();
  ReadQueryInto(ferry, source, kAppPrefix + tempName);
  TableSpecParts sourceParts;
  sourceParts.name = kAppPrefix + tempName;
  for (const std::string& field : FieldNamesOf(ferry, tempName))
    sourceParts.columns.push_back(SourceItemOf(field, source));
  const TableSpecParts targetParts = SplitTableSpec(target);
  if (sourceParts.columns.size() != targetParts.columns.size()) {
    RaiseLibError(liberr::kColumnCountMismatch, source, target);
  }
  if (!KeysLeading(targetParts.columns)) {
    PutKeysFirst(source, sourceParts, target, targetParts);
    return;
  }
  std::string rewritten = sourceParts.name + "(";
  for (size_t i = 0; i < targetParts.columns.size(); ++i) {
    if (i) rewritten += ", ";
    if (targetParts.columns[i].find('*') != std::string::npos) rewritten += "*";
    rewritten += sourceParts.columns[i];
  }
  source = rewritten + ")";
}

SpecPair ParseTableInfo(SyncHost& ferry, std::string& source, std::string& target) {
  const std::string passedSource = source;
  const std::string passedTarget = target;
  std::string tempName;
  QueryAsSource(ferry, source, target, tempName);
  const std::string sourceCondition = CutFilter(source);
  const std::string targetCondition = CutFilter(target);

  SpecPair pair = ParseColumnLists(source, target);
  pair.tempTable = tempName;
  pair.passedSource = passedSource;
  pair.passedTarget = passedTarget;
  if (!sourceCondition.empty()) pair.sourceFilter = QualifyFilterColumns(sourceCondition, "s.");
  if (!targetCondition.empty()) pair.targetFilter = QualifyFilterColumns(targetCondition, "t.");

  bool anyKey = false;
  for (const bool key : pair.keyFlags) anyKey = anyKey || key;
  if (!anyKey) RaiseLibError(liberr::kNeedsKeyFields);

  // Before any probe: a probe names its table in the application database,
  // which would open a bracketed connection text of an unknown alias.
  CheckSpecPair(ferry, pair);
  ProbeSide(ferry, pair, true, sourceCondition);
  ProbeSide(ferry, pair, false, targetCondition);
  return pair;
}

}  // namespace fdk
