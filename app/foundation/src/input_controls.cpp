/*
 * Reads, checks, clears and fills input controls without the caller knowing which kind it holds.
 * The kind is found by trying casts in turn, and a kind that is not handled reads as empty text.
 */
#include "ferrydesk/foundation/input_controls.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/foundation/text_routines.h"

namespace ferrydesk {

namespace {

// The text of a text box, a combo box or a list box.
QString ControlText(const QWidget* control) {
  if (auto* line = qobject_cast<const QLineEdit*>(control)) return line->text();
  if (auto* plain = qobject_cast<const QPlainTextEdit*>(control)) return plain->toPlainText();
  if (auto* combo = qobject_cast<const QComboBox*>(control)) return combo->currentText();
  if (auto* list = qobject_cast<const QListWidget*>(control))
    return list->currentItem() ? list->currentItem()->text() : QString();
  return {};
}

// The search takes in children at any depth, so controls inside nested frames are cleared too.
// With removeEntries false, lists and combo boxes keep their entries and lose just the selection.
void ClearControls(QWidget* window, bool removeEntries) {
  if (!window) return;
  for (QComboBox* combo : window->findChildren<QComboBox*>()) {
    if (removeEntries) combo->clear();
    combo->setCurrentIndex(-1);
    if (combo->isEditable()) combo->clearEditText();
  }
  for (QLineEdit* line : window->findChildren<QLineEdit*>()) line->clear();
  for (QPlainTextEdit* plain : window->findChildren<QPlainTextEdit*>()) plain->clear();
  for (QListWidget* list : window->findChildren<QListWidget*>()) {
    if (removeEntries) list->clear();
    list->setCurrentRow(-1);
    list->clearSelection();
  }
}

}  // namespace

bool TextBoxIsEmpty(const QWidget* textBox) { return TrimSpaces(ControlText(textBox).toStdString()).empty(); }

// True means the text is missing and the user has been told, so a caller should stop on true. Text
// made of spaces alone counts as missing.
bool RequireText(const QWidget* textBox, const std::string& message) {
  if (!TextBoxIsEmpty(textBox)) return false;
  MsgBox(message, vbOKOnly, "");
  return true;
}

void ClearTextControls(QWidget* window) { ClearControls(window, false); }

void ClearFormControls(QWidget* window) { ClearControls(window, true); }

void TypeIntoControl(const std::string& text, QWidget* control) {
  if (!control) return;
  control->setFocus(Qt::OtherFocusReason);
  const QString typed = QString::fromStdString(text);
  if (auto* line = qobject_cast<QLineEdit*>(control)) {
    // insert works at the cursor and replaces selected text, as typing would.
    line->insert(typed);
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
    plain->insertPlainText(typed);
  } else if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->lineEdit()) {
    combo->lineEdit()->insert(typed);
  } else {
    // Other controls get a press and a release for each character. The key code is 0, so a control
    // that looks at key codes instead of the event's text sees no key. sendEvent finishes before
    // it returns, which is why the events can live on the stack.
    for (QChar c : typed) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QCoreApplication::sendEvent(control, &press);
      QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
      QCoreApplication::sendEvent(control, &release);
    }
  }
}

}  // namespace ferrydesk
