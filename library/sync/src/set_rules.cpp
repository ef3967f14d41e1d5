// Set rules: Unique(columns) and Inside(columns, "query"), compiled once per
// validation into lookup rows and decided row by row.

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "ado/field.h"
#include "ado/recordset.h"
#include "ado/types.h"
#include "appdb/jet_translator.h"
#include "fdk/foundation/errors.h"
#include "fdk/foundation/text_scan.h"
#include "fdk/sync/sync_host.h"
#include "fdk/sync/validation.h"
#include "vb/text.h"
#include "vb/variant.h"

namespace fdk {

namespace {

bool IsCharacterType(int32_t type) {
  switch (type) {
    case ado::adChar:
    case ado::adVarChar:
    case ado::adLongVarChar:
    case ado::adWChar:
    case ado::adVarWChar:
    case ado::adLongVarWChar:
    case ado::adBSTR: return true;
    default: return false;
  }
}

bool IsDateType(int32_t type) {
  return type == ado::adDate || type == ado::adDBDate || type == ado::adDBTime || type == ado::adDBTimeStamp;
}

// How a row's value stands in the rule's filter: a quoted text, a #date#,
// or bare (a number).
enum class LiteralKind { Text, Date, Bare };

LiteralKind LiteralKindOf(int32_t fieldType) {
  return IsCharacterType(fieldType) ? LiteralKind::Text : IsDateType(fieldType) ? LiteralKind::Date : LiteralKind::Bare;
}

ado::Field& RowField(ado::Recordset& rows, const std::string& name) { return rows.Fields(vb::Variant(name)); }

// The Filter's case-blindness: ASCII letters only.
void AppendLowerAscii(std::string& out, std::string_view text) {
  for (char c : text) out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

void AppendNumber(std::string& out, char tag, double d) {
  if (d == 0) d = 0;  // -0 and 0 are one value
  out += tag;
  char bytes[sizeof d];
  std::memcpy(bytes, &d, sizeof d);
  out.append(bytes, sizeof d);
}

// A text piece carries its length, so that pieces never run into each other.
void AppendText(std::string& out, std::string_view text) {
  out += 's';
  out += std::to_string(text.size());
  out += ':';
  AppendLowerAscii(out, text);
}

// The key piece of a lookup value compared with a literal of that kind the
// way the Filter compares them; false when the Filter would compare them
// some other way (a number in a text field, a Boolean ...).
bool LookupPiece(std::string& out, const vb::Variant& value, LiteralKind kind) {
  switch (kind) {
    case LiteralKind::Text:
      if (!value.isString()) return false;
      AppendText(out, value.str());
      return true;
    case LiteralKind::Date:
      if (value.type() != vb::VarType::Date) return false;
      AppendNumber(out, 'd', value.get_if<vb::Date>()->serial);
      return true;
    case LiteralKind::Bare:
      if (value.isString() || value.type() == vb::VarType::Boolean || value.type() == vb::VarType::Date ||
          !value.isNumeric())
        return false;
      AppendNumber(out, 'n', vb::CDbl(value));
      return true;
  }
  return false;
}

// The key piece of a row's value, read back from the text the filter would
// hold; false when the Filter would read that text some other way.
bool RowPiece(std::string& out, const vb::Variant& value, LiteralKind kind) {
  switch (kind) {
    case LiteralKind::Text: AppendText(out, vb::CStr(value)); return true;
    case LiteralKind::Date: {
      auto date = vb::ParseDateText(vb::CStr(value));
      if (!date) return false;
      AppendNumber(out, 'd', date->serial);
      return true;
    }
    case LiteralKind::Bare: {
      if (value.type() == vb::VarType::Boolean) return false;
      const std::string text = vb::CStr(value);
      char* end = nullptr;
      const double d = std::strtod(text.c_str(), &end);
      if (text.empty() || end != text.c_str() + text.size()) return false;
      AppendNumber(out, 'n', d);
      return true;
    }
  }
  return false;
}

}  // namespace

// The lookup rows as keys with the Filter's matching rules: texts
// case-blind, numbers and dates by value. A row whose key is found passes
// Inside( and breaks Unique( exactly when the Filter would find a row.
struct SetRuleIndex {
  std::vector<LiteralKind> kinds;
  std::unordered_set<std::string> keys;
  std::string key;  // reused for every row
};

namespace {

// Made once per rule from the first row's field types; none when some
// lookup value compares otherwise than its key would.
std::shared_ptr<SetRuleIndex> BuildIndex(ado::Recordset& rows, CompiledRule& rule) {
  auto index = std::make_shared<SetRuleIndex>();
  const size_t n = static_cast<size_t>(rule.columnCount);
  for (size_t i = 0; i < n; ++i) index->kinds.push_back(LiteralKindOf(RowField(rows, rule.columns[i]).Type()));
  ado::Recordset& lookup = *rule.lookupRows;
  lookup.SetFilter(vb::Variant(int32_t{0}));
  const int32_t fieldCount = lookup.Fields().Count();
  if (fieldCount < static_cast<int32_t>(n)) return nullptr;
  std::vector<int32_t> positions(n);
  for (size_t i = 0; i < n; ++i) {
    positions[i] = -1;
    for (int32_t f = 0; f < fieldCount; ++f)
      if (vb::SameName(lookup.Fields(vb::Variant(f)).Name(), rule.lookupColumns[i])) {
        positions[i] = f;
        break;
      }
    if (positions[i] < 0) return nullptr;
  }
  if (lookup.RecordCount() > 0) lookup.MoveFirst();
  for (; !lookup.Eof(); lookup.MoveNext()) {
    std::string key;
    bool hasNull = false;
    for (size_t i = 0; i < n && !hasNull; ++i) {
      const vb::Variant& value = lookup.Fields(vb::Variant(positions[i])).Value();
      if (value.isNull()) hasNull = true;  // equal to nothing in a filter
      else if (!LookupPiece(key, value, index->kinds[i])) return nullptr;
    }
    if (!hasNull) index->keys.insert(std::move(key));
  }
  return index;
}

}  // namespace

void InitCompiledRule(CompiledRule& rule) {
  rule.kind = CompiledRule::kCondition;
  rule.columnCount = 0;
  rule.lookupRows.reset();
  rule.index.reset();
  rule.indexTried = false;
}

void CloseCompiledRule(CompiledRule& rule) {
  if (rule.kind != CompiledRule::kCondition) {
    rule.kind = CompiledRule::kCondition;
    rule.columnCount = 0;
  }
  if (rule.lookupRows) {
    if (rule.lookupRows->State() == ado::adStateOpen) rule.lookupRows->Close();
    rule.lookupRows->SetActiveConnection(nullptr);
    rule.lookupRows.reset();
  }
  rule.index.reset();
  rule.indexTried = false;
}

void BlankControlChars(std::string& text) {
  for (char& c : text)
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
}

void SplitToCollection(std::string_view text, vb::Collection& items) {
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    const std::string item = vb::Trim(text.substr(start, comma == std::string_view::npos ? text.npos : comma - start));
    if (!item.empty()) items.Add(vb::Variant(item));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
}

std::string JoinCollection(const vb::Collection& items) {
  std::string out;
  for (const auto& entry : items) out += (out.empty() ? "" : " ,") + vb::CStr(entry.value);
  return out;
}

void SelectOutputNames(const std::string& query, vb::Collection& names) {
  const std::string upper = vb::Upper(query);
  const size_t select = upper.find("SELECT");
  const size_t from = upper.find(" FROM ");
  // Only one SELECT is read: a text that is none stops the validation.
  if (select == std::string::npos || from == std::string::npos || from < select ||
      !vb::StartsWithNoCase(vb::TrimView(query), "SELECT")) {
    ShowMessage("Invalid query: " + query);
    RaiseLibError(liberr::kInvalidQuery);
  }
  vb::Collection items;
  SplitToCollection(vb::Trim(std::string_view(query).substr(select + 6, from - select - 6)), items);
  for (const auto& entry : items) {
    const std::string item = vb::CStr(entry.value);
    const size_t blank = item.find_last_of(' ');
    names.Add(vb::Variant(blank == std::string::npos ? item : item.substr(blank + 1)));
  }
}

bool CompileSetRule(SyncHost& ferry, const std::string& ruleText, std::string_view ruleName, CompiledRule& rule,
                    const std::string& tableName) {
  std::string text = ruleText;
  BlankControlChars(text);
  text = vb::Trim(text);
  if (!vb::StartsWithNoCase(text, ruleName) || text.size() < ruleName.size() + 1) return false;
  text = vb::Trim(std::string_view(text).substr(ruleName.size(), text.size() - ruleName.size() - 1));
  std::string query;
  std::string columnPart = text;
  size_t quote = text.find('"');
  if (quote == std::string::npos) quote = text.find('\'');
  if (quote != std::string::npos) {
    query = vb::Trim(std::string_view(text).substr(quote + 1, text.size() - quote - 2));
    columnPart = vb::Trim(std::string_view(text).substr(0, quote));
    if (!columnPart.empty()) columnPart.pop_back();  // the comma before the query
  }
  vb::Collection columns;
  SplitToCollection(columnPart, columns);
  if (columns.Count() > kMaxSetRuleColumns) RaiseRuntimeError(kRuntimeSubscriptOutOfRange);
  // The columns go into the lookup's SQL as they are written: names only.
  for (const auto& entry : columns) {
    const std::string column = vb::CStr(entry.value);
    if (std::string why = appdb::CheckJetCondition(column); !why.empty())
      RaiseLibError(liberr::kFreeText, "The set rule " + ruleText + " is refused: " + why + ".");
  }
  rule.columnCount = static_cast<int16_t>(columns.Count());
  for (int32_t i = 0; i < columns.Count(); ++i)
    rule.columns[static_cast<size_t>(i)] = vb::CStr(columns.Item(vb::Variant(i + 1)));
  if (!query.empty()) {
    rule.kind = CompiledRule::kInside;
    vb::Collection names;
    SelectOutputNames(query, names);
  } else {
    rule.kind = CompiledRule::kUnique;
    const std::string joined = JoinCollection(columns);
    query = "SELECT " + joined + " FROM " + tableName + " GROUP BY " + joined + " HAVING COUNT(*)>1";
    for (int32_t i = 0; i < columns.Count(); ++i)
      rule.lookupColumns[static_cast<size_t>(i)] = rule.columns[static_cast<size_t>(i)];
  }
  LowerCaseAliasPrefixes(query);
  rule.lookupRows = ferry.ReadJetDisconnected(query);
  if (rule.kind == CompiledRule::kInside) {
    // The lookup columns are the query's fields by position.
    if (!rule.lookupRows || rule.lookupRows->Fields().Count() < rule.columnCount)
      RaiseRuntimeError(kRuntimeSubscriptOutOfRange);
    for (int16_t i = 0; i < rule.columnCount; ++i)
      rule.lookupColumns[static_cast<size_t>(i)] = rule.lookupRows->Fields(vb::Variant(int32_t{i})).Name();
  }
  return true;
}

bool RowPassesSetRuleByFilter(ado::Recordset& rows, CompiledRule& rule) {
  std::string filter;
  int nulls = 0;
  for (int16_t i = 0; i < rule.columnCount; ++i) {
    ado::Field& field = RowField(rows, rule.columns[static_cast<size_t>(i)]);
    const vb::Variant& value = field.Value();
    if (value.isNull()) {
      if (rule.kind == CompiledRule::kUnique) return false;
      ++nulls;
      continue;
    }
    std::string literal = vb::CStr(value);
    switch (LiteralKindOf(field.Type())) {
      case LiteralKind::Text: literal = vb::SqlQuote(literal); break;
      case LiteralKind::Date: literal = "#" + literal + "#"; break;
      case LiteralKind::Bare: break;
    }
    filter += (filter.empty() ? "(" : " AND (") + rule.lookupColumns[static_cast<size_t>(i)] + "=" + literal + ")";
  }
  if (nulls > 0) return nulls == rule.columnCount;
  rule.lookupRows->SetFilter(vb::Variant(filter));
  const bool found = rule.lookupRows->RecordCount() != 0;
  return rule.kind == CompiledRule::kUnique ? !found : found;
}

bool RowPassesSetRule(ado::Recordset& rows, CompiledRule& rule) {
  if (!rule.indexTried) {
    rule.indexTried = true;
    rule.index = BuildIndex(rows, rule);
  }
  if (!rule.index) return RowPassesSetRuleByFilter(rows, rule);
  SetRuleIndex& index = *rule.index;
  index.key.clear();
  int nulls = 0;
  for (int16_t i = 0; i < rule.columnCount; ++i) {
    const vb::Variant& value = RowField(rows, rule.columns[static_cast<size_t>(i)]).Value();
    if (value.isNull()) {
      if (rule.kind == CompiledRule::kUnique) return false;
      ++nulls;
      continue;
    }
    if (!RowPiece(index.key, value, index.kinds[static_cast<size_t>(i)])) return RowPassesSetRuleByFilter(rows, rule);
  }
  if (nulls > 0) return nulls == rule.columnCount;
  const bool found = index.keys.count(index.key) != 0;
  return rule.kind == CompiledRule::kUnique ? !found : found;
}

}  // namespace fdk
