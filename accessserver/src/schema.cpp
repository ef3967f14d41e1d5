// Schema answers: Jet files through the filekinds' Access reader, SQLite
// files through the application-database provider's schema rowsets.

#include "schema.h"

#include <algorithm>
#include <mutex>

#include "ado/connection.h"
#include "ado/recordset.h"
#include "ado/types.h"
#include "appdb/ado_provider.h"
#include "appdb/database.h"
#include "drivermap/drivermap.h"
#include "filekinds/file_database.h"
#include "query_text.h"
#include "vb/errors.h"
#include "vb/text.h"
#include "vb/variant.h"

namespace nimbrel {

namespace {

// One index with its columns in index order. Both kinds of file are read into this form, so the
// answers below need not know where it came from.
struct IndexInfo {
  std::string name;
  std::vector<std::string> columns;
  bool primary = false;
  bool unique = false;
};
// required means that null is not allowed. Jet files give it directly, while for SQLite it is the
// reverse of IS_NULLABLE.
struct FieldInfo {
  std::string name;
  bool required = false;
};
struct TableInfo {
  std::vector<FieldInfo> fields;
  std::vector<IndexInfo> indexes;
};

// The provider is installed once per process, before the first connection is opened. If the
// installation throws, call_once leaves the flag unset and the next call tries again.
std::shared_ptr<ado::Connection> OpenSqlite(const std::string& path) {
  static std::once_flag installed;
  std::call_once(installed, [] { appdb::InstallAdoProvider(); });
  // The path goes into a connection text: one holding ";" would say more.
  if (path.find(';') != std::string::npos)
    throw fdk::Error(kDaoCannotOpen, std::string(kSource), "The database path '" + path + "' holds a ';'.");
  auto connection = ado::Connection::Create();
  connection->Open("Provider=Microsoft.Jet.OLEDB.4.0;Mode=Read;Data Source=" + path);
  return connection;
}

std::string Text(ado::Recordset& rs, const char* name) { return vb::CStr(rs[vb::Variant(name)]); }

TableInfo SqliteTable(const std::string& path, const std::string& table) {
  auto connection = OpenSqlite(path);
  TableInfo info;
  // The restrictions go by position: catalog, schema, table. The empty ones do not restrict; for
  // indexes the table comes fifth.
  const std::vector<vb::Variant> restrict = {vb::Variant(), vb::Variant(), vb::Variant(table)};
  auto columns = connection->OpenSchema(ado::adSchemaColumns, restrict);
  for (; !columns->Eof(); columns->MoveNext())
    info.fields.push_back({Text(*columns, "COLUMN_NAME"), !vb::CBool((*columns)[vb::Variant("IS_NULLABLE")])});
  // The schema rowset is just empty for an unknown table, so having no columns is how a missing
  // table is recognized.
  if (info.fields.empty()) throw fdk::Error(kDaoItemNotFound, "DAO.TableDefs", "Item not found in this collection.");
  auto indexes = connection->OpenSchema(
      ado::adSchemaIndexes, {vb::Variant(), vb::Variant(), vb::Variant(), vb::Variant(), vb::Variant(table)});
  for (; !indexes->Eof(); indexes->MoveNext()) {
    const std::string name = Text(*indexes, "INDEX_NAME");
    // The rowset has one row per index column, so a new index starts when the name changes. Rows
    // PK/A, PK/B, IX/C give PK with A and B, and IX with C. This relies on the rows of one index
    // being adjacent.
    if (info.indexes.empty() || info.indexes.back().name != name) {
      info.indexes.push_back(
          {name, {}, vb::CBool((*indexes)[vb::Variant("PRIMARY_KEY")]), vb::CBool((*indexes)[vb::Variant("UNIQUE")])});
    }
    info.indexes.back().columns.push_back(Text(*indexes, "COLUMN_NAME"));
  }
  connection->Close();
  return info;
}

TableInfo JetTable(const std::string& path, const std::string& table) {
  auto db = filekinds::OpenFileDatabase("Access", path);
  TableInfo info;
  auto reader = db->open(table);
  for (const auto& c : reader->columns()) info.fields.push_back({c.name, c.required});
  for (auto& ix : db->indexes(table)) info.indexes.push_back({ix.name, ix.columns, ix.primary, ix.unique});
  return info;
}

// Chooses the reader by the kind of file. The file is opened and read anew on every call, so an
// answer reflects the file as it is at that moment.
TableInfo ReadTable(const std::string& path, const std::string& table) {
  return drivermap::IsSqliteFile(path) ? SqliteTable(path, table) : JetTable(path, table);
}

std::string JoinColumns(const std::vector<std::string>& columns) {
  std::string out;
  for (const auto& c : columns) out += (out.empty() ? "" : ", ") + c;
  return out;
}

// The collection is asked for the item, and an error is taken to mean that the key is absent.
bool HasKey(const vb::Collection& c, const std::string& key) {
  try {
    c.Item(vb::Variant(key));
    return true;
  } catch (const fdk::Error&) {
    return false;
  }
}

}  // namespace

// Columns of primary and unique indexes come first, then the rest in table order; a column already
// added is not repeated. With fields Name and ID, neither required, and a primary key on ID, the
// result is ID: NOT NULL, then Name: NULL.
CollectionPtr FieldAttributes(const std::string& dbName, const std::string& tableName) {
  const TableInfo info = ReadTable(dbName, tableName);
  auto out = std::make_shared<vb::Collection>();
  // Key fields first, in index order, whatever their own Required setting.
  for (const auto& ix : info.indexes) {
    if (!ix.primary && !ix.unique) continue;
    for (const auto& c : ix.columns)
      if (!HasKey(*out, c)) out->Add(vb::Variant(c + ": NOT NULL"), c);
  }
  for (const auto& f : info.fields)
    if (!HasKey(*out, f.name)) out->Add(vb::Variant(f.name + (f.required ? ": NOT NULL" : ": NULL")), f.name);
  return out;
}

// Describes the columns of a SELECT by running it and reading the result's column list. The query
// really runs, so a slow statement is slow here too.
CollectionPtr StatementFieldAttributes(const std::string& dbName, const std::string& statement) {
  std::unique_ptr<appdb::Database> db;
  if (drivermap::IsSqliteFile(dbName)) {
    appdb::OpenOptions options;
    options.readOnly = true;
    db = appdb::Database::Open(dbName, options);
  } else {
    db = appdb::Database::OpenFiles("Access", dbName);
  }
  const appdb::Result r = db->ReadOnlyQuery(statement);
  auto out = std::make_shared<vb::Collection>();
  // A second field of the same name fails here, as the collection's key does.
  for (const auto& c : r.columns) out->Add(vb::Variant(c.name + (c.nullable ? ": NULL" : ": NOT NULL")), c.name);
  return out;
}

// Gives a text such as PrimaryKey(primary): OrderID, LineNo, or an empty one if the table has no
// primary index.
std::string PrimaryKeyText(const std::string& dbName, const std::string& tableName) {
  // The loop's range is a member of the returned temporary, which keeps the whole TableInfo alive
  // until the loop ends. Getting the indexes through a function that returns a reference would
  // lose that.
  for (const auto& ix : ReadTable(dbName, tableName).indexes)
    if (ix.primary) return ix.name + "(primary): " + JoinColumns(ix.columns);
  return {};
}

CollectionPtr IndexTexts(const std::string& dbName, const std::string& tableName) {
  auto out = std::make_shared<vb::Collection>();
  // Primary is tested before unique, so a primary index that is also unique is marked just as
  // primary. A plain index has no mark, as in ByDate: Ordered.
  for (const auto& ix : ReadTable(dbName, tableName).indexes)
    out->Add(vb::Variant(ix.name +
                         (ix.primary  ? "(primary): "
                          : ix.unique ? "(unique): "
                                      : ": ") +
                         JoinColumns(ix.columns)));
  return out;
}

// A SQLite file answers with its views, a Jet file with its stored queries. The names are added
// without keys, so equal names cannot clash.
CollectionPtr QueryNames(const std::string& dbName) {
  auto out = std::make_shared<vb::Collection>();
  if (drivermap::IsSqliteFile(dbName)) {
    auto connection = OpenSqlite(dbName);
    auto views =
        connection->OpenSchema(ado::adSchemaTables, {vb::Variant(), vb::Variant(), vb::Variant(), vb::Variant("VIEW")});
    for (; !views->Eof(); views->MoveNext()) out->Add(vb::Variant(Text(*views, "TABLE_NAME")));
    return out;
  }
  for (const auto& q : StoredQueries(dbName)) out->Add(vb::Variant(q.name));
  return out;
}

// For SQLite the answer is the stored CREATE VIEW statement, not just its SELECT. For Jet it is
// the query text rebuilt from its rows.
std::string QuerySql(const std::string& dbName, const std::string& queryName) {
  if (drivermap::IsSqliteFile(dbName)) {
    appdb::OpenOptions options;
    options.readOnly = true;
    auto db = appdb::Database::Open(dbName, options);
    // The name is bound as a parameter, so a quote in it cannot break the statement. NOCASE
    // ignores case for ASCII letters alone.
    const appdb::Result r = db->ExecuteSqlite(
        "SELECT sql FROM sqlite_master WHERE type = 'view' AND name = ?1 COLLATE NOCASE", {appdb::Value(queryName)});
    if (r.rows.empty() || !std::holds_alternative<std::string>(r.rows[0][0]))
      throw fdk::Error(kDaoItemNotFound, "DAO.QueryDefs", "Item not found in this collection.");
    return std::get<std::string>(r.rows[0][0]);
  }
  return RebuildQueryText(dbName, queryName);
}

}  // namespace nimbrel
