#pragma once
// Builders and small helpers the job dialogs share: controls named as the
// forms name them, list and combo texts, and showing a shared tool window
// owned by the dialog that uses it.

#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QWidget>

#include "ferrydesk/foundation/form_building.h"

namespace ferrydesk::jobforms {

// A control of the form's name; a button, label or frame gets its caption.
template <class T>
T* Make(QWidget* parent, const char* name, const char* caption = nullptr) {
  auto* control = new T(parent);
  control->setObjectName(name);
  if (caption) {
    if constexpr (std::is_base_of_v<QAbstractButton, T> || std::is_base_of_v<QLabel, T>) {
      control->setText(QString::fromUtf8(caption));
    } else if constexpr (std::is_base_of_v<QGroupBox, T>) {
      control->setTitle(QString::fromUtf8(caption));
    }
  }
  return control;
}

inline std::string Text(const QString& text) { return text.toStdString(); }
using ferrydesk::Q;
using ferrydesk::Trimmed;

// The next instance number of a dialog that can be open several times
// (counted per form name for the whole run, from 1).
int NextInstance(const std::string& form);

std::vector<std::string> ListTexts(const QListWidget* list);
std::vector<bool> ListSelection(const QListWidget* list);
void SetListTexts(QListWidget* list, const std::vector<std::string>& texts);
void AddListText(QListWidget* list, const std::string& text);
// Appends the text unless an equal entry is listed already.
void AddComboTextOnce(QComboBox* combo, const std::string& text);

// Makes `owner` the tool's owner: a window of its own above it.
void OwnBy(QWidget* tool, QWidget* owner);
// OwnBy, then shows the tool modeless.
void ShowOwnedBy(QWidget* tool, QWidget* owner);

// The prompt of a job dialog opened with no user; Yes shows the add-user
// dialog.
void AskForRegistration();

}  // namespace ferrydesk::jobforms
