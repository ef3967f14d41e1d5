// Table creation from a query and binary columns: not built yet.

#include "fdk/facade/db_ferry.h"
#include "not_yet_built.h"

namespace fdk {

void DbFerry::CreateTableAs(std::string, std::string&, vb::Variant*) { NotYetBuilt("CreateTableAs"); }
RecordsetPtr DbFerry::SQLReadBlob(const std::string&) { NotYetBuilt("SQLReadBlob"); }
int32_t DbFerry::SQLWriteBlob(const std::string&) { NotYetBuilt("SQLWriteBlob"); }
CollectionPtr DbFerry::SQLExecuteBlob(const std::string&) { NotYetBuilt("SQLExecuteBlob"); }
bool DbFerry::BlobToFile(const std::string&, const std::string&) { NotYetBuilt("BlobToFile"); }
bool DbFerry::FileToBlob(const std::string&, const std::string&) { NotYetBuilt("FileToBlob"); }

}  // namespace fdk
