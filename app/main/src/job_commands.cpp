// The job dialogs opened from the Data Service and Job menus, the copy
// wizard chained, and the user's saved jobs deleted, edited and submitted.

#include <memory>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QToolBar>

#include "fdk/ferry.h"
#include "ferrydesk/copy/copy_database.h"
#include "ferrydesk/copy/copy_wizard.h"
#include "ferrydesk/copy/dlg_copy_db2.h"
#include "ferrydesk/foundation/clipboard.h"
#include "ferrydesk/foundation/common.h"
#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/foundation/program.h"
#include "ferrydesk/jobs/dlg_batch_job.h"
#include "ferrydesk/jobs/dlg_check_key.h"
#include "ferrydesk/jobs/dlg_data_trans.h"
#include "ferrydesk/jobs/dlg_delete_job.h"
#include "ferrydesk/jobs/dlg_get_job_item.h"
#include "ferrydesk/jobs/dlg_task.h"
#include "ferrydesk/jobs/dlg_validation.h"
#include "ferrydesk/main/form_main.h"
#include "frame_owner.h"
#include "job_commands.h"
#include "vb/error.h"
#include "vb/text.h"

namespace ferrydesk {

namespace {

// A new instance of a job dialog, prepared by `init`: shown modeless when
// it may be, else unloaded again. Its errors end the command with a box.
template <class Dialog, class Init>
Dialog* OpenJobDialog(QWidget* owner, Init init) {
  auto dialog = std::make_unique<Dialog>(owner);
  bool ok = false;
  try {
    ok = init(*dialog);
  } catch (const fdk::Error& e) {
    MsgBox(e.description());
  }
  if (!ok) return nullptr;
  dialog->show();
  dialog->raise();
  return dialog.release();
}

// Runs a command; an error it raises ends it with its description.
template <class Command>
void Guarded(Command command) {
  try {
    command();
  } catch (const fdk::Error& e) {
    MsgBox(e.description());
  }
}

}  // namespace

JobCommands::JobCommands(FormMain& main) : QObject(&main), main_(main) {
  const auto on = [this](const char* name, auto slot) {
    connect(main_.menuBar()->findChild<QAction*>(name), &QAction::triggered, this, slot);
  };
  const auto key = [this](const char* name, auto slot) {
    connect(main_.Toolbar1->findChild<QAction*>(name), &QAction::triggered, this, slot);
  };
  on("mnuCopyDB", [this] { doNewCopyDb(); });
  on("mnuOldCopyDB", [this] { doCopyDbFromOldJob(); });
  on("mnuDataCopy", [this] { StartDataService(1); });
  on("mnuDataMove", [this] { StartDataService(5); });
  on("mnuDataComp", [this] { StartDataService(0); });
  on("mnuDeleteDiff", [this] { StartDataService(2); });
  on("mnuDeleteRepeat", [this] { StartDataService(3); });
  on("mnuUnique", [this] { ShowCheckUniqueness(); });
  on("mnuRelated", [this] { ShowCheckKeyMapping(); });
  on("mnuValidation", [this] { NewValidationJob(""); });
  on("mnuNewValidation", [this] { NewValidationJob(""); });
  on("mnuNewDataTrans", [this] { NewDataTransJob("", ""); });
  on("mnuNewBatch", [this] { NewBatchJob(""); });
  on("mnuNewClone", [this] { doNewCopyDb(); });
  on("mnuDeleteJob", [this] { doDeleteJob(); });
  on("mnuEditJob", [this] { doEditJob(); });
  on("mnuSubmitJob", [this] { doSubmitJob(); });
  on("mnuTask", [this] { ShowTaskManager(); });
  key("copyDB", [this] { doNewCopyDb(); });
  key("data_srv", [this] { StartDataService(1); });
  key("validation", [this] { NewValidationJob(""); });
  key("task", [this] { ShowTaskManager(); });
  ConnectTaskCommands();
}

void JobCommands::StartDataService(int16_t index) {
  Guarded([&] {
    if (ActionCodes()[0].empty()) InitJobTypeNames();
    NewDataTransJob("", ActionCode(index));
  });
}

void JobCommands::NewDataTransJob(const std::string& jobName, const std::string& jobType) {
  const std::string user = main_.GetUserID();
  OpenJobDialog<DlgDataTrans>(FrameOr(&main_), [&](DlgDataTrans& d) { return d.Init(user, jobName, jobType); });
}

void JobCommands::NewBatchJob(const std::string& jobName) {
  const std::string user = main_.GetUserID();
  OpenJobDialog<DlgBatchJob>(FrameOr(&main_), [&](DlgBatchJob& d) { return d.Init(user, jobName); });
}

void JobCommands::NewValidationJob(const std::string& jobName) {
  const std::string user = main_.GetUserID();
  OpenJobDialog<DlgValidation>(FrameOr(&main_), [&](DlgValidation& d) { return d.Init(user, jobName); });
}

void JobCommands::ShowTaskManager() {
  OpenJobDialog<DlgTask>(FrameOr(&main_), [this](DlgTask& d) {
    d.SetClock(&main_.clock());
    return d.Init();
  });
}

void JobCommands::ShowCheckUniqueness() {
  Guarded([] {
    DlgCheckKey& dialog = DlgCheckKey::Instance();
    dialog.show();
    dialog.raise();
  });
}

void JobCommands::ShowCheckKeyMapping() {
  Guarded([] {
    DlgCheckMapping& dialog = DlgCheckMapping::Instance();
    dialog.show();
    dialog.raise();
  });
}

void JobCommands::doDeleteJob() {
  const std::string user = main_.GetUserID();
  if (user.empty()) return;
  Guarded([&] {
    DlgDeleteJob picker;
    if (picker.Init(user)) picker.exec();
  });
}

void JobCommands::doEditJob() {
  const std::string user = main_.GetUserID();
  if (user.empty()) return;
  std::string name, kind;
  bool picked = false;
  Guarded([&] {
    DlgGetJobItem picker;
    if (!picker.Init(user, "")) return;
    picker.exec();
    if (!picker.Ok) return;
    picked = true;
    name = picker.JobName;
    kind = vb::Trim(picker.JobTable);
  });
  if (!picked) return;
  if (kind == "VALIDATION_JOB") NewValidationJob(name);
  else if (kind == "DATA_TRANS_JOB") NewDataTransJob(name, "");
  else if (kind == "BATCH_JOB") NewBatchJob(name);
  else if (kind == "COPY_DB") doCopyDbFromJob(name);
}

void JobCommands::doSubmitJob() {
  const std::string user = main_.GetUserID();
  if (user.empty()) return;
  std::string name;
  bool picked = false;
  Guarded([&] {
    DlgGetJobItem picker;
    if (!picker.Init(user, "")) return;
    picker.setWindowTitle("Submit Job");
    picker.ObjectLbl->setText("Select Job to Submit");
    picker.exec();
    if (!picker.Ok) return;
    picked = true;
    name = picker.JobName;
  });
  if (!picked) return;
  DlgTask* task = OpenJobDialog<DlgTask>(FrameOr(&main_), [this](DlgTask& d) {
    d.SetClock(&main_.clock());
    return d.Init();
  });
  if (task) Guarded([&] { SelectListEntry(task->JobNameCombo, vb::Variant(name)); });
}

void JobCommands::doNewCopyDb() {
  Guarded([this] { NewCopyJob(&main_); });
}

void JobCommands::doCopyDbFromJob(const std::string& jobName) {
  Guarded([&] {
    copyDB::ResetCopyPlan(main_.GetUserID());
    copyDB::copyPlan().Load(jobName);
    auto step2 = std::make_unique<DlgCopyDB2>(&main_);
    if (!step2->Init()) return;
    step2->exec();
    const bool goOn = step2->Ok;
    step2.reset();
    if (!goOn) return;
    if (copyDB::CopyPlanIsEmpty()) return void(MsgBox("Copy list is empty."));
    DlgCopyDB3 step3(&main_);
    step3.exec();
  });
}

void JobCommands::doCopyDbFromOldJob() {
  if (main_.GetUserID().empty()) return;
  Guarded([this] { EditCopyJob(&main_); });
}

}  // namespace ferrydesk
