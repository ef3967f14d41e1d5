/*
 * Lets the user define validation rules for a table, store them as a job and run them, in one
 * dialog with two views. RuleLst and ErrorLst hold a rule and its message at the same row number.
 * SwitchCmd_Click changes between the rule view and the execution view, where ResultTxt covers the
 * lists and JobNameTxt holds the log file name instead of the job name. The text not on show waits
 * in jobNameText_ or logFileText_. DoCmd_Click first switches to the execution view and, pressed
 * there, calls Run. Init fills the controls from a stored job, and SaveCmd_Click stores them.
 */
#include "ferrydesk/jobs/dlg_validation.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ado/connection.h"
#include "ado/recordset.h"
#include "fdk/ferry.h"
#include "ferrydesk/foundation/common.h"
#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/foundation/index_def.h"
#include "ferrydesk/foundation/job_names.h"
#include "ferrydesk/foundation/program.h"
#include "ferrydesk/foundation/small_dialogs.h"
#include "ferrydesk/foundation/twips.h"
#include "ferrydesk/jobs/busy_flag.h"
#include "ferrydesk/jobs/dlg_col_edit2.h"
#include "ferrydesk/jobs/dlg_expr_editor.h"
#include "job_forms.h"
#include "progress_box.h"
#include "vb/error.h"
#include "vb/errors.h"
#include "vb/text.h"

