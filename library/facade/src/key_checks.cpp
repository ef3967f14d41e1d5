// Key checks: uniqueness of a key and mapping of a foreign key.

#include "fdk/facade/key_checks.h"

#include "ado/recordset.h"
#include "fdk/facade/db_ferry.h"
#include "fdk/facade/statement_analysis.h"
#include "fdk/foundation/errors.h"
#include "fdk/foundation/text_scan.h"
#include "vb/text.h"

namespace fdk {

namespace {

constexpr size_t kMaxKeyTables = 5;
const char* const kUnionSeparator = "\r\n UNION \r\n";

std::string ReplaceFirst(std::string text, std::string_view find, std::string_view replacement) {
  ReplaceFirstText(text, find, replacement);
  return text;
}

std::string NullPattern(NullTest nulls) { return nulls == NullTest::Jet ? "isnull($1)" : "$1 IS NULL"; }

std::string NullOf(const std::string& column, NullTest nulls) { return ReplaceFirst(NullPattern(nulls), "$1", column); }

std::vector<std::string> FieldNames(size_t count) {
  std::vector<std::string> names;
  for (size_t i = 0; i < count; ++i) names.push_back("subQ_Fld_" + std::to_string(i));
  return names;
}

// Whether the tables of a check are read in the application database: the
// route a plain read of all of them would take.
NullTest NullTestFor(const DbFerry& ferry, const std::vector<std::string>& tables) {
  std::string statement = "select * from ";
  for (size_t i = 0; i < tables.size(); ++i) statement += (i ? ", " : "") + tables[i];
  std::string mode = "R", source, target, name;
  int32_t routeCode = -1;
  ferry.AnalyzeQuery(statement, mode, source, target, name, routeCode);
  return routeCode == route::kJet || routeCode == route::kMultiSelect ? NullTest::Jet : NullTest::Standard;
}

}  // namespace

KeyTableDef ParseKeyTableDef(std::string_view definition) {
  size_t open = definition.find('(');
  size_t close = definition.find(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open)
    RaiseLibError(liberr::kBadKeyCheckArguments, definition);
  KeyTableDef def;
  def.table = TrimSpaces(definition.substr(0, open));
  def.columns = SplitText(TrimSpaces(definition.substr(open + 1, close - open - 1)), ",");
  // The column picker writes table specifications, whose key columns carry
  // a "*" mark (in front or behind); a key check's columns are all keys.
  for (std::string& column : def.columns) {
    column = TrimSpaces(column);
    if (!column.empty() && column.front() == '*') column = TrimSpaces(column.substr(1));
    if (!column.empty() && column.back() == '*') column = TrimSpaces(column.substr(0, column.size() - 1));
  }
  std::string rest = TrimSpaces(definition.substr(close + 1));
  if (!rest.empty()) {
    if (rest.size() < 3 || !vb::SameName(rest.substr(0, 3), "on "))
      RaiseLibError(liberr::kBadKeyCheckArguments, definition);
    def.condition = TrimSpaces(rest.substr(3));
  }
  return def;
}

std::string ExpandKeyPattern(std::string_view pattern, const std::vector<std::string>& items,
                             std::string_view separator) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += separator;
    out += ReplaceFirst(std::string(pattern), "$1", items[i]);
  }
  return out;
}

std::string ExpandKeyPattern2(std::string_view pattern, const std::vector<std::string>& items1,
                              const std::vector<std::string>& items2, std::string_view separator) {
  std::string out;
  for (size_t i = 0; i < items1.size(); ++i) {
    if (i) out += separator;
    std::string item = ReplaceFirst(std::string(pattern), "$1", items1[i]);
    out += ReplaceFirst(std::move(item), "$2", i < items2.size() ? items2[i] : std::string());
  }
  return out;
}

