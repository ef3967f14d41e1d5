// The Window menu over small host windows, each with its own menu.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "ferrydesk/foundation/program.h"
#include "ferrydesk/foundation/win_menu.h"
#include "ferrydesk/testsupport/program_fixture.h"

namespace ferrydesk {
namespace {

using testing::ErrorNumberOf;

// Drives the Window menu manager with small windows that each own a menu listing the open windows.
// A click in a menu passes the entry's index to the manager, which brings the matching window to
// the front or shows it when hidden. A window's menu gets its first entry on construction, before
// the window is registered, and registering adds the window to every listed menu. Removing a
// window unloads it by a deferred delete, so the tests flush those events before they look at the
// result.
class Host : public QWidget, public WinMenuWindow {
 public:
  Host(WinMenu& manager, const std::string& caption, QWidget* desk) : QWidget(desk), manager_(manager) {
    setWindowTitle(QString::fromStdString(caption));
    AddWindowArray(&menu_);
    // The window's WindowArray_Click.
    QObject::connect(&menu_, &QMenu::triggered, this, [this](QAction* action) {
      if (action->objectName() == "WindowArray") manager_.OnClick(this, action->property("index").toInt());
    });
    show();
  }
  QWidget* Form() override { return this; }
  QMenu* WindowsMenu() override { return &menu_; }
  void BringToFront() override {
    // Counts the call and still runs the inherited version, so the window is really raised.
    ++broughtToFront;
    WinMenuWindow::BringToFront();
  }

  // "caption" or "(caption)" for a greyed entry, with its index.
  std::vector<std::string> Entries() {
    std::vector<std::string> entries;
    // Reads the entries from the menu itself, so the tests compare what a user would see.
    for (QAction* element : WindowArray(&menu_)) {
      std::string caption = ElementCaption(element);
      if (!element->isEnabled()) caption = "(" + caption + ")";
      entries.push_back(caption + " " + std::to_string(element->property("index").toInt()));
    }
    return entries;
  }

  int broughtToFront = 0;

