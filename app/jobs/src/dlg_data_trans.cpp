#include "ferrydesk/jobs/dlg_data_trans.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "fdk/ferry.h"
#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/foundation/file_checks.h"
#include "ferrydesk/foundation/job_names.h"
#include "ferrydesk/foundation/program.h"
#include "ferrydesk/foundation/small_dialogs.h"
#include "ferrydesk/jobs/busy_flag.h"
#include "ferrydesk/jobs/dlg_col_edit2.h"
#include "ferrydesk/jobs/dlg_get_job_item.h"
#include "job_forms.h"
#include "job_runs.h"
#include "progress_box.h"
#include "vb/error.h"
#include "vb/errors.h"
#include "vb/text.h"

namespace ferrydesk {

DlgDataTrans::DlgDataTrans(QWidget* parent) : QDialog(parent) {
  setObjectName("DlgDataTrans");
  setWindowTitle("Data Management ");

  Frame1 = Make<QGroupBox>(this, "Frame1", "Job Information");
  auto* labelName = Make<QLabel>(Frame1, "LabelName", "Job Name");
  jobNameTxt = Make<QLineEdit>(Frame1, "jobNameTxt");
  auto* labelType = Make<QLabel>(Frame1, "LabelType", "Job Type");
  JobTypeCmb = Make<QComboBox>(Frame1, "JobTypeCmb");
  LabelSource = Make<QLabel>(Frame1, "LabelSource", "Source Table");
  TxtStable = Make<QLineEdit>(Frame1, "TxtStable");
  LabelSFilter = Make<QLabel>(Frame1, "LabelSFilter", "Source Filter");
  TxtSFilter = Make<QLineEdit>(Frame1, "TxtSFilter");
  LabelQuery = Make<QLabel>(Frame1, "LabelQuery", "Query as Source");
  TextQuery = Make<QPlainTextEdit>(Frame1, "TextQuery");
  LabelTarget = Make<QLabel>(Frame1, "LabelTarget", "Target Table");
  TxtDtable = Make<QLineEdit>(Frame1, "TxtDtable");
  LabelTFilter = Make<QLabel>(Frame1, "LabelTFilter", "Target Filter");
  TxtDFilter = Make<QLineEdit>(Frame1, "TxtDFilter");
  auto* labelDesc = Make<QLabel>(Frame1, "LabelDesc", "Description");
  DescTxt = Make<QPlainTextEdit>(Frame1, "DescTxt");
  ExtraCheck = Make<QCheckBox>(Frame1, "ExtraCheck", "Trasfer Extra");
  UnlikeCheck = Make<QCheckBox>(Frame1, "UnlikeCheck", "Trasfer Unlike");
  LikeCheck = Make<QCheckBox>(Frame1, "LikeCheck", "Trasfer Like");
  QueryOption = Make<QCheckBox>(Frame1, "QueryOption", "Use Query as Source");
  EditorOn = Make<QCheckBox>(Frame1, "EditorOn", "Use Editing Tool");
  labelName->setBuddy(jobNameTxt);
  labelType->setBuddy(JobTypeCmb);
  LabelSource->setBuddy(TxtStable);
  LabelSFilter->setBuddy(TxtSFilter);
  LabelQuery->setBuddy(TextQuery);
  LabelTarget->setBuddy(TxtDtable);
  LabelTFilter->setBuddy(TxtDFilter);
  labelDesc->setBuddy(DescTxt);
  TextQuery->setAccessibleName("Query as Source");
  DescTxt->setAccessibleName("Description");
  DescTxt->setMaximumHeight(70);

  auto* job = new QGridLayout(Frame1);
  job->addWidget(labelName, 0, 0);
  job->addWidget(jobNameTxt, 0, 1);
  job->addWidget(labelType, 0, 2);
  job->addWidget(JobTypeCmb, 0, 3);
  job->addWidget(LabelSource, 1, 0);
  job->addWidget(TxtStable, 1, 1, 1, 3);
  job->addWidget(LabelSFilter, 2, 0);
  job->addWidget(TxtSFilter, 2, 1, 1, 3);
  // The query box lies over the source table and filter boxes.
  job->addWidget(LabelQuery, 1, 0, Qt::AlignTop);
  job->addWidget(TextQuery, 1, 1, 2, 3);
  job->addWidget(LabelTarget, 3, 0);
  job->addWidget(TxtDtable, 3, 1, 1, 3);
  job->addWidget(LabelTFilter, 4, 0);
  job->addWidget(TxtDFilter, 4, 1, 1, 3);
  job->addWidget(labelDesc, 5, 0, Qt::AlignTop);
  job->addWidget(DescTxt, 5, 1, 1, 3);
  auto* checks = new QHBoxLayout;
  for (QCheckBox* box : {ExtraCheck, UnlikeCheck, LikeCheck}) checks->addWidget(box);
  checks->addStretch();
  job->addLayout(checks, 6, 1, 1, 3);
  auto* tools = new QHBoxLayout;
  tools->addWidget(QueryOption);
  tools->addWidget(EditorOn);
  tools->addStretch();
  job->addLayout(tools, 7, 1, 1, 3);
  job->setColumnStretch(1, 1);
  job->setColumnStretch(3, 1);

  Frame2 = Make<QGroupBox>(this, "Frame2", "Job Execusion");
  auto* labelLog = Make<QLabel>(Frame2, "LabelLog", "Log File Name");
  LogFileTxt = Make<QLineEdit>(Frame2, "LogFileTxt");
  auto* labelResult = Make<QLabel>(Frame2, "LabelResult", "Result Summary");
  txtResult = Make<QPlainTextEdit>(Frame2, "txtResult");
  txtResult->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  txtResult->setReadOnly(true);
  txtResult->setAccessibleName("Result Summary");
  labelLog->setBuddy(LogFileTxt);
  labelResult->setBuddy(txtResult);
  auto* run = new QGridLayout(Frame2);
  run->addWidget(labelLog, 0, 0);
  run->addWidget(LogFileTxt, 0, 1);
  run->addWidget(labelResult, 1, 0, 1, 2);
  run->addWidget(txtResult, 2, 0, 1, 2);

  LoadCmd = Make<QPushButton>(this, "LoadCmd", "Load");
  saveCmd = Make<QPushButton>(this, "saveCmd", "Save");
  ExchangeCmd = Make<QPushButton>(this, "ExchangeCmd", "Exchange");
  clearCmd = Make<QPushButton>(this, "clearCmd", "Clear");
  ViewLogCmd = Make<QPushButton>(this, "ViewLogCmd", "View Log");
  SwitchCmd = Make<QPushButton>(this, "SwitchCmd", "Switch");
  RunCmd = Make<QPushButton>(this, "RunCmd", "Execute");
  CmdExit = Make<QPushButton>(this, "CmdExit", "Exit");
  for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(false);

  auto* page = new QGridLayout;
  // Both pages take the same place; one shows at a time.
  page->addWidget(Frame1, 0, 0);
  page->addWidget(Frame2, 0, 0);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* button : {LoadCmd, saveCmd, ExchangeCmd, clearCmd, ViewLogCmd}) buttons->addWidget(button);
  buttons->addStretch();
  for (QPushButton* button : {SwitchCmd, RunCmd, CmdExit}) buttons->addWidget(button);
  auto* whole = new QVBoxLayout(this);
  whole->addLayout(page);
  whole->addLayout(buttons);