namespace ferrydesk {

namespace {

// The result box's place in its frame, in twips.
constexpr int kResultTopTwips = 240;
constexpr int kResultHeightTwips = 3855;

}  // namespace

DlgValidation::DlgValidation(QWidget* parent) : QDialog(parent) {
  setObjectName("DlgValidation");
  setWindowTitle("Validation (Rule Defining)");
  Label7 = Make<QLabel>(this, "Label7", "Job Name");
  JobNameTxt = Make<QLineEdit>(this, "JobNameTxt");
  Label1 = Make<QLabel>(this, "Label1", "TargetTable");
  TableTxt = Make<QLineEdit>(this, "TableTxt");
  Label2 = Make<QLabel>(this, "Label2", "ID Fields");
  KFieldTxt = Make<QLineEdit>(this, "KFieldTxt");
  UserFunOption = Make<QCheckBox>(this, "UserFunOption", "Use User Function");
  EditorOn = Make<QCheckBox>(this, "EditorOn", "Use Table Editing Tool");
  ExprEditorOn = Make<QCheckBox>(this, "ExprEditorOn", "Use Expr Editing Tool");
  Label7->setBuddy(JobNameTxt);
  Label1->setBuddy(TableTxt);
  Label2->setBuddy(KFieldTxt);

  ResultFrame = Make<QGroupBox>(this, "ResultFrame", "Validation Rules");
  Label3 = Make<QLabel>(ResultFrame, "Label3", "Validation Rule");
  RuleTxt = Make<QLineEdit>(ResultFrame, "RuleTxt");
  Label4 = Make<QLabel>(ResultFrame, "Label4", "Error Message");
  MessageTxt = Make<QLineEdit>(ResultFrame, "MessageTxt");
  Label5 = Make<QLabel>(ResultFrame, "Label5", "Validation Rules");
  RuleLst = Make<QListWidget>(ResultFrame, "RuleLst");
  Label6 = Make<QLabel>(ResultFrame, "Label6", "Error Messages");
  ErrorLst = Make<QListWidget>(ResultFrame, "ErrorLst");
  cmdNewRule = Make<QPushButton>(ResultFrame, "cmdNewRule", "New Rule");
  AddRuleCmd = Make<QPushButton>(ResultFrame, "AddRuleCmd", "Add Rule");
  DeleteCmd = Make<QPushButton>(ResultFrame, "DeleteCmd", "Del Rule");
  EditCmd = Make<QPushButton>(ResultFrame, "EditCmd", "Edit Rule");
  // The box joins no layout, because it lies over the rule controls in the same frame.
  // PlaceResultBox has to set its geometry by hand.
  ResultTxt = Make<QPlainTextEdit>(ResultFrame, "ResultTxt");
  ResultTxt->setLineWrapMode(QPlainTextEdit::NoWrap);
  ResultTxt->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  ResultTxt->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  ResultTxt->setAccessibleName("Validation Result");
  Label3->setBuddy(RuleTxt);
  Label4->setBuddy(MessageTxt);
  Label5->setBuddy(RuleLst);
  Label6->setBuddy(ErrorLst);
  RuleLst->setAccessibleName("Validation Rules");
  ErrorLst->setAccessibleName("Error Messages");

  auto* rules = new QGridLayout(ResultFrame);
  rules->addWidget(Label3, 0, 0);
  rules->addWidget(RuleTxt, 0, 1);
  rules->addWidget(Label4, 1, 0);
  rules->addWidget(MessageTxt, 1, 1);
  auto* ruleButtons = new QHBoxLayout;
  for (QPushButton* button : {cmdNewRule, AddRuleCmd, DeleteCmd, EditCmd}) ruleButtons->addWidget(button);
  ruleButtons->addStretch();
  rules->addLayout(ruleButtons, 2, 1);
  auto* lists = new QGridLayout;
  lists->addWidget(Label5, 0, 0);
  lists->addWidget(RuleLst, 1, 0);
  lists->addWidget(Label6, 0, 1);
  lists->addWidget(ErrorLst, 1, 1);
  rules->addLayout(lists, 3, 0, 1, 2);
  rules->setRowStretch(3, 1);
  // The frame is as high as the result box that covers it in the execution view.
  ResultFrame->setFixedHeight(TwipsToPixels(kResultTopTwips + kResultHeightTwips) + 12);
  // The layout does not move ResultTxt, so the frame's own resize and show events are used to keep
  // the box in place.
  ResultFrame->installEventFilter(this);

  SaveCmd = Make<QPushButton>(this, "SaveCmd", "Save");
  LoadCmd = Make<QPushButton>(this, "LoadCmd", "Load");
  DoCmd = Make<QPushButton>(this, "DoCmd", "Execute");
  SwitchCmd = Make<QPushButton>(this, "SwitchCmd", "Show Results");
  ClearCmd = Make<QPushButton>(this, "ClearCmd", "Clear");
  ExitCmd = Make<QPushButton>(this, "ExitCmd", "Exit");
  // Buttons in a QDialog are auto-default, so Enter in a line edit would press one of them. The
  // search also reaches the buttons inside ResultFrame, and it must come after the last button is
  // made.
  for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(false);

  auto* top = new QGridLayout;
  top->addWidget(Label7, 0, 0);
  top->addWidget(JobNameTxt, 0, 1);
  top->addWidget(Label1, 1, 0);
  top->addWidget(TableTxt, 1, 1);
  top->addWidget(Label2, 2, 0);
  top->addWidget(KFieldTxt, 2, 1);
  auto* boxes = new QHBoxLayout;
  for (QCheckBox* box : {UserFunOption, EditorOn, ExprEditorOn}) boxes->addWidget(box);
  boxes->addStretch();
  top->addLayout(boxes, 3, 1);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* button : {SaveCmd, LoadCmd}) buttons->addWidget(button);
  buttons->addStretch();
  for (QPushButton* button : {DoCmd, SwitchCmd, ClearCmd, ExitCmd}) buttons->addWidget(button);
  auto* whole = new QVBoxLayout(this);
  whole->addLayout(top);
  whole->addWidget(ResultFrame);
  whole->addLayout(buttons);

  connect(AddRuleCmd, &QPushButton::clicked, this, &DlgValidation::AddRuleCmd_Click);
  connect(RuleLst, &QListWidget::currentRowChanged, this, &DlgValidation::RuleLst_Click);
  // A click on the row that is already current does not change the row, so currentRowChanged alone
  // would not refill the boxes, for example after New Rule has emptied them. A click on another
  // row runs the slot twice with the same outcome.
  connect(RuleLst, &QListWidget::itemClicked, this, &DlgValidation::RuleLst_Click);
  connect(RuleLst, &QListWidget::itemDoubleClicked, this, &DlgValidation::RuleLst_DblClick);
  connect(EditCmd, &QPushButton::clicked, this, &DlgValidation::EditCmd_Click);
  connect(DeleteCmd, &QPushButton::clicked, this, &DlgValidation::DeleteCmd_Click);
  connect(cmdNewRule, &QPushButton::clicked, this, &DlgValidation::cmdNewRule_Click);
  connect(UserFunOption, &QCheckBox::toggled, this, &DlgValidation::UserFunOption_Click);
  connect(EditorOn, &QCheckBox::toggled, this, &DlgValidation::EditorOn_Click);
  connect(ExprEditorOn, &QCheckBox::toggled, this, &DlgValidation::ExprEditorOn_Click);
  connect(SwitchCmd, &QPushButton::clicked, this, &DlgValidation::SwitchCmd_Click);
  connect(DoCmd, &QPushButton::clicked, this, &DlgValidation::DoCmd_Click);
  connect(SaveCmd, &QPushButton::clicked, this, &DlgValidation::SaveCmd_Click);
  connect(LoadCmd, &QPushButton::clicked, this, &DlgValidation::LoadCmd_Click);
  connect(ClearCmd, &QPushButton::clicked, this, &DlgValidation::ClearCmd_Click);
  connect(ExitCmd, &QPushButton::clicked, this, &DlgValidation::ExitCmd_Click);

