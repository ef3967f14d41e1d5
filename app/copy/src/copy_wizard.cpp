/*
 * Runs the modal dialogs that copy database tables from one alias to another, either as a new job
 * or from a saved one. NewCopyJob and EditCopyJob each reset the shared plan behind
 * copyDB::copyPlan(), fill it through step 1 or by loading a job, and pass on to MappingAndRun for
 * steps 2 and 3. Step 3 then clones the tables or saves the plan under a job name. The plan is the
 * state the dialogs share, so it must be reset before anything is written to it. The dialogs here
 * end their exec() by hiding, and callers read Ok or GetInfo, not the result of exec().
 */
#include "ferrydesk/copy/copy_wizard.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ado/recordset.h"
#include "fdk/foundation/text_scan.h"
#include "ferrydesk/copy/copy_database.h"
#include "ferrydesk/copy/dlg_copy_db2.h"
#include "ferrydesk/foundation/common.h"
#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/foundation/file_checks.h"
#include "ferrydesk/foundation/picture_box.h"
#include "ferrydesk/foundation/program.h"
#include "ferrydesk/foundation/show_prog_status.h"
#include "ferrydesk/foundation/small_dialogs.h"
#include "quiet_combo.h"
#include "vb/error.h"

namespace ferrydesk {

namespace copyDB {

// Looks for the first entry whose text equals the wanted text exactly, case included. Lists and
// combos answer a zero-based index, and -1 stands for no match or for a control of another type.
int FindListItem(QWidget* control, const std::string& text) {
  const QString wanted = Q(text);
  if (auto* list = qobject_cast<QListWidget*>(control)) {
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->text() == wanted) return i;
    return -1;
  }
  if (auto* combo = qobject_cast<QComboBox*>(control))
    return combo->findText(wanted, Qt::MatchExactly | Qt::MatchCaseSensitive);
  // Trees are searched by column 0 of their top-level items only, and the answer counts from one:
  // a match on the first item gives 1, not 0.
  if (auto* view = qobject_cast<QTreeWidget*>(control)) {
    for (int i = 0; i < view->topLevelItemCount(); ++i)
      if (view->topLevelItem(i)->text(0) == wanted) return i + 1;
  }
  return -1;
}

// Replaces the entry by inserting the new text and removing the old, so the position stays the
// same. An unknown old text changes nothing, and neither does a control that is not a list or a
// combo.
void RenameListItem(QWidget* control, const std::string& newText, const std::string& oldText, bool selectIt) {
  if (newText == oldText) return;
  const int at = FindListItem(control, oldText);
  if (auto* list = qobject_cast<QListWidget*>(control)) {
    if (at < 0) return;
    {
      // Inserting first pushes the old entry down by one: with the old text at row 2, the new one
      // takes row 2 and the old one is removed from row 3. takeItem hands over ownership, so the
      // item has to be deleted here.
      const QSignalBlocker quiet(list);
      list->insertItem(at, Q(newText));
      delete list->takeItem(at + 1);
    }
    // The blocker's scope has ended by now, so this selection does reach the list's handlers.
    if (selectIt) list->setCurrentRow(at);
  } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
    if (at < 0) return;
    {
      // The entries move while the old one goes: no choice handler may see
      // the neighbour that would stand in its place meanwhile.
      const QSignalBlocker quiet(combo);
      combo->insertItem(at, Q(newText));
      combo->removeItem(at + 1);
      // With no current entry left behind, the setCurrentIndex below is a real change and emits
      // its signal even if the renamed entry was the current one. Without selectIt the combo stays
      // with nothing chosen.
      combo->setCurrentIndex(-1);
    }
    if (selectIt) combo->setCurrentIndex(at);
  }
}

}  // namespace copyDB

