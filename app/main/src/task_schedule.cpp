/*
 * Keeps track of the next task that is due: the earliest waiting TASK row of the current user,
 * held in the Program object as TaskRunTime and Task1Name. ScheduleNextTask reads both from the
 * repository, UpdateTaskRunTime adjusts them when a single job changes and reads again only if it
 * must, and Due compares the time with the clock. The time and the name describe one task, so they
 * have to be set together.
 */
#include "ferrydesk/main/task_schedule.h"

#include "fdk/ferry.h"
#include "ferrydesk/foundation/program.h"
#include "ferrydesk/jobs/process_batch.h"
#include "vb/errors.h"
#include "vb/text.h"

namespace ferrydesk {

// A date's serial counts days, so + 365 puts the run time a year ahead and Due stays false until
// then.
void TaskSchedule::NothingScheduled() {
  TheProgram().TaskRunTime = vb::Date{clock_->Now().serial + 365};
  TheProgram().Task1Name.clear();
}

void TaskSchedule::ScheduleNextTask() {
  Program& program = TheProgram();
  try {
    const std::string& user = program.userID;
    // The id enters the SQL without quotes, so it must be all digits. An empty or other id raises
    // an error that the handler below turns into "nothing scheduled".
    if (user.empty() || user.find_first_not_of("0123456789") != std::string::npos) vb::Raise(vb::kErrTypeMismatch);
    const vb::Variant first = program.Man().SQLReadOne(
        "SELECT MIN(ASK_TIME) AS TIME1  FROM [fdk_default_dbalias].TASK WHERE USER_ID=" + user +
        " AND STATUS='WAITING'");
    // MIN over no rows still returns one row, holding null; that is the case of a user with no
    // waiting task.
    if (first.isNull() || first.isEmpty()) return NothingScheduled();
    // The aggregate comes back as text: no declared type carries it.
    const vb::Date time = vb::CDate(first);
    // The second read finds the row by its time as text, so TimeText has to write a time the way
    // ASK_TIME holds it.
    const vb::Variant name =
        program.Man().SQLReadOne("SELECT JOB_NAME FROM [fdk_default_dbalias].TASK WHERE USER_ID=" + user +
                                 " AND STATUS='WAITING' AND ASK_TIME='" + ProcessBatch::TimeText(time) + "'");
    program.TaskRunTime = time;
    program.Task1Name = name.isNull() || name.isEmpty() ? std::string() : vb::CStr(name);
  } catch (const std::exception&) {
    NothingScheduled();
  }
}

void TaskSchedule::UpdateTaskRunTime(const std::string& jname, vb::Date dt, bool Deleted) {
  Program& program = TheProgram();
  // With the next task at 10:00, a job at 11:00 changes nothing and one at 9:00 takes its place.
  // An equal time goes on, because the deleted job may be the next task itself; then the name
  // decides whether to read again.
  if (program.TaskRunTime.serial < dt.serial) return;
  if (!Deleted) {
    program.TaskRunTime = dt;
    program.Task1Name = jname;
  } else if (vb::SameName(jname, program.Task1Name)) {
    ScheduleNextTask();
  }
}

bool TaskSchedule::Due() const { return clock_->Now().serial >= TheProgram().TaskRunTime.serial; }

}  // namespace ferrydesk
