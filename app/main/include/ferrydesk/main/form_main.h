#pragma once
// The frame MDIForm1 and the main window FormMain inside it: start-up with
// the logon, menus, toolbar, status panels, the object browser and query
// layout, and shutdown. FormMain's public variables are TheProgram()'s;
// its commands are groups it owns (app/main/src/*_commands.h,
// stored_queries.h), its members here forwarding to them.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QMainWindow>
#include <QPointer>

#include "ferrydesk/foundation/main_services.h"
#include "ferrydesk/foundation/win_menu.h"
#include "ferrydesk/jobs/process_batch.h"
#include "ferrydesk/jobs/task_schedule_hook.h"
#include "ferrydesk/main/stored_job_runs.h"
#include "ferrydesk/main/task_schedule.h"

class QAction;
class QComboBox;
class QEventLoop;
class QMdiArea;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTimer;
class QToolBar;
class QTreeWidget;

namespace ado {
class Connection;
class Recordset;
}  // namespace ado

namespace vb {
class Variant;
}

namespace ferrydesk {

class AliasCommands;
class BlobCommands;
class BrowserCommands;
class DataGrid;
class DlgAddUser;
class DlgLoadWS;
class DlgTaskNotices;
class FDKLogonDlg;
class FormSubMain;
class JobCommands;
class myMsgBox;
class PanedWindow;
class ResultCommands;
class StoredQueries;
class Stretchable;
class ToolCommands;

class FormMain : public QMainWindow,
                 public WinMenuWindow,
                 public MainServices,
                 public RunnerHost,
                 public TaskScheduleHook {
  Q_OBJECT

 public:
  explicit FormMain(QWidget* parent = nullptr);
  ~FormMain() override;

  // The start-up steps, the logon wait among them. False when the program
  // must end (the program folder failed, or the frame was closed during
  // the logon); the frame is then closed.
  bool Form_Load();

  // "no_alias" or "has_alias" (any case); other states change nothing.
  void SetMenuState(const std::string& state);
  std::shared_ptr<ado::Connection> GetFdkConnection();
  // The workspace file named at logon ("" when none).
  const std::string& WorkspaceFile() const { return workspaceFile_; }
  // True while the start-up waits for the logon dialog.
  bool WaitingForLogon() const { return waitLoop_ != nullptr; }
  // Ends the logon wait and, with it, the start-up.
  void AbortStart();
  FDKLogonDlg* LogonDialog() const;
  DlgAddUser* AddUserDialog();

  // WinMenuWindow.
  QWidget* Form() override { return this; }
  QMenu* WindowsMenu() override { return mnuWindows; }

  // MainServices.
  void doLoadQuery(QPlainTextEdit* queryBox) override;
  void doSaveQuery(QPlainTextEdit* queryBox) override;
  std::vector<std::string> AliasNames() override;
  void ShowAbout(QWidget* owner) override;
  void ShowAddUser() override;
  QWidget* OpenAlias(const std::string& aliasName) override;

  // The task timer and the task runner's host (form_main_jobs.cpp).
  void SetTaskStatus(const std::string& text) override;
  std::string GetTaskStatus() override;
  void UpdateTaskRunTime(const std::string& jname, vb::Date dt, bool Deleted) override;
  void ScheduleNextTask();
  // Every "now" of the timer and the runs; null restores the system clock.
  void SetClock(Clock* clock);
  // The window that shows a run's notices, null until a run had some.
  DlgTaskNotices* TaskNotices() const;
  fdk::IDbFerry& Man() override;
  std::string GetUserID() override;
  bool& FdkIsBusy() override;
  bool AutoRun() override;
  Task_Collection& TaskCol() override { return taskCol_; }
  void ShowRunningNotice(const std::string& text) override;
  void EndRunningNotice() override;
  Clock& clock() override { return *clock_; }
  void ShowNotices(const std::vector<std::string>& notices) override;
  StoredJobs& Jobs() override { return storedJobs_; }

  // Statements and their results (result_commands.cpp). An empty text
  // runs the query box.
  void RunQuery(const std::string& statement = {});
  void ShowResult(const vb::Variant& result);
  void ShowRecordset(std::shared_ptr<ado::Recordset> rs);
  void ShowTextResult(const vb::Variant& value);
  void ShowQueryList();
  // The grid's recordset through the save-result dialog; nothing for a text.
  void SaveResult();
  // The toolbar's "picture": the whole long value of the grid's current cell.
  void ShowCellPicture();
  // True while the shown recordset has long values kept out of the grid.
  bool LongValuesPresent() const;

  // The object browser (browser_commands.cpp).
  void DBO_AliasCombo_Click();
  // "[alias].table" of the table list's selection ("" when none).
  const std::string& SelectedTable() const;
  // Index name to "PU", "P" or "U".
  std::map<std::string, std::string> IndexPropertyCol;

  // Aliases and the workspace.
  struct AliasAnswers {
    std::string alias, dsn, uid, pwd, database;
  };
  // The alias commands (alias_commands.cpp).
  void doAddAlias();
  // Registers the alias, tests it unless it is listed only, lists it and
  // opens its window; a failure says why (the driver's message) and leaves
  // it unregistered. False after a failure.
  bool AddDefinedAlias(const AliasAnswers& answers);
  // Unlists, unregisters and closes the alias (the first equal entry).
  void CloseAlias(const std::string& name);
  // "" asks in DlgLoadWS.
  void LoadWorkspace(std::string fileName);
  void SaveWorkspace();
  FormSubMain* GetSubWindow(const std::string& aliasName) const;
  DlgLoadWS* LoadWSDialog();
  // Binary column values (blob_commands.cpp; the binary run with the
  // statements).
  struct BlobAnswers {
    std::string alias, table, column, condition, fileName;
  };
  void ExecuteBlobQuery();
  // Through DlgBlobFile2: "Save Blob To File" and "Load Blob From File".
  void SaveBlobToFile();
  void LoadBlobFromFile();
  // The commands after their dialog: one value to a file, a file into the
  // column of the rows the condition chooses.
  void SaveBlobWithAnswers(const BlobAnswers& answers);
  void LoadBlobWithAnswers(const BlobAnswers& answers);
  // The statements, names quoted the alias's way, the condition as typed.
  static std::string BlobSelectStatement(fdk::IDbFerry& man, const BlobAnswers& answers);
  static std::string BlobUpdateStatement(fdk::IDbFerry& man, const BlobAnswers& answers);

  // True for an alias without DSN whose database no window can open.
  static bool ListedOnly(const std::string& dsn, const std::string& database);

  // The menu bar's entry of that name.
  QAction* Menu(const char* name) const;
  // The status bar's panel of that key.
  void SetPanel(const char* key, const std::string& text);
  // The toolbar's click handler, by the button's key (case counts).
  void Toolbar1_ButtonClick(const std::string& key);

  QToolBar* Toolbar1;
  QStatusBar* StatusBar1;
  Stretchable* StretchMain;
  PanedWindow* PWinMain;
  Stretchable* DBO_Stretch;
  PanedWindow* PanedWindow1;
  QPlainTextEdit* txtQuery;
  Stretchable* StretQryRst;
  QPlainTextEdit* txtQResult;
  DataGrid* DataGridQuery;
  QTreeWidget* ListVQuery;
  QComboBox* DBO_AliasCombo;
  QTimer* JobTimer;
  QPushButton* RunTaskCmd;
  QMenu* mnuWindows;

 private slots:
  void WindowArray_Click(QAction* element);
  void mnuExit_Click();
  void mnuAbout_Click();
  void mnuAppPath_Click();
  void mnuAddUser_Click();
  void JobTimer_Timer();
  void RunTaskCmd_Click();
  void RunTaskCmd_MouseUp();
  void mnuAutoRun_Click();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildJobControls();
  // The schedule worked out, and the automatic runs switched on when a user
  // is current (at start-up and when Add User makes one current).
  void StartAutoRun();
  void BuildMenus();
  void BuildToolbar();
  void BuildStatusBar();
  void BuildLayout();
  void LayOut();
  void OpenRepositoryConnection();
  void EndLogonDialog();
  void StartUpFailedLate(const std::string& description);

  QPointer<FDKLogonDlg> logon_;
  QPointer<DlgAddUser> addUser_;
  QEventLoop* waitLoop_ = nullptr;
  bool abortStart_ = false;
  bool appPathShown_ = false;
  std::string workspaceFile_;
  std::string repositoryName_;

  SystemClock systemClock_;
  Clock* clock_ = &systemClock_;
  TaskSchedule schedule_{systemClock_};
  StoredJobRuns storedJobs_;
  Task_Collection taskCol_;
  QPointer<myMsgBox> runningNotice_;
  QPointer<DlgTaskNotices> taskNotices_;
  // The command groups, each wired to its menus and toolbar keys.
  JobCommands* jobCommands_ = nullptr;
  BlobCommands* blobCommands_ = nullptr;
  ToolCommands* toolCommands_ = nullptr;
  BrowserCommands* browserCommands_ = nullptr;
  AliasCommands* aliasCommands_ = nullptr;
  StoredQueries* storedQueries_ = nullptr;
  ResultCommands* resultCommands_ = nullptr;
};

// The frame: "Ferry Works" around the MDI area that holds FormMain and the
// alias windows; its menu bar shows the active child's menus.
class MDIForm1 : public QMainWindow {
  Q_OBJECT

 public:
  MDIForm1();
  ~MDIForm1() override;

  // Makes FormMain and runs its start-up; false when the program ends.
  bool Load();
  FormMain* Main() const { return main_; }
  QMdiArea* MdiArea() const { return area_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void ShowMenusOf(QWidget* child);

  QMdiArea* area_;
  QPointer<FormMain> main_;
  QPointer<QMainWindow> menusOf_;  // the child whose menus the bar shows
};

}  // namespace ferrydesk
