#pragma once
// The task dialog's rules without its window: the checks of an entry, the
// asking-time rule, and the TASK statements. Every text enters a statement
// with its quotes doubled once; the user id enters as a number.

#include <cstdint>
#include <string>

#include "vb/variant.h"

namespace ferrydesk {

// What the task definition boxes hold, as shown.
struct TaskEntry {
  std::string jobName;
  std::string logFileName;
  std::string status;
  std::string askingText;  // the masked box's display, prompts included
};

// The values of the task last shown.
struct KeptTask {
  std::string jobName;
  std::string logFileName;
  std::string status;
  vb::Date askTime;
  bool hasRunTime = false;
  vb::Date runTime;
  std::string timeUsed;
  // What went wrong in the last run; empty after a clean one.
  std::string notes;
};

// The text between the first "(" and the next ")" of a caption, trimmed.
std::string DateMaskOf(const std::string& caption);

// The first fault of the entry as its message, empty when it is complete
// and its asking time is a date-time of the mask (then in `askTime`).
std::string CheckTaskFields(const TaskEntry& entry, const std::string& mask, vb::Date& askTime);
// Only a WAITING task must lie ahead: its asking time after now.
bool AskTimeAllowed(const std::string& status, vb::Date askTime, vb::Date now);
// True when the entry changes the log file, the status or the asking time.
bool TaskChanged(const KeptTask& kept, const TaskEntry& entry, vb::Date askTime);

std::string TaskListSql(int64_t userId);
std::string ShowTaskSql(int64_t userId, const std::string& jobName);
std::string InsertTaskSql(int64_t userId, const TaskEntry& entry, vb::Date askTime);
std::string UpdateTaskSql(int64_t userId, const std::string& keptName, const TaskEntry& entry, vb::Date askTime);
std::string DeleteTaskSql(int64_t userId, const std::string& jobName);

}  // namespace ferrydesk
