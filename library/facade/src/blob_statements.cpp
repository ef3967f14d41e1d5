// Statements on long columns: reads into client recordsets, writes with
// long parameters, and column values to and from files.

#include <algorithm>
#include <cctype>

#include "ado/connection.h"
#include "fdk/facade/blob_io.h"
#include "fdk/facade/db_ferry.h"
#include "fdk/facade/jet_references.h"
#include "fdk/facade/statement_analysis.h"
#include "fdk/facade/statement_probe.h"
#include "fdk/foundation/db_alias.h"
#include "fdk/foundation/errors.h"
#include "fdk/foundation/notifier.h"
#include "fdk/foundation/text_scan.h"
#include "vb/text.h"

namespace fdk {

namespace {

struct Analysed {
  std::string statement, source, target, name;
  int32_t route = -1;
};

std::string FirstWordLower(std::string_view text) {
  std::string trimmed = vb::Trim(text);
  size_t end = 0;
  while (end < trimmed.size() && !IsWhiteChar(trimmed[end])) ++end;
  return vb::Lower(trimmed.substr(0, end));
}

// The analysis of a copy of the statement.
Analysed AnalyseCopy(const DbFerry& ferry, const std::string& query, const char* mode) {
  Analysed a;
  a.statement = query;
  std::string m = mode;
  ferry.AnalyzeQuery(a.statement, m, a.source, a.target, a.name, a.route);
  return a;
}

// The source side of a statement across aliases: its connection, and the
// text that runs there in sourceStatement.
std::shared_ptr<ado::Connection> BlobSourceConnection(DbFerry& ferry, std::string& sourceStatement) {
  Analysed a = AnalyseCopy(ferry, sourceStatement, "R");
  if (a.route == route::kAlias || a.route == route::kEngine) {
    sourceStatement = a.statement;
    return ferry.FindAlias(a.name)->GetConnection();
  }
  if (a.route == route::kJet || a.route == route::kMultiSelect) {
    // One alias reached through Jet, or several: the application database joins them.
    sourceStatement = ferry.FormatQuery(a.statement, "");
    return DbFerry::GetAppConnection();
  }
  RaiseLibError(liberr::kBlobQueryNotSupported);
}

// The target's connection; the statement rewritten for it.
std::shared_ptr<ado::Connection> BlobTargetConnection(DbFerry& ferry, const std::string& targetName,
                                                      std::string& targetStatement) {
  auto target = ferry.FindAlias(targetName);
  if (target->ChannelType() == kChannelThroughJet) {
    targetStatement = ferry.FormatQuery(targetStatement, "");
    return DbFerry::GetAppConnection();
  }
  std::string name = targetName;
  RemoveAliasPrefix(targetStatement, name);
  return target->GetConnection();
}

int32_t ExecuteBlobInsert(DbFerry& ferry, std::string sourceStatement, std::string targetStatement,
                          const std::string& targetName) {
  if (targetStatement.find("values()") != std::string::npos) {
    // "select *": as many markers as the source has columns.
    std::string structure = EmptyResultProbe(sourceStatement);
    auto probeConnection = BlobSourceConnection(ferry, structure);
    if (!probeConnection) RaiseLibError(liberr::kNoConnection, targetName);
    auto rs = probeConnection->Execute(structure);
    const int32_t n = rs->Fields().Count();
    rs->Close();
    std::string marks;
    for (int32_t i = 0; i < n; ++i) marks += i ? ", ?" : "?";
    ReplaceFirstText(targetStatement, "values()", "values(" + marks + ")");
  }
  auto targetConnection = BlobTargetConnection(ferry, targetName, targetStatement);
  auto sourceConnection = BlobSourceConnection(ferry, sourceStatement);
  if (!sourceConnection || !targetConnection) RaiseLibError(liberr::kNoConnection, targetName);
  return TransferLongRows(*sourceConnection, *targetConnection, sourceStatement, targetStatement);
}

// The analysis split the UPDATE into a select of the assigned values and the
// updated table's keys, and "update <table> set col=?, ... where key=? and
// ..." whose parameters follow that select's columns: one update per source row.
int32_t ExecuteBlobUpdate(DbFerry& ferry, std::string sourceStatement, std::string targetStatement,
                          const std::string& targetName) {
  int setAt = FindKeywordOutsideQuotes(1, targetStatement, "set");
  std::string table = setAt > 7 ? vb::Trim(targetStatement.substr(6, static_cast<size_t>(setAt - 7))) : "";
  if (table.empty() || table.find(',') != std::string::npos || FindKeywordOutsideQuotes(1, table, "join") > 0)
    RaiseLibError(liberr::kFreeText, "Blob update: only one table can be updated.");
  auto targetConnection = BlobTargetConnection(ferry, targetName, targetStatement);
  auto sourceConnection = BlobSourceConnection(ferry, sourceStatement);
  if (!sourceConnection || !targetConnection) RaiseLibError(liberr::kNoConnection, targetName);
  return TransferLongRows(*sourceConnection, *targetConnection, sourceStatement, targetStatement);
}

}  // namespace

RecordsetPtr DbFerry::SQLReadBlob(const std::string& query) {
  Analysed a = AnalyseCopy(*this, query, "R");
  std::shared_ptr<ado::Connection> connection;
  if (a.route == route::kAlias || a.route == route::kEngine) {
    connection = FindAlias(a.name)->GetConnection();
  } else if (a.route == route::kJet) {
    a.statement = FormatQuery(a.statement, "");
    connection = GetAppConnection();
  } else {
    RaiseLibError(liberr::kBlobQueryNotSupported);
  }
  if (!connection) RaiseLibError(liberr::kNoConnection, a.name);
  return ReadLongFieldsToClient(*connection, a.statement, 0);
}

int32_t DbFerry::SQLWriteBlob(const std::string& query) {
  Analysed a = AnalyseCopy(*this, query, "W");
  if (a.route == route::kJet || a.route == route::kAlias || a.route == route::kEngine) return SQLWrite(query);
  if (a.route == route::kWriteInJet || a.route == route::kWriteOnAlias || a.route == route::kWriteByTransfer) {
    const std::string word = FirstWordLower(query);
    if (word == "update") return ExecuteBlobUpdate(*this, a.source, a.target, a.name);
    if (word == "insert") return ExecuteBlobInsert(*this, a.source, a.target, a.name);
    if (word == "delete") return SQLWrite(query);
    RaiseLibError(liberr::kInvalidBlobQuery);
  }
  RaiseLibError(liberr::kBlobQueryNotSupported);
}

CollectionPtr DbFerry::SQLExecuteBlob(const std::string& query) {
  std::string text = vb::Trim(query);
  auto invalid = [] {
    CurrentNotifier().Notify("Invalid blob query", "");
    return CollectionPtr();
  };
  if (text.find(' ') == std::string::npos) return invalid();
  std::string word;
  const size_t colon = text.find(':');
  if (colon != std::string::npos) {
    std::string rest = vb::Trim(text.substr(colon + 1));
    if (rest.find(' ') == std::string::npos) return invalid();
    word = FirstWordLower(rest);
  } else {
    word = FirstWordLower(text);
  }
  auto results = std::make_shared<vb::Collection>();
  if (word == "select") {
    results->Add(vb::Variant(SQLReadBlob(text)));
  } else if (word == "insert" || word == "update" || word == "delete") {
    results->Add(vb::Variant(SQLWriteBlob(text)));
  } else {
    return invalid();
  }
  return results;
}

bool DbFerry::BlobToFile(const std::string& query, const std::string& filename) {
  try {
    Analysed a = AnalyseCopy(*this, query, "R");
    if (a.route != route::kAlias && a.route != route::kEngine) {
      CurrentNotifier().Notify("Blob Query from more than one source is not supported yet.", "");
      return false;
    }
    auto connection = FindAlias(a.name)->GetConnection();
    if (!connection) return false;
    return WriteLongFieldToFile(*connection, a.statement, filename);
  } catch (const std::exception&) {
    return false;
  }
}

bool DbFerry::FileToBlob(const std::string& query, const std::string& filename) {
  Analysed a = AnalyseCopy(*this, query, "W");
  if (a.route != route::kJet && a.route != route::kAlias && a.route != route::kEngine) {
    CurrentNotifier().Notify("This query is not supported yet.", "");
    return false;
  }
  auto alias = FindAlias(a.name);
  std::shared_ptr<ado::Connection> connection;
  if (alias->ChannelType() != kChannelThroughJet) {
    connection = alias->GetConnection();
    a.statement = FormatQuery(a.statement, a.name);
  } else {
    connection = GetAppConnection();
    a.statement = FormatQuery(a.statement, "");
  }
  if (!connection) RaiseLibError(liberr::kNoConnection, a.name);
  ExecuteWithFileParameter(*connection, a.statement, filename);
  return true;
}

}  // namespace fdk
