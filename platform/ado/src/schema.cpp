/*
 * Holds the fixed layout of the schema rowsets: for each supported schema number, the ordered
 * result columns and the names a caller may restrict them by. Def looks a number up in one table
 * that is built on first use, and raises an error for a number the table lacks. The three public
 * functions all go through Def, so they share that table and that error. The lists come back as
 * references into the table, which is never changed after it is built. Nothing here talks to a
 * database.
 */
#include "ado/schema.h"

#include <map>

#include "ado/types.h"
#include "criteria.h"
#include "vb/text.h"

namespace ado {
namespace {

// Builds one column description. The name, type, size and flags are set before CompleteFieldInfo
// runs, so it works from the finished values. Both null flags are set on every schema column, so a
// rowset may leave a cell Null where a database has nothing to report.
FieldInfo Col(const char* name, int32_t type, int64_t size = 0) {
  FieldInfo f;
  f.name = name;
  f.type = type;
  f.definedSize = size;
  f.attributes = adFldIsNullable | adFldMayBeNull;
  return CompleteFieldInfo(f);
}

// Text columns are wide strings, 128 characters unless a size is given; the descriptions,
// defaults, definitions and filter conditions in the table ask for 255.
FieldInfo Text(const char* name, int64_t size = 128) { return Col(name, adVarWChar, size); }

struct SchemaDef {
  // The order here is the column order of the rowset, and the positions SchemaColumnIndex returns
  // count from its start.
  std::vector<FieldInfo> columns;
  // The order is part of the contract, because callers pass restriction values by position. It
  // need not follow the column order: for adSchemaIndexes the list runs catalog, schema,
  // INDEX_NAME, TYPE, TABLE_NAME, so a table name goes fifth although TABLE_NAME is the third
  // column. Each name listed is also a column of the same definition.
  std::vector<std::string> restrictions;
};

// To support a further schema, add an entry here; the lookups below need no change. Inserting a
// column in the middle of an entry shifts the index of those after it.
const std::map<int32_t, SchemaDef>& Defs() {
  // A local static is built once, on the first call, and the language makes that first call sound
  // even when several threads arrive together.
  static const std::map<int32_t, SchemaDef> defs = {
      {adSchemaCatalogs, {{Text("CATALOG_NAME"), Text("DESCRIPTION", 255)}, {"CATALOG_NAME"}}},
      {adSchemaSchemata,
       {{Text("CATALOG_NAME"), Text("SCHEMA_NAME"), Text("SCHEMA_OWNER"), Text("DEFAULT_CHARACTER_SET_CATALOG"),
         Text("DEFAULT_CHARACTER_SET_SCHEMA"), Text("DEFAULT_CHARACTER_SET_NAME")},
        {"CATALOG_NAME", "SCHEMA_NAME", "SCHEMA_OWNER"}}},
      {adSchemaTables,
       {{Text("TABLE_CATALOG"), Text("TABLE_SCHEMA"), Text("TABLE_NAME"), Text("TABLE_TYPE"), Col("TABLE_GUID", adGUID),
         Text("DESCRIPTION", 255), Col("TABLE_PROPID", adUnsignedInt), Col("DATE_CREATED", adDate),
         Col("DATE_MODIFIED", adDate)},
        {"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "TABLE_TYPE"}}},
      {adSchemaColumns,
       {{Text("TABLE_CATALOG"),
         Text("TABLE_SCHEMA"),
         Text("TABLE_NAME"),
         Text("COLUMN_NAME"),
         Col("COLUMN_GUID", adGUID),
         Col("COLUMN_PROPID", adUnsignedInt),
         Col("ORDINAL_POSITION", adUnsignedInt),
         Col("COLUMN_HASDEFAULT", adBoolean),
         Text("COLUMN_DEFAULT", 255),
         Col("COLUMN_FLAGS", adUnsignedInt),
         Col("IS_NULLABLE", adBoolean),
         Col("DATA_TYPE", adUnsignedSmallInt),
         Col("TYPE_GUID", adGUID),
         Col("CHARACTER_MAXIMUM_LENGTH", adUnsignedInt),
         Col("CHARACTER_OCTET_LENGTH", adUnsignedInt),
         Col("NUMERIC_PRECISION", adUnsignedSmallInt),
         Col("NUMERIC_SCALE", adSmallInt),
         Col("DATETIME_PRECISION", adUnsignedInt),
         Text("CHARACTER_SET_CATALOG"),
         Text("CHARACTER_SET_SCHEMA"),
         Text("CHARACTER_SET_NAME"),
         Text("COLLATION_CATALOG"),
         Text("COLLATION_SCHEMA"),
         Text("COLLATION_NAME"),
         Text("DOMAIN_CATALOG"),
         Text("DOMAIN_SCHEMA"),
         Text("DOMAIN_NAME"),
         Text("DESCRIPTION", 255)},
        {"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "COLUMN_NAME"}}},
      {adSchemaIndexes,
       {{Text("TABLE_CATALOG"),
         Text("TABLE_SCHEMA"),
         Text("TABLE_NAME"),
         Text("INDEX_CATALOG"),
         Text("INDEX_SCHEMA"),
         Text("INDEX_NAME"),
         Col("PRIMARY_KEY", adBoolean),
         Col("UNIQUE", adBoolean),
         Col("CLUSTERED", adBoolean),
         Col("TYPE", adUnsignedSmallInt),
         Col("FILL_FACTOR", adInteger),
         Col("INITIAL_SIZE", adInteger),
         Col("NULLS", adInteger),
         Col("SORT_BOOKMARKS", adBoolean),
         Col("AUTO_UPDATE", adBoolean),
         Col("NULL_COLLATION", adInteger),
         Col("ORDINAL_POSITION", adUnsignedInt),
         Text("COLUMN_NAME"),
         Col("COLUMN_GUID", adGUID),
         Col("COLUMN_PROPID", adUnsignedInt),
         Col("COLLATION", adSmallInt),
         Col("CARDINALITY", adUnsignedBigInt),
         Col("PAGES", adInteger),
         Text("FILTER_CONDITION", 255),
         Col("INTEGRATED", adBoolean)},
        {"TABLE_CATALOG", "TABLE_SCHEMA", "INDEX_NAME", "TYPE", "TABLE_NAME"}}},
      {adSchemaPrimaryKeys,
       {{Text("TABLE_CATALOG"), Text("TABLE_SCHEMA"), Text("TABLE_NAME"), Text("COLUMN_NAME"),
         Col("COLUMN_GUID", adGUID), Col("COLUMN_PROPID", adUnsignedInt), Col("ORDINAL", adUnsignedInt),
         Text("PK_NAME")},
        {"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME"}}},
      {adSchemaProviderTypes,
       {{Text("TYPE_NAME"),
         Col("DATA_TYPE", adUnsignedSmallInt),
         Col("COLUMN_SIZE", adUnsignedInt),
         Text("LITERAL_PREFIX"),
         Text("LITERAL_SUFFIX"),
         Text("CREATE_PARAMS"),
         Col("IS_NULLABLE", adBoolean),
         Col("CASE_SENSITIVE", adBoolean),
         Col("SEARCHABLE", adUnsignedInt),
         Col("UNSIGNED_ATTRIBUTE", adBoolean),
         Col("FIXED_PREC_SCALE", adBoolean),
         Col("AUTO_UNIQUE_VALUE", adBoolean),
         Text("LOCAL_TYPE_NAME"),
         Col("MINIMUM_SCALE", adSmallInt),
         Col("MAXIMUM_SCALE", adSmallInt),
         Col("GUID", adGUID),
         Text("TYPELIB"),
         Text("VERSION"),
         Col("IS_LONG", adBoolean),
         Col("BEST_MATCH", adBoolean),
         Col("IS_FIXEDLENGTH", adBoolean)},
        {"DATA_TYPE", "BEST_MATCH"}}},
      {adSchemaProcedures,
       {{Text("PROCEDURE_CATALOG"), Text("PROCEDURE_SCHEMA"), Text("PROCEDURE_NAME"), Col("PROCEDURE_TYPE", adSmallInt),
         Text("PROCEDURE_DEFINITION", 255), Text("DESCRIPTION", 255), Col("DATE_CREATED", adDate),
         Col("DATE_MODIFIED", adDate)},
        {"PROCEDURE_CATALOG", "PROCEDURE_SCHEMA", "PROCEDURE_NAME", "PROCEDURE_TYPE"}}},
      {adSchemaProcedureParameters,
       {{Text("PROCEDURE_CATALOG"), Text("PROCEDURE_SCHEMA"), Text("PROCEDURE_NAME"), Text("PARAMETER_NAME"),
         Col("ORDINAL_POSITION", adUnsignedSmallInt), Col("PARAMETER_TYPE", adUnsignedSmallInt),
         Col("PARAMETER_HASDEFAULT", adBoolean), Text("PARAMETER_DEFAULT", 255), Col("IS_NULLABLE", adBoolean),
         Col("DATA_TYPE", adUnsignedSmallInt), Col("CHARACTER_MAXIMUM_LENGTH", adUnsignedInt),
         Col("CHARACTER_OCTET_LENGTH", adUnsignedInt), Col("NUMERIC_PRECISION", adUnsignedSmallInt),
         Col("NUMERIC_SCALE", adSmallInt), Text("DESCRIPTION", 255), Text("TYPE_NAME"), Text("LOCAL_TYPE_NAME")},
        {"PROCEDURE_CATALOG", "PROCEDURE_SCHEMA", "PROCEDURE_NAME", "PARAMETER_NAME"}}},
  };
  return defs;
}

// Finds the definition or raises adErrFeatureNotAvailable, as for the schema number 99. The last
// line dereferences the iterator, so it relies on RaiseAdo throwing and not coming back.
const SchemaDef& Def(int32_t schema) {
  auto it = Defs().find(schema);
  if (it == Defs().end()) RaiseAdo(adErrFeatureNotAvailable, "ADODB.Connection");
  return it->second;
}

}  // namespace

const std::vector<FieldInfo>& SchemaColumns(int32_t schema) { return Def(schema).columns; }
const std::vector<std::string>& SchemaRestrictions(int32_t schema) { return Def(schema).restrictions; }

// Position of a column in the rowset, found by a linear search with vb::SameName. In
// adSchemaPrimaryKeys, for example, "ORDINAL" follows six other columns and gives 6. An unknown
// schema number raises inside SchemaColumns before the search starts.
int SchemaColumnIndex(int32_t schema, const std::string& name) {
  const auto& cols = SchemaColumns(schema);
  for (size_t i = 0; i < cols.size(); ++i)
    if (vb::SameName(cols[i].name, name)) return static_cast<int>(i);
  // A name that is not in the layout is no error here; the caller has to test for -1 before using
  // the result as an index.
  return -1;
}

}  // namespace ado
