// The Ferrydesk program.

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <QApplication>

#include "fdk/foundation/notifier.h"
#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/foundation/program.h"
#include "ferrydesk/main/form_main.h"
#include "ferrydesk/main/program_icon.h"

namespace {

bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // Qt aborts without a display; say why instead.
  if (!HasDisplay()) {
    std::fprintf(stderr, "ferrydesk: no display to show windows on (set DISPLAY, or QT_QPA_PLATFORM=offscreen)\n");
    return 1;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName("ferrydesk");
  QApplication::setWindowIcon(ferrydesk::ProgramIcon());
  ferrydesk::SetDesktop(std::make_shared<ferrydesk::QtDesktop>());
  fdk::SetNotifier(std::make_shared<ferrydesk::DesktopNotifier>());

  int result = 0;
  {
    ferrydesk::MDIForm1 frame;
    frame.show();
    if (frame.Load()) result = QApplication::exec();
  }
  ferrydesk::ResetProgram();
  fdk::SetNotifier(nullptr);
  ferrydesk::SetDesktop(nullptr);
  return result;
}
