/*
 * Turns key paths into one canonical string, so that different spellings of a key compare equal.
 * Paths are first split into names, then joined under the root's name in lower case; the same root
 * table serves both directions, number to name and name to number.
 */
#include "key_path.h"

#include <array>
#include <utility>

#include "registry/registry.h"
#include "vb/text.h"

namespace fdk::registry_detail {
namespace {

constexpr std::array<std::pair<uint32_t, const char*>, 5> kRoots{{
    {kHkeyClassesRoot, "HKEY_CLASSES_ROOT"},
    {kHkeyCurrentUser, "HKEY_CURRENT_USER"},
    {kHkeyLocalMachine, "HKEY_LOCAL_MACHINE"},
    {kHkeyUsers, "HKEY_USERS"},
    {kHkeyPerformanceData, "HKEY_PERFORMANCE_DATA"},
}};

}  // namespace

std::vector<std::string> SplitKeyPath(const std::string& keyPath) {
  std::vector<std::string> names;
  std::string current;
  for (char c : keyPath) {
    if (c == '\\' || c == '/' || c == ',') {
      if (!current.empty()) names.push_back(std::move(current));
      // A moved-from string has an unspecified value, so it is cleared before the next name.
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) names.push_back(std::move(current));
  return names;
}

std::string NormalizeKey(uint32_t root, const std::vector<std::string>& names) {
  std::string key;
  if (root == kHkeyClassesRoot) {
    // Already in lower case, since only the names appended below are lowered.
    key = "HKEY_LOCAL_MACHINE\\software\\classes";
  } else {
    for (const auto& [value, name] : kRoots)
      if (value == root) key = name;
    if (key.empty()) return key;
  }
  for (const std::string& name : names) key += "\\" + vb::Lower(name);
  return key;
}

uint32_t RootFromName(const std::string& name) {
  for (const auto& [value, rootName] : kRoots)
    if (name == rootName) return value;
  return 0;
}

}  // namespace fdk::registry_detail
