// The alias window's object tree: the server or database at the root, the
// catalogs, four groups below the default database, optionally a schema
// level, and the objects, read lazily from the connection's schema rowsets.

#include <set>

#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include "ado/connection.h"
#include "ado/recordset.h"
#include "ado/types.h"
#include "fdk/foundation/db_alias.h"
#include "ferrydesk/foundation/common.h"
#include "ferrydesk/foundation/data_grid.h"
#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/foundation/small_dialogs.h"
#include "ferrydesk/foundation/stretchable.h"
#include "ferrydesk/querywindow/form_sub_main.h"
#include "ferrydesk/querywindow/structure_views.h"
#include "vb/errors.h"
#include "vb/text.h"

namespace ferrydesk {

namespace {

// Only nodes added with a key hold this data; KeyOf gives an empty text for the rest.
constexpr int kKeyRole = Qt::UserRole;
// Joins a node's key to its parent's; no name holds it.
constexpr char kKeySeparator = '\x1f';
// These texts are more than labels: PathOf and DBOTree_Expand compare against them to tell what a
// branch holds, so a change here must be made there too.
const char* const kGroups[] = {"Table", "View", "Synonym", "Procedure"};

std::string KeyOf(const QTreeWidgetItem* node) { return node->data(0, kKeyRole).toString().toStdString(); }
std::string TextOf(const QTreeWidgetItem* node) { return node->text(0).toStdString(); }

// Counts the ancestors: a top-level node has depth 0, which matches the index into levelNames_.
int DepthOf(const QTreeWidgetItem* node) {
  int depth = 0;
  for (const QTreeWidgetItem* up = node->parent(); up; up = up->parent()) ++depth;
  return depth;
}

// Accepts a null or already closed rowset, so error paths can call it whatever stage they reached.
void CloseRowset(const std::shared_ptr<ado::Recordset>& rowset) {
  if (rowset && rowset->State() == ado::adStateOpen) rowset->Close();
}

// A case-blind set of the names met, as the tree's keyed lists compare.
class NameSet {
 public:
  // True only for the first spelling met: after "Orders", "ORDERS" gives false.
  bool Insert(const std::string& name) { return names_.insert(vb::Upper(name)).second; }

