// Members whose workers are not part of this library build yet. Each says
// so with library error 23 and its name rather than answering empty.

#include "fdk/facade/db_ferry.h"
#include "fdk/foundation/errors.h"

namespace fdk {

namespace {
constexpr int kInternalError = 23;
[[noreturn]] void NotYetBuilt(std::string_view member) { RaiseLibError(kInternalError, member); }
}  // namespace

void DbFerry::CreateTableAs(std::string, std::string&, vb::Variant*) { NotYetBuilt("CreateTableAs"); }
void DbFerry::TransferData(std::string, std::string, int32_t&, int32_t&, int32_t&, int32_t&) {
  NotYetBuilt("TransferData");
}
void DbFerry::RelocateData(std::string, std::string, int32_t&, int32_t&, int32_t&) { NotYetBuilt("RelocateData"); }
CollectionPtr DbFerry::CompareData(std::string, std::string) { NotYetBuilt("CompareData"); }
int16_t DbFerry::ClearData(std::string, std::string, int32_t&) { NotYetBuilt("ClearData"); }
RecordsetPtr DbFerry::SQLRead(const std::string&) { NotYetBuilt("SQLRead"); }
RecordsetPtr DbFerry::SQLReadTop(const std::string&, int32_t) { NotYetBuilt("SQLReadTop"); }
int32_t DbFerry::SQLWrite(const std::string&) { NotYetBuilt("SQLWrite"); }
CollectionPtr DbFerry::SQLExecute(const std::string&) { NotYetBuilt("SQLExecute"); }
RecordsetPtr DbFerry::SQLReadBlob(const std::string&) { NotYetBuilt("SQLReadBlob"); }
int32_t DbFerry::SQLWriteBlob(const std::string&) { NotYetBuilt("SQLWriteBlob"); }
CollectionPtr DbFerry::SQLExecuteBlob(const std::string&) { NotYetBuilt("SQLExecuteBlob"); }
bool DbFerry::BlobToFile(const std::string&, const std::string&) { NotYetBuilt("BlobToFile"); }
bool DbFerry::FileToBlob(const std::string&, const std::string&) { NotYetBuilt("FileToBlob"); }
bool DbFerry::SaveRecordsetToFile(RecordsetPtr&, std::string, const std::string&) {
  NotYetBuilt("SaveRecordsetToFile");
}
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
RecordsetPtr DbFerry::Validate(std::string, std::string&, std::vector<std::string>&, std::vector<std::string>&,
                               std::string&) {
  NotYetBuilt("Validate");
}
RecordsetPtr DbFerry::Validate2(std::string&, std::string&, std::vector<std::string>&, std::string&) {
  NotYetBuilt("Validate2");
}
void DbFerry::TestNewRoutine() { NotYetBuilt("TestNewRoutine"); }
vb::Variant DbFerry::SQLReadOne(const std::string&) { NotYetBuilt("SQLReadOne"); }

}  // namespace fdk
