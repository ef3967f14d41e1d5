// The main window's start-up, menus, single-instance marker and shutdown,
// offscreen on a fresh program folder with the real library and FDK.mdb.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include "ado/connection.h"
#include "appdb/database.h"
#include "fdk/foundation/db_alias.h"
#include "fdtest/fixtures.h"
#include "ferrydesk/foundation/common.h"
#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/foundation/program.h"
#include "ferrydesk/foundation/win_menu.h"
#include "ferrydesk/main/form_main.h"
#include "ferrydesk/main/instance_marker.h"
#include "ferrydesk/main/item_file.h"
#include "ferrydesk/main/item_pickers.h"
#include "ferrydesk/main/logon_dialog.h"
#include "ferrydesk/querywindow/dlg_add_alias.h"
#include "ferrydesk/querywindow/form_sub_main.h"
#include "ferrydesk/testsupport/modal.h"
#include "ferrydesk/testsupport/program_fixture.h"
#include "ferrydesk/testsupport/screenshot.h"
#include "ferrydesk/testsupport/scripted_desktop.h"
#include "main_window_fixture.h"

namespace ferrydesk {
namespace {

namespace fs = std::filesystem;

// Drives the program through whole sessions on a scratch home folder: logon, failed start-ups, a
// restart, alias windows and shutdown, and checks the state left in TheProgram(), the frame and
// the folder. Start shows the frame and blocks until the start-up ends, while a callback answers
// the logon dialog from inside that wait. Program state, the instance marker and the desktop are
// shared by the whole process, so the fixture resets them around each test. Further down, a second
// process holds the marker, and the menu tests build a bare FormMain without any start-up.
class MainStart : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(scratch / "run");
    // Sets the mode outright, whatever the umask left: a runtime directory is meant to be open to
    // its owner alone.
    fs::permissions(scratch / "run", fs::perms::owner_all, fs::perm_options::replace);
    // Both environment variables are set before a frame exists, so the start-up works in the
    // scratch folder and not in the user's own.
    runtimeEnv.emplace("XDG_RUNTIME_DIR", (scratch / "run").string());
    SetHome(folder);
    ResetProgram();
    desktop = std::make_shared<testing::ScriptedDesktop>();
    SetDesktop(desktop);
    fdk::SetNotifier(std::make_shared<DesktopNotifier>());
  }
  void TearDown() override {
    // The frame goes first, while the program state, notifier and desktop that its shutdown may
    // use are still there.
    frame.reset();
    ResetProgram();
    ReleaseInstanceMarker();
    fdk::SetNotifier(nullptr);
    SetDesktop(nullptr);
  }
  // May be called again inside a test: the former override ends before the new one begins, so the
  // two do not overlap.
  void SetHome(const std::string& home) {
    homeEnv.reset();
    homeEnv.emplace("FERRYDESK_HOME", home);
  }

  // Starts the program; `onLogon` runs on the logon dialog during the wait.
  // A start-up that never ends fails the test instead of hanging it.
  bool Start(std::function<void(FDKLogonDlg*)> onLogon) { return testing::StartFrame(frame, std::move(onLogon)); }

  // Goes through the dialog's own fields and OK button, so what is tested is the path of a person
  // logging on.
  static void LogOn(FDKLogonDlg* logon, const std::string& name, const std::string& password) {
    logon->UserTxt->setText(QString::fromStdString(name));
    logon->PasswordTxt->setText(QString::fromStdString(password));
    logon->findChild<QPushButton*>("OKButton")->click();
  }

  QAction* MenuItem(const char* name) { return frame->Main()->menuBar()->findChild<QAction*>(name); }
  QString Panel(const char* key) { return frame->Main()->StatusBar1->findChild<QLabel*>(key)->text(); }

  // Order matters here: folder is built from scratch, so scratch must be declared before it.
  // Members are destroyed in reverse, which leaves the scratch folder until last.
  fdtest::ScratchDir scratch;
  // Ends in a slash so that file names can be appended directly. SetUp does not create it; the
  // start-up or the test does.
  std::string folder = (scratch / "ferrydesk").string() + "/";
  std::optional<fdtest::ScopedEnv> runtimeEnv;
  std::optional<fdtest::ScopedEnv> homeEnv;
  std::shared_ptr<testing::ScriptedDesktop> desktop;
  std::unique_ptr<MDIForm1> frame;
};

// One logon: ok chooses OK or Cancel, knownUser decides whether carol is added and named, and
// identified is the expected outcome. ok with identified false is a start-up that goes on without
// a user.
struct StartCase {
  const char* title;
  bool ok;
  bool knownUser;
  const char* password;  // typed at logon; the known user's is "Secret1"
  bool identified;
};

