#pragma once
// The tools dialogs have one instance each for the whole program: made on
// first use under the frame, registered in LoadedForms for their life, and
// ended by Unload.

#include <string>

#include <QMainWindow>
#include <QPointer>
#include <QWidget>

#include "ferrydesk/foundation/form_building.h"
#include "ferrydesk/foundation/program.h"

namespace ferrydesk {

template <class Dialog>
class SingleDialog {
 public:
  static Dialog& Instance() {
    QPointer<Dialog>& dialog = Slot();
    if (!dialog) dialog = new Dialog(TheProgram().frame.data());
    return *dialog;
  }
  static bool IsLoaded() { return !Slot().isNull(); }
  static void Unload() {
    QPointer<Dialog>& dialog = Slot();
    delete dialog.data();
    dialog = nullptr;
  }

 private:
  static QPointer<Dialog>& Slot() {
    static QPointer<Dialog> dialog;
    return dialog;
  }
};

}  // namespace ferrydesk
