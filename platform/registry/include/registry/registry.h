#pragma once
// Registry reads. Linux has no registry, so the keys the system reads are
// answered from their Linux counterparts:
//   HKLM\SOFTWARE\ODBC\ODBC.INI\<dsn>\<value>       unixODBC odbc.ini (user's and system's)
//   HKCU\SOFTWARE\ODBC\ODBC.INI\<dsn>\<value>       the user's odbc.ini only
//   HKLM\SOFTWARE\ODBC\ODBCINST.INI\<driver>\<value> unixODBC odbcinst.ini
//   HKLM\...\CurrentVersion\App Paths\Ferrydesk.exe  the program folder
//   any other key                                    the INI file "registry.ini"
//                                                    in the program folder
//   HKLM\SOFTWARE\Classes\Access.Application\CurVer  a fixed later Access version
//                                                    unless the INI file says otherwise
// HKEY_CLASSES_ROOT\X is the same key as HKLM\SOFTWARE\Classes\X. Key and
// value names compare without regard to letter case, as on Windows.

#include <cstdint>
#include <string>

namespace fdk {

// The predefined roots, with their Windows handle values.
enum RegRoot : uint32_t {
  kHkeyClassesRoot = 0x80000000u,
  kHkeyCurrentUser = 0x80000001u,
  kHkeyLocalMachine = 0x80000002u,
  kHkeyUsers = 0x80000003u,
  kHkeyPerformanceData = 0x80000004u,
};

// Reads one value. keyPath's names are separated by "\", "/" or ","; empty
// names are skipped; an empty valueName is the key's default value. A string
// value goes to text (leading spaces removed), a 32-bit number to number.
// Returns 0 on success, -1 when the key or value is missing, empty or of
// another kind. Never throws.
int32_t RegGetValue(RegRoot root, const std::string& keyPath, const std::string& valueName, std::string& text,
                    int32_t& number);

// The string value, or the empty text when it cannot be read or is no string.
std::string RegGetString(RegRoot root, const std::string& subkey, const std::string& valueName);

// Reads "ROOT\key\path\value" (a trailing "\" names the default value).
// The root is spelt out in capitals ("HKEY_LOCAL_MACHINE"); false when the
// path has fewer than two backslashes, names another root or the value
// cannot be read. out is empty unless true is returned.
bool RegGetByPath(const std::string& path, std::string& out);

// The default value of the program's "App Paths" entry: the full path of the
// executable inside the program folder; empty when there is no entry.
std::string GetAppPathsFolder(const std::string& exe);

// The name of the INI file in the program folder that holds other keys.
inline constexpr const char* kRegistryIniName = "registry.ini";

// The executable names whose "App Paths" entry is the program's.
inline constexpr const char* kProgramExeName = "Ferrydesk.exe";
inline constexpr const char* kProgramLinuxExeName = "ferrydesk";

// The Access version the first-run step reads when the INI file has none:
// a version after Access 97, so the "00" first-run files are chosen.
inline constexpr const char* kFixedAccessVersion = "Access.Application.10";

// The data source files as unixODBC finds them: the user's ($ODBCINI, else
// ~/.odbc.ini) and the system's ($ODBCSYSINI/odbc.ini, else /etc/odbc.ini).
std::string UserOdbcIni();
std::string SystemOdbcIni();

}  // namespace fdk
