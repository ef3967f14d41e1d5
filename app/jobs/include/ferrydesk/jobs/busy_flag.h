#pragma once
// The program's one busy flag (TheProgram().FdkIsBusy). A task run, and a
// dialog's data-service, validation or copy run, hold it while they use the
// library's single log file, so a second run started meanwhile (a timer
// tick, a second click) returns at once instead of writing into the first
// run's log or closing it under it.

#include "ferrydesk/foundation/program.h"

namespace ferrydesk {

// True while some run holds the flag.
bool ProgramIsBusy();

// Takes the flag for its life when the flag is free; Held() tells whether it
// did. A guard that did not take it leaves the flag alone, so the holder's
// run keeps it.
class BusyGuard {
 public:
  BusyGuard() : BusyGuard(TheProgram().FdkIsBusy) {}
  explicit BusyGuard(bool& flag);
  ~BusyGuard();
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;

  bool Held() const { return held_; }

 private:
  bool& flag_;
  bool held_ = false;
};

}  // namespace ferrydesk
