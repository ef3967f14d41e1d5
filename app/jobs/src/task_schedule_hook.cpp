/*
 * Keeps one program-wide pointer to the task schedule, null until set; setting returns the former
 * pointer and deletes nothing.
 */
#include "ferrydesk/jobs/task_schedule_hook.h"

#include <utility>

namespace ferrydesk {

namespace {

TaskScheduleHook*& Installed() {
  static TaskScheduleHook* schedule = nullptr;
  return schedule;
}

}  // namespace

TaskScheduleHook* TheTaskSchedule() { return Installed(); }

TaskScheduleHook* SetTaskSchedule(TaskScheduleHook* schedule) { return std::exchange(Installed(), schedule); }

}  // namespace ferrydesk
