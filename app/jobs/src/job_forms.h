#pragma once
// Small helpers the job dialogs share: list and combo texts, and showing a
// shared tool window owned by the dialog that uses it.

#include <map>
#include <string>
#include <vector>

#include <QComboBox>
#include <QListWidget>
#include <QWidget>

#include "ferrydesk/foundation/form_building.h"

namespace ferrydesk::jobforms {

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