std::string UniquenessStatement(const KeyTableDef& table, NullTest nulls) {
  const std::string list = ExpandKeyPattern("$1", table.columns, ", ");
  const std::string anyNull = ExpandKeyPattern(NullPattern(nulls), table.columns, " or ");
  std::string a = "select distinct " + list + " from " + table.table + " where (" + anyNull + ")";
  std::string b = "select " + list + " from " + table.table + " where not (" + anyNull + ")";
  if (!table.condition.empty()) {
    a += " and (" + table.condition + ")";
    b += " and (" + table.condition + ")";
  }
  b += " group by " + list + " having count(*)>1";
  return a + " union " + b;
}

std::string KeyMappingStatement(const KeyTableDef& foreignKey, const std::vector<KeyTableDef>& keyTables,
                                NullTest nulls) {
  const std::vector<std::string>& fkColumns = foreignKey.columns;
  const std::vector<std::string> names = FieldNames(fkColumns.size());
  const std::string fkList = ExpandKeyPattern("$1", fkColumns, ", ");
  const std::string pattern = NullPattern(nulls);

  std::string partial;
  if (fkColumns.size() >= 2) {
    partial = "select distinct " + fkList + " from " + foreignKey.table + " where (" +
              ExpandKeyPattern(pattern, fkColumns, " or ") + ") and not(" +
              ExpandKeyPattern(pattern, fkColumns, " and ") + ")";
  }
  // The foreign-key table's own condition narrows both parts: a row it
  // leaves out is no bad row.
  const std::string fkCondition = foreignKey.condition.empty() ? "" : " and (" + foreignKey.condition + ")";
  if (!partial.empty()) partial += fkCondition;

  std::string keyUnion;
  for (size_t i = 0; i < keyTables.size() && i < kMaxKeyTables; ++i) {
    const KeyTableDef& key = keyTables[i];
    if (key.columns.size() != fkColumns.size()) RaiseLibError(liberr::kBadKeyCheckArguments, key.table);
    std::string list =
        i == 0 ? ExpandKeyPattern2("$1 as $2", key.columns, names, ", ") : ExpandKeyPattern("$1", key.columns, ", ");
    std::string part =
        "select " + list + " from " + key.table + " where not(" + ExpandKeyPattern(pattern, key.columns, " or ") + ")";
    if (!key.condition.empty()) part += " and (" + key.condition + ")";
    if (i) keyUnion += kUnionSeparator;
    keyUnion += part;
  }

  std::string main = "select " + fkList + " from " + foreignKey.table + " as a left join (\r\n" + keyUnion +
                     "\r\n) as b on " + ExpandKeyPattern2("a.$1=b.$2", fkColumns, names, " and ") + " where " +
                     NullOf(names.empty() ? std::string() : names.front(), nulls) + " and not (" +
                     ExpandKeyPattern(pattern, fkColumns, " or ") + ")" + fkCondition;
  return partial.empty() ? main : partial + " union " + main;
}

bool DbFerry::CheckUniqueness(std::string Tbldef, RecordsetPtr& badRows) {
  KeyTableDef def = ParseKeyTableDef(Tbldef);
  RecordsetPtr rows = SQLRead(UniquenessStatement(def, NullTestFor(*this, {def.table})));
  badRows = rows;
  return rows && rows->Eof();
}

bool DbFerry::CheckKeyMapping(const std::string& fkTblDef, RecordsetPtr& badRows, const std::string& pkTblDef1,
                              const std::string& pkTblDef2, const std::string& pkTblDef3, const std::string& pkTblDef4,
                              const std::string& pkTblDef5) {
  KeyTableDef foreignKey = ParseKeyTableDef(fkTblDef);
  std::vector<KeyTableDef> keyTables;
  std::vector<std::string> tables = {foreignKey.table};
  for (const std::string* def : {&pkTblDef1, &pkTblDef2, &pkTblDef3, &pkTblDef4, &pkTblDef5}) {
    if (def->empty()) break;
    keyTables.push_back(ParseKeyTableDef(*def));
    tables.push_back(keyTables.back().table);
  }
  std::string statement = KeyMappingStatement(foreignKey, keyTables, NullTestFor(*this, tables));
  RecordsetPtr rows = SQLRead(statement);
  badRows = rows;
  return rows && rows->Eof();
}

}  // namespace fdk
