/*
 * Checks a reversible byte scrambling and the workspace file that can be written with it. The
 * scrambler tests pin exact bytes, since a changed result would make existing files unreadable.
 * The file tests work in a scratch folder made anew for each test, where a LineStore supplies the
 * lines to save and collects the lines loaded. The keys are a process-wide setting, so the test
 * that changes them puts them back.
 */
#include "fdk/foundation/workspace_file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "fdk/foundation/errors.h"
#include "fdk/foundation/scrambler.h"
#include "fdtest/fixtures.h"

namespace fdk {
namespace {

namespace fs = std::filesystem;

// The counter is an int because a char could not reach 256 and the loop would not end.
std::string AllByteValues() {
  std::string text;
  for (int c = 0; c < 256; ++c) text += static_cast<char>(c);
  return text;
}

TEST(Scrambler, RoundTripsEveryByteValue) {
  // The second copy starts 256 bytes in, which is 3 past a multiple of the 11-digit key, so the
  // byte values meet different digits than in the first copy.
  const std::string text = AllByteValues() + AllByteValues();
  // Besides a normal pair, the keys cover an empty letter key, an empty digit key and characters
  // that are not digits.
  for (auto [digits, letters] : {std::pair{"80706050403", "HalfMoonOver7"}, std::pair{"9", ""}, std::pair{"", "k"},
                                 std::pair{"a/", "\x01\xff"}}) {
    std::string scrambled = ScrambleText(text, digits, letters);
    EXPECT_EQ(scrambled.size(), text.size());
    EXPECT_EQ(UnscrambleText(scrambled, digits, letters), text) << digits << "/" << letters;
  }
  EXPECT_EQ(ScrambleText("", "80706050403", "HalfMoonOver7"), "");
  EXPECT_NE(ScrambleText("Workspace", "80706050403", "HalfMoonOver7"), "Workspace");
}

TEST(Scrambler, RotatesRightByDigitsThenXorsWithLetters) {
  EXPECT_EQ(ScrambleText("abc", "000", ""), "abc");
  EXPECT_EQ(ScrambleText("a", "1", ""), "\xB0");  // 97 -> 176
  // A byte has eight bits, so a rotation by 8 changes nothing and 9 does the same as 1.
  EXPECT_EQ(ScrambleText(AllByteValues(), "8", ""), AllByteValues());
  EXPECT_EQ(ScrambleText("a", "9", ""), ScrambleText("a", "1", ""));
  EXPECT_EQ(ScrambleText("a", "/", ""), "a");  // below "0": no rotation
  // 'a' rotated by 1 is 176, XOR 'H' 248; 'b' rotated by 2 is 152, XOR 'M' 213.
  EXPECT_EQ(ScrambleText("ab", "12", "HM"), "\xF8\xD5");
  // Keys wrap around.
  EXPECT_EQ(ScrambleText("aaa", "1", "H"), "\xF8\xF8\xF8");
  // A byte XORed with itself is zero. The expected string is built with a length, as a literal
  // would end at the zero and compare as empty.
  EXPECT_EQ(ScrambleText("a", "", "a"), std::string(1, '\0'));
}

TEST(Scrambler, ScrambledHeaderKeepsItsBytes) {
  // The first bytes of every scrambled workspace file, as earlier files hold them.
  const std::string expected =
      "\x1F\x0E\x88\x0D\x80\x1F\x64\x0D\x19\x56\xA9\x1D\x45\x08\x27\xF9\x14\xDE\x16\x29\x0B\x21"
      "\x1D\x68\x66";
  // For example, the third byte: 'r' is 0x72, rotated right by 7 it is 0xE4, and XOR 'l' (0x6C)
  // gives 0x88.
  EXPECT_EQ(ScrambleText("Workspace for Ferrydesk\r\n", kWorkspaceDigitKey, kWorkspaceLetterKey), expected);
}

class WorkspaceFileTest : public ::testing::Test {
 protected:
  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }
  fdtest::ScratchDir dir_;
};

// A store standing in for the library object: hands out its lines and
// records what it is given.
class LineStore : public AliasItemStore {
 public:
  explicit LineStore(std::vector<std::string> lines = {}) : lines_(std::move(lines)) {}
  bool NextAliasRecord(std::string& line) override {
    // Reports the end without touching the caller's line. The position is not reset, so a store
    // can be saved once.
    if (next_ >= lines_.size()) return false;
    line = lines_[next_++];
    return true;
  }
  bool ParseAliasRecord(const std::string& line) override {
    parsed.push_back(line);
    // Returns false for each line, yet loads are expected to succeed and pass on all lines, so
    // this result must not stop a load.
    return false;
  }
  std::vector<std::string> parsed;

