// Data services, validation and the templates' self-test of the
// synchronization engine.

#include "fdk/facade/alias_record.h"
#include "fdk/facade/db_ferry.h"
#include "fdk/foundation/db_alias.h"
#include "fdk/sync/data_services.h"
#include "fdk/sync/udf_validation.h"
#include "fdk/sync/validation.h"

namespace fdk {

// Skips a text without an alias and an alias that is not registered, so neither raises an error
// here; the routine called next deals with such names.
void DbFerry::ReopenEndedSessionsOf(std::initializer_list<std::string_view> tableTexts) const {
  for (std::string_view text : tableTexts) {
    const std::string name = AliasOfName(text);
    if (name.empty() || !aliases_->Contains(name)) continue;
    FindAlias(name)->ReopenEndedSessions();
  }
}

void DbFerry::TransferData(std::string source, std::string target, int32_t& TaskType, int32_t& rowsUpdated,
                           int32_t& rowsInserted, int32_t& rowsDeleted) {
  // The sessions are reopened before the strings are moved, because the list holds only views of
  // them.
  ReopenEndedSessionsOf({source, target});
  TransferRows(*this, std::move(source), std::move(target), TaskType, rowsUpdated, rowsInserted, rowsDeleted);
}
// Takes the same path as TransferData, with the task type fixed at 4 instead of supplied by the
// caller.
void DbFerry::RelocateData(std::string source, std::string target, int32_t& rowsUpdated, int32_t& rowsInserted,
                           int32_t& rowsDeleted) {
  ReopenEndedSessionsOf({source, target});
  TransferRows(*this, std::move(source), std::move(target), 4, rowsUpdated, rowsInserted, rowsDeleted);
}
// Both sides are reopened first, as the comparison involves source and target.
CollectionPtr DbFerry::CompareData(std::string source, std::string target) {
  ReopenEndedSessionsOf({source, target});
  return CompareRows(*this, std::move(source), std::move(target));
}
// The outcome of ClearRows is converted by ClearDataResult into the 16-bit value returned.
int16_t DbFerry::ClearData(std::string source, std::string target, int32_t& TaskType) {
  ReopenEndedSessionsOf({source, target});
  return ClearDataResult(ClearRows(*this, std::move(source), std::move(target), TaskType));
}
// The table text is this method's own copy and can be moved on; keys, rules and messages are
// passed through as the caller's variables.
RecordsetPtr DbFerry::Validate(std::string TableOrQuery, std::string& keyFields, std::vector<std::string>& rules,
                               std::vector<std::string>& errMessages, std::string& logMessage) {
  ReopenEndedSessionsOf({TableOrQuery});
  return ValidateTable(*this, std::move(TableOrQuery), keyFields, rules, errMessages, logMessage);
}
// Unlike Validate, the table name is also the caller's variable, so it is passed on without a
// move.
RecordsetPtr DbFerry::Validate2(std::string& tableName, std::string& keyFields, std::vector<std::string>& rules,
                                std::string& errLogBuffer) {
  ReopenEndedSessionsOf({tableName});
  return ValidateTable2(*this, tableName, keyFields, rules, errLogBuffer);
}
void DbFerry::TestNewRoutine() { TestTemplates(*this); }

}  // namespace fdk
