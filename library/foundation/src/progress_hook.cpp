#include "fdk/foundation/progress_hook.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "vorx.h"

namespace fdk {

namespace {

std::vector<ProgressCallback>& RowCallbacks() {
  static std::vector<ProgressCallback> callbacks;
  return callbacks;
}

void Notify(int64_t count, int32_t phase) {
  const auto shown = static_cast<int32_t>(std::min<int64_t>(count, std::numeric_limits<int32_t>::max()));
  // A copy: a callback may unadvise itself.
  const std::vector<ProgressCallback> callbacks = RowCallbacks();
  for (ProgressCallback callback : callbacks) callback(shown, phase);
}

}  // namespace

bool AdviseProgress(ProgressCallback callback) {
  if (!callback || ::VorxAdvise(callback) != 0) return false;
  RowCallbacks().push_back(callback);
  return true;
}

void UnadviseProgress(ProgressCallback callback) {
  ::VorxUnadvise(callback);
  auto& callbacks = RowCallbacks();
  callbacks.erase(std::remove(callbacks.begin(), callbacks.end(), callback), callbacks.end());
}

RowProgress::RowProgress(int64_t total) : total_(total > kRowsPerReport ? total : 0) {
  if (total_ == 0) return;
  step_ = std::max<int64_t>(total_ / 20, 1);
  next_ = step_;
  Notify(total_, 1);
}

void RowProgress::Moved(int64_t rows) {
  if (total_ == 0 || rows % kRowsPerReport != 0 || rows < next_) return;
  next_ = rows + step_;
  Notify(rows, 2);
}

void RowProgress::Finish(int64_t rows) {
  if (total_ == 0) return;
  Notify(rows, 2);
  Notify(rows, 3);
}

}  // namespace fdk