 private:
  std::vector<std::string> lines_;
  size_t next_ = 0;
};

// Without lines the file still ends in a line end after the header. With lines, each is written
// after a line end and the last has none.
TEST_F(WorkspaceFileTest, EmptyPlainWorkspaceIsTheHeaderLine) {
  LineStore empty;
  ASSERT_TRUE(SaveAliasItems(PathOf("w.fws"), false, empty));
  EXPECT_EQ(fdtest::ReadFile(dir_ / "w.fws"), "Workspace for Ferrydesk\r\n");
  LineStore reader;
  EXPECT_TRUE(LoadAliasItems(PathOf("w.fws"), reader));
  EXPECT_TRUE(reader.parsed.empty());
}

TEST_F(WorkspaceFileTest, AliasLinesRoundTripPlainAndScrambled) {
  // Covers closing parentheses inside a value, an empty line, UTF-8, a lone line feed and a zero
  // byte. The last string gives its length of 9, or it would be cut after "nul".
  const std::vector<std::string> lines = {
      "DBALIAS(sales):DSN(SalesDsn);DATABASE(/data/sales.db);UID(sa);PWD(p;w):d)(x)",
      "DBALIAS(texts):DSN();DATABASE(/data/txt/*.txt);UID();PWD()",
      "",
      "attachment: caf\xC3\xA9 \xE2\x82\xAC\ttab\nlone line feed",
      std::string("nul\0byte\xff", 9),
  };
  for (bool scramble : {false, true}) {
    LineStore writer(lines);
    const std::string path = PathOf(scramble ? "scrambled.fws" : "plain.fws");
    ASSERT_TRUE(SaveAliasItems(path, scramble, writer));
    std::string bytes = fdtest::ReadFile(path);
    std::string plain = "Workspace for Ferrydesk";
    for (const std::string& line : lines) plain += "\r\n" + line;
    EXPECT_EQ(bytes.size(), plain.size());
    if (scramble) {
      EXPECT_EQ(bytes, ScrambleText(plain, "80706050403", "HalfMoonOver7"));
    } else {
      EXPECT_EQ(bytes, plain);
    }
    LineStore reader;
    ASSERT_TRUE(LoadAliasItems(path, reader));
    EXPECT_EQ(reader.parsed, lines);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  }
}

TEST_F(WorkspaceFileTest, ItemsAreCutAtEachLineEnd) {
  struct Case {
    std::string items;
    std::vector<std::string> pieces;
  };
  // A line end closes a piece, so one at the very end adds no empty piece: "a\r\n" gives one and
  // "a\r\n\r\n" gives two. A lone \r or \n does not cut.
  const Case cases[] = {
      {"a\r\n\r\nb", {"a", "", "b"}}, {"a\r\n", {"a"}}, {"a\r\n\r\n", {"a", ""}}, {"", {}}, {"\r\n", {""}},
      {"a\rb\nc", {"a\rb\nc"}},
  };
  for (const Case& c : cases) {
    std::string err;
    ASSERT_TRUE(SaveItemsFile(PathOf("cut.fws"), c.items, false, err));
    LineStore reader;
    ASSERT_TRUE(LoadAliasItems(PathOf("cut.fws"), reader));
    EXPECT_EQ(reader.parsed, c.pieces);
  }
}

TEST_F(WorkspaceFileTest, OtherFilesLoadAsFailedWithoutError) {
  fdtest::WriteFile(dir_ / "other.txt", "not a workspace\r\nDBALIAS(x)");
  // Old content, to show that a failed load empties the result instead of leaving it.
  std::string items = "left over";
  std::string err;
  EXPECT_FALSE(LoadItemsFile(PathOf("other.txt"), items, err));
  EXPECT_EQ(items, "");
  LineStore reader;
  EXPECT_FALSE(LoadAliasItems(PathOf("other.txt"), reader));
  EXPECT_TRUE(reader.parsed.empty());

  // A missing file loads as failed and is not created.
  EXPECT_FALSE(LoadAliasItems(PathOf("missing.fws"), reader));
  EXPECT_FALSE(fs::exists(dir_ / "missing.fws"));

  // A folder cannot be read.
  EXPECT_THROW(LoadAliasItems(dir_.path().string(), reader), Error);
}

TEST_F(WorkspaceFileTest, KeysComeFromTheSetting) {
  std::string err;
  const ScramblerKeys defaults = WorkspaceScramblerKeys();
  EXPECT_EQ(defaults.digitKey, "80706050403");
  EXPECT_EQ(defaults.letterKey, "HalfMoonOver7");
  SetWorkspaceScramblerKeys({"31415", "SiteKey"});
  ASSERT_TRUE(SaveItemsFile(PathOf("site.fws"), "line", true, err));
  std::string items;
  EXPECT_TRUE(LoadItemsFile(PathOf("site.fws"), items, err));
  EXPECT_EQ(items, "line");
  SetWorkspaceScramblerKeys(defaults);
  // The file was scrambled with the other keys, so with the defaults back it loads as failed.
  EXPECT_FALSE(LoadItemsFile(PathOf("site.fws"), items, err));
  // An explicit pair, as the logon-info file uses its own.
  ASSERT_TRUE(SaveItemsFile(PathOf("own.fws"), "x", true, err, {"2", "Own"}));
  EXPECT_TRUE(LoadItemsFile(PathOf("own.fws"), items, err, {"2", "Own"}));
  EXPECT_EQ(items, "x");
}

TEST_F(WorkspaceFileTest, WritingReplacesTheWholeFileWithModeOwnerOnly) {
  const fs::path path = dir_ / "w.fws";
  // Longer than the new content, so a write that did not cut the old file would leave a visible
  // tail. The wider mode set below shows that the old permissions are not kept.
  fdtest::WriteFile(path, std::string(1000, 'x'));
  fs::permissions(path,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  std::string err;
  ASSERT_TRUE(SaveItemsFile(path.string(), "short", false, err));
  EXPECT_EQ(err, "");
  EXPECT_EQ(fdtest::ReadFile(path), "Workspace for Ferrydesk\r\nshort");
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(WorkspaceFileTest, FailedWritesReportTheReasonAndLeaveNothingBehind) {
  std::string err;
  EXPECT_FALSE(SaveItemsFile(PathOf("no/such/folder/w.fws"), "x", false, err));
  EXPECT_NE(err.find("No such file or directory"), std::string::npos) << err;

  // A folder standing where the file should be: the rename fails, the
  // folder and its content stay, and no temporary file is left.
  fs::create_directory(dir_ / "taken");
  // Content makes the folder impossible to replace by a rename and lets the test see that it was
  // left alone.
  fdtest::WriteFile(dir_ / "taken" / "keep", "kept");
  // Emptied so that the text checked next comes from this failure and not from the one before.
  err.clear();
  EXPECT_FALSE(SaveItemsFile(PathOf("taken"), "x", false, err));
  EXPECT_FALSE(err.empty());
  EXPECT_EQ(fdtest::ReadFile(dir_ / "taken" / "keep"), "kept");
  for (const auto& entry : fs::directory_iterator(dir_.path())) {
    EXPECT_EQ(entry.path().filename(), "taken") << "left behind: " << entry.path();
  }

  // errText is left as it was on success.
  err = "earlier";
  WriteStringToFile("x", PathOf("ok.bin"), err);
  EXPECT_EQ(err, "earlier");
}

}  // namespace
}  // namespace fdk
