// Rule validation: one row query computes every condition as a column;
// set rules are decided against lookup rows read before the rows are walked.

#include "fdk/sync/validation.h"

#include "validation_steps.h"

#include <algorithm>

#include "ado/field.h"
#include "ado/recordset.h"
#include "ado/types.h"
#include "appdb/jet_translator.h"
#include "fdk/foundation/errors.h"
#include "fdk/foundation/notifier.h"
#include "fdk/foundation/text_scan.h"
#include "fdk/sync/sync_host.h"
#include "vb/text.h"
#include "vb/variant.h"

namespace fdk {

std::string ValueText(const vb::Variant& value) { return value.isNull() ? std::string("Null") : vb::CStr(value); }

Source AnalyzeSource(const std::string& tableOrQuery) {
  Source source;
  const std::string text = vb::Trim(tableOrQuery);
  const std::string upper = vb::Upper(text);
  if (upper.compare(0, 7, "SELECT ") != 0) {
    source.tableName = text;
    return source;
  }
  source.isQuery = true;
  const size_t from = upper.find(" FROM ");
  if (from == std::string::npos) RaiseLibError(liberr::kInvalidQuery);
  source.selectPart = text.substr(0, from);
  source.fromPart = text.substr(from);
  const size_t start = text.find_first_not_of(' ', from + 6);
  if (start != std::string::npos) {
    const size_t end = text.find(' ', start);
    source.tableName = vb::Trim(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
  }
  return source;
}

void CheckKeys(const Source& source, const vb::Collection& keys) {
  // A table source's keys go into the row query as they are written: names only.
  if (source.isQuery) return;
  for (const auto& entry : keys) {
    const std::string key = vb::CStr(entry.value);
    if (std::string why = appdb::CheckJetCondition(key); !why.empty())
      RaiseLibError(liberr::kFreeText, "The key " + key + " is refused: " + why + ".");
  }
}

void CheckCondition(const std::string& rule, size_t index) {
  // A condition goes into the row query as it is written: one expression.
  if (std::string why = appdb::CheckJetCondition(rule); !why.empty())
    RaiseLibError(liberr::kFreeText, "Rule " + std::to_string(index + 1) + " (" + rule + ") is refused: " + why + ".");
}

bool CollectionHasItem(const vb::Collection& collection, std::string_view text) {
  const std::string wanted = vb::Upper(text);
  return std::any_of(collection.begin(), collection.end(),
                     [&](const vb::Collection::Entry& entry) { return vb::Upper(vb::CStr(entry.value)) == wanted; });
}

RecordsetPtr NewVldRst(ado::Recordset& rows, int32_t keyCount) {
  if (keyCount > rows.Fields().Count()) RaiseRuntimeError(kRuntimeSubscriptOutOfRange);
  auto out = ado::Recordset::Create();
  for (int32_t i = 0; i < keyCount; ++i) {
    ado::Field& field = rows.Fields(vb::Variant(i));
    // A key the row query leaves Null is reported with its Null.
    out->Fields().Append(field.Name(), field.Type(), field.DefinedSize(),
                         field.Attributes() | ado::adFldIsNullable | ado::adFldMayBeNull);
    ado::Field& copy = out->Fields(vb::Variant(i));
    copy.SetPrecision(field.Precision());
    copy.SetNumericScale(field.NumericScale());
  }
  out->Fields().Append("FailedRuleNoGroup1", ado::adUnsignedInt, 0, ado::adFldUnspecified);
  out->Fields().Append("FailedRuleNoGroup2", ado::adUnsignedInt, 0, ado::adFldUnspecified);
  out->Open();
  return out;
}

RecordsetPtr ReadSourceRows(const Source& source, const std::function<RecordsetPtr()>& read) {
  static const std::string kNoTable = "no such table: ";
  try {
    return read();
  } catch (const Error& e) {
    if (source.isQuery || e.description().rfind(kNoTable, 0) != 0) throw;
    throw Error(e.number(), e.source(), kNoTable + source.tableName);
  }
}

RecordsetPtr ValidateTable(SyncHost& ferry, std::string TableOrQuery, std::string& keyFields,
                           std::vector<std::string>& rules, std::vector<std::string>& errMessages,
                           std::string& logMessage) {
  vb::Collection keys;
  SplitToCollection(keyFields, keys);
  const int32_t keyCount = keys.Count();
  const Source source = AnalyzeSource(TableOrQuery);
  CheckKeys(source, keys);

  CompiledRules compiled(rules.size());
  vb::Collection extraColumns;
  std::string ruleColumns;
  for (size_t i = 0; i < rules.size(); ++i) {
    const std::string number = std::to_string(i + 1);
    if (CompileSetRule(ferry, rules[i], "Unique(", compiled[i], source.tableName) ||
        CompileSetRule(ferry, rules[i], "Inside(", compiled[i], source.tableName)) {
      for (int16_t c = 0; c < compiled[i].columnCount; ++c) {
        const std::string& column = compiled[i].columns[static_cast<size_t>(c)];
        if (!CollectionHasItem(keys, column)) {
          keys.Add(vb::Variant(column));
          extraColumns.Add(vb::Variant(column));
        }
      }
      continue;
    }
    CheckCondition(rules[i], i);
    ruleColumns += ", IIF(" + rules[i] + ", true, false) AS Rule" + number;
  }

  const std::string extra = extraColumns.Count() > 0 ? ", " + JoinCollection(extraColumns) : std::string();
  std::string rowQuery = source.isQuery ? source.selectPart + ruleColumns + extra + source.fromPart
                                        : "SELECT " + keyFields + ruleColumns + extra + " FROM " + TableOrQuery;
  LowerCaseAliasPrefixes(rowQuery);

  RecordsetPtr rows = ReadSourceRows(source, [&] { return ferry.ReadJetDisconnected(rowQuery); });
  RecordsetCloser closeRows(rows);
  if (!rows) RaiseLibError(liberr::kInvalidQuery);
  if (rows->RecordCount() > 0) rows->MoveFirst();
  RecordsetPtr failing = NewVldRst(*rows, keyCount);
  RecordsetCloser closeFailing(failing);

  // The condition columns by position, read once per row.
  std::vector<int32_t> conditionField(rules.size(), -1);
  for (size_t i = 0; i < rules.size(); ++i) {
    if (compiled[i].kind != CompiledRule::kCondition) continue;
    conditionField[i] = rows->Fields().IndexOf("Rule" + std::to_string(i + 1));
    if (conditionField[i] < 0) RaiseRuntimeError(kRuntimeSubscriptOutOfRange);
  }

  std::vector<bool> broken(std::min(rules.size(), kMaskedRules));
  bool maskNoticeGiven = false;
  std::string messages;
  for (; !rows->Eof(); rows->MoveNext()) {
    messages.clear();
    std::fill(broken.begin(), broken.end(), false);
    bool anyBroken = false;
    for (size_t i = 0; i < rules.size(); ++i) {
      bool passes;
      if (compiled[i].kind != CompiledRule::kCondition) {
        passes = RowPassesSetRule(*rows, compiled[i]);
      } else {
        // A Null condition is a broken rule.
        const vb::Variant& value = rows->Fields(vb::Variant(conditionField[i])).Value();
        passes = !value.isNull() && vb::CBool(value);
      }
      if (passes) continue;
      anyBroken = true;
      if (i < broken.size()) broken[i] = true;
      if (i >= errMessages.size()) RaiseRuntimeError(kRuntimeSubscriptOutOfRange);
      if (!messages.empty()) messages += "; ";
      messages += errMessages[i];
    }
    // A broken rule fails the row even when its message is empty.
    if (!anyBroken) continue;
    if (rules.size() > kMaskedRules && !maskNoticeGiven) {
      maskNoticeGiven = true;
      CurrentNotifier().Notify(
          "The masks of the failing rows cover only the first 64 rules; the log lines name "
          "every broken rule.",
          "");
    }
    int32_t low = 0, high = 0;
    PackRuleResults(broken, low, high);
    failing->AddNew();
    std::string keyText;
    for (int32_t k = 0; k < keyCount; ++k) {
      const vb::Variant& value = rows->Fields(vb::Variant(k)).Value();
      failing->Fields(vb::Variant(k)).SetValue(value);
      keyText += (k ? ", " : "") + ValueText(value);
    }
    failing->Fields(vb::Variant(keyCount)).SetValue(vb::Variant(static_cast<uint32_t>(low)));
    failing->Fields(vb::Variant(keyCount + 1)).SetValue(vb::Variant(static_cast<uint32_t>(high)));
    failing->Update();
    std::string line = "Row(" + keyText;
    if (line.empty() || line.back() != ')') line += ")";
    if (!logMessage.empty()) logMessage += "\r\n";
    logMessage += line + ": " + messages;
  }
  if (failing->RecordCount() > 0) failing->MoveFirst();
  RecordsetPtr result = std::move(failing);
  return result;
}

}  // namespace fdk
