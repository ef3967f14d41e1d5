#pragma once
// A script failure: raised, it ends every script above it and fails the
// task's job with its description.

#include <string>

#include "vb/errors.h"

namespace ferrydesk::ProcessBatch {

[[noreturn]] inline void ScriptFails(const std::string& description) {
  vb::Raise(vb::kErrInvalidCall, "ProcessBatch", description);
}

}  // namespace ferrydesk::ProcessBatch
