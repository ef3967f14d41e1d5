// Members kept for old callers that do nothing: no argument, field or
// database is touched.

#include "fdk/facade/db_ferry.h"

namespace fdk {

void DbFerry::PrepareQuery(const std::string&) {}
void DbFerry::SetQueryParameter(const std::string&, int16_t, int16_t, const vb::Variant&) {}
CollectionPtr DbFerry::ExecuteQuery(const std::string&) { return nullptr; }
void DbFerry::CloseQuery(const std::string&) {}
void DbFerry::BeginTran() {}
void DbFerry::CommitTran() {}
void DbFerry::RollbackTran() {}
void DbFerry::ExcludeFromTran(const std::string&) {}
bool DbFerry::HasTable(std::string) { return false; }
std::string DbFerry::VariantToString(const vb::Variant&) { return {}; }
void DbFerry::SetDebug(bool) {}

}  // namespace fdk
