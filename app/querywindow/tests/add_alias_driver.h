#pragma once
// Driving the alias definition dialog as a person and the main window do:
// its boxes emptied before each showing, entries typed while it is up,
// and the alias it collected registered with the library.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

#include "ferrydesk/foundation/common.h"
#include "ferrydesk/foundation/program.h"
#include "ferrydesk/querywindow/dlg_add_alias.h"
#include "ferrydesk/testsupport/modal.h"

namespace ferrydesk::testing {

using AliasEntries = std::vector<std::pair<const char*, std::string>>;

// Types each entry into the named box or combo box, or selects the named
// option (its text is not used).
inline void FillEntries(QWidget& dialog, const AliasEntries& entries) {
  for (const auto& [name, text] : entries) {
    if (auto* box = dialog.findChild<QLineEdit*>(name)) {
      box->setText(QString::fromStdString(text));
    } else if (auto* combo = dialog.findChild<QComboBox*>(name)) {
      combo->setEditText(QString::fromStdString(text));
    } else if (auto* option = dialog.findChild<QRadioButton*>(name)) {
      option->setChecked(true);
    } else {
      ADD_FAILURE() << "no control " << name;
    }
  }
}

// One showing on the tab; `more` acts on the dialog (a browse) before OK.
// True when the dialog was confirmed and the alias registered.
inline bool AddAliasThroughDialog(int tab, const AliasEntries& entries,
                                  const std::function<void(DlgAddAlias&)>& more = {}) {
  DlgAddAlias& dialog = DlgAddAlias::Instance();
  ClearTextControls(&dialog);
  OnNextModal([&](QWidget*) {
    dialog.SSTab1->setCurrentIndex(tab);
    FillEntries(dialog, entries);
    if (more) more(dialog);
    dialog.cmdOK->click();
    if (dialog.isVisible()) dialog.close();  // a message: leave rather than wait
  });
  dialog.exec();
  if (!DlgAddAlias::Confirmed) return false;
  TheProgram().Man().AddDbAlias(DlgAddAlias::AliasName, DlgAddAlias::Database, DlgAddAlias::DSN, DlgAddAlias::UID,
                                DlgAddAlias::PWD);
  return true;
}

}  // namespace ferrydesk::testing
