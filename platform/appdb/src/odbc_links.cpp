// Idle ODBC link connections, by connection text.

#include "odbc_links.h"

#include <algorithm>

namespace appdb {

namespace {

// Keeps idle ODBC connections under their connection text: Give files one with the time it came
// back, Take hands the newest out, and both first drop those idle for too long, under one lock.
constexpr size_t kIdlePerSource = 4;
constexpr std::chrono::seconds kIdleLife{60};

}  // namespace

// Takes no lock itself, since Take and Give call it while holding mutex_.
void OdbcLinks::DropExpired(std::chrono::steady_clock::time_point now) {
  for (auto it = idle_.begin(); it != idle_.end();) {
    std::erase_if(it->second, [&](const Idle& idle) { return now - idle.since > kIdleLife; });
    it = it->second.empty() ? idle_.erase(it) : std::next(it);
  }
}

std::optional<OdbcLink> OdbcLinks::Take(const std::string& connectText) {
  std::lock_guard<std::mutex> guard(mutex_);
  DropExpired(std::chrono::steady_clock::now());
  auto found = idle_.find(connectText);
  if (found == idle_.end()) return std::nullopt;
  // The most recently used: the likeliest to be alive.
  OdbcLink link = std::move(found->second.back().link);
  found->second.pop_back();
  if (found->second.empty()) idle_.erase(found);
  return link;
}

void OdbcLinks::Give(const std::string& connectText, OdbcLink link) {
  std::lock_guard<std::mutex> guard(mutex_);
  const auto now = std::chrono::steady_clock::now();
  DropExpired(now);
  std::vector<Idle>& idle = idle_[connectText];
  // The front is the oldest, as Give appends: a fifth connection pushes out the first.
  if (idle.size() >= kIdlePerSource) idle.erase(idle.begin());
  idle.push_back({std::move(link), now});
}

}  // namespace appdb
