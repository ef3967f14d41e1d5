/*
 * Shows the window in which a batch job is named, written as text and saved. After construction,
 * Init has to be called: it checks the user, fills the job list and sets mode_ to "NEW" or "OLD",
 * which later decides how saving works. The key word buttons and the job list type their text into
 * JobDefTxt, so the definition is held in that editor alone. SaveCmd_Click checks the entries and
 * then either updates the opened job or passes on to SaveNew, which inserts a row.
 */
#include "ferrydesk/jobs/dlg_batch_job.h"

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
#include "ferrydesk/foundation/common.h"
#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/foundation/job_names.h"
#include "ferrydesk/foundation/program.h"
#include "ferrydesk/jobs/batch_job.h"
#include "ferrydesk/jobs/job_list.h"
#include "job_forms.h"
#include "vb/error.h"
#include "vb/errors.h"
#include "vb/text.h"

namespace ferrydesk {

namespace {

struct KeyWord {
  const char* caption;
  bool enabled;
};
// Index order; each button types its caption.
const KeyWord kKeyWords[] = {
    {"IF THEN", false},  {"ELSEIF THEN", false}, {"ELSE", false},     {"ENDIF", false}, {"DOJOB", true},
    {"STATUS()", false}, {"END JOB", false},     {"EXIT JOB", false}, {"WRITE", true},  {"AND", false},
    {"OR", false},       {"NOT", false},         {"(", false},        {")", false}};

}  // namespace

// Builds the controls and their layout, but knows neither user nor job yet. Until Init has stored
// a user id, SaveCmd_Click refuses to save.
DlgBatchJob::DlgBatchJob(QWidget* parent) : QDialog(parent) {
  setObjectName("DlgBatchJob");
  setWindowTitle("Batch Job Definition");
  Label1 = Make<QLabel>(this, "Label1", "Batch Job Name");
  jobNameTxt = Make<QLineEdit>(this, "jobNameTxt");
  Label3 = Make<QLabel>(this, "Label3", "Job Definition");
  JobDefTxt = Make<QPlainTextEdit>(this, "JobDefTxt");
  JobDefTxt->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // Without wrapping, each line on screen is one line of the definition, and the fixed font keeps
  // indentation aligned.
  JobDefTxt->setLineWrapMode(QPlainTextEdit::NoWrap);
  JobDefTxt->setAccessibleName("Job Definition");
  Label1->setBuddy(jobNameTxt);
  Label3->setBuddy(JobDefTxt);
  Frame2 = Make<QGroupBox>(this, "Frame2", "Edit Help");
  Frame1 = Make<QGroupBox>(Frame2, "Frame1", "Key Word");
  auto* words = new QGridLayout(Frame1);
  // Two buttons to a row: index 5 lands in row 5 / 2 = 2, column 5 % 2 = 1. The lambda copies i,
  // so each button passes its own index to KWordCmd_Click.
  for (int i = 0; i < static_cast<int>(std::size(kKeyWords)); ++i) {
    QPushButton* button = Make<QPushButton>(Frame1, "KWordCmd", kKeyWords[i].caption);
    button->setProperty("index", i);
    button->setAutoDefault(false);
    // Reachable by the Tab key only, so a mouse click does not take the focus away from the
    // editor.
    button->setFocusPolicy(Qt::TabFocus);
    words->addWidget(button, i / 2, i % 2);
    connect(button, &QPushButton::clicked, this, [this, i] { KWordCmd_Click(i); });
    KWordCmd.push_back(button);
  }
  Label2 = Make<QLabel>(Frame2, "Label2", "Job List");
  JobNameCmb = Make<QComboBox>(Frame2, "JobNameCmb");
  AddJNameCmd = Make<QPushButton>(Frame2, "AddJNameCmd", ">");
  AddJNameCmd->setAccessibleName("Add Job Name");
  AddJNameCmd->setMaximumWidth(30);
  Label2->setBuddy(JobNameCmb);
  auto* help = new QVBoxLayout(Frame2);
  help->addWidget(Frame1);
  help->addWidget(Label2);
  auto* jobRow = new QHBoxLayout;
  jobRow->addWidget(JobNameCmb, 1);
  jobRow->addWidget(AddJNameCmd);
  help->addLayout(jobRow);
  help->addStretch();

  SaveCmd = Make<QPushButton>(this, "SaveCmd", "Save");
  ExitCmd = Make<QPushButton>(this, "ExitCmd", "Exit");
  // In a dialog, push buttons are automatic defaults unless told otherwise, and Enter in the name
  // box would then press one of them.
  for (QPushButton* button : {AddJNameCmd, SaveCmd, ExitCmd}) button->setAutoDefault(false);

  auto* grid = new QGridLayout(this);
  grid->addWidget(Label1, 0, 0);
  grid->addWidget(jobNameTxt, 1, 0);
  grid->addWidget(Label3, 2, 0);
  grid->addWidget(JobDefTxt, 3, 0);
  grid->addWidget(Frame2, 1, 1, 3, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(SaveCmd);
  buttons->addWidget(ExitCmd);
  grid->addLayout(buttons, 4, 0, 1, 2);
  grid->setColumnStretch(0, 1);
  grid->setRowStretch(3, 1);

  // The activated signal comes only from a choice by the user, and also when the entry already
  // shown is chosen again, so the same job name can be typed twice in a row.
  connect(JobNameCmb, &QComboBox::activated, this, &DlgBatchJob::JobNameCmb_Click);
  connect(SaveCmd, &QPushButton::clicked, this, &DlgBatchJob::SaveCmd_Click);
  connect(ExitCmd, &QPushButton::clicked, this, &DlgBatchJob::ExitCmd_Click);

  // Load steps.
  instance_ = jobforms::NextInstance("DlgBatchJob");
  // The instance number is part of the registered name, so instance 2 is listed as "DlgBatchJob2".
  RegisterLoadedForm(this, "DlgBatchJob" + std::to_string(instance_));
  formLoaded = true;
  // Buttons are matched by caption, so renaming one of these two key words in the table would
  // leave its button disabled.
  for (QPushButton* button : KWordCmd) button->setEnabled(button->text() == "WRITE" || button->text() == "DOJOB");
  resize(640, 440);
}

// Prepares the window for a user and, when jobName is not empty, for an existing job. False means
// there is no user and registration was asked for, so the window is not ready for use. A user id
// that is not a number raises an error instead.
bool DlgBatchJob::Init(const std::string& userId, const std::string& jobName) {
  if (userId.empty()) {
    jobforms::AskForRegistration();
    return false;
  }
  const std::optional<int64_t> user = UserIdNumber(userId);
  if (!user) vb::Raise(vb::kErrInvalidCall, "DlgBatchJob", "The user id " + userId + " is no number.");
  // Kept only after it has proved to be a number; the save functions dereference
  // UserIdNumber(userId_) without testing it again.
  userId_ = userId;
  jobName_ = jobName;
  JobList jobs;
  jobs.Load(TheProgram().Man(), *user);
  {
    // Filled with signals off and then set to no entry, so no job name looks chosen at the start.
    const QSignalBlocker quiet(JobNameCmb);
    JobNameCmb->clear();
    for (const JobList::Entry& entry : jobs.Entries()) JobNameCmb->addItem(Q(entry.name));
    JobNameCmb->setCurrentIndex(-1);
  }
  // An empty name stands for a new job: the name box and the editor are left as they are.
  if (jobName.empty()) {
    mode_ = "NEW";
    return true;
  }
  mode_ = "OLD";
  jobNameTxt->setText(Q(jobName));
  // Stored definitions may hold "\r\n" while the editor works with "\n", so "A\r\nB" is shown as
  // "A\nB". SaveCmd_Click passes the text through BatchDefinitionText on the way back.
  if (const std::optional<std::string> definition = ReadBatchJobDefinition(TheProgram().Man(), *user, jobName))
    JobDefTxt->setPlainText(Q(ReplaceText(*definition, "\r\n", "\n")));
  return true;
}

void DlgBatchJob::KWordCmd_Click(int index) {
  TypeIntoControl(Text(KWordCmd[static_cast<size_t>(index)]->text()), JobDefTxt);
}

// The index is -1 when no entry is current, and then there is no text to type.
void DlgBatchJob::JobNameCmb_Click(int index) {
  if (index < 0) return;
  TypeIntoControl(Text(JobNameCmb->itemText(index)), JobDefTxt);
}

// The first problem found is told and ends the attempt; the window stays open in each case. An
// opened job whose name is unchanged is updated. A changed name, after a question, and a new job
// both go to SaveNew.
void DlgBatchJob::SaveCmd_Click() {
  if (userId_.empty()) {
    MsgBox("You have to register to FDK database before saving any job.");
    return;
  }
  const std::string name = TrimSpaces(Text(jobNameTxt->text()));
  const std::string definition = BatchDefinitionText(Text(JobDefTxt->toPlainText()));
  if (name.empty()) {
    MsgBox("Job name is missing");
    return;
  }
  if (definition.empty()) {
    MsgBox("Job fefinition is missing.");
    return;
  }
  try {
    if (mode_ == "OLD") {
      if (vb::SameName(name, jobName_)) {
        // The row is looked up by jobName_, the name the job was opened under, and not by the text
        // in the box, so it is found however SameName came to accept the two as equal.
        TheProgram().Man().SQLWrite(UpdateBatchJobSql(*UserIdNumber(userId_), jobName_, definition));
        return;
      }
      // Saving under a changed name adds a second job; the row under the old name is not touched.
      // Any answer but Yes saves nothing.
      if (MsgBox("You have changed jobname. DO you want to save it as new job?", vbYesNo) != vbYes) return;
    }
    SaveNew(name, definition);
  } catch (const fdk::Error& e) {
    MsgBox(e.description());
  }
}

// Names are checked before the insert, so a name in use leads to a message and no statement is
// sent. Library errors from either step are shown by SaveCmd_Click.
void DlgBatchJob::SaveNew(const std::string& name, const std::string& definition) {
  if (!JobNameIsNew(name, "JOB")) {
    MsgBox("This job name is used already. CHoose another.");
    return;
  }
  TheProgram().Man().SQLWrite(InsertBatchJobSql(*UserIdNumber(userId_), name, definition));
}

// Deletion is put off until control is back in the event loop, because this slot is still running
// on behalf of a button that belongs to the window.
void DlgBatchJob::ExitCmd_Click() {
  hide();
  deleteLater();
}

}  // namespace ferrydesk
