#pragma once
// Outside locations read from the registry by one path text: the program
// folder, the report designer and the browser.

#include <string>

namespace ferrydesk {

// "HIVE\key\path\value" (a trailing "\" reads the key's default value);
// false, with value empty, when the path or the read fails.
bool RegGetByPathChecked(const std::string& path, std::string& value);
// The "path" value of the executable's App Paths entry, else its default
// value, else "".
std::string GetAppFolder(const std::string& exeName);
// The report designer's executable, "" when the registry names none.
std::string GetCrystalDesignerPath();
// The trimmed default value of the executable's App Paths entry, or "".
std::string GetAppExePath(const std::string& exeName);

}  // namespace ferrydesk
