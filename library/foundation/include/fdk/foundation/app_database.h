#pragma once
// The application database "FDK.mdb" in the program folder: the first-run
// choice of its file and the path file. The database is a SQLite file.

#include <memory>
#include <string>

namespace ado {
class Connection;
}

namespace fdk {

// The text of library error 65 when the application database cannot be opened.
extern const char* const kAppDatabaseErrorText;

// The first-run step: true when "FDK.mdb" is in the program folder, or after
// the first-run files of the installed Access version ("98" for Access 97,
// else "00") took their names; false when no Access version is registered.
// A file whose new name is taken already keeps its first-run name.
bool SelectAppDatabaseVersion();

// Opens "FDK.mdb" in the program folder (after the first-run step and the
// path file) through the Access driver text, with foreign keys enforced, and
// sets AppDbPath. Every failure is library error 65 with its three lines.
std::shared_ptr<ado::Connection> OpenAppDatabase();

// Steps of OpenAppDatabase before the connection opens: a program folder
// without "FDK.mdb" is made and seeded (InstallFirstRunFiles), the first-run step,
// the path file "fdk_path.txt" (the program folder on one line), UserFunDbPath.
// Returns the path of "FDK.mdb"; any failure is library error 65.
std::string PrepareAppDatabase();

}  // namespace fdk
