#pragma once
// The best and the median of repeated runs of one piece of work.

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace bench {

// Seconds of the best and the median of `runs` runs.
struct Timing {
  double best = 0;
  double median = 0;
};

inline Timing Time(int runs, const std::function<void()>& work) {
  std::vector<double> seconds;
  for (int i = 0; i < runs; ++i) {
    auto start = std::chrono::steady_clock::now();
    work();
    seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(seconds.begin(), seconds.end());
  return {seconds.front(), seconds[seconds.size() / 2]};
}

}  // namespace bench
