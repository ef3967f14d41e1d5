#pragma once
// A table's indexes read through its alias into index definitions.

#include <memory>
#include <string>

#include "ferrydesk/foundation/index_def.h"

namespace ferrydesk {

// Null when the alias gives no index rows. Errors are raised again.
std::shared_ptr<Index_Collection> LoadTableIndexes(const std::string& aliasName, const std::string& tableName);

}  // namespace ferrydesk
