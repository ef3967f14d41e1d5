// What the read and write paths call of work that is not built yet.

#include "fdk/facade/db_ferry.h"
#include "not_yet_built.h"

namespace fdk {

// Table creation from a query is built with CreateTableAs; its definition
// replaces this one, and until then route 10 says what is missing.
__attribute__((weak)) int32_t DbFerry::CreateTableFromQuery(const std::string&, const std::string&) {
  NotYetBuilt("CreateTableFromQuery");
}

}  // namespace fdk