TEST_F(MainStart, LogonOutcomes) {
  const StartCase cases[] = {
      {"cancel", false, true, "Secret1", false},
      {"known user, right password", true, true, "Secret1", true},
      {"password in other case", true, true, "SECRET1", false},
      {"unknown name", true, false, "Secret1", false},
      {"no password", true, true, "", false},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.title);
    // Begins each case with a new frame, program state and marker but keeps the folder. From the
    // second case on, FDK.mdb and carol are already there, so adding her again must succeed and
    // leave her id at 1.
    frame.reset();
    ResetProgram();
    ReleaseInstanceMarker();
    // Filled in by the callback, because the dialog is gone once Start returns; LogonDialog() is
    // null further down.
    bool noticeShown = false;
    ASSERT_TRUE(Start([&](FDKLogonDlg* logon) {
      if (c.knownUser) {
        std::string error;
        // A failed ASSERT leaves the lambda only. The logon then stays unanswered until the guard
        // in StartFrame aborts the start-up.
        ASSERT_TRUE(AddRepositoryUser("carol", "Secret1", TheProgram().GetFdkConnection(), error)) << error;
      }
      logon->WksTxt->setText("  ");
      if (c.ok) {
        // The name is typed with blanks around it, and UserName is expected as plain "carol", so
        // the logon must trim it.
        LogOn(logon, c.knownUser ? "  carol " : "nobody", c.password);
      } else {
        logon->UserTxt->setText("carol");
        logon->findChild<QPushButton*>("CancelButton")->click();
      }
      // Right after the answer the dialog is the loading notice.
      noticeShown = !logon->findChild<QPushButton*>("LoadMsgCmd")->isHidden() &&
                    !logon->findChild<QPlainTextEdit*>("LoadMsgTxt")->isHidden() &&
                    logon->findChild<QPlainTextEdit*>("LoadMsgTxt")->toPlainText() == "\n  Loading. Please wait.";
      EXPECT_TRUE(logon->isVisible());
    }));
    Program& program = TheProgram();
    EXPECT_TRUE(noticeShown);
    EXPECT_TRUE(fs::exists(folder + "FDK.mdb"));
    EXPECT_EQ(program.AppFolder, folder);
    // A folder made by the start-up is 0700. Masking with perms::all leaves the nine access bits,
    // so a set-id or sticky bit does not disturb the comparison.
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    ASSERT_TRUE(program.FdkCon);
    EXPECT_EQ(program.FdkCon->State(), ado::adStateOpen);
    EXPECT_EQ(frame->Main()->LogonDialog(), nullptr);
    // An empty userID means that nobody was identified. "SECRET1" for "Secret1" ends so, which
    // shows that the password is compared by case.
    EXPECT_EQ(!program.userID.empty(), c.identified);
    if (c.identified) {
      EXPECT_EQ(program.userID, "1");
    }
    EXPECT_EQ(program.UserName, c.ok ? (c.knownUser ? "carol" : "nobody") : "");
    // Name and password are kept as typed even when they match no user: the "SECRET1" case leaves
    // UserCode "SECRET1" and an empty userID. After Cancel both are empty, although "carol" stood
    // in the field.
    EXPECT_EQ(program.UserCode, c.ok ? c.password : "");
    // The scheduler follows identification, not the OK button: the AutoRun flag, the job timer and
    // the panel go on together, and only for an identified user.
    EXPECT_EQ(program.AutoRun, c.identified);
    EXPECT_EQ(frame->Main()->JobTimer->isActive(), c.identified);
    EXPECT_EQ(Panel("AutoRun"), c.identified ? "AutoRun On" : "AutoRun Off");
    EXPECT_FALSE(MenuItem("mnuQueryMenu")->isEnabled());
    EXPECT_FALSE(MenuItem("mnuDataMenu")->isEnabled());
    EXPECT_FALSE(frame->Main()->Toolbar1->findChild<QAction*>("picture")->isEnabled());
    // Whether reports can be made depends on the library, so the expected value is asked from it
    // rather than fixed.
    const bool reports = program.Man().CrystalAutoReportReady();
    EXPECT_EQ(MenuItem("mnuMakeRpt")->isEnabled(), reports);
    EXPECT_EQ(MenuItem("mnuRstToRpt")->isEnabled(), reports);
    EXPECT_TRUE(MenuItem("mnuEditCrystal")->isEnabled());
    // A logon that identifies nobody says so; Cancel asks for nothing.
    EXPECT_EQ(desktop->Prompts(),
              c.ok && !c.identified ? std::vector<std::string>{kNotLoggedOn} : std::vector<std::string>{});
    // The desktop outlives the loop's resets, so the boxes of one case would otherwise be counted
    // in the next.
    desktop->boxes.clear();
    EXPECT_EQ(ActionCode(6), "VALIDATION");
    if (c.identified) testing::SaveScreenshot(*frame, "main_window_ready");
  }
}

