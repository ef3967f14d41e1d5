#include "fdk/foundation/program_folder.h"

#include <dlfcn.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

#include "registry/registry.h"
#include "vb/replacing_file.h"

namespace fdk {
namespace {

namespace fs = std::filesystem;

std::string& FolderState() {
  static std::string folder;
  return folder;
}
std::string& AppDbState() {
  static std::string path;
  return path;
}
std::string& UserFunState() {
  static std::string path;
  return path;
}

std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// The first-run files: the build's name and the name the first-run step gives it.
struct FirstRunFile {
  const char* firstRunName;
  const char* installedName;
};
constexpr std::array<FirstRunFile, 3> kFirstRunFiles{{
    {"FDK00.mdb", "FDK.mdb"},
    {"UserFun00.mdb", "UserFun.mdb"},
    {"DataExample/mdb/Lab00.mdb", "DataExample/mdb/Lab.mdb"},
}};

// The repository and the user-function database hold password hashes and
// rules: copied the owner's only, whatever the first-run file's mode, and
// under a temporary name so that a failed copy never looks complete.
bool CopyOwnerOnly(const fs::path& source, const fs::path& target) {
  std::ifstream in(source, std::ios::binary);
  if (!in) return false;
  vb::ReplacingFile out(target.string(), 0600);
  std::array<char, 65536> chunk{};
  while (in.read(chunk.data(), chunk.size()) || in.gcount() > 0)
    out.Write(std::string_view(chunk.data(), static_cast<size_t>(in.gcount())));
  return !in.bad() && out.Commit();
}

}  // namespace

const std::string& ProgramFolder() { return FolderState(); }
void SetProgramFolder(const std::string& folder) { FolderState() = WithSlash(folder); }
const std::string& AppDbPath() { return AppDbState(); }
const std::string& UserFunDbPath() { return UserFunState(); }
void SetAppDbPath(const std::string& path) { AppDbState() = path; }
void SetUserFunDbPath(const std::string& path) { UserFunState() = path; }

std::string FindProgramFolder() {
  std::string exe = GetAppPathsFolder(kProgramExeName);
  if (!exe.empty()) {
    size_t slash = exe.rfind('/');
    if (slash != std::string::npos) return exe.substr(0, slash + 1);
  }
  std::error_code error;
  fs::path current = fs::current_path(error);
  return WithSlash(error ? std::string(".") : current.string());
}

std::string FirstRunFolder() {
  if (const char* dir = std::getenv("FERRYDESK_FIRSTRUN_DIR"); dir && *dir) return WithSlash(dir);
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&FirstRunFolder), &info) == 0 || !info.dli_fname) return {};
  std::error_code error;
  fs::path library = fs::canonical(info.dli_fname, error);
  if (error) return {};
  return WithSlash((library.parent_path().parent_path() / "share/ferrydesk/firstrun").string());
}

bool InstallFirstRunFiles(const std::string& programFolder, const std::string& firstRunFolder) {
  std::error_code error;
  fs::path folder(programFolder);
  // A folder made here is the user's only; one that is there keeps the mode
  // its owner gave it (the files that hold secrets are 0600 in any case).
  if (!fs::is_directory(folder, error)) {
    fs::create_directories(folder, error);
    if (error) return false;
    fs::permissions(folder, fs::perms::owner_all, error);
  }
  bool ok = true;
  for (const FirstRunFile& file : kFirstRunFiles) {
    fs::path target = folder / file.firstRunName;
    if (fs::exists(folder / file.installedName, error) || fs::exists(target, error)) continue;
    fs::path source = fs::path(firstRunFolder) / file.firstRunName;
    if (!fs::exists(source, error)) {
      ok = false;
      continue;
    }
    fs::create_directories(target.parent_path(), error);
    if (error || !CopyOwnerOnly(source, target)) ok = false;
  }
  return ok;
}

}  // namespace fdk
