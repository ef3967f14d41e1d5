// The main window's alias set and workspace files on real aliases: the
// example database and copies of it, SQLite files, a text folder, missing
// files and an unknown DSN; dialogs driven, boxes scripted.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>

#include "../../querywindow/tests/add_alias_driver.h"
#include "ado/connection.h"
#include "appdb/database.h"
#include "fdk/foundation/db_alias.h"
#include "fdtest/fixtures.h"
#include "ferrydesk/foundation/common.h"
#include "ferrydesk/foundation/stretchable.h"
#include "ferrydesk/foundation/win_menu.h"
#include "ferrydesk/main/item_file.h"
#include "ferrydesk/main/workspace_dialogs.h"
#include "ferrydesk/querywindow/dlg_add_alias.h"
#include "ferrydesk/querywindow/form_sub_main.h"
#include "ferrydesk/testsupport/modal.h"
#include "ferrydesk/testsupport/screenshot.h"
#include "ferrydesk/testsupport/server_sessions.h"
#include "main_window_fixture.h"

namespace ferrydesk {
namespace {

namespace fs = std::filesystem;

// The helpers look at an alias from several sides: Registered asks the library's manager, Listed
// the main window's list, AliasWindows the open child windows and InWindowMenu the Window menu.
// These can differ, as a text folder is listed without a window, so the tests check them
// separately.
class MainAliases : public testing::MainWindowFixture {
 protected:
  void StartCancelled() { ASSERT_TRUE(Start()); }
  // Goes straight to AddDefinedAlias, past the Add Alias dialog. The entry's order is alias, DSN,
  // user, password, database.
  void Add(const std::string& alias, const std::string& database, const std::string& dsn = {}) {
    main().AddDefinedAlias({alias, dsn, "", "", database});
  }
  bool Registered(const std::string& alias) {
    for (const auto& entry : *TheProgram().Man().GetAllDbAliases())
      if (fdk::AliasPtr a = fdk::AliasFromItem(entry.value); a && a->name() == alias) return true;
    return false;
  }
  std::vector<std::string> Listed() { return main().AliasNames(); }
  std::vector<std::string> AliasWindows() {
    // A window closed through deleteLater stays in the list until its deferred delete runs.
    // Sending those events first keeps closed windows out of the result.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::vector<std::string> names;
    // The area also holds windows of other kinds, the main window among them; the cast leaves
    // those out.
    for (QMdiSubWindow* sub : frame->MdiArea()->subWindowList())
      if (auto* window = qobject_cast<FormSubMain*>(sub->widget())) names.push_back(window->dbAlias()->name());
    return names;
  }
  // The menu is searched by caption, not by alias name, so the window must still exist when this
  // is asked.
  bool InWindowMenu(const std::string& aliasName) {
    FormSubMain* window = main().GetSubWindow(aliasName);
    return window && WindowMenu().MenuIndexOf(window->Caption()) >= 0;
  }
  std::string CopyOfLab(const std::string& name) {
    const std::string path = folder() + name;
    fs::copy_file(LabPath(), path, fs::copy_options::overwrite_existing);
    return path;
  }
  std::string TextFolder() {
    const std::string path = folder() + "texts";
    fs::create_directories(path);
    std::ofstream(path + "/people.txt") << "id,name\n1,ann\n";
    return path + "/*.txt";
  }
  // Answers DlgLoadWS or DlgSaveWS with the file name and OK.
  static void AnswerFile(const std::string& fileName, bool encrypt = true) {
    // Has to be set up before the command that opens the dialog, because a modal dialog does not
    // return until it is answered. Check1 exists only in the save dialog; in the load dialog the
    // search gives null and the step is skipped.
    testing::OnNextModal([fileName, encrypt](QWidget* modal) {
      modal->findChild<QLineEdit*>("txtFileName")->setText(QString::fromStdString(fileName));
      if (auto* check = modal->findChild<QCheckBox*>("Check1")) check->setChecked(encrypt);
      modal->findChild<QPushButton*>("OKButton")->click();
    });
  }
  // True only when both entries are enabled, so a false result does not tell which one is
  // disabled.
  bool HasAliasState() { return MenuItem("mnuSaveSpace")->isEnabled() && MenuItem("mnuSubAlias")->isEnabled(); }
};

// A listed-only alias gets an entry but no window. The cases fix the rule: any DSN gives false,
// even together with a folder; without a DSN, a single .mdb, .db, .sqlite or .sqlite3 file gives
// false whatever its case, while a folder, a pattern such as "*.db", a text file or nothing at all
// gives true.
TEST(ListedOnlyAlias, ByDsnAndDatabase) {
  struct Case {
    const char* dsn;
    const char* database;
    bool listedOnly;
  };
  const Case cases[] = {
      {"", "/data/texts", true},
      {"", "/data/Lab.mdb", false},
      {"", "/data/LAB2.MDB", false},
      {"", "/data/a.db", false},
      {"", "/data/a.sqlite", false},
      {"", "/data/a.SQLITE3", false},
      {"", "/data/paradox/*.db", true},
      {"", "/data/notes.txt", true},
      {"pg", "", false},
      {"pg", "/data/texts", false},
      {"", "", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormMain::ListedOnly(c.dsn, c.database), c.listedOnly) << c.dsn << " " << c.database;
}

// Runs through the kinds of alias in one session, so the lists grow from step to step and the
// order of the steps matters to the expected values.
TEST_F(MainAliases, AddingAliases) {
  StartCancelled();
  Add("lab", LabPath());
  EXPECT_EQ(desktop->Prompts(), std::vector<std::string>{});
  EXPECT_EQ(Listed(), std::vector<std::string>{"lab"});
  ASSERT_NE(main().GetSubWindow("lab"), nullptr);
  // rfind with position 0 finds a match only at the start, so 0 means that the caption begins with
  // "lab: ".
  EXPECT_EQ(main().GetSubWindow("lab")->Caption().rfind("lab: ", 0), 0u);
  EXPECT_NE(main().GetSubWindow("lab")->Caption().find("Database=" + LabPath()), std::string::npos);
  EXPECT_TRUE(InWindowMenu("lab"));
  EXPECT_TRUE(HasAliasState());
  testing::SaveScreenshot(*frame, "main_alias_window");

  Add("lab2", CopyOfLab("LAB2.MDB"));
  // This alias is known to the library but not to the main window, so "lite" is missing from the
  // lists below. It serves the last step, where the name is already in use.
  AddLiteAlias({"create table t (n integer)"}, "lite");  // registered: the next name is taken
  Add("texts", TextFolder());
  EXPECT_EQ(desktop->Prompts(), std::vector<std::string>{});
  EXPECT_EQ(Listed(), (std::vector<std::string>{"lab", "lab2", "texts"}));
  // "texts" is listed but has no window, which is why this list is one shorter than the one
  // before.
  EXPECT_EQ(AliasWindows(), (std::vector<std::string>{"lab", "lab2"}));
  EXPECT_EQ(main().GetSubWindow("texts"), nullptr);
  EXPECT_TRUE(Registered("texts"));

  // A SQLite file opens in a window of its own.
  {
    // The block closes the new database before the alias opens the file.
    auto db = appdb::Database::Open(folder() + "shop.sqlite3", {.create = true});
    db->ExecuteSqlite("create table goods (n integer)");
  }
  Add("shop", folder() + "shop.sqlite3");
  EXPECT_NE(main().GetSubWindow("shop"), nullptr);

  // Failures leave nothing registered or listed.
  Add("x", folder() + "x.mdb");
  // The two failures come from different layers: a missing file is noticed by the program, an
  // unknown DSN by the ODBC driver manager.
  Add("nodsn", "", "no_such_dsn_here");
  // Each says why under the first line: the file's or the driver's reason.
  EXPECT_EQ(desktop->Prompts(),
            (std::vector<std::string>{
                "Failed to add dbalias x, cannot open it\r\nFile not found: " + folder() + "x.mdb",
                "Failed to add dbalias nodsn, cannot open it\r\n[IM002] [unixODBC][Driver Manager]Data source name not "
                "found and no default driver specified"}));
  EXPECT_FALSE(Registered("x"));
  EXPECT_FALSE(Registered("nodsn"));

  // A name taken already: the library's own error.
  Add("lite", folder() + "x2.db");
  // The wording belongs to the library, so the test asks only that a third box came and that it
  // says something.
  ASSERT_EQ(desktop->Prompts().size(), 3u);
  EXPECT_FALSE(desktop->Prompts()[2].empty());
  EXPECT_EQ(Listed(), (std::vector<std::string>{"lab", "lab2", "texts", "shop"}));
}

TEST_F(MainAliases, RemovingTheLastAlias) {
  StartCancelled();
  Add("lab", LabPath());
  ASSERT_TRUE(InWindowMenu("lab"));
  // Kept before closing, since the window that supplies the caption is gone afterwards.
  const std::string caption = main().GetSubWindow("lab")->Caption();
  main().CloseAlias("lab");
  EXPECT_EQ(Listed(), std::vector<std::string>{});
  EXPECT_EQ(AliasWindows(), std::vector<std::string>{});
  EXPECT_EQ(WindowMenu().MenuIndexOf(caption), -1);
  EXPECT_FALSE(Registered("lab"));
  // With the last alias gone, saving a workspace and removing an alias have nothing left to work
  // on.
  EXPECT_FALSE(HasAliasState());
}

// A window that cannot be made (here: the Window menu is full) says why
// and leaves the alias neither listed nor registered.
TEST_F(MainAliases, AWindowThatCannotBeMadeClosesItsAlias) {
  StartCancelled();
  std::vector<std::string> listed;
  // Adds kSlots - 1 windows, and the next one is expected to fail: one slot is in use before the
  // loop starts.
  for (int i = 1; i < WinMenu::kSlots; ++i) {
    const std::string name = "w" + std::to_string(i);
    {
      auto db = appdb::Database::Open(folder() + name + ".db", {.create = true});
      db->ExecuteSqlite("create table t (n integer)");
    }
    Add(name, folder() + name + ".db");
    listed.push_back(name);
  }
  // Makes sure that filling the menu raised no box, so the single box counted below belongs to
  // "last".
  ASSERT_EQ(desktop->Prompts(), std::vector<std::string>{});
  {
    auto db = appdb::Database::Open(folder() + "last.db", {.create = true});
    db->ExecuteSqlite("create table t (n integer)");
  }
  Add("last", folder() + "last.db");
  ASSERT_EQ(desktop->Prompts().size(), 1u);
  EXPECT_EQ(Listed(), listed);
  EXPECT_FALSE(Registered("last"));
  EXPECT_EQ(main().GetSubWindow("last"), nullptr);
  // The failed window must leave nothing behind in the area either, so the count equals that of
  // the aliases added before it.
  EXPECT_EQ(AliasWindows().size(), listed.size());
}

// Of two equal entries closing removes the first.
TEST_F(MainAliases, EqualEntries) {
  StartCancelled();
  Add("texts", TextFolder());
  // Puts a second, equal entry into the combo by hand; the library holds just one alias of that
  // name.
  main().DBO_AliasCombo->addItem("texts");
  main().CloseAlias("texts");
  EXPECT_EQ(Listed(), std::vector<std::string>{"texts"});
  // One entry is still listed, and that is enough to keep the commands enabled.
  EXPECT_TRUE(HasAliasState());
}

TEST_F(MainAliases, SaveNewAndLoad) {
  StartCancelled();
  // An empty workspace is answered with a message and no dialog, so no dialog answer is prepared
  // here.
  main().SaveWorkspace();
  EXPECT_EQ(desktop->Prompts(), std::vector<std::string>{"Workspace is empty"});

  Add("lab", LabPath());
  Add("texts", TextFolder());
  const std::string file = folder() + "work.fdk";
  AnswerFile(file);
  MenuItem("mnuSaveSpace")->trigger();
  ASSERT_TRUE(fs::exists(file));
  // Exactly read and write for the owner: the mask takes in all permission bits, so one more for
  // group or others would fail the comparison.
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  std::stringstream text;
  text << std::ifstream(file).rdbuf();
  // The database path stands for the whole content: if it can be found as plain text, the file was
  // not scrambled.
  EXPECT_EQ(text.str().find(LabPath()), std::string::npos) << "scrambled";

  // Empties the window and the library first, so whatever is listed after loading can have come
  // only from the file.
  MenuItem("mnuNewSpace")->trigger();
  EXPECT_EQ(Listed(), std::vector<std::string>{});
  EXPECT_EQ(AliasWindows(), std::vector<std::string>{});
  EXPECT_FALSE(Registered("lab"));
  EXPECT_FALSE(Registered("texts"));

  AnswerFile(file);
  MenuItem("mnuLoadSpace")->trigger();
  // The boxes add up over the whole test. This is still the one from the first step, so saving and
  // loading showed none.
  EXPECT_EQ(desktop->Prompts(), std::vector<std::string>{"Workspace is empty"});
  EXPECT_EQ(Listed(), (std::vector<std::string>{"lab", "texts"}));
  EXPECT_EQ(AliasWindows(), std::vector<std::string>{"lab"});
  EXPECT_TRUE(InWindowMenu("lab"));
  EXPECT_TRUE(HasAliasState());
}

TEST_F(MainAliases, TheSaveNoticeSaysWhatScramblingDoes) {
  StartCancelled();
  Add("lab", LabPath());
  // Set by the dialog's handler and checked after the command. Without it the test would pass even
  // if no dialog appeared, because the checks inside would never run.
  bool seen = false;
  testing::OnNextModal([&seen](QWidget* modal) {
    auto* encrypt = modal->findChild<QCheckBox*>("Check1");
    EXPECT_EQ(encrypt->text(), "Do Encryption");
    // The box is ticked when the dialog opens, before the user has touched it.
    EXPECT_TRUE(encrypt->isChecked());
    const QString notice = modal->findChild<QLabel*>("Label2")->text();
    EXPECT_TRUE(notice.contains("casual look")) << notice.toStdString();
    EXPECT_FALSE(notice.contains("protection")) << notice.toStdString();
    testing::SaveScreenshot(*modal, "DlgSaveWS");
    seen = true;
    modal->findChild<QPushButton*>("CancelButton")->click();
  });
  MenuItem("mnuSaveSpace")->trigger();
  EXPECT_TRUE(seen);
}

TEST_F(MainAliases, LoadWithFailures) {
  StartCancelled();
  const std::vector<std::string> names{"a", "b", "c", "d", "e"};
  // Registers the aliases with the library alone, without windows, just to have five entries to
  // write to the file.
  for (const std::string& name : names) TheProgram().Man().AddDbAlias(name, CopyOfLab(name + ".mdb"));
  const std::string file = folder() + "five.fdk";
  bool plain = false;
  TheProgram().Man().SaveDbAliases(file, plain);
  // The names have to be free again, or loading the file would meet aliases that are already
  // registered.
  for (const std::string& name : names) TheProgram().Man().RemoveDbAlias(name);
  // The second and the fourth of five files go, so a good entry follows each bad one. That shows
  // that a failure does not end the loading.
  fs::remove(folder() + "b.mdb");
  fs::remove(folder() + "d.mdb");

  main().LoadWorkspace(file);
  // All failures share one box. Each line brings its own line break in front, so the text starts
  // with one.
  EXPECT_EQ(desktop->Prompts(), std::vector<std::string>{"\r\nb cannot be connected and is not loaded."
                                                         "\r\nd cannot be connected and is not loaded."});
  EXPECT_EQ(AliasWindows(), (std::vector<std::string>{"a", "c", "e"}));
  EXPECT_EQ(Listed(), (std::vector<std::string>{"a", "c", "e"}));
  EXPECT_FALSE(Registered("b"));
  EXPECT_FALSE(Registered("d"));
}

// Cancel, and Enter in an empty file box, change nothing.
TEST_F(MainAliases, LoadDialogWithoutAFile) {
  StartCancelled();
  Add("lab", LabPath());
  testing::OnNextModal([](QWidget* modal) {
    testing::SaveScreenshot(*modal, "main_load_workspace");
    modal->findChild<QPushButton*>("CancelButton")->click();
  });
  MenuItem("mnuLoadSpace")->trigger();
  testing::OnNextModal([](QWidget* modal) {
    // Sent to the file box itself, where the dialog's event filter receives it first. sendEvent
    // returns after the event has been handled, so an event on the stack will do.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(modal->findChild<QLineEdit*>("txtFileName"), &enter);
    // The filter clicks Cancel during the call, so the dialog is hidden by the time it returns.
    EXPECT_TRUE(modal->isHidden());
  });
  MenuItem("mnuLoadSpace")->trigger();
  // Enter on an empty box counts as Cancel, so the flag has to be false.
  EXPECT_FALSE(main().LoadWSDialog()->Confirmed);
  EXPECT_EQ(desktop->Prompts(), std::vector<std::string>{});
  EXPECT_EQ(Listed(), std::vector<std::string>{"lab"});
  EXPECT_EQ(AliasWindows(), std::vector<std::string>{"lab"});
  testing::OnNextModal([](QWidget* modal) {
    testing::SaveScreenshot(*modal, "main_save_workspace");
    modal->findChild<QPushButton*>("CancelButton")->click();
  });
  MenuItem("mnuSaveSpace")->trigger();
}

// The browse button: a chosen file fills the box, a cancel leaves it.
TEST_F(MainAliases, BrowseForAWorkspace) {
  StartCancelled();
  // The dialog is used without being shown: its button is clicked directly and the file choice is
  // answered by the scripted desktop.
  DlgLoadWS* dialog = main().LoadWSDialog();
  dialog->txtFileName->setText("typed.fdk");
  // No value stands for a cancelled file choice.
  desktop->ChooseFileAnswer(std::nullopt);
  dialog->cmdBrowse->click();
  EXPECT_EQ(dialog->txtFileName->text().toStdString(), "typed.fdk");
  desktop->ChooseFileAnswer(folder() + "chosen.fdk");
  dialog->cmdBrowse->click();
  EXPECT_EQ(dialog->txtFileName->text().toStdString(), folder() + "chosen.fdk");
  ASSERT_FALSE(desktop->fileRequests.empty());
  EXPECT_NE(desktop->fileRequests.back().filter.find("*.fdk"), std::string::npos);
}

// The trace names the alias; the password reaches no trace and no box.
TEST_F(MainAliases, TraceWithoutThePassword) {
  // Uses an unknown DSN so that the alias fails after its entries have been handled, which gives
  // both the trace and the error box a chance to show them.
  StartCancelled();
  fdtest::ScopedEnv trace("FdkDebugTrace", "1");
  CloseTraceFile();
  main().AddDefinedAlias({"secretive", "no_such_dsn_here", "someone", "Sekret99", ""});
  // Closes the trace so that all of its text is in the file before it is read.
  CloseTraceFile();
  const std::string text = fdtest::ReadFile(fs::path(folder()) / "FdkDebug.txt");
  EXPECT_NE(text.find("In MainForm.doAddAlias, call man.AddDbAlias for secretive"), std::string::npos) << text;
  // Shows that the trace reaches as far as the failed connection; without this line the search for
  // the password below would prove little.
  EXPECT_NE(text.find("open connection failed"), std::string::npos) << text;
  EXPECT_EQ(text.find("Sekret99"), std::string::npos) << text;
  for (const std::string& prompt : desktop->Prompts()) EXPECT_EQ(prompt.find("Sekret99"), std::string::npos);
  EXPECT_FALSE(Registered("secretive"));
}

// Cancelled blob dialogs and an empty save leave everything as it was.
TEST_F(MainAliases, BlobDialogsCancelled) {
  StartCancelled();
  // Both commands go through the same steps, called through pointers to members. A handler is
  // prepared anew for each, since it answers one dialog.
  for (auto command : {&FormMain::SaveBlobToFile, &FormMain::LoadBlobFromFile}) {
    testing::OnNextModal([](QWidget* modal) {
      EXPECT_FALSE(modal->windowTitle().isEmpty());
      modal->findChild<QPushButton*>("CancelButton")->click();
    });
    (main().*command)();
  }
  EXPECT_EQ(desktop->Prompts(), std::vector<std::string>{});
  // No recordset is shown at this point, and saving has to end without a dialog or a box.
  main().SaveResult();  // a text result or none: nothing to save
  EXPECT_EQ(desktop->Prompts(), std::vector<std::string>{});
}

// A PostgreSQL alias whose sessions the server ended (as a restart does):
// Refresh reads its tables on new sessions, the alias window's next
// statement gets its rows, and Remove and Add under the same name work.
TEST_F(MainAliases, AServerAliasComesBackAfterItsSessionsEnd) {
  FD_REQUIRE_ENV(pgDsn, "FD_TEST_PG_DSN");
  FD_REQUIRE_ENV(user, "FD_TEST_DB_USER");
  FD_REQUIRE_ENV(password, "FD_TEST_DB_PASSWORD");
  StartCancelled();
  // The process id keeps runs that share one server from using the same table.
  const std::string table = "rc_main_" + std::to_string(getpid());
  // A connection of its own, apart from the alias: it must survive the ended sessions so that it
  // can still drop the table.
  auto admin = ado::Connection::Create();
  admin->Open("DSN=" + pgDsn + ";UID=" + user + ";PWD=" + password);
  admin->Execute("create table " + table + " (n integer)");
  admin->Execute("insert into " + table + " values (1), (2)");
  // Drops the table in a destructor, because a failed ASSERT returns from the test at once. Errors
  // are swallowed there, as an exception leaving a destructor would end the program.
  struct Drop {
    std::shared_ptr<ado::Connection> admin;
    std::string table;
    ~Drop() {
      try {
        admin->Execute("drop table " + table);
      } catch (...) {}
    }
  } drop{admin, table};
  ASSERT_TRUE(main().AddDefinedAlias({"pg", pgDsn, user, password, ""}));
  auto tables = [&] {
    std::vector<std::string> names;
    auto* list = main().DBO_Stretch->findChild<QListWidget*>("DBO_TableList");
    for (int i = 0; i < list->count(); ++i) names.push_back(list->item(i)->text().toStdString());
    return names;
  };
  main().DBO_AliasCombo->setCurrentText("pg");
  main().DBO_AliasCombo_Click();
  // The table list is printed into one text and lowered, so the search depends neither on the case
  // nor on the form in which the server's table names are listed.
  ASSERT_NE(vb::Lower(::testing::PrintToString(tables())).find(table), std::string::npos);

  // Ends the sessions before the command, so Refresh starts with connections that the client still
  // takes for open.
  testing::EndPgSessions(testing::PgSessionsOf(TheProgram().Man(), "pg"));
  testing::OnNextModal([](QWidget* modal) {
    modal->findChild<QComboBox*>("ComboAlias")->setCurrentText("pg");
    modal->findChild<QPushButton*>("OKButton")->click();
  });
  MenuItem("mnuRefresh")->trigger();
  EXPECT_EQ(desktop->Prompts(), std::vector<std::string>{});
  EXPECT_NE(vb::Lower(::testing::PrintToString(tables())).find(table), std::string::npos);

  // Ended once more, because Refresh has opened new sessions; the same is done before the alias is
  // closed. Each of the three steps thus meets dead connections of its own.
  testing::EndPgSessions(testing::PgSessionsOf(TheProgram().Man(), "pg"));
  FormSubMain* window = main().GetSubWindow("pg");
  ASSERT_NE(window, nullptr);
  window->txtQuery->setPlainText(QString::fromStdString("select n from " + table + " order by n"));
  window->ButtonClick("exe_qry");
  // Two rows were inserted, so the count shows that the statement itself got its result, not
  // merely that no error came up.
  EXPECT_EQ(window->PanelText("RowCount"), "Record Count: 2");
  EXPECT_EQ(desktop->Prompts(), std::vector<std::string>{});

  testing::EndPgSessions(testing::PgSessionsOf(TheProgram().Man(), "pg"));
  main().CloseAlias("pg");
  // Adding under the same name works only if closing has freed it, although the sessions were
  // already dead by then.
  ASSERT_TRUE(main().AddDefinedAlias({"pg", pgDsn, user, password, ""}));
  EXPECT_NE(main().GetSubWindow("pg"), nullptr);
  EXPECT_EQ(desktop->Prompts(), std::vector<std::string>{});
}

// Add Alias that fails says why under its first line and brings the dialog
// back with every entry as typed; a password may hold "-".
TEST_F(MainAliases, AFailedAddSaysWhyAndKeepsTheEntries) {
  StartCancelled();
  const std::string junk = folder() + "junk.db";
  // The length is given because the text contains a zero byte, at which a plain C string would
  // end.
  std::ofstream(junk, std::ios::binary) << std::string("\x01\x9c\xffrandom bytes\x00\x7f", 18);
  const std::string text = folder() + "notes.mdb";
  std::ofstream(text) << "just some text\n";
  const std::string missing = folder() + "missing-file.db";
  const std::string shop = folder() + "shop.db";
  appdb::Database::Open(shop, {.create = true})->ExecuteSqlite("create table t (n integer)");
  // Optional here: without a server the file cases still run, and only the wrong-password case is
  // left out.
  const auto pgDsn = fdtest::Env("FD_TEST_PG_DSN");
  const std::string user = fdtest::Env("FD_TEST_DB_USER").value_or("");
  struct Case {
    std::string title;
    int tab;
    testing::AliasEntries entries;
    std::string message;  // "": added; else the box begins with it
    // Text that the box must hold anywhere. The case with both texts empty is the one that
    // succeeds. For the missing file only `message` is empty, and since every text begins with the
    // empty one, its start is then left unchecked.
    std::string alsoShown = {};
  };
  std::vector<Case> cases = {
      {"random bytes",
       1,
       {{"txtAliaName2", "junk"}, {"txtFileName", junk}},
       "Failed to add dbalias junk, cannot open it\r\n" + junk + " is not a database file this program can open."},
      {"a text file",
       1,
       {{"txtAliaName2", "notes"}, {"txtFileName", text}},
       "Failed to add dbalias notes, cannot open it\r\n" + text + " is not a database file this program can open."},
      {"a missing file", 1, {{"txtAliaName2", "gone"}, {"txtFileName", missing}}, "", "File not found: " + missing},
      {"a password with a parenthesis",
       1,
       {{"txtAliaName2", "shut"}, {"txtFileName", shop}, {"txtUID2", "u"}, {"txtPWD2", "pa)ss"}},
       "The password may not hold \")\""},
      {"a password with a dash",
       1,
       {{"txtAliaName2", "shop"}, {"txtFileName", shop}, {"txtUID2", "u"}, {"txtPWD2", "pa-ss-1"}},
       ""},
  };
  if (pgDsn)
    cases.push_back({"a wrong password",
                     0,
                     {{"txtAliaName1", "pg"}, {"cboDSNList", *pgDsn}, {"txtUID1", user}, {"txtPWD1", "not-the-one"}},
                     "Failed to add dbalias pg, cannot open it\r\n[08001] ",
                     "password authentication failed"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // The boxes of the case before are removed, so the expected size of 1 counts this case alone.
    desktop->boxes.clear();
    std::vector<std::pair<std::string, std::string>> kept;
    // Captures by reference are fine here, as the trigger below does not return until the dialogs
    // are answered. The handler for the dialog's second showing is prepared before OK is pressed,
    // because OK leads straight to it.
    testing::OnNextModal([&](QWidget* modal) {
      auto& dialog = *qobject_cast<DlgAddAlias*>(modal);
      dialog.SSTab1->setCurrentIndex(c.tab);
      testing::FillEntries(dialog, c.entries);
      if (c.message.empty() && c.alsoShown.empty()) {
        dialog.cmdOK->click();
        return;
      }
      testing::OnNextModal([&](QWidget* again) {
        for (const auto& [name, typed] : c.entries) {
          // An entry is either a line edit or a combo box, such as cboDSNList; the search that
          // does not fit gives null.
          auto* box = again->findChild<QLineEdit*>(name);
          auto* combo = again->findChild<QComboBox*>(name);
          kept.emplace_back(name, box ? box->text().toStdString() : combo->currentText().toStdString());
        }
        if (c.title == "a wrong password") testing::SaveScreenshot(*again, "add_alias_after_wrong_password");
        // Closes the dialog instead of trying again, which ends the command without an alias.
        again->close();
      });
      dialog.cmdOK->click();
    });
    MenuItem("mnuAddAlias")->trigger();
    if (c.message.empty() && c.alsoShown.empty()) {
      EXPECT_EQ(desktop->Prompts(), std::vector<std::string>{});
      EXPECT_NE(main().GetSubWindow("shop"), nullptr);
      continue;
    }
    ASSERT_EQ(desktop->Prompts().size(), 1u);
    const std::string shown = desktop->Prompts()[0];
    // A position of 0 means that the box begins with the expected message; the reason that follows
    // may vary with the driver.
    EXPECT_EQ(shown.rfind(c.message, 0), 0u) << shown;
    EXPECT_NE(shown.find(c.alsoShown), std::string::npos) << shown;
    // Neither of the rejected passwords may appear in the text, whether the server or the program
    // turned it down.
    EXPECT_EQ(shown.find("not-the-one"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("pa)ss"), std::string::npos) << shown;
    std::vector<std::pair<std::string, std::string>> typed;
    for (const auto& [name, text] : c.entries) typed.emplace_back(name, text);
    // Both lists follow the order of c.entries, so they are equal only if each field came back as
    // it was typed.
    EXPECT_EQ(kept, typed);
    // The alias name is the first entry in each case, so front() gives the name to look for.
    EXPECT_FALSE(Registered(c.entries.front().second));
  }
}

class MainWorkspaceAtLogon : public MainAliases {};

// Starts the program with a scripted logon of its own instead of StartCancelled. The failed logon
// gives one box and no user id, yet the workspace named in the same dialog is loaded with its
// window.
TEST_F(MainWorkspaceAtLogon, LoadsAlsoAfterAWrongPassword) {
  const std::string file = folder() + "logon.fdk";
  TheProgram().Man().AddDbAlias("lab", LabPath());
  bool scramble = true;
  TheProgram().Man().SaveDbAliases(file, scramble);
  ASSERT_TRUE(Start([file](FDKLogonDlg* logon) {
    logon->UserTxt->setText("nobody");
    logon->PasswordTxt->setText("wrong");
    logon->WksTxt->setText(QString::fromStdString(file));
    logon->findChild<QPushButton*>("OKButton")->click();
  }));
  EXPECT_EQ(desktop->Prompts(), std::vector<std::string>{kNotLoggedOn});
  EXPECT_TRUE(TheProgram().userID.empty());
  EXPECT_EQ(Listed(), std::vector<std::string>{"lab"});
  EXPECT_EQ(AliasWindows(), std::vector<std::string>{"lab"});
  EXPECT_TRUE(HasAliasState());
}

}  // namespace
}  // namespace ferrydesk
