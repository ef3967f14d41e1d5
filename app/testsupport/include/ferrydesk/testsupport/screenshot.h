#pragma once
// Screenshots of single windows in tests: saved as NAME.png under
// $FD_SCREENSHOTS when it is set, so a person can look at what a test built.

#include <string>

class QWidget;

namespace ferrydesk::testing {

// The path written, or "" when FD_SCREENSHOTS is not set.
std::string SaveScreenshot(QWidget& widget, const std::string& name);

}  // namespace ferrydesk::testing
