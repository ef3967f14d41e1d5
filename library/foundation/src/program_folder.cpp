#include "fdk/foundation/program_folder.h"

#include <dlfcn.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "registry/registry.h"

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
  fs::create_directories(folder, error);
  if (error) return false;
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
    // Copy under a temporary name so that a failed copy never looks complete.
    fs::path part = target;
    part += ".part";
    if (error || !fs::copy_file(source, part, fs::copy_options::overwrite_existing, error) || error) {
      fs::remove(part, error);
      ok = false;
      continue;
    }
    fs::rename(part, target, error);
    if (error) {
      fs::remove(part, error);
      ok = false;
    }
  }
  return ok;
}

}  // namespace fdk