  // Load steps.
  instance_ = jobforms::NextInstance("DlgValidation");
  RegisterLoadedForm(this, "DlgValidation" + std::to_string(instance_));
  // The explicit hide makes the dialog start in the rule view, since InExecutionView reads the
  // view from this box's visibility.
  ResultTxt->hide();
  UserFunOption->hide();
  DeleteCmd->setEnabled(false);
  formLoaded = true;
  resize(640, sizeHint().height());
}

DlgValidation::~DlgValidation() {
  // The shared tools outlive this dialog instead of pointing at it.
  DlgColEdit2::Release(this);
  dlgExprEditor::Release(this);
}

bool DlgValidation::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ResultFrame && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) PlaceResultBox();
  // The event is watched and not consumed, so the frame still handles its own resize and show.
  return QDialog::eventFilter(watched, event);
}

// Lays the result box over the frame with 8 pixels free on both sides: a frame 600 pixels wide
// gives a box 584 wide. The raise puts it above the sibling controls it has to cover.
void DlgValidation::PlaceResultBox() {
  const int margin = 8;
  ResultTxt->setGeometry(margin, TwipsToPixels(kResultTopTwips), ResultFrame->width() - 2 * margin,
                         TwipsToPixels(kResultHeightTwips));
  ResultTxt->raise();
}

// isVisibleTo tells whether the box would show if the dialog did, so the answer also holds while
// the dialog itself is hidden, when isVisible would be false. It takes a non-const widget pointer,
// hence the cast.
bool DlgValidation::InExecutionView() const { return ResultTxt->isVisibleTo(const_cast<DlgValidation*>(this)); }

// Read the job name through this method and not from JobNameTxt, which holds the log file name in
// the execution view.
std::string DlgValidation::JobNameText() const { return InExecutionView() ? jobNameText_ : Text(JobNameTxt->text()); }

// Prepares the dialog for a user and, if a name is given, a stored job. With no user id it offers
// registration and drops the job name, so nothing is read. The job is read before a member or
// control changes, so a failed read leaves the dialog as it was. An empty name sets userId_ and
// loadedName_ but keeps the controls' present contents.
bool DlgValidation::Init(const std::string& userId, const std::string& jobName) {
  std::string name = jobName;
  if (userId.empty()) {
    jobforms::AskForRegistration();
    name.clear();
  }
  std::optional<ValidationJob> job;
  if (!name.empty()) {
    const std::optional<int64_t> user = UserIdNumber(userId);
    if (!user) vb::Raise(vb::kErrInvalidCall, "DlgValidation", "The user id " + userId + " is no number.");
    job = ReadValidationJob(TheProgram().Man(), *user, name);
    if (!job) vb::Raise(ado::adErrNoCurrentRecord, "DlgValidation", "There is no validation job " + name + ".");
  }
  userId_ = userId;
  loadedName_ = name;
  if (!job) return true;
  // JobNameTxt shows the log file in the execution view, so the job name goes to the text that
  // SwitchCmd_Click puts back later.
  if (InExecutionView()) {
    jobNameText_ = name;
  } else {
    JobNameTxt->setText(Q(name));
  }
  TableTxt->setText(Q(job->tableName));
  KFieldTxt->setText(Q(job->keyFields));
  UserFunOption->setChecked(job->jobType != kValidationType);
  // setChecked emits toggled only when the state changes. The direct call brings the message
  // controls in line with the option in either case.
  UserFunOption_Click();
  RuleLst->clear();
  ErrorLst->clear();
  for (const ValidationRule& rule : job->rules) {
    RuleLst->addItem(Q(rule.rule));
    ErrorLst->addItem(Q(rule.message));
  }
  DeleteCmd->setEnabled(false);
  return true;
}

