// Read, write and execute paths, key checks, table metadata and saving into tables: not built yet.

#include "fdk/facade/db_ferry.h"
#include "not_yet_built.h"

namespace fdk {

RecordsetPtr DbFerry::SQLRead(const std::string&) { NotYetBuilt("SQLRead"); }
RecordsetPtr DbFerry::SQLReadTop(const std::string&, int32_t) { NotYetBuilt("SQLReadTop"); }
int32_t DbFerry::SQLWrite(const std::string&) { NotYetBuilt("SQLWrite"); }
CollectionPtr DbFerry::SQLExecute(const std::string&) { NotYetBuilt("SQLExecute"); }
bool DbFerry::SaveRecordsetToTable(RecordsetPtr&, std::string, std::string&) { NotYetBuilt("SaveRecordsetToTable"); }
bool DbFerry::CheckUniqueness(std::string, RecordsetPtr&) { NotYetBuilt("CheckUniqueness"); }
bool DbFerry::CheckKeyMapping(const std::string&, RecordsetPtr&, const std::string&, const std::string&,
                              const std::string&, const std::string&, const std::string&) {
  NotYetBuilt("CheckKeyMapping");
}
RecordsetPtr DbFerry::GetTableColumns(const std::string&) { NotYetBuilt("GetTableColumns"); }
CollectionPtr DbFerry::GetTablePrimaryKey(const std::string&) { NotYetBuilt("GetTablePrimaryKey"); }
bool DbFerry::DropTable(std::string) { NotYetBuilt("DropTable"); }
bool DbFerry::DeleteTable(std::string) { NotYetBuilt("DeleteTable"); }
vb::Variant DbFerry::SQLReadOne(const std::string&) { NotYetBuilt("SQLReadOne"); }

}  // namespace fdk

namespace fdk {

// Table creation from a query is built with CreateTableAs; its definition
// replaces this one, and until then route 10 says what is missing.
__attribute__((weak)) int32_t DbFerry::CreateTableFromQuery(const std::string&, const std::string&) {
  NotYetBuilt("CreateTableFromQuery");
}

}  // namespace fdk
