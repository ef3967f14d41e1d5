#include "vb/replacing_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "fdtest/file_size_limit.h"
#include "fdtest/fixtures.h"
#include "vb/utf8.h"

namespace {

namespace fs = std::filesystem;

size_t EntriesIn(const fs::path& dir) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST(ReplacingFile, ReplacesTheTargetWholeWithTheUmasksMode) {
  fdtest::ScratchDir dir;
  const fs::path target = dir / "out.txt";
  fdtest::WriteFile(target, "old");
  const mode_t old = ::umask(027);
  {
    vb::ReplacingFile file(target.string());
    file.Write("new ");
    file.Write(std::string(200000, 'x'));  // more than its buffer
    EXPECT_EQ(fdtest::ReadFile(target), "old") << "nothing changes before Commit";
    EXPECT_TRUE(file.Commit()) << file.error();
  }
  ::umask(old);
  EXPECT_EQ(fdtest::ReadFile(target), "new " + std::string(200000, 'x'));
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(EntriesIn(dir.path()), 1u) << "no temporary file is left";
  {
    vb::ReplacingFile file(target.string(), 0640, true);
    file.Write("kept mode");
    ASSERT_TRUE(file.Commit());
  }
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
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
    EXPECT_EQ(file.error().rfind("Cannot write " + target + ": ", 0), 0u) << file.error();
  }
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

TEST(Utf8, SequencesAreWellFormedOrReplaced) {
  struct Case {
    std::string in, out;
  };
  const std::string r = "\xEF\xBF\xBD";
  const Case cases[] = {
      {"plain", "plain"},
      {"Gr\xC3\xBC\xC3\x9F"
       "e",
       "Gr\xC3\xBC\xC3\x9F"
       "e"},
      {"\xE2\x82\xAC \xF0\x9F\x98\x80", "\xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"a\xFF"
       "b",
       "a" + r + "b"},
      {"\x80", r},                          // a stray continuation byte
      {"\xC0\xAF", r + r},                  // overlong
      {"\xE0\x80\xAF", r + r + r},          // overlong
      {"\xED\xA0\x80", r + r + r},          // a surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},  // above U+10FFFF
      {"\xE2\x82", r + r},                  // cut short
      {"\xC3\xBC\xC3", "\xC3\xBC" + r},     // cut at the end
  };
  for (const Case& c : cases) {
    std::string out;
    vb::AppendValidUtf8(out, c.in);
    EXPECT_EQ(out, c.out) << c.in;
  }
}

}  // namespace
