#include "ferrydesk/main/form_main.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include "ado/connection.h"
#include "alias_commands.h"
#include "blob_commands.h"
#include "browser_commands.h"
#include "fdk/foundation/db_alias.h"
#include "fdk/foundation/program_folder.h"
#include "ferrydesk/copy/copy_wizard.h"
#include "ferrydesk/foundation/common.h"
#include "ferrydesk/foundation/control_geometry.h"
#include "ferrydesk/foundation/data_grid.h"
#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/foundation/form_building.h"
#include "ferrydesk/foundation/paned_window.h"
#include "ferrydesk/foundation/program.h"
#include "ferrydesk/foundation/stretchable.h"
#include "ferrydesk/main/about.h"
#include "ferrydesk/main/add_user_dialog.h"
#include "ferrydesk/main/instance_marker.h"
#include "ferrydesk/main/item_file.h"
#include "ferrydesk/main/logon_dialog.h"
#include "ferrydesk/main/program_icon.h"
#include "ferrydesk/querywindow/form_sub_main.h"
#include "frame_owner.h"
#include "job_commands.h"
#include "result_commands.h"
#include "stored_queries.h"
#include "tool_commands.h"
#include "vb/error.h"
#include "vb/errors.h"
#include "vb/text.h"

namespace ferrydesk {

namespace {

using Line = MenuLineKind;

// The menu bar, top to bottom; a Sub line opens a menu that its End closes.
const MenuLine kMenus[] = {
    {Line::Sub, "mnuFile", "Management"},
    {Line::Item, "mnuNewSpace", "New WkSpace"},
    {Line::Item, "mnuSaveSpace", "Save WkSpace"},
    {Line::Item, "mnuLoadSpace", "Load WkSpace"},
    {Line::Item, "mnuAddAlias", "Add Alias"},
    {Line::Item, "mnuSubAlias", "Remove Alias"},
    {Line::Item, "mnuRefresh", "Refresh"},
    {Line::Item, "mnuAddUser", "Add User"},
    {Line::Separator, "", ""},
    {Line::Item, "mnuNewODBC", "ODBC32 Admin"},
    {Line::Separator, "", ""},
    {Line::Item, "mnuExit", "Exit"},
    {Line::End, "", ""},
    {Line::Sub, "mnuEdit", "Edit"},
    {Line::Item, "mnuCut", "Cut"},
    {Line::Item, "mnuCopy", "Copy"},
    {Line::Item, "mnuPaste", "Paste"},
    {Line::Sub, "mnuCopyAs", "Copy Recordset As"},
    {Line::Item, "mnuHTMLFormat", "HTML format"},
    {Line::Item, "mnuFixTextFormat", "Fixed Width Text"},
    {Line::Item, "mnuVarTextFormat", "Delimited Text"},
    {Line::End, "", ""},
    {Line::End, "", ""},
    {Line::Sub, "mnuDataMenu", "Data Service"},
    {Line::Item, "mnuCopyDB", "CreateTables (New Job)"},
    {Line::Item, "mnuOldCopyDB", "Create Tables (Existing Job)"},
    {Line::Item, "mnuNewTable2", "Create Table (Multi-Src)"},
    {Line::Item, "mnuDataCopy", "Transfer Data"},
    {Line::Item, "mnuDataMove", "Relocate Data"},
    {Line::Item, "mnuDataComp", "Compare Data"},
    {Line::Item, "mnuDeleteDiff", "Delete Data"},
    {Line::Hidden, "mnuDeleteRepeat", "Delete Like Data"},
    {Line::Separator, "", ""},
    {Line::Hidden, "mnuUnique", "Check Uniqueness"},
    {Line::Hidden, "mnuRelated", "Check Key Mapping"},
    {Line::Item, "mnuValidation", "Data Validation"},
    {Line::Separator, "", ""},
    {Line::Item, "mnySaveBlob", "Blob Transfer(Table to File)"},
    {Line::Item, "mnuLoadBlob", "Blob Transfer(File to Table)"},
    {Line::HiddenSeparator, "mnuSnapSep", ""},
    {Line::Hidden, "mnuCreateSnap", "Create Snapshot"},
    {Line::Hidden, "mnuRefreshSnap", "Refresh Snapshot"},
    {Line::Hidden, "mnuRemoveSnap", "Remove Snapshot"},
    {Line::Hidden, "mnuViewSnap", "View Snapshot List"},
    {Line::End, "", ""},
    {Line::Sub, "mnuQueryMenu", "Query"},
    {Line::Item, "mnuClear", "Clear Qry"},
    {Line::Item, "mnuExecute", "Execute Qry"},
    {Line::Item, "mnuExecBlob", "Execute Blob Qry"},
    {Line::Item, "mnuFilter", "Filtering Result"},
    {Line::Item, "mnuSort", "Sorting Result"},
    {Line::Item, "mnuNextRes", "Next Result"},
    {Line::Item, "mnuSaveRes", "Save Result"},
    {Line::Separator, "", ""},
    {Line::Item, "mnuSaveQuery", "Save Query"},
    {Line::Item, "mnuLoadQry", "Load Query"},
    {Line::Item, "mnuDeleteQuery", "Delete Query"},
    {Line::Separator, "", ""},
    {Line::Item, "mnuMakeRpt", "Define New Crystal Report"},
    {Line::Item, "mnuEditCrystal", "Edit Crystal Report"},
    {Line::Item, "mnuRstToRpt", "View Result In Crystal Report"},
    {Line::End, "", ""},
    {Line::Sub, "mnuJob", "Job"},
    {Line::Sub, "mnuNewJob", "New Job"},
    {Line::Item, "mnuNewValidation", "Validation Job"},
    {Line::Item, "mnuNewDataTrans", "Data Trans Job"},
    {Line::Item, "mnuNewBatch", "Batch Job"},
    {Line::Item, "mnuNewClone", "Clone Table Job"},
    {Line::End, "", ""},
    {Line::Item, "mnuDeleteJob", "Delete Job"},
    {Line::Item, "mnuEditJob", "Edit Job"},
    {Line::Item, "mnuSubmitJob", "Submit Job"},
    {Line::Separator, "", ""},
    {Line::Item, "mnuTask", "Task Management"},
    {Line::Item, "mnuAutoRun", "Auto Run Switch"},
    {Line::Hidden, "mnuNewTask", "New Task"},
    {Line::Hidden, "mnuDeleteTask", "Delete Task"},
    {Line::Hidden, "mnuEditTask", "Edit Task"},
    {Line::HiddenSeparator, "mnuTaskSep", ""},
    {Line::Hidden, "mnuViewTaskRes", "View Task Result"},
    {Line::Hidden, "mnuDeleteTaskRes", "Delete Task Result"},
    {Line::End, "", ""},
    {Line::Sub, "mnuWindows", "Windows"},
    {Line::End, "", ""},
    {Line::Sub, "mnuHelp", "Help"},
    {Line::Hidden, "mnuIndexH", "Help Index"},
    {Line::Item, "mnuGenH", "General Help"},
    {Line::Item, "mnuSynH", "Quick Start Guide"},
    {Line::Item, "mnuAbout", "About"},
    {Line::Item, "mnuAppPath", "Show App Path"},
    {Line::End, "", ""},
};

struct ToolButton {
  const char* key;
  const char* tip;
  const char* image;
};

// Tips are shown as they stand, trailing blanks included.
const ToolButton kToolbar[] = {
    {"refresh", "refresh current DbAlias", "refresh"},
    {"addDA", "add DbAlias", "addA"},
    {"delDA", "delete DbAlias", "delA"},
    {"save_ws", "save workspace", "saveW"},
    {"load_ws", "load workspace", "loadW"},
    {"sep1", "", ""},
    {"cut", "cut to clipboard", "cut"},
    {"copy", "copy to clipboard", "copy"},
    {"paste", "paste from clipboard", "paste"},
    {"sep2", "", ""},
    {"new_qry", "clear query text", "clear"},
    {"exe_qry", "execute query", "exeQ"},
    {"exe_blob", "execute blob query", "exeB"},
    {"save_qry", "save query", "saveQ"},
    {"load_qry", "load query ", "loadQ"},
    {"sep3", "", ""},
    {"next_res", "next result ", "nextR"},
    {"filterR", "filter result", "filter"},
    {"sortR", "sort result", "sort"},
    {"save_res", "save result", "saveR"},
    {"picture", "view image field", "picture"},
    {"sep4", "", ""},
    {"create_table", "create new table", "newT"},
    {"data_srv", "transfer data ...", "serveD"},
    {"validation", "data validation", "check"},
    {"task", "task management", "task"},
    {"copyDB", "copy tables", "copyDB"},
};

const std::vector<std::string> kBrowserLines = {
    "DBO_AliasCombo, 0, 240, 3135, 315",           "DBO_SSTab1, 0, 600, 3135, 4305",
    "DBO_TableList, 120, 500, 2895, 3570",         "DBO_ColumnList, -74880, 1560, 2895, 2595",
    "DBO_DsnText, -74880, 840, 2895, 315",         "DBO_DatabaseText, -74880, 1680, 2895, 315",
    "DBO_DbmsText, -74880, 2640, 2895, 315",       "DBO_AliasText, -74880, 3600, 2895, 315",
    "DBO_Label7, -74880, 360, 975, 255",           "DBO_Label8, -74880, 960, 735, 255",
    "DBO_Label, -74880, 1560, 735, 255",           "DBO_Label9, -74880, 2160, 1455, 255",
    "DBO_IndexTableCombo, -74880, 600, 2895, 315", "DBO_IndexCombo, -74880, 1200, 2895, 315",
    "DBO_IndexPropText, -74880, 1800, 2895, 315",  "DBO_IndexColumnList, -74880, 2400, 2895, 1425",
    "DBO_TableCombo, -74880, 760, 2895, 315",      "DBO_Label1, -74880, 1320, 855, 255",
    "DBO_Label3, -74880, 600, 1455, 255",          "DBO_Label10, -74880, 1440, 1455, 255",
    "DBO_Label11, -74880, 2400, 1455, 255",        "DBO_Label2, -74880, 3360, 1455, 255",
    "DBO_Label4, -74880, 480, 855, 255",           "DBO_Label1, 0, 0, 735, 255",
    "txtFdkChannelType, -74880, 4080, 2895, 315",
};

// The program folder, made private to the user when it is new.
void EnterProgramFolder(const std::string& folder) {
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) {
    std::filesystem::create_directories(folder, error);
    if (error)
      throw fdk::Error(vb::kErrPathFileAccess, "FormMain",
                       "The program folder " + folder + " cannot be made: " + error.message() + ".");
    ::chmod(folder.c_str(), 0700);
  }
  if (::chdir(folder.c_str()) != 0)
    throw fdk::Error(vb::kErrPathFileAccess, "FormMain",
                     "The program folder " + folder + " cannot be entered: " + std::strerror(errno) + ".");
}

std::string Description(const std::exception& e) {
  if (const auto* error = dynamic_cast<const fdk::Error*>(&e)) return error->description();
  return e.what();
}

}  // namespace

