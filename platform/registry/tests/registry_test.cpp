/*
 * Checks registry reads and the choice of program folder against real files in scratch folders and
 * temporary environment settings. The fixture points the program folder at a scratch folder, where
 * each test writes the INI file it needs. Because the lookups read the environment and that file
 * anew on each call, a test can rewrite the file midway and expect the new answer at once. The
 * data source test also goes through unixODBC, with its own folder and variables.
 */
#include "registry/registry.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "fdtest/fixtures.h"
#include "registry/program_home.h"

namespace {

using fdtest::ScopedEnv;

// Gives each test an empty program folder. home must stay declared before homeEnv, whose
// initializer reads its path.
class RegistryTest : public ::testing::Test {
 protected:
  fdtest::ScratchDir home;
  ScopedEnv homeEnv{"FERRYDESK_HOME", home.path().string()};
  std::string folder() const { return home.path().string() + "/"; }
  void WriteIni(const std::string& text) { fdtest::WriteFile(home / "registry.ini", text); }
};

// Goes down the order of precedence, one block per case. HOME is set for the whole test but
// decides only the last block, where neither other variable gives a usable folder.
TEST(ProgramHome, FollowsTheEnvironmentInOrder) {
  ScopedEnv homeVar("HOME", "/home/someone");
  {
    ScopedEnv explicitHome("FERRYDESK_HOME", "/opt/fd");
    ScopedEnv xdg("XDG_DATA_HOME", "/data");
    EXPECT_EQ(fdk::ProgramHomeFromEnvironment(), "/opt/fd/");
  }
  {
    // A relative folder is resolved against the current one, so the expected text is built from
    // current_path() rather than written out.
    ScopedEnv relative("FERRYDESK_HOME", "fd-home");
    EXPECT_EQ(fdk::ProgramHomeFromEnvironment(), (std::filesystem::current_path() / "fd-home").string() + "/");
  }
  {
    ScopedEnv explicitHome("FERRYDESK_HOME", "");
    // The slash already at the end must not be doubled in the result.
    ScopedEnv xdg("XDG_DATA_HOME", "/data/");
    EXPECT_EQ(fdk::ProgramHomeFromEnvironment(), "/data/ferrydesk/");
  }
  {
    ScopedEnv explicitHome("FERRYDESK_HOME", "");
    ScopedEnv xdg("XDG_DATA_HOME", "relative/data");  // invalid: ignored
    EXPECT_EQ(fdk::ProgramHomeFromEnvironment(), "/home/someone/.local/share/ferrydesk/");
  }
}

// Each row is one path with its expected result and output. The path is cut at its first and last
// backslash: root before the first, value name after the last, key between them. That is why a
// trailing backslash asks for the default value, and why a path with a single backslash fails.
TEST_F(RegistryTest, RegGetByPathRules) {
  WriteIni(
      "[HKEY_CURRENT_USER\\Software\\Acme\\Tool]\n"
      "@=  default text  \n"
      "Name=value\n"
      "Count=dword:0000002a\n");
  struct Case {
    const char* path;
    bool ok;
    std::string out;
  } cases[] = {
      {"HKEY_LOCAL_MACHINE\\Software", false, ""},                   // one backslash
      {"HKLM\\Software\\Acme\\Tool\\Name", false, ""},               // abbreviated root
      {"hkey_current_user\\Software\\Acme\\Tool\\Name", false, ""},  // root is exact
      {"HKEY_CURRENT_USER\\Software\\Acme\\Tool\\Name", true, "value"},
      {"HKEY_CURRENT_USER\\SOFTWARE\\acme\\TOOL\\NAME", true, "value"},       // names are case-blind
      {"HKEY_CURRENT_USER\\Software/Acme,,Tool\\Name", true, "value"},        // all separators
      {"HKEY_CURRENT_USER\\Software\\Acme\\Tool\\", true, "default text  "},  // default value
      {"HKEY_CURRENT_USER\\Software\\Acme\\Tool\\Count", true, ""},           // a number: no text
      {"HKEY_CURRENT_USER\\Software\\Acme\\Tool\\Missing", false, ""},
      {"HKEY_CURRENT_USER\\Software\\Acme\\Other\\Name", false, ""},
      {"HKEY_LOCAL_MACHINE\\Software\\Acme\\Tool\\Name", false, ""},  // another root
  };
  for (const Case& c : cases) {
    // Starts with leftover text to show that failing calls, and the one that finds a number, empty
    // it.
    std::string out = "stale";
    EXPECT_EQ(fdk::RegGetByPath(c.path, out), c.ok) << c.path;
    EXPECT_EQ(out, c.out) << c.path;
  }
}

// A number is stored only in number and a string only in text, so the order of the calls matters:
// text is still empty after the first read because "Count" left it alone.
TEST_F(RegistryTest, RegGetValueTypesAndRoots) {
  WriteIni(
      "; comment\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Acme]\n"
      "Count=dword:ffffffff\n"
      "Text=abc\n"
      "Empty=\n"
      "Bad=dword:xyz\n");
  std::string text;
  // Starts at a value other than the expected one, so the check below proves it was written.
  // ffffffff read as a signed 32-bit number is -1.
  int32_t number = 7;
  EXPECT_EQ(fdk::RegGetValue(fdk::kHkeyLocalMachine, "SOFTWARE\\Acme", "Count", text, number), 0);
  EXPECT_EQ(number, -1);
  EXPECT_EQ(text, "");
  EXPECT_EQ(fdk::RegGetValue(fdk::kHkeyLocalMachine, "SOFTWARE\\Acme", "Text", text, number), 0);
  EXPECT_EQ(text, "abc");
  // The line is found, but an empty string counts as missing. "Bad" fails earlier, as its digits
  // are not hexadecimal.
  EXPECT_EQ(fdk::RegGetValue(fdk::kHkeyLocalMachine, "SOFTWARE\\Acme", "Empty", text, number), -1);
  EXPECT_EQ(fdk::RegGetValue(fdk::kHkeyLocalMachine, "SOFTWARE\\Acme", "Bad", text, number), -1);
  // A root outside the predefined ones normalizes to an empty key, which ends the lookup before
  // the file is read.
  EXPECT_EQ(fdk::RegGetValue(static_cast<fdk::RegRoot>(0x1234), "SOFTWARE\\Acme", "Text", text, number), -1);
  EXPECT_EQ(fdk::RegGetString(fdk::kHkeyLocalMachine, "SOFTWARE\\Acme", "Count"), "");
  EXPECT_EQ(fdk::RegGetString(fdk::kHkeyLocalMachine, "SOFTWARE\\Acme", "Text"), "abc");
  // HKEY_CLASSES_ROOT is the machine's SOFTWARE\Classes.
  WriteIni("[HKEY_CLASSES_ROOT\\Foo.Bar]\n@=one\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\Baz]\n@=two\n");
  // Both spellings normalize to the same key, so a section written under one root is found through
  // the other, in either direction.
  EXPECT_EQ(fdk::RegGetString(fdk::kHkeyLocalMachine, "Software\\Classes\\Foo.Bar", ""), "one");
  EXPECT_EQ(fdk::RegGetString(fdk::kHkeyClassesRoot, "Baz", ""), "two");
}

// No INI file exists at first, so these answers are computed from the program folder. The
// executable name is matched without regard to case, in its Windows or its Linux form.
TEST_F(RegistryTest, AppPathsAnswersTheProgramFolder) {
  EXPECT_EQ(fdk::GetAppPathsFolder("Ferrydesk.exe"), folder() + "ferrydesk");
  EXPECT_EQ(fdk::GetAppPathsFolder("FERRYDESK.EXE"), folder() + "ferrydesk");
  EXPECT_EQ(fdk::GetAppPathsFolder("ferrydesk"), folder() + "ferrydesk");
  EXPECT_EQ(fdk::GetAppPathsFolder("Other.exe"), "");
  std::string out;
  EXPECT_TRUE(fdk::RegGetByPath(
      "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Ferrydesk.exe\\Path", out));
  EXPECT_EQ(out, folder());
  // Another program's entry can come from the INI file.
  WriteIni(
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\IEXPLORE.EXE]\n"
      "@=/usr/bin/xdg-open\n");
  EXPECT_EQ(fdk::GetAppPathsFolder("iexplore.exe"), "/usr/bin/xdg-open");
}

