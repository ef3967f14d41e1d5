#include "ferrydesk/jobs/busy_flag.h"

namespace ferrydesk {

bool ProgramIsBusy() { return TheProgram().FdkIsBusy; }

BusyGuard::BusyGuard(bool& flag) : flag_(flag) {
  if (flag_) return;
  flag_ = true;
  held_ = true;
}

BusyGuard::~BusyGuard() {
  if (held_) flag_ = false;
}

}  // namespace ferrydesk