FormMain::FormMain(QWidget* parent) : QMainWindow(parent) {
  setObjectName("FormMain");
  setWindowTitle("MainWindow");
  BuildMenus();
  BuildToolbar();
  BuildStatusBar();
  BuildLayout();
  JobTimer = new QTimer(this);
  JobTimer->setObjectName("JobTimer");
  JobTimer->setInterval(60000);
  RunTaskCmd = Put<QPushButton>(this, "RunTaskCmd");
  RunTaskCmd->setText("Run Task");
  RunTaskCmd->hide();
  BuildJobControls();
  toolCommands_ = new ToolCommands(*this);
  jobCommands_ = new JobCommands(*this);
  resultCommands_ = new ResultCommands(*this);
  browserCommands_ = new BrowserCommands(*this);
  aliasCommands_ = new AliasCommands(*this);
  storedQueries_ = new StoredQueries(*this);
  blobCommands_ = new BlobCommands(*this);
  SetMainServices(this);
  TheProgram().AliasList = [this] { return AliasNames(); };
}

// Shutdown: the library and the repository connection go first, then every
// window still loaded (from a copy: each one's end removes its own entry).
FormMain::~FormMain() {
  Program& program = TheProgram();
  program.AliasList = nullptr;
  if (TheMainServices() == this) SetMainServices(nullptr);
  if (TheTaskSchedule() == this) SetTaskSchedule(nullptr);
  EndLogonDialog();
  program.FdkCon.reset();
  program.man.reset();
  for (const QPointer<QWidget>& form : program.LoadedForms.Snapshot())
    if (form) delete form.data();
  CloseTraceFile();
  ReleaseInstanceMarker();
}

