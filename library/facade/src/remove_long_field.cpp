// A read statement and its matching insert without the long (memo and
// binary) columns, for targets that cannot take them.

#include <vector>

#include "ado/connection.h"
#include "ado/recordset.h"
#include "fdk/facade/alias_record.h"
#include "fdk/facade/db_ferry.h"
#include "fdk/facade/long_fields.h"
#include "fdk/facade/statement_probe.h"
#include "fdk/foundation/db_alias.h"
#include "fdk/foundation/key_catalog.h"
#include "fdk/foundation/text_scan.h"

namespace fdk {

namespace {

constexpr int32_t kLongFieldAttribute = 128;

// Closes a probe recordset however the caller leaves.
struct ProbeCloser {
  RecordsetPtr& probe;
  ~ProbeCloser() {
    try {
      if (probe && probe->State() != 0) probe->Close();
    } catch (...) {}
  }
};

}  // namespace

std::string SelectWithoutLongFields(std::string_view select, const std::vector<bool>& isLong) {
  int from = FindKeywordOutsideQuotes(1, select, " FROM ");
  if (from == 0) return std::string(select);
  std::string_view tail = select.substr(static_cast<size_t>(from - 1));
  std::string head = TrimSpaces(select.substr(0, static_cast<size_t>(from - 1)));
  std::vector<std::string> items = SplitText(head.size() > 7 ? head.substr(7) : std::string(), ",");
  std::string kept;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i >= isLong.size() || !isLong[i]) AppendListItem(kept, items[i], ", ");
  }
  return "SELECT " + kept + std::string(tail);
}

std::string InsertTarget(std::string_view insert) {
  int into = FindKeywordOutsideQuotes(1, insert, "INTO");
  return into > 0 ? TrimSpaces(insert.substr(static_cast<size_t>(into + 3))) : TrimSpaces(insert);
}

std::string InsertHeadWithoutLongFields(std::string_view target, const std::vector<std::string>& targetColumns,
                                        const std::vector<bool>& isLong, const std::string& quote) {
  std::string columns;
  for (size_t i = 0; i < targetColumns.size() && i < isLong.size(); ++i) {
    if (!isLong[i]) AppendListItem(columns, QuoteCatalogName(targetColumns[i], quote), ", ");
  }
  return "INSERT INTO " + std::string(target) + "(" + columns + ")";
}

void DbFerry::RemoveLongField(std::string& qryR, std::string& qryW, vb::Variant& msg) {
  const std::string probeText = EmptyResultProbe(qryR);
  std::vector<bool> isLong;
  std::string longNames;
  {
    RecordsetPtr probe = SQLRead(probeText);
    ProbeCloser closer{probe};
    if (!probe) return;
    for (const auto& field : probe->Fields()) {
      bool longField = (field->Attributes() & kLongFieldAttribute) != 0;
      isLong.push_back(longField);
      if (longField) AppendListItem(longNames, field->Name(), ", ");
    }
  }
  if (longNames.empty()) return;

  std::string target = InsertTarget(qryW);
  std::vector<std::string> targetColumns;
  {
    RecordsetPtr targetProbe = SQLRead("SELECT * FROM " + target + " WHERE 1=2");
    ProbeCloser closer{targetProbe};
    if (targetProbe) {
      for (const auto& field : targetProbe->Fields()) targetColumns.push_back(field->Name());
    }
  }
  qryR = SelectWithoutLongFields(qryR, isLong);
  // The insert runs on the target's connection, in its dialect.
  const std::string aliasName = AliasOfName(target);
  std::shared_ptr<ado::Connection> connection =
      aliasName.empty() ? GetAppConnection() : FindAlias(aliasName)->GetConnection();
  qryW = InsertHeadWithoutLongFields(target, targetColumns, isLong, IdentifierQuote(*connection));
  msg = vb::Variant(longNames);
}

}  // namespace fdk
