#include "ferrydesk/querywindow/single_dialog.h"

namespace ferrydesk {

void RegisterLoadedForm(QWidget* form, const std::string& key) {
  TheProgram().LoadedForms.Add(form, key);
  QObject::connect(form, &QObject::destroyed, [key] {
    // The program state may have been made anew meanwhile (tests).
    if (TheProgram().LoadedForms.Exists(key)) TheProgram().LoadedForms.Remove(key);
  });
}

}  // namespace ferrydesk