// A first run in a folder the user made 0755: the folder keeps the user's
// mode; the files holding password hashes, rules and logon items are the
// owner's only, the repository's WAL companions too.
TEST_F(MainStart, FilesThatHoldSecretsAreTheOwnersOnlyInAnOpenFolder) {
  // Made before the start-up, so that it meets an existing folder with a mode of the user's
  // choice.
  fs::create_directories(folder);
  fs::permissions(folder,
                  fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                      fs::perms::others_exec,
                  fs::perm_options::replace);
  ASSERT_TRUE(Start([&](FDKLogonDlg* logon) {
    logon->UserTxt->setText("carol");
    // Saves a logon item and then cancels, so the item is on disk although nobody logged on.
    logon->findChild<QPushButton*>("cmdSave")->click();
    logon->findChild<QPushButton*>("CancelButton")->click();
  }));
  // A write to the repository, so that the WAL companions are there to check. SQLite keeps the
  // -wal and -shm files beside a database in WAL mode while a connection to it is open.
  TheProgram().Man().SQLWrite("INSERT INTO [fdk_default_dbalias].USER(USER_NAME, USER_CODE) VALUES('dan', 'x')");
  bool scrambled = true;
  TheProgram().Man().SaveDbAliases(folder + "work.fdk", scrambled);
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms(0755));
  for (const char* name : {"FDK.mdb", "FDK.mdb-wal", "FDK.mdb-shm", "UserFun.mdb", "FdkLg.bin", "work.fdk"}) {
    // Asserted first, because a missing file has no mode worth comparing.
    ASSERT_TRUE(fs::exists(folder + name)) << name;
    EXPECT_EQ(fs::status(folder + name).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write)
        << name;
  }
}

// A close box or Escape on the logon dialog is a Cancel; closing the frame
// or Exit during the wait ends the start-up and the program.
TEST_F(MainStart, TheWaitAlwaysEnds) {
  ASSERT_TRUE(Start([](FDKLogonDlg* logon) {
    logon->UserTxt->setText("carol");
    logon->close();
    // Closing does not hide the dialog: it stays up as the loading notice until the start-up ends.
    // Start returns true, and the typed "carol" is dropped as with Cancel.
    EXPECT_TRUE(logon->isVisible());
  }));
  EXPECT_EQ(TheProgram().UserName, "");
  EXPECT_EQ(Panel("AutoRun"), "AutoRun Off");

  frame.reset();
  ResetProgram();
  // The callback can use the frame member because StartFrame assigns it before the wait begins.
  // Closing hides the frame but does not destroy it, so it can still be asked about its state
  // afterwards.
  ASSERT_FALSE(Start([this](FDKLogonDlg*) { frame->close(); }));
  EXPECT_FALSE(frame->isVisible());
  EXPECT_EQ(frame->Main()->LogonDialog(), nullptr);

  frame.reset();
  ResetProgram();
  ASSERT_FALSE(Start([this](FDKLogonDlg*) { MenuItem("mnuExit")->trigger(); }));
  EXPECT_FALSE(frame->isVisible());
}

TEST_F(MainStart, AProgramFolderThatCannotBeMadeEndsTheProgram) {
  // A plain file in the place of the parent folder makes creation fail for any user, root
  // included, which a folder without write permission would not.
  std::ofstream(scratch / "plain-file") << "x";
  SetHome((scratch / "plain-file" / "ferrydesk").string());
  // Loads the frame directly: StartFrame reports a missing logon dialog as a failure, and here
  // none is expected.
  frame = std::make_unique<MDIForm1>();
  frame->show();
  EXPECT_FALSE(frame->Load());
  ASSERT_EQ(desktop->boxes.size(), 1u);
  EXPECT_NE(desktop->boxes[0].prompt.find("cannot be made"), std::string::npos) << desktop->boxes[0].prompt;
  EXPECT_FALSE(frame->isVisible());
  // The failure comes before the library is created, so there is nothing for a shutdown to
  // release.
  EXPECT_FALSE(TheProgram().man);
}

// After the library exists a failure says why and leaves the window open
// with no logon notice and no scheduler.
TEST_F(MainStart, AFailureAfterTheLibraryExistsLeavesTheWindowOpen) {
  // Takes the library away during the wait, so that the steps after the logon fail. Start still
  // returns true: the result says whether the program goes on, not whether all of the start-up
  // worked.
  ASSERT_TRUE(Start([](FDKLogonDlg* logon) {
    TheProgram().man.reset();
    LogOn(logon, "carol", "Secret1");
  }));
  // One box from the repository connection, one from the start-up.
  ASSERT_EQ(desktop->boxes.size(), 2u);
  EXPECT_EQ(frame->Main()->LogonDialog(), nullptr);
  EXPECT_EQ(Panel("AutoRun"), "AutoRun Off");
  EXPECT_FALSE(frame->Main()->JobTimer->isActive());
  EXPECT_TRUE(frame->isVisible());
}

// Add User while the logon waits: no repository connection yet, so it
// fails with its message; the logon then goes on.
TEST_F(MainStart, AddUserDuringTheLogon) {
  ASSERT_TRUE(Start([this](FDKLogonDlg* logon) {
    // Registered first, since the trigger below opens the Add User dialog and returns only when it
    // is closed. All of this runs nested inside the logon wait.
    testing::OnNextModal([](QWidget* modal) {
      modal->findChild<QLineEdit*>("UserTxt")->setText("ivan");
      modal->findChild<QLineEdit*>("KeyTxt")->setText("ivanhoe");
      modal->findChild<QPushButton*>("OKButton")->click();
    });
    MenuItem("mnuAddUser")->trigger();
    LogOn(logon, "ivan", "ivanhoe");
  }));
  // The order is checked too: the message about Add User comes while the logon still waits, the
  // one about the logon after it.
  EXPECT_EQ(desktop->Prompts(),
            (std::vector<std::string>{"Add user failed due to The repository connection is not open.", kNotLoggedOn}));
  EXPECT_EQ(TheProgram().userID, "");
  // The name is kept although no such user exists; userID alone tells whether someone was
  // identified.
  EXPECT_EQ(TheProgram().UserName, "ivan");
}

