// The alias definition and removal dialogs, with the driver manager's own
// data sources and real aliases made from what the dialog collected.

#include <algorithm>

#include <gtest/gtest.h>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "add_alias_driver.h"
#include "ado/recordset.h"
#include "fdtest/fixtures.h"
#include "ferrydesk/foundation/common.h"
#include "ferrydesk/querywindow/dlg_add_alias.h"
#include "ferrydesk/querywindow/dlg_del_alias.h"
#include "ferrydesk/testsupport/modal.h"
#include "ferrydesk/testsupport/program_fixture.h"
#include "ferrydesk/testsupport/screenshot.h"

namespace ferrydesk {
namespace {

using testing::OnNextModal;

// Clicks through the alias definition and removal dialogs, then through the commands that add an
// alias to the library or take it out. DlgAddAlias is one shared instance and leaves what it
// collected in static fields, so a test must reckon with what an earlier showing left behind.
// Modal calls block, so what to do in the dialog is queued with OnNextModal before the call that
// opens it. Message boxes and file choices go through the fixture's desktop object, which answers
// them and records what was asked.
class AliasDialogs : public testing::ProgramFixture {
 protected:
  // Unloading takes a dialog out of the program's LoadedForms, so both go before the base fixture
  // is torn down.
  void TearDown() override {
    DlgAddAlias::Unload();
    DlgDelAlias::Unload();
    ProgramFixture::TearDown();
  }

  static QStringList Entries(const QComboBox* combo) {
    QStringList entries;
    for (int i = 0; i < combo->count(); ++i) entries << combo->itemText(i);
    return entries;
  }

