#include "ferrydesk/foundation/win_menu.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QVariant>

#include "ferrydesk/foundation/form_building.h"
#include "ferrydesk/foundation/program.h"
#include "vb/errors.h"
#include "vb/text.h"

namespace ferrydesk {
namespace {

constexpr char kElementName[] = "WindowArray";

QMdiSubWindow* SubWindowOf(QWidget* form) { return qobject_cast<QMdiSubWindow*>(form->parentWidget()); }

bool IsElement(const QAction* action) { return action->objectName() == kElementName; }
int IndexOf(const QAction* action) { return action->property("index").toInt(); }

// Menu texts mark mnemonics with "&": a caption's own "&" is doubled.
QString MenuText(const std::string& caption) { return Q(caption).replace("&", "&&"); }

QAction* MakeElement(QMenu* menu, int index, const std::string& caption) {
  auto* element = Make<QAction>(menu, kElementName, MenuText(caption));
  element->setProperty("index", index);
  return element;
}

// Loads element `index` in index order among the menu's elements.
void LoadElement(QMenu* menu, int index, const std::string& caption, bool enabled = true) {
  QAction* element = MakeElement(menu, index, caption);
  element->setEnabled(enabled);
  QAction* before = nullptr;
  for (QAction* action : menu->actions()) {
    if (IsElement(action) && IndexOf(action) > index) {
      before = action;
      break;
    }
  }
  menu->insertAction(before, element);
}

void UnloadElement(QMenu* menu, int index) {
  if (QAction* element = WindowArrayElement(menu, index)) {
    menu->removeAction(element);
    element->deleteLater();
  }
}

}  // namespace

std::string WinMenuWindow::Caption() { return Form()->windowTitle().toStdString(); }

bool WinMenuWindow::IsShown() {
  QWidget* form = Form();
  QMdiSubWindow* sub = SubWindowOf(form);
  return !form->isHidden() && (!sub || !sub->isHidden());
}

void WinMenuWindow::BringToFront() {
  QWidget* form = Form();
  if (QMdiSubWindow* sub = SubWindowOf(form)) {
    if (QMdiArea* area = sub->mdiArea()) area->setActiveSubWindow(sub);
    sub->raise();
    return;
  }
  form->raise();
  form->activateWindow();
}

void WinMenuWindow::ShowForm() {
  QWidget* form = Form();
  if (QMdiSubWindow* sub = SubWindowOf(form)) sub->show();
  form->show();
}

void WinMenuWindow::Unload() {
  QWidget* form = Form();
  if (QMdiSubWindow* sub = SubWindowOf(form)) sub->deleteLater();
  else form->deleteLater();
}

QAction* AddWindowArray(QMenu* windowsMenu) {
  windowsMenu->addSeparator();
  QAction* element = MakeElement(windowsMenu, 0, "MainWindow");
  windowsMenu->addAction(element);
  return element;
}

std::vector<QAction*> WindowArray(QMenu* windowsMenu) {
  std::vector<QAction*> elements;
  for (QAction* action : windowsMenu->actions())
    if (IsElement(action)) elements.push_back(action);
  return elements;
}

QAction* WindowArrayElement(QMenu* windowsMenu, int index) {
  for (QAction* action : windowsMenu->actions())
    if (IsElement(action) && IndexOf(action) == index) return action;
  return nullptr;
}

std::string ElementCaption(const QAction* element) { return element->text().replace("&&", "&").toStdString(); }

bool WinMenu::KeyExists(const std::string& caption) const { return keys_.count(vb::Upper(caption)) > 0; }

int WinMenu::FreeSlot() const {
  for (int s = 0; s < kSlots; ++s)
    if (!slots_[s].Used()) return s;
  return -1;
}

int WinMenu::SlotOf(const std::string& caption) const {
  auto found = keys_.find(vb::Upper(caption));
  if (found == keys_.end()) vb::Raise(vb::kErrInvalidCall);
  return found->second;
}

int16_t WinMenu::MenuIndexOf(const std::string& caption) const {
  auto found = keys_.find(vb::Upper(caption));
  return found == keys_.end() ? int16_t{-1} : slots_[found->second].index;
}

void WinMenu::AddWindow(WinMenuWindow* window, const std::string& caption) {
  // Every check before the first menu changes.
  if (!window || caption.empty()) vb::Raise(vb::kErrInvalidCall);
  if (KeyExists(caption)) vb::Raise(vb::kErrDuplicateKey);
  const int slot = FreeSlot();
  if (slot < 0) vb::Raise(vb::kErrSubscript);
  if (counter_ == INT16_MAX) vb::Raise(vb::kErrOverflow);

  const int16_t n = ++counter_;
  if (n > 0) {
    for (const WindowSlot& s : slots_)
      if (s.Live()) LoadElement(s.window->WindowsMenu(), n, caption);
  }
  slots_[slot] = {caption, n, window, window->Form()};
  keys_[vb::Upper(caption)] = slot;
  if (n == 0) return;  // its menu holds element 0 already

  // The new window's menu lists every registered window, its own greyed.
  QMenu* menu = window->WindowsMenu();
  for (int s = 1; s < kSlots; ++s) {
    if (!slots_[s].Used()) continue;
    LoadElement(menu, slots_[s].index, slots_[s].caption, s != slot);
  }
}

void WinMenu::DelWindow(const std::string& caption) {
  const int slot = SlotOf(caption);
  const int16_t index = slots_[slot].index;
  for (int s = 0; s < kSlots; ++s) {
    if (!slots_[s].Live()) continue;
    if (s == slot) slots_[s].window->Unload();
    else if (index > 0) UnloadElement(slots_[s].window->WindowsMenu(), index);
  }
  slots_[slot] = WindowSlot{};
  keys_.erase(vb::Upper(caption));
}

void WinMenu::OnClick(WinMenuWindow* window, int index) {
  QAction* element = WindowArrayElement(window->WindowsMenu(), index);
  if (!element) vb::Raise(vb::kErrSubscript);
  const std::string caption = ElementCaption(element);
  if (caption == window->Caption()) return;
  const WindowSlot& target = slots_[SlotOf(caption)];
  if (!target.Live()) return;
  if (target.window->IsShown()) target.window->BringToFront();
  else target.window->ShowForm();
}

WinMenu& WindowMenu() {
  Program& program = TheProgram();
  if (!program.wMenu) program.wMenu = std::make_shared<WinMenu>();
  return *program.wMenu;
}

}  // namespace ferrydesk