namespace {

// The step-3 box as the library's progress text box; the window repaints
// as lines arrive, since the run holds the one thread.
class ProgressBoxAdapter : public vb::Object, public fdk::ProgressTextBox {
 public:
  explicit ProgressBoxAdapter(QPlainTextEdit* box) : box_(box) {}
  // A box that no longer exists counts as empty.
  bool IsEmpty() const override { return !box_ || box_->toPlainText().isEmpty(); }
  void InsertAtEnd(std::string_view text) override {
    if (!box_) return;
    // textCursor() returns a copy, so the moved cursor has to be set back. Moving it to the end
    // also drops a selection the user made in the box, which insertPlainText would otherwise
    // replace with the new line.
    QTextCursor end = box_->textCursor();
    end.movePosition(QTextCursor::End);
    box_->setTextCursor(end);
    box_->insertPlainText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    box_->verticalScrollBar()->setValue(box_->verticalScrollBar()->maximum());
    // User input is held back, not discarded: a click on Exit during the run waits in the queue
    // and is handled once normal event processing resumes. Timers and repaints do get through.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }

 private:
  // Becomes null by itself when the text box is destroyed, so an adapter still held through a
  // Variant does not write to a deleted widget.
  QPointer<QPlainTextEdit> box_;
};

}  // namespace

// ---- step 1

DlgCopyDB1::DlgCopyDB1(QWidget* parent) : QDialog(parent) {
  setObjectName("DlgCopyDB1");
  setWindowTitle("Create Tables Step1 (Table Selection)");
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  auto* aliases = new QGridLayout;
  QLabel* targetLabel = Make<QLabel>(this, "Label1", "Choose alias as destination ");
  DAliasCmb = Make<QComboBox>(this, "DAliasCmb");
  targetLabel->setBuddy(DAliasCmb);
  QLabel* sourceLabel = Make<QLabel>(this, "Label2", "Choose alias as source");
  SAliasCmb = Make<QComboBox>(this, "SAliasCmb");
  sourceLabel->setBuddy(SAliasCmb);
  aliases->addWidget(targetLabel, 0, 0);
  aliases->addWidget(sourceLabel, 0, 1);
  aliases->addWidget(DAliasCmb, 1, 0);
  aliases->addWidget(SAliasCmb, 1, 1);
  layout->addLayout(aliases);

  auto* tables = Make<QGroupBox>(this, "Frame1", "Select source tables ");
  auto* tablesLayout = new QVBoxLayout(tables);
  STableLst = Make<QListWidget>(tables, "STableLst");
  // Each click toggles one table without clearing the others, and the selection itself is the list
  // of tables to copy.
  STableLst->setSelectionMode(QAbstractItemView::MultiSelection);
  STableLst->setAccessibleName("Source tables");
  tablesLayout->addWidget(STableLst);
  auto* tableButtons = new QHBoxLayout;
  YesAllCmd = Make<QPushButton>(tables, "YesAllCmd", "Select All");
  NoAllCmd = Make<QPushButton>(tables, "NoAllCmd", "Reject All");
  tableButtons->addWidget(YesAllCmd);
  tableButtons->addWidget(NoAllCmd);
  tableButtons->addStretch();
  tablesLayout->addLayout(tableButtons);
  layout->addWidget(tables, 1);

  auto* options = new QHBoxLayout;
  auto* indexFrame = Make<QGroupBox>(this, "Frame2", "How to copy index");
  auto* indexLayout = new QVBoxLayout(indexFrame);
  yesIndexOpt = Make<QRadioButton>(indexFrame, "yesIndexOpt", "Copy indexes ");
  NoIndexOpt = Make<QRadioButton>(indexFrame, "NoIndexOpt", "Do not copy indexes ");
  indexLayout->addWidget(yesIndexOpt);
  indexLayout->addWidget(NoIndexOpt);
  auto* dataFrame = Make<QGroupBox>(this, "Frame3", "How to copy tables");
  auto* dataLayout = new QVBoxLayout(dataFrame);
  yesDataOpt = Make<QRadioButton>(dataFrame, "yesDataOpt", "Copy structure and data ");
  noDataOpt = Make<QRadioButton>(dataFrame, "noDataOpt", "Copy structure only");
  dataLayout->addWidget(yesDataOpt);
  dataLayout->addWidget(noDataOpt);
  options->addWidget(indexFrame);
  options->addWidget(dataFrame);
  layout->addLayout(options);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  NextCmd = Make<QPushButton>(this, "NextCmd", "Next");
  NextCmd->setDefault(true);
  CancelCmd = Make<QPushButton>(this, "CancelCmd", "Cancel");
  buttons->addWidget(NextCmd);
  buttons->addWidget(CancelCmd);
  layout->addLayout(buttons);
  resize(520, 440);

  // currentIndexChanged also fires when code changes the index, so both alias handlers can run
  // without a user's click.
  connect(DAliasCmb, &QComboBox::currentIndexChanged, this, &DlgCopyDB1::DAliasCmb_Click);
  connect(SAliasCmb, &QComboBox::currentIndexChanged, this, &DlgCopyDB1::SAliasCmb_Click);
  connect(YesAllCmd, &QPushButton::clicked, this, &DlgCopyDB1::YesAllCmd_Click);
  connect(NoAllCmd, &QPushButton::clicked, this, &DlgCopyDB1::NoAllCmd_Click);
  connect(NextCmd, &QPushButton::clicked, this, &DlgCopyDB1::NextCmd_Click);
  connect(CancelCmd, &QPushButton::clicked, this, &DlgCopyDB1::CancelCmd_Click);

  yesIndexOpt->setChecked(true);
  yesDataOpt->setChecked(true);
  Init();
}

// Defined here, where DlgCopyDB2 is a complete type, as destroying the dialog held in nextDlg_
// requires.
DlgCopyDB1::~DlgCopyDB1() = default;

bool DlgCopyDB1::Init() {
  // One alias list fills both combos, so the same alias can be chosen on both sides; NextCmd_Click
  // turns that choice down.
  std::shared_ptr<vb::Collection> aliases = GetAliasList();
  wizard::FillCombo(DAliasCmb, aliases);
  wizard::FillCombo(SAliasCmb, aliases);
  return true;
}

// Answers by key: text for the aliases, "yes" or "no" for the choices, and a collection of the
// selected names for "source tables". An unknown key gives an empty Variant.
vb::Variant DlgCopyDB1::GetInfo(const std::string& key) {
  if (key == "next") return vb::Variant(std::string(Ok ? "yes" : "no"));
  if (key == "target alias") return vb::Variant(TrimmedSpaces(DAliasCmb->currentText()));
  if (key == "source alias") return vb::Variant(TrimmedSpaces(SAliasCmb->currentText()));
  if (key == "source tables") {
    auto tables = std::make_shared<vb::Collection>();
    for (int i = 0; i < STableLst->count(); ++i)
      if (STableLst->item(i)->isSelected()) tables->Add(vb::Variant(Text(STableLst->item(i)->text())));
    return vb::Variant(std::static_pointer_cast<vb::Object>(tables));
  }
  // Gives an empty string if neither button of the pair is checked.
  auto choice = [](QRadioButton* yes, QRadioButton* no) {
    return vb::Variant(std::string(yes->isChecked() ? "yes" : no->isChecked() ? "no" : ""));
  };
  if (key == "copy index") return choice(yesIndexOpt, NoIndexOpt);
  if (key == "copy data") return choice(yesDataOpt, noDataOpt);
  return vb::Variant();
}

// Hands the prepared step 2 to the caller, who then owns it. The result is null if Next never
// built one, and a second call gives null too.
std::unique_ptr<DlgCopyDB2> DlgCopyDB1::GetNextDlg() { return std::move(nextDlg_); }

void DlgCopyDB1::DAliasCmb_Click() {
  const std::string name = Text(DAliasCmb->currentText());
  // The text is empty when no entry is current, and the plan then keeps the alias it had.
  if (name.empty()) return;
  try {
    copyDB::copyPlan().SetTgtDbAlias(name);
  } catch (const fdk::Error& e) {
    MsgBox(e.description(), vbOKOnly, "");
  }
}

void DlgCopyDB1::SAliasCmb_Click() {
  HourGlassOn busy;
  const std::string name = Text(SAliasCmb->currentText());
  if (name.empty()) return;
  try {
    CopyDatabase& plan = copyDB::copyPlan();
    // The plan takes the alias before the list is cleared, because the tables are read from that
    // source. If the alias is refused with an error, the former tables stay on show.
    plan.SetSrcDbAlias(name);
    STableLst->clear();
    for (const auto& entry : *plan.GetSourceTables2()) STableLst->addItem(Q(vb::CStr(entry.value)));
  } catch (const fdk::Error& e) {
    MsgBox(e.description(), vbOKOnly, "");
  }
}

void DlgCopyDB1::YesAllCmd_Click() { STableLst->selectAll(); }

void DlgCopyDB1::NoAllCmd_Click() { STableLst->clearSelection(); }

void DlgCopyDB1::CancelCmd_Click() {
  // Needed because NextCmd_Click sets Ok before it checks the input: after a Next that stopped at
  // a missing alias, Ok is still true, and leaving the dialog must take it back.
  Ok = false;
  hide();
}

void DlgCopyDB1::closeEvent(QCloseEvent* event) {
  Ok = false;
  QDialog::closeEvent(event);
}

// Escape arrives here without passing through CancelCmd_Click, so Ok is cleared on this path as
// well.
void DlgCopyDB1::reject() {
  Ok = false;
  QDialog::reject();
}

// Checks the aliases, adds each selected table to the plan, then builds step 2. The dialog stays
// open after a failed check, so the user can correct the input and press Next again.
void DlgCopyDB1::NextCmd_Click() {
  HourGlassOn busy;
  try {
    Ok = true;
    const std::string target = TrimmedSpaces(DAliasCmb->currentText());
    const std::string source = TrimmedSpaces(SAliasCmb->currentText());
    if (target.empty()) return void(MsgBox("Target Alias is missing.", vbOKOnly, ""));
    if (source.empty()) return void(MsgBox("Source Alias is missing.", vbOKOnly, ""));
    if (target == source) return void(MsgBox("Copy to oneself is not allowed.", vbOKOnly, ""));
    // Only an explicit "do not" turns copying off; with neither button checked, indexes and data
    // are copied.
    const bool copyIndex = !NoIndexOpt->isChecked();
    const bool copyData = !noDataOpt->isChecked();
    CopyDatabase& plan = copyDB::copyPlan();
    int taken = 0, failed = 0;
    for (int i = 0; i < STableLst->count(); ++i) {
      if (!STableLst->item(i)->isSelected()) continue;
      // Each table has its own try, so one that fails is reported and left out while the rest go
      // on. With three selected and one failing, taken is 2, failed is 1 and the wizard continues.
      try {
        auto table = std::make_shared<CopyTable>();
        table->Init(plan, Text(STableLst->item(i)->text()), copyIndex, copyData);
        // Added only after Init has succeeded, keyed by the name the table object then carries.
        plan.CopyTables.Add(table, table->name);
        ++taken;
      } catch (const fdk::Error& e) {
        ++failed;
        MsgBox("Error: " + e.description() + "\r\nThis source table will be removed from copy list.", vbOKOnly, "");
      }
    }
    if (taken == 0) {
      // Tells two empty outcomes apart: tables were selected but all of them failed, or none was
      // selected at all.
      MsgBox(failed > 0 ? "Copy list is empty." : "Source Table is not selected.", vbOKOnly, "");
      return;
    }
    // Parented to this dialog's parent, not to this dialog: NewCopyJob destroys step 1 before it
    // shows step 2, and a child would be deleted along with it while the unique_ptr still pointed
    // there.
    nextDlg_ = std::make_unique<DlgCopyDB2>(parentWidget());
    if (nextDlg_->Init()) {
      hide();
    } else {
      // Step 1 stays open in this case, and dropping the dialog keeps GetNextDlg from handing it
      // out if the user then cancels.
      nextDlg_.reset();
    }
  } catch (const fdk::Error& e) {
    MsgBox(e.description(), vbOKOnly, "");
    hide();
  }
}

// ---- step 3

DlgCopyDB3::DlgCopyDB3(QWidget* parent) : QDialog(parent) {
  setObjectName("DlgCopyDB3");
  setWindowTitle("Create Tables Step3 (Executing/Saving)");
  setModal(true);
  auto* layout = new QVBoxLayout(this);

  auto* run = Make<QGroupBox>(this, "Frame1", "Execute Job");
  auto* runLayout = new QGridLayout(run);
  QLabel* logLabel = Make<QLabel>(run, "Label1", "Log File Name");
  LogFileTxt = Make<QLineEdit>(run, "LogFileTxt");
  logLabel->setBuddy(LogFileTxt);
  GetLogNameCmd1 = Make<QPushButton>(run, "GetLogNameCmd1", "...");
  GetLogNameCmd1->setAccessibleName("Choose log file");
  GetLogNameCmd1->setMaximumWidth(40);
  Execute = Make<QPushButton>(run, "Execute", "Run");
  ReadLogCmd = Make<QPushButton>(run, "ReadLogCmd", "Read Log");
  runLayout->addWidget(logLabel, 0, 0);
  runLayout->addWidget(LogFileTxt, 0, 1);
  runLayout->addWidget(GetLogNameCmd1, 0, 2);
  auto* runButtons = new QHBoxLayout;
  runButtons->addWidget(Execute);
  runButtons->addWidget(ReadLogCmd);
  runButtons->addStretch();
  runLayout->addLayout(runButtons, 1, 0, 1, 3);
  QLabel* progressLabel = Make<QLabel>(run, "Label2", "Progress");
  ProgressTxt = Make<QPlainTextEdit>(run, "ProgressTxt");
  ProgressTxt->setReadOnly(true);
  progressLabel->setBuddy(ProgressTxt);
  runLayout->addWidget(progressLabel, 2, 0, 1, 3);
  runLayout->addWidget(ProgressTxt, 3, 0, 1, 3);

  // The progress panel: placed by hand, since the panel's button frames it.
  auto* panelArea = new QWidget(run);
  // The fixed height keeps the room reserved while the panel is hidden, so the dialog does not
  // shift when it appears. It fits the frame below with even margins: 8 above, 96 for the frame
  // and 8 beneath make 112.
  panelArea->setFixedHeight(112);
  BaseButton = Make<QPushButton>(panelArea, "BaseButton");
  BaseButton->setAccessibleName("Progress");
  BaseButton->setFocusPolicy(Qt::NoFocus);
  BaseFrame = Make<QGroupBox>(panelArea, "BaseFrame", "Progress");
  BaseFrame->setGeometry(8, 8, 440, 96);
  PicStatus = Make<PictureBox>(BaseFrame, "PicStatus");
  PicStatus->setGeometry(10, 22, 420, 22);
  txtAction = Make<QLabel>(BaseFrame, "txtAction");
  txtAction->setGeometry(10, 48, 420, 20);
  TaskName = Make<QLabel>(BaseFrame, "TaskName");
  TaskName->setGeometry(10, 70, 420, 20);
  // The panel starts hidden; Execute_Click passes its parts to a ProgressWindow for the run.
  BaseFrame->hide();
  BaseButton->hide();
  runLayout->addWidget(panelArea, 4, 0, 1, 3);
  // Row 3 holds the progress text, which takes the spare height when the dialog grows.
  runLayout->setRowStretch(3, 1);
  layout->addWidget(run, 1);

  auto* save = Make<QGroupBox>(this, "Frame2", "Save Job");
  auto* saveLayout = new QHBoxLayout(save);
  QLabel* jobLabel = Make<QLabel>(save, "Label3", "Job Name");
  jobNameTxt = Make<QLineEdit>(save, "jobNameTxt");
  jobLabel->setBuddy(jobNameTxt);
  saveCmd = Make<QPushButton>(save, "saveCmd", "Save");
  saveLayout->addWidget(jobLabel);
  saveLayout->addWidget(jobNameTxt, 1);
  saveLayout->addWidget(saveCmd);
  layout->addWidget(save);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  ExitCmd = Make<QPushButton>(this, "ExitCmd", "Exit");
  buttons->addWidget(ExitCmd);
  layout->addLayout(buttons);
  resize(500, 520);

  // The Variant shares ownership of the adapter, which CloneTables receives in this form to write
  // its progress lines.
  progressBox_ = vb::Variant(std::static_pointer_cast<vb::Object>(std::make_shared<ProgressBoxAdapter>(ProgressTxt)));
  connect(GetLogNameCmd1, &QPushButton::clicked, this, &DlgCopyDB3::GetLogNameCmd1_Click);
  connect(Execute, &QPushButton::clicked, this, &DlgCopyDB3::Execute_Click);
  connect(ReadLogCmd, &QPushButton::clicked, this, &DlgCopyDB3::ReadLogCmd_Click);
  connect(saveCmd, &QPushButton::clicked, this, &DlgCopyDB3::saveCmd_Click);
  connect(ExitCmd, &QPushButton::clicked, this, &DlgCopyDB3::ExitCmd_Click);
}

std::string DlgCopyDB3::GetOutputLogfName() {
  CommonDialog& dialog = TheProgram().CommonDialog1;
  dialog.Filter = "(*.log)|*.log";
  dialog.ShowSave();
  return dialog.FileName;
}

void DlgCopyDB3::GetLogNameCmd1_Click() {
  const std::string name = TrimSpaces(GetOutputLogfName());
  // An empty answer leaves the name already in the field untouched.
  if (!name.empty()) LogFileTxt->setText(Q(name));
}

// Runs the whole copy on the window's own thread and returns when it is finished or has failed.
// Both checks of the log name come before the busy flag is set, so leaving there has nothing to
// undo.
void DlgCopyDB3::Execute_Click() {
  HourGlassOn busy;
  const std::string logName = TrimmedSpaces(LogFileTxt->text());
  if (logName.empty()) return void(MsgBox("Log file name is missng", vbOKOnly, ""));
  if (!CheckFileName(logName, "W")) return;
  // A task due meanwhile must not start inside the run and take the
  // library's one log file.
  struct Busy {
    // A reference to the program's own flag, so setting it through busyRun is seen everywhere the
    // flag is read.
    bool& flag;
    bool was;
    QPushButton* button;
    // Runs on every way out of the handler, an exception included. It puts back the earlier value
    // instead of false, so a flag that was already set before the run stays set.
    ~Busy() {
      flag = was;
      button->setEnabled(true);
    }
  } busyRun{TheProgram().FdkIsBusy, TheProgram().FdkIsBusy, Execute};
  busyRun.flag = true;
  Execute->setEnabled(false);
  // Declared after busyRun and so destroyed before it: the program still counts as busy while the
  // panel goes away.
  ProgressWindow panel;
  try {
    panel.Init(BaseButton, BaseFrame, PicStatus, txtAction, TaskName);
    ShowProgStatus::StartProgress(panel);
    copyDB::copyPlan().CloneTables(logName, progressBox_);
    ShowProgStatus::StopProgress();
  } catch (const fdk::Error& e) {
    // Progress is stopped before the message box opens, so the panel is not left running behind
    // it.
    ShowProgStatus::StopProgress();
    MsgBox(e.description(), vbOKOnly, "");
  }
}

void DlgCopyDB3::ReadLogCmd_Click() {
  const std::string logName = TrimmedSpaces(LogFileTxt->text());
  if (logName.empty()) return;
  try {
    OpenInNotepad(logName);
  } catch (const fdk::Error& e) {
    MsgBox(e.description(), vbOKOnly, "");
  }
}

void DlgCopyDB3::saveCmd_Click() {
  const std::string jobName = TrimmedSpaces(jobNameTxt->text());
  if (jobName.empty()) return void(MsgBox("Job name is missing.", vbOKOnly, ""));
  try {
    // Stores the plan as it stands, whether or not it has been run; EditCopyJob loads it again by
    // this name.
    copyDB::copyPlan().Save(jobName);
  } catch (const fdk::Error& e) {
    MsgBox(e.description(), vbOKOnly, "");
  }
}

void DlgCopyDB3::ExitCmd_Click() {
  Ok = true;
  hide();
}

// ---- the job picker

DlgGetCopyDBJob::DlgGetCopyDBJob(QWidget* parent) : QDialog(parent) {
  setObjectName("DlgGetCopyDBJob");
  setWindowTitle("Create Tables Step1 (Select Job) ");
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  ObjectLbl = Make<QLabel>(this, "ObjectLbl", "Job to Create Tables");
  ObjectCmb = Make<QComboBox>(this, "ObjectCmb");
  ObjectCmb->setMinimumWidth(260);
  ObjectLbl->setBuddy(ObjectCmb);
  layout->addWidget(ObjectLbl);
  layout->addWidget(ObjectCmb);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  OkCmd = Make<QPushButton>(this, "OkCmd", "OK");
  OkCmd->setDefault(true);
  ExitCmd = Make<QPushButton>(this, "ExitCmd", "Cancel");
  buttons->addWidget(OkCmd);
  buttons->addWidget(ExitCmd);
  layout->addLayout(buttons);
  connect(OkCmd, &QPushButton::clicked, this, &DlgGetCopyDBJob::OkCmd_Click);
  connect(ExitCmd, &QPushButton::clicked, this, &DlgGetCopyDBJob::ExitCmd_Click);
}

// Fills the combo with the job names of one user. False means there is nothing to pick from, the
// user has been told why, and the dialog should not be shown.
bool DlgGetCopyDBJob::Init(const std::string& userId) {
  userId_ = userId;
  std::shared_ptr<ado::Recordset> jobs;
  try {
    // The id is joined to the statement unquoted, so it must consist of digits alone: "12" passes,
    // while "12a" and an empty id are refused before any query is sent.
    if (userId.empty() || userId.find_first_not_of("0123456789") != std::string::npos)
      vb::Raise(vb::kErrInvalidCall, "DlgGetCopyDBJob", "The user id " + userId + " is not a number.");
    jobs = TheProgram().Man().SQLRead("SELECT JOB_NAME FROM [fdk_default_dbalias].COPY_DB WHERE USER_ID=" + userId);
    for (; jobs && !jobs->Eof(); jobs->MoveNext()) ObjectCmb->addItem(Q(vb::CStr((*jobs)["JOB_NAME"])));
    CloseIfOpen(jobs);
  } catch (const fdk::Error& e) {
    CloseIfOpen(jobs);
    MsgBox(e.description(), vbOKOnly, "");
    return false;
  }
  if (ObjectCmb->count() == 0) {
    MsgBox("No Job to edit.", vbOKOnly, "");
    return false;
  }
  return true;
}

void DlgGetCopyDBJob::OkCmd_Click() {
  SelectedItem = TrimmedSpaces(ObjectCmb->currentText());
  // OK with no job text counts as a cancel, so a true Ok guarantees a name in SelectedItem.
  Ok = !SelectedItem.empty();
  hide();
}

void DlgGetCopyDBJob::ExitCmd_Click() {
  SelectedItem.clear();
  Ok = false;
  hide();
}

// Escape and the window's close button end up here and give the same result as Cancel: no name and
// Ok false.
void DlgGetCopyDBJob::reject() {
  SelectedItem.clear();
  Ok = false;
  QDialog::reject();
}

// ---- the commands

namespace {

// Steps 2 and 3 over the plan as it stands.
void MappingAndRun(std::unique_ptr<DlgCopyDB2> step2, QWidget* parent) {
  step2->exec();
  // Read before the reset, since the flag goes away with the dialog. Step 2 is destroyed before
  // step 3 is built.
  const bool goOn = step2->Ok;
  step2.reset();
  if (!goOn) return;
  // Looks at the plan after step 2, not at what step 1 put in, so that step 3 does not open with
  // nothing to copy.
  if (copyDB::CopyPlanIsEmpty()) return void(MsgBox("Copy list is empty.", vbOKOnly, ""));
  DlgCopyDB3 step3(parent);
  step3.exec();
}

}  // namespace

void NewCopyJob(QWidget* parent) {
  // Must come before step 1 is built, because that dialog's handlers write the aliases and tables
  // straight into the plan.
  copyDB::ResetCopyPlan(TheProgram().userID);
  std::unique_ptr<DlgCopyDB2> step2;
  {
    DlgCopyDB1 step1(parent);
    if (!step1.Init()) return;
    step1.exec();
    if (vb::CStr(step1.GetInfo("next")) == "no") return;
    // Takes ownership out of step 1 before the block ends and destroys it; step 2 lives on in the
    // outer variable.
    step2 = step1.GetNextDlg();
  }
  // Null when step 1 closed after an error that came before step 2 was built. Its Ok is still true
  // then, so the "next" answer alone does not rule this out.
  if (!step2) return;
  step2->SSTab1->setCurrentIndex(0);
  MappingAndRun(std::move(step2), parent);
}

void EditCopyJob(QWidget* parent) {
  std::string jobName;
  {
    DlgGetCopyDBJob picker(parent);
    if (!picker.Init(TheProgram().userID)) return;
    picker.exec();
    if (!picker.Ok) return;
    jobName = picker.SelectedItem;
  }
  // Reset only once a job has been picked, so cancelling the picker leaves the current plan alone.
  // Load then fills the emptied plan, and step 2 is built on the result.
  copyDB::ResetCopyPlan(TheProgram().userID);
  copyDB::copyPlan().Load(jobName);
  auto step2 = std::make_unique<DlgCopyDB2>(parent);
  step2->Init();
  MappingAndRun(std::move(step2), parent);
}

}  // namespace ferrydesk