  // What the main window does before each showing.
  DlgAddAlias& Fresh() {
    // The instance is shared, so without the clearing, text typed for an earlier showing would
    // still be in the boxes.
    DlgAddAlias& dialog = DlgAddAlias::Instance();
    ClearTextControls(&dialog);
    return dialog;
  }
};

TEST_F(AliasDialogs, OkTakesTheSelectedTabsEntriesOrNamesWhatIsMissing) {
  // Members left out of a row default to empty strings. A refused row therefore gives only its
  // message, and its expected results are not compared.
  struct Case {
    int tab;
    testing::AliasEntries entries;
    const char* message = nullptr;  // nullptr: accepted
    const char* alias = "";
    const char* dsn = "";
    const char* database = "";
    const char* uid = "";
    const char* pwd = "";
  };
  const Case cases[] = {
      {0,
       {{"txtAliaName1", "  Sales "}, {"cboDSNList", "FdTestPg"}, {"txtUID1", " u1 "}, {"txtPWD1", " p w "}},
       nullptr,
       "sales",
       "FdTestPg",
       "",
       "u1",
       "p w"},
      // The data source is taken as shown, blanks and all.
      {0, {{"txtAliaName1", "a"}, {"cboDSNList", " My Dsn "}}, nullptr, "a", " My Dsn ", "", "", ""},
      {0,
       {{"txtAliaName1", "a"}, {"cboDSNList", "(None)"}, {"txtDatabase", " /data/x.db "}},
       nullptr,
       "a",
       "",
       "/data/x.db",
       "",
       ""},
      {0, {{"txtAliaName1", "a"}, {"cboDSNList", "(None)"}}, "No datasource specified"},
      {0, {{"txtAliaName1", "a"}, {"cboDSNList", ""}, {"txtDatabase", "   "}}, "No datasource specified"},
      // Only the selected tab's name counts: the others are emptied.
      {1,
       {{"txtAliaName1", "odbcname"},
        {"txtAliaName2", " File1 "},
        {"txtFileName", " /d/f.db "},
        {"txtUID2", "x"},
        {"txtPWD2", "y"}},
       nullptr,
       "file1",
       "",
       "/d/f.db",
       "x",
       "y"},
      {1, {{"txtAliaName2", "f"}, {"txtFileName", "  "}}, "Database file not specified"},
      {0, {{"txtAliaName2", "f"}, {"txtFileName", "/d/f.db"}}, "Dbalias name is a must"},
      {2,
       {{"txtAliaName3", "Dir"}, {"txtDirName", " /data "}, {"OptionTXT", ""}},
       nullptr,
       "dir",
       "",
       "/data/*.txt",
       "",
       ""},
      {2, {{"txtAliaName3", "d"}, {"txtDirName", "/data"}, {"OptionDbase", ""}}, nullptr, "d", "", "/data/*.dbf"},
      {2, {{"txtAliaName3", "d"}, {"txtDirName", "/data"}, {"OptionFoxpro", ""}}, nullptr, "d", "", "/data"},
      {2,
       {{"txtAliaName3", "d"}, {"txtDirName", "/data"}, {"OptionParadox", ""}, {"txtUID3", "u"}, {"txtPWD3", "p"}},
       nullptr,
       "d",
       "",
       "/data",
       "u",
       "p"},
      {2, {{"txtAliaName3", "d"}}, "Directory for database files not specified"},
      {2, {{"txtAliaName3", "   "}}, "Dbalias name is a must"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message ? c.message : c.alias);
    DlgAddAlias::Unload();  // fresh options
    DlgAddAlias& dialog = Fresh();
    // The result fields are static and survive Unload, so they are reset by hand. "before" is a
    // marker: if it is still there after OK, a refused entry has not touched the collected name.
    DlgAddAlias::Confirmed = false;
    DlgAddAlias::AliasName = "before";
    desktop->boxes.clear();
    dialog.SSTab1->setCurrentIndex(c.tab);
    testing::FillEntries(dialog, c.entries);
    // Shown with show and not exec, so the click returns here and the dialog's visibility tells
    // whether OK was accepted.
    dialog.show();
    dialog.cmdOK->click();
    // A refusal gives exactly one message, keeps the dialog up for correction and leaves the
    // static fields alone.
    if (c.message) {
      EXPECT_EQ(desktop->Prompts(), std::vector<std::string>{c.message});
      EXPECT_TRUE(dialog.isVisible());
      EXPECT_FALSE(DlgAddAlias::Confirmed);
      EXPECT_EQ(DlgAddAlias::AliasName, "before");
      continue;
    }
    EXPECT_TRUE(desktop->boxes.empty());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(DlgAddAlias::Confirmed);
    EXPECT_EQ(DlgAddAlias::AliasName, c.alias);
    EXPECT_EQ(DlgAddAlias::DSN, c.dsn);
    EXPECT_EQ(DlgAddAlias::Database, c.database);
    EXPECT_EQ(DlgAddAlias::UID, c.uid);
    EXPECT_EQ(DlgAddAlias::PWD, c.pwd);
  }
}

TEST_F(AliasDialogs, PasswordsEchoHiddenAndCancelKeepsTheFields) {
  DlgAddAlias& dialog = Fresh();
  // All three tabs have a password box of their own, so each is checked.
  for (QLineEdit* box : {dialog.txtPWD1, dialog.txtPWD2, dialog.txtPWD3})
    EXPECT_EQ(box->echoMode(), QLineEdit::Password) << box->objectName().toStdString();
  EXPECT_EQ(dialog.windowTitle(), "Define DbAlias");
  EXPECT_TRUE(TheProgram().LoadedForms.Exists("DlgAddAlias"));
  // The first showing is confirmed to give AliasName a value that the cancelled showing below
  // could overwrite.
  testing::FillEntries(dialog, {{"txtAliaName1", "kept"}, {"cboDSNList", "FdTestPg"}});
  dialog.show();
  dialog.cmdOK->click();
  ASSERT_TRUE(DlgAddAlias::Confirmed);

  OnNextModal([](QWidget* modal) {
    modal->findChild<QLineEdit*>("txtAliaName1")->setText("other");
    modal->close();  // the frame's close is Cancel
  });
  dialog.exec();
  // Confirmed was true after the first OK, so false here shows that the cancelled showing reset
  // it. The typed "other" never reached AliasName.
  EXPECT_FALSE(DlgAddAlias::Confirmed);
  EXPECT_EQ(DlgAddAlias::AliasName, "kept");
  DlgAddAlias::Unload();
  EXPECT_FALSE(TheProgram().LoadedForms.Exists("DlgAddAlias"));
  EXPECT_EQ(DlgAddAlias::AliasName, "kept");  // the fields outlive the dialog
}

TEST_F(AliasDialogs, BrowsingFillsTheBoxesAndACancelKeepsThem) {
  DlgAddAlias& dialog = Fresh();
  // A cancelled browse must leave txtFileName as typed; copying the shared dialog's FileName
  // regardless would bring in this stale path.
  TheProgram().CommonDialog1.FileName = "/elsewhere/last.txt";  // chosen by another window
  dialog.SSTab1->setCurrentIndex(1);
  dialog.OptionMDB->setChecked(true);
  dialog.txtFileName->setText("/typed.db");
  // The answer is set before the click because the browse asks for it while the click is being
  // handled. An empty optional stands for Cancel.
  desktop->ChooseFileAnswer(std::nullopt);
  dialog.cmdBrowseFile->click();
  EXPECT_EQ(dialog.txtFileName->text(), "/typed.db");
  ASSERT_EQ(desktop->fileRequests.size(), 1u);
  EXPECT_FALSE(desktop->fileRequests[0].save);
  // The filter offered follows the option chosen on the tab, here OptionMDB.
  EXPECT_EQ(desktop->fileRequests[0].filter, "(*.mdb;*.db;*.sqlite;*.sqlite3)|*.mdb;*.db;*.sqlite;*.sqlite3");

  desktop->ChooseFileAnswer("/data/shop.sqlite");
  dialog.cmdBrowseFile->click();
  EXPECT_EQ(dialog.txtFileName->text(), "/data/shop.sqlite");

  // The box takes the folder of the picked file, without a closing slash: "/t/b.txt" gives "/t". A
  // file in the root, "/c.db", gives "/" and not an empty text, and a name without any slash is
  // kept whole.
  const struct {
    QRadioButton* option;
    const char* picked;
    const char* filter;
    const char* folder;
  } folders[] = {
      {dialog.OptionDbase, "/data/dbf files/a.dbf", "(*.dbf)|*.dbf", "/data/dbf files"},
      {dialog.OptionTXT, "/t/b.txt", "(*.txt)|*.txt", "/t"},
      {dialog.OptionParadox, "/c.db", "(*.db)|*.db", "/"},
      {dialog.OptionFoxpro, "nofolder.dbf", "(*.dbf)|*.dbf", "nofolder.dbf"},
  };
  dialog.SSTab1->setCurrentIndex(2);
  for (const auto& f : folders) {
    // The option is set before the browse, since it decides the filter of the request.
    f.option->setChecked(true);
    desktop->ChooseFileAnswer(f.picked);
    dialog.cmdBrowse2->click();
    EXPECT_EQ(desktop->fileRequests.back().filter, f.filter);
    EXPECT_EQ(dialog.txtDirName->text().toStdString(), f.folder);
  }
  // After a cancel the box still holds the text from the last row of the table.
  desktop->ChooseFileAnswer(std::nullopt);
  dialog.cmdBrowse2->click();
  EXPECT_EQ(dialog.txtDirName->text().toStdString(), "nofolder.dbf");
}

TEST_F(AliasDialogs, TheDataSourcesAreTheDriverManagersAndRefreshDoesNotDoubleThem) {
  FD_REQUIRE_ENV(pgDsn, "FD_TEST_PG_DSN");
  FD_REQUIRE_ENV(liteDsn, "FD_TEST_SQLITE_DSN");
  FD_REQUIRE_ENV(mariaDsn, "FD_TEST_MARIADB_DSN");
  DlgAddAlias& dialog = DlgAddAlias::Instance();
  // Instance is used here without Fresh, so the list and its selection are seen as the dialog
  // itself set them up.
  const QStringList listed = Entries(dialog.cboDSNList);
  ASSERT_FALSE(listed.isEmpty());
  EXPECT_EQ(listed.front(), "(None)");
  EXPECT_EQ(dialog.cboDSNList->currentIndex(), 0);
  // The user's data sources first, then the system's.
  const auto at = [&](const std::string& name) { return listed.indexOf(QString::fromStdString(name)); };
  // indexOf gives -1 for a name that is not listed, and 0 is the place of "(None)", so anything
  // above 0 means the source was found.
  EXPECT_GT(at(liteDsn), 0) << listed.join(",").toStdString();
  EXPECT_GT(at(pgDsn), at(liteDsn));
  EXPECT_GT(at(mariaDsn), 0);
  // removeDuplicates returns how many entries it dropped. It works on a copy, so listed stays
  // intact for the comparison after the refresh.
  EXPECT_EQ(QStringList(listed).removeDuplicates(), 0);

  // Another entry is selected first; otherwise index 0 after the refresh would not show that the
  // selection was put back to "(None)".
  dialog.cboDSNList->setCurrentIndex(at(pgDsn));
  dialog.cmdRefresh->click();
  EXPECT_EQ(Entries(dialog.cboDSNList), listed);
  EXPECT_EQ(dialog.cboDSNList->currentIndex(), 0);
  dialog.show();
  testing::SaveScreenshot(dialog, "DlgAddAlias");
}

TEST_F(AliasDialogs, AliasesMadeFromTheEntriesOpen) {
  FD_REQUIRE_ENV(pgDsn, "FD_TEST_PG_DSN");
  FD_REQUIRE_ENV(user, "FD_TEST_DB_USER");
  FD_REQUIRE_ENV(password, "FD_TEST_DB_PASSWORD");
  // The table is made through a first alias, "seed", and the returned file path is then used to
  // define a second alias on the same database.
  const std::string file =
      AddLiteAlias({"create table ad_fruit (name text)", "insert into ad_fruit values ('fig')"}, "seed");
  desktop->ChooseFileAnswer(file);
  // The callback runs after the entries are filled in and before OK, so the browse puts the chosen
  // file into txtFileName in time to be collected.
  ASSERT_TRUE(testing::AddAliasThroughDialog(1, {{"txtAliaName2", " Shop "}, {"OptionMDB", ""}}, [](DlgAddAlias& d) {
    d.cmdBrowseFile->click();
  })) << ::testing::PrintToString(desktop->Prompts());
  EXPECT_EQ(DlgAddAlias::Database, file);
  // The prefix before the colon names the alias. " Shop " was registered as "shop", and "fig" is
  // the row seeded above.
  EXPECT_EQ(vb::CStr(TheProgram().Man().SQLReadOne("shop:select name from ad_fruit")), "fig");

  // The same dialog instance is shown again; the driver empties its boxes first, so nothing from
  // the file alias is carried into this one.
  ASSERT_TRUE(testing::AddAliasThroughDialog(
      0, {{"txtAliaName1", "PgShop"}, {"cboDSNList", pgDsn}, {"txtUID1", user}, {"txtPWD1", password}}));
  EXPECT_EQ(DlgAddAlias::DSN, pgDsn);
  // The server works out the sum, so 42 also shows that the data source, user and password were
  // passed on correctly.
  EXPECT_EQ(vb::CLng(TheProgram().Man().SQLReadOne("pgshop:select 40 + 2")), 42);
}

TEST_F(AliasDialogs, RemovalReportsOkCancelAndTheFramesClose) {
  DlgDelAlias& dialog = DlgDelAlias::Instance();
  EXPECT_EQ(dialog.windowTitle(), "Remove DbAlias");
  EXPECT_TRUE(TheProgram().LoadedForms.Exists("DlgDelAlias"));
  // The test fills the list itself because it shows the dialog directly and not through
  // RemoveAliasByDialog.
  dialog.Combo1->addItems({"lite", "pg"});
  // Confirming and cancelling alternate, so each cancel starts with Confirmed true from the case
  // before and a flag that was not reset would be noticed.
  const struct {
    std::function<void(QWidget*)> act;
    bool confirmed;
  } cases[] = {
      {[](QWidget* m) { m->findChild<QPushButton*>("cmdOK")->click(); }, true},
      {[](QWidget* m) { m->findChild<QPushButton*>("Command1")->click(); }, false},
      {[](QWidget* m) { m->findChild<QPushButton*>("cmdOK")->click(); }, true},
      {[](QWidget* m) { m->close(); }, false},
  };
  for (const auto& c : cases) {
    // Capturing c by reference works because exec returns only after the handler has run, within
    // the same turn of the loop.
    OnNextModal([&](QWidget* modal) {
      modal->findChild<QComboBox*>("Combo1")->setCurrentIndex(1);
      testing::SaveScreenshot(*modal, "DlgDelAlias");
      c.act(modal);
    });
    dialog.exec();
    EXPECT_EQ(dialog.Confirmed, c.confirmed);
    EXPECT_FALSE(dialog.isVisible());
    // The choice must still be readable once the dialog is closed, however it was closed.
    EXPECT_EQ(dialog.Combo1->currentText(), "pg");
  }
}

}  // namespace
}  // namespace ferrydesk