void FormMain::BuildMenus() {
  BuildMenuBar(menuBar(), kMenus);
  mnuWindows = menuBar()->findChild<QMenu*>("mnuWindows");
  AddWindowArray(mnuWindows);
  connect(mnuWindows, &QMenu::triggered, this, &FormMain::WindowArray_Click);
  connect(Menu("mnuExit"), &QAction::triggered, this, &FormMain::mnuExit_Click);
  connect(Menu("mnuAbout"), &QAction::triggered, this, &FormMain::mnuAbout_Click);
  connect(Menu("mnuAppPath"), &QAction::triggered, this, &FormMain::mnuAppPath_Click);
  connect(Menu("mnuAddUser"), &QAction::triggered, this, &FormMain::mnuAddUser_Click);
  connect(Menu("mnuGenH"), &QAction::triggered, this, [] { OpenHelpPage("fdk_help/GHelpIndex.html"); });
  connect(Menu("mnuSynH"), &QAction::triggered, this, [] { OpenHelpPage("fdk_help/QStartIndex.html"); });
}

QWidget* FormMain::OpenAlias(const std::string& aliasName) {
  try {
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    return OpenAliasWindow(sub ? sub->mdiArea() : nullptr, TheProgram().Man().GetDbAlias(aliasName));
  } catch (const std::exception& e) {
    MsgBox(e.what());
    return nullptr;
  }
}

