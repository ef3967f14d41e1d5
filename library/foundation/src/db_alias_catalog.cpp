// The alias's catalog: table, view and synonym lists, columns, keys,
// indexes and provider types, read from the schema rowsets of its ADO
// connection; file databases list their tables through the file lister.
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "ado/connection.h"
#include "ado/recordset.h"
#include "ado/types.h"
#include "drivermap/drivermap.h"
#include "fdk/foundation/db_alias.h"
#include "fdk/foundation/errors.h"
#include "fdk/foundation/file_db_tables.h"
#include "fdk/foundation/key_catalog.h"
#include "fdk/foundation/notifier.h"
#include "fdk/foundation/text_scan.h"
#include "fdk/foundation/type_mapping.h"
#include "vb/text.h"

namespace fdk {
namespace {

// The pointer is tested first, so a null connection counts as not open and State is not asked of
// it.
bool IsOpen(const std::shared_ptr<ado::Connection>& connection) {
  return connection && connection->State() == ado::adStateOpen;
}

// Null and Empty both become an empty string before CStr is reached, so callers can treat an empty
// result as a row without a name.
std::string TrimmedText(ado::Recordset& rowset, const char* column) {
  const vb::Variant& value = rowset.Fields(vb::Variant(column)).Value();
  return value.isNull() || value.isEmpty() ? std::string() : TrimSpaces(vb::CStr(value));
}

// Names of the tables rowset of one type, in the provider's order.
std::shared_ptr<vb::Collection> NamesOfType(ado::Connection& connection, const vb::Variant& catalog, const char* type) {
  // The four restrictions are catalog, schema, name and type; an Empty one leaves that column
  // unrestricted.
  std::shared_ptr<ado::Recordset> rowset =
      connection.OpenSchema(ado::adSchemaTables, {catalog, vb::Variant(), vb::Variant(), vb::Variant(type)});
  auto list = std::make_shared<vb::Collection>();
  // MoveFirst raises an error in ADO on a recordset without records, so it is called just when
  // there are some.
  if (rowset->RecordCount() > 0) rowset->MoveFirst();
  for (; !rowset->Eof(); rowset->MoveNext()) {
    std::string name = TrimmedText(*rowset, "TABLE_NAME");
    if (!name.empty()) list->Add(vb::Variant(name));
  }
  rowset->Close();
  return list;
}

}  // namespace

bool DbAlias::UsesCatalogRestriction() {
  // The answer is worked out on the first call and kept, so that call must come after dbmsName_ is
  // filled. The comparison is case-sensitive: MICROSOFT SQL SERVER gives false.
  if (!catalogChecked_) {
    // Only the engine spells the name this way; the ADO path upper-cases it.
    usesCatalog_ = dbmsName_ == "Microsoft SQL Server";
    catalogChecked_ = true;
  }
  return usesCatalog_;
}

bool DbAlias::UsesSchemaRestriction() {
  if (!schemaChecked_) {
    usesSchema_ = false;
    schemaChecked_ = true;
  }
  return usesSchema_;
}

// An Empty Variant tells OpenSchema not to filter by catalog; otherwise the rowset is held to the
// connection's current database.
vb::Variant DbAlias::CatalogRestriction() {
  if (!UsesCatalogRestriction()) return vb::Variant();
  return vb::Variant(GetDbProperty("Current Catalog"));
}

std::string DbAlias::FileDbPath() const {
  if (dbType_ == "Text" || dbType_ == "Text;FMT=Fixed") return database_ + "/*.txt";
  if (dbType_ == "dBase 5.0") return database_ + "/*.dbf";
  return database_;
}

// The product name is matched anywhere in dbmsName_, so DB2/NT counts as DB2 and orders is asked
// as ORDERS. While dbmsName_ is still empty the name comes back unchanged, which is why callers
// connect first.
std::string DbAlias::CatalogTableName(const std::string& tableName) {
  std::string dbms = vb::Upper(dbmsName_);
  if (dbms.find("DB2") != std::string::npos || dbms.find("ORACLE") != std::string::npos) return vb::Upper(tableName);
  return tableName;
}

// The file test applies just to an alias with a database path and no DSN; an alias with a DSN is
// judged by its DBMS name alone.
bool DbAlias::IsSqliteTarget() {
  if (vb::Upper(dbmsName_).find("SQLITE") != std::string::npos) return true;
  return dsn_.empty() && !database_.empty() && drivermap::IsSqliteFile(TrimSpaces(database_));
}

// There are three outcomes: hasCatalog false with null for the types listed here, a dBase
// connection that callers must test for null, or the alias's own connection, where a missing one
// raises kNoConnection.
std::shared_ptr<ado::Connection> DbAlias::IndexConnection(bool& hasCatalog) {
  hasCatalog = !(dbType_ == "HTML" || dbType_ == "Text" || dbType_ == "Text;FMT=Fixed" || dbType_ == "Excel 5.0");
  if (!hasCatalog) return nullptr;
  if (dbType_ == "dBase 5.0") return DbaseConnection();
  std::shared_ptr<ado::Connection> connection = GetConnection();
  if (!connection) RaiseLibError(liberr::kNoConnection, name_);
  return connection;
}

// Reads the types once and hands the same recordset to each caller, so callers share its cursor
// position. Refresh does not clear it.
std::shared_ptr<ado::Recordset> DbAlias::getDataTypes() {
  if (!providerTypes_) {
    std::shared_ptr<ado::Connection> connection = GetConnection();
    if (!connection) RaiseLibError(liberr::kNoConnection, name_);
    // The SQLite3 driver calls TEXT a long type and keeps no sizes; our own
    // list declares short text as VARCHAR(n), as the application database does.
    providerTypes_ = IsSqliteTarget() ? SqliteProviderTypes() : connection->OpenSchema(ado::adSchemaProviderTypes);
  }
  return providerTypes_;
}

std::shared_ptr<vb::Collection> DbAlias::GetTables() {
  // ReadTables fetches the connection itself, so a repeated run starts from GetConnection again
  // instead of holding on to an earlier pointer.
  return AskedAgainIfLost([&] { return ReadTables(); });
}

// Returns null when there is no connection, which callers must tell apart from an empty list.
std::shared_ptr<vb::Collection> DbAlias::ReadTables() {
  if (!IsOdbcDbType(dbType_)) {
    // The path is upper-cased for the test, so books.mdb goes on to the schema rowset, while a
    // Text alias goes to the file lister with its *.txt pattern.
    std::string path = FileDbPath();
    // Access files, SQLite files among them, list through their connection.
    if (vb::Upper(path).find(".MDB") == std::string::npos && dbType_ != "Access") return ListFileDbTables(path);
  }
  std::shared_ptr<ado::Connection> connection = GetConnection();
  if (!connection) return nullptr;
  std::shared_ptr<ado::Recordset> rowset = connection->OpenSchema(
      ado::adSchemaTables, {CatalogRestriction(), vb::Variant(), vb::Variant(), vb::Variant("TABLE")});
  const bool oracle = DBMSToDbType(dbmsName_) == "ORA";
  // The owner is upper-cased because the schema is too at the comparison below, so scott and SCOTT
  // match.
  const std::string owner = oracle ? vb::Upper(uid_) : std::string();
  // Sorting by schema first keeps each Oracle owner's tables together; elsewhere the name alone
  // decides the order.
  rowset->SetSort(oracle ? "TABLE_SCHEMA, TABLE_NAME" : "TABLE_NAME");
  const bool caseSensitive = IsOdbcDbType(dbType_);
  auto list = std::make_shared<vb::Collection>();
  if (rowset->RecordCount() > 0) rowset->MoveFirst();
  for (; !rowset->Eof(); rowset->MoveNext()) {
    std::string name = TrimmedText(*rowset, "TABLE_NAME");
    if (oracle) {
      const vb::Variant& schema = rowset->Fields(vb::Variant("TABLE_SCHEMA")).Value();
      std::string schemaText = schema.isNull() || schema.isEmpty() ? std::string() : vb::CStr(schema);
      // With uid_ scott, table EMP of schema SCOTT stays EMP, while EMP of schema HR is listed as
      // HR.EMP, so equal names of two owners do not drop out as duplicates.
      if (vb::Upper(schemaText) != owner) name = schemaText + "." + name;
    }
    if (!name.empty() && !InGroup(name, *list, caseSensitive)) list->Add(vb::Variant(name));
  }
  rowset->Close();
  return list;
}

std::shared_ptr<vb::Collection> DbAlias::GetViews() {
  return AskedAgainIfLost([&] {
    std::shared_ptr<ado::Connection> connection = GetConnection();
    // A file alias keeps a connection object that never opens: it has no views.
    if (!IsOpen(connection)) return std::make_shared<vb::Collection>();
    return NamesOfType(*connection, CatalogRestriction(), "VIEW");
  });
}

// As with views, a connection that is not open gives an empty collection, whereas ReadTables gives
// null without a connection.
std::shared_ptr<vb::Collection> DbAlias::GetSynonyms() {
  return AskedAgainIfLost([&] {
    std::shared_ptr<ado::Connection> connection = GetConnection();
    if (!IsOpen(connection)) return std::make_shared<vb::Collection>();
    return NamesOfType(*connection, CatalogRestriction(), "SYNONYM");
  });
}

void DbAlias::Refresh() {
  // The old lists are dropped before the first query, so a failure part way leaves null for the
  // lists not yet read, not stale ones.
  tableList_.reset();
  viewList_.reset();
  synonymList_.reset();
  tableList_ = GetTables();
  viewList_ = GetViews();
  synonymList_ = GetSynonyms();
}

std::shared_ptr<ado::Recordset> DbAlias::GetColumns(const std::string& tableName, const std::string& databaseName) {
  return AskedAgainIfLost([&] {
    std::shared_ptr<ado::Connection> connection = GetConnection();
    if (!connection) RaiseLibError(liberr::kNoConnection, name_);
    // After the connection opened, so the DBMS name is known.
    std::string table = CatalogTableName(tableName);
    return GetColumnsRowset(*connection, table, databaseName);
  });
}

std::shared_ptr<vb::Collection> DbAlias::GetPrimarykey(const std::string& tableName, const std::string& databaseName) {
  std::shared_ptr<ado::Connection> connection = GetConnection();
  if (!connection) RaiseLibError(liberr::kNoConnection, name_);
  // After the connection opened, so the DBMS name is known.
  std::string table = CatalogTableName(tableName);
  return GetPrimaryKeyColumns(*connection, table, databaseName);
}

bool DbAlias::TableExist(const std::string& tableName) {
  return AskedAgainIfLost([&] { return TableExists(tableName); });
}

bool DbAlias::TableExists(const std::string& tableName) {
  std::shared_ptr<ado::Connection> connection = GetConnection();
  if (!connection) RaiseLibError(liberr::kNoConnection, name_);
  const vb::Variant catalog = CatalogRestriction();
  // Databases fold unquoted names to upper case (DB2, Oracle) or to lower
  // case (PostgreSQL), and the catalog answers in the stored case: ask for
  // the upper-cased name, then as given, then lower-cased; a schema-qualified
  // name that names no table as a whole is asked as schema and table.
  std::vector<std::pair<std::optional<std::string>, std::string>> lookups;
  // Skips a pair that is already in the list, so no lookup is sent twice: ORDERS needs two
  // queries, ORDERS and orders, where Orders needs three.
  auto add = [&](std::optional<std::string> schema, std::string name) {
    for (const auto& known : lookups)
      if (known.first == schema && known.second == name) return;
    lookups.emplace_back(std::move(schema), std::move(name));
  };
  add(std::nullopt, vb::Upper(tableName));
  add(std::nullopt, tableName);
  add(std::nullopt, vb::Lower(tableName));
  // For dbo.Orders this adds DBO and ORDERS, dbo and Orders, then dbo and orders after the three
  // whole-name lookups, six in the worst case.
  if (tableName.find('.') != std::string::npos) {
    TableNameParts parts = SplitTableName(tableName);
    add(vb::Upper(*parts.schema), vb::Upper(parts.table));
    add(parts.schema, parts.table);
    add(vb::Lower(*parts.schema), vb::Lower(parts.table));
  }
  for (const auto& [schema, name] : lookups) {
    // The type stays unrestricted, so a view or synonym of that name counts as existing too,
    // unlike in ReadTables.
    std::shared_ptr<ado::Recordset> rowset = connection->OpenSchema(
        ado::adSchemaTables,
        {catalog, schema ? vb::Variant(*schema) : vb::Variant(), vb::Variant(name), vb::Variant()});
    // The count is taken before Close, as a closed recordset can no longer give it.
    const int32_t count = rowset->RecordCount();
    rowset->Close();
    if (count == 0) continue;
    // Several matches, such as the same name in two schemas, still count as found; a warning is
    // sent and the remaining spellings are not tried.
    if (count != 1) CurrentNotifier().Notify("Warning: more than one tables have this name", "");
    return true;
  }
  return false;
}

std::shared_ptr<vb::Collection> DbAlias::GetTableIndexes(const std::string& tableName,
                                                         const std::string& databaseName) {
  bool hasCatalog = false;
  std::shared_ptr<ado::Connection> connection = IndexConnection(hasCatalog);
  // The name is folded after IndexConnection, because the DBMS name is known once the connection
  // has opened.
  std::string table = CatalogTableName(tableName);
  // A type without an index catalog gives an empty list, while a dBase alias without a connection
  // gives null.
  if (!hasCatalog) return std::make_shared<vb::Collection>();
  if (!connection) return nullptr;
  return ListTableIndexes(*connection, table, databaseName);
}

std::shared_ptr<vb::Collection> DbAlias::GetIndexColumns(const std::string& tableName, const std::string& idx,
                                                         const std::string& databaseName) {
  bool hasCatalog = false;
  std::shared_ptr<ado::Connection> connection = IndexConnection(hasCatalog);
  std::string table = CatalogTableName(tableName);
  // Null covers both cases here: a type without an index catalog and a dBase alias without a
  // connection.
  if (!connection) return nullptr;
  return ListIndexColumns(*connection, table, idx, databaseName);
}

std::shared_ptr<ado::Recordset> DbAlias::GetIndexRst(const std::string& tableName) {
  bool hasCatalog = false;
  std::shared_ptr<ado::Connection> connection = IndexConnection(hasCatalog);
  std::string table = CatalogTableName(tableName);
  if (!connection) return nullptr;
  return GetIndexesRowset(*connection, table, "");
}

}  // namespace fdk
