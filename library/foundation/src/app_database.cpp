#include "fdk/foundation/app_database.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "ado/connection.h"
#include "ado/types.h"
#include "fdk/foundation/errors.h"
#include "fdk/foundation/program_folder.h"
#include "fdk/foundation/text_scan.h"
#include "registry/registry.h"
#include "vb/text.h"

namespace fdk {
namespace {

namespace fs = std::filesystem;

// Renames when the source exists. A target that exists already is never
// replaced: it may be the user's own database.
void RenameIfPresent(const fs::path& from, const fs::path& to) {
  std::error_code error;
  if (!fs::exists(from, error) || fs::exists(to, error)) return;
  fs::rename(from, to, error);
}

void WritePathFile(const std::string& folder) {
  fs::path file = fs::path(folder) / "fdk_path.txt";
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << folder << "\r\n";
  out.close();
  if (!out) RaiseLibError(liberr::kFreeText, "Cannot write " + file.string());
}

}  // namespace

const char* const kAppDatabaseErrorText =
    "Cannot open Ferry Works's application database.\r\n"
    "Check that file FDK.MDB is installed in the directory for Ferry Works.\r\n"
    "Make sure that Micorsoft Access (98 or later version) is installed on your machine.";

bool SelectAppDatabaseVersion() {
  fs::path folder(ProgramFolder());
  std::error_code error;
  if (fs::exists(folder / "FDK.mdb", error)) return true;
  std::string version = RegGetString(kHkeyLocalMachine, "SOFTWARE\\CLASSES\\Access.Application\\CurVer", "");
  if (version.empty()) return false;
  const char* suffix = vb::SameName(TrimSpaces(version), "access.application.8") ? "98" : "00";
  RenameIfPresent(folder / ("FDK" + std::string(suffix) + ".mdb"), folder / "FDK.mdb");
  RenameIfPresent(folder / ("UserFun" + std::string(suffix) + ".mdb"), folder / "UserFun.mdb");
  RenameIfPresent(folder / ("DataExample/mdb/Lab" + std::string(suffix) + ".mdb"), folder / "DataExample/mdb/Lab.mdb");
  return true;
}

std::string PrepareAppDatabase() {
  try {
    // A new program folder is made and seeded with the first-run files.
    std::error_code error;
    if (!fs::exists(fs::path(ProgramFolder()) / "FDK.mdb", error))
      InstallFirstRunFiles(ProgramFolder(), FirstRunFolder());
    if (!SelectAppDatabaseVersion()) RaiseLibError(liberr::kFreeText, kAppDatabaseErrorText);
    WritePathFile(ProgramFolder());
    SetUserFunDbPath(ProgramFolder() + "UserFun.mdb");
    std::string path = ProgramFolder() + "FDK.mdb";
    if (!fs::is_regular_file(path, error)) RaiseLibError(liberr::kAppDatabaseMissing, ProgramFolder());
    return path;
  } catch (...) {
    RaiseLibError(liberr::kFreeText, kAppDatabaseErrorText);
  }
}

std::shared_ptr<ado::Connection> OpenAppDatabase() {
  try {
    std::string path = PrepareAppDatabase();
    auto connection = ado::Connection::Create();
    connection->Open("Driver={Microsoft Access Driver (*.mdb)};DBQ=" + path, "", "");
    // SQLite enforces the repository's references only when asked, per connection.
    connection->Execute("PRAGMA foreign_keys = ON", nullptr, ado::adExecuteNoRecords);
    SetAppDbPath(path);
    return connection;
  } catch (...) {
    RaiseLibError(liberr::kFreeText, kAppDatabaseErrorText);
  }
}

}  // namespace fdk