  connect(JobTypeCmb, &QComboBox::currentIndexChanged, this, &DlgDataTrans::JobTypeCmb_Click);
  connect(QueryOption, &QCheckBox::clicked, this, &DlgDataTrans::QueryOption_Click);
  connect(EditorOn, &QCheckBox::toggled, this, &DlgDataTrans::EditorOn_Click);
  connect(RunCmd, &QPushButton::clicked, this, &DlgDataTrans::RunCmd_Click);
  connect(SwitchCmd, &QPushButton::clicked, this, &DlgDataTrans::SwitchCmd_Click);
  connect(saveCmd, &QPushButton::clicked, this, &DlgDataTrans::saveCmd_Click);
  connect(ExchangeCmd, &QPushButton::clicked, this, &DlgDataTrans::ExchangeCmd_Click);
  connect(clearCmd, &QPushButton::clicked, this, &DlgDataTrans::clearCmd_Click);
  connect(ViewLogCmd, &QPushButton::clicked, this, &DlgDataTrans::ViewLogCmd_Click);
  connect(LoadCmd, &QPushButton::clicked, this, &DlgDataTrans::LoadCmd_Click);
  connect(CmdExit, &QPushButton::clicked, this, &DlgDataTrans::CmdExit_Click);

  // Load steps.
  EditorOn->setChecked(false);
  QueryOption->setChecked(false);
  Click_QueryOption();
  clearCmd->hide();
  ViewLogCmd->hide();
  {
    const QSignalBlocker quiet(JobTypeCmb);
    for (const char* kind : kDataServiceKinds) JobTypeCmb->addItem(kind);
    JobTypeCmb->setCurrentIndex(-1);
  }
  instance_ = jobforms::NextInstance("DlgDataTrans");
  RegisterLoadedForm(this, "DlgDataTrans" + std::to_string(instance_));
  formLoaded = true;
  Frame1->show();
  Frame2->hide();
  resize(620, 480);
}

