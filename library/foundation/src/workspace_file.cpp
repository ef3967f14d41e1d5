/*
 * Reads and writes whole text files, and stores lists of items under a header line, optionally
 * scrambled. SaveAliasItems joins the store's records with CR LF, SaveItemsFile puts the header in
 * front and WriteFileReplacing writes the result; loading retraces those steps and hands the
 * records back to the store. Write failures come back through errText, read failures are thrown as
 * Error.
 */
#include "fdk/foundation/workspace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "fdk/foundation/errors.h"
#include "vb/replacing_file.h"

namespace fdk {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

std::string SystemText(int error) { return std::strerror(error); }

// Closes a descriptor at the end of its scope.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Closes now and reports the close's own failure (data not written).
  int Close() {
    int result = ::close(fd_);
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

}  // namespace

void WriteStringToFile(std::string_view text, const std::string& fileName, std::string& errText) {
  WriteFileReplacing(text, fileName, 0600, errText);
}

// Sets errText only when Commit fails and otherwise leaves it alone. SaveItemsFile judges success
// by it, so it must arrive empty.
void WriteFileReplacing(std::string_view text, const std::string& fileName, unsigned mode, std::string& errText) {
  vb::ReplacingFile file(fileName, mode, true);
  file.Write(text);
  if (!file.Commit()) errText = file.error();
}

void ReadFileToString(std::string& text, const std::string& fileName, std::string& errText) {
  text.clear();
  errText.clear();
  FileDescriptor file(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) {
    // Copied at once, because building the message below may change errno.
    int error = errno;
    if (error == ENOENT) return;  // nothing there: an empty text
    throw Error(error == EACCES || error == EPERM ? vb::kErrPermissionDenied : kRuntimePathFileAccess,
                std::string(kLibErrorSource), "Cannot read " + fileName + ": " + SystemText(error));
  }
  struct stat info {};
  // Opening a directory read-only succeeds, so the kind of file is checked separately.
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    throw Error(kRuntimePathFileAccess, std::string(kLibErrorSource),
                "Cannot read " + fileName + ": not a regular file");
  }
  char buffer[65536];
  while (true) {
    ssize_t got = ::read(file.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      int error = errno;
      // Drops the part already read, so that the caller is not left with a truncated text.
      text.clear();
      throw Error(kRuntimePathFileAccess, std::string(kLibErrorSource),
                  "Cannot read " + fileName + ": " + SystemText(error));
    }
    if (got == 0) break;
    text.append(buffer, static_cast<size_t>(got));
  }
}

bool SaveItemsFile(const std::string& fileName, std::string_view items, bool scramble, std::string& errText,
                   const ScramblerKeys& keys) {
  std::string text = std::string(kWorkspaceHeader) + std::string(kLineEnd) + std::string(items);
  // The header is scrambled along with the items; LoadItemsFile relies on this to tell whether
  // unscrambling worked.
  if (scramble) text = ScrambleText(text, keys.digitKey, keys.letterKey);
  WriteStringToFile(text, fileName, errText);
  return errText.empty();
}

// Takes both forms without being told which: the text as it stands first, then unscrambled. No
// header either way gives false with empty items and an empty errText.
bool LoadItemsFile(const std::string& fileName, std::string& items, std::string& errText, const ScramblerKeys& keys) {
  std::string text;
  ReadFileToString(text, fileName, errText);
  if (!errText.empty()) return false;
  if (!text.starts_with(kWorkspaceHeader)) {
    text = UnscrambleText(text, keys.digitKey, keys.letterKey);
    if (!text.starts_with(kWorkspaceHeader)) {
      items.clear();
      return false;
    }
  }
  // The header is followed by its CR LF.
  const size_t items_start = kWorkspaceHeader.size() + kLineEnd.size();
  // For a file that ends with its header, substr could start beyond the end and throw.
  items = text.size() > items_start ? text.substr(items_start) : std::string();
  return true;
}

bool SaveAliasItems(const std::string& fileName, bool scramble, AliasItemStore& store) {
  std::string items;
  std::string line;
  // A flag rather than a test for empty items, so that an empty first record still gets its
  // separator.
  bool first = true;
  while (store.NextAliasRecord(line)) {
    if (!first) items += kLineEnd;
    items += line;
    first = false;
  }
  std::string errText;
  return SaveItemsFile(fileName, items, scramble, errText);
}

bool LoadAliasItems(const std::string& fileName, AliasItemStore& store) {
  std::string items;
  std::string errText;
  if (!LoadItemsFile(fileName, items, errText)) return false;
  size_t start = 0;
  // With "a", CR LF, "b", the first pass takes "a" and moves start from 0 to 3; the second finds
  // no line end and takes "b". A line end that closes the text adds no empty record.
  while (start < items.size()) {
    size_t end = items.find(kLineEnd, start);
    if (end == std::string::npos) {
      store.ParseAliasRecord(items.substr(start));
      break;
    }
    store.ParseAliasRecord(items.substr(start, end - start));
    start = end + kLineEnd.size();
  }
  return true;
}

}  // namespace fdk
