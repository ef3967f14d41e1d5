// The alias window: its controls, menus and toolbar, the load step, the
// result routines, the status texts of the two views and the view switch.

#include "ferrydesk/querywindow/form_sub_main.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include "ado/connection.h"
#include "ado/recordset.h"
#include "fdk/foundation/db_alias.h"
#include "fdk/foundation/key_catalog.h"
#include "ferrydesk/foundation/clipboard.h"
#include "ferrydesk/foundation/common.h"
#include "ferrydesk/foundation/control_geometry.h"
#include "ferrydesk/foundation/data_grid.h"
#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/foundation/form_building.h"
#include "ferrydesk/foundation/main_services.h"
#include "ferrydesk/foundation/paned_window.h"
#include "ferrydesk/foundation/program.h"
#include "ferrydesk/foundation/rendering.h"
#include "ferrydesk/foundation/small_dialogs.h"
#include "ferrydesk/foundation/stretchable.h"
#include "ferrydesk/foundation/twips.h"
#include "ferrydesk/foundation/twips_rect.h"
#include "ferrydesk/querywindow/db_specific_info.h"
#include "ferrydesk/querywindow/tool_dialogs.h"
#include "vb/errors.h"
#include "vb/text.h"

namespace ferrydesk {

namespace {

using Line = MenuLineKind;

// The menu bar, top to bottom; a Sub line opens a menu that its End closes.
const MenuLine kMenus[] = {
    {Line::Sub, "mnuAction", "DB Info"},
    {Line::Item, "mnuDataType", "Data Type Supported"},
    {Line::Hidden, "mnuTypeHelp", "Data Type Definition"},
    {Line::Hidden, "mnuTable", "Table Structure"},
    {Line::Hidden, "mnuProcInfo", "Procedure Params"},
    {Line::Item, "mnuSpecInfoArray", "Database Property"},
    {Line::Separator, "sepDbInfo", ""},
    {Line::Item, "mnuRefresh", "Refresh"},
    {Line::Sub, "mnuSwitch", "Switch"},
    {Line::Item, "mnuSchemaV", "Struct View "},
    {Line::Item, "mnuDataV", "Data View"},
    {Line::End, "", ""},
    {Line::End, "", ""},
    {Line::Sub, "mnuEdit", "Edit"},
    {Line::Item, "mnuCut", "Cut"},
    {Line::Item, "mnuCopy", "Copy"},
    {Line::Item, "mnuPaste", "Paste"},
    {Line::End, "", ""},
    {Line::Sub, "mnuQueryMenu", "Query"},
    {Line::Item, "mnuClear", "New Query"},
    {Line::Item, "mnuExecute", "Execute Query"},
    {Line::Item, "mnuFilter", "Filtering Result"},
    {Line::Item, "mnuSort", "Sorting Result"},
    {Line::Item, "mnuNextRes", "Next Result"},
    {Line::Item, "mnuSaveRes", "Save Result"},
    {Line::Item, "mnuSaveQuery", "Save Query"},
    {Line::Item, "mnuLoadQuery", "Load Query"},
    {Line::End, "", ""},
    {Line::Sub, "mnuWindows", "Windows"},
    {Line::End, "", ""},
    {Line::Sub, "mnuHelp", "Help"},
    {Line::Hidden, "mnuIndexH", "Help Index"},
    {Line::Item, "mnuGenH", "General Help"},
    {Line::Item, "mnuSynH", "Quick Start Guide"},
    {Line::Item, "mnuAbout", "About"},
    {Line::End, "", ""},
};

// One toolbar entry. The key names the button to ButtonClick, and the theme icon is tried before
// the fallback.
struct ToolLine {
  const char* key;
  const char* tip;  // "" for a separator
  // Kept on the action as its "ImageKey" property; the icon itself comes from the two fields
  // below.
  const char* image;
  const char* theme;
  QStyle::StandardPixmap fallback;
};

// The order here is the order on the toolbar. A key must also stand in ButtonClick, or be
// "switch", for a click to have an effect.
const ToolLine kToolbar[] = {
    {"switch", "switch table/query pane", "switch", "view-list-details", QStyle::SP_FileDialogDetailedView},
    {"dttype", "view data type supported ", "supportTP", "dialog-information", QStyle::SP_FileDialogInfoView},
    {"dthelp", "view code/name mapping for data type  ", "helpTP", "help-contents", QStyle::SP_DialogHelpButton},
    {"sep1", "", "", "", QStyle::SP_CustomBase},
    {"cut", "cut to cliperboard", "cut", "edit-cut", QStyle::SP_DialogDiscardButton},
    {"copy", "copy to clipboard", "copy", "edit-copy", QStyle::SP_FileDialogListView},
    {"paste", "paste from clipboard", "paste", "edit-paste", QStyle::SP_DialogApplyButton},
    {"sep2", "", "", "", QStyle::SP_CustomBase},
    {"clear", "clear query text", "clear", "edit-clear", QStyle::SP_DialogResetButton},
    {"exe_qry", "execute query", "exeQ", "media-playback-start", QStyle::SP_MediaPlay},
    {"save_qry", "save query", "saveQ", "document-save", QStyle::SP_DialogSaveButton},
    {"load_qry", "load query ", "loadQ", "document-open", QStyle::SP_DialogOpenButton},
    {"sep3", "", "", "", QStyle::SP_CustomBase},
    {"next_res", "next result ", "nextR", "go-next", QStyle::SP_ArrowForward},
    {"filterR", "filt result", "filter", "view-filter", QStyle::SP_FileDialogContentsView},
    {"sortR", "sort result", "sort", "view-sort-ascending", QStyle::SP_ArrowDown},
    {"save_res", "save result", "saveR", "document-save-as", QStyle::SP_DriveFDIcon},
};

}  // namespace

// BuildMenus and BuildToolbar fill the maps behind MenuItem, ToolButton and SwitchItem, so they
// must run before anything that changes the view switch. The load step is not called here:
// GenDBOTree runs it once the connection is known.
FormSubMain::FormSubMain(QWidget* parent) : QMainWindow(parent) {
  setObjectName("FormSubMain");
  setWindowTitle("SubWindow");
  BuildMenus();
  BuildToolbar();
  BuildStatusBar();
  BuildLayout();
  // The design client area, 11670 x 7230 twips, with toolbar and status bar.
  resize(TwipsToPixels(11670), TwipsToPixels(7230) + 60);
}

// The window's references go; the connection is the library's and stays.
FormSubMain::~FormSubMain() {
  conn_.reset();
  dbAlias_.reset();
  specInfoList_.clear();
}

// Builds the menu bar from kMenus, indexes its actions by object name and wires them up. MenuItem
// gives null for an unknown name and the results are used unchecked here, so a name removed from
// kMenus must go from this method as well.
void FormSubMain::BuildMenus() {
  BuildMenuBar(menuBar(), kMenus);
  // The index must be filled before the first MenuItem call below. Actions without a name, which
  // no lookup could reach, are left out.
  for (QAction* action : menuBar()->findChildren<QAction*>())
    if (!action->objectName().isEmpty()) menuItems_[action->objectName().toStdString()] = action;
  mnuWindows = menuBar()->findChild<QMenu*>("mnuWindows");
  AddWindowArray(mnuWindows);
  QAction* property = MenuItem("mnuSpecInfoArray");
  // The index is what the menu's handler below passes to SpecInfoClick; this first property item
  // is number 0.
  property->setProperty("index", 0);
  specInfoItems_.push_back(property);
  mnuSpecInfo_ = menuBar()->findChild<QMenu*>("mnuAction");
  sepDbInfo_ = MenuItem("sepDbInfo");
  MenuItem("mnuTypeHelp")->setEnabled(false);

  // Commands that are plain members without parameters; the checked flag that triggered carries is
  // dropped by the connection.
  const std::pair<const char*, void (FormSubMain::*)()> plain[] = {
      {"mnuRefresh", &FormSubMain::RefreshTree}, {"mnuSchemaV", &FormSubMain::ShowStructView},
      {"mnuDataV", &FormSubMain::ShowDataView},  {"mnuCopy", &FormSubMain::CopyToClipboard},
      {"mnuClear", &FormSubMain::NewQuery},      {"mnuNextRes", &FormSubMain::ShowNextResult},
  };
  for (const auto& [name, member] : plain) connect(MenuItem(name), &QAction::triggered, this, member);
  const std::pair<const char*, void (*)(FormSubMain&)> tools[] = {
      {"mnuDataType", &ShowDataTypes}, {"mnuTypeHelp", &ShowTypeHelp}, {"mnuFilter", &FilterResult},
      {"mnuSort", &SortResult},        {"mnuSaveRes", &SaveResult},
  };
  // The init-capture gives each lambda its own copy of the function pointer; before C++20 a
  // structured binding cannot be captured by its plain name.
  for (const auto& [name, tool] : tools)
    connect(MenuItem(name), &QAction::triggered, this, [this, tool = tool] { tool(*this); });
  connect(MenuItem("mnuTable"), &QAction::triggered, this,
          [] { MsgBox("To view structure of a table , double click\r\nits name in the database object tree panel."); });
  connect(MenuItem("mnuProcInfo"), &QAction::triggered, this, [] {
    MsgBox(
        "To view parameters of a stored procedure, double click\r\nprocedure name in the database object tree panel.");
  });
  // The same call with two empty arguments as the "exe_qry" toolbar button makes, so the menu and
  // the toolbar must change together.
  connect(MenuItem("mnuExecute"), &QAction::triggered, this, [this] { RunQuery({}, {}); });
  connect(MenuItem("mnuCut"), &QAction::triggered, this, [this] { CutActiveControl(this); });
  connect(MenuItem("mnuPaste"), &QAction::triggered, this, [this] { PasteToActiveControl(this); });
  connect(MenuItem("mnuSaveQuery"), &QAction::triggered, this, [this] {
    // Without main services the command does nothing, as with loading a query and the About box
    // below.
    if (MainServices* main = TheMainServices()) main->doSaveQuery(txtQuery);
  });
  connect(MenuItem("mnuLoadQuery"), &QAction::triggered, this, [this] {
    if (MainServices* main = TheMainServices()) main->doLoadQuery(txtQuery);
  });
  connect(MenuItem("mnuGenH"), &QAction::triggered, this, [] { OpenHelpPage("fdk_help/GHelpIndex.html"); });
  connect(MenuItem("mnuSynH"), &QAction::triggered, this, [] { OpenHelpPage("fdk_help/QStartIndex.html"); });
  connect(MenuItem("mnuAbout"), &QAction::triggered, this, [this] {
    if (MainServices* main = TheMainServices()) main->ShowAbout(this);
  });
  QMenu* edit = menuBar()->findChild<QMenu*>("mnuEdit");
  // The three edit items are brought up to date each time the menu is about to open, so no other
  // code has to track the focus or the clipboard for them.
  connect(edit, &QMenu::aboutToShow, this,
          [this] { UpdateEditMenu(MenuItem("mnuCut"), MenuItem("mnuCopy"), MenuItem("mnuPaste"), this); });
  // One handler serves the whole menu, so property items added later need only the right object
  // name and an index, not a connection of their own.
  connect(mnuSpecInfo_, &QMenu::triggered, this, [this](QAction* action) {
    if (action->objectName() == "mnuSpecInfoArray") SpecInfoClick(action->property("index").toInt());
  });
  connect(mnuWindows, &QMenu::triggered, this, [this](QAction* element) {
    const QVariant index = element->property("index");
    // An entry without an index property is no element of the window list and is passed over.
    if (!index.isValid()) return;
    // Qt does not support exceptions that leave a slot, so a failure has to end here, in a message
    // box.
    try {
      WindowMenu().OnClick(this, index.toInt());
    } catch (const std::exception& e) {
      MsgBox(e.what());
    }
  });
}

// Turns each kToolbar line into a separator or an action. The actions are stored by key in
// toolButtons_, and all of them report to ButtonClick.
void FormSubMain::BuildToolbar() {
  Toolbar1 = Make<QToolBar>(this, "Toolbar1");
  Toolbar1->setMovable(false);
  Toolbar1->setIconSize(QSize(20, 20));
  addToolBar(Qt::TopToolBarArea, Toolbar1);
  for (const ToolLine& line : kToolbar) {
    // The empty tip alone marks a separator, so a real button must have a tip.
    if (!*line.tip) {
      Toolbar1->addSeparator()->setObjectName(line.key);
      continue;
    }
    auto* action = Make<QAction>(Toolbar1, line.key);
    // The tip is also the button's text, which screen readers announce.
    action->setText(line.tip);
    action->setToolTip(line.tip);
    action->setProperty("ImageKey", line.image);
    // The standard pixmap is used only when the current icon theme has no icon of that name.
    action->setIcon(QIcon::fromTheme(line.theme, style()->standardIcon(line.fallback)));
    toolButtons_[line.key] = action;
    // The lambda holds its own copy of the key, since the click comes long after this loop.
    const std::string key = line.key;
    connect(action, &QAction::triggered, this, [this, key] { ButtonClick(key); });
    // Other actions go straight onto the toolbar; the switch needs a tool button of its own to
    // carry a drop-down menu.
    if (key != "switch") {
      Toolbar1->addAction(action);
      continue;
    }
    // The switch acts through its drop-down items only.
    switchButton = Make<QToolButton>(Toolbar1, "switchButton");
    // The button follows its default action, so EnableSwitch can grey it through the action alone.
    switchButton->setDefaultAction(action);
    // The button's main part still triggers the action, but ButtonClick has no entry for "switch",
    // so only the arrow's menu changes the view.
    switchButton->setPopupMode(QToolButton::MenuButtonPopup);
    switchButton->setAccessibleName("switch table/query pane");
    auto* menu = new QMenu(switchButton);
    // These keys are the ones ButtonMenuClick compares and SwitchItem looks up; change them in all
    // three places.
    for (const auto& [itemKey, text] : {std::pair{"schemaV", "Struct View"}, std::pair{"dataV", "Data View"}}) {
      QAction* item = menu->addAction(text);
      item->setObjectName(itemKey);
      switchItems_[itemKey] = item;
      const std::string k = itemKey;
      connect(item, &QAction::triggered, this, [this, k] { ButtonMenuClick("switch", k); });
    }
    switchButton->setMenu(menu);
    Toolbar1->addWidget(switchButton);
  }
}

void FormSubMain::BuildStatusBar() {
  StatusBar1 = Make<QStatusBar>(this, "StatusBar1");
  StatusBar1->setSizeGripEnabled(false);
  setStatusBar(StatusBar1);
  // The keys are also used by SaveStatusTexts and RestoreStatusTexts, and by the calls of
  // SetPanel.
  const std::pair<const char*, const char*> panels[] = {
      {"general", ""}, {"ResCount", "Result Count:"}, {"RowCount", "Record Count:"}};
  for (const auto& [key, text] : panels) {
    auto* panel = Make<QLabel>(StatusBar1, key, text);
    panel->setToolTip(text);
    // The "general" panel starts without text, so its key serves as the accessible name.
    panel->setAccessibleName(*text ? text : key);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setMinimumWidth(120);
    // Equal stretch factors share the width evenly, down to the 120 pixel minimum.
    StatusBar1->addWidget(panel, 1);
    panels_[key] = panel;
  }
}

// Nests the controls: StretchMain holds PWinMain, which puts the tree beside PWinQuery, and
// PWinQuery puts the query text above StretQryRst. The result text and the two grids each fill the
// whole of StretQryRst, so which one is seen depends on visibility and stacking order, and code
// that shows one must hide or cover the others.
void FormSubMain::BuildLayout() {
  StretchMain = Put<Stretchable>(this, "StretchMain");
  setCentralWidget(StretchMain);
  PWinMain = Put<PanedWindow>(StretchMain, "PWinMain", "WHOLE");
  // Not vertical means panes side by side, as the rectangles below show: the tree starts at 120
  // twips from the left and PWinQuery at 2160.
  PWinMain->SetVertical(false);
  DBOTree = Put<QTreeWidget>(PWinMain, "DBOTree", "PaneNum=1;PaneMin=480;PaneMax=10000;");
  DBOTree->setHeaderHidden(true);
  // Long names scroll rather than end in "...".
  DBOTree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  DBOTree->header()->setStretchLastSection(false);
  DBOTree->setAccessibleName("Database objects");
  PWinQuery = Put<PanedWindow>(PWinMain, "PWinQuery", "PaneNum=2;PaneMin=720;PaneMax=10000;");
  txtQuery = Put<QPlainTextEdit>(PWinQuery, "txtQuery", "PaneNum=1;PaneMin=480;PaneMax=10000;");
  txtQuery->setAccessibleName("Query");
  StretQryRst = Put<Stretchable>(PWinQuery, "StretQryRst", "PaneNum=2;PaneMin=720;PaneMax=10000");
  txtQResult = Put<QPlainTextEdit>(StretQryRst, "txtQResult", "WHOLE");
  txtQResult->setAccessibleName("Result");
  txtQResult->setReadOnly(true);
  // DataGridQuery holds the rows of a query result and DataGridTable the structure of an object;
  // each keeps its contents while the other is in front.
  DataGridQuery = Put<DataGrid>(StretQryRst, "DataGridQuery", "WHOLE");
  DataGridQuery->setAccessibleName("Result grid");
  DataGridTable = Put<DataGrid>(StretQryRst, "DataGridTable", "WHOLE");
  DataGridTable->setAccessibleName("Structure grid");
  // The design rectangles give the panes their first proportions.
  MoveInTwips(DBOTree, {120, 120, 1815, 5415});
  MoveInTwips(PWinQuery, {2160, 240, 5895, 5175});
  MoveInTwips(txtQuery, {120, 120, 5535, 1575});
  MoveInTwips(StretQryRst, {120, 1800, 5535, 3255});
  // The click handlers take no item and read the tree's current item instead, while the expand
  // handler is given the node, which need not be the current one.
  connect(DBOTree, &QTreeWidget::itemClicked, this, [this] { DBOTree_Click(); });
  connect(DBOTree, &QTreeWidget::itemDoubleClicked, this, [this] { DBOTree_DblClick(); });
  connect(DBOTree, &QTreeWidget::itemExpanded, this, &FormSubMain::DBOTree_Expand);
}

// The load step: the panes just inside the window, the second panes
// over-long so the splitters give them the rest, one result view, the
// database-property menu and the switch off.
void FormSubMain::Form_Load() {
  // Set before the work starts, so a load step that fails is not run again when the tree is
  // refreshed.
  loaded_ = true;
  try {
    // The window has not been shown yet. Activating the layout gives StretchMain its real size,
    // which the next line measures.
    if (QLayout* own = layout()) own->activate();
    MoveInTwips(PWinMain, {0, 0, StretchMain->ScaleWidth() - 50, StretchMain->ScaleHeight() - 50});
    PWinQuery->show();
    TwipsRect query = TwipsRectOf(PWinQuery);
    query.width = 10000;
    MoveInTwips(PWinQuery, query);
    TwipsRect results = TwipsRectOf(StretQryRst);
    results.height = 10000;
    MoveInTwips(StretQryRst, results);
    // Measured only after StretQryRst has its new height, because the three result controls are to
    // fill it.
    const TwipsRect inner{0, 0, StretQryRst->ScaleWidth(), StretQryRst->ScaleHeight()};
    MoveInTwips(txtQResult, inner);
    for (DataGrid* grid : {DataGridQuery, DataGridTable}) {
      grid->hide();
      MoveInTwips(grid, inner);
    }
    PWinMain->Refresh();
    PWinQuery->Refresh();
    // Needs dbmsName_, which GenDBOTree sets just before it calls the load step.
    LoadSpecInfoMenu(dbmsName_);
    // No object is chosen yet, so the switch stays disabled until the tree or a query gives it a
    // state.
    SetViewSwitchState("");
  } catch (const std::exception& e) {
    MsgBox(e.what());
  }
}

// Binds the window to its alias, which must not be null; OpenAliasWindow checks that. The
// connection has to be stored before GenDBOTree, which reads it. Exceptions are left to the
// caller. An alias "Sales" with DSN "erp" and database "main" gets a caption that begins "Sales:
// DSN=erp Database=main DBMS= ".
void FormSubMain::Initialize(std::shared_ptr<fdk::IDbAlias> alias) {
  dbAlias_ = std::move(alias);
  conn_ = dbAlias_->GetConnection();
  GenDBOTree();
  std::string caption = dbAlias_->name() + ": ";
  const std::string dsn = dbAlias_->DSN();
  if (!dsn.empty()) caption += "DSN=" + dsn;
  // A blank keeps the data source's name apart from the database's.
  if (const std::string database = dbAlias_->database(); !database.empty())
    caption += (dsn.empty() ? "Database=" : " Database=") + database;
  caption += " DBMS= " + ConnProperty(conn_.get(), "DBMS Name");
  setWindowTitle(Q(caption));
}

// Sends a result to the text box or the grid by its type: strings and numbers become text, the
// rest is taken as a recordset. The numeric string "12" counts as a number.
void FormSubMain::ShowResult(const vb::Variant& result) {
  const bool number = result.isString() ? vb::IsNumericText(result.str()) : !result.isObject() && result.isNumeric();
  if (number || result.isString()) {
    ShowTextResult(result);
    // A text result has no records, so the count of an earlier recordset is wiped.
    SetPanel("RowCount", "Record Count: ");
  } else {
    ShowRecordset(result);
    const auto recordset = result.objectAs<ado::Recordset>();
    // A value that holds no recordset is reported as 0 records.
    SetPanel("RowCount", "Record Count: " + std::to_string(recordset ? recordset->RecordCount() : 0));
  }
  // Must follow the panel change: the snapshot is what SetDataViewButtons puts back when the user
  // returns to the data view.
  SaveDataStatus();
}

void FormSubMain::ShowRecordset(const vb::Variant& recordset) {
  BindGridToRecordset(DataGridQuery, recordset);
  txtQResult->hide();
  // The structure grid keeps its visibility; the result goes in front.
  DataGridQuery->raise();
  StretQryRst->Refresh();
}

// Shows a number as an affected-row count and other text unchanged: 3 becomes "3 rows affected",
// while "Done" stays "Done". DataGridTable may remain visible underneath, so the text box is
// raised above it.
void FormSubMain::ShowTextResult(const vb::Variant& value) {
  txtQResult->show();
  txtQResult->raise();
  DataGridQuery->hide();
  const bool number = value.isString() ? vb::IsNumericText(value.str()) : value.isNumeric();
  shownText_ = number ? vb::CStr(value) + " rows affected" : vb::CStr(value);
  txtQResult->setPlainText(Q(shownText_));
}

// Only binds the grid; the caller brings it to the front, as DBOTree_DblClick does.
void FormSubMain::ShowDbRecordset(std::shared_ptr<ado::Recordset> recordset) {
  BindGridToRecordset(DataGridTable, std::move(recordset));
}

// An unknown key reads as an empty text.
std::string FormSubMain::PanelText(const std::string& key) const {
  auto it = panels_.find(key);
  return it == panels_.end() ? std::string() : it->second->text().toStdString();
}

// An unknown key is ignored.
void FormSubMain::SetPanel(const std::string& key, const std::string& text) {
  if (auto it = panels_.find(key); it != panels_.end()) it->second->setText(Q(text));
}

// The order of the texts is the contract with RestoreStatusTexts, which puts them back by
// position.
void FormSubMain::SaveStatusTexts(std::vector<std::string>& texts) {
  texts.clear();
  for (const char* key : {"general", "ResCount", "RowCount"}) texts.push_back(PanelText(key));
}

// Stops at the shorter of the two lists, so a snapshot never taken is empty and leaves the panels
// as they are.
void FormSubMain::RestoreStatusTexts(const std::vector<std::string>& texts) {
  const char* keys[] = {"general", "ResCount", "RowCount"};
  for (size_t i = 0; i < texts.size() && i < std::size(keys); ++i) SetPanel(keys[i], texts[i]);
}

// Each view has its own snapshot, so switching views also switches the name and the counts in the
// status bar.
void FormSubMain::SaveDataStatus() { SaveStatusTexts(dataStatusTexts_); }
void FormSubMain::SaveStructStatus() { SaveStatusTexts(structStatusTexts_); }

// Keeps the toolbar button and the submenu in step; both exist from the constructor on.
void FormSubMain::EnableSwitch(bool enabled) {
  ToolButton("switch")->setEnabled(enabled);
  MenuItem("mnuSwitch")->setEnabled(enabled);
}

// The state has three forms. Empty means there is nothing to switch to, "DONE" means the object's
// data is already in DataGridQuery, and other text is the full name of an object whose data is
// still to be fetched. "dbo.Orders" thus offers the data view, and a later "DONE" offers the way
// back to the structure.
void FormSubMain::SetViewSwitchState(const std::string& target) {
  viewSwitchState_ = vb::Trim(target);
  EnableSwitch(!viewSwitchState_.empty());
  // The two view items keep their own enabled states; disabling the switch as a whole is enough.
  if (viewSwitchState_.empty()) return;
  if (viewSwitchState_ == "DONE") SetDataViewButtons();
  else SetStructViewButtons();
}

// Leaves only the way to the other view enabled and puts back the status texts of the structure
// view. Callers that want new texts must set them after this, or they are overwritten.
void FormSubMain::SetStructViewButtons() {
  SwitchItem("schemaV")->setEnabled(false);
  SwitchItem("dataV")->setEnabled(true);
  MenuItem("mnuSchemaV")->setEnabled(false);
  MenuItem("mnuDataV")->setEnabled(true);
  RestoreStatusTexts(structStatusTexts_);
}

void FormSubMain::SetDataViewButtons() {
  SwitchItem("schemaV")->setEnabled(true);
  SwitchItem("dataV")->setEnabled(false);
  MenuItem("mnuSchemaV")->setEnabled(true);
  MenuItem("mnuDataV")->setEnabled(false);
  RestoreStatusTexts(dataStatusTexts_);
}

// Leaves viewSwitchState_ alone, so after "DONE" the data view can return without another query.
void FormSubMain::ShowStructView() {
  try {
    DataGridQuery->hide();
    DataGridTable->show();
    DataGridTable->raise();
    StretQryRst->Refresh();
    SetStructViewButtons();
  } catch (const std::exception& e) {
    MsgBox(e.what());
  }
}

// Does nothing without a state, shows the filled grid again when the state is "DONE", and
// otherwise fetches the rows of the object the state names.
void FormSubMain::ShowDataView() {
  if (viewSwitchState_.empty()) return;
  try {
    if (viewSwitchState_ == "DONE") {
      DataGridQuery->show();
      DataGridTable->hide();
      StretQryRst->Refresh();
      SetDataViewButtons();
      return;
    }
    // A copy: the statement's run clears the state.
    const std::string pending = viewSwitchState_;
    // Only a successful fetch moves the state to "DONE"; marking it earlier would later bring up a
    // grid that lacks this object's rows.
    if (ShowObjectData(pending)) SetViewSwitchState("DONE");
  } catch (const std::exception& e) {
    MsgBox(e.what());
  }
}

// Looks the key up among the members, then the tool functions, then the few cases that need
// arguments or the main services. A key found nowhere, such as "switch", has no effect. Exceptions
// from the commands end in a message box here.
void FormSubMain::ButtonClick(const std::string& key) {
  static const std::pair<const char*, void (FormSubMain::*)()> members[] = {
      {"copy", &FormSubMain::CopyToClipboard},
      {"next_res", &FormSubMain::ShowNextResult},
      {"clear", &FormSubMain::NewQuery},
  };
  static const std::pair<const char*, void (*)(FormSubMain&)> tools[] = {
      {"dttype", &ShowDataTypes}, {"dthelp", &ShowTypeHelp}, {"save_res", &SaveResult},
      {"filterR", &FilterResult}, {"sortR", &SortResult},
  };
  try {
    // The first match ends the search; returning the call is allowed because both functions return
    // void.
    for (const auto& [name, member] : members)
      if (key == name) return (this->*member)();
    for (const auto& [name, tool] : tools)
      if (key == name) return tool(*this);
    if (key == "cut") CutActiveControl(this);
    else if (key == "paste") PasteToActiveControl(this);
    else if (key == "exe_qry") RunQuery({}, {});
    else if (key == "save_qry" || key == "load_qry") {
      if (MainServices* main = TheMainServices()) {
        if (key == "save_qry") main->doSaveQuery(txtQuery);
        else main->doLoadQuery(txtQuery);
      }
    }
  } catch (const std::exception& e) {
    MsgBox(e.what());
  }
}

void FormSubMain::ButtonMenuClick(const std::string& parentKey, const std::string& itemKey) {
  if (parentKey != "switch") return;
  if (itemKey == "dataV") ShowDataView();
  else if (itemKey == "schemaV") ShowStructView();
}

// Null for an unknown name. Callers that use the pointer at once rely on the name being in kMenus.
QAction* FormSubMain::MenuItem(const std::string& name) const {
  auto it = menuItems_.find(name);
  return it == menuItems_.end() ? nullptr : it->second;
}

QAction* FormSubMain::ToolButton(const std::string& key) const {
  auto it = toolButtons_.find(key);
  return it == toolButtons_.end() ? nullptr : it->second;
}

QAction* FormSubMain::SwitchItem(const std::string& key) const {
  auto it = switchItems_.find(key);
  return it == switchItems_.end() ? nullptr : it->second;
}

// Leaves the Windows menus, which ends the window.
void FormSubMain::closeEvent(QCloseEvent* event) {
  // Read once, so the lookup and the removal use the same caption.
  const std::string caption = Caption();
  WinMenu& menu = WindowMenu();
  // A window that is not in the list has nothing to remove, and a negative index says so.
  if (menu.MenuIndexOf(caption) >= 0) {
    try {
      menu.DelWindow(caption);
    } catch (const std::exception& e) {
      MsgBox(e.what());
    }
  }
  // Reached after a failed removal too, so an error in the menus cannot keep the window open.
  event->accept();
}

namespace {

// A new alias window lies inside the area: cascaded from its top left, a
// title bar further for each alias window open, and sized to what is left
// of the area (never below its smallest size; the area's scrollbars reach
// the rest). The cascade starts again before it would leave less than half.
void PlaceInArea(QMdiArea& area, QMdiSubWindow& sub, QSize wanted) {
  const QSize room = area.viewport()->size();
  // At least 1, because the step is a divisor below.
  const int step = std::max(1, sub.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &sub));
  int open = 0;
  // The new window is already in the area's list, so it must not count itself.
  for (QMdiSubWindow* other : area.subWindowList())
    if (other != &sub && qobject_cast<FormSubMain*>(other->widget())) ++open;
  // With a 1000 x 600 area and a 30 pixel title bar there are 600 / 2 / 30 = 10 steps. Three open
  // windows put the next at offset 90, and ten put it back at 0. The lower bound of 1 keeps the
  // remainder below defined in a tiny area.
  const int steps = std::max(1, std::min(room.width(), room.height()) / 2 / step);
  const int offset = open % steps * step;
  // The order matters: the size is first cut to the room left and then raised to the minimum, so
  // the minimum wins when the two conflict.
  const QSize size = wanted.boundedTo(room - QSize(offset, offset)).expandedTo(sub.minimumSizeHint());
  sub.setGeometry(QRect(QPoint(offset, offset), size));
}

}  // namespace

