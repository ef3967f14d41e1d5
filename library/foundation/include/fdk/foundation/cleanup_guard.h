#pragma once
// CleanupGuard: runs a clean-up when its scope ends, either on every exit or
// only when an exception leaves the scope (the error then goes on to the
// caller unchanged). A clean-up that fails is ignored, so it never hides
// the error under way.
//
//   CleanupGuard rollback(CleanupWhen::OnFailure, [&] { connection->RollbackTrans(); });

#include <exception>
#include <utility>

namespace fdk {

enum class CleanupWhen { OnExit, OnFailure };

template <typename Cleanup>
class CleanupGuard {
 public:
  CleanupGuard(CleanupWhen when, Cleanup cleanup) : when_(when), cleanup_(std::move(cleanup)) {}
  ~CleanupGuard() {
    if (when_ == CleanupWhen::OnFailure && std::uncaught_exceptions() == exceptionsAtStart_) return;
    try {
      cleanup_();
    } catch (...) {}
  }
  CleanupGuard(const CleanupGuard&) = delete;
  CleanupGuard& operator=(const CleanupGuard&) = delete;

 private:
  CleanupWhen when_;
  Cleanup cleanup_;
  int exceptionsAtStart_ = std::uncaught_exceptions();
};

}  // namespace fdk