// What a new user does on a fresh program folder: start, log on, add the
// first user, add an alias of the example database, store a statement and
// load it back; after a new start the stored statement is there again.
TEST_F(MainStart, ANewUserStoresAQueryAndFindsItAfterARestart) {
  const std::string statement = "lab: SELECT NAME FROM CUSTOMER WHERE CITY = 'Kingsport'";
  ASSERT_TRUE(Start([](FDKLogonDlg* logon) { LogOn(logon, "nina", "n1na-pass"); }));
  EXPECT_EQ(TheProgram().userID, "");
  // Not a user yet: said once at logon.
  EXPECT_EQ(desktop->Prompts(), std::vector<std::string>{kNotLoggedOn});
  desktop->boxes.clear();
  testing::OnNextModal([](QWidget* modal) {
    // The dialog offers the name given at logon, so a new user has only the password to type.
    EXPECT_EQ(modal->findChild<QLineEdit*>("UserTxt")->text(), "nina");
    modal->findChild<QLineEdit*>("KeyTxt")->setText("n1na-pass");
    modal->findChild<QPushButton*>("OKButton")->click();
  });
  MenuItem("mnuAddUser")->trigger();
  // Adding the user also identifies her in the running session: userID was empty after the logon
  // and is set now, without a restart.
  ASSERT_FALSE(TheProgram().userID.empty());
  const std::string nina = TheProgram().userID;

  // An alias of the example database opens its window in the frame.
  testing::OnNextModal([this](QWidget* modal) {
    auto* dialog = qobject_cast<DlgAddAlias*>(modal);
    ASSERT_NE(dialog, nullptr);
    // Tab 1 takes an alias name and a database file.
    dialog->SSTab1->setCurrentIndex(1);
    dialog->txtAliaName2->setText("lab");
    dialog->txtFileName->setText(QString::fromStdString(folder + "DataExample/mdb/Lab.mdb"));
    dialog->cmdOK->click();
  });
  MenuItem("mnuAddAlias")->trigger();
  bool browsing = false;
  // The main window is a subwindow of the area as well, so the cast fails for it and it is passed
  // over. A window without an alias is skipped before its name is read.
  for (QMdiSubWindow* sub : frame->MdiArea()->subWindowList())
    if (auto* window = qobject_cast<FormSubMain*>(sub->widget()); window && window->dbAlias())
      browsing = window->dbAlias()->name() == "lab";
  EXPECT_TRUE(browsing);
  testing::SaveScreenshot(*frame, "new_user_alias_window");

  frame->Main()->txtQuery->setPlainText(QString::fromStdString(statement));
  testing::OnNextModal([](QWidget* modal) {
    auto* prompt = qobject_cast<DlgGetObjName*>(modal);
    ASSERT_NE(prompt, nullptr);
    prompt->NameTxt->setText("Kingsport customers");
    prompt->OKButton->click();
  });
  MenuItem("mnuSaveQuery")->trigger();
  // Empties the editor, so the text compared below can have come only from the stored query.
  frame->Main()->txtQuery->clear();
  // A handler answers one modal, so it is registered anew before each load. The count of 1 shows
  // that the query was stored once and that the restart did not duplicate it.
  auto loadFirst = [] {
    testing::OnNextModal([](QWidget* modal) {
      auto* picker = qobject_cast<DlgGetItem*>(modal);
      ASSERT_NE(picker, nullptr);
      EXPECT_EQ(picker->ObjectCmb->count(), 1);
      picker->OkCmd->click();
    });
  };
  loadFirst();
  MenuItem("mnuLoadQry")->trigger();
  EXPECT_EQ(frame->Main()->txtQuery->toPlainText().toStdString(), statement);

  // The restart: window, program state and marker go, while the folder with the repository stays.
  // What is found afterwards was therefore on disk.
  frame.reset();
  ResetProgram();
  ReleaseInstanceMarker();
  ASSERT_TRUE(Start([](FDKLogonDlg* logon) { LogOn(logon, "nina", "n1na-pass"); }));
  // The same id as before the restart, so the logon found the stored user.
  EXPECT_EQ(TheProgram().userID, nina);
  EXPECT_TRUE(frame->Main()->txtQuery->toPlainText().isEmpty());
  loadFirst();
  MenuItem("mnuLoadQry")->trigger();
  EXPECT_EQ(frame->Main()->txtQuery->toPlainText().toStdString(), statement);
  // The prompt is read only when the check fails, because gtest evaluates the streamed message
  // then; front() on an empty list would be undefined. No box also means that this logon
  // identified her.
  EXPECT_TRUE(desktop->boxes.empty()) << desktop->Prompts().front();
}