// Returns the alias's window, found or new. A null area or alias raises an error, and so does a
// failed initialisation, after the new window has been removed.
FormSubMain* OpenAliasWindow(QMdiArea* area, std::shared_ptr<fdk::IDbAlias> alias) {
  if (!area || !alias) vb::Raise(vb::kErrObjectNotSet);
  // An alias has one window: opening it again brings that one up.
  for (QMdiSubWindow* sub : area->subWindowList()) {
    auto* open = qobject_cast<FormSubMain*>(sub->widget());
    // A window without an alias is skipped, so its name is never read through a null pointer.
    if (open && open->dbAlias() && vb::SameName(open->dbAlias()->name(), alias->name())) {
      area->setActiveSubWindow(sub);
      open->txtQuery->setFocus();
      return open;
    }
  }
  auto* window = new FormSubMain;
  // Taken before the window goes into a subwindow, whose geometry governs its size from then on.
  const QSize wanted = window->size();
  QMdiSubWindow* sub = area->addSubWindow(window);
  sub->setObjectName("FormSubMainSubWindow");
  PlaceInArea(*area, *sub, wanted);
  // Initialize reads the database and may throw. It runs before the window enters the Windows
  // menus and before it is shown, so a failure there leaves no menu entry behind.
  try {
    window->Initialize(std::move(alias));
    sub->setWindowTitle(window->windowTitle());
    WindowMenu().AddWindow(window, window->Caption());
  } catch (...) {
    // Removing the subwindow takes it out of the area's ownership, so it has to be deleted here;
    // the alias window is its child and goes with it.
    area->removeSubWindow(sub);
    delete sub;
    throw;
  }
  sub->show();
  area->setActiveSubWindow(sub);
  // The focus stays where the activation put it, so the new window keeps
  // the front when the frame's focus settles.
  window->txtQuery->setFocus();
  return window;
}

