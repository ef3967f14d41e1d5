// Stand-ins until the tool dialogs are built: each command says so.

#include <string>

#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/querywindow/tool_dialogs.h"

namespace ferrydesk {

namespace {
void NotYet(const std::string& command) { MsgBox(command + " is not available yet.", vbOKOnly | vbInformation); }
}  // namespace

void ShowDataTypes(FormSubMain&) { NotYet("Data Type Supported"); }
void ShowTypeHelp(FormSubMain&) { NotYet("Data Type Definition"); }
void FilterResult(FormSubMain&) { NotYet("Filtering Result"); }
void SortResult(FormSubMain&) { NotYet("Sorting Result"); }
void SaveResult(FormSubMain&) { NotYet("Save Result"); }

}  // namespace ferrydesk
