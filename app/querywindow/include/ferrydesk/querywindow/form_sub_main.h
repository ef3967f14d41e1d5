#pragma once
// The alias window: one child window of the frame per open alias, with the
// alias's object tree, the query editor, and a result area that shows a
// text, the data grid of query results or the structure grid.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QMainWindow>
#include <QPointer>

#include "fdk/ferry.h"
#include "ferrydesk/foundation/win_menu.h"
#include "vb/collection.h"
#include "vb/variant.h"

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QPlainTextEdit;
class QStatusBar;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace ado {
class Connection;
class Recordset;
}  // namespace ado

namespace fdk {
class IDbAlias;
}

namespace ferrydesk {

class DataGrid;
class DbSpecInfo;
class PanedWindow;
class Stretchable;

class FormSubMain : public QMainWindow, public WinMenuWindow {
  Q_OBJECT

 public:
  explicit FormSubMain(QWidget* parent = nullptr);
  ~FormSubMain() override;

  // Binds the window to its alias: takes the alias's connection, builds
  // the tree (the load step runs once the DBMS name is known) and sets the
  // caption. Failures reach the caller.
  void Initialize(std::shared_ptr<fdk::IDbAlias> alias);

  // A result of a statement: a number of affected rows, a text or a
  // recordset. The panel texts are kept for the data view.
  void ShowResult(const vb::Variant& result);
  void ShowRecordset(const vb::Variant& recordset);
  void ShowTextResult(const vb::Variant& value);
  // Binds the structure grid; the caller hides the other views.
  void ShowDbRecordset(std::shared_ptr<ado::Recordset> recordset);

  // The tree.
  // Every node without children below the node, depth first.
  static std::vector<QTreeWidgetItem*>& getLeafNodes(QTreeWidgetItem* node, std::vector<QTreeWidgetItem*>& leaves);
  // A child of the node keyed parentKey; its key is the parent's key and
  // its text, so equal texts in other places never meet.
  QTreeWidgetItem* AddNodeAsChild(QTreeWidget* tree, const std::string& parentKey, const std::string& text);
  void GenDBOTree();
  // The schema rowset; none on failure (traced, no message).
  std::shared_ptr<ado::Recordset> OpenSchema(ado::Connection& connection, int32_t schema,
                                             const std::vector<vb::Variant>* restrictions = nullptr);
  static std::string SchemaCodeString(int32_t schema);
  static std::string SchemaConditionStr(const std::vector<vb::Variant>& restrictions);
  // The connection's default database; "" on failure.
  std::string DefaultDatabase(ado::Connection& connection);
  // The node under a key (its path from the root); null when none.
  QTreeWidgetItem* NodeByKey(const std::string& key) const;

  // Statements and results.
  void RunQuery(const std::string& statement, const std::string& caption);
  void ShowNextResult();
  // False when no statement was sent (the probe found only long fields).
  bool ShowObjectData(const std::string& objectName);
  void CopySelectStatement();
  void CopyToClipboard();
  void NewQuery();
  void ShowStructView();
  void ShowDataView();
  void SetStructViewButtons();
  void SetDataViewButtons();
  // The text that goes to the library for a typed statement.
  std::string StatementToSend(const std::string& statement) const;

  // Menus and toolbar.
  // A toolbar key, compared exactly; unknown keys do nothing.
  void ButtonClick(const std::string& key);
  // A drop-down item of the "switch" button.
  void ButtonMenuClick(const std::string& parentKey, const std::string& itemKey);
  void RefreshTree();
  QAction* MenuItem(const std::string& name) const;
  QAction* ToolButton(const std::string& key) const;
  QAction* SwitchItem(const std::string& key) const;

  // Database-specific information: the "DB Info" items for the DBMS name.
  void LoadSpecInfoMenu(const std::string& dbms);
  void SpecInfoClick(int index);
  std::string DescribeConnection();
  // The item's value as text; "" on any failure.
  static std::string ConnProperty(ado::Connection* connection, const std::string& name);
  // The product key of a DBMS name ("" for none).
  static std::string SpecInfoProductKey(const std::string& dbms);
  std::vector<QAction*> SpecInfoItems() const;

  // Status panels: "general", "ResCount", "RowCount".
  std::string PanelText(const std::string& key) const;
  void SetPanel(const std::string& key, const std::string& text);
  // The panel texts kept for the data or the structure view.
  void SaveDataStatus();
  void SaveStructStatus();
  // The toolbar button "switch" and the menu item "Switch" together.
  void EnableSwitch(bool enabled);