// Chooses the quote by channel: a bracket for the two Jet channels, otherwise the one the open
// connection reports, with the double quote as the default.
std::string QuoteAliasName(fdk::IDbAlias& alias, const std::string& name) {
  const std::string channel = alias.GetDbProperty("FDK_CHANNEL_TYPE");
  std::string quote = "[";
  if (channel != "IS_JET" && channel != "THROUGH_JET") {
    quote = "\"";
    try {
      if (std::shared_ptr<ado::Connection> connection = alias.GetConnection();
          connection && connection->State() == ado::adStateOpen)
        quote = fdk::IdentifierQuote(*connection);
    } catch (const std::exception&) {
      // A connection that cannot say keeps the standard quote.
    }
  }
  return fdk::QuoteCatalogName(name, quote);
}

// Quotes schema and object separately, so the dot between them stays outside the quotes. An empty
// schema gives the object alone, without a leading dot.
std::string QuoteObjectName(fdk::IDbAlias& alias, const std::string& schema, const std::string& object) {
  const std::string name = QuoteAliasName(alias, object);
  return schema.empty() ? name : QuoteAliasName(alias, schema) + "." + name;
}

void OpenHelpPage(const std::string& page) {
  // Resolved against the program's own directory, so the current working directory does not
  // matter.
  const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(Q(page));
  if (!QFileInfo::exists(path)) {
    MsgBox("The help page " + path.toStdString() + " is not there.", vbOKOnly | vbExclamation);
    return;
  }
  try {
    TheDesktop().OpenUrl(path.toStdString());
  } catch (const std::exception& e) {
    MsgBox("The help page " + path.toStdString() + " cannot be opened: " + e.what(), vbOKOnly | vbExclamation);
  }
}

}  // namespace ferrydesk
