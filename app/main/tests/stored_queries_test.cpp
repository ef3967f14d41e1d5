// Stored queries and the repository item pickers, from the main window's
// Query menu on a fresh program folder with a user added through the
// add-user dialog; the repository is read back from FDK.mdb.

#include <functional>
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
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>

#include "ado/recordset.h"
#include "ferrydesk/foundation/job_names.h"
#include "ferrydesk/foundation/program.h"
#include "ferrydesk/main/add_user_dialog.h"
#include "ferrydesk/main/form_main.h"
#include "ferrydesk/main/item_pickers.h"
#include "ferrydesk/querywindow/form_sub_main.h"
#include "ferrydesk/testsupport/modal.h"
#include "ferrydesk/testsupport/program_fixture.h"
#include "ferrydesk/testsupport/screenshot.h"
#include "vb/variant.h"

namespace ferrydesk {
namespace {

using testing::OnNextModal;

class StoredQueries : public testing::ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    TheProgram().FdkCon = TheProgram().GetFdkConnection();
    main.emplace();
    alice = AddUser("alice", "wonderland");
  }
  void TearDown() override {
    main.reset();
    ProgramFixture::TearDown();
  }
  // Adds a user through the dialog, makes it the current one, gives its id.
  std::string AddUser(const std::string& name, const std::string& password) {
    Program& program = TheProgram();
    program.userID.clear();
    program.UserName = name;
    DlgAddUser dialog;
    dialog.show();
    dialog.UserTxt->setText(QString::fromStdString(name));
    dialog.KeyTxt->setText(QString::fromStdString(password));
    dialog.findChild<QPushButton*>("OKButton")->click();
    EXPECT_FALSE(program.userID.empty());
    return program.userID;
  }
  void Trigger(const char* menu) { main->menuBar()->findChild<QAction*>(menu)->trigger(); }
  // The user's QUERY rows, name and text, in name order.
  static std::vector<std::pair<std::string, std::string>> Rows(const std::string& user) {
    fdk::RecordsetPtr rows = TheProgram().Man().SQLReadBlob(
        "SELECT QUERY_NAME, QUERY_DEF FROM [fdk_default_dbalias].QUERY WHERE USER_ID=" + user + " ORDER BY QUERY_NAME");
    std::vector<std::pair<std::string, std::string>> found;
    for (; rows && !rows->Eof(); rows->MoveNext())
      found.emplace_back(vb::CStr(rows->Fields(0).Value()), vb::CStr(rows->Fields(1).Value()));
    return found;
  }
  // Save Query with the names typed and confirmed one after another into
  // one prompt (with cancel: the first typed, then Cancel); the prompt's
  // caption and label are checked on the way.
  void SaveAs(const std::vector<std::string>& names, bool cancel = false) {
    bool shown = false;
    OnNextModal([&](QWidget* modal) {
      auto* prompt = qobject_cast<DlgGetObjName*>(modal);
      ASSERT_NE(prompt, nullptr);
      shown = true;
      EXPECT_EQ(prompt->windowTitle(), "Save Query");
      EXPECT_EQ(prompt->ObjectLbl->text(), "Query Name");
      testing::SaveScreenshot(*prompt, "save_query_prompt");
      for (const std::string& name : names) {
        prompt->NameTxt->setText(QString::fromStdString(name));
        if (cancel) break;
        prompt->OKButton->click();
        if (prompt->isHidden()) return;
      }
      prompt->CancelButton->click();
    });
    Trigger("mnuSaveQuery");
    EXPECT_TRUE(shown);
  }
  // Load Query picking the text.
  bool Load(const std::string& pick, const std::function<void()>& before = {}) {
    bool shown = false;
    OnNextModal([&](QWidget* modal) {
      auto* picker = qobject_cast<DlgGetItem*>(modal);
      ASSERT_NE(picker, nullptr);
      shown = true;
      EXPECT_EQ(picker->windowTitle(), "Load Query");
      EXPECT_EQ(picker->ObjectLbl->text(), "choose query to load");
      testing::SaveScreenshot(*picker, "load_query_picker");
      if (before) before();
      picker->ObjectCmb->setEditText(QString::fromStdString(pick));
      picker->OkCmd->click();
    });
    Trigger("mnuLoadQry");
    return shown;
  }

  std::optional<FormMain> main;
  std::string alice;
};

