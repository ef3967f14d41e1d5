#include "ferrydesk/foundation/table_indexes.h"

#include "ado/recordset.h"
#include "fdk/foundation/db_alias.h"
#include "ferrydesk/foundation/program.h"

namespace ferrydesk {

std::shared_ptr<Index_Collection> LoadTableIndexes(const std::string& aliasName, const std::string& tableName) {
  fdk::AliasPtr alias = TheProgram().Man().GetDbAlias(aliasName);
  if (!alias) return nullptr;
  std::shared_ptr<ado::Recordset> rows = alias->GetIndexRst(tableName);
  if (!rows) return nullptr;
  // Closed at the end, on success and on error alike.
  struct Closer {
    std::shared_ptr<ado::Recordset>& rows;
    ~Closer() { CloseIfOpen(rows); }
  } closer{rows};
  if (rows->Bof() && rows->Eof()) return nullptr;
  rows->SetSort("INDEX_NAME, ORDINAL_POSITION");
  rows->MoveFirst();
  auto indexes = std::make_shared<Index_Collection>();
  std::shared_ptr<IndexDef> current;
  auto isTrue = [](const vb::Variant& v) { return !v.isNull() && vb::CBool(v); };
  for (; !rows->Eof(); rows->MoveNext()) {
    const vb::Variant& indexName = (*rows)["INDEX_NAME"];
    if (indexName.isNull()) continue;
    const std::string name = vb::CStr(indexName);
    if (!indexes->Exists(name)) {
      current = std::make_shared<IndexDef>();
      current->Init(name);
      current->isPrimaryKey = isTrue((*rows)["PRIMARY_KEY"]);
      current->isUnique = isTrue((*rows)["UNIQUE"]);
      indexes->Add(current, name);
    }
    const vb::Variant& column = (*rows)["COLUMN_NAME"];
    if (!column.isNull() && current) {
      auto field = std::make_shared<IndexField>();
      field->Init(vb::CStr(column), false);
      const vb::Variant& collation = (*rows)["COLLATION"];
      if (!collation.isNull() && vb::CLng(collation) == 2) field->isDesc = true;
      current->columns.Add(field, vb::CStr(column));
    }
  }
  return indexes;
}

}  // namespace ferrydesk
