#pragma once
// The next task's time and job name (TheProgram().TaskRunTime and
// Task1Name), worked out from the user's WAITING tasks and moved on when the
// task dialog adds, changes or removes one.

#include <string>

#include "vb/variant.h"

namespace ferrydesk {

class Clock;

class TaskSchedule {
 public:
  explicit TaskSchedule(Clock& clock) : clock_(&clock) {}
  void SetClock(Clock& clock) { clock_ = &clock; }

  // The earliest WAITING task of the user, also one already overdue (it
  // then fires at the next tick); none, or any error: a year from now.
  void ScheduleNextTask();
  // After the task of `jname` at `dt` was added or changed (Deleted false)
  // or removed (true).
  void UpdateTaskRunTime(const std::string& jname, vb::Date dt, bool Deleted);
  // True once the scheduled time has come.
  bool Due() const;

 private:
  void NothingScheduled();
  Clock* clock_;
};

}  // namespace ferrydesk
