// The alias window's menus and toolbar against their tables, the exact key
// comparison, the help pages, and opening windows in an MDI area with the
// Windows menus kept in step.

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include "alias_window_support.h"
#include "ferrydesk/foundation/win_menu.h"

namespace ferrydesk {
namespace {

using testing::AliasWindowTest;
using testing::Texts;

// Compares the alias window's menus and toolbar with literal tables, then tries the commands, help
// pages and window lists behind them. The expected menu rows are turned into the same tuples that
// Items reads from the live menus, so a change of order, caption or visibility fails the test. The
// menu and toolbar tests use a window of its own made by the fixture's Open. The last tests call
// OpenAliasWindow on an MDI area, where the shared WindowMenu keeps every window's Windows menu in
// step.
struct MenuRow {
  const char* name;
  const char* caption;
  bool visible;
};

// Every item of a menu in order, separators as "-".
std::vector<std::tuple<std::string, std::string, bool>> Items(QMenu* menu) {
  // A QAction's visible flag can be read without opening the menu, so hidden items are listed too,
  // with false.
  std::vector<std::tuple<std::string, std::string, bool>> rows;
  for (QAction* action : menu->actions())
    rows.emplace_back(action->objectName().toStdString(), action->isSeparator() ? "-" : action->text().toStdString(),
                      action->isVisible());
  return rows;
}

TEST_F(AliasWindowTest, MenusHoldTheirItemsInOrder) {
  AddItemsAlias();
  FormSubMain& window = Open("lite");
  // Captions are compared to the letter, including the blank that ends "Struct View ". mnuSwitch
  // occurs twice: as an item of mnuAction, and as a menu with items of its own. Hidden items are
  // part of the table, so removing one fails just as showing one does.
  const std::pair<const char*, std::vector<MenuRow>> menus[] = {
      {"mnuAction",
       {{"mnuDataType", "Data Type Supported", true},
        {"mnuTypeHelp", "Data Type Definition", false},
        {"mnuTable", "Table Structure", false},
        {"mnuProcInfo", "Procedure Params", false},
        {"mnuSpecInfoArray", "Database Property", true},
        {"sepDbInfo", "-", true},
        {"mnuRefresh", "Refresh", true},
        {"mnuSwitch", "Switch", true}}},
      {"mnuSwitch", {{"mnuSchemaV", "Struct View ", true}, {"mnuDataV", "Data View", true}}},
      {"mnuEdit", {{"mnuCut", "Cut", true}, {"mnuCopy", "Copy", true}, {"mnuPaste", "Paste", true}}},
      {"mnuQueryMenu",
       {{"mnuClear", "New Query", true},
        {"mnuExecute", "Execute Query", true},
        {"mnuFilter", "Filtering Result", true},
        {"mnuSort", "Sorting Result", true},
        {"mnuNextRes", "Next Result", true},
        {"mnuSaveRes", "Save Result", true},
        {"mnuSaveQuery", "Save Query", true},
        {"mnuLoadQuery", "Load Query", true}}},
      {"mnuWindows", {{"", "-", true}, {"WindowArray", "MainWindow", true}}},
      {"mnuHelp",
       {{"mnuIndexH", "Help Index", false},
        {"mnuGenH", "General Help", true},
        {"mnuSynH", "Quick Start Guide", true},
        {"mnuAbout", "About", true}}},
  };
  Texts bar;
  for (QAction* action : window.menuBar()->actions()) bar.push_back(action->text().toStdString());
  EXPECT_EQ(bar, (Texts{"DB Info", "Edit", "Query", "Windows", "Help"}));
  for (const auto& [menuName, rows] : menus) {
    SCOPED_TRACE(menuName);
    // findChild searches all levels, so the submenu mnuSwitch is found in the same way as the
    // menus on the bar.
    QMenu* menu = window.menuBar()->findChild<QMenu*>(menuName);
    ASSERT_NE(menu, nullptr);
    std::vector<std::tuple<std::string, std::string, bool>> expected;
    for (const MenuRow& row : rows) expected.emplace_back(row.name, row.caption, row.visible);
    EXPECT_EQ(Items(menu), expected);
  }
  // Items reports only visibility, so the disabled state of this hidden item is checked
  // separately.
  EXPECT_FALSE(window.MenuItem("mnuTypeHelp")->isEnabled());
}

TEST_F(AliasWindowTest, ToolbarKeysTipsAndTheSwitchDropDown) {
  AddItemsAlias();
  FormSubMain& window = Open("lite");
  // The order is that of the bar, and a separator is given an empty tip.
  const std::pair<const char*, const char*> buttons[] = {
      {"switch", "switch table/query pane"},
      {"dttype", "view data type supported "},
      {"dthelp", "view code/name mapping for data type  "},
      {"sep1", ""},
      {"cut", "cut to cliperboard"},
      {"copy", "copy to clipboard"},
      {"paste", "paste from clipboard"},
      {"sep2", ""},
      {"clear", "clear query text"},
      {"exe_qry", "execute query"},
      {"save_qry", "save query"},
      {"load_qry", "load query "},
      {"sep3", ""},
      {"next_res", "next result "},
      {"filterR", "filt result"},
      {"sortR", "sort result"},
      {"save_res", "save result"},
  };
  std::vector<std::pair<std::string, std::string>> shown;
  for (QAction* action : window.Toolbar1->actions()) {
    // The switch button was put on the bar as a widget, so its name and tip are read from its
    // default action instead. Ordinary actions also have a QToolButton on the bar, which is why
    // the cast alone is not enough and the pointer is compared.
    if (auto* widget = qobject_cast<QToolButton*>(window.Toolbar1->widgetForAction(action));
        widget && widget == window.switchButton)
      action = window.switchButton->defaultAction();
    shown.emplace_back(action->objectName().toStdString(),
                       action->isSeparator() ? std::string() : action->toolTip().toStdString());
  }
  std::vector<std::pair<std::string, std::string>> expected(std::begin(buttons), std::end(buttons));
  EXPECT_EQ(shown, expected);
  // In this mode a click on the button runs its default action, and only the arrow opens the menu.
  EXPECT_EQ(window.switchButton->popupMode(), QToolButton::MenuButtonPopup);
  Texts dropDown;
  for (QAction* item : window.switchButton->menu()->actions())
    dropDown.push_back(item->objectName().toStdString() + "=" + item->text().toStdString());
  EXPECT_EQ(dropDown, (Texts{"schemaV=Struct View", "dataV=Data View"}));
}

TEST_F(AliasWindowTest, ToolbarKeysCompareExactly) {
  AddItemsAlias();
  FormSubMain& window = Open("lite");
  // A statement that would leave a message in txtQResult if one of the keys below did run it.
  window.txtQuery->setPlainText("update items set price = 1");
  // The first three differ from "exe_qry" only in case or by a closing blank. None of the keys in
  // the list may run the query or raise a message.
  for (const char* key : {"Exe_Qry", "EXE_QRY", "exe_qry ", "switch", "Switch", "sep1", ""}) window.ButtonClick(key);
  // Each of the two calls has one key right and the other in the wrong case, so both have to match
  // exactly.
  window.ButtonMenuClick("Switch", "dataV");
  window.ButtonMenuClick("switch", "DataV");
  EXPECT_TRUE(window.txtQResult->toPlainText().isEmpty()) << "nothing ran";
  EXPECT_TRUE(desktop->Prompts().empty());
  // An exact key does act, which shows that the silence above came from the comparison and not
  // from a dead handler.
  window.ButtonClick("clear");
  EXPECT_TRUE(window.txtQuery->toPlainText().isEmpty());
}

TEST_F(AliasWindowTest, HelpPagesOpenBesideTheProgramOrSayWhatIsMissing) {
  AddItemsAlias();
  FormSubMain& window = Open("lite");
  // The pages are looked for beside the running program, which here is the test program.
  const std::filesystem::path folder = QCoreApplication::applicationDirPath().toStdString() + "/fdk_help";
  const std::filesystem::path general = folder / "GHelpIndex.html";
  // Pages shipped beside the program are left as they are.
  const bool shipped = std::filesystem::exists(general);
  // Counts the boxes expected so far. It is raised only at steps that must show one, so the later
  // check holds whether or not the first branch ran.
  size_t boxes = 0;
  if (!shipped) {
    window.MenuItem("mnuGenH")->trigger();
    ASSERT_EQ(desktop->Prompts().size(), ++boxes);
    // The message must name the full path of the missing page, and nothing may be opened.
    EXPECT_NE(desktop->Prompts().back().find(general.string()), std::string::npos) << desktop->Prompts().back();
    EXPECT_TRUE(desktop->urls.empty());
    std::filesystem::create_directories(folder);
    // The temporary stream is closed at the end of the statement, so the page is complete before
    // the next trigger.
    std::ofstream(general) << "<html></html>";
  }
  window.MenuItem("mnuGenH")->trigger();
  EXPECT_EQ(desktop->urls, Texts{general.string()});
  // From here on the desktop refuses to open the page, so the command must report the path
  // although the file exists.
  desktop->FailStarts();
  window.MenuItem("mnuGenH")->trigger();
  ASSERT_EQ(desktop->Prompts().size(), ++boxes);
  EXPECT_NE(desktop->Prompts().back().find(general.string()), std::string::npos);
  // Only a folder made by this test is removed.
  if (!shipped) std::filesystem::remove_all(folder);
}

// The main window as the Windows menus see it: registered first.
class MainStandIn : public QMainWindow, public WinMenuWindow {
 public:
  // The base QMainWindow is constructed before the members, so menuBar can be used in the
  // initializer.
  MainStandIn() : windows_(menuBar()->addMenu("Windows")) { AddWindowArray(windows_); }
  QWidget* Form() override { return this; }
  QMenu* WindowsMenu() override { return windows_; }

