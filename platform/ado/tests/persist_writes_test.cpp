// What the rowset writer saves can be opened again, and it makes its files
// as every other writer does.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "ado/recordset.h"
#include "ado/types.h"
#include "fdtest/fixtures.h"
#include "vb/error.h"

namespace ado {
namespace {

namespace fs = std::filesystem;

// Each byte that is not part of valid UTF-8 turns into a replacement character of its own. FF FE,
// the cut sequence E2 82 and the overlong C0 AF therefore give two each, while the valid C3 BC is
// kept.
TEST(PersistWrites, InvalidUtf8IsSavedAsReplacementCharactersAndReopens) {
  fdtest::ScratchDir dir;
  auto rs = Recordset::Create();
  rs->Fields().Append("t", adVarWChar, 50, adFldIsNullable);
  rs->Open();
  const std::string values[] = {"ok \xC3\xBC", "bad \xFF\xFE", "cut \xE2\x82", "overlong \xC0\xAF"};
  for (const std::string& v : values) {
    rs->AddNew();
    rs->Fields("t").SetValue(v);
  }
  const std::string path = (dir / "utf8.xml").string();
  rs->Save(path);
  auto back = Recordset::Create();
  back->Open(path, nullptr, adOpenStatic, adLockBatchOptimistic, adCmdFile);
  std::vector<std::string> texts;
  for (; !back->Eof(); back->MoveNext()) texts.push_back(vb::CStr(back->Fields("t").Value()));
  // U+FFFD, the replacement character, in UTF-8.
  const std::string r = "\xEF\xBF\xBD";
  EXPECT_EQ(texts, (std::vector<std::string>{"ok \xC3\xBC", "bad " + r + r, "cut " + r + r, "overlong " + r + r}));
}

// A new file gets 0666 less the umask: with 077 that is 0600, read and write for the owner only.
TEST(PersistWrites, TheNewFileTakesTheUmasksModeAndAFailedSaveKeepsTheOld) {
  fdtest::ScratchDir dir;
  auto rs = Recordset::Create();
  rs->Fields().Append("n", adInteger);
  rs->Open();
  rs->AddNew();
  rs->Fields("n").SetValue(1);
  const fs::path path = dir / "n.xml";
  // The umask belongs to the whole process, so it is put back right after the save, before a check
  // can fail.
  const mode_t old = ::umask(077);
  rs->Save(path.string());
  ::umask(old);
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  // A value XML cannot carry fails the save before the target is touched.
  const std::string saved = fdtest::ReadFile(path);
  auto bad = Recordset::Create();
  bad->Fields().Append("t", adVarWChar, 10);
  bad->Open();
  bad->AddNew();
  bad->Fields("t").SetValue(std::string("a\x01"));
  EXPECT_THROW(bad->Save(path.string()), fdk::Error);
  EXPECT_EQ(fdtest::ReadFile(path), saved);
  // Only n.xml may remain; a temporary file from the failed save would make this 2.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace ado
