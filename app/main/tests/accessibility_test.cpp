// The windows as a screen reader meets them: the toolbars' and the menu
// bar's names and states read through Qt's accessibility interface,
// offscreen on a started program.

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QMdiArea>
#include <QMenuBar>
#include <QToolBar>

#include "ferrydesk/main/form_main.h"
#include "ferrydesk/querywindow/form_sub_main.h"
#include "main_window_fixture.h"

namespace ferrydesk {
namespace {

bool IsButton(QAccessible::Role role) {
  return role == QAccessible::Button || role == QAccessible::ButtonMenu || role == QAccessible::ButtonDropDown;
}

// The names of a toolbar's buttons on screen, as its accessible children
// give them.
std::multiset<std::string> ButtonNames(QToolBar* toolbar) {
  std::multiset<std::string> names;
  QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(toolbar);
  for (int i = 0; bar && i < bar->childCount(); ++i) {
    QAccessibleInterface* child = bar->child(i);
    if (child && IsButton(child->role()) && !child->state().invisible)
      names.insert(child->text(QAccessible::Name).toStdString());
  }
  return names;
}

// The tips of a toolbar's buttons as a person reads them: without the
// blanks and the "..." at their end.
std::set<std::string> Tips(QToolBar* toolbar) {
  std::set<std::string> tips;
  for (QAction* action : toolbar->findChildren<QAction*>(Qt::FindDirectChildrenOnly)) {
    QString tip = action->toolTip().trimmed();
    if (tip.endsWith("...")) tip = tip.chopped(3).trimmed();
    if (!action->isSeparator() && !tip.isEmpty()) tips.insert(tip.toStdString());
  }
  return tips;
}

// A menu bar's items as a screen reader reads them.
struct BarItem {
  std::string name;
  bool showing;
};
std::vector<BarItem> MenuBarItems(QMenuBar* bar) {
  std::vector<BarItem> items;
  QAccessibleInterface* node = QAccessible::queryAccessibleInterface(bar);
  for (int i = 0; node && i < node->childCount(); ++i) {
    QAccessibleInterface* item = node->child(i);
    if (item && item->role() == QAccessible::MenuItem)
      items.push_back({item->text(QAccessible::Name).toStdString(), !item->state().invisible});
  }
  return items;
}

class Accessibility : public testing::MainWindowFixture {
 protected:
  // Every reachable widget's accessible node, so the child windows' hidden
  // menu bars are walked as a screen reader walks them, before the frame's.
  static void WalkAll(QAccessibleInterface* node, int depth = 0) {
    if (!node || depth > 40) return;
    for (int i = 0; i < node->childCount(); ++i) WalkAll(node->child(i), depth + 1);
  }
  void ExpectShowingMenus(const std::vector<std::string>& names) {
    WalkAll(QAccessible::queryAccessibleInterface(main().menuBar()));
    WalkAll(QAccessible::queryAccessibleInterface(frame.get()));
    std::vector<std::string> shown;
    for (const BarItem& item : MenuBarItems(frame->menuBar())) {
      EXPECT_TRUE(item.showing) << item.name;
      shown.push_back(item.name);
    }
    EXPECT_EQ(shown, names);
  }
};

TEST_F(Accessibility, ToolbarButtonsAreNamedByTheirTips) {
  ASSERT_TRUE(Start());
  QApplication::processEvents();
  const std::multiset<std::string> names = ButtonNames(main().Toolbar1);
  ASSERT_EQ(names.size(), 23u);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), Tips(main().Toolbar1));
  EXPECT_TRUE(names.count("execute query"));
  EXPECT_TRUE(names.count("load query"));
  EXPECT_FALSE(names.count("exeQ"));
}

TEST_F(Accessibility, TheMenuBarShowsTheActiveWindowsMenus) {
  ASSERT_TRUE(Start());
  QApplication::processEvents();
  ExpectShowingMenus({"Management", "Edit", "Data Service", "Query", "Job", "Windows", "Help"});

  // An alias window in front brings its menus; the main window's come back.
  TheProgram().Man().AddDbAlias("lab", LabPath());
  auto* window = qobject_cast<FormSubMain*>(main().OpenAlias("lab"));
  ASSERT_NE(window, nullptr);
  QApplication::processEvents();
  WalkAll(QAccessible::queryAccessibleInterface(window->menuBar()));
  ExpectShowingMenus({"DB Info", "Edit", "Query", "Windows", "Help"});
  const std::multiset<std::string> names = ButtonNames(window->Toolbar1);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), Tips(window->Toolbar1));

  frame->MdiArea()->setActiveSubWindow(frame->MdiArea()->subWindowList().front());
  QApplication::processEvents();
  ExpectShowingMenus({"Management", "Edit", "Data Service", "Query", "Job", "Windows", "Help"});
}

}  // namespace
}  // namespace ferrydesk
