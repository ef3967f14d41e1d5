// WriteTextFile and the trace log, on real files.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "fdtest/fixtures.h"
#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/foundation/program.h"
#include "ferrydesk/foundation/progress_and_trace.h"
#include "ferrydesk/foundation/text_file.h"
#include "ferrydesk/testsupport/scripted_desktop.h"

namespace ferrydesk {
namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgram();
    TheProgram().AppFolder = dir.path().string() + "/";
    SetDesktop(desktop);
  }
  void TearDown() override {
    SetDesktop(nullptr);
    ResetProgram();
  }
  fdtest::ScratchDir dir;
  std::shared_ptr<testing::ScriptedDesktop> desktop = std::make_shared<testing::ScriptedDesktop>();
};

TEST_F(FilesTest, WriteTextFileReplacesTheFileWhole) {
  const fs::path file = dir / "out.txt";
  fdtest::WriteFile(file, "an older and longer text\r\n");
  chmod(file.c_str(), 0640);
  EXPECT_TRUE(WriteTextFile(file.string(), "new"));
  EXPECT_EQ(fdtest::ReadFile(file), "new\r\n");
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // Nothing else is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  EXPECT_TRUE(desktop->boxes.empty());
}

TEST_F(FilesTest, WriteTextFileFailureShowsItsBoxAndKeepsTheFile) {
  const fs::path folder = dir / "ro";
  fs::create_directory(folder);
  fdtest::WriteFile(folder / "keep.txt", "kept");
  chmod(folder.c_str(), 0500);
  if (access((folder / "probe").c_str(), W_OK) == 0 || geteuid() == 0) {
    // root writes anywhere: a missing folder fails for everyone.
    EXPECT_FALSE(WriteTextFile((dir / "missing" / "x.txt").string(), "text"));
    ASSERT_EQ(desktop->boxes.size(), 1u);
    EXPECT_EQ(desktop->boxes[0].prompt, "Path not found");
  } else {
    EXPECT_FALSE(WriteTextFile((folder / "keep.txt").string(), "text"));
    EXPECT_EQ(fdtest::ReadFile(folder / "keep.txt"), "kept");
    ASSERT_EQ(desktop->boxes.size(), 1u);
    EXPECT_EQ(desktop->boxes[0].prompt, "Permission denied");
  }
  chmod(folder.c_str(), 0700);
  EXPECT_FALSE(WriteTextFile((dir / "missing" / "x.txt").string(), "text"));
  EXPECT_EQ(desktop->boxes.back().style, vbOKOnly);
}

TEST_F(FilesTest, NoTraceWithoutTheVariable) {
  unsetenv("FdkDebugTrace");
  TraceProcName("Form_Load");
  TraceLine("start");
  CloseTraceFile();
  EXPECT_FALSE(fs::exists(dir / "FdkDebug.txt"));
}

TEST_F(FilesTest, TraceLinesAppendPrivatelyWithPasswordsMasked) {
  fdtest::ScopedEnv trace("FdkDebugTrace", "1");
  const fs::path file = dir / "FdkDebug.txt";
  TraceLine("before any name");
  CloseTraceFile();
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  // The next run of the program appends to the same file, which stays
  // private even if someone widened its rights.
  chmod(file.c_str(), 0644);
  TraceProcName("Connect");
  TraceLine("DSN=pg;UID=me;PWD=secret");
  CloseTraceFile();
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  const std::string text = fdtest::ReadFile(file);
  EXPECT_EQ(text, "In , before any name\r\nIn Connect, DSN=pg;UID=me;PWD=***\r\n");
}

TEST_F(FilesTest, TraceFollowsNoLink) {
  fdtest::ScopedEnv trace("FdkDebugTrace", "yes");
  fdtest::WriteFile(dir / "target.txt", "target");
  fs::create_symlink(dir / "target.txt", dir / "FdkDebug.txt");
  TraceLine("through the link?");
  TraceLine("still nothing");
  EXPECT_EQ(fdtest::ReadFile(dir / "target.txt"), "target");
}

TEST_F(FilesTest, AnUnwritableTraceFolderLeavesTheTracedRoutineUnharmed) {
  fdtest::ScopedEnv trace("FdkDebugTrace", "1");
  TheProgram().AppFolder = (dir / "no" / "such" / "folder").string();
  EXPECT_NO_THROW(TraceLine("one"));
  // Tracing is off for the run: a folder that appears later stays unused.
  fs::create_directories(dir / "no" / "such" / "folder");
  EXPECT_NO_THROW(TraceLine("two"));
  CloseTraceFile();
  EXPECT_FALSE(fs::exists(dir / "no" / "such" / "folder" / "FdkDebug.txt"));
  EXPECT_TRUE(desktop->boxes.empty());
}

}  // namespace
}  // namespace ferrydesk