// Checks the entries and appends the rule and its message to both lists together, which keeps
// their row numbers paired. Duplicates are found without regard to case or outer blanks: "qty > 0"
// is refused when "QTY > 0" is listed.
void DlgValidation::AddRuleCmd_Click() {
  const std::string rule = Trimmed(RuleTxt);
  const std::string message = Trimmed(MessageTxt);
  if (Trimmed(TableTxt).empty() || Trimmed(KFieldTxt).empty() || rule.empty()) {
    MsgBox("Blank entries are not allowed");
    return;
  }
  for (const std::string& listed : jobforms::ListTexts(RuleLst)) {
    if (vb::Upper(vb::Trim(listed)) == vb::Upper(rule)) {
      MsgBox("Rule is already in list.");
      return;
    }
  }
  if (message.empty() && !UserFunOption->isChecked()) {
    MsgBox("Blank entries are not allowed");
    return;
  }
  RuleLst->addItem(Q(rule));
  // A user function rule has no message, but ErrorLst still needs a row for it; otherwise later
  // messages would move up to the wrong rules.
  ErrorLst->addItem(UserFunOption->isChecked() ? QString(" ") : Q(message));
  RuleTxt->clear();
  MessageTxt->clear();
}

void DlgValidation::RuleLst_Click() {
  const int row = RuleLst->currentRow();
  // Clearing the list also reports a row change, with -1 for no current row.
  if (row < 0) return;
  DeleteCmd->setEnabled(true);
  RuleTxt->setText(RuleLst->item(row)->text());
  QListWidgetItem* message = ErrorLst->item(row);
  MessageTxt->setText(message ? message->text() : QString());
}

void DlgValidation::EditCmd_Click() {
  const int row = RuleLst->currentRow();
  // A row can stay current after its item has been deselected, so both are checked before its
  // texts are overwritten.
  if (row < 0 || !RuleLst->item(row)->isSelected()) return;
  RuleLst->item(row)->setText(RuleTxt->text());
  if (QListWidgetItem* message = ErrorLst->item(row)) message->setText(MessageTxt->text());
}

// Removes the current row from both lists and leaves no row current, so a further call does
// nothing until a rule is chosen again. takeItem hands the item over to the caller, hence the
// deletes.
void DlgValidation::RemoveSelectedRule() {
  const int row = RuleLst->currentRow();
  if (row < 0) return;
  {
    // Taking an item makes a neighbour current. Unblocked, that would run RuleLst_Click between
    // the two removals, while the row numbers of the lists do not match.
    const QSignalBlocker quiet(RuleLst);
    delete RuleLst->takeItem(row);
    delete ErrorLst->takeItem(row);
    RuleLst->setCurrentRow(-1);
  }
  RuleTxt->clear();
  MessageTxt->clear();
}

void DlgValidation::DeleteCmd_Click() {
  RemoveSelectedRule();
  if (RuleLst->count() == 0) DeleteCmd->setEnabled(false);
}

void DlgValidation::RuleLst_DblClick() {
  RemoveSelectedRule();
  // The first click of the double click has already enabled the button through RuleLst_Click, and
  // now no row is current.
  DeleteCmd->setEnabled(false);
}

// Empties the two input boxes and nothing else; a rule enters the list through AddRuleCmd_Click.
void DlgValidation::cmdNewRule_Click() {
  RuleTxt->clear();
  MessageTxt->clear();
}

// Run passes no messages for user functions, so the message controls are switched off. Entries
// already in ErrorLst stay there and are still saved.
void DlgValidation::UserFunOption_Click() {
  const bool udf = UserFunOption->isChecked();
  if (udf) MessageTxt->clear();
  MessageTxt->setEnabled(!udf);
  ErrorLst->setEnabled(!udf);
}

void DlgValidation::EditorOn_Click() { DlgColEdit2::Toggle(this, EditorOn->isChecked()); }

void DlgValidation::ExprEditorOn_Click() {
  dlgExprEditor::Toggle(this, ExprEditorOn->isChecked(), editorReady_, false);
}

