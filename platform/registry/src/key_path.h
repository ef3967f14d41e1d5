#pragma once
// Key paths as lists of names, in one canonical form for lookups.

#include <cstdint>
#include <string>
#include <vector>

namespace fdk::registry_detail {

// Splits a key path at "\", "/" and ","; empty names are skipped.
std::vector<std::string> SplitKeyPath(const std::string& keyPath);

// "HKEY_LOCAL_MACHINE\software\classes\x": the root's name and the lower-cased
// names joined by "\". HKEY_CLASSES_ROOT becomes HKLM\SOFTWARE\Classes.
// Empty when the root is none of the predefined ones.
std::string NormalizeKey(uint32_t root, const std::vector<std::string>& names);

// The root named by its full upper-case name, or 0.
uint32_t RootFromName(const std::string& name);

}  // namespace fdk::registry_detail
