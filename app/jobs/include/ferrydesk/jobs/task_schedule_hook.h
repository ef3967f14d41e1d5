#pragma once
// How the task dialog tells the main window's schedule that it added,
// changed or removed a task. FormMain installs itself while it exists;
// without a main window nothing is scheduled.

#include <string>

#include "vb/variant.h"

namespace ferrydesk {

class TaskScheduleHook {
 public:
  virtual ~TaskScheduleHook() = default;
  // After the task of `jname` at `dt` was added or changed (Deleted false)
  // or removed (true).
  virtual void UpdateTaskRunTime(const std::string& jname, vb::Date dt, bool Deleted) = 0;
};

// The installed schedule, null while there is none.
TaskScheduleHook* TheTaskSchedule();
// Installs one (null removes it); returns the previous one.
TaskScheduleHook* SetTaskSchedule(TaskScheduleHook* schedule);

}  // namespace ferrydesk