DlgDataTrans::~DlgDataTrans() { DlgColEdit2::Release(this); }

bool DlgDataTrans::Init(const std::string& userId, const std::string& jobName, const std::string& jobType) {
  std::string name = jobName;
  if (userId.empty()) {
    jobforms::AskForRegistration();
    name.clear();
  }
  userId_ = userId;
  jobName_ = name;
  if (name.empty()) {
    SelectJobType(jobType);
    return true;
  }
  const std::optional<int64_t> user = UserIdNumber(userId);
  if (!user) vb::Raise(vb::kErrInvalidCall, "DlgDataTrans", "The user id " + userId + " is no number.");
  const std::optional<DataTransJob> job = ReadDataTransJob(TheProgram().Man(), *user, name);
  if (!job) return true;
  // Another job's texts never stay behind in this one.
  ClearJobFields();
  if (job->sourceTable != kSourceByQuery) {
    TxtStable->setText(Q(SpecText(job->sourceTable, job->sourceFields)));
    TxtSFilter->setText(Q(job->sourceFilter));
  } else {
    QueryOption->setChecked(true);
    Click_QueryOption();
    TextQuery->setPlainText(Q(job->sourceFields));
  }
  TxtDtable->setText(Q(SpecText(job->targetTable, job->targetFields)));
  TxtDFilter->setText(Q(job->targetFilter));
  SelectJobType(job->jobType);
  jobNameTxt->setText(Q(name));
  if (job->actionCode) SetActionChecks(*job->actionCode);
  DescTxt->setPlainText(Q(job->description));
  return true;
}

void DlgDataTrans::ClearJobFields() {
  for (QLineEdit* box : {jobNameTxt, TxtStable, TxtSFilter, TxtDtable, TxtDFilter}) box->clear();
  TextQuery->clear();
  DescTxt->clear();
  QueryOption->setChecked(false);
  Click_QueryOption();
  for (QCheckBox* box : {ExtraCheck, UnlikeCheck, LikeCheck}) box->setChecked(false);
}

