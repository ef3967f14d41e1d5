/*
 * Fills and reads list widgets and combo boxes, numbers form instances and hands tool windows from
 * one owner to another. The functions that change a list or combo block its signals meanwhile, so
 * that filling it by code does not run the slots meant for the user's choices.
 */
#include "job_forms.h"

#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/foundation/main_services.h"

namespace ferrydesk::jobforms {

int NextInstance(const std::string& form) {
  static std::map<std::string, int> counters;
  // A missing counter is created as 0, so the first call for a form gives 1.
  return ++counters[form];
}

std::vector<std::string> ListTexts(const QListWidget* list) {
  std::vector<std::string> texts;
  texts.reserve(static_cast<size_t>(list->count()));
  for (int i = 0; i < list->count(); ++i) texts.push_back(Text(list->item(i)->text()));
  return texts;
}

std::vector<bool> ListSelection(const QListWidget* list) {
  std::vector<bool> selected;
  selected.reserve(static_cast<size_t>(list->count()));
  for (int i = 0; i < list->count(); ++i) selected.push_back(list->item(i)->isSelected());
  return selected;
}

void SetListTexts(QListWidget* list, const std::vector<std::string>& texts) {
  const QSignalBlocker quiet(list);
  list->clear();
  for (const std::string& text : texts) list->addItem(Q(text));
}

void AddListText(QListWidget* list, const std::string& text) {
  const QSignalBlocker quiet(list);
  list->addItem(Q(text));
}

void AddComboTextOnce(QComboBox* combo, const std::string& text) {
  // The whole text is compared with regard to case, so "Load" and "LOAD" are two entries.
  if (combo->findText(Q(text), Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0) return;
  const QSignalBlocker quiet(combo);
  const QString shown = combo->currentText();
  const int current = combo->currentIndex();
  combo->addItem(Q(text));
  // Adding to an empty box would choose the entry; the choice stays the user's.
  combo->setCurrentIndex(current);
  // Setting the index overwrites the edit text, so what the user had typed is put back.
  if (combo->isEditable()) combo->setEditText(shown);
}

// Qt::Dialog keeps the tool a window of its own instead of embedding it in the owner. setParent
// hides a widget, so ShowOwnedBy must show it afterwards. A tool still parented when its owner is
// destroyed is deleted with it.
void OwnBy(QWidget* tool, QWidget* owner) {
  if (tool->parentWidget() == owner) return;
  const Qt::WindowFlags flags = tool->windowFlags();
  tool->setParent(owner, flags | Qt::Dialog);
}

void ShowOwnedBy(QWidget* tool, QWidget* owner) {
  OwnBy(tool, owner);
  tool->show();
  tool->raise();
}

void AskForRegistration() {
  const int answer = MsgBox(
      "As a user with no FDK database registration, you can define a \r\n"
      "temperary job and execute it, but you can neither save your job \r\n"
      "nor submit your job for later execusion. It is recommended that \r\n"
      "you should do FDK database registration now.",
      vbYesNo);
  if (answer != vbYes) return;
  if (MainServices* services = TheMainServices()) services->ShowAddUser();
}

}  // namespace ferrydesk::jobforms
