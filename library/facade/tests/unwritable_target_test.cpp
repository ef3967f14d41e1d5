// Result files written where they cannot be: a full disk, a device, a
// folder the user may not write. Each writer reports an error, and a file
// that was there before stays as it was.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "ado/recordset.h"
#include "ado/types.h"
#include "fdk/facade/result_files.h"
#include "fdk/foundation/errors.h"
#include "fdtest/file_size_limit.h"
#include "fdtest/fixtures.h"

namespace fdk {
namespace {

namespace fs = std::filesystem;

// About 120 KB of rows; far more than the file size limit below, also as a workbook.
std::shared_ptr<ado::Recordset> BigResult() {
  auto rs = ado::Recordset::Create();
  rs->Fields().Append("id", ado::adInteger);
  rs->Fields().Append("name", ado::adVarWChar, 60);
  rs->Open();
  for (int32_t i = 0; i < 2000; ++i) {
    rs->AddNew();
    rs->Fields().Item(0).SetValue(vb::Variant(i));
    rs->Fields().Item(1).SetValue(vb::Variant("row " + std::to_string(i) + " " + std::string(40, 'x')));
    rs->Update();
  }
  rs->MoveFirst();
  return rs;
}

// Writers by file name and option text; the workbook writer makes new files only.
struct Writer {
  const char* file;
  const char* supplement;
  bool replaces;
};
const Writer kWriters[] = {
    {"out.txt", "", true},          {"fixed.txt", "format=fixed", true},
    {"page.html", "table=T", true}, {"style.sxl", "", true},
    {"rows.xml", "", true},         {"book.xlsx", "WorkSheet=S", false},
};

// True when the save reported a failure: an error raised or false returned.
bool Fails(const std::string& path, const char* supplement) {
  auto rs = BigResult();
  try {
    return !SaveResultToFile(rs.get(), path, supplement);
  } catch (const std::exception&) {
    return true;
  }
}

TEST(UnwritableTarget, AFullDiskFailsTheSaveAndKeepsTheOldFile) {
  for (const Writer& w : kWriters) {
    SCOPED_TRACE(w.file);
    fdtest::ScratchDir dir;
    const fs::path path = dir / w.file;
    if (w.replaces) fdtest::WriteFile(path, "old");
    bool failed = false;
    {
      fdtest::FileSizeLimit limit(512);
      failed = Fails(path.string(), w.supplement);
    }
    EXPECT_TRUE(failed);
    if (w.replaces) {
      EXPECT_EQ(fdtest::ReadFile(path), "old");
    } else {
      EXPECT_FALSE(fs::exists(path));
    }
    size_t left = 0;
    for (const auto& entry : fs::directory_iterator(dir.path()))
      if (entry.path() != path) ++left;
    EXPECT_EQ(left, 0u) << "no half-written file is left";
  }
}

TEST(UnwritableTarget, ADeviceIsNeverWrittenAsAResultFile) {
  // A link named like a result file, pointing at a device that takes no bytes.
  fdtest::ScratchDir dir;
  for (const Writer& w : kWriters) {
    SCOPED_TRACE(w.file);
    const fs::path link = dir / w.file;
    fs::create_symlink("/dev/full", link);
    EXPECT_TRUE(Fails(link.string(), w.supplement));
    EXPECT_TRUE(fs::is_symlink(link)) << "the link still points at the device";
  }
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

// Runs call as an unprivileged user when this process is root (root writes
// into any folder); its exit code.
int AsUnprivilegedUser(const std::function<bool()>& call) {
  if (::geteuid() != 0) return call() ? 0 : 1;
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0) ::_exit(3);
    ::_exit(call() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 4;
}

TEST(UnwritableTarget, AReadOnlyFolderFailsTheSaveAndKeepsTheOldFile) {
  fdtest::ScratchDir dir;
  fs::permissions(dir.path(), fs::perms::all, fs::perm_options::replace);
  const fs::path folder = dir / "ro";
  fs::create_directory(folder);
  // Old files anyone may write: only the folder is read-only.
  for (const Writer& w : kWriters) {
    if (!w.replaces) continue;
    fdtest::WriteFile(folder / w.file, "old");
    fs::permissions(folder / w.file,
                    fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec));
  }
  fs::permissions(folder,
                  fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                      fs::perms::others_exec,
                  fs::perm_options::replace);
  for (const Writer& w : kWriters) {
    SCOPED_TRACE(w.file);
    const fs::path path = folder / w.file;
    EXPECT_EQ(AsUnprivilegedUser([&] { return Fails(path.string(), w.supplement); }), 0);
    if (w.replaces) {
      EXPECT_EQ(fdtest::ReadFile(path), "old");
    } else {
      EXPECT_FALSE(fs::exists(path));
    }
  }
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
}

}  // namespace
}  // namespace fdk
