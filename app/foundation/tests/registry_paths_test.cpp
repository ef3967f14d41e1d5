// Registry paths over the program folder's registry.ini.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "fdtest/fixtures.h"
#include "ferrydesk/foundation/registry_paths.h"

namespace ferrydesk {
namespace {

// Points the program's home folder at a scratch folder and checks what the registry functions read
// from the registry.ini written there. A test writes the file, asks for a path or value, and may
// write it again to ask about other contents. The scratch folder is a member declared before the
// environment override, because the override is built from its path and has to go away first.
class RegistryPaths : public ::testing::Test {
 protected:
  void Ini(const std::string& text) { fdtest::WriteFile(home / "registry.ini", text); }
  // Ends in a slash because GetAppFolder is expected to answer in that form.
  std::string folder() const { return home.path().string() + "/"; }

  fdtest::ScratchDir home;
  fdtest::ScopedEnv env{"FERRYDESK_HOME", home.path().string()};
};

// The text before the first backslash is the hive, matched with its case, and the text after the
// last one is the value name. A path ending in a backslash asks for the default value, written as
// @ in the file. Spaces around the name and around the stored value are dropped, and a value of
// 150 characters comes back whole.
TEST_F(RegistryPaths, PathsParseByTheirBackslashes) {
  Ini("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Acme\\Tool]\n"
      "@=the default\n"
      "Name=  spaced value\n"
      "Long=" +
      std::string(150, 'x') + "\n");
  struct Case {
    std::string path;
    bool read;
    std::string value;
  } cases[] = {
      {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Acme\\Tool\\Name", true, "spaced value"},
      {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Acme\\Tool\\", true, "the default"},
      {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Acme\\Tool\\  Name  ", true, "spaced value"},
      {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Acme\\Tool\\Long", true, std::string(150, 'x')},
      {"HKEY_LOCAL_MACHINE\\Name", false, ""},  // a hive and a value only
      {"HKEY_LOCAL_MACHINE", false, ""},
      {"hkey_local_machine\\SOFTWARE\\Acme\\Tool\\Name", false, ""},
      {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Acme\\Tool\\Missing", false, ""},
      {"HKEY_CURRENT_USER\\SOFTWARE\\Acme\\Tool\\Name", false, ""},
  };
  for (const Case& c : cases) {
    // The old text would show through if a failed read left the output untouched.
    std::string value = "stale";
    EXPECT_EQ(RegGetByPathChecked(c.path, value), c.read) << c.path;
    EXPECT_EQ(value, c.value) << c.path;
  }
}

TEST_F(RegistryPaths, TheProgramFolderAndNoBrowser) {
  // No registry.ini has been written yet, so the program's own folder is found without an entry.
  EXPECT_EQ(GetAppFolder("Ferrydesk.exe"), folder());
  EXPECT_EQ(GetAppExePath("IEXPLORE.EXE"), "");
  EXPECT_EQ(GetAppFolder("Other.exe"), "");
  Ini("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\IEXPLORE.EXE]\n"
      "@=/usr/bin/firefox  \n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Other.exe]\n"
      "@=/opt/other/other\n");
  // The two spaces after the path in the file are trimmed.
  EXPECT_EQ(GetAppExePath("IEXPLORE.EXE"), "/usr/bin/firefox");
  // Without a "path" value the default value (the executable) answers.
  EXPECT_EQ(GetAppFolder("Other.exe"), "/opt/other/other");
}

// A value that ends in .exe in any case, or names an executable file, is the designer itself. Any
// other value is taken as a folder and gets the file name appended, with a separator in the style
// of the path if it has none: C:\Tools gets a backslash and /opt/reports a slash.
TEST_F(RegistryPaths, DesignerRules) {
  fdtest::WriteFile(home / "designer", "#!/bin/sh\n");
  // The execute permission is what tells this file from the plain one, which is treated as a
  // folder.
  chmod((home / "designer").c_str(), 0755);
  fdtest::WriteFile(home / "plain", "");
  struct Case {
    std::string value;
    std::string path;
  } cases[] = {
      {"C:\\Tools\\", "C:\\Tools\\crw32.exe"},
      {"C:\\Tools", "C:\\Tools\\crw32.exe"},
      {"C:\\Tools\\Designer.EXE", "C:\\Tools\\Designer.EXE"},
      {"c:\\tools\\d.Exe", "c:\\tools\\d.Exe"},
      {"/opt/reports/", "/opt/reports/crw32.exe"},
      {"/opt/reports", "/opt/reports/crw32.exe"},
      {folder() + "designer", folder() + "designer"},
      {folder() + "plain", folder() + "plain/crw32.exe"},  // not executable
  };
  for (const Case& c : cases) {
    // The file changes between cases while the process keeps running, so each call has to see the
    // current contents.
    Ini("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Seagate Software\\Crystal Reports]\nPath=" + c.value + "\n");
    EXPECT_EQ(GetCrystalDesignerPath(), c.path) << c.value;
  }
  Ini("");
  EXPECT_EQ(GetCrystalDesignerPath(), "");
}

}  // namespace
}  // namespace ferrydesk
