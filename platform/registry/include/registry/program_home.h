#pragma once
// Where the program folder lies on Linux.

#include <string>

namespace fdk {

// $FERRYDESK_HOME (made absolute) when set and not empty, else $XDG_DATA_HOME/ferrydesk/ when
// XDG_DATA_HOME is an absolute path, else ~/.local/share/ferrydesk/. Always
// ends in "/". Reads the environment anew on every call; creates nothing.
std::string ProgramHomeFromEnvironment();

}  // namespace fdk
