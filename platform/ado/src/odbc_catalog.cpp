/*
 * Answers schema requests by calling the ODBC catalog functions and rearranging their rows into
 * the columns of the matching schema rowset. A request usually turns its restrictions into texts,
 * runs the call on a new statement, reads the rows as optional texts through ReadCatalog, fills
 * rows by column name and filters them with KeepEqual. The result is a RowsResult held wholly in
 * memory, so the statement can go before the caller reads a row. KeyColumns stands apart: it
 * returns a table's key column names and reports a failure as no key.
 */
#include "odbc_catalog.h"

#include <algorithm>
#include <cstdlib>

#include "ado/schema.h"
#include "ado/type_map.h"
#include "criteria.h"
#include "odbc/handle.h"
#include "odbc_provider.h"
#include "odbc_values.h"
#include "vb/text.h"

namespace ado::odbcprovider {
namespace {

// A finished rowset built in memory (schema rowsets).
class RowsResult : public ProviderResult {
 public:
  RowsResult(std::vector<FieldInfo> cols, std::vector<std::vector<vb::Variant>> rows)
      : cols_(std::move(cols)), rows_(std::move(rows)) {}
  const std::vector<FieldInfo>& Columns() override { return cols_; }
  bool Fetch(std::vector<vb::Variant>& values) override {
    if (next_ >= rows_.size()) return false;
    // The row is moved out, so the rowset can be read through only once.
    values = std::move(rows_[next_++]);
    return true;
  }
  // A schema rowset changes no rows, so there is no count to report.
  int64_t RowsAffected() override { return -1; }
  bool NextResult() override { return false; }