namespace ferrydesk {
namespace {

using AliasCommands = AliasDialogs;

// AliasCommands is the same fixture under another name, so these tests are reported as a suite of
// their own.
TEST_F(AliasCommands, AnAliasThatConnectsOpensAndOneThatCannotIsTakenBack) {
  const std::string file = AddLiteAlias({"create table ac_t (a integer)"}, "seed");
  std::vector<std::string> opened;
  // Records which names the command asks to have opened; a failed alias must leave the list empty.
  const auto open = [&](const std::string& name) { opened.push_back(name); };
  // An empty added marks the failing case. The prompts are compared as beginnings only, since the
  // driver's own wording follows the "[IM002] " part.
  const struct {
    int tab;
    testing::AliasEntries entries;
    std::string added;
    std::vector<std::string> prompts;  // the library's own reason comes first
  } cases[] = {
      {1, {{"txtAliaName2", " Shop "}, {"txtFileName", file}}, "shop", {}},
      {0,
       {{"txtAliaName1", "ghost"}, {"cboDSNList", "NoSuchDsnHere"}},
       "",
       {"Failed to add dbalias ghost, cannot open it\r\n[IM002] "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.added);
    desktop->boxes.clear();
    opened.clear();
    DlgAddAlias& dialog = DlgAddAlias::Instance();
    OnNextModal([&](QWidget*) {
      dialog.SSTab1->setCurrentIndex(c.tab);
      testing::FillEntries(dialog, c.entries);
      dialog.cmdOK->click();
      // After a failure the dialog comes back with its entries: cancelled.
      if (c.added.empty()) {
        // Queued from inside the first handler, so it is in place when the command shows the
        // dialog a second time. Without it, nothing would close that second showing.
        OnNextModal([&](QWidget* again) {
          EXPECT_EQ(dialog.txtAliaName1->text().toStdString(), "ghost");
          again->close();
        });
      }
    });
    EXPECT_EQ(AddAliasByDialog(open), c.added);
    const std::vector<std::string> shown = desktop->Prompts();
    // The counts must agree before the loop, which indexes c.prompts by the position in shown.
    ASSERT_EQ(shown.size(), c.prompts.size()) << ::testing::PrintToString(shown);
    for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i].rfind(c.prompts[i], 0), 0u) << shown[i];
    EXPECT_EQ(opened, c.added.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.added});
  }
  EXPECT_TRUE(TheProgram().Man().GetDbAlias("shop"));
  // Looking up "ghost" must raise an error: an alias that failed to open may not stay registered.
  EXPECT_NE(testing::ErrorNumberOf([] { TheProgram().Man().GetDbAlias("ghost"); }), 0);