void FormMain::BuildToolbar() {
  Toolbar1 = new QToolBar(this);
  Toolbar1->setObjectName("Toolbar1");
  Toolbar1->setMovable(false);
  addToolBar(Qt::TopToolBarArea, Toolbar1);
  for (const ToolButton& button : kToolbar) {
    QAction* action = new QAction(Toolbar1);
    action->setObjectName(button.key);
    if (*button.tip) {
      // The tip is also the button's text, which screen readers announce.
      action->setText(button.tip);
      action->setToolTip(button.tip);
      action->setProperty("ImageKey", button.image);
    } else {
      action->setSeparator(true);
    }
    Toolbar1->addAction(action);
  }
}

void FormMain::BuildStatusBar() {
  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName("StatusBar1");
  setStatusBar(StatusBar1);
  const std::pair<const char*, const char*> panels[] = {
      {"AutoRun", ""}, {"ResCount", "Result Count:"}, {"RowCount", "Record Count:"}, {"AppPath", "App Path"}};
  for (const auto& [key, text] : panels) StatusBar1->addWidget(Make<QLabel>(StatusBar1, key, text));
  StatusBar1->findChild<QLabel*>("AppPath")->hide();
}

void FormMain::BuildLayout() {
  StretchMain = Put<Stretchable>(this, "StretchMain");
  setCentralWidget(StretchMain);
  PWinMain = Put<PanedWindow>(StretchMain, "PWinMain", "WHOLE");
  PWinMain->SetVertical(false);
  DBO_Stretch = Put<Stretchable>(PWinMain, "DBO_Stretch", "PaneNum=1;PaneMin=480;PaneMax=10000;");
  PanedWindow1 = Put<PanedWindow>(PWinMain, "PanedWindow1", "PaneNum=2;PaneMin=720;PaneMax=50000;");
  txtQuery = Put<QPlainTextEdit>(PanedWindow1, "txtQuery", "PaneNum=1;PaneMin=100;PaneMax=10000;");
  txtQuery->setAccessibleName("Query");
  StretQryRst = Put<Stretchable>(PanedWindow1, "StretQryRst", "PaneNum=2;PaneMin=720;PaneMax=50000");
  txtQResult = Put<QPlainTextEdit>(StretQryRst, "txtQResult", "WHOLE");
  txtQResult->setAccessibleName("Result");
  DataGridQuery = Put<DataGrid>(StretQryRst, "DataGridQuery");
  DataGridQuery->setAccessibleName("Result grid");
  ListVQuery = Put<QTreeWidget>(StretQryRst, "ListVQuery");
  ListVQuery->setAccessibleName("Result list");
  Make<QLabel>(DBO_Stretch, "DBO_Label1", "DB Alias");
  DBO_AliasCombo = Put<QComboBox>(DBO_Stretch, "DBO_AliasCombo");
  DBO_AliasCombo->setAccessibleName("DB Alias");
  auto* tabs = Put<QTabWidget>(DBO_Stretch, "DBO_SSTab1");
  struct PageControls {
    const char* page;
    std::vector<std::pair<const char*, const char*>> labels;
    std::vector<const char*> combos, texts, lists;
  };
  const PageControls pages[] = {
      {"Table", {}, {}, {}, {"DBO_TableList"}},
      {"Column", {{"DBO_Label4", "Table"}, {"DBO_Label6", "Columns"}}, {"DBO_TableCombo"}, {}, {"DBO_ColumnList"}},
      {"Index",
       {{"DBO_Label7", "Table"}, {"DBO_Label8", "Index"}, {"DBO_Label", "property"}, {"DBO_Label9", "Index Columns"}},
       {"DBO_IndexTableCombo", "DBO_IndexCombo"},
       {"DBO_IndexPropText"},
       {"DBO_IndexColumnList"}},
      {"Data Surce",
       {{"DBO_Label2", "Alias Name"},
        {"DBO_Label3", "DSN Name"},
        {"DBO_Label10", "Data File"},
        {"DBO_Label11", "DBMS"}},
       {},
       {"DBO_AliasText", "DBO_DsnText", "DBO_DatabaseText", "DBO_DbmsText"},
       {}},
  };
  for (const PageControls& p : pages) {
    auto* page = new QWidget;
    for (const auto& [name, text] : p.labels) Make<QLabel>(page, name, text);
    for (const char* name : p.combos) Put<QComboBox>(page, name)->setAccessibleName(name);
    for (const char* name : p.texts) Put<QLineEdit>(page, name)->setAccessibleName(name);
    for (const char* name : p.lists) Put<QListWidget>(page, name)->setAccessibleName(name);
    tabs->addTab(page, p.page);
  }
  tabs->findChild<QLabel*>("DBO_Label6")->move(8, 84);  // no layout line places it
  DBO_Stretch->setGeometry(0, 0, 209, 329);
  txtQuery->setGeometry(0, 0, 600, 100);
  PanedWindow1->resize(600, 500);
}