TEST_F(StoredQueries, SaveLoadAndDeleteEndToEnd) {
  const std::string text = "SELECT * FROM CUSTOMER WHERE NAME = 'O''Hara' AND CITY <> 'it''s'";
  main->txtQuery->setPlainText(QString::fromStdString(text));
  SaveAs({"  Orders  "});
  SaveAs({"", "orders", "O'Brien's"});
  EXPECT_EQ(desktop->Prompts(), (std::vector<std::string>{"Empty name", "orders is already used. Choose again."}));
  EXPECT_EQ(Rows(alice), (std::vector<std::pair<std::string, std::string>>{{"O'Brien's", text}, {"Orders", text}}));

  main->txtQuery->setPlainText("changed");
  ASSERT_TRUE(Load("O'Brien's"));
  EXPECT_EQ(main->txtQuery->toPlainText().toStdString(), text);
  // A name deleted while the picker is up leaves the box as it was.
  main->txtQuery->setPlainText("kept");
  ASSERT_TRUE(Load("Orders", [] {
    TheProgram().Man().SQLWrite("DELETE FROM [fdk_default_dbalias].QUERY WHERE QUERY_NAME='Orders'");
  }));
  EXPECT_EQ(main->txtQuery->toPlainText(), "kept");

  // Delete: an unlisted typed name deletes nothing and says so; the quoted
  // name goes and the dialog stays with an empty list.
  SaveAs({"orders"});
  ASSERT_EQ(Rows(alice).size(), 2u);
  desktop->boxes.clear();
  bool shown = false;
  OnNextModal([&](QWidget* modal) {
    auto* picker = qobject_cast<DlgDelete*>(modal);
    ASSERT_NE(picker, nullptr);
    shown = true;
    EXPECT_EQ(picker->windowTitle(), "Delete Query");
    EXPECT_EQ(picker->ObjectLbl->text(), "choose query to deleted");
    testing::SaveScreenshot(*picker, "delete_query_picker");
    picker->ObjectCmb->setEditText("ORDERS");
    picker->DeleteCmd->click();
    EXPECT_EQ(Rows(alice).size(), 2u);
    EXPECT_EQ(picker->ObjectCmb->count(), 2);
    for (const char* name : {"O'Brien's", "orders"}) {
      picker->ObjectCmb->setEditText(name);
      picker->DeleteCmd->click();
      EXPECT_FALSE(picker->isHidden());
    }
    EXPECT_EQ(picker->ObjectCmb->count(), 0);
    picker->ObjectCmb->setEditText("  ");
    picker->DeleteCmd->click();
    picker->ExitCmd->click();
  });
  Trigger("mnuDeleteQuery");
  EXPECT_TRUE(shown);
  EXPECT_TRUE(Rows(alice).empty());
  EXPECT_EQ(desktop->Prompts(), (std::vector<std::string>{"Invalid procedure call or argument"}));
}

// An alias window stores and loads its own query box through the main
// window; the main window's box is left alone.
TEST_F(StoredQueries, AliasWindowsUseTheirOwnQueryBox) {
  AddItemsAlias();
  auto window = std::make_unique<FormSubMain>();
  window->Initialize(TheProgram().Man().GetDbAlias("lite"));
  main->txtQuery->setPlainText("main box");
  window->txtQuery->setPlainText("SELECT name FROM items WHERE name <> 'pear'");
  OnNextModal([](QWidget* modal) {
    auto* prompt = qobject_cast<DlgGetObjName*>(modal);
    ASSERT_NE(prompt, nullptr);
    prompt->NameTxt->setText("no pears");
    prompt->OKButton->click();
  });
  window->MenuItem("mnuSaveQuery")->trigger();
  EXPECT_EQ(
      Rows(alice),
      (std::vector<std::pair<std::string, std::string>>{{"no pears", "SELECT name FROM items WHERE name <> 'pear'"}}));
  window->txtQuery->clear();
  OnNextModal([](QWidget* modal) { qobject_cast<DlgGetItem*>(modal)->OkCmd->click(); });
  window->ButtonClick("load_qry");
  EXPECT_EQ(window->txtQuery->toPlainText(), "SELECT name FROM items WHERE name <> 'pear'");
  EXPECT_EQ(main->txtQuery->toPlainText(), "main box");
}

