/*
 * Checks on real files that vb::ReplacingFile leaves its target alone until Commit succeeds. The
 * tests write through it, then compare the target's content, its mode bits and the result of
 * Commit with what they expect. Counting the entries of the folder afterwards shows whether a
 * helper file stayed behind. The inner scopes matter, since they run the writer's destructor
 * before the folder is looked at again.
 */
#include "vb/replacing_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "fdtest/file_size_limit.h"
#include "fdtest/fixtures.h"

namespace {

namespace fs = std::filesystem;

size_t EntriesIn(const fs::path& dir) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST(ReplacingFile, ANewFileTakesTheUmasksModeAReplacedOneKeepsItsOwn) {
  fdtest::ScratchDir dir;
  const fs::path target = dir / "out.txt";
  const fs::perms ownerReadWrite = fs::perms::owner_read | fs::perms::owner_write;
  // The umask belongs to the whole process, so the old one is kept to be put back. With 027 a new
  // file gets 0666 & ~027 = 0640, the mode expected after the first Commit.
  const mode_t old = ::umask(027);
  {
    vb::ReplacingFile file(target.string());
    file.Write("new ");
    file.Write(std::string(200000, 'x'));  // more than its buffer
    EXPECT_FALSE(fs::exists(target)) << "nothing is there before Commit";
    EXPECT_TRUE(file.Commit()) << file.error();
  }
  EXPECT_EQ(fdtest::ReadFile(target), "new " + std::string(200000, 'x'));
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, ownerReadWrite | fs::perms::group_read);
  // 0604 is a mode that umask 027 cannot give a new file, so finding it after the second Commit
  // proves it was carried over.
  fs::permissions(target, ownerReadWrite | fs::perms::others_read, fs::perm_options::replace);
  {
    vb::ReplacingFile file(target.string());
    file.Write("second");
    EXPECT_EQ(fdtest::ReadFile(target), "new " + std::string(200000, 'x')) << "the old file stays until Commit";
    ASSERT_TRUE(file.Commit()) << file.error();
  }
  ::umask(old);
  EXPECT_EQ(fdtest::ReadFile(target), "second");
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, ownerReadWrite | fs::perms::others_read);
  {
    // The 0600 passed here wins over the 0604 that the target has by now.
    vb::ReplacingFile file(target.string(), 0600, true);
    file.Write("asked mode");
    ASSERT_TRUE(file.Commit());
  }
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, ownerReadWrite);
  EXPECT_EQ(EntriesIn(dir.path()), 1u) << "no temporary file is left";
}

TEST(ReplacingFile, ALinkStaysALinkAndTheFileItNamesIsReplaced) {
  fdtest::ScratchDir dir;
  fs::create_directory(dir / "real");
  fdtest::WriteFile(dir / "real" / "data.txt", "old");
  fs::create_symlink(dir / "real" / "data.txt", dir / "link.txt");
  vb::ReplacingFile file((dir / "link.txt").string());
  file.Write("new");
  ASSERT_TRUE(file.Commit()) << file.error();
  EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
  EXPECT_EQ(fdtest::ReadFile(dir / "real" / "data.txt"), "new");
  // One entry means that data.txt itself was replaced and nothing was left beside it in the folder
  // the link leads to.
  EXPECT_EQ(EntriesIn(dir / "real"), 1u);
}

TEST(ReplacingFile, AFailedOrAbandonedWriteKeepsTheOldFile) {
  fdtest::ScratchDir dir;
  const fs::path target = dir / "out.txt";
  fdtest::WriteFile(target, "old");
  {
    vb::ReplacingFile file(target.string());
    file.Write("never committed");
  }
  EXPECT_EQ(fdtest::ReadFile(target), "old");
  {
    // Declared before the writer, so it is destroyed after it and the writer's cleanup still runs
    // under the limit. 100000 bytes cannot fit into 4096, which makes the write fail.
    fdtest::FileSizeLimit limit(4096);
    vb::ReplacingFile file(target.string());
    file.Write(std::string(100000, 'x'));
    EXPECT_FALSE(file.Commit());
    EXPECT_NE(file.error().find("Cannot write " + target.string() + ": "), std::string::npos) << file.error();
  }
  EXPECT_EQ(fdtest::ReadFile(target), "old");
  EXPECT_EQ(EntriesIn(dir.path()), 1u);
}

TEST(ReplacingFile, RefusesWhatIsNoRegularFileOrCannotBeMadeThere) {
  fdtest::ScratchDir dir;
  for (const std::string& target : {std::string("/dev/full"), std::string("/dev/null"), dir.path().string(),
                                    (dir / "missing" / "out.txt").string(), std::string()}) {
    vb::ReplacingFile file(target);
    file.Write("x");
    EXPECT_FALSE(file.Commit()) << target;
    // rfind from position 0 can match only at the very start, so this is a prefix test. For the
    // empty path the text must start with "Cannot write : ".
    EXPECT_EQ(file.error().rfind("Cannot write " + target + ": ", 0), 0u) << file.error();
  }
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

}  // namespace