  // Cancel adds nothing.
  OnNextModal([](QWidget* modal) { modal->close(); });
  EXPECT_EQ(AddAliasByDialog(open), "");
}

TEST_F(AliasCommands, TheTraceNamesTheAliasButNeverItsPassword) {
  // The variable is set before the command runs so that its calls are traced, and it is scoped to
  // this test.
  fdtest::ScopedEnv trace("FdkDebugTrace", "1");
  const std::string file = AddLiteAlias({"create table t (a integer)"}, "seed");
  OnNextModal([&](QWidget*) {
    DlgAddAlias& dialog = DlgAddAlias::Instance();
    dialog.SSTab1->setCurrentIndex(1);
    testing::FillEntries(
        dialog,
        {{"txtAliaName2", "traced"}, {"txtFileName", file}, {"txtUID2", "someone"}, {"txtPWD2", "Sesame7781x"}});
    dialog.cmdOK->click();
  });
  ASSERT_EQ(AddAliasByDialog({}), "traced") << ::testing::PrintToString(desktop->Prompts());
  // The trace file is closed before it is read, so that everything written is in it.
  CloseTraceFile();
  const std::string text = fdtest::ReadFile(folder() + "FdkDebug.txt");
  // Finding this line proves that tracing was on; without it, the absence of the password below
  // would prove nothing.
  EXPECT_NE(text.find("In MainForm.doAddAlias, call man.AddDbAlias for traced"), std::string::npos) << text;
  EXPECT_EQ(text.find("Sesame7781x"), std::string::npos) << text;
}

