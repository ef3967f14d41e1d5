#pragma once
// A file written whole or not at all: the bytes go to a new file beside the
// target (the same file system), which takes the target's place only when
// every byte reached the disk. Until then, and after any failure, the old
// file stays as it was.

#include <string>
#include <string_view>

namespace vb {

class ReplacingFile {
 public:
  // mode: a new file's mode before the umask (0666: as the umask allows;
  // 0600: the owner's only); a file replaced keeps its own mode. With
  // exactMode, the mode as it stands, for a new and a replaced file. A link
  // is followed: the file it names is replaced. A target that is there but
  // no regular file (a device, a folder) is refused: it is never replaced.
  explicit ReplacingFile(std::string target, unsigned mode = 0666, bool exactMode = false);
  // Removes the new file unless Commit replaced the target with it.
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // False once anything failed; error() then says what ("Cannot write <target>: <reason>").
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  // Buffered; a failure shows in ok() and in Commit.
  void Write(std::string_view bytes);
  // Writes out, syncs and renames: true when the target now holds every byte.
  bool Commit();

 private:
  bool Flush();
  void Fail(int error);

  std::string name_;  // as the caller named it, for messages
  std::string target_, temp_, error_, buffer_;
  int fd_ = -1;
  bool committed_ = false;
};

}  // namespace vb
