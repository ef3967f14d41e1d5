#pragma once
// The program folder and the application database's file names in it.
// Module-wide state of the library: set when the first library object is
// created, shared by every object of the process. Folders end in "/".

#include <string>

namespace fdk {

// The program folder, "" until set.
const std::string& ProgramFolder();
// Sets the program folder; a "/" is added when missing.
void SetProgramFolder(const std::string& folder);

// ProgramFolder + "FDK.mdb", set by OpenAppDatabase.
const std::string& AppDbPath();
// ProgramFolder + "UserFun.mdb", set by OpenAppDatabase.
const std::string& UserFunDbPath();
void SetAppDbPath(const std::string& path);
void SetUserFunDbPath(const std::string& path);

// The folder of the program's "App Paths" entry ("Ferrydesk.exe"), up to and
// including its last "/"; the current folder and "/" when there is none.
std::string FindProgramFolder();

// Where the first-run files that the build produces lie: $FERRYDESK_FIRSTRUN_DIR
// when set, else share/ferrydesk/firstrun/ beside the library's lib/ folder.
std::string FirstRunFolder();

// Creates the program folder when missing and copies into it each first-run
// file ("FDK00.mdb", "UserFun00.mdb", "DataExample/mdb/Lab00.mdb") of which
// neither the first-run copy nor its installed name ("FDK.mdb", ...) is there
// yet. Never overwrites a file. Returns false when the folder cannot be made
// or a copy fails (a partial copy is removed); the first-run step then finds
// what is missing and reports it.
bool InstallFirstRunFiles(const std::string& programFolder, const std::string& firstRunFolder);

}  // namespace fdk