TEST_F(StoredQueries, NamesArePerUserAndCancelStoresNothing) {
  main->txtQuery->setPlainText("SELECT 1");
  SaveAs({"daily"});
  SaveAs({"other"}, true);
  SaveAs({}, true);
  const std::string bob = AddUser("bob", "builder");
  main->txtQuery->setPlainText("SELECT 2");
  SaveAs({"DAILY"});
  EXPECT_EQ(Rows(alice), (std::vector<std::pair<std::string, std::string>>{{"daily", "SELECT 1"}}));
  EXPECT_EQ(Rows(bob), (std::vector<std::pair<std::string, std::string>>{{"DAILY", "SELECT 2"}}));
  EXPECT_TRUE(desktop->boxes.empty());
}

TEST_F(StoredQueries, NothingToListOrNobodyLoggedOn) {
  main->txtQuery->setPlainText("untouched");
  // No stored query: the box and no picker (exec would wait here).
  Trigger("mnuLoadQry");
  Trigger("mnuDeleteQuery");
  EXPECT_EQ(desktop->Prompts(), (std::vector<std::string>{"No Query", "No Query to delete."}));
  // Nobody identified: none of the three opens anything.
  TheProgram().userID.clear();
  desktop->boxes.clear();
  for (const char* menu : {"mnuSaveQuery", "mnuLoadQry", "mnuDeleteQuery"}) {
    Trigger(menu);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << menu;
  }
  EXPECT_TRUE(desktop->boxes.empty());
  EXPECT_EQ(main->txtQuery->toPlainText(), "untouched");
}

TEST_F(StoredQueries, JobNameIsNewAgainstBatchJobs) {
  TheProgram().Man().SQLWrite("INSERT INTO [fdk_default_dbalias].BATCH_JOB(USER_ID, JOB_NAME, JOB_DEF) VALUES(" +
                              alice + ", 'Nightly O''Load', 'x')");
  const struct {
    const char* name;
    const char* kind;
    bool isNew;
  } cases[] = {
      {"Weekly", "JOB", true},
      {"Nightly O'Load", "JOB", false},
      {"NIGHTLY O'LOAD", "JOB", false},
      {"Weekly", "QUERY", false},
  };
  for (const auto& c : cases) EXPECT_EQ(JobNameIsNew(c.name, c.kind), c.isNew) << c.name << " " << c.kind;
  TheProgram().userID.clear();
  EXPECT_FALSE(JobNameIsNew("Weekly"));
}

// The key under which a picker is listed ("" when none).
std::string KeyOf(const char* form, QWidget* picker) {
  for (int n = 1; n < 1000; ++n) {
    const std::string key = form + std::to_string(n);
    if (TheProgram().LoadedForms.Exists(key) && TheProgram().LoadedForms.Item(key) == picker) return key;
  }
  return {};
}

// Each use of a registering picker is a new form with a number of its own;
// the delete picker is not listed.
TEST_F(StoredQueries, PickersRegisterPerUse) {
  FormRegistry& forms = TheProgram().LoadedForms;
  for (const char* form : {"DlgGetItem", "DlgGetObjName"}) {
    SCOPED_TRACE(form);
    std::vector<std::string> keys;
    for (int use = 0; use < 2; ++use) {
      std::unique_ptr<QDialog> picker;
      if (form == std::string("DlgGetItem")) picker = std::make_unique<DlgGetItem>();
      else picker = std::make_unique<DlgGetObjName>();
      keys.push_back(KeyOf(form, picker.get()));
    }
    ASSERT_FALSE(keys[0].empty());
    const size_t digits = std::string(form).size();
    EXPECT_EQ(std::stoi(keys[1].substr(digits)), std::stoi(keys[0].substr(digits)) + 1);
    for (const std::string& key : keys) EXPECT_FALSE(forms.Exists(key));
  }
  const int before = forms.Count();
  DlgDelete unlisted;
  EXPECT_EQ(forms.Count(), before);
  const struct {
    const char* caption;
    const char* message;
  } cases[] = {{"Load Query", "No Query"}, {"  Delete Task Result ", "No Task Result"}, {"Tasks", "No Tasks"}};
  for (const auto& c : cases) EXPECT_EQ(EmptyListMessage(c.caption), c.message);
}

}  // namespace
}  // namespace ferrydesk