void DlgDataTrans::SelectJobType(const std::string& kind) {
  const std::string trimmed = vb::Trim(kind);
  if (trimmed.empty()) return;
  const int index = JobTypeCmb->findText(Q(trimmed), Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (index < 0) return;
  if (index == JobTypeCmb->currentIndex()) {
    ApplyJobType();
  } else {
    JobTypeCmb->setCurrentIndex(index);
  }
}

void DlgDataTrans::JobTypeCmb_Click() { ApplyJobType(); }

void DlgDataTrans::ApplyJobType() {
  const std::string kind = vb::Trim(Text(JobTypeCmb->currentText()));
  if (kind == "COMPARE_DATA" || kind == "RELOCATE_DATA") {
    for (QCheckBox* box : {ExtraCheck, UnlikeCheck, LikeCheck}) box->hide();
  } else if (kind == "TRANSFER_DATA") {
    ExtraCheck->setText("Transfer Extra");
    UnlikeCheck->setText("Transfer Unlike");
    ExtraCheck->setChecked(true);
    UnlikeCheck->setChecked(true);
    ExtraCheck->show();
    UnlikeCheck->show();
    LikeCheck->hide();
  } else if (kind == "DELETE_DATA") {
    ExtraCheck->setText("Delete Extra");
    UnlikeCheck->setText("Delete Unlike");
    LikeCheck->setText("Delete Like");
    ExtraCheck->setChecked(false);
    UnlikeCheck->setChecked(false);
    LikeCheck->setChecked(true);
    for (QCheckBox* box : {ExtraCheck, UnlikeCheck, LikeCheck}) box->show();
  }
}

void DlgDataTrans::SetActionChecks(int32_t code) {
  const std::optional<ActionChecks> checks = ActionChecksOf(Text(JobTypeCmb->currentText()), code);
  if (!checks) return;
  ExtraCheck->setChecked(checks->extra);
  UnlikeCheck->setChecked(checks->unlike);
  if (ActionBitsOf(Text(JobTypeCmb->currentText())).like != 0) LikeCheck->setChecked(checks->like);
}

void DlgDataTrans::QueryOption_Click() { Click_QueryOption(); }

void DlgDataTrans::Click_QueryOption() {
  const bool query = QueryOption->isChecked();
  for (QWidget* control : std::initializer_list<QWidget*>{TxtStable, TxtSFilter, LabelSource, LabelSFilter}) {
    control->setVisible(!query);
  }
  TextQuery->setVisible(query);
  LabelQuery->setVisible(query);
}

void DlgDataTrans::EditorOn_Click() { DlgColEdit2::Toggle(this, EditorOn->isChecked()); }

PickerSetup DlgDataTrans::PickerOptions() const { return {true, "Source Table", "Target Table", 0, false}; }

void DlgDataTrans::ApplyPick(const PickedColumns& pick, const std::string& target) {
  if (target.empty()) {
    MsgBox("Editing target is missing");
    return;
  }
  if (target == "Source Table") {
    if (QueryOption->isChecked()) {
      const int answer = MsgBox(
          "Currently, Data Service Dialog uses query to define source.\r\n"
          "This action will replace it with source table. Continue?",
          vbOKCancel, "Warning");
      if (answer != vbOK) return;
      QueryOption->setChecked(false);
      Click_QueryOption();
    }
    TxtStable->setText(Q(pick.FullText()));
  } else if (target == "Target Table") {
    TxtDtable->setText(Q(pick.FullText()));
  }
}

DataTransEntry DlgDataTrans::Entry() const {
  DataTransEntry entry;
  entry.jobName = Text(jobNameTxt->text());
  entry.kind = Text(JobTypeCmb->currentText());
  entry.sourceSpec = Text(TxtStable->text());
  entry.sourceFilter = Text(TxtSFilter->text());
  entry.queryChecked = QueryOption->isChecked();
  entry.query = Text(TextQuery->toPlainText());
  entry.targetSpec = Text(TxtDtable->text());
  entry.targetFilter = Text(TxtDFilter->text());
  entry.description = Text(DescTxt->toPlainText());
  entry.extraChecked = ExtraCheck->isChecked();
  entry.unlikeChecked = UnlikeCheck->isChecked();
  entry.likeChecked = LikeCheck->isChecked();
  return entry;
}

void DlgDataTrans::saveCmd_Click() {
  const std::string typed = Trimmed(jobNameTxt);
  if (typed.empty()) {
    MsgBox("Job name is missing");
    return;
  }
  if (!UserIdNumber(userId_)) {
    MsgBox("You have to register to FDK database before saving any job.");
    return;
  }
  std::string message;
  if (jobName_.empty()) {
    message = SaveNewJob();
  } else if (vb::SameName(jobName_, typed)) {
    message = UpdateJob();
  } else if (MsgBox("Job name has been changed. Save it as a new job?", vbYesNo) == vbYes) {
    message = SaveNewJob();
  } else {
    return;
  }
  if (!message.empty()) MsgBox(message);
}

std::string DlgDataTrans::SaveNewJob() {
  DataTransJob job;
  if (std::string message = GatherJobFields(Entry(), job); !message.empty()) return message;
  try {
    if (!JobNameIsNew(job.jobName, "JOB")) return "This job name is used already. Job name must be unique.";
    TheProgram().Man().SQLWrite(InsertDataTransJobSql(*UserIdNumber(userId_), job));
  } catch (const fdk::Error& e) {
    return e.description();
  }
  return {};
}

std::string DlgDataTrans::UpdateJob() {
  DataTransJob job;
  if (std::string message = GatherJobFields(Entry(), job); !message.empty()) return message;
  try {
    if (JobNameIsNew(job.jobName, "JOB")) return "This job does not exists and cannot be updated.";
    TheProgram().Man().SQLWrite(UpdateDataTransJobSql(*UserIdNumber(userId_), job));
  } catch (const fdk::Error& e) {
    return e.description();
  }
  return {};
}

void DlgDataTrans::SwitchCmd_Click() {
  const bool toJobPage = !Frame1->isVisibleTo(this);
  Frame1->setVisible(toJobPage);
  Frame2->setVisible(!toJobPage);
  saveCmd->setVisible(toJobPage);
  LoadCmd->setVisible(toJobPage);
  ExchangeCmd->setVisible(toJobPage);
  clearCmd->setVisible(!toJobPage);
  ViewLogCmd->setVisible(!toJobPage);
  RunCmd->setText(toJobPage ? "Execute" : "Run");
}

void DlgDataTrans::ShowStatus(const std::string& text) {
  if (!status_) status_ = new myMsgBox(this);
  status_->SetText(text, 0);
  status_->show();
}

void DlgDataTrans::RunCmd_Click() {
  HourGlassOn busy;
  busy.SetForm(this);
  if (Frame1->isVisibleTo(this)) {
    SwitchCmd_Click();
    return;
  }
  if (Trimmed(LogFileTxt).empty()) {
    MsgBox("Please specify log file name.");
    return;
  }
  try {
    txtResult->clear();
    RunKind(vb::Trim(Text(JobTypeCmb->currentText())));
  } catch (const fdk::Error& e) {
    MsgBox(e.description());
  }
}

void DlgDataTrans::RunKind(const std::string& kind) {
  const ActionBoxes bits = ActionBitsOf(kind);
  if (bits.extra == 0 && kind != "COMPARE_DATA" && kind != "RELOCATE_DATA") return;
  const bool any = ExtraCheck->isChecked() || UnlikeCheck->isChecked() || (bits.like != 0 && LikeCheck->isChecked());
  if (kind == "TRANSFER_DATA" && !any) MsgBox("You did not choose data to be transfered.");
  if (kind == "DELETE_DATA" && !any) MsgBox("You did not choose data to be deleted.");
  const int32_t code = GetActionCode(kind, ExtraCheck->isChecked(), UnlikeCheck->isChecked(), LikeCheck->isChecked());
  const RunTexts texts = BuildSourceTarget(Entry());
  if (!texts.message.empty()) {
    ShowStatus(texts.message);
    return;
  }
  const BusyGuard guard;
  if (!guard.Held()) {
    MsgBox("Another run is going on. Run this job when it has ended.");
    return;
  }
  const std::string failure =
      jobruns::RunDataService(kind, texts.source, texts.target, code, Trimmed(LogFileTxt), ProgressBoxOf(txtResult));
  if (!failure.empty()) MsgBox(failure);
}

void DlgDataTrans::ExchangeCmd_Click() {
  const QString source = TxtStable->text();
  TxtStable->setText(TxtDtable->text());
  TxtDtable->setText(source);
}

void DlgDataTrans::clearCmd_Click() { txtResult->clear(); }

void DlgDataTrans::ViewLogCmd_Click() {
  const std::string log = Trimmed(LogFileTxt);
  if (log.empty()) return;
  try {
    OpenInNotepad(log);
  } catch (const fdk::Error& e) {
    MsgBox(e.description());
  }
}

void DlgDataTrans::LoadCmd_Click() {
  const std::string user = TheProgram().userID;
  if (user.empty()) return;
  DlgGetJobItem picker(this);
  if (!picker.Init(user, " LIKE '%_DATA'")) return;
  picker.exec();
  if (!picker.Ok) return;
  const std::string name = picker.JobName;
  try {
    Init(user, name, "");
  } catch (const fdk::Error& e) {
    MsgBox(e.description());
  }
}

void DlgDataTrans::CmdExit_Click() {
  DlgColEdit2::Toggle(this, false);
  hide();
}

}  // namespace ferrydesk
