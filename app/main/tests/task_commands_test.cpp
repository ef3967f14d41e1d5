// The Job menu's hidden task entries, offscreen on a fresh repository: the
// pickers list the user's JOB_ORDER and JOB_RESULT rows, Delete removes
// only the chosen ones, Edit and View show a statement without running it.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>

#include "../../jobs/tests/jobs_fixture.h"
#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/main/form_main.h"
#include "ferrydesk/main/item_pickers.h"
#include "ferrydesk/testsupport/modal.h"

namespace ferrydesk {
namespace {

using testing::OnNextModal;

class TaskCommands : public testing::RepositoryFixture {
 protected:
  void SetUp() override {
    RepositoryFixture::SetUp();
    other = std::to_string(std::stoll(User()) + 100);
    for (const char* table : {"JOB_ORDER", "JOB_RESULT"}) {
      for (const std::string& row : {User() + ", 'Night''s'", User() + ", 'Feed'", other + ", 'Feed'"})
        Write(std::string("INSERT INTO [fdk_default_dbalias].") + table + "(USER_ID, JOB_NAME) VALUES(" + row + ")");
    }
    // A second result of the same job: the table has no key.
    Write("INSERT INTO [fdk_default_dbalias].JOB_RESULT(USER_ID, JOB_NAME) VALUES(" + User() + ", 'Feed')");
    main = std::make_unique<FormMain>();
    main->show();
  }
  void TearDown() override {
    main.reset();
    RepositoryFixture::TearDown();
  }
  QAction* Entry(const char* name) { return main->menuBar()->findChild<QAction*>(name); }
  std::vector<std::string> Rows(const char* table) {
    return OutsideRows(std::string("SELECT USER_ID, JOB_NAME FROM ") + table + " ORDER BY USER_ID, JOB_NAME");
  }
  static std::vector<std::string> Listed(QComboBox* combo) {
    std::vector<std::string> items;
    for (int i = 0; i < combo->count(); ++i) items.push_back(combo->itemText(i).toStdString());
    return items;
  }

  std::string other;
  std::unique_ptr<FormMain> main;
};

TEST_F(TaskCommands, TheEntriesStayHidden) {
  for (const char* name : {"mnuNewTask", "mnuDeleteTask", "mnuEditTask", "mnuViewTaskRes", "mnuDeleteTaskRes"}) {
    ASSERT_NE(Entry(name), nullptr) << name;
    EXPECT_FALSE(Entry(name)->isVisible()) << name;
  }
}

// Each delete entry lists the user's rows and removes only the rows of the
// chosen name, of this user; the picker stays open for more.
TEST_F(TaskCommands, DeleteRemovesOnlyTheChosenRowsOfTheUser) {
  struct Case {
    const char* entry;
    const char* table;
    const char* caption;
    const char* label;
    const char* chosen;
    std::vector<std::string> listed, listedAfter, left;
  };
  const Case cases[] = {
      {"mnuDeleteTask",
       "JOB_ORDER",
       "Delete Task",
       "choose task to deleted",
       "Night's",
       {"Feed", "Night's"},
       {"Feed"},
       {User() + "|Feed", other + "|Feed"}},
      {"mnuDeleteTaskRes",
       "JOB_RESULT",
       "Delete Task Result",
       "choose task result to deleted",
       "Feed",
       {"Feed", "Feed", "Night's"},
       {"Feed", "Night's"},
       {User() + "|Night's", other + "|Feed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    std::vector<std::string> listed, listedAfter;
    OnNextModal([&](QWidget* modal) {
      auto* picker = qobject_cast<DlgDelete*>(modal);
      ASSERT_NE(picker, nullptr);
      EXPECT_EQ(picker->windowTitle().toStdString(), c.caption);
      EXPECT_EQ(picker->ObjectLbl->text().toStdString(), c.label);
      listed = Listed(picker->ObjectCmb);
      picker->ObjectCmb->setCurrentIndex(picker->ObjectCmb->findText(c.chosen));
      picker->DeleteCmd->click();
      listedAfter = Listed(picker->ObjectCmb);
      picker->ExitCmd->click();
    });
    Entry(c.entry)->trigger();
    // In the order the database returns them: here its index's.
    std::sort(listed.begin(), listed.end());
    std::sort(listedAfter.begin(), listedAfter.end());
    EXPECT_EQ(listed, c.listed);
    EXPECT_EQ(listedAfter, c.listedAfter);
    EXPECT_EQ(Rows(c.table), c.left);
    EXPECT_TRUE(desktop->boxes.empty()) << desktop->Prompts().front();
  }
  // Nothing left of the user's: the box says so and no picker opens.
  Write("DELETE FROM [fdk_default_dbalias].JOB_ORDER WHERE USER_ID=" + User());
  Entry("mnuDeleteTask")->trigger();
  EXPECT_EQ(desktop->Prompts(), std::vector<std::string>{"No Task to delete."});
  EXPECT_EQ(Rows("JOB_ORDER"), std::vector<std::string>{other + "|Feed"});
}

// Edit Task and View Task Result show the statement of the picked row and
// run nothing; Cancel shows nothing.
TEST_F(TaskCommands, EditAndViewShowTheStatement) {
  struct Case {
    const char* entry;
    const char* caption;
    const char* label;
    const char* table;
  };
  const Case cases[] = {
      {"mnuEditTask", "Edit Task", "choose task to edit", "JOB_ORDER"},
      {"mnuViewTaskRes", "View Task Result", "choose task result to view", "JOB_RESULT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    desktop->boxes.clear();
    OnNextModal([&](QWidget* modal) {
      auto* picker = qobject_cast<DlgGetItem*>(modal);
      ASSERT_NE(picker, nullptr);
      EXPECT_EQ(picker->windowTitle().toStdString(), c.caption);
      EXPECT_EQ(picker->ObjectLbl->text().toStdString(), c.label);
      picker->ObjectCmb->setCurrentIndex(picker->ObjectCmb->findText("Night's"));
      picker->OkCmd->click();
    });
    Entry(c.entry)->trigger();
    EXPECT_EQ(desktop->Prompts(),
              std::vector<std::string>{std::string("SELECT * FROM [fdk_default_dbalias].") + c.table +
                                       " WHERE USER_ID=" + User() + " AND JOB_NAME='Night''s'"});
    desktop->boxes.clear();
    OnNextModal([](QWidget* modal) { qobject_cast<DlgGetItem*>(modal)->ExitCmd->click(); });
    Entry(c.entry)->trigger();
    EXPECT_TRUE(desktop->boxes.empty());
  }
  EXPECT_EQ(Rows("JOB_ORDER").size(), 3u) << "nothing was run";
  EXPECT_EQ(Rows("JOB_RESULT").size(), 4u);
}

// Without a user the entries do nothing at all.
TEST_F(TaskCommands, NothingWithoutAUser) {
  TheProgram().userID.clear();
  for (const char* name : {"mnuDeleteTask", "mnuEditTask", "mnuViewTaskRes", "mnuDeleteTaskRes"}) {
    Entry(name)->trigger();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << name;
  }
  EXPECT_TRUE(desktop->boxes.empty());
  EXPECT_EQ(Rows("JOB_ORDER").size(), 3u);
}

}  // namespace
}  // namespace ferrydesk
