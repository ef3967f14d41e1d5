#pragma once
// The program's shared state: the main window's public variables that other
// windows read, under their names. The main window fills them; tests fill
// them directly. Forms reach the library only through `man`.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "fdk/ferry.h"
#include "ferrydesk/foundation/common_dialog.h"
#include "vb/variant.h"

class QMainWindow;

namespace ado {
class Connection;
}

namespace ferrydesk {

class WinMenu;

// The loaded dialogs, keyed by form name (case-blind). A dialog adds itself
// when it is made and removes itself when it ends.
class FormRegistry {
 public:
  // Raises 457 when the key is taken.
  void Add(QWidget* form, const std::string& key);
  // Raises 5 when the key is missing.
  void Remove(const std::string& key);
  bool Exists(const std::string& key) const;
  int32_t Count() const { return static_cast<int32_t>(order_.size()); }
  // The form under the key (null when it has gone); raises 5 when missing.
  QWidget* Item(const std::string& key) const;
  // The forms in the order they were added, for unloading them all: each
  // one's end removes its own entry.
  std::vector<QPointer<QWidget>> Snapshot() const;

 private:
  std::vector<std::pair<std::string, QPointer<QWidget>>> order_;
};

struct Program {
  std::shared_ptr<fdk::IDbFerry> man;
  std::shared_ptr<ado::Connection> FdkCon;
  std::string UserName;
  std::string UserCode;
  std::string userID;
  bool GoOn = false;
  bool FdkIsBusy = false;
  bool AutoRun = false;
  vb::Date TaskRunTime;
  std::string Task1Name;
  std::string CrystalExe;

  // The program folder, ending in "/".
  std::string AppFolder;
  // How a result grid goes to the clipboard: "FixedText", "Text" or "HTML".
  std::string ClipboardFormat = "FixedText";
  QPointer<QMainWindow> frame;
  CommonDialog CommonDialog1;
  FormRegistry LoadedForms;
  // The Window menu manager; WindowMenu() makes it on first use.
  std::shared_ptr<WinMenu> wMenu;
  // The entries of the main window's alias list, in its order.
  std::function<std::vector<std::string>()> AliasList;

  // The repository connection: FdkCon, else the application database
  // alias's connection through the library.
  std::shared_ptr<ado::Connection> GetFdkConnection();
  // The library object; raises 91 when there is none.
  fdk::IDbFerry& Man();
};

Program& TheProgram();
// A fresh program state (tests; the next TheProgram() makes it).
void ResetProgram();

}  // namespace ferrydesk