// Steps 6 to 10: the splitter just inside its container, the browser's
// lines on its first page, the query area over-long so the containers
// bring it back to the space there is, one result view showing.
void FormMain::LayOut() {
  MoveInTwips(PWinMain, {0, 0, StretchMain->ScaleWidth() - 20, StretchMain->ScaleHeight() - 20});
  auto* tabs = DBO_Stretch->findChild<QTabWidget*>("DBO_SSTab1");
  tabs->setCurrentIndex(0);
  DBO_Stretch->Init(kBrowserLines, 3135, 4935);
  TwipsRect area = TwipsRectOf(PanedWindow1);
  area.width = 50000;
  MoveInTwips(PanedWindow1, area);
  TwipsRect results = TwipsRectOf(StretQryRst);
  results.height = 50000;
  MoveInTwips(StretQryRst, results);
  const TwipsRect inner{0, 0, StretQryRst->ScaleWidth() - 10, StretQryRst->ScaleHeight() - 10};
  txtQResult->show();
  MoveInTwips(txtQResult, inner);
  for (QWidget* view : {static_cast<QWidget*>(DataGridQuery), static_cast<QWidget*>(ListVQuery)}) {
    view->hide();
    MoveInTwips(view, inner);
  }
}

bool FormMain::Form_Load() {
  Program& program = TheProgram();
  bool libraryMade = false;
  try {
    JobTimer->stop();
    program.AppFolder = fdk::FindProgramFolder();
    EnterProgramFolder(program.AppFolder);
    if (MarkInstance(program.AppFolder) == 1) DeleteEngineTempFiles(program.AppFolder);
    program.ClipboardFormat = "FixedText";
    LayOut();
    WindowMenu().AddWindow(this, ElementCaption(WindowArrayElement(mnuWindows, 0)));
    if (QMdiSubWindow* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->showMaximized();
    program.man = fdk::CreateDbFerry();
    libraryMade = true;
    SetMenuState("no_alias");

    program.GoOn = false;
    logon_ = new FDKLogonDlg(program.frame ? static_cast<QWidget*>(program.frame.data()) : this);
    QEventLoop wait;
    connect(logon_, &FDKLogonDlg::answered, &wait, &QEventLoop::quit);
    logon_->show();
    waitLoop_ = &wait;
    if (!program.GoOn && !abortStart_) wait.exec();
    waitLoop_ = nullptr;
    if (abortStart_) {
      EndLogonDialog();
      return false;
    }

    OpenRepositoryConnection();
    std::string logonFailure;
    if (logon_ && logon_->logonOk) {
      program.UserName = TrimSpaces(logon_->UserTxt->text().toStdString());
      program.UserCode = TrimSpaces(logon_->PasswordTxt->text().toStdString());
      repositoryName_ = TrimSpaces(logon_->FdkTxt->text().toStdString());
      workspaceFile_ = TrimSpaces(logon_->WksTxt->text().toStdString());
      logonFailure = LogonFailureText(program.UserName, ferrydesk::SetUserID());
    }
    InitJobTypeNames();
    EndLogonDialog();
    // Said once the notice is gone; the workspace still loads.
    if (!logonFailure.empty()) MsgBox(logonFailure, vbOKOnly);
    if (!workspaceFile_.empty()) LoadWorkspace(workspaceFile_);
    resultCommands_->ResetPosition();
    Toolbar1->findChild<QAction*>("picture")->setEnabled(false);
    if (!program.Man().CrystalAutoReportReady()) {
      Menu("mnuMakeRpt")->setEnabled(false);
      Menu("mnuRstToRpt")->setEnabled(false);
    }
    StartAutoRun();
  } catch (const std::exception& e) {
    waitLoop_ = nullptr;
    if (libraryMade) {
      StartUpFailedLate(Description(e));
      return true;
    }
    program.man.reset();
    MsgBox(Description(e), vbOKOnly);
    if (program.frame) program.frame->close();
    return false;
  }
  return true;
}

// After the library exists a failure leaves the window open, says why and
// leaves nothing half-started: no logon notice, no scheduler.
void FormMain::StartUpFailedLate(const std::string& description) {
  MsgBox(description, vbOKOnly);
  EndLogonDialog();
  TheProgram().AutoRun = false;
  JobTimer->stop();
  SetPanel("AutoRun", "AutoRun Off");
}

void FormMain::EndLogonDialog() {
  if (!logon_) return;
  logon_->hide();
  delete logon_.data();
}

FDKLogonDlg* FormMain::LogonDialog() const { return logon_; }

void FormMain::AbortStart() {
  abortStart_ = true;
  if (waitLoop_) waitLoop_->quit();
}

void FormMain::OpenRepositoryConnection() {
  try {
    TheProgram().FdkCon = GetFdkConnection();
  } catch (const std::exception& e) {
    MsgBox(Description(e), vbOKOnly);
  }
}

std::shared_ptr<ado::Connection> FormMain::GetFdkConnection() {
  fdk::AliasPtr alias = TheProgram().Man().GetDbAlias("fdk_default_dbalias");
  if (!alias) vb::Raise(vb::kErrObjectNotSet);
  return alias->GetConnection();
}

QAction* FormMain::Menu(const char* name) const { return menuBar()->findChild<QAction*>(name); }

void FormMain::SetPanel(const char* key, const std::string& text) {
  StatusBar1->findChild<QLabel*>(key)->setText(QString::fromStdString(text));
}

void FormMain::SetMenuState(const std::string& state) {
  const std::string lower = vb::Lower(state);
  if (lower != "no_alias" && lower != "has_alias") return;
  const bool hasAlias = lower == "has_alias";
  for (const char* name : {"mnuQueryMenu", "mnuDataMenu", "mnuSaveSpace", "mnuSubAlias"})
    Menu(name)->setEnabled(hasAlias);
  if (!hasAlias) Menu("mnuEdit")->setEnabled(true);
}

void FormMain::WindowArray_Click(QAction* element) {
  if (element->objectName() != "WindowArray") return;
  try {
    WindowMenu().OnClick(this, element->property("index").toInt());
  } catch (const fdk::Error& e) {
    MsgBox(e.description(), vbOKOnly);
  }
}

void FormMain::mnuExit_Click() {
  if (TheProgram().frame) TheProgram().frame->close();
  else close();
}

void FormMain::mnuAbout_Click() { ShowAbout(this); }

void FormMain::mnuAppPath_Click() {
  appPathShown_ = !appPathShown_;
  auto* panel = StatusBar1->findChild<QLabel*>("AppPath");
  if (appPathShown_) {
    panel->setText(QString::fromStdString(TheProgram().AppFolder));
    panel->show();
    Menu("mnuAppPath")->setText("Hide App Path");
  } else {
    panel->hide();
    Menu("mnuAppPath")->setText("Show App Path");
  }
}

void FormMain::mnuAddUser_Click() { ShowAddUser(); }

DlgAddUser* FormMain::AddUserDialog() {
  if (!addUser_) addUser_ = new DlgAddUser(FrameOr(this));
  return addUser_;
}

void FormMain::ShowAddUser() {
  const bool hadUser = !GetUserID().empty();
  AddUserDialog()->exec();
  // The new user became the current one: tasks run for them from now on.
  if (!hadUser && !GetUserID().empty()) StartAutoRun();
}

void FormMain::ShowAbout(QWidget* owner) {
  frmAbout about(owner ? owner : this);
  about.exec();
}

std::vector<std::string> FormMain::AliasNames() {
  std::vector<std::string> names;
  for (int i = 0; i < DBO_AliasCombo->count(); ++i) names.push_back(DBO_AliasCombo->itemText(i).toStdString());
  return names;
}

MDIForm1::MDIForm1() {
  setObjectName("MDIForm1");
  setWindowTitle(kProgramTitle);
  // The child windows and dialogs show it too: they find it through their parents.
  setWindowIcon(ProgramIcon());
  area_ = new QMdiArea(this);
  area_->setObjectName("MdiArea");
  // Alias windows open at their own place and size over the maximised main
  // window, and a child beyond the area's edges stays reachable.
  area_->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
  area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  area_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setCentralWidget(area_);
  resize(1100, 720);
  TheProgram().frame = this;
  connect(area_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
    if (sub) ShowMenusOf(sub->widget());
  });
}

