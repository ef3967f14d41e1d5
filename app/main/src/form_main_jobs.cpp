// The main window's part in task runs: the task timer and the run-task
// button, the "Auto Run Switch", the status panel the runner writes, and
// the runner's host.

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include "fdk/ferry.h"
#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/foundation/program.h"
#include "ferrydesk/foundation/small_dialogs.h"
#include "ferrydesk/jobs/dlg_task.h"
#include "ferrydesk/main/form_main.h"
#include "ferrydesk/main/task_notices.h"
#include "frame_owner.h"
#include "vb/error.h"

namespace ferrydesk {

namespace {

// How long a run waits for its notice to paint before it starts anyway.
constexpr int kNoticePaintWaitMs = 2000;

}  // namespace

DlgTaskNotices::DlgTaskNotices(QWidget* parent) : QDialog(parent) {
  setObjectName("DlgTaskNotices");
  setWindowTitle("Task Run Notices");
  setModal(false);
  txtNotices = new QPlainTextEdit(this);
  txtNotices->setObjectName("txtNotices");
  txtNotices->setReadOnly(true);
  txtNotices->setAccessibleName("Notices");
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("OKButton");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::hide);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(txtNotices);
  layout->addWidget(buttons);
  resize(520, 260);
}

void DlgTaskNotices::AddRun(const std::string& heading, const std::vector<std::string>& notices) {
  if (isHidden()) txtNotices->clear();
  txtNotices->appendPlainText(QString::fromStdString(heading));
  for (const std::string& notice : notices) txtNotices->appendPlainText(QString::fromStdString(notice));
}

void FormMain::BuildJobControls() {
  connect(JobTimer, &QTimer::timeout, this, &FormMain::JobTimer_Timer);
  connect(RunTaskCmd, &QPushButton::clicked, this, &FormMain::RunTaskCmd_Click);
  RunTaskCmd->installEventFilter(this);
  connect(menuBar()->findChild<QAction*>("mnuAutoRun"), &QAction::triggered, this, &FormMain::mnuAutoRun_Click);
  SetTaskSchedule(this);
}

bool FormMain::eventFilter(QObject* watched, QEvent* event) {
  if (watched == RunTaskCmd && event->type() == QEvent::MouseButtonRelease)
    QMetaObject::invokeMethod(this, &FormMain::RunTaskCmd_MouseUp, Qt::QueuedConnection);
  return QMainWindow::eventFilter(watched, event);
}

// The tick only posts the button's handler: the run waits behind whatever
// is queued already.
void FormMain::JobTimer_Timer() {
  if (!schedule_.Due()) return;
  QApplication::beep();
  QMetaObject::invokeMethod(this, &FormMain::RunTaskCmd_MouseUp, Qt::QueuedConnection);
}

void FormMain::RunTaskCmd_Click() {}

void FormMain::RunTaskCmd_MouseUp() {
  try {
    const int32_t ran = ProcessBatch::RunWaitingTasks(*this);
    ScheduleNextTask();
    // Open task dialogs show the rows the run wrote.
    if (ran > 0)
      for (DlgTask* dialog : FrameOr(this)->findChildren<DlgTask*>()) dialog->RefreshTasks();
  } catch (const fdk::Error& e) {
    MsgBox(e.description(), vbOKOnly);
  } catch (const std::exception& e) {
    MsgBox(e.what(), vbOKOnly);
  }
}

void FormMain::StartAutoRun() {
  Program& program = TheProgram();
  ScheduleNextTask();
  program.AutoRun = !GetUserID().empty();
  if (program.AutoRun) JobTimer->start();
  else JobTimer->stop();
  SetTaskStatus(program.AutoRun ? "AutoRun On" : "AutoRun Off");
}

void FormMain::mnuAutoRun_Click() {
  Program& program = TheProgram();
  program.AutoRun = !program.AutoRun;
  SetTaskStatus(program.AutoRun ? "AutoRun On" : "AutoRun Off");
  if (program.AutoRun) JobTimer->start();
  else JobTimer->stop();
}

void FormMain::SetTaskStatus(const std::string& text) {
  StatusBar1->findChild<QLabel*>("AutoRun")->setText(QString::fromStdString(text));
}

std::string FormMain::GetTaskStatus() { return StatusBar1->findChild<QLabel*>("AutoRun")->text().toStdString(); }

void FormMain::UpdateTaskRunTime(const std::string& jname, vb::Date dt, bool Deleted) {
  schedule_.UpdateTaskRunTime(jname, dt, Deleted);
}

void FormMain::ScheduleNextTask() { schedule_.ScheduleNextTask(); }

void FormMain::SetClock(Clock* clock) {
  clock_ = clock ? clock : &systemClock_;
  schedule_.SetClock(*clock_);
}

DlgTaskNotices* FormMain::TaskNotices() const { return taskNotices_; }

fdk::IDbFerry& FormMain::Man() { return TheProgram().Man(); }
std::string FormMain::GetUserID() { return TheProgram().userID; }
bool& FormMain::FdkIsBusy() { return TheProgram().FdkIsBusy; }
bool FormMain::AutoRun() { return TheProgram().AutoRun; }

void FormMain::ShowRunningNotice(const std::string& text) {
  EndRunningNotice();
  runningNotice_ = new myMsgBox(FrameOr(this));
  runningNotice_->SetText(text, 12);
  runningNotice_->ButtonOff();
  runningNotice_->show();
  // Bounded: a notice that never paints (no screen) holds up no run.
  QElapsedTimer waited;
  waited.start();
  while (runningNotice_ && !runningNotice_->isPainted && waited.elapsed() < kNoticePaintWaitMs)
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
}

void FormMain::EndRunningNotice() {
  if (!runningNotice_) return;
  runningNotice_->TurnOff();
  delete runningNotice_.data();
}

void FormMain::ShowNotices(const std::vector<std::string>& notices) {
  if (!taskNotices_) taskNotices_ = new DlgTaskNotices(FrameOr(this));
  taskNotices_->AddRun("Task run of " + ProcessBatch::TimeText(clock_->Now()) + ":", notices);
  taskNotices_->show();
  taskNotices_->raise();
}

}  // namespace ferrydesk
