#pragma once
// The frame and its main window started on a fresh program folder (the
// first run installs FDK.mdb and DataExample/mdb/Lab.mdb), the logon
// answered by Cancel unless a test answers it, the real library, and a
// scripted desktop for boxes and file dialogs.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include "ferrydesk/foundation/program.h"
#include "ferrydesk/main/form_main.h"
#include "ferrydesk/main/instance_marker.h"
#include "ferrydesk/main/logon_dialog.h"
#include "ferrydesk/testsupport/program_fixture.h"

namespace ferrydesk::testing {

// Makes and shows the frame and runs its start-up; `onLogon` runs on the
// logon dialog during the wait. A start-up that never ends fails the test
// instead of hanging it.
inline bool StartFrame(std::unique_ptr<MDIForm1>& frame, std::function<void(FDKLogonDlg*)> onLogon) {
  frame = std::make_unique<MDIForm1>();
  frame->show();
  MDIForm1* shown = frame.get();
  QTimer::singleShot(0, shown, [shown, onLogon] {
    FDKLogonDlg* logon = shown->Main()->LogonDialog();
    if (!logon) {
      ADD_FAILURE() << "no logon dialog";
      return;
    }
    onLogon(logon);
  });
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [shown] {
    ADD_FAILURE() << "the start-up did not end";
    shown->Main()->AbortStart();
  });
  guard.start(60000);
  return frame->Load();
}

class MainWindowFixture : public ProgramFixture {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(run.path() / "run");
    std::filesystem::permissions(run.path() / "run", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    runtimeEnv.emplace("XDG_RUNTIME_DIR", (run.path() / "run").string());
    ProgramFixture::SetUp();
  }
  void TearDown() override {
    frame.reset();
    ReleaseInstanceMarker();
    ProgramFixture::TearDown();
  }

  // Starts the program; `onLogon` answers the logon dialog (Cancel when
  // none).
  bool Start(std::function<void(FDKLogonDlg*)> onLogon = {}) {
    return StartFrame(
        frame, onLogon ? onLogon : [](FDKLogonDlg* logon) { logon->findChild<QPushButton*>("CancelButton")->click(); });
  }

  FormMain& main() { return *frame->Main(); }
  QAction* MenuItem(const char* name) { return main().menuBar()->findChild<QAction*>(name); }
  QAction* Tool(const char* key) { return main().Toolbar1->findChild<QAction*>(key); }
  std::string Panel(const char* key) { return main().StatusBar1->findChild<QLabel*>(key)->text().toStdString(); }
  std::string LabPath() const { return folder() + "DataExample/mdb/Lab.mdb"; }

  fdtest::ScratchDir run;
  std::optional<fdtest::ScopedEnv> runtimeEnv;
  std::unique_ptr<MDIForm1> frame;
};

}  // namespace ferrydesk::testing
