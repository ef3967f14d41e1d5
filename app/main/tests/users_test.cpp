// The logon-info file, the repository's users and the about box, on a
// fresh program folder with the real library and FDK.mdb.

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include "ado/recordset.h"
#include "fdtest/fixtures.h"
#include "ferrydesk/foundation/program.h"
#include "ferrydesk/main/about.h"
#include "ferrydesk/main/add_user_dialog.h"
#include "ferrydesk/main/form_main.h"
#include "ferrydesk/main/item_file.h"
#include "ferrydesk/main/logon_dialog.h"
#include "ferrydesk/testsupport/modal.h"
#include "ferrydesk/testsupport/program_fixture.h"
#include "ferrydesk/testsupport/screenshot.h"

namespace ferrydesk {
namespace {

namespace fs = std::filesystem;
using testing::OnNextModal;

// Separator handed to both load and save. It stands between items and not after the last, so four
// items take three separators.
const char kCrLf[] = "\r\n";

// Fixture for the tests that need the repository. Load and Save use the same separator and
// LogonKeys() pair, so each can check what the other, or the logon dialog, did to the file. Boxes
// and file choices go to the scripted desktop, where tests read them back.
class Users : public testing::ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    // AddUserWithoutTheRepositoryConnection resets this field again to reach the state before the
    // connection is open.
    TheProgram().FdkCon = TheProgram().GetFdkConnection();
  }
  std::string LogonFile() { return folder() + kLogonInfoFile; }
  static std::vector<std::string> Load(const std::string& path) {
    // The "old" filler makes an item that the load left untouched show up as a mismatch instead of
    // passing as empty.
    std::vector<std::string> items(4, "old");
    EXPECT_EQ(LoadItemList(path, kCrLf, LogonKeys().digitKey, LogonKeys().letterKey, items), "");
    return items;
  }
  static std::string Save(const std::string& path, const std::vector<std::string>& items) {
    return SaveItemList(path, kCrLf, LogonKeys().digitKey, LogonKeys().letterKey, items);
  }
  // The user's stored code, read back through the library.
  static std::string StoredCode(const std::string& name) {
    fdk::RecordsetPtr rows =
        TheProgram().Man().SQLRead("SELECT USER_CODE FROM [fdk_default_dbalias].USER WHERE USER_NAME='" + name + "'");
    // A missing row gives an empty text, so the caller's prefix check fails instead of reading
    // past the end.
    if (!rows || rows->Eof()) return {};
    const vb::Variant& code = (*rows)["USER_CODE"];
    // The code may come back as bytes or as another variant type. Bytes are copied one for one,
    // the rest goes through CStr.
    if (const vb::Bytes* bytes = code.get_if<vb::Bytes>()) return std::string(bytes->begin(), bytes->end());
    return vb::CStr(code);
  }
};