 private:
  std::vector<FieldInfo> cols_;
  std::vector<std::vector<vb::Variant>> rows_;
  size_t next_ = 0;
};

// Rows of a catalog call as optional texts, column by column.
using CatalogRow = std::vector<std::optional<std::string>>;

std::vector<CatalogRow> ReadCatalog(SQLHSTMT stmt) {
  std::vector<CatalogRow> rows;
  SQLSMALLINT n = 0;
  Check(SQLNumResultCols(stmt, &n), SQL_HANDLE_STMT, stmt);
  // One buffer serves all columns; a text longer than 8191 bytes is cut there.
  std::vector<char> buf(8192);
  for (;;) {
    SQLRETURN rc = SQLFetch(stmt);
    if (rc == SQL_NO_DATA) break;
    Check(rc, SQL_HANDLE_STMT, stmt);
    // Rows have at least 20 entries even if the driver returns fewer columns. Callers can then
    // index the later ODBC columns directly, and a column the driver left out reads as nothing.
    CatalogRow row(std::max<size_t>(static_cast<size_t>(n), 20));
    // Columns are read in ascending order, which ODBC drivers may insist on for SQLGetData. The
    // stored index is the ODBC column number less one, so column 5 is found at 4.
    for (SQLSMALLINT c = 1; c <= n; ++c) {
      SQLLEN ind = 0;
      SQLRETURN g =
          SQLGetData(stmt, static_cast<SQLUSMALLINT>(c), SQL_C_CHAR, buf.data(), static_cast<SQLLEN>(buf.size()), &ind);
      // A column that is Null or cannot be read stays nothing, and the rest of the row is still
      // used.
      if (!SQL_SUCCEEDED(g) || ind == SQL_NULL_DATA) continue;
      row[static_cast<size_t>(c - 1)] = std::string(buf.data());
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

vb::Variant TextOrNull(const std::optional<std::string>& s) { return s ? vb::Variant(*s) : vb::Variant::Null(); }
// Reads the leading number of a text: "12" and "12 x" both give 12, while a missing, empty or
// non-numeric text gives nothing.
std::optional<int64_t> IntOf(const std::optional<std::string>& s) {
  if (!s || s->empty()) return std::nullopt;
  char* end = nullptr;
  long long v = std::strtoll(s->c_str(), &end, 10);
  if (end == s->c_str()) return std::nullopt;
  return v;
}
// Catalog numbers are informative, so one that does not fit the column's type becomes Null instead
// of failing the whole rowset. For example, -1 for an adUnsignedInt column ends as Null.
vb::Variant IntOrNull(const std::optional<std::string>& s, int32_t type) {
  auto v = IntOf(s);
  if (!v) return vb::Variant::Null();
  try {
    return CoerceToType(type, vb::Variant(*v));
  } catch (const fdk::Error&) {
    return vb::Variant::Null();
  }
}

// A restriction as text, or nothing when it restricts nothing.
std::optional<std::string> Restriction(const std::vector<vb::Variant>& r, size_t i) {
  // A position past the end, Empty and Null all mean no restriction. An empty text, however, is a
  // restriction and is passed on to the driver.
  if (i >= r.size() || r[i].isEmpty() || r[i].isNull()) return std::nullopt;
  return vb::CStr(r[i]);
}

// Catalog arguments: a restriction or NULL.
SQLCHAR* Arg(std::optional<std::string>& s) { return s ? reinterpret_cast<SQLCHAR*>(s->data()) : nullptr; }
// SQL_NTS makes the driver measure the text itself. The pointer from Arg goes into the optional's
// own string, so that optional must live until the catalog call returns.
SQLSMALLINT ArgLen(const std::optional<std::string>& s) { return s ? SQL_NTS : 0; }

// Keeps the rows whose column `col` equals the restriction (when given).
void KeepEqual(std::vector<std::vector<vb::Variant>>& rows, size_t col, const std::optional<std::string>& want,
               bool caseBlind = false) {
  if (!want) return;
  rows.erase(std::remove_if(rows.begin(), rows.end(),
                            [&](const std::vector<vb::Variant>& row) {
                              // A Null equals no restriction, so its row goes.
                              if (row[col].isNull()) return true;
                              // Values are compared as text, which lets a numeric column be
                              // matched too: a TYPE of 1 is kept for the restriction "1".
                              std::string v = vb::CStr(row[col]);
                              return caseBlind ? !vb::SameName(v, *want) : v != *want;
                            }),
             rows.end());
}

// Columns start as Null, so whatever a request does not fill in is reported as unknown.
std::vector<vb::Variant> EmptyRow(int32_t schema) {
  return std::vector<vb::Variant>(SchemaColumns(schema).size(), vb::Variant::Null());
}

// The index is used on a row unchecked, so the name must be a column of that very schema.
size_t C(int32_t schema, const char* name) { return static_cast<size_t>(SchemaColumnIndex(schema, name)); }

}  // namespace

// Restrictions are known by position only, and what a position means depends on the schema: the
// third is a table name for adSchemaTables but an index name for adSchemaIndexes.
std::unique_ptr<ProviderResult> OdbcCatalog::OpenSchema(int32_t schema, const std::vector<vb::Variant>& r) {
  switch (schema) {
    case adSchemaTables: return Tables(r);
    case adSchemaColumns: return Columns(r);
    case adSchemaIndexes: return Indexes(r);
    case adSchemaPrimaryKeys: return PrimaryKeys(r);
    case adSchemaProviderTypes: return ProviderTypes(r);
    case adSchemaCatalogs: return Catalogs(r);
    case adSchemaSchemata: return Schemata(r);
    case adSchemaProcedures: return Procedures(r);
    case adSchemaProcedureParameters: return ProcedureParameters(r);
    default: RaiseAdo(adErrFeatureNotAvailable, "ADODB.Connection");
  }
}

std::unique_ptr<ProviderResult> OdbcCatalog::Tables(const std::vector<vb::Variant>& r) {
  const int32_t s = adSchemaTables;
  // These optionals own the texts the driver reads during the call, and serve again for the
  // filters below.
  auto cat = Restriction(r, 0), sch = Restriction(r, 1), name = Restriction(r, 2), type = Restriction(r, 3);
  odbc::StmtHandle stmt = NewStatement(dbc_);
  Check(SQLTables(stmt.get(), Arg(cat), ArgLen(cat), Arg(sch), ArgLen(sch), Arg(name), ArgLen(name), Arg(type),
                  ArgLen(type)),
        SQL_HANDLE_STMT, stmt.get());
  std::vector<std::vector<vb::Variant>> rows;
  for (auto& cr : ReadCatalog(stmt.get())) {
    auto row = EmptyRow(s);
    row[C(s, "TABLE_CATALOG")] = TextOrNull(cr[0]);
    row[C(s, "TABLE_SCHEMA")] = TextOrNull(cr[1]);
    row[C(s, "TABLE_NAME")] = TextOrNull(cr[2]);
    row[C(s, "TABLE_TYPE")] = TextOrNull(cr[3]);
    row[C(s, "DESCRIPTION")] = cr.size() > 4 ? TextOrNull(cr[4]) : vb::Variant::Null();
    rows.push_back(std::move(row));
  }
  // The driver reads names as patterns ("_" matches any character): keep
  // the rows that match exactly, in the driver's letter case rules.
  KeepEqual(rows, C(s, "TABLE_SCHEMA"), sch, true);
  KeepEqual(rows, C(s, "TABLE_NAME"), name, true);
  // Types are compared exactly, unlike the names above. The catalog restriction is not compared
  // again and is left to the driver.
  KeepEqual(rows, C(s, "TABLE_TYPE"), type);
  return std::make_unique<RowsResult>(SchemaColumns(s), std::move(rows));
}

// Runs SQLColumns and derives type, size and flags for each column, after the driver family's rule
// has been applied to what the driver reported.
std::unique_ptr<ProviderResult> OdbcCatalog::Columns(const std::vector<vb::Variant>& r) {
  const int32_t s = adSchemaColumns;
  auto cat = Restriction(r, 0), sch = Restriction(r, 1), name = Restriction(r, 2), col = Restriction(r, 3);
  odbc::StmtHandle stmt = NewStatement(dbc_);
  Check(SQLColumns(stmt.get(), Arg(cat), ArgLen(cat), Arg(sch), ArgLen(sch), Arg(name), ArgLen(name), Arg(col),
                   ArgLen(col)),
        SQL_HANDLE_STMT, stmt.get());
  std::vector<std::vector<vb::Variant>> rows;
  for (auto& cr : ReadCatalog(stmt.get())) {
    auto row = EmptyRow(s);
    // A missing type is taken as a variable-length text.
    auto sqlType = static_cast<SQLSMALLINT>(IntOf(cr[4]).value_or(SQL_VARCHAR));
    // SQL_DATA_TYPE (column 14) holds the verbose type; the concise one is 5.
    bool isUnsigned = false;
    std::optional<int64_t> size = IntOf(cr[6]);
    // The rule works on an unsigned size, so a missing or negative one goes in as 0.
    auto ruled = static_cast<SQLULEN>(std::max<int64_t>(size.value_or(0), 0));
    ApplyColumnRule(traits_.family, sqlType, ruled, cr[5].value_or(""));
    // The size stays unknown only if the driver gave none and the rule supplied none either.
    // Anything else is replaced by the size the rule left.
    if (size || ruled > 0) size = static_cast<int64_t>(ruled);
    std::optional<int64_t> digits = IntOf(cr[8]);
    // Only a definite SQL_NO_NULLS makes the column not nullable; an unknown or missing answer
    // counts as nullable.
    bool nullable = IntOf(cr[10]).value_or(SQL_NULLABLE_UNKNOWN) != SQL_NO_NULLS;
    row[C(s, "TABLE_CATALOG")] = TextOrNull(cr[0]);
    row[C(s, "TABLE_SCHEMA")] = TextOrNull(cr[1]);
    row[C(s, "TABLE_NAME")] = TextOrNull(cr[2]);
    row[C(s, "COLUMN_NAME")] = TextOrNull(cr[3]);
    row[C(s, "ORDINAL_POSITION")] = IntOrNull(cr.size() > 16 ? cr[16] : std::nullopt, adUnsignedInt);
    std::optional<std::string> def = cr.size() > 12 ? cr[12] : std::nullopt;
    // The driver reports a missing default as Null, so having a text at all means there is a
    // default.
    row[C(s, "COLUMN_HASDEFAULT")] = def.has_value();
    row[C(s, "COLUMN_DEFAULT")] = TextOrNull(def);
    uint32_t flags = kColumnFlagWriteUnknown;
    if (nullable) flags |= kColumnFlagNullable | kColumnFlagMayBeNull;
    if (SqlTypeIsLong(sqlType)) flags |= kColumnFlagLong;
    if (SqlTypeIsFixedLength(sqlType)) flags |= kColumnFlagFixedLength;
    row[C(s, "COLUMN_FLAGS")] = static_cast<int64_t>(flags);
    row[C(s, "IS_NULLABLE")] = nullable;
    row[C(s, "DATA_TYPE")] = static_cast<int32_t>(SchemaTypeOfSql(sqlType, isUnsigned));
    // The ODBC size has a different meaning for each kind of type: a length for texts and
    // binaries, a precision for numbers. Only the columns that suit the type are filled, and the
    // others stay Null.
    if (SqlTypeIsText(sqlType) || SqlTypeIsBinary(sqlType)) {
      row[C(s, "CHARACTER_MAXIMUM_LENGTH")] = size ? vb::Variant(*size) : vb::Variant::Null();
      row[C(s, "CHARACTER_OCTET_LENGTH")] = IntOrNull(cr.size() > 15 ? cr[15] : std::nullopt, adUnsignedInt);
    } else if (IsDateType(AdoTypeOfSql(sqlType, false))) {
      row[C(s, "DATETIME_PRECISION")] = digits ? vb::Variant(*digits) : vb::Variant::Null();
    } else {
      // The size is capped at 65535, the largest value of the target type, because CoerceToType
      // would raise an error beyond it and lose the whole rowset.
      if (size)
        row[C(s, "NUMERIC_PRECISION")] = CoerceToType(adUnsignedSmallInt, vb::Variant(std::min<int64_t>(*size, 65535)));
      int32_t t = AdoTypeOfSql(sqlType, false);
      // The driver may report digits for other numeric types too, but a scale is shown only for
      // adNumeric and adDecimal.
      if (digits && (t == adNumeric || t == adDecimal))
        row[C(s, "NUMERIC_SCALE")] = CoerceToType(adSmallInt, vb::Variant(*digits));
    }
    row[C(s, "DESCRIPTION")] = cr.size() > 11 ? TextOrNull(cr[11]) : vb::Variant::Null();
    rows.push_back(std::move(row));
  }
  // SQLColumns also reads these names as patterns, so asking for A_B may bring the columns of AXB
  // as well; the exact comparison removes them.
  KeepEqual(rows, C(s, "TABLE_SCHEMA"), sch, true);
  KeepEqual(rows, C(s, "TABLE_NAME"), name, true);
  KeepEqual(rows, C(s, "COLUMN_NAME"), col, true);
  return std::make_unique<RowsResult>(SchemaColumns(s), std::move(rows));
}

// Gives a table's primary key rows in key order, for PrimaryKeys, Indexes and KeyColumns. An empty
// list means no key, no table named, or a driver that cannot tell.
std::vector<CatalogRow> OdbcCatalog::PrimaryKeyRows(std::optional<std::string> cat, std::optional<std::string> sch,
                                                    std::optional<std::string> table) {
  if (!traits_.hasPrimaryKeys || !table) return {};
  odbc::StmtHandle stmt = NewStatement(dbc_);
  SQLRETURN rc = SQLPrimaryKeys(stmt.get(), Arg(cat), ArgLen(cat), Arg(sch), ArgLen(sch), Arg(table), ArgLen(table));
  // A refused call counts as no key rather than an error, though a failure while reading the rows
  // still raises one.
  if (!SQL_SUCCEEDED(rc)) return {};
  std::vector<CatalogRow> rows = ReadCatalog(stmt.get());
  // Sorted by the column's position within the key. Indexes compares this list with an index's
  // columns in order, so the order matters for keys of several columns.
  std::sort(rows.begin(), rows.end(),
            [](const CatalogRow& a, const CatalogRow& b) { return IntOf(a[4]).value_or(0) < IntOf(b[4]).value_or(0); });
  return rows;
}

std::unique_ptr<ProviderResult> OdbcCatalog::PrimaryKeys(const std::vector<vb::Variant>& r) {
  const int32_t s = adSchemaPrimaryKeys;
  std::vector<std::vector<vb::Variant>> rows;
  // Without a table restriction PrimaryKeyRows gives nothing, and the rowset comes back empty.
  for (auto& cr : PrimaryKeyRows(Restriction(r, 0), Restriction(r, 1), Restriction(r, 2))) {
    auto row = EmptyRow(s);
    row[C(s, "TABLE_CATALOG")] = TextOrNull(cr[0]);
    row[C(s, "TABLE_SCHEMA")] = TextOrNull(cr[1]);
    row[C(s, "TABLE_NAME")] = TextOrNull(cr[2]);
    row[C(s, "COLUMN_NAME")] = TextOrNull(cr[3]);
    row[C(s, "ORDINAL")] = IntOrNull(cr[4], adUnsignedInt);
    row[C(s, "PK_NAME")] = cr.size() > 5 ? TextOrNull(cr[5]) : vb::Variant::Null();
    rows.push_back(std::move(row));
  }
  return std::make_unique<RowsResult>(SchemaColumns(s), std::move(rows));
}

// Lists a table's index columns, one row for each, and marks those of the primary key.
// SQLStatistics does not say which index belongs to the key, so the key is read first and matched
// by name or by columns.
std::unique_ptr<ProviderResult> OdbcCatalog::Indexes(const std::vector<vb::Variant>& r) {
  const int32_t s = adSchemaIndexes;
  auto cat = Restriction(r, 0), sch = Restriction(r, 1), index = Restriction(r, 2), type = Restriction(r, 3),
       table = Restriction(r, 4);
  std::vector<std::vector<vb::Variant>> rows;
  // The driver needs a table; without one there is nothing it can be asked.
  if (!table || !traits_.safeStatistics) return std::make_unique<RowsResult>(SchemaColumns(s), std::move(rows));
  std::vector<CatalogRow> pk = PrimaryKeyRows(cat, sch, table);
  std::vector<std::string> pkColumns;
  std::optional<std::string> pkName;
  for (auto& p : pk) {
    if (p[3]) pkColumns.push_back(*p[3]);
    // Each row of a key repeats the key's name, so it does not matter which one is kept.
    if (p.size() > 5 && p[5]) pkName = p[5];
  }
  odbc::StmtHandle stmt = NewStatement(dbc_);
  // SQL_QUICK asks for cardinality and pages only where the driver has them at hand, so either may
  // come back as Null.
  Check(SQLStatistics(stmt.get(), Arg(cat), ArgLen(cat), Arg(sch), ArgLen(sch), Arg(table), ArgLen(table),
                      SQL_INDEX_ALL, SQL_QUICK),
        SQL_HANDLE_STMT, stmt.get());
  std::vector<CatalogRow> stats = ReadCatalog(stmt.get());
  // Column lists per index, to recognise the primary key by its columns.
  std::vector<std::pair<std::string, std::vector<std::string>>> byIndex;
  for (auto& cr : stats) {
    // SQL_TABLE_STAT rows describe the table itself and not an index; a row with no type or no
    // index name is treated alike.
    if (IntOf(cr[6]).value_or(SQL_TABLE_STAT) == SQL_TABLE_STAT || !cr[5]) continue;
    auto it = std::find_if(byIndex.begin(), byIndex.end(), [&](const auto& e) { return e.first == *cr[5]; });
    // Adding an entry may move the vector's storage, so the iterator is taken anew.
    if (it == byIndex.end()) byIndex.push_back({*cr[5], {}}), it = byIndex.end() - 1;
    if (cr[8]) it->second.push_back(*cr[8]);
  }
  // A matching name settles it. Otherwise the columns must be the same, in the same order and with
  // the same spelling: for a key on (a, b), an index on (a, b) matches, but one on (b, a) or on
  // (a) does not.
  auto isPrimary = [&](const std::string& indexName) {
    if (pkColumns.empty()) return false;
    if (pkName && vb::SameName(*pkName, indexName)) return true;
    for (const auto& e : byIndex)
      if (e.first == indexName) return e.second == pkColumns;
    return false;
  };
  bool pkSeen = false;
  for (auto& cr : stats) {
    int64_t statType = IntOf(cr[6]).value_or(SQL_TABLE_STAT);
    if (statType == SQL_TABLE_STAT || !cr[5]) continue;
    auto row = EmptyRow(s);
    bool primary = isPrimary(*cr[5]);
    pkSeen = pkSeen || primary;
    row[C(s, "TABLE_CATALOG")] = TextOrNull(cr[0]);
    row[C(s, "TABLE_SCHEMA")] = TextOrNull(cr[1]);
    row[C(s, "TABLE_NAME")] = TextOrNull(cr[2]);
    row[C(s, "INDEX_CATALOG")] = TextOrNull(cr[0]);
    row[C(s, "INDEX_SCHEMA")] = TextOrNull(cr[4]);
    row[C(s, "INDEX_NAME")] = TextOrNull(cr[5]);
    row[C(s, "PRIMARY_KEY")] = primary;
    // ODBC reports NON_UNIQUE, so 0 means unique. A missing value is read as 1 and gives False.
    row[C(s, "UNIQUE")] = IntOf(cr[3]).value_or(1) == 0;
    row[C(s, "CLUSTERED")] = statType == SQL_INDEX_CLUSTERED;
    row[C(s, "TYPE")] = vb::Variant(int32_t{statType == SQL_INDEX_HASHED ? 2 : 1});
    row[C(s, "NULLS")] = vb::Variant(int32_t{1});
    row[C(s, "ORDINAL_POSITION")] = IntOrNull(cr[7], adUnsignedInt);
    row[C(s, "COLUMN_NAME")] = TextOrNull(cr[8]);
    // A sort order of "D" gives 2 and any other text 1; an index without one keeps Null.
    row[C(s, "COLLATION")] =
        cr[9] ? vb::Variant(int16_t{static_cast<int16_t>(*cr[9] == "D" ? 2 : 1)}) : vb::Variant::Null();
    row[C(s, "CARDINALITY")] = IntOrNull(cr[10], adUnsignedBigInt);
    row[C(s, "PAGES")] = IntOrNull(cr[11], adInteger);
    row[C(s, "FILTER_CONDITION")] = cr.size() > 12 ? TextOrNull(cr[12]) : vb::Variant::Null();
    rows.push_back(std::move(row));
  }
  // A key without an index of its own (SQLite's INTEGER PRIMARY KEY) still
  // shows as the primary index, so key lookups through this rowset find it.
  if (!pkSeen && !pk.empty()) {
    // The key rows are already in key order, so counting them from 1 gives the ordinals.
    int32_t ordinal = 0;
    for (auto& p : pk) {
      auto row = EmptyRow(s);
      row[C(s, "TABLE_CATALOG")] = TextOrNull(p[0]);
      row[C(s, "TABLE_SCHEMA")] = TextOrNull(p[1]);
      row[C(s, "TABLE_NAME")] = TextOrNull(p[2]);
      // A key the driver leaves unnamed still needs an index name to be looked up by.
      row[C(s, "INDEX_NAME")] = vb::Variant(pkName.value_or("PrimaryKey"));
      row[C(s, "PRIMARY_KEY")] = true;
      row[C(s, "UNIQUE")] = true;
      row[C(s, "CLUSTERED")] = false;
      row[C(s, "TYPE")] = vb::Variant(int32_t{1});
      row[C(s, "ORDINAL_POSITION")] = vb::Variant(int64_t{++ordinal});
      row[C(s, "COLUMN_NAME")] = TextOrNull(p[3]);
      rows.push_back(std::move(row));
    }
  }
  // Applied after the key rows were added, so these restrictions hold for them as well.
  KeepEqual(rows, C(s, "INDEX_NAME"), index);
  KeepEqual(rows, C(s, "TYPE"), type);
  return std::make_unique<RowsResult>(SchemaColumns(s), std::move(rows));
}

std::unique_ptr<ProviderResult> OdbcCatalog::ProviderTypes(const std::vector<vb::Variant>& r) {
  const int32_t s = adSchemaProviderTypes;
  odbc::StmtHandle stmt = NewStatement(dbc_);
  Check(SQLGetTypeInfo(stmt.get(), SQL_ALL_TYPES), SQL_HANDLE_STMT, stmt.get());
  std::vector<std::vector<vb::Variant>> rows;
  // Keeps a missing answer as Null instead of turning it into False.
  auto boolOf = [](const std::optional<std::string>& v) -> vb::Variant {
    auto i = IntOf(v);
    if (!i) return vb::Variant::Null();
    return *i != 0;
  };
  for (auto& cr : ReadCatalog(stmt.get())) {
    auto row = EmptyRow(s);
    int sqlType = static_cast<int>(IntOf(cr[1]).value_or(SQL_VARCHAR));
    // The unsigned attribute is passed on only for the integer types tested next; for any other
    // type the row is mapped as signed.
    bool isUnsigned = IntOf(cr[9]).value_or(0) != 0;
    bool isInteger =
        sqlType == SQL_SMALLINT || sqlType == SQL_INTEGER || sqlType == SQL_TINYINT || sqlType == SQL_BIGINT;
    row[C(s, "TYPE_NAME")] = TextOrNull(cr[0]);
    row[C(s, "DATA_TYPE")] = static_cast<int32_t>(SchemaTypeOfSql(sqlType, isInteger && isUnsigned));
    row[C(s, "COLUMN_SIZE")] = IntOrNull(cr[2], adUnsignedInt);
    row[C(s, "LITERAL_PREFIX")] = TextOrNull(cr[3]);
    row[C(s, "LITERAL_SUFFIX")] = TextOrNull(cr[4]);
    row[C(s, "CREATE_PARAMS")] = TextOrNull(cr[5]);
    // Only SQL_NULLABLE gives True; both "no nulls" and "unknown" give False, and a missing value
    // gives Null.
    row[C(s, "IS_NULLABLE")] = IntOf(cr[6]) ? vb::Variant(IntOf(cr[6]).value() == SQL_NULLABLE) : vb::Variant::Null();
    row[C(s, "CASE_SENSITIVE")] = boolOf(cr[7]);
    row[C(s, "SEARCHABLE")] = IntOrNull(cr[8], adUnsignedInt);
    row[C(s, "UNSIGNED_ATTRIBUTE")] = boolOf(cr[9]);
    row[C(s, "FIXED_PREC_SCALE")] = boolOf(cr[10]);
    // A missing answer here is shown as False, not Null, unlike the other flags.
    row[C(s, "AUTO_UNIQUE_VALUE")] = cr[11] ? boolOf(cr[11]) : vb::Variant(false);
    row[C(s, "LOCAL_TYPE_NAME")] = TextOrNull(cr[12]);
    row[C(s, "MINIMUM_SCALE")] = IntOrNull(cr[13], adSmallInt);
    row[C(s, "MAXIMUM_SCALE")] = IntOrNull(cr[14], adSmallInt);
    row[C(s, "IS_LONG")] = SqlTypeIsLong(sqlType);
    row[C(s, "BEST_MATCH")] = true;
    row[C(s, "IS_FIXEDLENGTH")] = SqlTypeIsFixedLength(sqlType);
    rows.push_back(std::move(row));
  }
  // The restriction is compared with the ADO type number put in DATA_TYPE above, not with the
  // driver's SQL type code.
  if (auto dt = Restriction(r, 0)) KeepEqual(rows, C(s, "DATA_TYPE"), dt);
  return std::make_unique<RowsResult>(SchemaColumns(s), std::move(rows));
}

std::unique_ptr<ProviderResult> OdbcCatalog::Catalogs(const std::vector<vb::Variant>& r) {
  const int32_t s = adSchemaCatalogs;
  std::vector<std::vector<vb::Variant>> rows;
  odbc::StmtHandle stmt = NewStatement(dbc_);
  // SQL_ALL_CATALOGS in the catalog argument makes SQLTables list catalogs instead of tables.
  std::optional<std::string> all = std::string(SQL_ALL_CATALOGS), none = std::string();
  std::optional<std::string> none2 = std::string(), none3 = std::string();
  // A driver that refuses the listing raises no error; the fallback below then has its turn.
  if (SQL_SUCCEEDED(
          SQLTables(stmt.get(), Arg(all), SQL_NTS, Arg(none), SQL_NTS, Arg(none2), SQL_NTS, Arg(none3), SQL_NTS))) {
    for (auto& cr : ReadCatalog(stmt.get())) {
      if (!cr[0] || cr[0]->empty()) continue;
      auto row = EmptyRow(s);
      row[0] = *cr[0];
      rows.push_back(std::move(row));
    }
  }
  // Without a usable name from the driver, the connection's current catalog is shown as the only
  // one. If that is unknown too, the rowset is empty.
  if (rows.empty()) {
    std::string current = CurrentCatalog(dbc_.dbc());
    if (!current.empty()) {
      auto row = EmptyRow(s);
      row[0] = current;
      rows.push_back(std::move(row));
    }
  }
  KeepEqual(rows, 0, Restriction(r, 0));
  return std::make_unique<RowsResult>(SchemaColumns(s), std::move(rows));
}

std::unique_ptr<ProviderResult> OdbcCatalog::Schemata(const std::vector<vb::Variant>& r) {
  const int32_t s = adSchemaSchemata;
  std::vector<std::vector<vb::Variant>> rows;
  odbc::StmtHandle stmt = NewStatement(dbc_);
  // Works as the catalog listing does, with SQL_ALL_SCHEMAS in the schema argument.
  std::optional<std::string> none = std::string(), all = std::string(SQL_ALL_SCHEMAS);
  std::optional<std::string> none2 = std::string(), none3 = std::string();
  if (SQL_SUCCEEDED(
          SQLTables(stmt.get(), Arg(none), SQL_NTS, Arg(all), SQL_NTS, Arg(none2), SQL_NTS, Arg(none3), SQL_NTS))) {
    std::string current = CurrentCatalog(dbc_.dbc());
    for (auto& cr : ReadCatalog(stmt.get())) {
      if (!cr[1] || cr[1]->empty()) continue;
      auto row = EmptyRow(s);
      // Drivers may list schemas without their catalog; the connection's current one is then
      // filled in, so that a catalog restriction can still match.
      row[C(s, "CATALOG_NAME")] = cr[0] && !cr[0]->empty() ? vb::Variant(*cr[0]) : vb::Variant(current);
      row[C(s, "SCHEMA_NAME")] = *cr[1];
      rows.push_back(std::move(row));
    }
  }
  KeepEqual(rows, C(s, "CATALOG_NAME"), Restriction(r, 0));
  KeepEqual(rows, C(s, "SCHEMA_NAME"), Restriction(r, 1));
  // The listing gives no owner and the column stays Null, so an owner restriction keeps no row.
  KeepEqual(rows, C(s, "SCHEMA_OWNER"), Restriction(r, 2));
  return std::make_unique<RowsResult>(SchemaColumns(s), std::move(rows));
}

std::unique_ptr<ProviderResult> OdbcCatalog::Procedures(const std::vector<vb::Variant>& r) {
  const int32_t s = adSchemaProcedures;
  auto cat = Restriction(r, 0), sch = Restriction(r, 1), name = Restriction(r, 2);
  std::vector<std::vector<vb::Variant>> rows;
  odbc::StmtHandle stmt = NewStatement(dbc_);
  // A driver that refuses the call yields an empty rowset instead of an error.
  if (SQL_SUCCEEDED(SQLProcedures(stmt.get(), Arg(cat), ArgLen(cat), Arg(sch), ArgLen(sch), Arg(name), ArgLen(name)))) {
    for (auto& cr : ReadCatalog(stmt.get())) {
      auto row = EmptyRow(s);
      row[C(s, "PROCEDURE_CATALOG")] = TextOrNull(cr[0]);
      row[C(s, "PROCEDURE_SCHEMA")] = TextOrNull(cr[1]);
      row[C(s, "PROCEDURE_NAME")] = TextOrNull(cr[2]);
      int64_t odbcType = IntOf(cr.size() > 7 ? cr[7] : std::nullopt).value_or(SQL_PT_UNKNOWN);
      // OLE DB: 1 unknown, 2 procedure, 3 function.
      row[C(s, "PROCEDURE_TYPE")] = vb::Variant(
          int16_t{static_cast<int16_t>(odbcType == SQL_PT_PROCEDURE ? 2 : (odbcType == SQL_PT_FUNCTION ? 3 : 1))});
      row[C(s, "DESCRIPTION")] = cr.size() > 6 ? TextOrNull(cr[6]) : vb::Variant::Null();
      rows.push_back(std::move(row));
    }
  }
  KeepEqual(rows, C(s, "PROCEDURE_SCHEMA"), sch, true);
  KeepEqual(rows, C(s, "PROCEDURE_NAME"), name, true);
  // Compared with the OLE DB number stored above, so functions are asked for with 3 and not with
  // the ODBC code.
  KeepEqual(rows, C(s, "PROCEDURE_TYPE"), Restriction(r, 3));
  return std::make_unique<RowsResult>(SchemaColumns(s), std::move(rows));
}

std::unique_ptr<ProviderResult> OdbcCatalog::ProcedureParameters(const std::vector<vb::Variant>& r) {
  const int32_t s = adSchemaProcedureParameters;
  auto cat = Restriction(r, 0), sch = Restriction(r, 1), name = Restriction(r, 2), param = Restriction(r, 3);
  std::vector<std::vector<vb::Variant>> rows;
  odbc::StmtHandle stmt = NewStatement(dbc_);
  if (SQL_SUCCEEDED(SQLProcedureColumns(stmt.get(), Arg(cat), ArgLen(cat), Arg(sch), ArgLen(sch), Arg(name),
                                        ArgLen(name), Arg(param), ArgLen(param)))) {
    for (auto& cr : ReadCatalog(stmt.get())) {
      int64_t columnType = IntOf(cr[4]).value_or(SQL_PARAM_TYPE_UNKNOWN);
      // SQLProcedureColumns also lists the columns of result sets, which are not parameters.
      if (columnType == SQL_RESULT_COL) continue;
      auto row = EmptyRow(s);
      int sqlType = static_cast<int>(IntOf(cr[5]).value_or(SQL_VARCHAR));
      row[C(s, "PROCEDURE_CATALOG")] = TextOrNull(cr[0]);
      row[C(s, "PROCEDURE_SCHEMA")] = TextOrNull(cr[1]);
      row[C(s, "PROCEDURE_NAME")] = TextOrNull(cr[2]);
      row[C(s, "PARAMETER_NAME")] = TextOrNull(cr[3]);
      row[C(s, "ORDINAL_POSITION")] = IntOrNull(cr.size() > 17 ? cr[17] : std::nullopt, adUnsignedSmallInt);
      // OLE DB: 1 input, 2 input/output, 3 output, 4 return value.
      int32_t ptype = columnType == SQL_PARAM_INPUT_OUTPUT ? 2
                      : columnType == SQL_PARAM_OUTPUT     ? 3
                      : columnType == SQL_RETURN_VALUE     ? 4
                                                           : 1;
      // An unknown kind of parameter is shown as input, the last case of the choice above.
      row[C(s, "PARAMETER_TYPE")] = vb::Variant(ptype);
      std::optional<std::string> def = cr.size() > 13 ? cr[13] : std::nullopt;
      row[C(s, "PARAMETER_HASDEFAULT")] = def.has_value();
      row[C(s, "PARAMETER_DEFAULT")] = TextOrNull(def);
      row[C(s, "IS_NULLABLE")] = IntOf(cr[11]).value_or(SQL_NULLABLE_UNKNOWN) != SQL_NO_NULLS;
      row[C(s, "DATA_TYPE")] = static_cast<int32_t>(SchemaTypeOfSql(sqlType, false));
      // The same ODBC column holds a length or a precision, depending on the type. A text of 30
      // characters gives a maximum length of 30, and a decimal(10,2) gives precision 10 and scale
      // 2.
      if (SqlTypeIsText(sqlType) || SqlTypeIsBinary(sqlType)) {
        row[C(s, "CHARACTER_MAXIMUM_LENGTH")] = IntOrNull(cr[7], adUnsignedInt);
        row[C(s, "CHARACTER_OCTET_LENGTH")] = IntOrNull(cr.size() > 16 ? cr[16] : std::nullopt, adUnsignedInt);
      } else {
        row[C(s, "NUMERIC_PRECISION")] = IntOrNull(cr[7], adUnsignedSmallInt);
        row[C(s, "NUMERIC_SCALE")] = IntOrNull(cr[9], adSmallInt);
      }
      row[C(s, "DESCRIPTION")] = TextOrNull(cr[12]);
      row[C(s, "TYPE_NAME")] = TextOrNull(cr[6]);
      row[C(s, "LOCAL_TYPE_NAME")] = TextOrNull(cr[6]);
      rows.push_back(std::move(row));
    }
  }
  return std::make_unique<RowsResult>(SchemaColumns(s), std::move(rows));
}

// Finds the columns that identify a row of the table: those of the primary key, or else those of
// one unique index. An empty list means that no key is known.
std::vector<std::string> OdbcCatalog::KeyColumns(const std::string& table) {
  std::vector<std::string> columns;
  try {
    // No catalog or schema is given, so which table of that name is meant is left to the driver.
    for (auto& row : PrimaryKeyRows(std::nullopt, std::nullopt, table))
      if (row[3]) columns.push_back(*row[3]);
    if (!columns.empty() || !traits_.safeStatistics) return columns;
    // Without a primary key, the first unique index.
    std::optional<std::string> name = table;
    odbc::StmtHandle stmt = NewStatement(dbc_);
    // The call asks for unique indexes only, yet each row's NON_UNIQUE is tested below as well,
    // and a missing value there counts as not unique.
    if (!SQL_SUCCEEDED(
            SQLStatistics(stmt.get(), nullptr, 0, nullptr, 0, Arg(name), ArgLen(name), SQL_INDEX_UNIQUE, SQL_QUICK)))
      return {};
    std::optional<std::string> first;
    std::vector<std::pair<int64_t, std::string>> ordered;
    for (auto& cr : ReadCatalog(stmt.get())) {
      // Table statistics are skipped, as are entries without an index name or column name.
      if (IntOf(cr[6]).value_or(SQL_TABLE_STAT) == SQL_TABLE_STAT || !cr[5] || !cr[8]) continue;
      if (IntOf(cr[3]).value_or(1) != 0) continue;  // NON_UNIQUE
      // The first index that qualifies is fixed here, and rows of later ones are ignored, so
      // columns of two indexes are never mixed.
      if (!first) first = cr[5];
      if (*cr[5] == *first) ordered.emplace_back(IntOf(cr[7]).value_or(0), *cr[8]);
    }
    // Pairs sort by ordinal first: (2, "b") and (1, "a") give the columns a, b.
    std::sort(ordered.begin(), ordered.end());
    for (auto& [ordinal, column] : ordered) columns.push_back(column);
  } catch (const fdk::Error&) {
    return {};  // a driver that cannot tell knows no key
  }
  return columns;
}

}  // namespace ado::odbcprovider
