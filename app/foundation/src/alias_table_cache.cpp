/*
 * Remembers the table list read from a database alias and offers a dialog to choose an alias. The
 * map is shared program state, keyed by upper-cased alias name and used without a lock. A load
 * asks the library for the alias first and reads the tables again when the alias object is not the
 * remembered one. The dialog leaves the cache alone: it records the answer in Confirmed and hides.
 */
#include "ferrydesk/foundation/alias_table_cache.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <map>

#include "fdk/foundation/db_alias.h"
#include "ferrydesk/foundation/form_building.h"
#include "ferrydesk/foundation/program.h"
#include "vb/error.h"
#include "vb/text.h"

namespace ferrydesk {

namespace DbInforStore {

namespace {

struct Entry {
  // The alias object the list was read from: a name removed and added
  // again is another object, whose tables are read anew.
  std::weak_ptr<fdk::IDbAlias> alias;
  std::shared_ptr<vb::Collection> tables;
};

std::map<std::string, Entry>& Cache() {
  static std::map<std::string, Entry> cache;
  return cache;
}

}  // namespace

// Looks in the cache alone, so the list may belong to an alias object replaced since; null when
// the name was not loaded.
std::shared_ptr<vb::Collection> FindAliasInfo(const std::string& aliasName) {
  auto found = Cache().find(vb::Upper(aliasName));
  return found == Cache().end() ? nullptr : found->second.tables;
}

std::shared_ptr<vb::Collection> LoadAliasInfo(const std::string& aliasName) {
  const std::string key = vb::Upper(aliasName);
  auto found = Cache().find(key);
  fdk::AliasPtr alias;
  try {
    alias = TheProgram().Man().GetDbAlias(aliasName);
  } catch (const fdk::Error&) {
    // An alias gone from the library keeps its entry.
    if (found != Cache().end()) return found->second.tables;
    throw;
  }
  // An expired weak pointer locks to null, which cannot equal the alias tested here as non-null.
  if (found != Cache().end() && alias && found->second.alias.lock() == alias) return found->second.tables;
  if (!alias) return found == Cache().end() ? nullptr : found->second.tables;
  // Read before the entry is stored: if GetTables throws, the previous entry stays.
  std::shared_ptr<vb::Collection> tables = alias->GetTables();
  Cache()[key] = Entry{alias, tables};
  return tables;
}

std::shared_ptr<vb::Collection> GetAliasInfo(const std::string& aliasName) { return LoadAliasInfo(aliasName); }

void DropAliasInfo(const std::string& aliasName) {
  // Erasing first forces a new read. It also removes the fallback, so the error for an alias that
  // is gone reaches the caller.
  Cache().erase(vb::Upper(aliasName));
  LoadAliasInfo(aliasName);
}

}  // namespace DbInforStore

DlgRefresh::DlgRefresh(QWidget* parent) : QDialog(parent) {
  setObjectName("DlgRefresh");
  setWindowTitle("Get Fresh Schema Information");
  setModal(true);
  Label1 = Make<QLabel>(this, "Label1", "Choose Database Alias");
  ComboAlias = Make<QComboBox>(this, "ComboAlias");
  ComboAlias->setAccessibleName("Database alias");
  Label1->setBuddy(ComboAlias);
  OKButton = Make<QPushButton>(this, "OKButton", "OK");
  OKButton->setDefault(true);
  CancelButton = Make<QPushButton>(this, "CancelButton", "Cancel");

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addWidget(ComboAlias);
  layout->addStretch();
  layout->addLayout(ButtonRow({}, {OKButton, CancelButton}));
  resize(320, 130);

  if (TheProgram().AliasList)
    for (const std::string& name : TheProgram().AliasList()) ComboAlias->addItem(Q(name));

  connect(OKButton, &QPushButton::clicked, this, &DlgRefresh::OKButton_Click);
  connect(CancelButton, &QPushButton::clicked, this, &DlgRefresh::CancelButton_Click);
}

void DlgRefresh::OKButton_Click() {
  // hide() ends a modal loop without setting a dialog result, so Confirmed is what tells OK from
  // Cancel.
  Confirmed = true;
  hide();
}

void DlgRefresh::CancelButton_Click() {
  Confirmed = false;
  hide();
}

void DlgRefresh::reject() { CancelButton_Click(); }

void DlgRefresh::closeEvent(QCloseEvent* event) {
  CancelButton_Click();
  event->accept();
}

}  // namespace ferrydesk
