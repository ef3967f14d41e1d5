#include "ferrydesk/jobs/dlg_task.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ado/recordset.h"
#include "fdk/ferry.h"
#include "ferrydesk/foundation/clipboard.h"
#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/foundation/dt_format.h"
#include "ferrydesk/foundation/file_checks.h"
#include "ferrydesk/foundation/index_def.h"
#include "ferrydesk/foundation/job_names.h"
#include "ferrydesk/foundation/program.h"
#include "ferrydesk/jobs/job_list.h"
#include "ferrydesk/jobs/process_batch.h"
#include "ferrydesk/jobs/task_schedule_hook.h"
#include "job_forms.h"
#include "vb/error.h"
#include "vb/errors.h"
#include "vb/text.h"

namespace ferrydesk {

namespace {

constexpr const char* kTitle = "Task Management";
constexpr const char* kEditRunning = "This job is executing. It can't be edited.";
constexpr int kNotesColumn = 2;

std::string TextOf(ado::Recordset& rows, const char* column) {
  const vb::Variant& value = rows.Fields(column).Value();
  return value.isNull() ? std::string() : vb::CStr(value);
}

// A date-time column as the driver hands it: a date, or its stored text.
std::optional<vb::Date> DateOf(ado::Recordset& rows, const char* column) {
  const vb::Variant& value = rows.Fields(column).Value();
  if (value.isNull()) return std::nullopt;
  if (const auto* date = value.get_if<vb::Date>()) return *date;
  if (std::optional<vb::Date> read = vb::ParseDateText(vb::CStr(value))) return read;
  vb::Raise(vb::kErrTypeMismatch);
}

// As wide as the warning mark, so that the names of all rows line up.
const QIcon& CleanRunIcon() {
  static const QIcon icon = [] {
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    return QIcon(blank);
  }();
  return icon;
}

Clock& SystemTime() {
  static SystemClock clock;
  return clock;
}

}  // namespace

DlgTask::DlgTask(QWidget* parent) : QDialog(parent) {
  setObjectName("DlgTask");
  setWindowTitle(kTitle);
  FrameDefinition = Make<QGroupBox>(this, "FrameDefinition", "Task Definition");
  LabelJobName = Make<QLabel>(FrameDefinition, "LabelJobName", "Job Name");
  JobNameCombo = Make<QComboBox>(FrameDefinition, "JobNameCombo");
  LabelLogFile = Make<QLabel>(FrameDefinition, "LabelLogFile", "Log File Name");
  LogFileText = Make<QLineEdit>(FrameDefinition, "LogFileText");
  SelFileCmd = Make<QPushButton>(FrameDefinition, "SelFileCmd", "...");
  SelFileCmd->setAccessibleName("Choose Log File");
  SelFileCmd->setMaximumWidth(32);
  LabelStatus = Make<QLabel>(FrameDefinition, "LabelStatus", "Status");
  StatusCombo = Make<QComboBox>(FrameDefinition, "StatusCombo");
  LabelAskingTime = Make<QLabel>(FrameDefinition, "LabelAskingTime", "Asking Time(mm-dd-yyyy hh:mm:ss)");
  AskingTimeText = Make<QLineEdit>(FrameDefinition, "AskingTimeText");
  LabelRunTime = Make<QLabel>(FrameDefinition, "LabelRunTime", "Run Time( mm-dd-yyyy hh:mm:ss)");
  RunTimeText = Make<QLineEdit>(FrameDefinition, "RunTimeText");
  LabelTimeUsed = Make<QLabel>(FrameDefinition, "LabelTimeUsed", "Time Used (seconds)");
  TimeUsedText = Make<QLineEdit>(FrameDefinition, "TimeUsedText");
  ReadLogCmd = Make<QPushButton>(FrameDefinition, "ReadLogCmd", "View Log");
  LabelNotes = Make<QLabel>(FrameDefinition, "LabelNotes", "Notes of the last run");
  NotesText = Make<QPlainTextEdit>(FrameDefinition, "NotesText");
  NotesText->setReadOnly(true);
  NotesText->setAccessibleName("Notes of the last run");
  NotesText->setMaximumHeight(NotesText->fontMetrics().lineSpacing() * 4);
  for (QLineEdit* box : {AskingTimeText, RunTimeText}) {
    box->setInputMask("00-00-0000 00:00:00;_");
    box->clear();
  }
  RunTimeText->setReadOnly(true);
  TimeUsedText->setReadOnly(true);
  LabelJobName->setBuddy(JobNameCombo);
  LabelLogFile->setBuddy(LogFileText);
  LabelStatus->setBuddy(StatusCombo);
  LabelAskingTime->setBuddy(AskingTimeText);
  LabelRunTime->setBuddy(RunTimeText);
  LabelTimeUsed->setBuddy(TimeUsedText);
  LabelNotes->setBuddy(NotesText);

  auto* definition = new QGridLayout(FrameDefinition);
  definition->addWidget(LabelJobName, 0, 0);
  definition->addWidget(JobNameCombo, 1, 0, 1, 2);
  definition->addWidget(LabelLogFile, 2, 0);
  definition->addWidget(LogFileText, 3, 0);
  definition->addWidget(SelFileCmd, 3, 1);
  definition->addWidget(LabelStatus, 4, 0);
  definition->addWidget(StatusCombo, 5, 0, 1, 2);
  definition->addWidget(LabelAskingTime, 6, 0, 1, 2);
  definition->addWidget(AskingTimeText, 7, 0, 1, 2);
  definition->addWidget(LabelRunTime, 8, 0, 1, 2);
  definition->addWidget(RunTimeText, 9, 0, 1, 2);
  definition->addWidget(LabelTimeUsed, 10, 0, 1, 2);
  auto* used = new QHBoxLayout;
  used->addWidget(TimeUsedText, 1);
  used->addWidget(ReadLogCmd);
  definition->addLayout(used, 11, 0, 1, 2);
  definition->addWidget(LabelNotes, 12, 0, 1, 2);
  definition->addWidget(NotesText, 13, 0, 1, 2);
  definition->setRowStretch(14, 1);

  FrameList = Make<QGroupBox>(this, "FrameList", "Task List");
  TaskView = Make<QTreeWidget>(FrameList, "TaskView");
  TaskView->setAccessibleName("Task List");
  TaskView->setRootIsDecorated(false);
  // A third column shows why a task's last run failed; STATUS stays as
  // the runner writes it.
  TaskView->setColumnCount(3);
  TaskView->setHeaderLabels({"JOB_NAME", "STATUS", "NOTES"});
  TaskView->setSelectionMode(QAbstractItemView::SingleSelection);
  TaskView->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  TaskView->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  TaskView->header()->setStretchLastSection(true);
  auto* list = new QVBoxLayout(FrameList);
  list->addWidget(TaskView);

  ApplyCmd = Make<QPushButton>(this, "ApplyCmd", "Apply");
  DelTaskCmd = Make<QPushButton>(this, "DelTaskCmd", "Delete");
  RefreshCmd = Make<QPushButton>(this, "RefreshCmd", "Refresh");
  ExitCmd = Make<QPushButton>(this, "ExitCmd", "Exit");
  for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(false);

  auto* frames = new QHBoxLayout;
  frames->addWidget(FrameDefinition, 1);
  frames->addWidget(FrameList, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* button : {ApplyCmd, DelTaskCmd, RefreshCmd, ExitCmd}) buttons->addWidget(button);
  auto* whole = new QVBoxLayout(this);
  whole->addLayout(frames, 1);
  whole->addLayout(buttons);

  connect(JobNameCombo, &QComboBox::currentIndexChanged, this, &DlgTask::JobNameCombo_Click);
  connect(TaskView, &QTreeWidget::currentItemChanged, this, &DlgTask::TaskView_Click);
  connect(StatusCombo, &QComboBox::currentIndexChanged, this, &DlgTask::StatusCombo_Click);
  connect(ApplyCmd, &QPushButton::clicked, this, &DlgTask::ApplyCmd_Click);
  connect(DelTaskCmd, &QPushButton::clicked, this, &DlgTask::DelTaskCmd_Click);
  connect(RefreshCmd, &QPushButton::clicked, this, &DlgTask::RefreshCmd_Click);
  connect(SelFileCmd, &QPushButton::clicked, this, &DlgTask::SelFileCmd_Click);
  connect(ReadLogCmd, &QPushButton::clicked, this, &DlgTask::ReadLogCmd_Click);
  connect(ExitCmd, &QPushButton::clicked, this, &DlgTask::ExitCmd_Click);

  // Load steps.
  instance_ = jobforms::NextInstance("dlgTask");
  RegisterLoadedForm(this, "dlgTask" + std::to_string(instance_));
  formLoaded = true;
  dateMask_ = DateMaskOf(Text(LabelAskingTime->text()));
  resize(720, 500);
}

void DlgTask::SetClock(Clock* clock) { clock_ = clock; }

vb::Date DlgTask::Now() const { return (clock_ ? *clock_ : SystemTime()).Now(); }

void DlgTask::Schedule(const std::string& jobName, vb::Date time, bool removed) {
  if (TaskScheduleHook* schedule = TheTaskSchedule()) schedule->UpdateTaskRunTime(jobName, time, removed);
}

bool DlgTask::Init() {
  const std::string userId = TheProgram().userID;
  if (userId.empty()) return false;
  const std::optional<int64_t> user = UserIdNumber(userId);
  try {
    if (!user) vb::Raise(vb::kErrInvalidCall, "DlgTask", "The user id " + userId + " is no number.");
    userId_ = *user;
    JobList jobs;
    jobs.Load(TheProgram().Man(), userId_);
    {
      const QSignalBlocker quiet(JobNameCombo);
      JobNameCombo->clear();
      for (const JobList::Entry& entry : jobs.Entries()) JobNameCombo->addItem(Q(entry.name));
      JobNameCombo->setCurrentIndex(-1);
    }
    SetStatusList({"WAITING", "INACTIVE"});
    FillTaskView();
  } catch (const fdk::Error& e) {
    MsgBox(e.description());
    return false;
  }
  lastJobName_.clear();
  return true;
}

void DlgTask::FillTaskView() {
  const QSignalBlocker quiet(TaskView);
  TaskView->clear();
  fdk::RecordsetPtr rows = TheProgram().Man().SQLRead(TaskListSql(userId_));
  try {
    while (rows && rows->State() == ado::adStateOpen && !rows->Eof()) {
      AddListViewItem(TaskView, {vb::Variant(TextOf(*rows, "JOB_NAME")), vb::Variant(TextOf(*rows, "STATUS"))});
      MarkNotes(TaskView->topLevelItem(TaskView->topLevelItemCount() - 1), TextOf(*rows, "NOTES"));
      rows->MoveNext();
    }
  } catch (...) {
    CloseIfOpen(rows);
    throw;
  }
  CloseIfOpen(rows);
  TaskView->clearSelection();
  TaskView->setCurrentItem(nullptr);
}

void DlgTask::MarkNotes(QTreeWidgetItem* item, const std::string& notes) {
  if (!item) return;
  const bool failed = !notes.empty();
  item->setText(kNotesColumn, Q(notes));
  item->setToolTip(kNotesColumn, Q(notes));
  item->setIcon(0, failed ? style()->standardIcon(QStyle::SP_MessageBoxWarning) : CleanRunIcon());
  item->setData(0, Qt::AccessibleDescriptionRole, failed ? QString("last run failed") : QString());
}

void DlgTask::RefreshTasks() {
  if (!newTask_) return RefreshCmd_Click();
  // A task still being typed keeps its fields; only the list is new.
  try {
    FillTaskView();
  } catch (const fdk::Error& e) {
    MsgBox(e.description());
  }
}

void DlgTask::SetStatusList(std::initializer_list<const char*> statuses) {
  const QSignalBlocker quiet(StatusCombo);
  StatusCombo->clear();
  for (const char* status : statuses) StatusCombo->addItem(status);
  StatusCombo->setCurrentIndex(-1);
}

QTreeWidgetItem* DlgTask::TaskItem(const std::string& jobName) const {
  for (int i = 0; i < TaskView->topLevelItemCount(); ++i)
    if (ListViewItemKey(TaskView, i) == jobName) return TaskView->topLevelItem(i);
  return nullptr;
}

void DlgTask::SelectItem(QTreeWidgetItem* item) {
  // The program's own choice: no row click to answer.
  const QSignalBlocker quiet(TaskView);
  TaskView->clearSelection();
  TaskView->setCurrentItem(item);
  if (item) item->setSelected(true);
}

void DlgTask::ClearMasked(QLineEdit* box) { box->clear(); }

int DlgTask::FindComboIndex(QComboBox* combo, const std::string& text) {
  for (int i = 0; i < combo->count(); ++i)
    if (vb::SameName(Text(combo->itemText(i)), text)) return i;
  return -1;
}

TaskEntry DlgTask::Entry() const {
  return {Text(JobNameCombo->currentText()), Text(LogFileText->text()), Text(StatusCombo->currentText()),
          Text(AskingTimeText->displayText())};
}

void DlgTask::JobNameCombo_Click() {
  const std::string name = Text(JobNameCombo->currentText());
  if (name == lastJobName_) return;
  QTreeWidgetItem* item = TaskItem(name);
  if (item && Text(item->text(1)) != "RUNNING") {
    ReadLogCmd->show();
    DelTaskCmd->show();
    SelectItem(item);
    ShowSelectedTask();
    newTask_ = false;
    SetEditMode();
    lastJobName_ = name;
  } else if (item) {
    MsgBox(kEditRunning, vbOKOnly, kTitle);
    const QSignalBlocker quiet(JobNameCombo);
    JobNameCombo->setCurrentIndex(FindComboIndex(JobNameCombo, lastJobName_));
    // The list goes back with the box, so Delete cannot take another task.
    SelectItem(TaskItem(lastJobName_));
  } else {
    SelectItem(nullptr);
    newTask_ = true;
    SetEditMode();
    ClearFields();
    lastJobName_ = name;
  }
}

// Choosing a row shows its task, as choosing its job in the combo box does.
void DlgTask::TaskView_Click(QTreeWidgetItem* item) {
  if (!item) return;
  const int job = FindComboIndex(JobNameCombo, Text(item->text(0)));
  if (job >= 0) {
    if (job != JobNameCombo->currentIndex()) return JobNameCombo->setCurrentIndex(job);
    lastJobName_.clear();
    return JobNameCombo_Click();
  }
  // A task whose job is gone: its row is the chosen task, the box says why.
  {
    const QSignalBlocker quiet(JobNameCombo);
    JobNameCombo->setCurrentIndex(-1);
  }
  lastJobName_.clear();
  // A click makes the row current before it selects it.
  SelectItem(item);
  ClearFields();
  ShowSelectedTask();
  newTask_ = false;
  SetEditMode();
}

void DlgTask::ClearFields() {
  LogFileText->clear();
  TimeUsedText->clear();
  ClearMasked(AskingTimeText);
  ClearMasked(RunTimeText);
  NotesText->clear();
}

void DlgTask::ShowSelectedTask() {
  QTreeWidgetItem* item = TaskView->currentItem();
  if (!item || !item->isSelected()) return;
  if (Text(item->text(1)) == "RUNNING") {
    MsgBox(kEditRunning, vbOKOnly, kTitle);
    return;
  }
  const std::string name = Text(item->text(0));
  try {
    fdk::RecordsetPtr rows = TheProgram().Man().SQLRead(ShowTaskSql(userId_, name));
    KeptTask task;
    bool found = false;
    try {
      if (rows && rows->State() == ado::adStateOpen && !rows->Eof()) {
        found = true;
        task.jobName = TextOf(*rows, "JOB_NAME");
        task.logFileName = TextOf(*rows, "LOG_FILE_NAME");
        task.status = TextOf(*rows, "STATUS");
        task.askTime = DateOf(*rows, "ASK_TIME").value_or(vb::Date{});
        if (std::optional<vb::Date> run = DateOf(*rows, "RUN_TIME")) {
          task.hasRunTime = true;
          task.runTime = *run;
        }
        task.timeUsed = TextOf(*rows, "TIME_USED");
        task.notes = TextOf(*rows, "NOTES");
      }
    } catch (...) {
      CloseIfOpen(rows);
      throw;
    }
    CloseIfOpen(rows);
    if (!found) {
      MsgBox("The result set for " + name + " has been externally deleted from the TASK table.", vbOKOnly, kTitle);
      return;
    }
    kept_ = task;
    NotesText->setPlainText(Q(task.notes));
    MarkNotes(item, task.notes);
    const int job = FindComboIndex(JobNameCombo, task.jobName);
    if (job < 0) {
      MsgBox("Error! The selected JOB_NAME in the task list is not found in the job name ComboBox ");
      return;
    }
    if (task.status == "DONE") SetStatusList({"WAITING", "DONE", "INACTIVE"});
    else SetStatusList({"WAITING", "INACTIVE"});
    {
      const QSignalBlocker quiet(JobNameCombo);
      JobNameCombo->setCurrentIndex(job);
    }
    StatusCombo->setCurrentIndex(FindComboIndex(StatusCombo, task.status));
    LogFileText->setText(Q(task.logFileName));
    AskingTimeText->setText(Q(DT_Format::FormatDateByMask(dateMask_, task.askTime)));
    if (task.hasRunTime) RunTimeText->setText(Q(DT_Format::FormatDateByMask(dateMask_, task.runTime)));
    else ClearMasked(RunTimeText);
    TimeUsedText->setText(Q(task.timeUsed));
    ApplyCmd->setEnabled(true);
    ReadLogCmd->setEnabled(task.status == "DONE");
  } catch (const fdk::Error& e) {
    MsgBox(e.description());
  }
}

void DlgTask::SetEditMode() {
  if (newTask_) {
    ApplyCmd->setText("Submit");
    DelTaskCmd->hide();
    ReadLogCmd->hide();
    SetStatusList({"WAITING", "INACTIVE"});
  } else {
    ApplyCmd->setText("Update");
    DelTaskCmd->show();
    ReadLogCmd->show();
  }
}

bool DlgTask::CheckTaskFields() {
  vb::Date askTime;
  return Checked(Entry(), askTime);
}

bool DlgTask::Checked(const TaskEntry& entry, vb::Date& askTime) {
  const std::string message = ferrydesk::CheckTaskFields(entry, dateMask_, askTime);
  if (message.empty()) return true;
  MsgBox(message, vbOKOnly, kTitle);
  return false;
}

bool DlgTask::Ahead(const TaskEntry& entry, vb::Date askTime) {
  if (AskTimeAllowed(entry.status, askTime, Now())) return true;
  MsgBox("Asking time must be a later time.", vbOKOnly, kTitle);
  return false;
}

bool DlgTask::SubmitTask() {
  const TaskEntry entry = Entry();
  vb::Date askTime;
  if (!Checked(entry, askTime)) return false;
  if (TaskItem(entry.jobName)) {
    MsgBox("This job is submitted already.", vbOKOnly, kTitle);
    return false;
  }
  if (!Ahead(entry, askTime)) return false;
  try {
    TheProgram().Man().SQLWrite(InsertTaskSql(userId_, entry, askTime));
    AddListViewItem(TaskView, {vb::Variant(entry.jobName), vb::Variant(entry.status)});
    MarkNotes(TaskItem(entry.jobName), "");
  } catch (const fdk::Error& e) {
    MsgBox(e.description());
    return false;
  }
  SelectItem(TaskItem(entry.jobName));
  kept_ = {entry.jobName, entry.logFileName, entry.status, askTime, false, {}, {}, {}};
  if (entry.status == "WAITING") Schedule(entry.jobName, askTime, false);
  return true;
}

bool DlgTask::UpdateTask() {
  const TaskEntry entry = Entry();
  vb::Date askTime;
  if (!Checked(entry, askTime)) return false;
  if (!Ahead(entry, askTime)) return false;
  try {
    if (TaskChanged(kept_, entry, askTime)) {
      TheProgram().Man().SQLWrite(UpdateTaskSql(userId_, kept_.jobName, entry, askTime));
      kept_.logFileName = entry.logFileName;
      kept_.status = entry.status;
      kept_.askTime = askTime;
      // The list as the repository holds it now, a run's changes included.
      FillTaskView();
      SelectItem(TaskItem(kept_.jobName));
    }
  } catch (const fdk::Error& e) {
    MsgBox(e.description());
    return false;
  }
  if (entry.status == "WAITING") Schedule(entry.jobName, askTime, false);
  return true;
}

void DlgTask::ApplyCmd_Click() {
  if (Text(ApplyCmd->text()) == "Submit") {
    if (SubmitTask()) {
      newTask_ = false;
      SetEditMode();
    }
  } else {
    UpdateTask();
  }
  ReadLogCmd->setEnabled(Text(StatusCombo->currentText()) == "DONE");
}

void DlgTask::DelTaskCmd_Click() {
  QTreeWidgetItem* item = TaskView->currentItem();
  if (TaskView->topLevelItemCount() == 0 || !item || !item->isSelected()) return;
  const std::string chosen = Text(JobNameCombo->currentText());
  if (chosen != Text(item->text(0))) {
    if (QTreeWidgetItem* named = TaskItem(chosen)) {
      SelectItem(named);
      item = named;
    }
  }
  if (Text(item->text(1)) == "RUNNING") {
    MsgBox("This job is executing. It can't be deleted.", vbOKOnly, kTitle);
    return;
  }
  const std::string name = Text(item->text(0));
  if (MsgBox("Delete the task of job " + name + "?", vbYesNo + vbQuestion + vbDefaultButton2, kTitle) != vbYes) return;
  try {
    TheProgram().Man().SQLWrite(DeleteTaskSql(userId_, name));
  } catch (const fdk::Error& e) {
    MsgBox(e.description());
    return;
  }
  vb::Date askTime, datePart, timePart;
  bool timed = false;
  try {
    timed =
        DT_Format::ParseDateByMask(dateMask_, Text(AskingTimeText->displayText()), askTime, datePart, timePart).empty();
  } catch (const fdk::Error&) {
    // An empty or partial box names no time: the schedule is left alone.
  }
  if (timed) Schedule(name, askTime, true);
  {
    const QSignalBlocker quiet(TaskView);
    delete item;
  }
  SelectItem(nullptr);
  newTask_ = true;
  SetEditMode();
  NotesText->clear();
}

void DlgTask::StatusCombo_Click() {
  if (Text(StatusCombo->currentText()) != "WAITING") return;
  ClearMasked(RunTimeText);
  TimeUsedText->clear();
}

void DlgTask::RefreshCmd_Click() {
  try {
    FillTaskView();
  } catch (const fdk::Error& e) {
    MsgBox(e.description());
    return;
  }
  lastJobName_.clear();
  JobNameCombo_Click();
}

void DlgTask::SelFileCmd_Click() {
  CommonDialog& dialog = TheProgram().CommonDialog1;
  dialog.Filter = "(*.log)|*.log";
  if (dialog.ShowSave()) LogFileText->setText(Q(dialog.FileName));
}

void DlgTask::ReadLogCmd_Click() {
  const std::string log = vb::Trim(Text(LogFileText->text()));
  if (log.empty()) return;
  try {
    OpenInNotepad(log);
  } catch (const fdk::Error& e) {
    MsgBox(e.description());
  }
}

void DlgTask::ExitCmd_Click() {
  hide();
  deleteLater();
}

}  // namespace ferrydesk
