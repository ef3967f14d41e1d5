// Statements run once their route is chosen: reads, writes and executions on
// the alias's own ADO connection, its engine connection, or the application
// database (Jet SQL with external references), and the bulk transfer that
// moves rows into an engine alias.

#include <string>

#include "ado/connection.h"
#include "ado/recordset.h"
#include "appdb/ado_provider.h"
#include "fdk/facade/alias_record.h"
#include "fdk/facade/db_ferry.h"
#include "fdk/facade/statement_analysis.h"
#include "fdk/facade/statement_probe.h"
#include "fdk/foundation/db_alias.h"
#include "fdk/foundation/db_vorx.h"
#include "fdk/foundation/errors.h"
#include "fdk/foundation/recordset_copy.h"
#include "fdk/foundation/text_scan.h"
#include "fdk/sync/row_by_row_update.h"
#include "vb/text.h"

namespace fdk {

namespace {

constexpr int32_t kAllParameterRows = -1;

// A prepared engine query, closed when it goes out of scope; a failure of
// the closing itself is reported only on the normal path (Close).
struct EngineQuery {
  EngineQuery(DbVorx& e, const std::string& statement) : engine(e), id(e.PrepareQuery(statement)) {}
  ~EngineQuery() {
    if (id < 0) return;
    try {
      engine.CloseQuery(id);
    } catch (...) {}
  }
  EngineQuery(const EngineQuery&) = delete;
  EngineQuery& operator=(const EngineQuery&) = delete;
  void Close() {
    int16_t open = id;
    id = -1;
    engine.CloseQuery(open);
  }
  DbVorx& engine;
  int16_t id;
};

bool IsOpen(const RecordsetPtr& rs) { return rs && rs->State() != ado::adStateClosed; }

int32_t Count32(int64_t count) { return static_cast<int32_t>(count); }

// The statement's route as a read, write or execution sees it.
struct Routed {
  std::string statement;
  std::string mode;
  std::string source;
  std::string target;
  std::string name;
  int32_t route = -1;
};

Routed Route(const DbFerry& ferry, const std::string& query, const char* mode) {
  Routed r;
  r.statement = query;
  r.mode = mode;
  ferry.AnalyzeQuery(r.statement, r.mode, r.source, r.target, r.name, r.route);
  return r;
}

// A disconnected copy of the channel's recordset, all rows or the first
// rowMax; the channel's recordset is closed. A statement that ran and gave
// no rows (a closed recordset) reads as nothing.
RecordsetPtr CopyAndClose(RecordsetPtr rs, bool top, int32_t rowMax) {
  if (!IsOpen(rs)) return nullptr;
  if (!rs->Bof()) rs->MoveFirst();
  RecordsetPtr copy = top ? CopyRecordsetTop(*rs, rowMax) : CopyRecordset(*rs);
  rs->Close();
  return copy;
}

// The alias part of "[alias].table", or the text itself when it is a bare alias.
std::string AliasPart(const std::string& name) {
  return name.find("].") != std::string::npos ? AliasOfName(name) : name;
}

// "values()" becomes one "?" per column.
void FillValueMarkers(std::string& statement, int32_t columns) {
  std::string markers;
  for (int32_t i = 0; i < columns; ++i) AppendListItem(markers, "?", ", ");
  ReplaceKeywordOutsideQuotes(statement, "values()", "values(" + markers + ")");
}

bool HasEmptyValues(const std::string& statement) { return FindKeywordOutsideQuotes(1, statement, "values()") > 0; }

}  // namespace

RecordsetPtr DbFerry::SQLRead(const std::string& query) {
  Routed r = Route(*this, query, "R");
  switch (r.route) {
    case route::kAlias: return CopyAndClose(ReadViaAlias(r.statement, r.name), false, 0);
    case route::kJet:
    case route::kMultiSelect: return CopyAndClose(ExecuteInJet(r.statement), false, 0);
    case route::kEngine: return ReadViaEngine(r.statement, r.name, -1);
    default:
      // Not a read on this route (a SELECT ... INTO across aliases, ...):
      // nothing runs and nothing is returned.
      return nullptr;
  }
}

RecordsetPtr DbFerry::SQLReadTop(const std::string& query, int32_t RowMax) {
  Routed r = Route(*this, query, "R");
  switch (r.route) {
    case route::kAlias: return CopyAndClose(ReadViaAlias(r.statement, r.name), true, RowMax);
    case route::kJet:
    case route::kMultiSelect: return CopyAndClose(ExecuteInJet(r.statement), true, RowMax);
    case route::kEngine: return ReadViaEngine(r.statement, r.name, RowMax);
    default: return nullptr;
  }
}

vb::Variant DbFerry::SQLReadOne(const std::string& qry) {
  RecordsetPtr rs = SQLRead(qry);
  if (!rs) return vb::Variant();
  struct Closer {
    RecordsetPtr& rs;
    ~Closer() {
      try {
        CloseAndReleaseRecordset(rs);
      } catch (...) {}
    }
  } closer{rs};
  // An empty result fails here as reading a field at the end does.
  return rs->Fields(vb::Variant(int32_t{0})).Value();
}

int32_t DbFerry::SQLWrite(const std::string& query) {
  Routed r = Route(*this, query, "W");
  return DispatchWrite(r.statement, r.route, r.source, r.target, r.name);
}

CollectionPtr DbFerry::SQLExecute(const std::string& query) {
  Routed r = Route(*this, query, "X");
  switch (r.route) {
    case route::kAlias: return ExecuteMultiResult(r.statement, r.name);
    case route::kEngine: return ExecuteViaEngine(r.statement, r.name);
    case route::kJet: {
      auto results = std::make_shared<vb::Collection>();
      int32_t rows = 0;
      RecordsetPtr rs = ExecuteJetForResults(r.statement, rows);
      if (IsOpen(rs)) {
        results->Add(vb::Variant(std::static_pointer_cast<vb::Object>(CopyRecordset(*rs))));
        rs->Close();
      } else {
        results->Add(vb::Variant(rows));
      }
      return results;
    }
    case route::kMultiSelect: {
      auto results = std::make_shared<vb::Collection>();
      RecordsetPtr rs = ExecuteInJet(r.statement);
      if (IsOpen(rs)) {
        results->Add(vb::Variant(std::static_pointer_cast<vb::Object>(CopyRecordset(*rs))));
        rs->Close();
      }
      return results;
    }
    default: {
      auto results = std::make_shared<vb::Collection>();
      results->Add(vb::Variant(DispatchWrite(r.statement, r.route, r.source, r.target, r.name)));
      return results;
    }
  }
}

RecordsetPtr DbFerry::OpenLiveRecordset(const std::string& statement) {
  Routed r = Route(*this, statement, "R");
  switch (r.route) {
    case route::kAlias: return ReadViaAlias(r.statement, r.name);
    case route::kEngine: return ReadViaEngine(r.statement, r.name, -1);
    case route::kJet: return ExecuteInJet(r.statement);
    case route::kMultiSelect: return OpenJetRecordset(r.statement);
    default: return nullptr;
  }
}

// Reads of stored job data (validation rules, their lookups) must not be
// able to write: the application database's read-only read.
RecordsetPtr DbFerry::ReadJetDisconnected(const std::string& statement) {
  std::string jet = statement;
  FormatQuery(jet, "");
  return appdb::ReadOnlyRecordset(*GetAppConnection(), jet);
}

RecordsetPtr DbFerry::ReadViaAlias(const std::string& statement, const std::string& aliasName) {
  std::shared_ptr<DbAlias> alias = FindAlias(aliasName);
  return alias->GetConnection()->Execute(statement, nullptr, ado::adOptionUnspecified);
}

RecordsetPtr DbFerry::ReadViaEngine(const std::string& statement, const std::string& aliasName, int32_t rowMax) {
  EngineQuery query(*FindAlias(aliasName)->EngineConnection(), statement);
  std::shared_ptr<vb::Collection> results = rowMax < 0
                                                ? query.engine.ExecuteQuery(query.id, kAllParameterRows)
                                                : query.engine.ExecuteQueryTop(query.id, rowMax, kAllParameterRows);
  RecordsetPtr first = FirstResultRecordset(results);
  query.Close();
  return first;
}

CollectionPtr DbFerry::ExecuteViaEngine(const std::string& statement, const std::string& aliasName) {
  EngineQuery query(*FindAlias(aliasName)->EngineConnection(), statement);
  std::shared_ptr<vb::Collection> results = query.engine.ExecuteQuery(query.id, kAllParameterRows);
  query.Close();
  return results;
}

RecordsetPtr DbFerry::ExecuteInJet(std::string statement) {
  FormatQuery(statement, "");
  return GetAppConnection()->Execute(statement, nullptr, ado::adOptionUnspecified);
}

RecordsetPtr DbFerry::OpenJetRecordset(std::string statement) {
  FormatQuery(statement, "");
  auto rs = ado::Recordset::Create();
  rs->SetActiveConnection(GetAppConnection());
  rs->SetCacheSize(100);
  rs->Open(vb::Variant(statement));
  return rs;
}

RecordsetPtr DbFerry::ExecuteJetForResults(std::string statement, int32_t& rowsAffected) {
  FormatQuery(statement, "");
  int64_t affected = 0;
  RecordsetPtr rs = GetAppConnection()->Execute(statement, &affected, ado::adOptionUnspecified);
  rowsAffected = Count32(affected);
  return rs;
}

CollectionPtr DbFerry::ExecuteMultiResult(const std::string& statement, const std::string& aliasName) {
  auto results = std::make_shared<vb::Collection>();
  std::shared_ptr<DbAlias> alias = FindAlias(aliasName);
  int64_t affected = 0;
  RecordsetPtr rs = alias->GetConnection()->Execute(statement, &affected, ado::adOptionUnspecified);
  // Every result is taken, and a failure of a later one reaches the caller
  // as a failure: only the end of the results (or a provider that offers
  // no further ones) ends the loop.
  while (rs) {
    if (IsOpen(rs)) {
      results->Add(vb::Variant(std::static_pointer_cast<vb::Object>(CopyRecordset(*rs))));
    } else {
      results->Add(vb::Variant(Count32(affected)));
    }
    rs = rs->NextRecordset(&affected);
  }
  return results;
}

int32_t DbFerry::DispatchWrite(const std::string& statement, int32_t route, std::string sourceStatement,
                               std::string targetStatement, const std::string& targetName) {
  const std::string alias = AliasPart(targetName);
  switch (route) {
    case route::kJet:
    case route::kWriteInJet:
    case route::kIntoJet: return WriteInJet(statement);
    case route::kAlias: return WriteViaAlias(statement, alias, false);
    case route::kEngine: return ExecDirectViaEngine(statement, alias);
    case route::kWriteOnAlias: {
      if (!StartsWithKeyword(statement, "update")) return WriteViaAlias(statement, alias, true);
      // The target's own connection cannot read the other aliases in one
      // UPDATE: the new values are read in the application database and
      // written row by row.
      FormatQuery(sourceStatement, "");
      FormatQuery(targetStatement, "");
      std::shared_ptr<ado::Connection> app = GetAppConnection();
      return ApplyRowByRowUpdate(*app, *app, sourceStatement, targetStatement);
    }
    case route::kWriteByTransfer: return FastTransfer(targetStatement, sourceStatement, alias);
    case route::kIntoAlias: return WriteViaAlias(statement, targetName, true);
    case route::kIntoEngine: {
      CreatedTable table;
      int32_t columns = CreateTableFromQuery(sourceStatement, targetName, &table);
      // Rows the engine cannot move whole (long values, a SQLite file's
      // doubles) go as CreateTableAs moves them.
      if (!table.engineMovesRows) return CopyRowsByRecordset(sourceStatement, *FindAlias(alias), table.name);
      if (HasEmptyValues(targetStatement)) FillValueMarkers(targetStatement, columns);
      return FastTransfer(targetStatement, sourceStatement, targetName);
    }
    default:
      // Not a write on this route (a plain SELECT across aliases, ...).
      return 0;
  }
}

int32_t DbFerry::WriteViaAlias(std::string statement, const std::string& aliasName, bool translate) {
  const std::string alias = AliasPart(aliasName);
  if (translate) FormatQuery(statement, alias);
  int64_t affected = 0;
  FindAlias(alias)->GetConnection()->Execute(statement, &affected, ado::adExecuteNoRecords);
  return Count32(affected);
}

int32_t DbFerry::ExecDirectViaEngine(const std::string& statement, const std::string& aliasName) {
  return FindAlias(AliasPart(aliasName))->EngineConnection()->ExecDirect(statement);
}

int32_t DbFerry::WriteInJet(std::string statement) {
  FormatQuery(statement, "");
  if (statement.find("$]") != std::string::npos) {
    // A SELECT ... INTO a worksheet names the new sheet without its "$".
    statement = TrimSpaces(statement);
    std::string lower = vb::Lower(statement);
    size_t into = lower.find(" into ");
    size_t from = lower.find(" from ");
    if (lower.rfind("select ", 0) == 0 && into != std::string::npos && from != std::string::npos && from > into) {
      std::string head = TrimSpaces(statement.substr(0, from));
      if (head.size() >= 2 && head.compare(head.size() - 2, 2, "$]") == 0) head.replace(head.size() - 2, 2, "]");
      statement = head + statement.substr(from);
    }
  }
  int64_t affected = 0;
  GetAppConnection()->Execute(statement, &affected, ado::adExecuteNoRecords);
  return Count32(affected);
}

int32_t DbFerry::FastTransfer(std::string targetStatement, std::string sourceStatement,
                              const std::string& targetAlias) {
  int32_t written = 0;
  int32_t rejected = 0;
  return FastTransferCounted(std::move(targetStatement), std::move(sourceStatement), targetAlias, written, rejected);
}

int32_t DbFerry::FastTransferCounted(std::string targetStatement, std::string sourceStatement,
                                     const std::string& targetAlias, int32_t& written, int32_t& rejected) {
  if (HasEmptyValues(targetStatement)) {
    RecordsetPtr probe = SQLRead(EmptyResultProbe(sourceStatement));
    int32_t columns = probe ? probe->Fields().Count() : 0;
    CloseAndReleaseRecordset(probe);
    FillValueMarkers(targetStatement, columns);
  }

  Routed source = Route(*this, sourceStatement, "R");
  std::shared_ptr<DbVorx> sourceEngine;
  if (source.route == route::kEngine) {
    sourceEngine = FindAlias(source.name)->EngineConnection();
    sourceStatement = source.statement;
  } else {
    FormatQuery(sourceStatement, "");
    sourceEngine = GetAppEngine();
  }
  std::shared_ptr<DbVorx> targetEngine = FindAlias(targetAlias)->EngineConnection();

  written = 0;
  rejected = 0;
  int32_t result =
      targetEngine->FastDataTransfer(targetStatement, *targetEngine, sourceStatement, *sourceEngine, written, rejected);

  int position = 1;
  std::string verb = vb::Lower(NextIdentifier(targetStatement, position));
  if (!verb.empty() && verb.back() == 'e') verb.pop_back();
  ReportLine(std::to_string(written) + " rows " + verb + "ed successfully.");
  if (rejected > 0) ReportLine(std::to_string(rejected) + " rows failed to be " + verb + "ed.");
  return result;
}

}  // namespace fdk
