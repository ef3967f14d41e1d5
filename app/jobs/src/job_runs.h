#pragma once
// The data-service dialog's runs go through here to the data-service runs.

#include <cstdint>
#include <memory>
#include <string>

#include "vb/variant.h"

namespace ferrydesk::jobruns {

// Runs one data-service kind ("COMPARE_DATA", "TRANSFER_DATA",
// "RELOCATE_DATA", "DELETE_DATA") and answers the failure's description,
// empty when it ran.
std::string RunDataService(const std::string& kind, const std::string& source, const std::string& target, int32_t bits,
                           const std::string& logFile, const std::shared_ptr<vb::Object>& box);

}  // namespace ferrydesk::jobruns
