#pragma once
// The dialogs' runs go through here: one place that reaches the
// data-service runs and holds the program's busy flag for a run.

#include <cstdint>
#include <memory>
#include <string>

#include "vb/variant.h"

namespace ferrydesk::jobruns {

// Holds TheProgram().FdkIsBusy for its life when it was free.
class RunGuard {
 public:
  RunGuard();
  ~RunGuard();
  RunGuard(const RunGuard&) = delete;
  RunGuard& operator=(const RunGuard&) = delete;
  bool Held() const { return held_; }

 private:
  bool held_ = false;
};

// Runs one data-service kind ("COMPARE_DATA", "TRANSFER_DATA",
// "RELOCATE_DATA", "DELETE_DATA") and answers the failure's description,
// empty when it ran.
std::string RunDataService(const std::string& kind, const std::string& source, const std::string& target, int32_t bits,
                           const std::string& logFile, const std::shared_ptr<vb::Object>& box);

}  // namespace ferrydesk::jobruns