TEST_F(AliasCommands, RemovingTakesTheChosenAliasOutOfTheLibrary) {
  AddLiteAlias({"create table t (a integer)"}, "first");
  AddLiteAlias({"create table t (a integer)"}, "second");
  // Command1 is the cancel button here: the command returns an empty name, and "second" is still
  // there for the next showing to remove.
  OnNextModal([](QWidget* modal) { modal->findChild<QPushButton*>("Command1")->click(); });
  EXPECT_EQ(RemoveAliasByDialog({"first", "second"}), "");
  OnNextModal([](QWidget* modal) {
    auto* combo = modal->findChild<QComboBox*>("Combo1");
    EXPECT_EQ(combo->count(), 2);
    combo->setCurrentIndex(1);
    modal->findChild<QPushButton*>("cmdOK")->click();
  });
  EXPECT_EQ(RemoveAliasByDialog({"first", "second"}), "second");
  EXPECT_TRUE(TheProgram().Man().GetDbAlias("first"));
  EXPECT_NE(testing::ErrorNumberOf([] { TheProgram().Man().GetDbAlias("second"); }), 0);
  // The streamed text is evaluated only when the expectation fails, so Prompts()[0] is not reached
  // while there are no boxes.
  EXPECT_TRUE(desktop->boxes.empty()) << desktop->Prompts()[0];
}

}  // namespace
}  // namespace ferrydesk
