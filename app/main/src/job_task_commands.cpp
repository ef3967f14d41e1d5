// The Job menu's hidden task entries: delete and show the user's rows of
// JOB_ORDER (task orders) and JOB_RESULT (task results) through the item
// pickers. The entries stay hidden; nothing here adds a control.

#include <exception>
#include <optional>
#include <string>

#include <QAction>
#include <QMenuBar>

#include "ferrydesk/foundation/common.h"
#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/foundation/job_names.h"
#include "ferrydesk/main/form_main.h"
#include "ferrydesk/main/item_pickers.h"
#include "job_commands.h"
#include "vb/text.h"

namespace ferrydesk {

namespace {

// One of the two tables and the picker texts of its commands.
struct TaskTable {
  const char* table;  // with the repository alias
  const char* deleteCaption;
  const char* deleteLabel;
  const char* showCaption;
  const char* showLabel;
};

const TaskTable kOrders{"[fdk_default_dbalias].JOB_ORDER", "Delete Task", "choose task to deleted", "Edit Task",
                        "choose task to edit"};
const TaskTable kResults{"[fdk_default_dbalias].JOB_RESULT", "Delete Task Result", "choose task result to deleted",
                         "View Task Result", "choose task result to view"};

std::string ListStatement(const TaskTable& t, const std::string& u) {
  return std::string("SELECT JOB_NAME FROM ") + t.table + " WHERE USER_ID=" + u;
}

void DeleteRows(FormMain& main, const TaskTable& t) {
  const std::optional<std::string> u = UserIdText(main.GetUserID());
  if (!u) return;
  try {
    DlgDelete picker(&main);
    if (picker.Init(t.deleteCaption, t.deleteLabel, ListStatement(t, *u),
                    std::string("DELETE * FROM ") + t.table + " WHERE USER_ID=" + *u + " AND JOB_NAME="))
      picker.exec();
  } catch (const std::exception& e) {
    MsgBox(e.what(), vbOKOnly);
  }
}

// Shows the statement that selects the picked row; it is not run.
void ShowRowStatement(FormMain& main, const TaskTable& t) {
  const std::optional<std::string> u = UserIdText(main.GetUserID());
  if (!u) return;
  std::string name;
  {
    DlgGetItem picker(&main);
    if (!picker.Init(t.showCaption, t.showLabel, ListStatement(t, *u))) return;
    picker.exec();
    if (!picker.Ok) return;
    name = picker.item;
  }
  // Quotes doubled, so the statement shown is one that could be run.
  MsgBox(std::string("SELECT * FROM ") + t.table + " WHERE USER_ID=" + *u + " AND JOB_NAME=" + vb::SqlQuote(name));
}

}  // namespace

void JobCommands::ConnectTaskCommands() {
  const auto on = [this](const char* name, void (JobCommands::*slot)()) {
    connect(main_.menuBar()->findChild<QAction*>(name), &QAction::triggered, this, slot);
  };
  on("mnuDeleteTask", &JobCommands::doDeleteTask);
  on("mnuEditTask", &JobCommands::doEditTask);
  on("mnuViewTaskRes", &JobCommands::doViewTaskResult);
  on("mnuDeleteTaskRes", &JobCommands::doDeleteTaskResult);
}

void JobCommands::doDeleteTask() { DeleteRows(main_, kOrders); }
void JobCommands::doDeleteTaskResult() { DeleteRows(main_, kResults); }
void JobCommands::doEditTask() { ShowRowStatement(main_, kOrders); }
void JobCommands::doViewTaskResult() { ShowRowStatement(main_, kResults); }

}  // namespace ferrydesk
