// Table-level members: a table's columns and primary key, dropping and
// emptying a table.

#include "ado/connection.h"
#include "ado/recordset.h"
#include "ado/types.h"
#include "fdk/facade/alias_record.h"
#include "fdk/facade/db_ferry.h"
#include "fdk/foundation/db_alias.h"
#include "fdk/foundation/errors.h"
#include "fdk/foundation/recordset_copy.h"
#include "fdk/foundation/text_scan.h"
#include "vb/text.h"

namespace fdk {

namespace {

// A file database other than an Access file (text folders, spreadsheets,
// dBase, HTML): no catalog of its own, so its columns are learned through
// the application database. SQLite files stand where Access files stand
// and answer their own catalog.
bool IsNonAccessFileAlias(DbAlias& alias) { return alias.DSN().empty() && !vb::SameName(alias.DbType(), "Access"); }

std::string TableAfterAlias(const std::string& tblname) {
  size_t at = tblname.find("].");
  return TrimSpaces(at == std::string::npos ? tblname : tblname.substr(at + 2));
}

}  // namespace

bool DbFerry::TableIsPresent(const std::string& tableName) {
  try {
    RecordsetPtr rs = SQLRead("select count(*) from " + tableName);
    CloseAndReleaseRecordset(rs);
    return true;
  } catch (...) {
    return false;
  }
}

RecordsetPtr DbFerry::GetTableColumns(const std::string& tblname) {
  std::shared_ptr<DbAlias> alias = FindAlias(AliasOfName(tblname));
  if (!IsNonAccessFileAlias(*alias)) return alias->GetColumns(TableAfterAlias(tblname));

  RecordsetPtr probe = SQLRead("SELECT * from " + tblname + " WHERE 1=2");
  if (!probe) return nullptr;
  const std::string work = NewTempTableName();
  std::string message;
  bool saved = SaveRecordsetToTable(probe, "[" + std::string(kDefaultAliasName) + "]." + work, message);
  CloseAndReleaseRecordset(probe);
  if (!saved) return nullptr;
  RecordsetPtr schema;
  try {
    schema = GetAppConnection()->OpenSchema(ado::adSchemaColumns, {vb::Variant(), vb::Variant(), vb::Variant(work)});
    RecordsetPtr columns = CopyRecordset(*schema);
    CloseAndReleaseRecordset(schema);
    SQLWrite("drop table [" + std::string(kDefaultAliasName) + "]." + work);
    return columns;
  } catch (...) {
    try {
      CloseAndReleaseRecordset(schema);
    } catch (...) {}
    ReRaiseError();
  }
}

CollectionPtr DbFerry::GetTablePrimaryKey(const std::string& tblname) {
  std::shared_ptr<DbAlias> alias = FindAlias(AliasOfName(tblname));
  if (IsNonAccessFileAlias(*alias)) return nullptr;
  return alias->GetPrimarykey(TableAfterAlias(tblname));
}

bool DbFerry::DropTable(std::string tableName) {
  if (!TableIsPresent(tableName)) return false;
  SQLWrite("drop table " + tableName);
  return true;
}

bool DbFerry::DeleteTable(std::string tableName) {
  if (!TableIsPresent(tableName)) return false;
  SQLWrite("delete from " + tableName);
  return true;
}

}  // namespace fdk