 private:
  std::set<std::string> names_;
};

}  // namespace

// Appends the childless nodes below the given one, depth first, and returns the caller's own
// vector. The node itself is never added. The list is complete before the caller loops over it, so
// adding children to the leaves there is fine.
std::vector<QTreeWidgetItem*>& FormSubMain::getLeafNodes(QTreeWidgetItem* node, std::vector<QTreeWidgetItem*>& leaves) {
  for (int i = 0; i < node->childCount(); ++i) {
    QTreeWidgetItem* child = node->child(i);
    if (child->childCount() == 0) leaves.push_back(child);
    else getLeafNodes(child, leaves);
  }
  return leaves;
}

// A null parent makes a top-level node. A node without a key cannot be found through NodeByKey,
// and a repeated key leads to the newest node.
QTreeWidgetItem* FormSubMain::AddNode(QTreeWidgetItem* parent, const std::string& text, const std::string& key) {
  auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(DBOTree);
  node->setText(0, QString::fromStdString(text));
  if (!key.empty()) {
    node->setData(0, kKeyRole, QString::fromStdString(key));
    nodes_[key] = node;
  }
  return node;
}

// The key is the whole path, so "Table" below one catalog differs from "Table" below another. An
// unknown parent key raises an error.
QTreeWidgetItem* FormSubMain::AddNodeAsChild(QTreeWidget*, const std::string& parentKey, const std::string& text) {
  QTreeWidgetItem* parent = NodeByKey(parentKey);
  if (!parent) vb::Raise(vb::kErrElementNotFound, "FormSubMain", "Element not found");
  return AddNode(parent, text, parentKey + kKeySeparator + text);
}

QTreeWidgetItem* FormSubMain::NodeByKey(const std::string& key) const {
  auto it = nodes_.find(key);
  return it == nodes_.end() ? nullptr : it->second;
}

// Gives names for the trace lines only; a code outside the list becomes an empty text.
std::string FormSubMain::SchemaCodeString(int32_t schema) {
  switch (schema) {
    case 1: return "adSchemaCatalogs";
    case 4: return "adSchemaColumns";
    case 10: return "adSchemaTableConstraints";
    case 12: return "adSchemaIndexes";
    case 16: return "adSchemaProcedures";
    case 17: return "adSchemaSchemata";
    case 20: return "adSchemaTables";
    case 22: return "adSchemaProviderTypes";
    case 23: return "adSchemaViews";
    case 26: return "adSchemaProcedureParameters";
    case 27: return "adSchemaForeignKeys";
    case 28: return "adSchemaPrimaryKeys";
    default: return {};
  }
}

// Writes the restrictions for the trace: an empty value followed by dbo becomes "Array(Empty,
// dbo)".
std::string FormSubMain::SchemaConditionStr(const std::vector<vb::Variant>& restrictions) {
  std::string text = "Array(";
  for (size_t i = 0; i < restrictions.size(); ++i) {
    if (i) text += ", ";
    text += restrictions[i].isEmpty() ? std::string("Empty") : vb::CStr(restrictions[i]);
  }
  return text + ")";
}

// Turns a failure into null, so callers treat a rowset the provider does not offer as absent. A
// null restrictions pointer selects the call without restrictions, which is not the same as
// passing an empty list.
std::shared_ptr<ado::Recordset> FormSubMain::OpenSchema(ado::Connection& connection, int32_t schema,
                                                        const std::vector<vb::Variant>* restrictions) {
  try {
    TraceLine("OpenSchema(" + SchemaCodeString(schema) +
              (restrictions ? "," + SchemaConditionStr(*restrictions) : std::string()) + ")");
    auto rowset = restrictions ? connection.OpenSchema(schema, *restrictions) : connection.OpenSchema(schema);
    TraceLine("OpenSchema ok");
    return rowset;
  } catch (const std::exception&) {
    TraceLine("OpenSchema failed");
    return nullptr;
  }
}

std::string FormSubMain::DefaultDatabase(ado::Connection&) {
  try {
    return conn_ ? conn_->DefaultDatabase() : std::string();
  } catch (const std::exception&) {
    return {};
  }
}

// Where no name is known the word "Database" stands in as the node's text. CatalogRestriction and
// PathOf turn it back into "no catalog", so the three must agree on the word.
void FormSubMain::RememberDefaultDatabase() {
  try {
    defaultDatabase_ = DefaultDatabase(*conn_);
  } catch (const std::exception& e) {
    MsgBox(e.what());
    defaultDatabase_.clear();
  }
  if (defaultDatabase_.empty()) defaultDatabase_ = "Database";
}

// An empty variant leaves the catalog unrestricted.
vb::Variant FormSubMain::CatalogRestriction() const {
  return defaultDatabase_ == "Database" ? vb::Variant() : vb::Variant(defaultDatabase_);
}

// Rebuilds the tree and records in levelNames_ what each depth means, since the depth varies.
// Several catalogs and schemas give ROOT, CATALOG, OBJECT, SCHEMA, LEAF, so lastLevel_ ends at 4;
// one catalog without schemas gives CATALOG, OBJECT, LEAF and 2. PathOf and DBOTree_Expand read
// the nodes through this table.
void FormSubMain::GenDBOTree() {
  std::vector<std::string> catalogs;
  TraceProcName("SubForm.GenDBOTree");
  // Each level is entered with a pre-increment, so -1 makes the first one index 0.
  lastLevel_ = -1;
  levelNames_.fill({});
  // Both levels are assumed at first and then ruled out, by the DBMS name or by a rowset that
  // yields nothing.
  hasCatalogs_ = hasSchemas_ = true;
  TraceLine("call ConnProperty(con, 'DBMS Name')");
  dbmsName_ = ConnProperty(conn_.get(), "DBMS Name");
  TraceLine("ConnProperty(con, 'DBMS Name') ok");
  if (dbmsName_ == "ACCESS" || dbmsName_ == "EXCEL") hasCatalogs_ = hasSchemas_ = false;
  else if (dbmsName_ == "Microsoft SQL Server") hasSchemas_ = false;
  // The load step comes once the DBMS name is known, before the first node.
  if (!loaded_) Form_Load();
  // The map holds plain pointers to the items that clearing the tree deletes, so the two are
  // emptied together.
  nodes_.clear();
  DBOTree->clear();
  RememberDefaultDatabase();
  if (hasCatalogs_) {
    auto rowset = conn_ ? OpenSchema(*conn_, ado::adSchemaCatalogs) : nullptr;
    if (!rowset) {
      hasCatalogs_ = false;
    } else {
      // Null names are no catalogs; a repeated name is one node.
      NameSet met;
      for (; !rowset->Eof(); rowset->MoveNext()) {
        const vb::Variant& name = rowset->Fields("CATALOG_NAME").Value();
        if (name.isNull() || name.isEmpty()) continue;
        const std::string text = vb::CStr(name);
        if (met.Insert(text)) catalogs.push_back(text);
      }
      CloseRowset(rowset);
      // Without a single usable name the catalog level is off, and RefreshDefaultDatabase then
      // does nothing.
      hasCatalogs_ = !catalogs.empty();
    }
  }
  if (catalogs.empty()) catalogs.push_back(defaultDatabase_);

  QTreeWidgetItem* root = nullptr;
  QTreeWidgetItem* home = nullptr;
  // A server node is worth a level only above several catalogs; a single one becomes the root
  // itself.
  if (catalogs.size() > 1) {
    root = AddNode(nullptr, "Server", "Server");
    levelNames_[++lastLevel_] = "ROOT";
    for (const std::string& name : catalogs) {
      QTreeWidgetItem* node = AddNodeAsChild(DBOTree, "Server", name);
      // An exact match is preferred, so that of two names differing only in case the right one is
      // taken.
      if (!home && name == defaultDatabase_) home = node;
    }
    // A default database spelled another way, or not listed, still gets
    // its groups.
    for (int i = 0; !home && i < root->childCount(); ++i)
      if (vb::SameName(TextOf(root->child(i)), defaultDatabase_)) home = root->child(i);
    if (!home) home = AddNodeAsChild(DBOTree, "Server", defaultDatabase_);
  } else {
    root = home = AddNode(nullptr, defaultDatabase_, defaultDatabase_);
  }
  levelNames_[++lastLevel_] = "CATALOG";
  AddSchemaNodes(home);
  // Expanding fires DBOTree_Expand, which must find the level table finished.
  root->setExpanded(true);
}

// Puts the four groups below the default catalog, then the schemas if there are any, then a
// placeholder below each leaf. It adds its levels to levelNames_ in that same order.
void FormSubMain::AddSchemaNodes(QTreeWidgetItem* node) {
  const std::string key = KeyOf(node);
  for (const char* group : kGroups) AddNodeAsChild(DBOTree, key, group);
  levelNames_[++lastLevel_] = "OBJECT";
  if (hasSchemas_ && conn_) {
    // Only schemas of the default catalog are asked for, because only that catalog gets groups.
    const std::vector<vb::Variant> restrictions{CatalogRestriction()};
    auto rowset = OpenSchema(*conn_, ado::adSchemaSchemata, &restrictions);
    if (rowset && !rowset->Eof()) {
      std::vector<std::string> schemas;
      NameSet met;
      for (; !rowset->Eof(); rowset->MoveNext()) {
        const vb::Variant& name = rowset->Fields("SCHEMA_NAME").Value();
        if (name.isNull()) continue;
        const std::string text = vb::CStr(name);
        if (met.Insert(text)) schemas.push_back(text);
      }
      CloseRowset(rowset);
      std::vector<QTreeWidgetItem*> groups;
      // At this point the leaves are the four groups, so each of them receives the full list of
      // schemas.
      for (QTreeWidgetItem* group : getLeafNodes(node, groups))
        for (const std::string& schema : schemas) AddNode(group, schema, {});
      levelNames_[++lastLevel_] = "SCHEMA";
    } else {
      CloseRowset(rowset);
    }
  }
  std::vector<QTreeWidgetItem*> leaves;
  // The placeholder makes the node expandable before its objects are read; DBOTree_Expand
  // recognises it by its text and replaces it.
  for (QTreeWidgetItem* leaf : getLeafNodes(node, leaves)) AddNode(leaf, "Dummy", {});
  levelNames_[++lastLevel_] = "LEAF";
}

// Reads the names along a node's ancestors into the path. Only nodes at the deepest level qualify;
// others give false. Server, Sales, Table, dbo, Orders yields catalog Sales, schema dbo, object
// Orders and the kind Columns.
bool FormSubMain::PathOf(QTreeWidgetItem* node, NodePath& path) const {
  if (!node || lastLevel_ < 0 || DepthOf(node) != lastLevel_) return false;
  std::vector<QTreeWidgetItem*> byDepth(lastLevel_ + 1);
  for (int depth = lastLevel_; depth >= 0; --depth, node = node->parent()) byDepth[depth] = node;
  QTreeWidgetItem* leaf = byDepth[lastLevel_];
  // A schema level lies between the object and its group, so the group is then two steps up
  // instead of one.
  const bool schemaLevel = lastLevel_ >= 1 && levelNames_[lastLevel_ - 1] == "SCHEMA";
  QTreeWidgetItem* group = schemaLevel ? leaf->parent()->parent() : leaf->parent();
  path.group = group ? TextOf(group) : std::string();
  if (path.group == "Table" || path.group == "View" || path.group == "Synonym") path.kind = NodePath::Kind::Columns;
  else if (path.group == "Procedure") path.kind = NodePath::Kind::Parameters;
  for (int depth = 0; depth <= lastLevel_; ++depth) {
    const std::string& level = levelNames_[depth];
    const std::string text = TextOf(byDepth[depth]);
    if (level == "CATALOG") path.catalog = text == "Database" ? std::string() : text;
    else if (level == "SCHEMA") path.schema = text;
    else if (level == "LEAF") path.object = text;
  }
  return true;
}

// A single click on a table, view or synonym only remembers it and arms the switch with its name;
// the rows are fetched when ShowDataView runs. A procedure clears the remembered selection.
void FormSubMain::DBOTree_Click() {
  try {
    QTreeWidgetItem* node = DBOTree->currentItem();
    if (!node || node->childCount() > 0) return;
    NodePath path;
    if (!PathOf(node, path)) return;
    if (path.kind == NodePath::Kind::Columns) {
      SetViewSwitchState(path.FullName());
      selectedObject_ = path.FullName();
      selectedSchema_ = path.schema;
      selectedName_ = path.object;
    } else {
      selectedObject_.clear();
      selectedSchema_.clear();
      selectedName_.clear();
    }
  } catch (const std::exception& e) {
    MsgBox(e.what());
  }
}

// Reads the columns or parameters of the object and shows them in the structure grid. All three
// restrictions come from the node's path.
void FormSubMain::DBOTree_DblClick() {
  QTreeWidgetItem* node = DBOTree->currentItem();
  if (!node || node->childCount() > 0 || !conn_) return;
  NodePath path;
  if (!PathOf(node, path)) return;
  std::shared_ptr<ado::Recordset> rowset;
  std::shared_ptr<ado::Recordset> view;
  try {
    // An unknown part becomes an empty variant, which leaves that column unrestricted instead of
    // matching an empty name.
    auto part = [](const std::string& text) { return text.empty() ? vb::Variant() : vb::Variant(text); };
    const std::vector<vb::Variant> restrictions{part(path.catalog), part(path.schema), part(path.object)};
    const int32_t schema = path.kind == NodePath::Kind::Columns      ? ado::adSchemaColumns
                           : path.kind == NodePath::Kind::Parameters ? ado::adSchemaProcedureParameters
                                                                     : 0;
    rowset = OpenSchema(*conn_, schema, &restrictions);
    if (!rowset) {
      MsgBox("Failed to get this schema information.");
      return;
    }
    const std::string fullName = path.FullName();
    // Must come before the panels are set below, since arming the switch puts the previous
    // object's status texts back.
    SetViewSwitchState(path.kind == NodePath::Kind::Columns ? fullName : std::string());
    if (path.kind == NodePath::Kind::Columns) {
      selectedObject_ = fullName;
      selectedSchema_ = path.schema;
      selectedName_ = path.object;
    }
    // Taken while the rowset is still open; it may be closed a few lines on.
    const int32_t count = rowset->RecordCount();
    std::string countText = "Record Count: ";
    if (path.kind == NodePath::Kind::Columns) {
      view = BuildColumnsView(*rowset);
      countText = "Column Count: ";
    } else if (path.kind == NodePath::Kind::Parameters) {
      view = BuildParamsView(*rowset);
      countText = "Param Count: ";
    }
    // A built view replaces the rowset, which can then be closed. Without one the rowset itself
    // goes to the grid and has to stay open.
    if (view) CloseRowset(rowset);
    ShowDbRecordset(view ? view : rowset);
    txtQResult->hide();
    DataGridQuery->hide();
    DataGridTable->show();
    DataGridTable->raise();
    StretQryRst->Refresh();
    SetPanel("ResCount", fullName);
    SetPanel("RowCount", countText + std::to_string(count));
    // Saved last, so a return from the data view brings back this object's name and count.
    SaveStructStatus();
  } catch (const std::exception& e) {
    CloseRowset(rowset);
    // A view the grid already displays must stay open; only one that never reached it is closed.
    if (view && DataGridTable->DataSource() != view) CloseRowset(view);
    MsgBox(e.what());
  }
}

// Fills a node on its first expansion. Later ones find no placeholder and return at once, so new
// objects appear only after a refresh.
void FormSubMain::DBOTree_Expand(QTreeWidgetItem* node) {
  try {
    if (!node || node->childCount() == 0 || TextOf(node->child(0)) != "Dummy") return;
    // takeChild hands the item over to the caller, hence the delete. The placeholder goes before
    // the reading starts, so it never stands among real names.
    delete node->takeChild(0);
    if (!conn_) return;
    std::vector<QTreeWidgetItem*> chain;
    // Built with the root in front, so that positions in the chain match those in levelNames_.
    for (QTreeWidgetItem* up = node; up; up = up->parent()) chain.insert(chain.begin(), up);
    std::string schema;
    std::string tableType;
    bool procedures = false;
    for (size_t depth = 0; depth < chain.size() && depth < levelNames_.size(); ++depth) {
      const std::string text = TextOf(chain[depth]);
      if (levelNames_[depth] == "SCHEMA") {
        schema = text;
      } else if (levelNames_[depth] == "OBJECT") {
        if (text == "Table") tableType = "TABLE";
        else if (text == "View") tableType = "VIEW";
        else if (text == "Synonym") tableType = "SYNONYM";
        else if (text == "Procedure") procedures = true;
      }
    }
    const vb::Variant schemaRestriction = schema.empty() ? vb::Variant() : vb::Variant(schema);
    std::shared_ptr<ado::Recordset> rowsets[2];
    const char* nameColumn = "TABLE_NAME";
    if (procedures) {
      const std::vector<vb::Variant> restrictions{CatalogRestriction(), schemaRestriction};
      rowsets[0] = OpenSchema(*conn_, ado::adSchemaProcedures, &restrictions);
      nameColumn = "PROCEDURE_NAME";
    } else {
      // The positions are fixed by the tables rowset: catalog, schema, name, type. The name stays
      // empty to get all objects of the type.
      std::vector<vb::Variant> restrictions{CatalogRestriction(), schemaRestriction, vb::Variant(),
                                            vb::Variant(tableType)};
      rowsets[0] = OpenSchema(*conn_, ado::adSchemaTables, &restrictions);
      if (tableType == "TABLE") {
        // System tables have a type of their own and need a second read; they follow the ordinary
        // tables in the node.
        restrictions[3] = vb::Variant(std::string("SYSTEM TABLE"));
        rowsets[1] = OpenSchema(*conn_, ado::adSchemaTables, &restrictions);
      }
    }
    NameSet added;
    for (const auto& rowset : rowsets) {
      if (!rowset) continue;
      for (; !rowset->Eof(); rowset->MoveNext()) {
        const std::string name = vb::Trim(vb::CStr(rowset->Fields(nameColumn).Value()));
        // One set covers both rowsets, so a name found in each gets a single node.
        if (added.Insert(name)) AddNode(node, name, {});
      }
      CloseRowset(rowset);
    }
  } catch (const std::exception& e) {
    MsgBox(e.what());
  }
}

// Moves the connection to the database the alias now names, if that differs from the one the tree
// was built on. An empty name changes nothing.
void FormSubMain::RefreshDefaultDatabase() {
  if (!hasCatalogs_ || !dbAlias_) return;
  try {
    const std::string name = dbAlias_->GetDbProperty("DATABASE_NAME");
    if (!name.empty() && name != defaultDatabase_) conn_->SetDefaultDatabase(name);
  } catch (const std::exception&) {
    // The tree is built again on the old default database.
  }
}

void FormSubMain::RefreshTree() {
  HourGlassOn busy;
  busy.SetForm(this);
  // Has to come before the rebuild, because GenDBOTree reads the default database from the
  // connection.
  RefreshDefaultDatabase();
  try {
    GenDBOTree();
  } catch (const std::exception& e) {
    MsgBox(e.what());
  }
}

}  // namespace ferrydesk
