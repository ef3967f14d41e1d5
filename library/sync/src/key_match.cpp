// Per-key statements matching text keys by their bytes.

#include "fdk/sync/key_match.h"

#include <memory>
#include <set>

#include "ado/connection.h"
#include "ado/provider.h"
#include "ado/recordset.h"
#include "fdk/sync/sql_template.h"
#include "fdk/sync/sync_host.h"
#include "vb/text.h"

namespace fdk {

namespace {

std::unique_ptr<ado::ProviderResult> RunOnSide(SyncHost& ferry, const SideAccess& side, const std::string& statement) {
  return side.connection->Session().ExecuteForward(SideStatement(ferry, side, statement), {});
}

// The columns of a PostgreSQL table whose collation may call different
// texts equal; nullopt when the catalog cannot tell (then every text key
// is matched by its bytes).
std::optional<std::vector<std::string>> LooseColumns(SyncHost& ferry, const SideAccess& side,
                                                     const std::string& table) {
  const std::string statement =
      "SELECT a.attname FROM pg_attribute a JOIN pg_collation c ON c.oid = a.attcollation "
      "WHERE a.attrelid = to_regclass(" +
      SqlValueText(vb::Variant(table), SqlDialect::Postgres) + ") AND a.attnum > 0 AND NOT c.collisdeterministic";
  try {
    auto result = RunOnSide(ferry, side, statement);
    std::vector<std::string> names;
    std::vector<vb::Variant> row;
    while (result->Fetch(row)) names.push_back(vb::CStr(row[0]));
    return names;
  } catch (...) {
    return std::nullopt;
  }
}

std::string KeyShown(const std::vector<vb::Variant>& values, size_t count, SqlDialect dialect) {
  std::string out;
  for (size_t i = 0; i < count && i < values.size(); ++i) out += (i ? ", " : "") + SqlValueText(values[i], dialect);
  return out;
}

constexpr size_t kKeysPerLookup = 500;

bool Listed(const std::vector<std::string>& names, const std::string& name) {
  for (const std::string& listed : names) {
    if (vb::SameName(listed, name)) return true;
  }
  return false;
}

}  // namespace

std::string KeyMatch::Condition(const std::vector<std::string>& columns, const std::vector<bool>& keyFlags) const {
  std::string out;
  size_t key = 0;
  for (size_t i = 0; i < columns.size() && i < keyFlags.size(); ++i) {
    if (!keyFlags[i]) continue;
    out += (out.empty() ? "" : " AND ") + columns[i] + " = ?";
    if (key < twice.size() && twice[key]) out += " AND " + BinaryEquality(columns[i], dialect);
    ++key;
  }
  return out;
}

std::string KeyMatch::Values(std::string_view prefix, const std::vector<std::string>& columns,
                             const std::vector<bool>& keyFlags) const {
  std::string out;
  size_t key = 0;
  for (size_t i = 0; i < columns.size() && i < keyFlags.size(); ++i) {
    if (!keyFlags[i]) continue;
    const std::string value = std::string(prefix) + columns[i];
    out += (out.empty() ? "" : ", ") + value;
    if (key < twice.size() && twice[key]) out += ", " + value;
    ++key;
  }
  return out;
}

KeyMatch KeyMatchOf(SyncHost& ferry, const SpecPair& pair, bool source) {
  const std::string& table = source ? pair.sourceTable : pair.targetTable;
  const std::vector<std::string>& columns = source ? pair.sourceColumns : pair.targetColumns;
  const SideAccess side = ResolveTableConnection(ferry, table);
  KeyMatch match;
  match.side = side;
  match.table = SideTableText(side, table);
  match.dialect = side.dialect;
  if (side.dialect == SqlDialect::Other) return match;
  const std::string& tableText = match.table;
  const std::string keys = ExpandSqlTemplate(source ? "{SKEY}" : "{TKEY}", pair);
  const auto layout = RunOnSide(ferry, side, "SELECT " + keys + " FROM " + tableText + " WHERE 1=2");
  std::optional<std::vector<std::string>> loose;
  if (side.dialect == SqlDialect::Postgres) loose = LooseColumns(ferry, side, tableText);
  size_t field = 0;
  for (size_t i = 0; i < columns.size() && i < pair.keyFlags.size(); ++i) {
    if (!pair.keyFlags[i]) continue;
    const bool text = field < layout->Columns().size() && IsTextType(layout->Columns()[field].type);
    ++field;
    match.twice.push_back(text && (side.dialect != SqlDialect::Postgres || !loose || Listed(*loose, columns[i])));
  }
  return match;
}

std::vector<SharedKey> SharedKeys(SyncHost& ferry, const SpecPair& pair, bool source, const KeyMatch& match,
                                  const std::string& keyRead) {
  const std::string& filter = source ? pair.sourceFilter : pair.targetFilter;
  const bool exact = match.dialect != SqlDialect::Other;
  if (exact && vb::Trim(filter).empty()) return {};
  const std::vector<std::string>& columns = source ? pair.sourceColumns : pair.targetColumns;
  std::vector<std::string> keys;
  for (size_t i = 0; i < columns.size() && i < pair.keyFlags.size(); ++i) {
    if (pair.keyFlags[i]) keys.push_back(columns[i]);
  }
  // The set's keys, by their literals.
  std::set<std::string> wanted;
  std::vector<std::string> firstValues;
  {
    RecordsetPtr rows = ferry.SQLRead(keyRead);
    for (; rows && !rows->Eof(); rows->MoveNext()) {
      std::vector<vb::Variant> values;
      for (int32_t i = 0; i < rows->Fields().Count(); ++i) values.push_back(rows->Fields(vb::Variant(i)).Value());
      if (wanted.insert(KeyShown(values, keys.size(), match.dialect)).second) {
        firstValues.push_back(SqlValueText(values[0], match.dialect));
      }
    }
    SyncHost::CloseAndReleaseRecordset(rows);
  }
  // Grouped as the statement matches: by the bytes where it matches twice.
  std::string grouped;
  for (size_t i = 0; i < keys.size(); ++i) {
    grouped += (i ? ", " : "") + BinaryExpression(keys[i], i < match.twice.size() && match.twice[i], match.dialect);
  }
  std::vector<SharedKey> shared;
  for (size_t from = 0; from < firstValues.size(); from += kKeysPerLookup) {
    std::string in;
    for (size_t i = from; i < firstValues.size() && i < from + kKeysPerLookup; ++i) {
      in += (i > from ? ", " : "") + firstValues[i];
    }
    const std::string statement = "SELECT " + grouped + ", COUNT(*) FROM " + match.table + " WHERE " + keys[0] +
                                  " IN (" + in + ") GROUP BY " + grouped + " HAVING COUNT(*) > 1";
    auto result = RunOnSide(ferry, match.side, statement);
    std::vector<vb::Variant> row;
    while (result->Fetch(row)) {
      const std::string shown = KeyShown(row, keys.size(), match.dialect);
      if (wanted.count(shown)) {
        shared.push_back({{row.begin(), row.begin() + static_cast<std::ptrdiff_t>(keys.size())},
                          shown,
                          vb::CLngLng(row[keys.size()])});
      }
    }
  }
  return shared;
}

}  // namespace fdk
