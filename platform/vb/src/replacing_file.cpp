/*
 * Writes a file so that its target changes in one step: bytes go to a temporary file beside the
 * target, and Commit renames that over it. The constructor settles the real target, the mode and
 * the temporary file; Write gathers bytes in a buffer that Flush empties; the destructor removes
 * the temporary file unless Commit succeeded. The first failure is kept in error_, and later ones
 * do not overwrite it.
 */
#include "vb/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

namespace vb {
namespace {

constexpr size_t kBufferBytes = 1 << 16;

// A name beside the target no one else uses: ".<name>.<random>".
std::string TempNameBeside(const std::filesystem::path& target, std::mt19937_64& random) {
  char suffix[17];
  std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
  return (target.parent_path() / ("." + target.filename().string() + "." + suffix)).string();
}

}  // namespace

ReplacingFile::ReplacingFile(std::string target, unsigned mode, bool exactMode)
    : name_(std::move(target)), target_(name_) {
  namespace fs = std::filesystem;
  fs::path path(target_);
  if (target_.empty() || !path.has_filename()) {
    error_ = "Cannot write " + name_ + ": no file name";
    return;
  }
  // A link keeps pointing where it did: the file it names is replaced.
  std::error_code ec;
  if (fs::is_symlink(path, ec)) {
    path = fs::weakly_canonical(path, ec);
    if (ec) {
      Fail(ec.value());
      return;
    }
    target_ = path.string();
  }
  struct stat st {};
  if (::stat(target_.c_str(), &st) == 0) {
    // Renaming over a device or pipe would replace it with a plain file.
    if (!S_ISREG(st.st_mode)) {
      error_ = "Cannot write " + name_ + ": not a regular file";
      return;
    }
    // A file replaced keeps its mode unless one is asked for.
    if (!exactMode) {
      // Setting exactMode makes the fchmod below restore any bits the umask takes off at open.
      mode = st.st_mode & 07777;
      exactMode = true;
    }
  }
  std::mt19937_64 random(std::random_device{}());
  // O_EXCL with the mode: the umask applies as to any new file.
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    temp_ = TempNameBeside(path, random);
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    // After EEXIST the name belongs to someone else's file; clearing it keeps the destructor from
    // unlinking that file.
    temp_.clear();
    Fail(errno);
  } else if (exactMode && ::fchmod(fd_, static_cast<mode_t>(mode)) != 0) {
    Fail(errno);
  }
  buffer_.reserve(kBufferBytes);
}

ReplacingFile::~ReplacingFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
}

void ReplacingFile::Fail(int error) {
  if (error_.empty()) error_ = "Cannot write " + name_ + ": " + std::strerror(error);
}

bool ReplacingFile::Flush() {
  std::string_view rest(buffer_);
  while (ok() && !rest.empty()) {
    const ssize_t written = ::write(fd_, rest.data(), rest.size());
    if (written < 0) {
      if (errno != EINTR) Fail(errno);
      continue;
    }
    rest.remove_prefix(static_cast<size_t>(written));
  }
  buffer_.clear();
  return ok();
}

void ReplacingFile::Write(std::string_view bytes) {
  if (!ok()) return;
  // With 60000 bytes waiting, 10000 more would pass 65536, so the old bytes go out first and order
  // is kept. Input as large as the whole buffer finds it empty by then and is flushed at once.
  if (buffer_.size() + bytes.size() > kBufferBytes && !Flush()) return;
  if (bytes.size() >= kBufferBytes) {
    buffer_.assign(bytes);
    Flush();
    return;
  }
  buffer_.append(bytes);
}

bool ReplacingFile::Commit() {
  if (!ok() || committed_) return ok() && committed_;
  if (!Flush()) return false;
  // The data is synced before the rename, so that after a crash the target name does not stand for
  // contents that were never written.
  if (::fsync(fd_) != 0) {
    Fail(errno);
    return false;
  }
  const int fd = fd_;
  // Cleared first so that the destructor does not close the descriptor a second time when close
  // fails.
  fd_ = -1;
  if (::close(fd) != 0) {
    Fail(errno);
    return false;
  }
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    Fail(errno);
    return false;
  }
  committed_ = true;
  return true;
}

}  // namespace vb