  // State, for the tools and for tests.
  const std::shared_ptr<fdk::IDbAlias>& dbAlias() const { return dbAlias_; }
  const std::shared_ptr<ado::Connection>& conn() const { return conn_; }
  const std::string& viewSwitchState() const { return viewSwitchState_; }
  const std::string& selectedObject() const { return selectedObject_; }
  const std::string& defaultDatabase() const { return defaultDatabase_; }
  const std::string& dbmsName() const { return dbmsName_; }
  bool hasCatalogs() const { return hasCatalogs_; }
  bool hasSchemas() const { return hasSchemas_; }
  const std::array<std::string, 11>& levelNames() const { return levelNames_; }
  int16_t lastLevel() const { return lastLevel_; }
  int32_t resultIndex() const { return resultIndex_; }
  // The text result as it was put in the text box (which shows CR LF as
  // one line break).
  const std::string& shownText() const { return shownText_; }
  // The results still to show; null when none are kept.
  const std::shared_ptr<vb::Collection>& queryResults() const { return queryResults_; }

  // WinMenuWindow.
  QWidget* Form() override { return this; }
  QMenu* WindowsMenu() override { return mnuWindows; }

  QToolBar* Toolbar1;
  QToolButton* switchButton;
  QStatusBar* StatusBar1;
  Stretchable* StretchMain;
  PanedWindow* PWinMain;
  QTreeWidget* DBOTree;
  PanedWindow* PWinQuery;
  QPlainTextEdit* txtQuery;
  Stretchable* StretQryRst;
  QPlainTextEdit* txtQResult;
  DataGrid* DataGridQuery;
  DataGrid* DataGridTable;
  QMenu* mnuWindows;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private slots:
  void DBOTree_Click();
  void DBOTree_DblClick();
  void DBOTree_Expand(QTreeWidgetItem* node);

 private:
  struct NodePath {
    std::string catalog, schema, object, group;
    enum class Kind { None, Columns, Parameters } kind = Kind::None;
    std::string FullName() const { return schema.empty() ? object : schema + "." + object; }
  };

  void BuildMenus();
  void BuildToolbar();
  void BuildStatusBar();
  void BuildLayout();
  void Form_Load();
  void SetViewSwitchState(const std::string& target);
  void SaveStatusTexts(std::vector<std::string>& texts);
  void RestoreStatusTexts(const std::vector<std::string>& texts);
  void AddSchemaNodes(QTreeWidgetItem* node);
  QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, const std::string& text, const std::string& key);
  void RememberDefaultDatabase();
  void RefreshDefaultDatabase();
  vb::Variant CatalogRestriction() const;
  // False when the node is not at the object depth.
  bool PathOf(QTreeWidgetItem* node, NodePath& path) const;
  // "SELECT * FROM name WHERE 1=2" on the alias, the name quoted; the
  // tree's own object when the name is the selected one.
  std::shared_ptr<ado::Recordset> ProbeObject(const std::string& objectName, std::string& quotedName);

  std::shared_ptr<fdk::IDbAlias> dbAlias_;
  std::shared_ptr<ado::Connection> conn_;
  std::shared_ptr<vb::Collection> queryResults_;
  int32_t resultIndex_ = 0;
  std::map<std::string, std::shared_ptr<DbSpecInfo>> specInfoList_;  // upper-cased OBJECT_NAME
  std::string specInfoDbms_;                                         // the DBMS name the items were loaded for
  std::string viewSwitchState_;
  std::string shownText_;
  std::vector<std::string> dataStatusTexts_;
  std::vector<std::string> structStatusTexts_;
  bool dataStatusMade_ = false;
  bool structStatusMade_ = false;
  std::string selectedObject_;
  // The schema and object of the selected object apart, for quoting.
  std::string selectedSchema_, selectedName_;
  std::string defaultDatabase_;
  bool hasCatalogs_ = true;
  bool hasSchemas_ = true;
  std::array<std::string, 11> levelNames_;
  int16_t lastLevel_ = -1;
  std::string dbmsName_;
  bool loaded_ = false;
  std::map<std::string, QTreeWidgetItem*> nodes_;  // by key
  std::map<std::string, QAction*> menuItems_;
  std::map<std::string, QAction*> toolButtons_;
  std::map<std::string, QAction*> switchItems_;
  std::map<std::string, QLabel*> panels_;
  QMenu* mnuSpecInfo_ = nullptr;  // the DB Info menu
  QAction* sepDbInfo_ = nullptr;
  std::vector<QAction*> specInfoItems_;
};

// Opens the alias in a new window in the MDI area and lists it in every
// Windows menu; failures reach the caller and leave no window.
FormSubMain* OpenAliasWindow(QMdiArea* area, std::shared_ptr<fdk::IDbAlias> alias);

// Names as the alias's statements write them, always quoted, their case
// kept: in brackets where the statement goes through the application
// database's Jet SQL (which reads "x" as a text), else with the
// connection's own quote. The schema and the object are quoted apart.
std::string QuoteAliasName(fdk::IDbAlias& alias, const std::string& name);
std::string QuoteObjectName(fdk::IDbAlias& alias, const std::string& schema, const std::string& object);

// Opens a help page shipped beside the executable ("fdk_help/...")
// through the desktop; a missing page or a failed open gives a box naming
// the page.
void OpenHelpPage(const std::string& page);

}  // namespace ferrydesk
