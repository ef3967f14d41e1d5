// The object browser's lists; a double-click runs a SELECT of the table
// without the long columns that the alias's route cannot carry.

#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QTabWidget>

#include "ado/field.h"
#include "ado/recordset.h"
#include "ado/types.h"
#include "browser_commands.h"
#include "fdk/foundation/db_alias.h"
#include "fdk/foundation/text_scan.h"
#include "ferrydesk/foundation/alias_table_cache.h"
#include "ferrydesk/foundation/clipboard.h"
#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/foundation/program.h"
#include "ferrydesk/foundation/small_dialogs.h"
#include "ferrydesk/foundation/stretchable.h"
#include "ferrydesk/main/form_main.h"
#include "ferrydesk/querywindow/form_sub_main.h"
#include "form_browser.h"
#include "vb/collection.h"
#include "vb/errors.h"
#include "vb/text.h"

namespace ferrydesk {

namespace {

const char kChooseAlias[] = "Choose Database Alias first please.";

// Collection items count from 1, hence the loop's bounds. A null collection gives an empty list,
// so callers need not test for one.
std::vector<std::string> Texts(const std::shared_ptr<vb::Collection>& collection) {
  std::vector<std::string> texts;
  if (collection)
    for (int32_t i = 1; i <= collection->Count(); ++i) texts.push_back(vb::CStr(collection->Item(i)));
  return texts;
}

// The comparison is exact, including case: "Id" does not match "ID".
bool NameInCollection(const std::string& name, const std::vector<std::string>& names) {
  for (const std::string& entry : names)
    if (entry == name) return true;
  return false;
}

// The alias and the table chosen; false when there is nothing to read,
// after asking for an alias when none is chosen.
bool Chosen(const QComboBox* aliasBox, const QComboBox* tableBox, std::string& aliasName, std::string& table) {
  // Both texts are set even when the result is false. A missing alias is reported, but a missing
  // table ends the caller silently.
  aliasName = aliasBox->currentText().toStdString();
  table = tableBox->currentText().toStdString();
  if (aliasName.empty()) {
    MsgBox(kChooseAlias);
    return false;
  }
  return !table.empty();
}

bool IsJetChannel(const std::string& channel) { return channel == "THROUGH_JET" || channel == "IS_JET"; }

}  // namespace

fdk::AliasPtr KnownAlias(fdk::IDbFerry& man, const std::string& aliasName) {
  // Turns a null result into a raised error, so that callers can dereference what they get and
  // leave the message to their own catch.
  fdk::AliasPtr alias = man.GetDbAlias(aliasName);
  if (!alias) vb::Raise(vb::kErrObjectNotSet);
  return alias;
}

// Oracle lists another owner's table as "owner.table"; elsewhere a dot is
// part of the name.
std::string QuotedTableReference(fdk::IDbAlias& alias, const std::string& table) {
  std::string schema, object = table;
  const size_t dot = table.find('.');
  // The alias's property is asked for only when the name has a dot. On Oracle "SCOTT.EMP" gives
  // schema "SCOTT" and object "EMP"; elsewhere "a.b" stays one object with an empty schema. Only
  // the first dot splits, so "A.B.C" gives "A" and "B.C".
  if (dot != std::string::npos && vb::Upper(alias.GetDbProperty("DBMS Name")).find("ORACLE") != std::string::npos) {
    schema = table.substr(0, dot);
    object = table.substr(dot + 1);
  }
  return "[" + alias.name() + "]." + QuoteObjectName(alias, schema, object);
}

std::string BuildTableSelect(fdk::IDbFerry& man, const std::string& aliasName, const std::string& table,
                             const std::string& channel, std::vector<std::string>* longFields) {
  fdk::AliasPtr alias = KnownAlias(man, aliasName);
  const std::string reference = QuotedTableReference(*alias, table);
  // The condition is never true, so the recordset brings the field descriptions without any row.
  std::shared_ptr<ado::Recordset> probe = man.SQLRead("SELECT * FROM " + reference + " WHERE 1=2");
  std::vector<std::string> columns;
  try {
    for (int32_t i = 0; probe && i < probe->Fields().Count(); ++i) {
      const ado::Field& field = probe->Fields(vb::Variant(i));
      const int32_t type = field.Type();
      const bool longField = (field.Attributes() & ado::adFldLong) != 0;
      // A null longFields means that no column is left out, whatever the channel. Otherwise a long
      // column stays only on a Jet channel and only as long text: adLongVarWChar is kept through
      // THROUGH_JET, while a long binary column is skipped there and on other channels.
      if (longField && longFields &&
          (!IsJetChannel(channel) || (type != ado::adLongVarChar && type != ado::adLongVarWChar))) {
        // The plain name is collected for the message to the user; the quoted one below is for the
        // statement.
        longFields->push_back(field.Name());
        continue;
      }
      columns.push_back(QuoteAliasName(*alias, field.Name()));
    }
  } catch (...) {
    // The probe is closed on this path too, before the error goes on to the caller.
    CloseIfOpen(probe);
    throw;
  }
  CloseIfOpen(probe);
  // Reached when all columns were left out as long ones, or when the probe was null and the loop
  // never ran. Without this the result would be a SELECT with an empty column list.
  if (columns.empty())
    throw fdk::Error(vb::kErrInvalidCall, "FormMain", "The table " + table + " has no column that can be retrieved.");
  return "SELECT " + fdk::JoinGroup(columns, ", ") + " FROM " + reference;
}

template <class T>
T* BrowserCommands::Control(const char* name) const {
  // Searches by object name and type among all descendants of DBO_Stretch. It gives null when
  // nothing matches, and callers use the result directly, so name and type must agree with the
  // form.
  return main_.DBO_Stretch->findChild<T*>(name);
}

BrowserCommands::BrowserCommands(FormMain& main) : QObject(&main), main_(main) {
  // The channel type shows under the data source's texts.
  QWidget* page = Control<QLineEdit>("DBO_DbmsText")->parentWidget();
  // Placed on the same page as DBO_DbmsText, so that Control finds it by its object name.
  // DBO_AliasCombo_Click fills it, and DBO_TableList_DblClick reads it back as the channel for
  // BuildTableSelect.
  auto* channel = new QLineEdit(page);
  channel->setObjectName("txtFdkChannelType");
  channel->setAccessibleName("txtFdkChannelType");
  channel->setReadOnly(true);
  for (const char* name : {"DBO_AliasText", "DBO_DsnText", "DBO_DatabaseText", "DBO_DbmsText"})
    Control<QLineEdit>(name)->setReadOnly(true);
  // currentIndexChanged also fires when code changes the selection, so the browser follows the
  // alias box however it is changed.
  connect(main_.DBO_AliasCombo, &QComboBox::currentIndexChanged, this, [this] { DBO_AliasCombo_Click(); });
  auto* tables = Control<QListWidget>("DBO_TableList");
  connect(tables, &QListWidget::currentRowChanged, this, [this] { DBO_TableList_Click(); });
  connect(tables, &QListWidget::itemDoubleClicked, this, [this] { DBO_TableList_DblClick(); });
  // The other boxes use activated, which fires only on the user's choice. Filling them or setting
  // their index to -1 in code therefore starts no reading of columns or indexes.
  connect(Control<QComboBox>("DBO_TableCombo"), &QComboBox::activated, this, [this] { DBO_TableCombo_Click(); });
  connect(Control<QComboBox>("DBO_IndexTableCombo"), &QComboBox::activated, this,
          [this] { DBO_IndexTableCombo_Click(); });
  connect(Control<QComboBox>("DBO_IndexCombo"), &QComboBox::activated, this, [this] { DBO_IndexCombo_Click(); });
  connect(main_.Menu("mnuRefresh"), &QAction::triggered, this, &BrowserCommands::RefreshAlias);
  connect(main_.Menu("mnuCopy"), &QAction::triggered, this, &BrowserCommands::CopyToClipboard);
}

void BrowserCommands::DBO_AliasCombo_Click() {
  HourGlassOn wait;
  auto* tables = Control<QListWidget>("DBO_TableList");
  auto* tableCombo = Control<QComboBox>("DBO_TableCombo");
  auto* indexTableCombo = Control<QComboBox>("DBO_IndexTableCombo");
  {
    // Clearing the list could otherwise signal a row change and run DBO_TableList_Click in the
    // middle of the reset; selectedTable_ is emptied by hand below instead.
    const QSignalBlocker blockList(tables);
    tables->clear();
  }
  selectedTable_.clear();
  tableCombo->clear();
  indexTableCombo->clear();
  Control<QListWidget>("DBO_ColumnList")->clear();
  Control<QListWidget>("DBO_IndexColumnList")->clear();
  Control<QComboBox>("DBO_IndexCombo")->clear();
  for (const char* name :
       {"DBO_AliasText", "DBO_DsnText", "DBO_DatabaseText", "DBO_DbmsText", "DBO_IndexPropText", "txtFdkChannelType"})
    Control<QLineEdit>(name)->clear();
  const std::string aliasName = main_.DBO_AliasCombo->currentText().toStdString();
  // By now everything of the former alias is gone, so an empty choice or an unknown alias leaves a
  // blank browser.
  if (aliasName.empty()) return;
  try {
    fdk::AliasPtr alias = main_.Man().GetDbAlias(aliasName);
    if (!alias) return;
    // Read before the first text is set, so a failure here shows its message over an empty browser
    // rather than a half-filled one.
    const std::vector<std::string> names = Texts(DbInforStore::GetAliasInfo(aliasName));
    Control<QLineEdit>("DBO_AliasText")->setText(QString::fromStdString(alias->name()));
    Control<QLineEdit>("DBO_DsnText")->setText(QString::fromStdString(alias->DSN()));
    Control<QLineEdit>("DBO_DatabaseText")->setText(QString::fromStdString(alias->database()));
    Control<QLineEdit>("DBO_DbmsText")->setText(QString::fromStdString(alias->GetDbProperty("DBMS Name")));
    Control<QLineEdit>("txtFdkChannelType")->setText(QString::fromStdString(alias->GetDbProperty("FDK_CHANNEL_TYPE")));
    const QSignalBlocker blockList(tables);
    for (const std::string& name : names) {
      const QString text = QString::fromStdString(name);
      tables->addItem(text);
      tableCombo->addItem(text);
      indexTableCombo->addItem(text);
    }
    // Qt selects the first item added to an empty box. Undoing that leaves no table chosen, and
    // Chosen then returns false until the user picks one.
    tableCombo->setCurrentIndex(-1);
    indexTableCombo->setCurrentIndex(-1);
  } catch (const std::exception& e) {
    MsgBox(e.what());
  }
}

void BrowserCommands::DBO_TableList_Click() {
  // Cleared first, so that it stays empty when the list has no current item. The stored form is
  // unquoted, such as "[Sales].ORDERS", and CopySelectStatement takes it apart again.
  selectedTable_.clear();
  auto* tables = Control<QListWidget>("DBO_TableList");
  if (tables->count() > 0 && tables->currentItem())
    selectedTable_ =
        "[" + main_.DBO_AliasCombo->currentText().toStdString() + "]." + tables->currentItem()->text().toStdString();
}

void BrowserCommands::DBO_TableList_DblClick() {
  auto* tables = Control<QListWidget>("DBO_TableList");
  if (tables->count() == 0 || !tables->currentItem()) return;
  const std::string aliasName = main_.DBO_AliasCombo->currentText().toStdString();
  const std::string table = tables->currentItem()->text().toStdString();
  try {
    std::vector<std::string> longFields;
    const std::string channel = Control<QLineEdit>("txtFdkChannelType")->text().toStdString();
    const std::string statement = BuildTableSelect(main_.Man(), aliasName, table, channel, &longFields);
    // The columns left out are named before the query runs, so the user knows why the result is
    // narrower than the table.
    if (!longFields.empty())
      MsgBox(std::string(longFields.size() == 1 ? "Long var field, " : "Long var fields, ") +
             fdk::JoinGroup(longFields, ", ") + ", will not be retrieved.");
    main_.RunQuery(statement);
    // Reached only when neither building the statement nor RunQuery has thrown.
    main_.SetPanel("ResCount", "[" + aliasName + "]." + table);
  } catch (const std::exception& e) {
    MsgBox(e.what());
  }
}

void BrowserCommands::DBO_TableCombo_Click() {
  HourGlassOn wait;
  std::string aliasName, table;
  if (!Chosen(main_.DBO_AliasCombo, Control<QComboBox>("DBO_TableCombo"), aliasName, table)) return;
  try {
    fdk::AliasPtr alias = KnownAlias(main_.Man(), aliasName);
    // As in BuildTableSelect, an impossible condition fetches the columns alone; here the long
    // ones are listed as well.
    std::shared_ptr<ado::Recordset> probe =
        main_.Man().SQLRead("select * from " + QuotedTableReference(*alias, table) + " where 1=2");
    std::vector<std::string> columns;
    for (int32_t i = 0; probe && i < probe->Fields().Count(); ++i)
      columns.push_back(probe->Fields(vb::Variant(i)).Name());
    CloseIfOpen(probe);
    // The key is asked for with the table's name as listed, without the quoting used in the SELECT
    // above.
    const std::vector<std::string> key = Texts(main_.Man().GetTablePrimaryKey("[" + aliasName + "]." + table));
    auto* list = Control<QListWidget>("DBO_ColumnList");
    // The list is emptied only after both reads have succeeded, so an error leaves the former
    // columns in place.
    list->clear();
    // Key columns get a star and the others a blank, which keeps the prefix three characters wide:
    // "*  ID" and "   NAME".
    for (const std::string& column : columns)
      list->addItem(QString::fromStdString((NameInCollection(column, key) ? "*" : " ") + std::string("  ") + column));
  } catch (const std::exception& e) {
    MsgBox(e.what());
  }
}

void BrowserCommands::DBO_IndexTableCombo_Click() {
  // Done before the choice is tested, since the columns shown belong to an index of the former
  // table.
  Control<QListWidget>("DBO_IndexColumnList")->clear();
  std::string aliasName, table;
  if (!Chosen(main_.DBO_AliasCombo, Control<QComboBox>("DBO_IndexTableCombo"), aliasName, table)) return;
  try {
    fdk::AliasPtr alias = KnownAlias(main_.Man(), aliasName);
    const std::vector<std::string> entries = Texts(alias->GetTableIndexes(table));
    auto* indexes = Control<QComboBox>("DBO_IndexCombo");
    indexes->clear();
    // Holds the kinds for the indexes of the current table only, so it is emptied together with
    // the box.
    main_.IndexPropertyCol.clear();
    for (const std::string& entry : entries) {
      std::string name = entry;
      if (entry.find(' ') != std::string::npos) {
        // The suffix includes its blank, so "PK_ORDERS PU" gives the name "PK_ORDERS" and the code
        // "PU", while "IX MENU" keeps its full name although it ends in U. An entry without a
        // known code gets no map entry.
        for (const char* code : {"PU", "P", "U"}) {
          const std::string suffix = std::string(" ") + code;
          if (entry.size() > suffix.size() && entry.ends_with(suffix)) {
            name = entry.substr(0, entry.size() - suffix.size());
            // The key is trimmed like the item's text below, because DBO_IndexCombo_Click looks
            // the kind up by that text.
            main_.IndexPropertyCol[vb::Trim(name)] = code;
            break;
          }
        }
      }
      // A plain name may come with the blank that would lead its kind.
      indexes->addItem(QString::fromStdString(vb::Trim(name)));
    }
    indexes->setCurrentIndex(-1);
    Control<QLineEdit>("DBO_IndexPropText")->clear();
  } catch (const std::exception& e) {
    MsgBox(e.what());
  }
}

void BrowserCommands::DBO_IndexCombo_Click() {
  std::string aliasName, table;
  if (!Chosen(main_.DBO_AliasCombo, Control<QComboBox>("DBO_IndexTableCombo"), aliasName, table)) return;
  const std::string index = Control<QComboBox>("DBO_IndexCombo")->currentText().toStdString();
  if (index.empty()) return;
  try {
    // Uses find rather than the index operator, which would add an empty entry for an index
    // without a kind. "P" and "PU" both show as primary key, "U" as unique, and a missing entry as
    // an empty text.
    const auto found = main_.IndexPropertyCol.find(index);
    const std::string code = found == main_.IndexPropertyCol.end() ? std::string() : found->second;
    Control<QLineEdit>("DBO_IndexPropText")
        ->setText(code == "P" || code == "PU" ? "primary key"
                  : code == "U"               ? "unique"
                                              : "");
    fdk::AliasPtr alias = KnownAlias(main_.Man(), aliasName);
    const std::vector<std::string> columns = Texts(alias->GetIndexColumns(table, index));
    auto* list = Control<QListWidget>("DBO_IndexColumnList");
    // The old columns stay until the new ones have been read.
    list->clear();
    for (const std::string& column : columns) list->addItem(QString::fromStdString(column));
  } catch (const std::exception& e) {
    MsgBox(e.what());
  }
}

void BrowserCommands::RefreshAlias() {
  std::string aliasName;
  {
    // The inner block destroys the dialog before the cached information is dropped and the browser
    // is filled again; only the chosen name outlives it.
    DlgRefresh dialog(&main_);
    dialog.exec();
    if (!dialog.Confirmed) return;
    aliasName = vb::Trim(dialog.ComboAlias->currentText().toStdString());
  }
  try {
    HourGlassOn wait;
    DbInforStore::DropAliasInfo(aliasName);
  } catch (const std::exception& e) {
    MsgBox(e.what());
  }
  // Runs even after a failed drop. Only when the refreshed alias is the one on display are its
  // lists filled again, through GetAliasInfo; otherwise the browser stays as it is.
  if (main_.DBO_AliasCombo->currentText().toStdString() == aliasName) DBO_AliasCombo_Click();
}

void BrowserCommands::CopyToClipboard() {
  QWidget* tables = Control<QListWidget>("DBO_TableList");
  // Compares the widgets themselves: the SELECT is copied only while the table list has the focus
  // within the main window.
  if (main_.focusWidget() == tables) CopySelectStatement();
  else CopyActiveControl(&main_);
}

void BrowserCommands::CopySelectStatement() {
  try {
    // In "[Sales].ORDERS" the mark is found at 6, so the alias is the 5 characters from 1,
    // "Sales", and the table starts at 8, "ORDERS".
    const size_t close = selectedTable_.find("].");
    if (selectedTable_.empty() || close == std::string::npos) return;
    // With a null list no column is skipped and the channel is not looked at, so the copied SELECT
    // names the long columns too, unlike the one a double-click runs.
    const std::string statement = BuildTableSelect(main_.Man(), selectedTable_.substr(1, close - 1),
                                                   selectedTable_.substr(close + 2), {}, nullptr);
    QApplication::clipboard()->setText(QString::fromStdString(statement));
  } catch (const std::exception& e) {
    MsgBox(e.what());
  }
}

// FormMain's members of the group.
void FormMain::DBO_AliasCombo_Click() { browserCommands_->DBO_AliasCombo_Click(); }
// Returns a reference to the member, so its text changes with the next selection; copy it to keep
// it.
const std::string& FormMain::SelectedTable() const { return browserCommands_->SelectedTable(); }

}  // namespace ferrydesk