TEST_F(Users, LogonInfoFileThroughTheDialog) {
  {
    // This dialog lives in its own block, so it is gone before the second one is built and the
    // second must get its texts from the file.
    FDKLogonDlg dialog;
    dialog.UserTxt->setText("  carol ");
    dialog.PasswordTxt->setText(" Tr0ub4dor ");
    dialog.FdkTxt->setText("repo ");
    dialog.WksTxt->setText(" /home/carol/work.fdk");
    dialog.findChild<QPushButton*>("cmdSave")->click();
  }
  const std::string bytes = fdtest::ReadFile(LogonFile());
  EXPECT_EQ(bytes.find("Tr0ub4dor"), std::string::npos);
  // The mask covers the owner, group and other bits, so an added group or other permission fails
  // the comparison.
  EXPECT_EQ(fs::status(LogonFile()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  // The entries come back trimmed, and the password's place is kept as an empty item so that the
  // later items don't shift.
  EXPECT_EQ(Load(LogonFile()), (std::vector<std::string>{"carol", "", "repo", "/home/carol/work.fdk"}));
  // The encoded file is as long as its plain text: 5 + 2 + 2 + 4 + 2 + 20 = 35 bytes. A saved
  // password, even an encoded one, would add its 9 characters.
  EXPECT_EQ(bytes.size(), std::string("carol\r\n\r\nrepo\r\n/home/carol/work.fdk").size());
  FDKLogonDlg again;
  EXPECT_EQ(again.UserTxt->text(), "carol");
  EXPECT_EQ(again.PasswordTxt->text(), "");
  EXPECT_EQ(again.FdkTxt->text(), "repo");
  EXPECT_EQ(again.WksTxt->text(), "/home/carol/work.fdk");
  EXPECT_TRUE(desktop->boxes.empty());
}

TEST_F(Users, LogonInfoFileItems) {
  // A load into four items answers four whatever was saved: two saved items are filled up with
  // empty ones, and of six the last two are dropped.
  const struct {
    const char* title;
    std::vector<std::string> saved;
    std::vector<std::string> loaded;
  } cases[] = {
      {"four empty items", {"", "", "", ""}, {"", "", "", ""}},
      {"an empty user name", {"", "", "repo", "ws.fdk"}, {"", "", "repo", "ws.fdk"}},
      {"fewer separators", {"carol", "x"}, {"carol", "x", "", ""}},
      {"more separators", {"a", "b", "c", "d", "e", "f"}, {"a", "b", "c", "d"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    ASSERT_EQ(Save(LogonFile(), c.saved), "");
    EXPECT_EQ(Load(LogonFile()), c.loaded);
  }
  ASSERT_EQ(Save(LogonFile(), {"", "", "", ""}), "");
  // Three separators of two bytes each, with nothing around them.
  EXPECT_EQ(fs::file_size(LogonFile()), 6u);
  FDKLogonDlg dialog;
  for (QLineEdit* box : {dialog.UserTxt, dialog.PasswordTxt, dialog.FdkTxt, dialog.WksTxt}) EXPECT_EQ(box->text(), "");
  // A missing file gives empty items; a folder in its place an error.
  fs::remove(LogonFile());
  EXPECT_EQ(Load(LogonFile()), (std::vector<std::string>{"", "", "", ""}));
  // A folder under the file's name makes the read fail without depending on permissions, which a
  // privileged account would bypass.
  fs::create_directory(LogonFile());
  std::vector<std::string> items(4, "kept");
  EXPECT_NE(LoadItemList(LogonFile(), kCrLf, "1", "a", items), "");
  // A failed load leaves the caller's items as they were, unlike a missing file, which empties
  // them.
  EXPECT_EQ(items, (std::vector<std::string>(4, "kept")));
}

// A write that fails (here: the file-size limit) shows its error and keeps
// the old file whole.
TEST_F(Users, AFailedSaveKeepsTheOldFile) {
  ASSERT_EQ(Save(LogonFile(), {"old", "", "", ""}), "");
  const std::string before = fdtest::ReadFile(LogonFile());
  FDKLogonDlg dialog;
  dialog.UserTxt->setText("a-much-longer-user-name");
  // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
  // write return an error that the dialog can show.
  signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  // The new content needs at least 29 bytes (a name of 23 and three separators), so it can't fit
  // into 8. Only the soft limit drops; the hard one stays, which allows raising it again.
  small.rlim_cur = 8;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  dialog.findChild<QPushButton*>("cmdSave")->click();
  // Restored before the checks, because a failing ASSERT leaves the test at once and the limit
  // holds for the whole process.
  setrlimit(RLIMIT_FSIZE, &old);
  ASSERT_EQ(desktop->boxes.size(), 1u);
  EXPECT_FALSE(desktop->boxes[0].prompt.empty());
  EXPECT_EQ(fdtest::ReadFile(LogonFile()), before);
  EXPECT_EQ(dialog.UserTxt->text(), "a-much-longer-user-name");
}

TEST_F(Users, CancelledWorkspaceChooserKeepsTheBox) {
  FDKLogonDlg dialog;
  dialog.WksTxt->setText("/keep/this.fdk");
  // An empty optional plays the user's cancel. The request is still recorded, hence two requests
  // at the end.
  desktop->ChooseFileAnswer(std::nullopt);
  dialog.findChild<QPushButton*>("wrkSelect")->click();
  EXPECT_EQ(dialog.WksTxt->text(), "/keep/this.fdk");
  desktop->ChooseFileAnswer("/other/ws.fdk");
  dialog.findChild<QPushButton*>("wrkSelect")->click();
  EXPECT_EQ(dialog.WksTxt->text(), "/other/ws.fdk");
  ASSERT_EQ(desktop->fileRequests.size(), 2u);
  EXPECT_EQ(desktop->fileRequests[0].filter, "(*.fdk)|*.fdk");
}

// One OK in the add-user dialog: the box it showed ("" for none).
std::string AddThroughDialog(DlgAddUser& dialog, testing::ScriptedDesktop& desktop, const std::string& name,
                             const std::string& password) {
  // A successful add hides the dialog, so a reused one has to be shown again before each entry.
  dialog.show();
  dialog.UserTxt->setText(QString::fromStdString(name));
  dialog.KeyTxt->setText(QString::fromStdString(password));
  // The desktop keeps the boxes of earlier calls. Without this count an old prompt would be taken
  // for this call's answer.
  const size_t before = desktop.boxes.size();
  dialog.findChild<QPushButton*>("OKButton")->click();
  return desktop.boxes.size() > before ? desktop.boxes.back().prompt : std::string();
}

TEST_F(Users, AddUserChecks) {
  const std::string n50(50, 'n'), n51(51, 'n'), k50(50, 'k'), k51(51, 'k');
  std::string wide;
  // Passes the limit of 50 only if characters are counted, not bytes.
  for (int i = 0; i < 26; ++i) wide += "\xC3\xA9";  // 26 characters, 52 bytes
  // Lengths count after trimming: " ab " is 2 and too short, "bob" is 3 and fits; " abcd " is 4
  // and too short, "abcde" is 5 and fits. The order of the rows matters: "BOB" is refused because
  // an earlier row added "bob", and names compare without regard to case.
  const struct {
    std::string name, password, message;
  } cases[] = {
      {"", "secret", "Empty Name"},
      {"  ", "secret", "Empty Name"},
      {"bob", "   ", "Empty key"},
      {" ab ", "secret", "Name too short"},
      {n51, "secret", "Name too long"},
      {"bob", " abcd ", "key too short"},
      {"bob", k51, "key too long"},
      {"bob", "abcde", ""},
      {n50, k50, ""},
      {wide, "secret", ""},
      {"BOB", "secret", "Existing user name in database."},
      {"O'Brien", "shamrock", ""},
  };
  DlgAddUser dialog;
  TheProgram().userID = "99";  // someone is identified: nobody new becomes current
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + " / " + c.password);
    EXPECT_EQ(AddThroughDialog(dialog, *desktop, c.name, c.password), c.message);
    // A refused entry leaves the dialog open for correction; an accepted one hides it.
    EXPECT_EQ(dialog.isHidden(), c.message.empty());
  }
  EXPECT_EQ(TheProgram().userID, "99");
  EXPECT_EQ(TheProgram().UserName, "");
  // rfind from position 0 tests for a prefix: the stored code must be an Argon2id hash.
  EXPECT_EQ(StoredCode("bob").rfind("$argon2id$", 0), 0u) << StoredCode("bob");
  EXPECT_EQ(StoredCode("bob").find("abcde"), std::string::npos);
  std::string message;
  EXPECT_GT(CheckRepositoryUser("O'Brien", "shamrock", TheProgram().FdkCon, message), 0) << message;
  EXPECT_GT(CheckRepositoryUser(wide, "secret", TheProgram().FdkCon, message), 0) << message;
}

TEST_F(Users, AddedUserBecomesCurrentWhenNobodyIs) {
  Program& program = TheProgram();
  program.UserName = "dora";
  {
    DlgAddUser dialog;
    EXPECT_EQ(dialog.UserTxt->text(), "dora");
    EXPECT_EQ(AddThroughDialog(dialog, *desktop, " dora ", " opensesame "), "");
    EXPECT_EQ(program.UserName, "dora");
    // The program keeps the trimmed password itself here, while the repository row holds its hash.
    EXPECT_EQ(program.UserCode, "opensesame");
    EXPECT_FALSE(program.userID.empty());
    EXPECT_EQ(dialog.KeyTxt->text(), "");
    // Reopened, it shows the last texts, the password box empty.
    dialog.show();
    EXPECT_EQ(dialog.UserTxt->text(), " dora ");
    EXPECT_EQ(dialog.KeyTxt->text(), "");
    dialog.KeyTxt->setText("typed");
    dialog.findChild<QPushButton*>("CancelButton")->click();
    EXPECT_EQ(dialog.KeyTxt->text(), "");
  }
  // With dora identified, adding eve must leave the current user alone.
  const std::string dora = program.userID;
  DlgAddUser second;
  EXPECT_EQ(AddThroughDialog(second, *desktop, "eve", "eavesdrop"), "");
  EXPECT_EQ(program.userID, dora);
  EXPECT_EQ(program.UserName, "dora");
}

// Before the repository connection is open, adding fails with a message.
TEST_F(Users, AddUserWithoutTheRepositoryConnection) {
  TheProgram().FdkCon.reset();
  DlgAddUser dialog;
  EXPECT_EQ(AddThroughDialog(dialog, *desktop, "frank", "frankly"),
            "Add user failed due to The repository connection is not open.");
  // Unlike a refused entry, a failed add closes the dialog.
  EXPECT_TRUE(dialog.isHidden());
}

TEST_F(Users, CheckRepositoryUser) {
  const std::shared_ptr<ado::Connection>& con = TheProgram().FdkCon;
  std::string error, message;
  ASSERT_TRUE(AddRepositoryUser("gina", "FirstPass", con, error)) << error;
  // AddRepositoryUser accepts a name that exists already; the duplicate check shows up in the
  // dialog. This second row serves the "SecondPass" case below.
  ASSERT_TRUE(AddRepositoryUser("gina", "SecondPass", con, error)) << error;
  TheProgram().Man().SQLWrite("INSERT INTO [fdk_default_dbalias].USER(USER_NAME, USER_CODE) VALUES('hal', 'plain')");
  const int32_t first = CheckRepositoryUser("gina", "FirstPass", con, message);
  EXPECT_GT(first, 0);
  EXPECT_EQ(message, "");
  const struct {
    const char* name;
    const char* password;
    const char* message;
  } cases[] = {
      {"nobody", "FirstPass", "NoUser"},
      {"gina", "firstpass", "BadPassword"},
      {"gina", "SecondPass", "BadPassword"},  // the first row of the name counts
      {"hal", "plain", "BadPassword"},        // a code that is no hash
      {"GINA", "FirstPass", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t id = CheckRepositoryUser(c.name, c.password, con, message);
    EXPECT_EQ(message, c.message);
    // A message goes with id 0. Without one the id is that of the first gina row, also for "GINA".
    EXPECT_EQ(id, *c.message ? 0 : first);
  }
  CheckUser("gina", "", message);
  EXPECT_EQ(message, "BadPassword");
  // An empty name answers "BadPassword" too, not "NoUser".
  CheckUser("", "", message);
  EXPECT_EQ(message, "BadPassword");
}

TEST(About, FormatVersion) {
  // The minor number is padded to three digits but not cut (1234 stays whole), and a major number
  // of 0 leaves nothing before the point.
  const struct {
    int major, minor;
    const char* text;
  } cases[] = {{1, 2, "1.002"}, {2, 10, "2.010"}, {12, 345, "12.345"}, {0, 5, ".005"}, {3, 1234, "3.1234"}};
  for (const auto& c : cases) EXPECT_EQ(FormatVersion(c.major, c.minor), c.text);
}

TEST_F(Users, AboutBoxAndContact) {
  FormMain main;
  // The second round shows that the box opens again after it was closed and left LoadedForms.
  for (int opening = 0; opening < 2; ++opening) {
    bool checked = false;
    // Set before the menu item is triggered, since the trigger returns only after the modal box
    // has closed.
    OnNextModal([&](QWidget* modal) {
      auto* about = qobject_cast<frmAbout*>(modal);
      ASSERT_NE(about, nullptr);
      EXPECT_EQ(about->windowTitle(), "About Ferry Works");
      EXPECT_EQ(about->lblVersion->text(), "Version 1.002");
      EXPECT_EQ(about->findChild<QLabel*>("Label2")->text(), "Ferry Works for Linux ");
      EXPECT_FALSE(about->findChild<QLabel*>("picIcon")->pixmap().isNull());
      testing::SaveScreenshot(*about, "frmAbout");
      EXPECT_TRUE(TheProgram().LoadedForms.Exists("frmAbout"));
      if (opening == 0) {
        // The contact box opens on top of the about box, so its own handler must be in place
        // before cmdContact is clicked.
        OnNextModal([](QWidget* contact) {
          EXPECT_EQ(contact->windowTitle(), "Contact Information");
          contact->findChild<QPushButton*>("OKButton")->click();
        });
        about->findChild<QPushButton*>("cmdContact")->click();
        about->StartSysInfo();
      }
      // A failed ASSERT inside the handler leaves just the handler. This flag tells the test that
      // its checks were reached.
      checked = true;
      about->findChild<QPushButton*>("cmdOK")->click();
    });
    main.menuBar()->findChild<QAction*>("mnuAbout")->trigger();
    EXPECT_TRUE(checked);
    EXPECT_FALSE(TheProgram().LoadedForms.Exists("frmAbout"));
  }
  // StartSysInfo ran in the first round only, hence exactly one prompt.
  EXPECT_EQ(desktop->Prompts(), (std::vector<std::string>{"System Information Is Unavailable At This Time"}));
}

}  // namespace
}  // namespace ferrydesk