// A window that unloads another while the main window unloads them all.
class Registered : public QWidget {
 public:
  // Enters itself in LoadedForms under its key, as a loaded window does, and takes itself out
  // again in its destructor.
  Registered(const std::string& key, QWidget* other) : key_(key), other_(other) {
    TheProgram().LoadedForms.Add(this, key);
  }
  ~Registered() override {
    TheProgram().LoadedForms.Remove(key_);
    // The QPointer is null if the other window is already gone, and deleting null does nothing, so
    // the order in which the two are destroyed does not matter.
    delete other_.data();
  }

 private:
  std::string key_;
  QPointer<QWidget> other_;
};

TEST_F(MainStart, ShutdownUnloadsEveryLoadedWindow) {
  ASSERT_TRUE(Start([](FDKLogonDlg* logon) { logon->findChild<QPushButton*>("CancelButton")->click(); }));
  // These widgets have no parent, so no Qt parent deletes them; the shutdown has to do it through
  // LoadedForms.
  QPointer<QWidget> second = new Registered("DlgFilter", nullptr);
  // Deleting first also deletes second, so an entry vanishes from LoadedForms while the main
  // window is working through it. A walk that kept a pointer to second would then use a deleted
  // window.
  QPointer<QWidget> first = new Registered("DlgSort", second);
  QPointer<QWidget> third = new Registered("DlgRefresh", nullptr);
  // Destroying the frame is the shutdown. The QPointers turn null when their widgets are deleted,
  // which the checks below read as false.
  frame.reset();
  EXPECT_FALSE(first);
  EXPECT_FALSE(second);
  EXPECT_FALSE(third);
  EXPECT_EQ(TheProgram().LoadedForms.Count(), 0);
  EXPECT_FALSE(TheProgram().man);
  EXPECT_FALSE(TheProgram().FdkCon);
}

// --- the instance marker ---

// Run by the marker tests in a process of its own: holds the marker of
// $FD_HOLD_MARKER until its standard input closes.
// Management > Open Alias lists the repository's alias and the registered
// ones; each opens its alias window in the frame, once.
TEST_F(MainStart, OpenAliasOpensAnAliasWindowInTheFrame) {
  ASSERT_TRUE(Start([](FDKLogonDlg* logon) {
    logon->WksTxt->setText("  ");
    LogOn(logon, "", "");
  }));
  // Opening the alias again brings its one window up.
  ASSERT_NE(frame->Main()->OpenAlias("fdk_default_dbalias"), nullptr);
  ASSERT_NE(frame->Main()->OpenAlias("fdk_default_dbalias"), nullptr);
  const QList<QMdiSubWindow*> subs = frame->MdiArea()->subWindowList();
  // Two subwindows: the main window at 0 and the alias window at 1. A second window from the
  // repeated OpenAlias would make it three.
  ASSERT_EQ(subs.size(), 2);
  auto* window = qobject_cast<FormSubMain*>(subs[1]->widget());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle().toStdString().rfind("fdk_default_dbalias: ", 0), 0u);
  EXPECT_NE(WindowMenu().MenuIndexOf(window->Caption()), -1);
  EXPECT_EQ(window->DBOTree->topLevelItemCount(), 1);
  // Lets pending activation and layout events run before the active window and its geometry are
  // read.
  QApplication::processEvents();
  EXPECT_EQ(frame->MdiArea()->activeSubWindow(), subs[1]);
  EXPECT_TRUE(subs[1]->isVisible());
  // In front of the maximised main window, inside the area.
  EXPECT_FALSE(subs[1]->isMaximized());
  EXPECT_TRUE(frame->MdiArea()->viewport()->rect().contains(subs[1]->geometry()));
  testing::SaveScreenshot(*frame, "frame_with_alias_window");
  // An empty name at logon brings no kNotLoggedOn box, unlike the unknown name "nobody" in the
  // next test.
  EXPECT_TRUE(desktop->Prompts().empty());
}

