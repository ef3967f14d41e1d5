#pragma once
// Rows are counted in 64 bits inside the engine. The C interface gives
// 32-bit counts: a larger count stops at the largest 32-bit value rather
// than wrap into a negative number that reads as an error code.

#include <cstdint>
#include <limits>

namespace vorx {

constexpr int32_t SaturatedCount(int64_t count) {
  if (count > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (count < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(count);
}

}  // namespace vorx
