// Data services and validation of the synchronization engine; those not
// built yet say so.

#include "fdk/facade/db_ferry.h"
#include "fdk/sync/validation.h"
#include "fdk/sync/validation2.h"
#include "not_yet_built.h"

namespace fdk {

void DbFerry::TransferData(std::string, std::string, int32_t&, int32_t&, int32_t&, int32_t&) {
  NotYetBuilt("TransferData");
}
void DbFerry::RelocateData(std::string, std::string, int32_t&, int32_t&, int32_t&) { NotYetBuilt("RelocateData"); }
CollectionPtr DbFerry::CompareData(std::string, std::string) { NotYetBuilt("CompareData"); }
int16_t DbFerry::ClearData(std::string, std::string, int32_t&) { NotYetBuilt("ClearData"); }
RecordsetPtr DbFerry::Validate(std::string TableOrQuery, std::string& keyFields, std::vector<std::string>& rules,
                               std::vector<std::string>& errMessages, std::string& logMessage) {
  return ValidateTable(*this, std::move(TableOrQuery), keyFields, rules, errMessages, logMessage);
}
RecordsetPtr DbFerry::Validate2(std::string& tableName, std::string& keyFields, std::vector<std::string>& rules,
                                std::string& errLogBuffer) {
  return ValidateTable2(*this, tableName, keyFields, rules, errLogBuffer);
}
void DbFerry::TestNewRoutine() { NotYetBuilt("TestNewRoutine"); }

}  // namespace fdk
