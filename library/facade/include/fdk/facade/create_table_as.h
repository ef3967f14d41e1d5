#pragma once
// Pieces of table creation from a query that stand on their own.

#include <cstdint>
#include <string>
#include <vector>

#include "ado/recordset.h"

namespace fdk {

// "SELECT <items> <the query from its FROM on>", each select-list item
// without its trailing "AS name" (the rest of the item is kept whole).
std::string SelectListNamesOnly(const std::string& query);

// 1 (NOT NULL) for each probe field that is neither nullable nor may be Null.
std::vector<int16_t> ComputeNullFlags(ado::Recordset& probe);

}  // namespace fdk