PickerSetup DlgValidation::PickerOptions() const { return {false, "", "", 0, true}; }

void DlgValidation::ApplyPick(const PickedColumns& pick, const std::string&) {
  TableTxt->setText(Q(pick.TableRef()));
  // The run takes ID fields as plain column names: no key marks.
  KFieldTxt->setText(Q(pick.PlainColumnList()));
}

// Clears the view on show only. In the rule view the job name and loadedName_ stay, so a save
// under the same name still updates the loaded job.
void DlgValidation::ClearCmd_Click() {
  if (InExecutionView()) {
    ResultTxt->clear();
    return;
  }
  for (QLineEdit* box : {TableTxt, KFieldTxt, RuleTxt, MessageTxt}) box->clear();
  RuleLst->clear();
  ErrorLst->clear();
  DeleteCmd->setEnabled(false);
}

// Changes the view and swaps the two meanings of JobNameTxt. With job name JOBA and log file
// a.log, entering the execution view stores JOBA and shows a.log; going back stores the log name
// as edited and shows JOBA.
void DlgValidation::SwitchCmd_Click() {
  // The target view is worked out once at the start, because setVisible below changes what
  // InExecutionView answers.
  const bool toExecution = !InExecutionView();
  SwitchCmd->setText(toExecution ? "Show Rules" : "Show Results");
  ResultFrame->setTitle(toExecution ? "Validation Result" : "Validation Rules");
  setWindowTitle(toExecution ? "Validation (Execution)" : "Validation (Rule Defining)");
  Label7->setText(toExecution ? "Log File" : "Job Name");
  DoCmd->setText(toExecution ? "Run" : "Execute");
  if (toExecution) {
    jobNameText_ = Text(JobNameTxt->text());
    JobNameTxt->setText(Q(logFileText_));
  } else {
    logFileText_ = Text(JobNameTxt->text());
    JobNameTxt->setText(Q(jobNameText_));
  }
  ResultTxt->setVisible(toExecution);
  // The frame need not resize or show at a switch, so the event filter cannot be relied on to
  // place the box here.
  if (toExecution) PlaceResultBox();
  for (QWidget* control :
       std::initializer_list<QWidget*>{Label3, RuleTxt, Label4, MessageTxt, AddRuleCmd, DeleteCmd, EditCmd, cmdNewRule,
                                       LoadCmd, SaveCmd, UserFunOption, EditorOn, ExprEditorOn}) {
    control->setVisible(!toExecution);
  }
  DoCmd->show();
}

// Serves both views. In the rule view it checks that there is something to run and just switches;
// in the execution view it takes the log file name and starts the run.
void DlgValidation::DoCmd_Click() {
  if (!InExecutionView()) {
    if (Trimmed(TableTxt).empty() || Trimmed(KFieldTxt).empty()) {
      MsgBox("Blank entries are not allowed");
    } else if (RuleLst->count() == 0) {
      MsgBox("No rule in rule list.");
    } else {
      SwitchCmd_Click();
    }
    return;
  }
  logFileText_ = Text(JobNameTxt->text());
  if (vb::Trim(logFileText_).empty()) {
    MsgBox("Log file name is blank");
    return;
  }
  HourGlassOn busy;
  busy.SetForm(this);
  // The guard lives until this method returns, so it covers the whole of Run.
  const BusyGuard guard;
  if (!guard.Held()) {
    MsgBox("Another run is going on. Run this job when it has ended.");
    return;
  }
  Run();
}

