// The comparison strategy, its value routines and the binary read order.

#include "fdk/sync/comparison_strategy.h"

#include <array>
#include <charconv>
#include <cstdio>

#include "ado/connection.h"
#include "ado/recordset.h"
#include "fdk/foundation/alias_names.h"
#include "fdk/foundation/db_alias.h"
#include "fdk/foundation/errors.h"
#include "fdk/sync/merge_comparison.h"
#include "fdk/sync/sql_template.h"
#include "fdk/sync/sync_host.h"
#include "fdk/sync/work_tables.h"
#include "vb/text.h"

namespace fdk {

namespace {

// Picks the dialect by looking for a product name anywhere in the alias's DBMS name, upper-cased
// first so that its case does not matter. A name that matches nothing becomes Other, for which
// BinaryExpression leaves text columns as they are, so their order is then the server's own.
SqlDialect DialectOf(const std::string& dbmsName) {
  const std::string name = vb::Upper(dbmsName);
  if (name.find("POSTGRES") != std::string::npos) return SqlDialect::Postgres;
  if (name.find("MYSQL") != std::string::npos || name.find("MARIA") != std::string::npos) return SqlDialect::Maria;
  if (name.find("SQLITE") != std::string::npos) return SqlDialect::Sqlite;
  return SqlDialect::Other;
}

// to_chars writes the shortest text that reads back as the same double and ignores the locale, so
// the decimal sign is a point in any environment: 0.5 gives "0.5".
std::string NumberText(double value) {
  std::array<char, 64> buffer{};
  auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  if (error != std::errc()) return "0";
  return std::string(buffer.data(), end);
}

// The value is an integer count of ten-thousandths: -12345 gives "-1.2345" and 5 gives "0.0005".
// Working on the integer avoids any rounding through a double.
std::string CurrencyText(int64_t scaled) {
  const bool negative = scaled < 0;
  // Adding 1 before the negation and again after it keeps the smallest int64 value from
  // overflowing, since its positive counterpart does not fit in int64_t.
  const uint64_t magnitude = negative ? static_cast<uint64_t>(-(scaled + 1)) + 1 : static_cast<uint64_t>(scaled);
  std::array<char, 32> fraction{};
  // The fraction is padded to four digits; without the zeros 1.0005 would come out as "1.5".
  std::snprintf(fraction.data(), fraction.size(), "%04llu", static_cast<unsigned long long>(magnitude % 10000));
  return (negative ? "-" : "") + std::to_string(magnitude / 10000) + "." + fraction.data();
}

// MariaDB reads a backslash inside a string literal as an escape by default, so its literals take
// a quoting of their own; the other dialects share the plain one.
std::string QuotedText(std::string_view text, SqlDialect dialect) {
  return dialect == SqlDialect::Maria ? vb::SqlQuoteBackslash(text) : vb::SqlQuote(text);
}

// The maximum and minimum of a side's first key, read on its own connection
// in binary order.
struct Extremes {
  vb::Variant max;
  vb::Variant min;
};

// A binary form of a text bound comes back as bytes on some servers.
vb::Variant AsText(const vb::Variant& value, bool text) {
  // Both sides' bounds are later compared with each other, and only one of them may have come back
  // as bytes. Turning bytes into a string here lets MinOfValues and MaxOfValues meet two values of
  // one kind. Keys that are not text pass through untouched.
  if (!text || value.type() != vb::VarType::ByteArray) return value;
  const vb::Bytes& bytes = value.bytes();
  return vb::Variant(std::string(bytes.begin(), bytes.end()));
}

// One aggregate query gives both bounds. Max and Min skip Null keys, so a side whose first key is
// Null in every row yields Null bounds. The prefix serves as the table's alias because the side's
// filter names its columns with it.
Extremes ReadExtremes(SyncHost& ferry, const SideAccess& side, const std::string& table, const std::string& prefix,
                      const std::string& firstKey, const std::string& filter, bool text) {
  // The bounds must follow the same binary order as the region filter built from them; under a
  // column's own collation, "a" and "B" could change places and the region would cut off the wrong
  // rows.
  const std::string key = BinaryExpression(prefix + "." + firstKey, text, side.dialect);
  std::string statement = "SELECT Max(" + key + ") as " + prefix + "Max, Min(" + key + ") as " + prefix + "Min FROM " +
                          table + " " + prefix;
  if (!vb::Trim(filter).empty()) statement += " WHERE (" + filter + ") ";
  RecordsetPtr rs = side.connection->Execute(SideStatement(ferry, side, statement), nullptr, ado::adOptionUnspecified);
  Extremes extremes;
  extremes.max = AsText(rs->Fields(vb::Variant(int32_t{0})).Value(), text);
  extremes.min = AsText(rs->Fields(vb::Variant(int32_t{1})).Value(), text);
  SyncHost::CloseAndReleaseRecordset(rs);
  return extremes;
}

// Returns the column types in select order. Callers pass a statement whose condition is never
// true, so only the layout is read. Without a recordset the list is empty, and the type check in
// CountKeyRegions then has nothing to compare.
std::vector<int32_t> KeyTypes(SyncHost& ferry, const std::string& statement) {
  RecordsetPtr rs = ferry.SQLRead(statement);
  std::vector<int32_t> types;
  if (rs) {
    for (const ado::FieldInfo& field : rs->FieldInfos()) types.push_back(field.type);
  }
  SyncHost::CloseAndReleaseRecordset(rs);
  return types;
}

int32_t CountOf(SyncHost& ferry, std::string_view statement, const SpecPair& pair) {
  return vb::CLng(ferry.SQLReadOne(ExpandSqlTemplate(statement, pair)));
}

constexpr std::string_view kSourceCount = "SELECT COUNT(*) AS sCount FROM {SOURCE} s {WHERE S_FILTER}";
constexpr std::string_view kTargetCount = "SELECT COUNT(*) AS tCount FROM {TARGET} t {WHERE T_FILTER}";

}  // namespace

// Decides where a side's own statements run and in which dialect they must be written. The alias
// of tableRef must be registered, since the pointer is used without a test.
SideAccess ResolveTableConnection(SyncHost& ferry, const std::string& tableRef) {
  std::shared_ptr<DbAlias> alias = ferry.FindAlias(AliasOfName(tableRef));
  SideAccess side;
  if (alias->ChannelType() == kChannelThroughJet) {
    side.connection = ferry.AppConnection();
    side.throughApp = true;
    // The dialect is that of the engine that parses the statement, here the application database,
    // not that of the server behind the alias.
    side.dialect = SqlDialect::Sqlite;
    return side;
  }
  side.connection = alias->GetConnection();
  // An alias without a connection of its own is read through the application database, exactly as
  // a channel-through-Jet alias is.
  if (!side.connection) {
    side.connection = ferry.AppConnection();
    side.throughApp = true;
    side.dialect = SqlDialect::Sqlite;
    return side;
  }
  // Channel 2 is SQLite here: SQLite files (and Jet files) through the
  // application-database engine, and the SQLite3 data source.
  side.dialect = alias->ChannelType() == kChannelIsJet ? SqlDialect::Sqlite : DialectOf(alias->DbmsName());
  return side;
}

std::string SideStatement(SyncHost& ferry, const SideAccess& side, std::string statement) {
  // FormatQuery rewrites the statement in place, so its return value is not needed. A direct
  // connection gets the text unchanged, which is why SideTableText must already have removed the
  // alias prefix.
  if (side.throughApp) ferry.FormatQuery(statement, "");
  return statement;
}

// On a direct connection "[sales].orders" becomes "orders", because the server does not know the
// alias. Through the application database the prefix stays, as FormatQuery needs it to find the
// alias.
std::string SideTableText(const SideAccess& side, const std::string& tableRef) {
  if (side.throughApp) return tableRef;
  const size_t marker = tableRef.find("].");
  return marker == std::string::npos ? tableRef : tableRef.substr(marker + 2);
}

bool IsIntegerType(int32_t type) {
  switch (type) {
    case 2:
    case 3:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return true;
    default: return false;
  }
}
bool IsFloatType(int32_t type) { return type == 4 || type == 5; }
bool IsDateType(int32_t type) { return type == 7 || type == 133 || type == 134 || type == 135; }
bool IsTextType(int32_t type) {
  return type == 8 || type == 129 || type == 130 || type == 200 || type == 202 || type == 201 || type == 203;
}

// Types of one family compare even when their codes differ, for example 3 with 20. Types of two
// families do not, so 3 with 5 is refused, and a code in none of the families matches only itself.
bool TypesComparable(int32_t a, int32_t b) {
  if (a == b) return true;
  if (IsIntegerType(a) && IsIntegerType(b)) return true;
  if (IsFloatType(a) && IsFloatType(b)) return true;
  if (IsDateType(a) && IsDateType(b)) return true;
  return IsTextType(a) && IsTextType(b);
}

// When Compare finds no order between the two values, b is returned; MaxOfValues returns a in that
// case.
vb::Variant MinOfValues(const vb::Variant& a, const vb::Variant& b) {
  const std::optional<int> c = vb::Compare(a, b);
  return c && *c <= 0 ? a : b;
}

vb::Variant MaxOfValues(const vb::Variant& a, const vb::Variant& b) {
  const std::optional<int> c = vb::Compare(a, b);
  return c && *c <= 0 ? b : a;
}

// Writes a value as a literal for the region filter. The case fixes the stored type, so the get_if
// results can be dereferenced directly.
std::string SqlValueText(const vb::Variant& value, SqlDialect dialect) {
  using vb::VarType;
  switch (value.type()) {
    case VarType::Empty:
    case VarType::Null: return "NULL";
    case VarType::Boolean: return *value.get_if<bool>() ? "1" : "0";
    case VarType::Integer:
    case VarType::Long:
    case VarType::Byte:
    case VarType::LongLong: return std::to_string(vb::CLngLng(value));
    // The float is widened first, so the text holds its exact value with a double's digits: 0.1f
    // is written as 0.10000000149011612, not 0.1.
    case VarType::Single: return NumberText(static_cast<double>(*value.get_if<float>()));
    case VarType::Double: return NumberText(*value.get_if<double>());
    case VarType::Currency: return CurrencyText(value.get_if<vb::Currency>()->scaled);
    case VarType::Decimal: return value.get_if<vb::Decimal>()->text;
    case VarType::Date: return "'" + vb::FormatIsoDateTime(*value.get_if<vb::Date>()) + "'";
    case VarType::String: return QuotedText(value.str(), dialect);
    case VarType::ByteArray: {
      const vb::Bytes& bytes = value.bytes();
      return QuotedText(std::string(bytes.begin(), bytes.end()), dialect);
    }
    default: return QuotedText(vb::CStr(value), dialect);
  }
}

// Wraps a text column so that the server compares and sorts it by bytes, as the merge does. Region
// bounds, read order and key lookups all go through here; if one of them used another order, the
// merge would take matching rows for missing ones.
std::string BinaryExpression(std::string_view column, bool text, SqlDialect dialect) {
  const std::string name(column);
  if (!text) return name;
  switch (dialect) {
    case SqlDialect::Sqlite: return name + " COLLATE BINARY";
    case SqlDialect::Postgres: return name + " COLLATE \"C\"";
    // The bytes of its UTF-8 form, whatever the column's character set (a
    // latin1 column's own bytes would not be the bytes the merge compares,
    // nor those of a parameter sent in the connection's character set).
    case SqlDialect::Maria: return "BINARY CONVERT(" + name + " USING utf8mb4)";
    default: return name;
  }
}

std::string BinaryEquality(std::string_view column, SqlDialect dialect) {
  // On MariaDB the value's side too: a text parameter is otherwise taken in
  // the connection's character set.
  const std::string value = dialect == SqlDialect::Maria ? BinaryExpression("?", true, dialect) : "?";
  return BinaryExpression(column, true, dialect) + " = " + value;
}

// With prefix "s", a numeric key id and a text key code, PostgreSQL gets ORDER BY s.id NULLS
// FIRST, s.code COLLATE "C" NULLS FIRST. A key beyond the end of textKeys counts as not text.
std::string BinaryOrderBy(std::string_view prefix, const std::vector<std::string>& keyColumns,
                          const std::vector<bool>& textKeys, SqlDialect dialect) {
  std::string out = " ORDER BY ";
  for (size_t i = 0; i < keyColumns.size(); ++i) {
    const std::string column = prefix.empty() ? keyColumns[i] : std::string(prefix) + "." + keyColumns[i];
    out += (i ? ", " : "") + BinaryExpression(column, i < textKeys.size() && textKeys[i], dialect);
    // PostgreSQL sorts Nulls last in ascending order while SQLite and MariaDB put them first; both
    // sides of a merge must agree on their place.
    if (dialect == SqlDialect::Postgres) out += " NULLS FIRST";
  }
  return out;
}

// Both bounds are inclusive. Column id with prefix "s", low 10, high 90 and filter s.a=1 gives
// (s.a=1) AND ((s.id>=10) AND (s.id<=90)). A low above the high is legal and matches no row.
std::string AddKeyRegionFilter(std::string_view filter, std::string_view column, std::string_view prefix,
                               const vb::Variant& high, const vb::Variant& low, bool text, SqlDialect dialect) {
  const std::string name = BinaryExpression(
      prefix.empty() ? std::string(column) : std::string(prefix) + "." + std::string(column), text, dialect);
  const std::string condition =
      "(" + name + ">=" + SqlValueText(low, dialect) + ") AND (" + name + "<=" + SqlValueText(high, dialect) + ")";
  const std::string trimmed = vb::Trim(filter);
  // The parentheses around the caller's filter keep an OR inside it from escaping the region
  // condition.
  if (!trimmed.empty()) return "(" + trimmed + ") AND (" + condition + ")";
  return "(" + condition + ")";
}

// Chooses how the two sides are compared: counts first, then key types, then, if both sides are
// large, a narrowing to the key range they share, and last the ratio of the counts. The counts and
// filters in the result belong together: either both are the caller's or both are narrowed.
ComparisonStrategy CountKeyRegions(SyncHost& ferry, const SpecPair& pair, int32_t mask, NullKeyRows nullKeys) {
  const bool needSourceExtras = HasBit(mask, workmask::kSourceExtraAll) || HasBit(mask, workmask::kSourceExtraKey);
  const bool needTargetExtras = HasBit(mask, workmask::kTargetExtraKey);
  ComparisonStrategy result;
  result.sourceFilter = pair.sourceFilter;
  result.targetFilter = pair.targetFilter;
  result.sourceCount = CountOf(ferry, kSourceCount, pair);
  result.targetCount = CountOf(ferry, kTargetCount, pair);
  // An empty side settles the matter before any key type is read. These returns also keep zero out
  // of the division at the end.
  if (result.sourceCount == 0 && result.targetCount == 0) {
    result.code = strategy::kBothEmpty;
    return result;
  }
  if (result.sourceCount == 0) {
    result.code = strategy::kSourceEmpty;
    return result;
  }
  if (result.targetCount == 0) {
    result.code = strategy::kTargetEmpty;
    return result;
  }

  const std::vector<int32_t> sourceTypes =
      KeyTypes(ferry, ExpandSqlTemplate("SELECT {SKEY} FROM {SOURCE} WHERE 1=2", pair));
  const std::vector<int32_t> targetTypes =
      KeyTypes(ferry, ExpandSqlTemplate("SELECT {TKEY} FROM {TARGET} WHERE 1=2", pair));
  // Key columns are checked by position, and the first pair without a common order decides; an
  // ordered merge needs every pair comparable.
  for (size_t i = 0; i < sourceTypes.size() && i < targetTypes.size(); ++i) {
    if (TypesComparable(sourceTypes[i], targetTypes[i])) continue;
    if (result.sourceCount > kRegionRows && result.targetCount > kRegionRows) {
      result.code = strategy::kTooLarge;
      return result;
    }
    // The larger side is read only for the smaller side's keys: its own
    // extra rows are never seen.
    const bool sourceIsRead = result.sourceCount >= result.targetCount;
    if ((sourceIsRead && needSourceExtras) || (!sourceIsRead && needTargetExtras)) {
      RaiseLibError(liberr::kFreeText, "Key columns of " + pair.sourceShown + " and " + pair.targetShown +
                                           " cannot be compared in order; rows missing on one side cannot be found.");
    }
    result.code = strategy::kSingleKeys;
    return result;
  }

  if (result.sourceCount > kRegionRows && result.targetCount > kRegionRows) {
    const SideAccess source = ResolveTableConnection(ferry, pair.sourceTable);
    const SideAccess target = ResolveTableConnection(ferry, pair.targetTable);
    const std::string sourceKey = ExpandSqlTemplate("{SKEY1}", pair);
    const std::string targetKey = ExpandSqlTemplate("{TKEY1}", pair);
    const bool sourceText = !sourceTypes.empty() && IsTextType(sourceTypes[0]);
    const bool targetText = !targetTypes.empty() && IsTextType(targetTypes[0]);
    const Extremes s = ReadExtremes(ferry, source, SideTableText(source, pair.sourceTable), "s", sourceKey,
                                    pair.sourceFilter, sourceText);
    const Extremes t = ReadExtremes(ferry, target, SideTableText(target, pair.targetTable), "t", targetKey,
                                    pair.targetFilter, targetText);
    // The shared range runs from the larger minimum to the smaller maximum. Source keys 1 to 500
    // and target keys 300 to 900 give low 300 and high 500; keys 1 to 100 against 200 to 300 give
    // low 200 and high 100, so both counts become 0.
    result.high = MinOfValues(s.max, t.max);
    result.low = MaxOfValues(s.min, t.min);
    SpecPair narrowed = pair;
    narrowed.sourceFilter =
        AddKeyRegionFilter(pair.sourceFilter, sourceKey, "s", result.high, result.low, sourceText, source.dialect);
    narrowed.targetFilter =
        AddKeyRegionFilter(pair.targetFilter, targetKey, "t", result.high, result.low, targetText, target.dialect);
    const int32_t sourceCount = CountOf(ferry, kSourceCount, narrowed);
    const int32_t targetCount = CountOf(ferry, kTargetCount, narrowed);
    // Rows outside the region are extra rows: a side that loses some may
    // not be one whose extra rows the mask needs. Its rows with a Null key
    // are outside (or counted inside) but compared by no path: only its
    // keyed rows in the region count against its keyed rows.
    auto losesKeyedRows = [&](bool source, int32_t inRegion, int32_t total, int32_t nulls) {
      // The cheap answers come first: nothing was lost, or there are no Null keys that could
      // explain the loss. Only otherwise is a further count run. With 1000 rows of which 10 have
      // Null keys, 990 keyed rows in the region mean no loss, and 989 mean a lost extra row.
      if (inRegion >= total) return false;
      if (nulls == 0) return true;
      SpecPair keyed = narrowed;
      std::string& filter = source ? keyed.sourceFilter : keyed.targetFilter;
      filter = JoinFilters(filter, KeyNullTest(pair, source, false));
      return CountOf(ferry, source ? kSourceCount : kTargetCount, keyed) < total - nulls;
    };
    // This must come before the disjoint case: two ranges without overlap consist of extra rows
    // alone, and a mask that wants them could not be served from the region.
    if ((needSourceExtras && losesKeyedRows(true, sourceCount, result.sourceCount, nullKeys.source)) ||
        (needTargetExtras && losesKeyedRows(false, targetCount, result.targetCount, nullKeys.target))) {
      RaiseLibError(liberr::kJobTooLarge);
    }
    result.sourceCount = sourceCount;
    result.targetCount = targetCount;
    result.sourceFilter = narrowed.sourceFilter;
    result.targetFilter = narrowed.targetFilter;
    if (sourceCount == 0 || targetCount == 0) {
      result.code = strategy::kDisjoint;
      return result;
    }
    // One side may still exceed the limit after narrowing; only both together stop the comparison.
    if (sourceCount > kRegionRows && targetCount > kRegionRows) {
      result.code = strategy::kTooLarge;
      return result;
    }
  }

  const double larger = static_cast<double>(std::max(result.sourceCount, result.targetCount));
  const double smaller = static_cast<double>(std::min(result.sourceCount, result.targetCount));
  // The division is done in doubles, so 300 against 100 is still a full merge while 301 against
  // 100 is not; integer division would let 399 pass as 3.
  if (larger / smaller <= 3.0) {
    result.code = strategy::kFullMerge;
  } else if (result.sourceCount <= result.targetCount) {
    // Key batches read the larger side only for keys of the smaller one, so they cannot find the
    // larger side's extra rows. If the mask wants those, a full merge is the only way, and it is
    // refused once the larger side reaches kRegionRows.
    if (!needTargetExtras) {
      result.code = strategy::kKeyBatches;
    } else {
      result.code = result.targetCount >= kRegionRows ? strategy::kTooLarge : strategy::kFullMerge;
    }
  } else if (!needSourceExtras) {
    result.code = strategy::kKeyBatches;
  } else {
    result.code = result.sourceCount >= kRegionRows ? strategy::kTooLarge : strategy::kFullMerge;
  }
  return result;
}

}  // namespace fdk