// Management > Add Alias registers what the dialog collected and opens the
// alias's window; Remove Alias takes it out and closes the window.
TEST_F(MainStart, AddAliasOpensItsWindowAndRemoveAliasClosesIt) {
  ASSERT_TRUE(Start([](FDKLogonDlg* logon) {
    logon->WksTxt->setText("  ");
    LogOn(logon, "nobody", "");
  }));
  ASSERT_EQ(desktop->Prompts(), std::vector<std::string>{kNotLoggedOn});
  desktop->boxes.clear();
  const std::string file = (scratch / "shop.db").string();
  // Makes a real database file with one table, so that the alias has something to open.
  appdb::Database::Open(file, {.create = true})->ExecuteSqlite("create table t (a integer)");
  testing::OnNextModal([&](QWidget*) {
    DlgAddAlias& dialog = DlgAddAlias::Instance();
    dialog.SSTab1->setCurrentIndex(1);
    dialog.txtAliaName2->setText("Shop");
    dialog.txtFileName->setText(QString::fromStdString(file));
    dialog.cmdOK->click();
  });
  frame->Main()->menuBar()->findChild<QAction*>("mnuAddAlias")->trigger();
  ASSERT_TRUE(desktop->Prompts().empty()) << desktop->Prompts().front();
  QList<QMdiSubWindow*> subs = frame->MdiArea()->subWindowList();
  ASSERT_EQ(subs.size(), 2);
  auto* window = qobject_cast<FormSubMain*>(subs[1]->widget());
  ASSERT_NE(window, nullptr);
  // Typed as "Shop" and registered as "shop": alias names are put in lower case, and the lookups
  // below use that form.
  EXPECT_EQ(window->dbAlias()->name(), "shop");
  QAction* remove = frame->Main()->menuBar()->findChild<QAction*>("mnuSubAlias");
  EXPECT_TRUE(remove->isEnabled());

  testing::OnNextModal([](QWidget* modal) {
    auto* combo = modal->findChild<QComboBox*>("Combo1");
    // findText gives -1 when the alias is not listed, which would clear the selection, and the
    // removal checks below would then fail.
    combo->setCurrentIndex(combo->findText("shop"));
    modal->findChild<QPushButton*>("cmdOK")->click();
  });
  remove->trigger();
  // Runs the events queued by the removal before the subwindows are counted; the one left is the
  // main window.
  QApplication::processEvents();
  EXPECT_EQ(frame->MdiArea()->subWindowList().size(), 1);
  // Looking up a removed alias raises an error, so a number other than 0 shows that it is gone
  // from the library and not just from the screen.
  EXPECT_NE(testing::ErrorNumberOf([] { TheProgram().Man().GetDbAlias("shop"); }), 0);
  // With its last added alias gone the item goes off again, as at the state "no_alias" in the
  // SetMenuState test.
  EXPECT_FALSE(remove->isEnabled());
  EXPECT_TRUE(desktop->Prompts().empty()) << desktop->Prompts().front();
}

// Skipped in an ordinary run of the tests, where FD_HOLD_MARKER is not set. Holder starts it and
// takes part through its output and input.
TEST(MarkerHolder, Hold) {
  const char* folder = std::getenv("FD_HOLD_MARKER");
  if (!folder) GTEST_SKIP() << "only run by the marker tests";
  ASSERT_EQ(CreateInstanceMarker(folder), 1);
  // The flush by endl matters: output to a pipe is buffered, and Holder waits for this word before
  // it goes on.
  std::cout << "held" << std::endl;
  std::string line;
  // Blocks until end of input, which comes when Holder closes its end of the pipe; the process
  // then ends and gives up the marker.
  while (std::getline(std::cin, line)) {}
}

// Runs this same test program as a second process with the filter set to MarkerHolder.Hold. A real
// second process is needed because a repeated call in one process gives 0, not the -1 of a marker
// held elsewhere. The constructor returns once the marker is taken.
class Holder {
 public:
  explicit Holder(const std::string& folder) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("FD_HOLD_MARKER", QString::fromStdString(folder));
    process_.setProcessEnvironment(env);
    process_.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=MarkerHolder.Hold"});
    // The gtest banner may arrive first and in pieces, so reading goes on until a piece contains
    // "held". The wait fails after 20 seconds without output or when the process ends, for
    // instance because it could not take the marker.
    while (process_.waitForReadyRead(20000))
      if (process_.readAllStandardOutput().contains("held")) return;
    ADD_FAILURE() << "the holding process did not take the marker";
  }
  ~Holder() {
    // Closing the pipe ends the holder's read loop. Waiting for its exit means that the marker is
    // free once the destructor returns.
    process_.closeWriteChannel();
    process_.waitForFinished(20000);
  }

 private:
  QProcess process_;
};

TEST_F(MainStart, MarkerAndTheEngineFiles) {
  fs::create_directories(folder);
  const std::string other = (scratch / "other").string() + "/";
  fs::create_directories(other);
  {
    Holder holder(folder);
    EXPECT_TRUE(InstanceMarkerExists(folder));
    // The results of CreateInstanceMarker as used here: 1 when the marker is taken, 0 when this
    // process already holds it, -1 when another process does.
    EXPECT_EQ(CreateInstanceMarker(folder), -1);
    EXPECT_EQ(CreateInstanceMarker(other), 1) << "two folders do not block each other";
    EXPECT_EQ(CreateInstanceMarker(other), 0) << "a second call";
    // Gives up the marker of the other folder before the frame starts on this one.
    ReleaseInstanceMarker();

    std::ofstream(folder + "VORX_01_01_01.XML") << "<x/>";
    // Start still succeeds while another process holds the marker: a second instance runs, but
    // leaves alone the files that the first may be using.
    ASSERT_TRUE(Start([](FDKLogonDlg* logon) { logon->findChild<QPushButton*>("CancelButton")->click(); }));
    EXPECT_TRUE(fs::exists(folder + "VORX_01_01_01.XML")) << "a second instance leaves them";
    // The second instance ends inside the block, before the holder does, so its shutdown too
    // happens while the marker is held elsewhere.
    frame.reset();
  }
  EXPECT_EQ(InstanceMarkerPath(folder).rfind((scratch / "run").string(), 0), 0u);
  // Two near misses for the clean-up: the right prefix with another extension, and a directory
  // whose name fits completely. Both must survive the start below.
  std::ofstream(folder + "VORX_notes.txt") << "keep";
  fs::create_directories(folder + "VORX_dir.XML");
  ResetProgram();
  ASSERT_TRUE(Start([](FDKLogonDlg* logon) { logon->findChild<QPushButton*>("CancelButton")->click(); }));
  EXPECT_FALSE(fs::exists(folder + "VORX_01_01_01.XML")) << "the first instance removes them";
  EXPECT_TRUE(fs::exists(folder + "VORX_notes.txt"));
  EXPECT_TRUE(fs::is_directory(folder + "VORX_dir.XML"));
  EXPECT_FALSE(InstanceMarkerExists(other));
}