 private:
  // Owned by the menu bar that created it; this is only a pointer to it.
  QMenu* windows_;
};

TEST_F(AliasWindowTest, WindowsOpenInTheFrameAndLeaveTheWindowsMenuWhenClosed) {
  AddItemsAlias();
  AddLiteAlias({"create table t (a integer)"}, "other");
  QMainWindow frame;
  auto* area = new QMdiArea(&frame);
  frame.setCentralWidget(area);
  frame.resize(1000, 700);
  frame.show();
  MainStandIn main;
  WindowMenu().AddWindow(&main, "MainWindow");
  FormSubMain* lite = OpenAliasWindow(area, Alias("lite"));
  FormSubMain* other = OpenAliasWindow(area, Alias("other"));
  // Asking for "LITE" returns the window already open for "lite", so the area still has two
  // windows and not three.
  EXPECT_EQ(OpenAliasWindow(area, Alias("LITE")), lite) << "one window per alias";
  EXPECT_EQ(area->subWindowList().size(), 2);
  // Each window has a Windows menu of its own; this reads the entries of one of them in order.
  auto captions = [](FormSubMain* window) {
    Texts texts;
    for (QAction* element : WindowArray(window->WindowsMenu())) texts.push_back(ElementCaption(element));
    return texts;
  };
  // The captions are copied because the second window is destroyed below while its caption is
  // still needed.
  const std::string liteCaption = lite->Caption();
  const std::string otherCaption = other->Caption();
  // Only the beginning is compared, since the rest depends on where the test's database lies.
  EXPECT_EQ(liteCaption.rfind("lite: Database=", 0), 0u);
  EXPECT_EQ(captions(lite), (Texts{"MainWindow", liteCaption, otherCaption}));
  EXPECT_EQ(captions(other), (Texts{"MainWindow", liteCaption, otherCaption}));

  // A Windows menu entry brings its window to the front.
  for (QAction* element : WindowArray(other->WindowsMenu()))
    if (ElementCaption(element) == liteCaption) element->trigger();
  EXPECT_EQ(area->activeSubWindow()->widget(), lite);

  // The list is in order of creation by default, so index 1 is the window opened second. The
  // QPointer turns null once that window is destroyed.
  QPointer<QMdiSubWindow> otherSub = area->subWindowList()[1];
  otherSub->close();
  // Closing only posts the deletion; sending the deferred events carries it out now, before the
  // menus are checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(otherSub.isNull());
  EXPECT_EQ(captions(lite), (Texts{"MainWindow", liteCaption}));
  // -1 means that the caption is no longer registered.
  EXPECT_EQ(WindowMenu().MenuIndexOf(otherCaption), -1);
  // The alias opens again under the same caption.
  other = OpenAliasWindow(area, Alias("other"));
  EXPECT_EQ(captions(lite), (Texts{"MainWindow", liteCaption, otherCaption}));
  EXPECT_TRUE(desktop->Prompts().empty());
}

TEST_F(AliasWindowTest, AnAliasThatCannotOpenLeavesNoWindow) {
  // Registering does not open the database, so the missing folder is noticed only when the window
  // is opened.
  TheProgram().Man().AddDbAlias("gone", folder() + "no/such/file.db");
  QMainWindow frame;
  auto* area = new QMdiArea(&frame);
  frame.setCentralWidget(area);
  // The error reaches the caller, and no half-made subwindow may be left in the area.
  EXPECT_THROW(OpenAliasWindow(area, Alias("gone")), std::exception);
  EXPECT_TRUE(area->subWindowList().isEmpty());
}

}  // namespace
}  // namespace ferrydesk