 private:
  WinMenu& manager_;
  QMenu menu_;
};

using Entries = std::vector<std::string>;

struct Desk {
  // Declared before the root widget so that it is destroyed after it: the windows hold a reference
  // to this manager.
  WinMenu menu;
  QWidget root;  // owns the windows
  // These pointers turn null when a window is deleted, which lets All() skip unloaded windows.
  std::vector<QPointer<Host>> hosts;
  Desk() { root.show(); }
  // Makes a window without registering it, for the calls that the manager is expected to refuse.
  Host* Make(const std::string& caption) {
    auto* host = new Host(menu, caption, &root);
    hosts.emplace_back(host);
    return host;
  }
  Host* Open(const std::string& caption) {
    Host* host = Make(caption);
    menu.AddWindow(host, caption);
    return host;
  }
  // Every open window's entries.
  std::vector<Entries> All() {
    std::vector<Entries> all;
    for (auto& host : hosts)
      if (host) all.push_back(host->Entries());
    return all;
  }
};

// Without a running event loop, deferred deletes stay queued; this carries them out at once.
void FlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

TEST(WinMenu, EveryMenuListsEveryWindowItsOwnGreyed) {
  Desk desk;
  Host* main = desk.Open("MainWindow");
  Host* a = desk.Open("a");
  Host* b = desk.Open("b");
  // The main window's own entry is not greyed, unlike those of the other windows.
  EXPECT_EQ(main->Entries(), (Entries{"MainWindow 0", "a 1", "b 2"}));
  EXPECT_EQ(a->Entries(), (Entries{"MainWindow 0", "(a) 1", "b 2"}));
  EXPECT_EQ(b->Entries(), (Entries{"MainWindow 0", "a 1", "(b) 2"}));
}

TEST(WinMenu, RemovedIndexesAreNotReused) {
  Desk desk;
  Host* main = desk.Open("MainWindow");
  QPointer<Host> a = desk.Open("a");
  Host* b = desk.Open("b");
  // The window was added as "a", so names are matched without regard to letter case.
  desk.menu.DelWindow("A");
  FlushDeletes();
  EXPECT_TRUE(a.isNull());  // unloaded
  Host* c = desk.Open("c");
  // Index 1 is free again, but the new window gets 3, so an index never points to a different
  // window than before.
  EXPECT_EQ(desk.menu.MenuIndexOf("c"), 3);
  EXPECT_EQ(main->Entries(), (Entries{"MainWindow 0", "b 2", "c 3"}));
  EXPECT_EQ(b->Entries(), (Entries{"MainWindow 0", "(b) 2", "c 3"}));
  EXPECT_EQ(c->Entries(), (Entries{"MainWindow 0", "b 2", "(c) 3"}));
}

TEST(WinMenu, ClicksBringToFrontOrShow) {
  Desk desk;
  Host* main = desk.Open("MainWindow");
  Host* a = desk.Open("a");
  Host* b = desk.Open("b");
  WindowArrayElement(a->WindowsMenu(), 1)->trigger();  // its own entry
  EXPECT_EQ(a->broughtToFront, 0);
  EXPECT_TRUE(a->isVisible());

  WindowArrayElement(main->WindowsMenu(), 2)->trigger();
  EXPECT_EQ(b->broughtToFront, 1);

  // A hidden window is only shown; its count of being brought to the front stays at 1.
  b->hide();
  WindowArrayElement(a->WindowsMenu(), 2)->trigger();
  EXPECT_TRUE(b->isVisible());
  EXPECT_EQ(b->broughtToFront, 1);

  WindowArrayElement(b->WindowsMenu(), 0)->trigger();
  EXPECT_EQ(main->broughtToFront, 1);
}

TEST(WinMenu, RefusedCallsChangeNoMenu) {
  Desk desk;
  Host* main = desk.Open("MainWindow");
  desk.Open("a");
  desk.Open("b");

  // Taken before the refused calls and compared afterwards, to show that a failed call leaves no
  // half-made entries.
  const std::vector<Entries> before = desk.All();
  Host* duplicate = desk.Make("B");
  // Error 457 is the duplicate key error: "B" collides with "b".
  EXPECT_EQ(ErrorNumberOf([&] { desk.menu.AddWindow(duplicate, "B"); }), 457);
  EXPECT_EQ(ErrorNumberOf([&] { desk.menu.DelWindow("nobody"); }), 5);
  // An entry whose caption belongs to no registered window. Clicking it raises 5, while index 7,
  // which has no entry at all, raises 9.
  QAction* stray = main->WindowsMenu()->addAction("ghost");
  stray->setObjectName("WindowArray");
  stray->setProperty("index", 9);
  EXPECT_EQ(ErrorNumberOf([&] { desk.menu.OnClick(main, 9); }), 5);
  EXPECT_EQ(ErrorNumberOf([&] { desk.menu.OnClick(main, 7); }), 9);
  main->WindowsMenu()->removeAction(stray);
  // The refused window keeps just the entry it was constructed with.
  EXPECT_EQ(duplicate->Entries(), (Entries{"MainWindow 0"}));
  duplicate->deleteLater();
  FlushDeletes();
  EXPECT_EQ(desk.All(), before);

  // Three windows are open already, so this fills the remaining slots up to "w20".
  for (int i = 3; i < WinMenu::kSlots; ++i) desk.Open("w" + std::to_string(i));
  Host* extra = desk.Make("w21");
  const std::vector<Entries> full = desk.All();
  ASSERT_EQ(full.front().size(), 21u);
  EXPECT_EQ(ErrorNumberOf([&] { desk.menu.AddWindow(extra, "w21"); }), 9);
  EXPECT_EQ(desk.All(), full);
  EXPECT_EQ(desk.menu.MenuIndexOf("w21"), -1);

  // The counter did not move: the next window after a removal gets 21.
  desk.menu.DelWindow("w20");
  FlushDeletes();
  // The freed slot can be used although the index of 21 lies beyond the last slot number, so slots
  // and indexes are separate counts.
  desk.menu.AddWindow(extra, "w21");
  EXPECT_EQ(desk.menu.MenuIndexOf("w21"), 21);
  EXPECT_EQ(main->Entries().back(), "w21 21");
}

TEST(WinMenu, BringsAnMdiWindowToTheFrontOrShowsIt) {
  WinMenu menu;
  QMdiArea area;
  area.resize(600, 400);
  area.show();
  // Made without a parent, because addSubWindow puts the window inside a subwindow that then owns
  // it.
  auto* main = new Host(menu, "MainWindow", nullptr);
  auto* alias = new Host(menu, "lite", nullptr);
  QMdiSubWindow* mainSub = area.addSubWindow(main);
  QMdiSubWindow* aliasSub = area.addSubWindow(alias);
  mainSub->show();
  aliasSub->show();
  menu.AddWindow(main, "MainWindow");
  menu.AddWindow(alias, "lite");
  // Starts from a known active window, so that the switch after the click can be seen.
  area.setActiveSubWindow(mainSub);
  ASSERT_EQ(area.activeSubWindow(), mainSub);

  WindowArrayElement(main->WindowsMenu(), 1)->trigger();
  EXPECT_EQ(area.activeSubWindow(), aliasSub);
  WindowArrayElement(alias->WindowsMenu(), 0)->trigger();
  EXPECT_EQ(area.activeSubWindow(), mainSub);

  // Hides the frame and not the window itself; IsShown has to follow the frame.
  aliasSub->hide();
  EXPECT_FALSE(alias->IsShown());
  WindowArrayElement(main->WindowsMenu(), 1)->trigger();
  EXPECT_TRUE(aliasSub->isVisible());
  EXPECT_TRUE(alias->IsShown());

  // Watches the frame, which would otherwise stay behind empty if only the inner window were
  // deleted.
  QPointer<QMdiSubWindow> gone = aliasSub;
  menu.DelWindow("lite");  // unloads the subwindow with the window
  FlushDeletes();
  EXPECT_TRUE(gone.isNull());
  EXPECT_EQ(main->Entries(), (Entries{"MainWindow 0"}));
}

TEST(WinMenu, TheProgramsManagerIsMadeOnFirstUse) {
  // Clears what earlier tests may have left, so the first call of WindowMenu has to make the
  // manager.
  ResetProgram();
  EXPECT_FALSE(TheProgram().wMenu);
  WinMenu& manager = WindowMenu();
  EXPECT_EQ(&manager, TheProgram().wMenu.get());
  EXPECT_EQ(&WindowMenu(), &manager);
}

}  // namespace
}  // namespace ferrydesk