MDIForm1::~MDIForm1() {
  delete main_.data();
  if (TheProgram().frame == this) TheProgram().frame = nullptr;
}

bool MDIForm1::Load() {
  main_ = new FormMain;
  QMdiSubWindow* sub = area_->addSubWindow(main_);
  sub->setObjectName("FormMainSubWindow");
  sub->setWindowTitle(main_->windowTitle());
  // The layout steps need the window at its working size.
  // Laid out unseen: the splitters read their panes at the first showing.
  layout()->activate();
  sub->resize(area_->viewport()->size());
  main_->layout()->activate();
  ShowMenusOf(main_);
  return main_->Form_Load();
}

// The frame's menu bar shows the active child's own menu objects. A menu
// sits in one bar at a time (the child's hidden bar gets its menus back when
// another child comes to the front), and its accessible item is made anew
// for the frame's bar: a screen reader finds the menus showing where they show.
void MDIForm1::ShowMenusOf(QWidget* child) {
  auto* window = qobject_cast<QMainWindow*>(child);
  if (!window || window == menusOf_) return;
  const QList<QAction*> shown = menuBar()->actions();
  menuBar()->clear();
  if (menusOf_) menusOf_->menuBar()->addActions(shown);
  const QList<QAction*> menus = window->menuBar()->actions();
  window->menuBar()->clear();
  window->menuBar()->hide();
  for (QAction* menu : menus) {
    if (QAccessibleInterface* item = QAccessible::queryAccessibleInterface(menu))
      QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(item));
    menuBar()->addAction(menu);
  }
  menusOf_ = window;
}

// Closing the frame during the logon ends the start-up and the program.
void MDIForm1::closeEvent(QCloseEvent* event) {
  if (main_ && main_->WaitingForLogon()) main_->AbortStart();
  event->accept();
}

}  // namespace ferrydesk
