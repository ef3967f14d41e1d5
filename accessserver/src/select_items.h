#pragma once
// What the text of a select item tells about its result type.

#include <string_view>
#include <vector>

#include "user_functions.h"

namespace nimbrel {

enum class ItemType { FromValues, Text, Boolean, Long };

// One entry per item of the outer select list, in order; empty when the
// list cannot be matched to result columns (a "*" item, no SELECT).
std::vector<ItemType> SelectItemTypes(std::string_view query, const UserFunctions* functions);

}  // namespace nimbrel
