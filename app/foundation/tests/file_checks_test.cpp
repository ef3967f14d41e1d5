// File name checks with scripted answers, on real files.

#include <filesystem>

#include <gtest/gtest.h>

#include "fdtest/fixtures.h"
#include "ferrydesk/foundation/file_checks.h"
#include "ferrydesk/testsupport/scripted_desktop.h"

namespace ferrydesk {
namespace {

namespace fs = std::filesystem;

class FileChecks : public ::testing::Test {
 protected:
  void SetUp() override { SetDesktop(desktop); }
  void TearDown() override { SetDesktop(nullptr); }
  std::string Path(const std::string& name) const { return (dir / name).string(); }
  size_t Entries() const { return std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()); }

  fdtest::ScratchDir dir;
  std::shared_ptr<testing::ScriptedDesktop> desktop = std::make_shared<testing::ScriptedDesktop>();
};

TEST_F(FileChecks, ReadOfAnEmptyFileIsRefused) {
  fdtest::WriteFile(dir / "empty.txt", "");
  EXPECT_FALSE(CheckFileName(Path("empty.txt"), "R"));
  ASSERT_EQ(desktop->boxes.size(), 1u);
  EXPECT_EQ(desktop->boxes[0].prompt, Path("empty.txt") + " is empty.");
  EXPECT_EQ(desktop->boxes[0].style, vbCritical);
}

TEST_F(FileChecks, ReadOfAMissingFileRetriesUntilItIsThere) {
  const std::string file = Path("later.txt");
  desktop->Answer(vbRetry, [&] { fdtest::WriteFile(file, "rows"); });
  EXPECT_TRUE(CheckFileName(file, " read "));
  ASSERT_EQ(desktop->boxes.size(), 1u);
  EXPECT_EQ(desktop->boxes[0].prompt, "File " + file + " does not exist.\r\nChoose retry to repeat or cancel to quit");
  EXPECT_EQ(desktop->boxes[0].style, vbRetryCancel);

  desktop->Answer(vbCancel);
  EXPECT_FALSE(CheckFileName(Path("never.txt"), "r"));
}

TEST_F(FileChecks, WriteOfANewNameLeavesNothingBehind) {
  EXPECT_TRUE(CheckFileName(Path("new.txt"), "W"));
  EXPECT_EQ(Entries(), 0u);
  EXPECT_TRUE(desktop->boxes.empty());
}

TEST_F(FileChecks, WriteOfAnExistingFileAsksAndNeverTouchesIt) {
  const std::string file = Path("old.txt");
  fdtest::WriteFile(file, "precious");
  for (int answer : {vbOK, vbCancel}) {
    desktop->Answer(answer);
    EXPECT_EQ(CheckFileName(file, "Write"), answer == vbOK);
    EXPECT_EQ(fdtest::ReadFile(file), "precious");
  }
  ASSERT_EQ(desktop->boxes.size(), 2u);
  EXPECT_EQ(desktop->boxes[0].prompt, file + " exists already . Is it ok to overwrite this file?");
  EXPECT_EQ(desktop->boxes[0].title, "Warning");
  EXPECT_EQ(desktop->boxes[0].style, vbOKCancel);
}

TEST_F(FileChecks, WriteIntoAMissingFolderShowsThreeBoxesAndRetries) {
  const std::string file = Path("sub/out.txt");
  desktop->Answer(vbRetry, [&] { fs::create_directory(dir / "sub"); });
  EXPECT_TRUE(CheckFileName(file, "W"));
  EXPECT_EQ(desktop->Prompts(), (std::vector<std::string>{"Path not found", "Path not found76", "Path not found"}));
  EXPECT_EQ(desktop->boxes[2].title, "Warning");
  EXPECT_EQ(desktop->boxes[2].style, vbRetryCancel);
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(FileChecks, OtherModesAndBadNames) {
  fdtest::WriteFile(dir / "a.txt", "x");
  EXPECT_FALSE(CheckFileName(Path("a.txt"), "X"));
  EXPECT_FALSE(CheckFileName(Path("a.txt"), ""));
  // An empty name or one with NUL goes to the open check, which fails quietly.
  EXPECT_FALSE(CheckFileName("", "R"));
  EXPECT_FALSE(CheckFileName(std::string("a\0b", 3), "W"));
  EXPECT_TRUE(desktop->boxes.empty());
  EXPECT_EQ(Entries(), 1u);
}

TEST_F(FileChecks, AFolderIsNoFile) {
  fs::create_directory(dir / "folder");
  desktop->Answer(vbCancel);
  EXPECT_FALSE(CheckFileName(Path("folder"), "R"));
  desktop->Answer(vbCancel);
  EXPECT_FALSE(CheckFileName(Path("folder"), "W"));
  ASSERT_EQ(desktop->boxes.size(), 4u);
  EXPECT_EQ(desktop->boxes[1].prompt, "Path/File access error");
}

TEST_F(FileChecks, CanOpenFileKeepsAFilesBytes) {
  const std::string file = Path("data.bin");
  fdtest::WriteFile(file, "bytes");
  EXPECT_TRUE(CanOpenFile(file, "W"));
  EXPECT_TRUE(CanOpenFile(file, "R"));
  EXPECT_EQ(fdtest::ReadFile(file), "bytes");
  // A name it had to create is gone again.
  EXPECT_TRUE(CanOpenFile(Path("made.bin"), "W"));
  EXPECT_FALSE(fs::exists(Path("made.bin")));
  EXPECT_FALSE(CanOpenFile(Path("missing.bin"), "R"));
  EXPECT_TRUE(desktop->boxes.empty());
  EXPECT_FALSE(CanOpenFile(Path("no/such.bin"), "W"));
  EXPECT_EQ(desktop->Prompts(), std::vector<std::string>{Path("no/such.bin") + " is not a file"});
}

TEST_F(FileChecks, BrowseFiltersFromTheDescription) {
  struct Case {
    const char* description;
    const char* filter;
  } cases[] = {
      {"Text files (*.txt)", "Text files (*.txt)|*.txt"},
      {"XML (*.xml;*.xsl)", "XML (*.xml;*.xsl)|*.xml;*.xsl"},
      {"A (*.a) B (*.b)", "A (*.a)|*.a B (*.b)|*.b"},
      {"Any file", "Any file"},
  };
  for (const Case& c : cases) EXPECT_EQ(FilterFromDescription(c.description), c.filter) << c.description;
}

TEST_F(FileChecks, BrowseKeepsTheFolderAndCancelGivesNothing) {
  CommonDialog dialog;
  dialog.FileName = "left over";
  desktop->ChooseFileAnswer(Path("pick.txt"));
  EXPECT_EQ(BrowseFileName(dialog, "Text files (*.txt)", " r ", "/start"), Path("pick.txt"));
  ASSERT_EQ(desktop->fileRequests.size(), 1u);
  EXPECT_FALSE(desktop->fileRequests[0].save);
  EXPECT_EQ(desktop->fileRequests[0].filter, "Text files (*.txt)|*.txt");
  EXPECT_EQ(desktop->fileRequests[0].initDir, "/start");
  EXPECT_EQ(desktop->fileRequests[0].fileName, "");
  EXPECT_EQ(desktop->fileRequests[0].flags, 4100);
  EXPECT_EQ(dialog.InitDir, dir.path().string());

  desktop->ChooseFileAnswer(std::nullopt);
  EXPECT_EQ(BrowseFileName(dialog, "Logs (*.log)", "W", "/elsewhere"), "");
  EXPECT_TRUE(desktop->fileRequests[1].save);
  EXPECT_EQ(desktop->fileRequests[1].flags, 2054);
  EXPECT_EQ(desktop->fileRequests[1].initDir, dir.path().string());
  EXPECT_EQ(dialog.InitDir, dir.path().string());

  // "read" is no mode here: no dialog.
  EXPECT_EQ(BrowseFileName(dialog, "Logs (*.log)", "read", ""), "");
  EXPECT_EQ(desktop->fileRequests.size(), 2u);
}

TEST_F(FileChecks, OpenInNotepadPassesTheNameAsOneArgument) {
  const std::string name = Path("job \"nightly\" log's.txt");
  OpenInNotepad(name);
  EXPECT_EQ(desktop->urls, std::vector<std::string>{name});
  desktop->FailStarts();
  EXPECT_THROW(OpenInNotepad(name), fdk::Error);
}

}  // namespace
}  // namespace ferrydesk
