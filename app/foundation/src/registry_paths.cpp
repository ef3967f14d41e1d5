#include "ferrydesk/foundation/registry_paths.h"

#include <unistd.h>

#include <filesystem>
#include <string_view>

#include "ferrydesk/foundation/text_routines.h"
#include "registry/registry.h"
#include "vb/text.h"

namespace ferrydesk {

namespace {

constexpr std::string_view kAppPathsKey =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
constexpr std::string_view kDesignerPath = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Seagate Software\\Crystal Reports\\Path";
constexpr std::string_view kDesignerExe = "crw32.exe";

// Hive names compare exactly, letter case included; 0 for any other.
uint32_t HiveHandle(std::string_view name) {
  struct Hive {
    std::string_view name;
    uint32_t handle;
  };
  static constexpr Hive hives[] = {{"HKEY_LOCAL_MACHINE", fdk::kHkeyLocalMachine},
                                   {"HKEY_CLASSES_ROOT", fdk::kHkeyClassesRoot},
                                   {"HKEY_CURRENT_USER", fdk::kHkeyCurrentUser},
                                   {"HKEY_USERS", fdk::kHkeyUsers},
                                   {"HKEY_PERFORMANCE_DATA", fdk::kHkeyPerformanceData}};
  for (const Hive& hive : hives)
    if (hive.name == name) return hive.handle;
  return 0;
}

bool NamesExecutable(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

bool RegGetByPathChecked(const std::string& path, std::string& value) {
  value.clear();
  const size_t first = path.find('\\');
  if (first == std::string::npos) return false;
  if (path.find('\\', first + 1) == std::string::npos) return false;
  const size_t last = path.rfind('\\');
  const uint32_t hive = HiveHandle(std::string_view(path).substr(0, first));
  if (hive == 0) return false;
  const std::string key = path.substr(first + 1, last - first - 1);
  const std::string valueName = TrimSpaces(std::string_view(path).substr(last + 1));
  std::string text;
  int32_t number = 0;
  if (fdk::RegGetValue(static_cast<fdk::RegRoot>(hive), key, valueName, text, number) != 0) return false;
  value = text.substr(0, text.find('\0'));
  return true;
}

std::string GetAppFolder(const std::string& exeName) {
  std::string value;
  const std::string key = std::string(kAppPathsKey) + exeName + "\\";
  if (RegGetByPathChecked(key + "path", value)) return value;
  if (RegGetByPathChecked(key, value)) return value;
  return {};
}

std::string GetCrystalDesignerPath() {
  std::string value;
  if (!RegGetByPathChecked(std::string(kDesignerPath), value)) return {};
  value = TrimSpaces(value);
  // Linux programs have no ".exe": a value naming an executable stands.
  if (NamesExecutable(value) || vb::EndsWithNoCase(value, ".EXE")) return value;
  const char separator = value.find('/') != std::string::npos ? '/' : '\\';
  if (!value.empty() && (value.back() == '\\' || value.back() == '/')) return value + std::string(kDesignerExe);
  return value + separator + std::string(kDesignerExe);
}

std::string GetAppExePath(const std::string& exeName) {
  std::string value;
  if (!RegGetByPathChecked(std::string(kAppPathsKey) + exeName + "\\", value)) return {};
  return TrimSpaces(value);
}

}  // namespace ferrydesk
