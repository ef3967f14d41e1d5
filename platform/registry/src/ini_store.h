#pragma once
// The INI file of the program folder that stands for the rest of the
// registry: one section per key, named by its full path, one line per value.
//
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Classes\Access.Application\CurVer]
//   @=Access.Application.8
//   Retries=dword:0000000a
//
// "@" names the default value; "dword:" and eight hex digits make a 32-bit
// number, anything else is a string. Lines starting with ";" or "#" are
// comments. Sections and names compare without regard to letter case.

#include <cstdint>
#include <optional>
#include <string>

namespace fdk::registry_detail {

struct IniValue {
  bool isNumber = false;
  std::string text;
  int32_t number = 0;
};

// Looks the value up in the file at path, read anew on every call.
// normalizedKey is the key as NormalizeKey gives it; valueName is lower case
// ("" for the default value). Nothing when the file, key or value is missing.
std::optional<IniValue> LookUpIniValue(const std::string& path, const std::string& normalizedKey,
                                       const std::string& valueName);

}  // namespace fdk::registry_detail
