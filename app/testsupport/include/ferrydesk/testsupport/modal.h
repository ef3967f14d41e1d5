#pragma once
// Drives a modal dialog from a test: the action runs on the dialog once
// exec() shows it (the next turn of the event loop).

#include <functional>

class QWidget;

namespace ferrydesk::testing {

// `action` receives the active modal widget; a test failure is recorded
// when none is showing by then.
void OnNextModal(std::function<void(QWidget* modal)> action);

}  // namespace ferrydesk::testing
