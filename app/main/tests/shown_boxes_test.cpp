// The boxes a person sees for a failed Add Alias and a failed logon, shown
// by Qt's own message box (not the scripted desktop): their text, and a
// picture of each when FD_SCREENSHOTS names a folder.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <QAction>
#include <QMessageBox>
#include <QPushButton>

#include "../../querywindow/tests/add_alias_driver.h"
#include "fdtest/fixtures.h"
#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/main/item_file.h"
#include "ferrydesk/querywindow/dlg_add_alias.h"
#include "ferrydesk/testsupport/modal.h"
#include "ferrydesk/testsupport/screenshot.h"
#include "main_window_fixture.h"

namespace ferrydesk {
namespace {

// Provokes two failures, a wrong password at logon and one in the alias dialog, and checks the
// text of the real message box for each. SetUp swaps the scripted desktop for QtDesktop, so the
// boxes are true modal windows that block until closed. The answers are therefore registered with
// OnNextModal before the click that leads to the box, and Take copies the text, saves the picture
// and closes the box.
class ShownBoxes : public testing::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    SetDesktop(std::make_shared<QtDesktop>());
  }
  // Reads, photographs and closes the message box that is up.
  static void Take(QWidget* modal, std::string& text, const std::string& picture) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (!box) {
      ADD_FAILURE() << "no message box";
      // An unexpected modal is closed as well, or the test would hang in it.
      modal->close();
      return;
    }
    text = box->text().toStdString();
    testing::SaveScreenshot(*box, picture);
    box->accept();
  }
};

TEST_F(ShownBoxes, AWrongPasswordAtLogon) {
  std::string shown;
  // Start returns true although the password is wrong: a failed logon does not end the start-up.
  ASSERT_TRUE(Start([&](FDKLogonDlg* logon) {
    testing::OnNextModal([&](QWidget* modal) { Take(modal, shown, "logon_not_logged_on"); });
    logon->UserTxt->setText("nobody");
    logon->PasswordTxt->setText("wrong");
    logon->findChild<QPushButton*>("OKButton")->click();
  }));
  EXPECT_EQ(shown, kNotLoggedOn);
}

TEST_F(ShownBoxes, AWrongPasswordInTheAliasDialog) {
  FD_REQUIRE_ENV(pgDsn, "FD_TEST_PG_DSN");
  FD_REQUIRE_ENV(user, "FD_TEST_DB_USER");
  ASSERT_TRUE(Start());
  std::string shown;
  std::string keptName;
  testing::OnNextModal([&](QWidget* modal) {
    auto& dialog = *qobject_cast<DlgAddAlias*>(modal);
    dialog.SSTab1->setCurrentIndex(0);
    testing::FillEntries(
        dialog, {{"txtAliaName1", "sales"}, {"cboDSNList", pgDsn}, {"txtUID1", user}, {"txtPWD1", "wrong-pw"}});
    testing::OnNextModal([&](QWidget* box) {
      Take(box, shown, "add_alias_wrong_password");
      // Take has already accepted the box, but its modal loop returns only after this handler
      // does, so the answer for the reopened dialog is in place in time.
      testing::OnNextModal([&](QWidget* again) {
        keptName = again->findChild<QLineEdit*>("txtAliaName1")->text().toStdString();
        testing::SaveScreenshot(*again, "add_alias_back_with_entries");
        again->close();
      });
    });
    dialog.cmdOK->click();
  });
  main().menuBar()->findChild<QAction*>("mnuAddAlias")->trigger();
  // rfind with position 0 matches at the start only, so this is a "starts with" test.
  EXPECT_EQ(shown.rfind("Failed to add dbalias sales, cannot open it\r\n[08001] ", 0), 0u) << shown;
  EXPECT_NE(shown.find("password authentication failed"), std::string::npos) << shown;
  // The box passes on the server's message but must not show the typed password.
  EXPECT_EQ(shown.find("wrong-pw"), std::string::npos) << shown;
  EXPECT_EQ(keptName, "sales");
}

}  // namespace
}  // namespace ferrydesk
