// 64-bit counts at the 32-bit C boundary, and progress past 2^31 rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "counts.h"
#include "progress.h"
#include "vorx.h"

namespace {

TEST(Counts, SaturateAtTheThirtyTwoBitBoundary) {
  constexpr int64_t kMax = INT32_MAX;
  const std::pair<int64_t, int32_t> cases[] = {
      {0, 0},
      {1, 1},
      {kMax - 1, INT32_MAX - 1},
      {kMax, INT32_MAX},
      {kMax + 1, INT32_MAX},
      {int64_t{1} << 32, INT32_MAX},  // would wrap to 0
      {(int64_t{1} << 32) + 5, INT32_MAX},
      {INT64_MAX, INT32_MAX},
      {-1, -1},
      {INT64_MIN, INT32_MIN},
  };
  for (const auto& [count, expected] : cases) EXPECT_EQ(vorx::SaturatedCount(count), expected) << count;
  static_assert(vorx::SaturatedCount(int64_t{3000000000}) == INT32_MAX);
}

std::vector<std::pair<int32_t, int32_t>> gCalls;
void Record(int32_t count, int32_t phase) { gCalls.emplace_back(count, phase); }

// A transfer of 3,000,000,000 rows: the steps are taken in 64 bits (one call
// per 150,000,000 rows) and the callbacks see counts that stop at INT32_MAX.
TEST(Counts, ProgressPastTwoToTheThirtyOne) {
  gCalls.clear();
  ASSERT_EQ(VorxAdvise(&Record), 0);
  const int64_t total = 3000000000;
  vorx::NotifyProgress(total, 1);
  for (int64_t moved : {int64_t{149999999}, int64_t{150000000}, int64_t{2250000000}, int64_t{2250000001}, total})
    vorx::NotifyProgress(moved, 2);
  vorx::NotifyProgress(total, 3);
  VorxUnadvise(&Record);
  EXPECT_EQ(gCalls, (std::vector<std::pair<int32_t, int32_t>>{
                        {INT32_MAX, 1}, {150000000, 2}, {INT32_MAX, 2}, {INT32_MAX, 2}, {INT32_MAX, 3}}));
}

}  // namespace
