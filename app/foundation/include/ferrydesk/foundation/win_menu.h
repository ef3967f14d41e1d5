#pragma once
// The Windows menu of the main window and the alias windows: every
// registered window's menu lists every registered window, after the
// menu's separator, as the QActions "WindowArray" with their index in the
// property "index"; element 0, "MainWindow", is part of each window's own
// design. WinMenu keeps the menus in step and brings a chosen window to
// the front. A call it has to refuse changes no menu.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <QPointer>
#include <QWidget>

class QAction;
class QMenu;

namespace ferrydesk {

// What a window registered with the Window menu offers.
class WinMenuWindow {
 public:
  virtual ~WinMenuWindow() = default;
  // The window itself (inside its MDI subwindow, if any).
  virtual QWidget* Form() = 0;
  // Its "Windows" menu, holding the separator and element 0.
  virtual QMenu* WindowsMenu() = 0;
  virtual std::string Caption();
  virtual bool IsShown();
  // Activates its MDI subwindow and raises it.
  virtual void BringToFront();
  virtual void ShowForm();
  virtual void Unload();
};

// Adds the separator and element 0 "MainWindow" to a Windows menu.
QAction* AddWindowArray(QMenu* windowsMenu);
// The menu's WindowArray elements in menu order (index order).
std::vector<QAction*> WindowArray(QMenu* windowsMenu);
// Element `index`, or null.
QAction* WindowArrayElement(QMenu* windowsMenu, int index);
// An element's caption.
std::string ElementCaption(const QAction* element);

class WinMenu {
 public:
  static constexpr int kSlots = 21;

  // Registers the window under its caption and gives every registered
  // window an entry for it; the first window registered takes index 0.
  // A caption registered already raises 457, a 22nd window 9.
  void AddWindow(WinMenuWindow* window, const std::string& caption);
  // Unloads the window registered under the caption and removes its
  // entries from the other windows' menus; an unknown caption raises 5.
  void DelWindow(const std::string& caption);
  // A click on element `index` of the window's WindowArray: the window of
  // that entry comes to the front, or is shown when hidden; the window's
  // own entry does nothing. An entry of no registered window raises 5, an
  // element that is not there 9.
  void OnClick(WinMenuWindow* window, int index);

  // The menu index a caption was given; -1 when not registered.
  int16_t MenuIndexOf(const std::string& caption) const;

 private:
  struct WindowSlot {
    std::string caption;
    int16_t index = -1;
    WinMenuWindow* window = nullptr;
    QPointer<QWidget> form;  // null once the window has gone
    bool Used() const { return !caption.empty(); }
    bool Live() const { return Used() && window && form; }
  };

  bool KeyExists(const std::string& caption) const;
  int FreeSlot() const;
  // The slot registered under the caption; raises 5 when none.
  int SlotOf(const std::string& caption) const;

  std::array<WindowSlot, kSlots> slots_;
  std::unordered_map<std::string, int> keys_;  // upper-cased caption -> slot
  int16_t counter_ = -1;
};

// The program's Window menu manager, made on first use.
WinMenu& WindowMenu();

}  // namespace ferrydesk
