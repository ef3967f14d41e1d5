// The merge of two tables of one PostgreSQL database, paired on the server.

#include "fdk/sync/server_comparison.h"

#include <optional>

#include "ado/connection.h"
#include "ado/provider.h"
#include "fdk/foundation/db_alias.h"
#include "fdk/sync/comparison_strategy.h"
#include "fdk/sync/merge_comparison.h"
#include "fdk/sync/sql_template.h"
#include "fdk/sync/sync_host.h"
#include "fdk/sync/temp_table.h"
#include "fdk/sync/work_tables.h"
#include "vb/switches.h"
#include "vb/text.h"

namespace fdk {

namespace {

// PostgreSQL type numbers (pg_type.oid) the pairing reads.
enum PgType : int64_t {
  kBool = 16,
  kBytea = 17,
  kInt8 = 20,
  kInt2 = 21,
  kInt4 = 23,
  kText = 25,
  kFloat4 = 700,
  kFloat8 = 701,
  kBpchar = 1042,
  kVarchar = 1043,
  kDate = 1082,
  kTimestamp = 1114,
  kTimestampTz = 1184,
  kUuid = 2950,
};

bool IsTextKind(int64_t type) { return type == kText || type == kVarchar || type == kBpchar; }

// Keys the merge and the server order and match alike: integers by value,
// texts by their bytes.
bool IsKeyType(int64_t type) {
  return type == kInt2 || type == kInt4 || type == kInt8 || type == kText || type == kVarchar;
}

// Types whose equality holds only for values of one text form (or, for
// blank-padded text and the signed zeros and NaN of floats, for values the
// merge's rule calls equal too).
bool HasExactEquality(int64_t type) {
  switch (type) {
    case kBool:
    case kBytea:
    case kInt8:
    case kInt2:
    case kInt4:
    case kFloat4:
    case kFloat8:
    case kDate:
    case kTimestamp:
    case kTimestampTz:
    case kUuid: return true;
    default: return false;
  }
}

// "s.c <op> t.c" for a column pair of one type: texts by their bytes, types
// of exact equality as they are, any other type by its text form.
std::string Identical(const std::string& source, const std::string& target, int64_t type) {
  if (IsTextKind(type)) return source + " COLLATE \"C\" IS NOT DISTINCT FROM " + target + " COLLATE \"C\"";
  if (HasExactEquality(type)) return source + " IS NOT DISTINCT FROM " + target;
  return source + "::text COLLATE \"C\" IS NOT DISTINCT FROM " + target + "::text COLLATE \"C\"";
}

std::string Literal(const std::string& text) { return SqlValueText(vb::Variant(text), SqlDialect::Postgres); }

// True when a unique index of the table (no predicate, no expression)
// takes only key columns, and the table has no inheritance children whose
// rows its index would not cover.
std::string UniqueByIndex(const std::string& table, const std::vector<std::string>& keyNames) {
  std::string names;
  for (const std::string& name : keyNames) names += (names.empty() ? "" : ", ") + Literal(name);
  return "EXISTS (SELECT 1 FROM pg_class c JOIN pg_index i ON i.indrelid = c.oid WHERE c.oid = to_regclass(" +
         Literal(table) +
         ") AND (c.relkind = 'p' OR (c.relkind = 'r' AND NOT c.relhassubclass)) AND i.indisunique AND i.indisvalid "
         "AND i.indpred IS NULL AND i.indexprs IS NULL AND NOT EXISTS (SELECT 1 FROM unnest(i.indkey::int2[]) u(n) "
         "WHERE u.n NOT IN (SELECT a.attnum FROM pg_attribute a WHERE a.attrelid = c.oid AND a.attname IN (" +
         names + "))))";
}

bool OneDataSource(SyncHost& ferry, const SpecPair& pair) {
  std::shared_ptr<DbAlias> source = ferry.FindAlias(pair.sourceAlias);
  std::shared_ptr<DbAlias> target = ferry.FindAlias(pair.targetAlias);
  return source && target && !source->DSN().empty() && source->DSN() == target->DSN() && source->uid() == target->uid();
}

bool WantsEqualRows(int32_t mask) {
  using namespace workmask;
  return HasBit(mask, kSourceLikeKey) || HasBit(mask, kTargetLikeKey) || HasBit(mask, kTargetCommonKey);
}

std::unique_ptr<ado::ProviderResult> Run(const SideAccess& side, const std::string& statement) {
  return side.connection->Session().ExecuteForward(statement, {});
}

// The type numbers (pg_type.oid) of each side's columns, by position.
struct Layout {
  std::vector<int64_t> sourceTypes;
  std::vector<int64_t> targetTypes;
};

// The layout, or nullopt when a side's key is not unique by an index; read
// on the source's session, which must reach both tables. Names are put in
// after the templates are expanded, so that none is read as a token.
std::optional<Layout> ReadLayout(const SideAccess& side, const SpecPair& pair) {
  const size_t n = pair.sourceColumns.size();
  const std::string typesOf = ExpandColumnList("pg_typeof(x.$1)::oid", pair.sourceColumns, pair.keyFlags, "") + ", " +
                              ExpandColumnList("pg_typeof(y.$1)::oid", pair.targetColumns, pair.keyFlags, "");
  auto result =
      Run(side, "SELECT x.*, y.*, " + typesOf +
                    ExpandSqlTemplate(" FROM (SELECT 1) d LEFT JOIN (SELECT {s.SALL} FROM {SOURCE2} s LIMIT 0) "
                                      "x ON TRUE LEFT JOIN (SELECT {t.TALL} FROM {TARGET2} t LIMIT 0) y ON TRUE",
                                      pair));
  std::vector<vb::Variant> row;
  if (result->Columns().size() != 4 * n || !result->Fetch(row) || row.size() != 4 * n) return std::nullopt;
  // The names the server gives the columns: the keys' own names.
  std::vector<std::string> sourceKeys, targetKeys;
  Layout layout;
  for (size_t i = 0; i < n; ++i) {
    if (pair.keyFlags[i]) {
      sourceKeys.push_back(result->Columns()[i].name);
      targetKeys.push_back(result->Columns()[n + i].name);
    }
    layout.sourceTypes.push_back(vb::CLngLng(row[2 * n + i]));
    layout.targetTypes.push_back(vb::CLngLng(row[3 * n + i]));
  }
  result.reset();
  auto unique = Run(side, "SELECT " + UniqueByIndex(ExpandSqlTemplate("{SOURCE2}", pair), sourceKeys) + ", " +
                              UniqueByIndex(ExpandSqlTemplate("{TARGET2}", pair), targetKeys));
  if (!unique->Fetch(row) || row.size() != 2 || !vb::CBool(row[0]) || !vb::CBool(row[1])) return std::nullopt;
  return layout;
}

// Every column pair of one type, every key of a key type.
bool Pairable(const Layout& layout, const SpecPair& pair) {
  for (size_t i = 0; i < layout.sourceTypes.size(); ++i) {
    if (layout.sourceTypes[i] != layout.targetTypes[i]) return false;
    if (pair.keyFlags[i] && !IsKeyType(layout.sourceTypes[i])) return false;
  }
  return true;
}

// Both sides with a flag column first, fully joined on the keys by their
// bytes; only the rows of one side and the pairs not proven identical, in
// the merge's key order.
std::string PairingStatement(const Layout& layout, const SpecPair& pair) {
  std::string on, same, order;
  for (size_t i = 0; i < pair.sourceColumns.size(); ++i) {
    const std::string s = "s." + pair.sourceColumns[i];
    const std::string t = "t." + pair.targetColumns[i];
    const int64_t type = layout.sourceTypes[i];
    if (pair.keyFlags[i]) {
      const std::string collate = IsTextKind(type) ? " COLLATE \"C\"" : "";
      on += (on.empty() ? "" : " AND ") + s + collate + " = " + t + collate;
      order += (order.empty() ? "" : ", ") + ("COALESCE(" + s + ", " + t + ")") + collate + " NULLS FIRST";
    } else {
      same += (same.empty() ? "" : " AND ") + Identical(s, t, type);
    }
  }
  std::string statement =
      ExpandSqlTemplate(
          "SELECT s.*, t.* FROM (SELECT TRUE AS fdk_row, {s.SALL} FROM {SOURCE2} s {WHERE S_FILTER}) s "
          "FULL JOIN (SELECT TRUE AS fdk_row, {t.TALL} FROM {TARGET2} t {WHERE T_FILTER}) t ON ",
          pair) +
      on + " WHERE s.fdk_row IS NULL OR t.fdk_row IS NULL";
  if (!same.empty()) statement += " OR NOT (" + same + ")";
  return statement + " ORDER BY " + order;
}

}  // namespace

bool MergeCompareOnServer(SyncHost& ferry, const SpecPair& pair, int32_t mask) {
  if (vb::SwitchedOff("FERRYDESK_SERVER_COMPARE") || WantsEqualRows(mask) || !OneDataSource(ferry, pair)) return false;
  const SideAccess source = ResolveTableConnection(ferry, pair.sourceTable);
  const SideAccess target = ResolveTableConnection(ferry, pair.targetTable);
  if (source.throughApp || target.throughApp || source.dialect != SqlDialect::Postgres ||
      target.dialect != SqlDialect::Postgres) {
    return false;
  }
  const size_t n = pair.sourceColumns.size();
  const size_t k = KeyCount(pair);
  if (k == 0 || pair.targetColumns.size() != n || pair.keyFlags.size() != n) return false;

  std::unique_ptr<ado::ProviderResult> joined;
  try {
    const std::optional<Layout> layout = ReadLayout(source, pair);
    if (!layout || !Pairable(*layout, pair)) return false;
    joined = Run(source, PairingStatement(*layout, pair));
  } catch (const std::exception&) {
    // Whatever the server refuses here, the merge reads each side alone.
    return false;
  }
  const std::vector<ado::FieldInfo>& columns = joined->Columns();
  if (columns.size() != 2 * n + 2) return false;
  const auto at = [&](size_t from) { return columns.begin() + static_cast<std::ptrdiff_t>(from); };
  RowSets sets(ferry, mask);
  sets.Create({at(1), at(n + 1)}, {at(n + 2), at(2 * n + 2)}, pair);
  std::vector<vb::Variant> row;
  std::vector<vb::Variant> sourceRow(n);
  std::vector<vb::Variant> targetRow(n);
  while (joined->Fetch(row)) {
    const bool inSource = !IsNullish(row[0]);
    const bool inTarget = !IsNullish(row[n + 1]);
    for (size_t i = 0; i < n; ++i) {
      sourceRow[i] = std::move(row[1 + i]);
      targetRow[i] = std::move(row[n + 2 + i]);
    }
    if (inSource && inTarget) {
      AddKeyPair(sets, sourceRow, targetRow, k);
    } else if (inSource) {
      if (!HasNullKey(sourceRow, k)) sets.Add(RowSet::kSourceExtra, sourceRow);
    } else if (inTarget && !HasNullKey(targetRow, k)) {
      sets.Add(RowSet::kTargetExtra, targetRow);
    }
  }
  sets.Dump();
  return true;
}

}  // namespace fdk