// The INI file is asked before the built-in answer, and the three stages show no file, a file with
// a version, and a file with an empty value.
TEST_F(RegistryTest, AccessVersionIsFixedUnlessTheIniSaysOtherwise) {
  const char* key = "SOFTWARE\\CLASSES\\Access.Application\\CurVer";
  EXPECT_EQ(fdk::RegGetString(fdk::kHkeyLocalMachine, key, ""), fdk::kFixedAccessVersion);
  EXPECT_EQ(fdk::RegGetString(fdk::kHkeyClassesRoot, "Access.Application\\CurVer", ""), fdk::kFixedAccessVersion);
  WriteIni("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\Access.Application\\CurVer]\n@=Access.Application.8\n");
  EXPECT_EQ(fdk::RegGetString(fdk::kHkeyLocalMachine, key, ""), "Access.Application.8");
  // An empty value in the INI file stands for no Access at all.
  WriteIni("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\Access.Application\\CurVer]\n@=\n");
  // The empty line still counts as found, so the fixed version is not consulted; the read then
  // fails because the text is empty.
  EXPECT_EQ(fdk::RegGetString(fdk::kHkeyLocalMachine, key, ""), "");
}

// The system and user files hold different data sources, so each answer shows which file was read.
TEST_F(RegistryTest, OdbcDataSourcesComeFromBothIniFiles) {
  fdtest::ScratchDir odbc;
  fdtest::WriteFile(odbc / "odbcinst.ini", "[RegTestDriver]\nDriver=/usr/lib/libregtest.so\n");
  fdtest::WriteFile(odbc / "odbc.ini", "[RegSystemDsn]\nDriver=RegTestDriver\nServer=  db.example  \n");
  fdtest::WriteFile(odbc / "user.ini", "[RegUserDsn]\nDriver=SQLite3\nDatabase=/data/shop.db\n");
  ScopedEnv sys("ODBCSYSINI", odbc.path().string());
  ScopedEnv inst("ODBCINSTINI", "odbcinst.ini");
  ScopedEnv user("ODBCINI", (odbc / "user.ini").string());

  // Commas separate key names just as backslashes do; the data source name is appended as the
  // fourth and last name.
  const char* odbcIni = "SOFTWARE,ODBC,ODBC.INI,";
  auto machine = [&](const std::string& dsn, const std::string& value) {
    return fdk::RegGetString(fdk::kHkeyLocalMachine, odbcIni + dsn, value);
  };
  // The user's file is asked first and has no such section, so the search goes on to the system
  // file.
  EXPECT_EQ(machine("RegSystemDsn", "Driver"), "RegTestDriver");
  EXPECT_EQ(machine("RegSystemDsn", "Server"), "db.example");  // unixODBC trims values
  EXPECT_EQ(machine("RegUserDsn", "Database"), "/data/shop.db");
  EXPECT_EQ(machine("RegUserDsn", "Missing"), "");
  EXPECT_EQ(machine("RegNoSuchDsn", "Driver"), "");
  // A data source has no default value, so an empty value name gets no answer.
  EXPECT_EQ(machine("RegUserDsn", ""), "");
  // The user's view holds the user's data sources alone.
  EXPECT_EQ(fdk::RegGetString(fdk::kHkeyCurrentUser, std::string(odbcIni) + "RegUserDsn", "Driver"), "SQLite3");
  // The current user's root leaves the system file out, so a source that exists only there is not
  // found.
  EXPECT_EQ(fdk::RegGetString(fdk::kHkeyCurrentUser, std::string(odbcIni) + "RegSystemDsn", "Driver"), "");
  EXPECT_EQ(fdk::RegGetString(fdk::kHkeyLocalMachine, "SOFTWARE\\ODBC\\ODBCINST.INI\\RegTestDriver", "Driver"),
            "/usr/lib/libregtest.so");

  // Another user file is read at once: the locations are not kept.
  fdtest::ScratchDir other;
  fdtest::WriteFile(other / "user.ini", "[RegUserDsn]\nDriver=MDBTools\n");
  ScopedEnv moved("ODBCINI", (other / "user.ini").string());
  EXPECT_EQ(machine("RegUserDsn", "Driver"), "MDBTools");
  // The user's data source hides a system one of the same name.
  fdtest::WriteFile(other / "user.ini", "[RegSystemDsn]\nDriver=Mine\n");
  // The user's file is asked first for each single entry, and here it holds "Driver". An entry it
  // lacked would still be looked for in the system file.
  EXPECT_EQ(machine("RegSystemDsn", "Driver"), "Mine");
}

}  // namespace
