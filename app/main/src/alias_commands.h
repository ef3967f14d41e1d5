#pragma once
// The main window's alias set, kept in step with the library: the alias
// box, one alias window per connected alias and its Window-menu entry; and
// the workspace files that save and restore the set. FormMain owns one and
// hands it its window.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QObject>
#include <QPointer>

#include "ferrydesk/main/form_main.h"

class QMdiArea;

namespace fdk {
class IDbAlias;
}

namespace ferrydesk {

class DlgSaveWS;

class AliasCommands : public QObject {
 public:
  using Answers = FormMain::AliasAnswers;

  // Connects the Management menu's alias and workspace entries of `main`.
  explicit AliasCommands(FormMain& main);

  // True for an alias without DSN whose database no window can open.
  static bool ListedOnly(const std::string& dsn, const std::string& database);
  // Management > Add Alias and Remove Alias, through their dialogs.
  void doAddAlias();
  void doRemoveAlias();
  // Registers the alias, tests it unless it is listed only, lists it and
  // opens its window; a failure says why (the driver's message) and leaves
  // it unregistered. False after a failure.
  bool AddDefinedAlias(const Answers& answers);
  // Unlists, unregisters and closes the alias (the first equal entry).
  void CloseAlias(const std::string& name);
  void RemoveAllAliases();
  // "" asks in DlgLoadWS.
  void LoadWorkspace(std::string fileName);
  void SaveWorkspace();
  FormSubMain* GetSubWindow(const std::string& aliasName) const;
  DlgLoadWS* LoadWSDialog();
  DlgSaveWS* SaveWSDialog();

 private:
  bool OpenConnectionOk(fdk::IDbAlias& alias);
  // Lists the alias and opens its window; false, after saying why and
  // closing the alias again, when the window cannot be made.
  bool OpenAliasWindowFor(const std::shared_ptr<fdk::IDbAlias>& alias);
  QMdiArea* AliasArea() const;

  FormMain& main_;
  std::vector<std::pair<std::string, QPointer<FormSubMain>>> aliasWindows_;
  QPointer<DlgLoadWS> loadWS_;
  QPointer<DlgSaveWS> saveWS_;
};

}  // namespace ferrydesk