// Runs the listed rules and shows the outcome in ResultTxt. logOpened and attached record how far
// the setup got, so that the closing steps undo only what was done. An fdk::Error ends in a
// message box and does not reach the caller.
void DlgValidation::Run() {
  fdk::IDbFerry& man = TheProgram().Man();
  fdk::RecordsetPtr rows;
  bool logOpened = false;
  bool attached = false;
  try {
    man.OpenLogFile(logFileText_);
    logOpened = true;
    man.AttachProgressTextbox(vb::Variant(ProgressBoxOf(ResultTxt)));
    attached = true;
    std::vector<std::string> rules;
    std::vector<std::string> messages;
    for (const ValidationRule& rule : ListedRules()) {
      rules.push_back(rule.rule);
      messages.push_back(rule.message);
    }
    std::string table = Trimmed(TableTxt);
    std::string keys = Trimmed(KFieldTxt);
    std::string log;
    rows = UserFunOption->isChecked() ? man.Validate2(table, keys, rules, log)
                                      : man.Validate(table, keys, rules, messages, log);
    // The run counts as clean when there is no recordset, when it is not open, or when it is
    // empty, which ADO shows by Bof and Eof both being true. Otherwise the log text is shown.
    const bool clean = !rows || rows->State() != ado::adStateOpen || (rows->Bof() && rows->Eof());
    ReportProgress(clean ? std::string("Validation check is ok") : log);
  } catch (const fdk::Error& e) {
    // The run's log and result say why it stopped, not only the box.
    if (logOpened && attached) {
      try {
        ReportProgress(e.description());
      } catch (const fdk::Error&) {
        // The box below still tells it.
      }
    }
    MsgBox(e.description());
  }
  // The closing steps run after success and failure alike, in a try of their own, so an error in
  // them is also shown in a box.
  try {
    CloseIfOpen(rows);
    if (logOpened) man.CloseLogFile();
    if (attached) man.DetachProgressTextBox();
  } catch (const fdk::Error& e) {
    MsgBox(e.description());
  }
}

// Pairs both lists by row number, for Run as well as for saving. A rule without a message row gets
// an empty message.
std::vector<ValidationRule> DlgValidation::ListedRules() const {
  std::vector<ValidationRule> rules;
  for (int i = 0; i < RuleLst->count(); ++i) {
    QListWidgetItem* message = ErrorLst->item(i);
    rules.push_back({Text(RuleLst->item(i)->text()), message ? Text(message->text()) : std::string()});
  }
  return rules;
}

// Stores the controls as a job once a numeric user id, a job name, a table and key fields are
// present. The loaded job's own name means an update; another name means a new job, which must not
// be in use yet.
void DlgValidation::SaveCmd_Click() {
  const std::optional<int64_t> user = UserIdNumber(userId_);
  if (!user) {
    MsgBox("You have to register to FDK database before saving any job.");
    return;
  }
  ValidationJob job;
  job.jobName = vb::Trim(JobNameText());
  job.tableName = Trimmed(TableTxt);
  job.keyFields = Trimmed(KFieldTxt);
  if (job.jobName.empty()) {
    MsgBox("Job name is missing");
    return;
  }
  if (job.tableName.empty()) {
    MsgBox("Table name is missing.");
    return;
  }
  if (job.keyFields.empty()) {
    MsgBox("Key fields is missing.");
    return;
  }
  job.jobType = UserFunOption->isChecked() ? kValidationUdfType : kValidationType;
  job.rules = ListedRules();
  try {
    std::string updated;
    if (!loadedName_.empty() && vb::Upper(loadedName_) == vb::Upper(job.jobName)) {
      // The loaded spelling is passed on as the job to update, so a change of case alone, JOB1 to
      // job1, still finds the stored job.
      updated = loadedName_;
    } else {
      // The question comes up only if a job was loaded; a job defined from scratch goes straight
      // to the name check.
      if (!loadedName_.empty() &&
          MsgBox("You have changed jobname. DO you want to save it as new job?", vbYesNo) != vbYes) {
        return;
      }
      if (!JobNameIsNew(job.jobName, "JOB")) {
        MsgBox("This job name is used already. CHoose another.");
        return;
      }
    }
    StoreValidationJob(*TheProgram().GetFdkConnection(), *user, updated, job);
  } catch (const fdk::Error& e) {
    MsgBox(e.description());
  }
}

void DlgValidation::LoadCmd_Click() {
  if (userId_.empty()) userId_ = TheProgram().userID;
  if (userId_.empty()) {
    MsgBox("Blank user id.");
    return;
  }
  const std::string name = vb::Trim(JobNameText());
  if (name.empty()) {
    MsgBox("Nothing to load.");
    return;
  }
  try {
    Init(userId_, name);
  } catch (const fdk::Error&) {
    MsgBox("Cannot load " + name);
  }
}

void DlgValidation::ExitCmd_Click() {
  hide();
  // The slot runs inside ExitCmd's own click signal, so the dialog and its button may be destroyed
  // only after control is back in the event loop.
  deleteLater();
}

}  // namespace ferrydesk