// --- menus, without a start-up ---

struct MenuCase {
  const char* path;  // captions from the menu bar down, joined by " > "
  const char* name;
  bool hidden;
};

// Builds the caption path by walking up the parents until one is not a menu. For mnuNewBatch it
// starts with "Batch Job", puts "New Job" and then "Job" in front, and gives "Job > New Job >
// Batch Job".
std::string PathOf(QAction* action) {
  std::string path = action->text().toStdString();
  for (QObject* p = action->parent(); p; p = p->parent()) {
    auto* menu = qobject_cast<QMenu*>(p);
    if (!menu) break;
    // A menu's own action has that menu as its parent; without this step "Management" would come
    // out as "Management > Management".
    if (menu->menuAction() == action) continue;
    path = menu->title().toStdString() + " > " + path;
  }
  return path;
}

TEST(MainMenus, TheMenuBar) {
  ResetProgram();
  FormMain main;
  const MenuCase cases[] = {
      {"Management", "mnuFile", false},
      {"Management > New WkSpace", "mnuNewSpace", false},
      {"Management > Save WkSpace", "mnuSaveSpace", false},
      {"Management > Load WkSpace", "mnuLoadSpace", false},
      {"Management > Add Alias", "mnuAddAlias", false},
      {"Management > Remove Alias", "mnuSubAlias", false},
      {"Management > Refresh", "mnuRefresh", false},
      {"Management > Add User", "mnuAddUser", false},
      {"Management > ODBC32 Admin", "mnuNewODBC", false},
      {"Management > Exit", "mnuExit", false},
      {"Edit > Cut", "mnuCut", false},
      {"Edit > Copy", "mnuCopy", false},
      {"Edit > Paste", "mnuPaste", false},
      {"Edit > Copy Recordset As > HTML format", "mnuHTMLFormat", false},
      {"Edit > Copy Recordset As > Fixed Width Text", "mnuFixTextFormat", false},
      {"Edit > Copy Recordset As > Delimited Text", "mnuVarTextFormat", false},
      {"Data Service > CreateTables (New Job)", "mnuCopyDB", false},
      {"Data Service > Create Tables (Existing Job)", "mnuOldCopyDB", false},
      {"Data Service > Create Table (Multi-Src)", "mnuNewTable2", false},
      {"Data Service > Transfer Data", "mnuDataCopy", false},
      {"Data Service > Relocate Data", "mnuDataMove", false},
      {"Data Service > Compare Data", "mnuDataComp", false},
      {"Data Service > Delete Data", "mnuDeleteDiff", false},
      {"Data Service > Delete Like Data", "mnuDeleteRepeat", true},
      {"Data Service > Check Uniqueness", "mnuUnique", true},
      {"Data Service > Check Key Mapping", "mnuRelated", true},
      {"Data Service > Data Validation", "mnuValidation", false},
      {"Data Service > Blob Transfer(Table to File)", "mnySaveBlob", false},
      {"Data Service > Blob Transfer(File to Table)", "mnuLoadBlob", false},
      {"Data Service > Create Snapshot", "mnuCreateSnap", true},
      {"Data Service > Refresh Snapshot", "mnuRefreshSnap", true},
      {"Data Service > Remove Snapshot", "mnuRemoveSnap", true},
      {"Data Service > View Snapshot List", "mnuViewSnap", true},
      {"Query > Clear Qry", "mnuClear", false},
      {"Query > Execute Qry", "mnuExecute", false},
      {"Query > Execute Blob Qry", "mnuExecBlob", false},
      {"Query > Filtering Result", "mnuFilter", false},
      {"Query > Sorting Result", "mnuSort", false},
      {"Query > Next Result", "mnuNextRes", false},
      {"Query > Save Result", "mnuSaveRes", false},
      {"Query > Save Query", "mnuSaveQuery", false},
      {"Query > Load Query", "mnuLoadQry", false},
      {"Query > Delete Query", "mnuDeleteQuery", false},
      {"Query > Define New Crystal Report", "mnuMakeRpt", false},
      {"Query > Edit Crystal Report", "mnuEditCrystal", false},
      {"Query > View Result In Crystal Report", "mnuRstToRpt", false},
      {"Job > New Job > Validation Job", "mnuNewValidation", false},
      {"Job > New Job > Data Trans Job", "mnuNewDataTrans", false},
      {"Job > New Job > Batch Job", "mnuNewBatch", false},
      {"Job > New Job > Clone Table Job", "mnuNewClone", false},
      {"Job > Delete Job", "mnuDeleteJob", false},
      {"Job > Edit Job", "mnuEditJob", false},
      {"Job > Submit Job", "mnuSubmitJob", false},
      {"Job > Task Management", "mnuTask", false},
      {"Job > Auto Run Switch", "mnuAutoRun", false},
      {"Job > New Task", "mnuNewTask", true},
      {"Job > Delete Task", "mnuDeleteTask", true},
      {"Job > Edit Task", "mnuEditTask", true},
      {"Job > View Task Result", "mnuViewTaskRes", true},
      {"Job > Delete Task Result", "mnuDeleteTaskRes", true},
      {"Windows > MainWindow", "WindowArray", false},
      {"Help > Help Index", "mnuIndexH", true},
      {"Help > General Help", "mnuGenH", false},
      {"Help > Quick Start Guide", "mnuSynH", false},
      {"Help > About", "mnuAbout", false},
      {"Help > Show App Path", "mnuAppPath", false},
  };
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.path);
    auto* action = main.menuBar()->findChild<QAction*>(c.name);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(PathOf(action), c.path);
    // An action's visible flag is its own setting and does not depend on the window being shown,
    // so it can be read on a FormMain that never appears.
    EXPECT_EQ(!action->isVisible(), c.hidden);
  }
  std::vector<std::string> top;
  for (QAction* a : main.menuBar()->actions()) top.push_back(a->text().toStdString());
  EXPECT_EQ(top, (std::vector<std::string>{"Management", "Edit", "Data Service", "Query", "Job", "Windows", "Help"}));
  // The toolbar: 27 buttons, tips as they stand.
  const QList<QAction*> buttons = main.Toolbar1->actions();
  // Asserted, because the checks below index up to button 26.
  ASSERT_EQ(buttons.size(), 27);
  EXPECT_EQ(buttons[14]->objectName(), "load_qry");
  EXPECT_EQ(buttons[14]->toolTip(), "load query ");
  EXPECT_EQ(buttons[16]->toolTip(), "next result ");
  EXPECT_TRUE(buttons[21]->isSeparator());
  EXPECT_EQ(buttons[26]->objectName(), "copyDB");
  // The interval is one minute, set when the window is built; the timer itself does not run until
  // a start-up identifies a user.
  EXPECT_EQ(main.JobTimer->interval(), 60000);
  EXPECT_FALSE(main.JobTimer->isActive());
  // isHidden rather than isVisible: the window is not shown, so isVisible would be false for any
  // widget in it and prove nothing.
  EXPECT_TRUE(main.RunTaskCmd->isHidden());
  EXPECT_TRUE(main.StatusBar1->findChild<QLabel*>("AppPath")->isHidden());
  EXPECT_EQ(main.StatusBar1->findChild<QLabel*>("RowCount")->text(), "Record Count:");
}

