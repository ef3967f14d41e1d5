#include "registry/registry.h"

#include <odbcinst.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "ini_store.h"
#include "key_path.h"
#include "registry/program_home.h"
#include "vb/text.h"

namespace fdk {
namespace {

using registry_detail::IniValue;

// unixODBC keeps values up to 1000 bytes.
constexpr int kProfileBufferSize = 4096;

std::optional<std::string> ReadProfile(const std::string& section, const std::string& entry, const std::string& file) {
  std::vector<char> buffer(kProfileBufferSize, '\0');
  int length =
      SQLGetPrivateProfileString(section.c_str(), entry.c_str(), "", buffer.data(), kProfileBufferSize, file.c_str());
  if (length <= 0) return std::nullopt;
  return std::string(buffer.data());
}

// A value of a data source: the user's file first, as the driver manager
// reads them. unixODBC would create a missing file, so only existing ones
// are asked.
std::optional<std::string> ReadDataSource(const std::string& dsn, const std::string& entry, bool withSystem) {
  std::vector<std::string> files{UserOdbcIni()};
  if (withSystem) files.push_back(SystemOdbcIni());
  for (const std::string& file : files) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) continue;
    if (auto value = ReadProfile(dsn, entry, file)) return value;
  }
  return std::nullopt;
}

bool NamesAre(const std::vector<std::string>& names, std::initializer_list<const char*> prefix) {
  if (names.size() < prefix.size()) return false;
  size_t i = 0;
  for (const char* expected : prefix)
    if (!vb::SameName(names[i++], expected)) return false;
  return true;
}

bool IsProgramExe(const std::string& exe) {
  std::string lower = vb::Lower(exe);
  return lower == vb::Lower(kProgramExeName) || lower == kProgramLinuxExeName;
}

// Keys that come from unixODBC; nothing when the key is not one of them.
std::optional<std::optional<IniValue>> OdbcValue(uint32_t root, const std::vector<std::string>& names,
                                                 const std::string& valueName) {
  if (names.size() != 4 || !NamesAre(names, {"software", "odbc"})) return std::nullopt;
  std::string file = vb::Lower(names[2]);
  std::optional<std::string> text;
  if (file == "odbc.ini" && (root == kHkeyLocalMachine || root == kHkeyCurrentUser)) {
    // On Linux per-user data sources are the usual ones, so the machine's
    // view holds both; the user's view holds the user's alone.
    if (!valueName.empty()) text = ReadDataSource(names[3], valueName, root == kHkeyLocalMachine);
  } else if (file == "odbcinst.ini" && root == kHkeyLocalMachine) {
    if (!valueName.empty()) text = ReadProfile(names[3], valueName, "odbcinst.ini");
  } else {
    return std::nullopt;
  }
  if (!text) return std::optional<IniValue>();
  IniValue value;
  value.text = *text;
  return std::optional<IniValue>(value);
}

// The answers that need no file: the program's App Paths entry, and the
// installed Access version.
std::optional<IniValue> FixedValue(uint32_t root, const std::vector<std::string>& names, const std::string& valueName) {
  if (root == kHkeyLocalMachine && names.size() == 6 &&
      NamesAre(names, {"software", "microsoft", "windows", "currentversion", "app paths"}) && IsProgramExe(names[5])) {
    IniValue value;
    if (valueName.empty()) {
      value.text = ProgramHomeFromEnvironment() + kProgramLinuxExeName;
      return value;
    }
    if (valueName == "path") {
      value.text = ProgramHomeFromEnvironment();
      return value;
    }
    return std::nullopt;
  }
  std::vector<std::string> classes = names;
  if (root == kHkeyClassesRoot) classes.insert(classes.begin(), {"software", "classes"});
  if ((root == kHkeyLocalMachine || root == kHkeyClassesRoot) && classes.size() == 4 &&
      NamesAre(classes, {"software", "classes", "access.application", "curver"}) && valueName.empty()) {
    IniValue value;
    value.text = kFixedAccessVersion;
    return value;
  }
  return std::nullopt;
}

std::optional<IniValue> LookUp(uint32_t root, const std::string& keyPath, const std::string& valueName) {
  std::vector<std::string> names = registry_detail::SplitKeyPath(keyPath);
  std::string key = registry_detail::NormalizeKey(root, names);
  if (key.empty()) return std::nullopt;
  std::string value = vb::Lower(valueName);
  if (auto odbc = OdbcValue(root, names, valueName)) return *odbc;
  // The INI file comes before the fixed answers, so that it can stand for
  // another installation (an older Access, say).
  std::string ini = ProgramHomeFromEnvironment() + kRegistryIniName;
  if (auto found = registry_detail::LookUpIniValue(ini, key, value)) return found;
  return FixedValue(root, names, value);
}

std::string UpToNul(const std::string& text) { return text.substr(0, text.find('\0')); }

}  // namespace

// Looked up anew on every call (the driver manager itself keeps the
// locations for the whole process).
std::string UserOdbcIni() {
  if (const char* file = std::getenv("ODBCINI"); file && *file) return file;
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/.odbc.ini";
}

std::string SystemOdbcIni() {
  if (const char* dir = std::getenv("ODBCSYSINI"); dir && *dir) return std::string(dir) + "/odbc.ini";
  return "/etc/odbc.ini";
}

int32_t RegGetValue(RegRoot root, const std::string& keyPath, const std::string& valueName, std::string& text,
                    int32_t& number) {
  try {
    std::optional<IniValue> value = LookUp(root, keyPath, valueName);
    if (!value) return -1;
    if (value->isNumber) {
      number = value->number;
      return 0;
    }
    if (value->text.empty()) return -1;
    size_t first = value->text.find_first_not_of(' ');
    text = first == std::string::npos ? std::string() : value->text.substr(first);
    return 0;
  } catch (...) {
    return -1;
  }
}

std::string RegGetString(RegRoot root, const std::string& subkey, const std::string& valueName) {
  std::string text;
  int32_t number = 0;
  if (RegGetValue(root, subkey, valueName, text, number) != 0) return {};
  return UpToNul(text);
}

bool RegGetByPath(const std::string& path, std::string& out) {
  out.clear();
  size_t first = path.find('\\');
  size_t last = path.rfind('\\');
  if (first == std::string::npos || first == last) return false;
  uint32_t root = registry_detail::RootFromName(path.substr(0, first));
  if (root == 0) return false;
  std::string keyPath = path.substr(first + 1, last - first - 1);
  std::string valueName = path.substr(last + 1);
  std::string text;
  int32_t number = 0;
  if (RegGetValue(static_cast<RegRoot>(root), keyPath, valueName, text, number) != 0) return false;
  out = UpToNul(text);
  return true;
}

std::string GetAppPathsFolder(const std::string& exe) {
  std::string value;
  if (!RegGetByPath("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" + exe + "\\",
                    value))
    return {};
  return value;
}

}  // namespace fdk
