// Placeholders of the alias's catalog members until the catalog reads are
// built (a separate piece of work replaces this file). Each raises the
// library's internal error naming the member.
#include "fdk/foundation/db_alias.h"
#include "fdk/foundation/errors.h"

namespace fdk {
namespace {

[[noreturn]] void NotBuilt(const char* member) {
  RaiseLibError(23, std::string("DbAlias.") + member + " is not available yet");
}

}  // namespace

std::shared_ptr<ado::Recordset> DbAlias::getDataTypes() { NotBuilt("getDataTypes"); }
std::shared_ptr<vb::Collection> DbAlias::GetTables() { NotBuilt("GetTables"); }
std::shared_ptr<vb::Collection> DbAlias::GetViews() { NotBuilt("GetViews"); }
std::shared_ptr<vb::Collection> DbAlias::GetSynonyms() { NotBuilt("GetSynonyms"); }
void DbAlias::Refresh() { NotBuilt("Refresh"); }
std::shared_ptr<ado::Recordset> DbAlias::GetColumns(const std::string&, const std::string&) {
  NotBuilt("GetColumns");
}
std::shared_ptr<vb::Collection> DbAlias::GetPrimarykey(const std::string&, const std::string&) {
  NotBuilt("GetPrimarykey");
}
bool DbAlias::TableExist(const std::string&) { NotBuilt("TableExist"); }
std::shared_ptr<vb::Collection> DbAlias::GetTableIndexes(const std::string&, const std::string&) {
  NotBuilt("GetTableIndexes");
}
std::shared_ptr<vb::Collection> DbAlias::GetIndexColumns(const std::string&, const std::string&,
                                                         const std::string&) {
  NotBuilt("GetIndexColumns");
}
std::shared_ptr<ado::Recordset> DbAlias::GetIndexRst(const std::string&) { NotBuilt("GetIndexRst"); }

}  // namespace fdk