TEST(MainMenus, SetMenuState) {
  ResetProgram();
  FormMain main;
  auto enabled = [&](const char* name) { return main.menuBar()->findChild<QAction*>(name)->isEnabled(); };
  const char* const gated[] = {"mnuQueryMenu", "mnuDataMenu", "mnuSaveSpace", "mnuSubAlias"};
  // Switched off beforehand, so that the first case has to switch it on again; an item already
  // enabled would hide a missing step.
  main.menuBar()->findChild<QAction*>("mnuEdit")->setEnabled(false);
  // The cases build on each other, since the menus keep their state from one to the next.
  // "HAS_ALIAS" and "NO_Alias" show that case is ignored. "no_result" finds the gated items on and
  // leaves them on, and "other" finds them off and leaves them off.
  const struct {
    const char* state;
    bool gatedEnabled;
    bool editEnabled;
  } cases[] = {{"no_alias", false, true},
               {"HAS_ALIAS", true, true},
               {"no_result", true, true},
               {"NO_Alias", false, true},
               {"other", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    main.SetMenuState(c.state);
    for (const char* name : gated) EXPECT_EQ(enabled(name), c.gatedEnabled) << name;
    EXPECT_EQ(enabled("mnuEdit"), c.editEnabled);
  }
  // "has_alias" leaves Edit as it is.
  main.menuBar()->findChild<QAction*>("mnuEdit")->setEnabled(false);
  main.SetMenuState("has_alias");
  EXPECT_FALSE(enabled("mnuEdit"));
}

TEST(MainMenus, ShowAppPathToggles) {
  ResetProgram();
  // Set by hand, since no start-up runs here to fill it in.
  TheProgram().AppFolder = "/srv/ferry/";
  FormMain main;
  auto* panel = main.StatusBar1->findChild<QLabel*>("AppPath");
  QAction* item = main.menuBar()->findChild<QAction*>("mnuAppPath");
  item->trigger();
  EXPECT_FALSE(panel->isHidden());
  EXPECT_EQ(panel->text(), "/srv/ferry/");
  // The caption names what the next click does, so it changes together with the panel; the second
  // trigger must bring both back.
  EXPECT_EQ(item->text(), "Hide App Path");
  item->trigger();
  EXPECT_TRUE(panel->isHidden());
  EXPECT_EQ(item->text(), "Show App Path");
}

}  // namespace
}  // namespace ferrydesk
