// The alias set and the workspace files of the main window.

#include <filesystem>
#include <string>
#include <vector>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>

#include "alias_commands.h"
#include "fdk/foundation/db_alias.h"
#include "ferrydesk/foundation/common.h"
#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/foundation/file_checks.h"
#include "ferrydesk/foundation/program.h"
#include "ferrydesk/foundation/small_dialogs.h"
#include "ferrydesk/foundation/win_menu.h"
#include "ferrydesk/main/workspace_dialogs.h"
#include "ferrydesk/querywindow/dlg_add_alias.h"
#include "ferrydesk/querywindow/dlg_del_alias.h"
#include "ferrydesk/querywindow/dlg_new_table.h"
#include "ferrydesk/querywindow/form_sub_main.h"
#include "frame_owner.h"
#include "vb/collection.h"
#include "vb/errors.h"
#include "vb/text.h"

namespace ferrydesk {

namespace {

// The result is a separate list that holds the aliases, so LoadWorkspace can have one removed from
// the library while it walks the list. A missing collection gives an empty list, and entries that
// are no alias are skipped.
std::vector<fdk::AliasPtr> AllAliases(fdk::IDbFerry& man) {
  std::vector<fdk::AliasPtr> aliases;
  if (fdk::CollectionPtr all = man.GetAllDbAliases())
    for (const auto& entry : *all)
      if (fdk::AliasPtr alias = fdk::AliasFromItem(entry.value)) aliases.push_back(alias);
  return aliases;
}

}  // namespace

// An Access file opens in a window, and so does a SQLite file, which the
// library opens as an Access-kind file; a "*.db" mask is a Paradox folder.
bool AliasCommands::ListedOnly(const std::string& dsn, const std::string& database) {
  if (!dsn.empty()) return false;
  const std::string lower = vb::Lower(database);
  // Tested before the wildcards, so a text with ".mdb" anywhere in it gets a window even if it
  // also holds a "*".
  if (lower.find(".mdb") != std::string::npos) return false;
  if (lower.find_first_of("*?") != std::string::npos) return true;
  const std::string extension = std::filesystem::path(lower).extension().string();
  return extension != ".db" && extension != ".sqlite" && extension != ".sqlite3";
}

AliasCommands::AliasCommands(FormMain& main) : QObject(&main), main_(main) {
  connect(main_.Menu("mnuNewSpace"), &QAction::triggered, this, &AliasCommands::RemoveAllAliases);
  connect(main_.Menu("mnuSaveSpace"), &QAction::triggered, this, &AliasCommands::SaveWorkspace);
  // The lambda drops the signal's checked flag and passes an empty file name, which makes
  // LoadWorkspace ask for one.
  connect(main_.Menu("mnuLoadSpace"), &QAction::triggered, this, [this] { LoadWorkspace({}); });
  connect(main_.Menu("mnuAddAlias"), &QAction::triggered, this, &AliasCommands::doAddAlias);
  connect(main_.Menu("mnuSubAlias"), &QAction::triggered, this, &AliasCommands::doRemoveAlias);
  connect(main_.Menu("mnuNewTable2"), &QAction::triggered, this, [] { ShowNewTableDialog(); });
}

void AliasCommands::doAddAlias() {
  DlgAddAlias& dialog = DlgAddAlias::Instance();
  ClearTextControls(&dialog);
  // A failure has said why; the dialog comes back with what was typed.
  do {
    dialog.exec();
    if (!DlgAddAlias::Confirmed) return;
  } while (!AddDefinedAlias(
      {DlgAddAlias::AliasName, DlgAddAlias::DSN, DlgAddAlias::UID, DlgAddAlias::PWD, DlgAddAlias::Database}));
}

void AliasCommands::doRemoveAlias() {
  try {
    DlgDelAlias& dialog = DlgDelAlias::Instance();
    // Filled anew for each use, since aliases come and go between two calls.
    dialog.Combo1->clear();
    for (const std::string& name : main_.AliasNames()) dialog.Combo1->addItem(QString::fromStdString(name));
    dialog.exec();
    const std::string name = dialog.Combo1->currentText().toStdString();
    // Trimming serves only this test for an empty choice; CloseAlias gets the name as listed,
    // because it looks the entry up by its exact text.
    if (!dialog.Confirmed || vb::Trim(name).empty()) return;
    CloseAlias(name);
  } catch (const std::exception& e) {
    MsgBox(e.what());
  }
}

// The main window can itself be a child window of an MDI area; alias windows then open beside it
// in the same area. Null when it has no such parent.
QMdiArea* AliasCommands::AliasArea() const {
  if (auto* sub = qobject_cast<QMdiSubWindow*>(main_.parentWidget())) return sub->mdiArea();
  return nullptr;
}

// Null also for an alias that is listed only, as no window is ever recorded for it.
FormSubMain* AliasCommands::GetSubWindow(const std::string& aliasName) const {
  for (const auto& [name, window] : aliasWindows_)
    if (vb::SameName(name, aliasName)) return window;
  return nullptr;
}

bool AliasCommands::OpenConnectionOk(fdk::IDbAlias& alias) { return ConnectionFailure(alias).empty(); }

// The alias must already be registered with the library. It is listed first and its window is
// recorded only once it has opened, so after a failure CloseAlias takes back the entry and the
// registration and finds no window to close. False means that the user has been told.
bool AliasCommands::OpenAliasWindowFor(const std::shared_ptr<fdk::IDbAlias>& alias) {
  const std::string name = alias->name();
  main_.DBO_AliasCombo->addItem(QString::fromStdString(name));
  try {
    TraceLine("create New FormSubMain");
    FormSubMain* window = OpenAliasWindow(AliasArea(), alias);
    TraceLine("frm.Initialize ok");
    aliasWindows_.emplace_back(name, window);
    return true;
  } catch (const std::exception& e) {
    // No alias stays listed and registered without its window.
    MsgBox(e.what());
    CloseAlias(name);
    return false;
  }
}

// Registers the alias with the library, reads it back and then takes one of two ways: a
// listed-only alias just gets its entry, any other must connect and then open its window. False
// sends doAddAlias back to its dialog, so each failure shows its box before returning.
bool AliasCommands::AddDefinedAlias(const Answers& answers) {
  HourGlassOn wait;
  try {
    TraceProcName("MainForm.doAddAlias");
    TraceLine("call man.AddDbAlias for " + answers.alias);
    main_.Man().AddDbAlias(answers.alias, answers.database, answers.dsn, answers.uid, answers.pwd);
    TraceLine("man.AddDbAlias Ok");
    fdk::AliasPtr alias = main_.Man().GetDbAlias(answers.alias);
    // Turns a missing alias into an exception, so that it is reported by the handler below like
    // the other failures.
    if (!alias) vb::Raise(vb::kErrObjectNotSet);
    if (ListedOnly(alias->DSN(), alias->database())) {
      main_.DBO_AliasCombo->addItem(QString::fromStdString(alias->name()));
      main_.SetMenuState("has_alias");
      return true;
    }
    TraceLine("call OpenConnectionOk");
    if (const std::string cause = ConnectionFailure(*alias); !cause.empty()) {
      TraceLine("open connection failed");
      // The name is copied because the removal and the message need it after the reference is
      // given up. This function lets go of the alias before the library is told to drop it.
      const std::string name = alias->name();
      alias.reset();
      main_.Man().RemoveDbAlias(name);
      MsgBox(AddFailedText(name, cause));
      return false;
    }
    TraceLine("OpenConnectionOk ok");
    // The box has been shown and the alias taken back by then, so nothing is left to undo here.
    if (!OpenAliasWindowFor(alias)) return false;
    main_.SetMenuState("has_alias");
    return true;
  } catch (const std::exception& e) {
    // A connection text in the library's words keeps its password hidden.
    const std::string description = FailureCause(e);
    TraceLine("Get Exception: " + description);
    MsgBox(description);
    return false;
  }
}

// Takes an alias out of the box, the library and the window list, in that order. Each step copes
// with a part that is not there, so this also cleans up an alias that was only half opened.
void AliasCommands::CloseAlias(const std::string& name) {
  const int entry =
      main_.DBO_AliasCombo->findText(QString::fromStdString(name), Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (entry >= 0) main_.DBO_AliasCombo->removeItem(entry);
  try {
    main_.Man().RemoveDbAlias(name);
  } catch (const std::exception& e) {
    // An alias the library no longer holds still leaves the window.
    MsgBox(e.what());
  }
  for (auto it = aliasWindows_.begin(); it != aliasWindows_.end(); ++it) {
    if (!vb::SameName(it->first, name)) continue;
    // Copied before the erase, which destroys the list's entry. Being a QPointer, it turns null if
    // the window has been deleted.
    QPointer<FormSubMain> window = it->second;
    aliasWindows_.erase(it);
    if (window) {
      const std::string caption = window->Caption();
      // Fetched while the window still exists. Closing the window may delete this frame too, and
      // the QPointer then keeps the later close() from touching it.
      QPointer<QMdiSubWindow> sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
      if (WindowMenu().MenuIndexOf(caption) >= 0) WindowMenu().DelWindow(caption);
      else window->Unload();
      // Off the MDI area at once, not only when the deletion comes round.
      if (sub) sub->close();
    }
    // The erase has made the iterator invalid, so the loop must not go on.
    break;
  }
  if (main_.DBO_AliasCombo->count() == 0) main_.SetMenuState("no_alias");
  // Runs last, so that the handler sees the box, the library and the windows as they are after the
  // removal.
  main_.DBO_AliasCombo_Click();
}

void AliasCommands::RemoveAllAliases() {
  try {
    // CloseAlias handles a failed removal in the library itself, so one such alias does not keep
    // the following ones open.
    for (const std::string& name : main_.AliasNames()) CloseAlias(name);
  } catch (const std::exception& e) {
    MsgBox(e.what());
  }
}

// Made on first use and then kept, with the main window as its owner. Answers from an earlier use
// are still in it, so LoadWorkspace resets it before showing it.
DlgLoadWS* AliasCommands::LoadWSDialog() {
  if (!loadWS_) loadWS_ = new DlgLoadWS(&main_);
  return loadWS_;
}

DlgSaveWS* AliasCommands::SaveWSDialog() {
  if (!saveWS_) saveWS_ = new DlgSaveWS(FrameOr(&main_));
  return saveWS_;
}

// Replaces the present aliases by those of a workspace file. A given name is used as it is; an
// empty one brings up the dialog, and leaving that without OK changes nothing.
void AliasCommands::LoadWorkspace(std::string fileName) {
  try {
    if (fileName.empty()) {
      DlgLoadWS* dialog = LoadWSDialog();
      dialog->txtFileName->clear();
      dialog->Confirmed = false;
      dialog->exec();
      if (!dialog->Confirmed) return;
      fileName = vb::Trim(dialog->txtFileName->text().toStdString());
    }
    // Checked before the present aliases are closed, so a refused file name leaves them open.
    if (!CheckFileName(fileName, "R")) return;
    HourGlassOn wait;
    if (main_.DBO_AliasCombo->count() > 0) RemoveAllAliases();
    main_.Man().LoadDbAliases(fileName, std::make_shared<vb::Collection>());
    std::vector<std::string> failed;
    for (const fdk::AliasPtr& alias : AllAliases(main_.Man())) {
      if (ListedOnly(alias->DSN(), alias->database())) {
        main_.DBO_AliasCombo->addItem(QString::fromStdString(alias->name()));
      } else if (OpenConnectionOk(*alias)) {
        // The result is not needed: on failure the call has shown its box and removed the alias.
        OpenAliasWindowFor(alias);
      } else {
        // Only noted here and removed after the loop, so that two dead aliases give one box with
        // two lines instead of two boxes.
        failed.push_back(alias->name());
      }
    }
    std::string report;
    for (const std::string& name : failed) {
      main_.Man().RemoveDbAlias(name);
      report += "\r\n" + name + " cannot be connected and is not loaded.";
    }
    if (!report.empty()) MsgBox(report);
    // Left alone when nothing was listed, so the menus do not offer alias commands for an empty
    // box.
    if (main_.DBO_AliasCombo->count() > 0) main_.SetMenuState("has_alias");
  } catch (const std::exception& e) {
    MsgBox(e.what());
  }
}

void AliasCommands::SaveWorkspace() {
  try {
    // Asks the library and not the alias box, since the library's set is what gets saved.
    if (AllAliases(main_.Man()).empty()) {
      MsgBox("Workspace is empty");
      return;
    }
    DlgSaveWS* dialog = SaveWSDialog();
    // The dialog is kept between uses, so the check box is set again and the old name cleared each
    // time.
    dialog->Check1->setChecked(true);
    dialog->txtFileName->clear();
    dialog->Confirmed = false;
    dialog->exec();
    // Paints at once, so the place the dialog covered is redrawn before the file is written.
    main_.repaint();
    if (!dialog->Confirmed) return;
    const std::string fileName = vb::Trim(dialog->txtFileName->text().toStdString());
    if (!CheckFileName(fileName, "W")) return;
    bool scramble = dialog->Check1->isChecked();
    main_.Man().SaveDbAliases(fileName, scramble, nullptr);
  } catch (const std::exception& e) {
    MsgBox(e.what());
  }
}

// FormMain's members of the group.
bool FormMain::ListedOnly(const std::string& dsn, const std::string& database) {
  // These members only pass the call on; the window list and the workspace dialogs belong to
  // AliasCommands.
  return AliasCommands::ListedOnly(dsn, database);
}
void FormMain::doAddAlias() { aliasCommands_->doAddAlias(); }
bool FormMain::AddDefinedAlias(const AliasAnswers& answers) { return aliasCommands_->AddDefinedAlias(answers); }
void FormMain::CloseAlias(const std::string& name) { aliasCommands_->CloseAlias(name); }
void FormMain::LoadWorkspace(std::string fileName) { aliasCommands_->LoadWorkspace(std::move(fileName)); }
void FormMain::SaveWorkspace() { aliasCommands_->SaveWorkspace(); }
FormSubMain* FormMain::GetSubWindow(const std::string& aliasName) const {
  return aliasCommands_->GetSubWindow(aliasName);
}
DlgLoadWS* FormMain::LoadWSDialog() { return aliasCommands_->LoadWSDialog(); }

}  // namespace ferrydesk
