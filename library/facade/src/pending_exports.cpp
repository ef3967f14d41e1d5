// Table creation from a query: not built yet.

#include "fdk/facade/db_ferry.h"
#include "not_yet_built.h"

namespace fdk {

void DbFerry::CreateTableAs(std::string, std::string&, vb::Variant*) { NotYetBuilt("CreateTableAs"); }

}  // namespace fdk
