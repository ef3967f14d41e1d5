#pragma once
// The job-type table: the codes a saved job's type is stored under.

#include <array>
#include <cstdint>
#include <string>

namespace ferrydesk {

// Positions 0 to 7; empty texts until InitJobTypeNames.
void InitJobTypeNames();
const std::array<std::string, 8>& ActionCodes();
// One entry; a position outside 0 to 7 raises 9.
const std::string& ActionCode(int32_t position);

}  // namespace ferrydesk
