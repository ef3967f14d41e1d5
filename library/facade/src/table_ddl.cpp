// The CREATE TABLE text for the fields of a recordset, shared by table
// creation from a query and by saving a recordset into a table.

#include "ado/recordset.h"
#include "fdk/facade/db_ferry.h"
#include "fdk/foundation/key_catalog.h"
#include "fdk/foundation/text_scan.h"
#include "fdk/foundation/type_mapping.h"

namespace fdk {

std::string DbFerry::CreateTableFromFields(ado::Recordset& recordset, ado::Recordset& typeRecordset,
                                           const std::string& tableName, const std::vector<int16_t>* flags,
                                           const std::string& quote) {
  std::string columns;
  size_t index = 0;
  for (const auto& field : recordset.Fields()) {
    // Names come from result columns, text headers and worksheets: quoted
    // where needed, nothing they hold can leave the column's name.
    std::string column = QuoteNewName(field->Name(), quote) + " " +
                         MapColumnType(typeRecordset, field->Type(), field->DefinedSize(), field->NumericScale(),
                                       field->Precision(), field->Attributes());
    bool notNull =
        flags ? (index < flags->size() && (*flags)[index] == 1) : (field->Attributes() & ado::adFldIsNullable) == 0;
    if (notNull) column += " NOT NULL ";
    AppendListItem(columns, column, ", ");
    ++index;
  }
  return "Create Table " + tableName + " (" + columns + ")";
}

}  // namespace fdk
