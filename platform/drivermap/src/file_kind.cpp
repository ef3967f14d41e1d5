// What a file holds, by its first bytes, and its bytes read whole.
//
// SQLite's locks are POSIX locks: when this process closes any descriptor of
// a database file, every lock it holds on that file goes, and another
// process may then checkpoint and delete the WAL under a live connection.
// So the header is never read by opening the file while this process may
// hold it. The design:
//   - stat the path (opens nothing) for its device and inode;
//   - look through this process's descriptors (listed in /proc/self/fd;
//     fstat of each opens nothing) for one on that inode. When there
//     is one, SQLite (of any library copy in the process) or another part
//     of the program holds the file: its first bytes are read with pread on
//     that descriptor, which neither moves its offset nor closes anything;
//   - only when no descriptor of this process is on the file is it opened
//     and closed here, and then no lock can be lost: a process without a
//     descriptor on a file holds no lock on it.
// Nothing is cached: a kind remembered by inode would be wrong once the file
// is deleted and its inode reused, which is common in a temporary folder.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>

#include "drivermap/drivermap.h"

namespace drivermap {
namespace {

constexpr size_t kHeadSize = 20;

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

class FolderListing {
 public:
  explicit FolderListing(const char* path) : dir_(::opendir(path)) {}
  ~FolderListing() {
    if (dir_) ::closedir(dir_);
  }
  FolderListing(const FolderListing&) = delete;
  FolderListing& operator=(const FolderListing&) = delete;
  DIR* get() const { return dir_; }

 private:
  DIR* dir_;
};

// A descriptor of this process open on the file, or -1.
int DescriptorHeldOn(const struct stat& file) {
  FolderListing fds("/proc/self/fd");
  if (!fds.get()) return -1;
  const int own = ::dirfd(fds.get());
  while (const dirent* entry = ::readdir(fds.get())) {
    char* end = nullptr;
    const long fd = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0' || fd == own) continue;
    struct stat target {};
    if (::fstat(static_cast<int>(fd), &target) == 0 && target.st_dev == file.st_dev && target.st_ino == file.st_ino)
      return static_cast<int>(fd);
  }
  return -1;
}

size_t ReadAt(int fd, char* into, off_t offset, size_t size) {
  size_t got = 0;
  while (got < size) {
    const ssize_t n = ::pread(fd, into + got, size - got, offset + static_cast<off_t>(got));
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  return got;
}

FileKind KindOfHead(const std::array<char, kHeadSize>& head, size_t got) {
  if (got >= 16 && std::memcmp(head.data(), "SQLite format 3\0", 16) == 0) return FileKind::Sqlite;
  if (got >= 19 && (std::memcmp(head.data() + 4, "Standard Jet DB", 15) == 0 ||
                    std::memcmp(head.data() + 4, "Standard ACE DB", 15) == 0)) {
    return FileKind::Jet;
  }
  return FileKind::Other;
}

// Calls read(fd) with a descriptor for reading the regular file, one this
// process holds when there is one; false when there is none to read.
template <class Read>
bool ReadThroughADescriptor(const struct stat& file, const std::string& path, Read read) {
  if (const int held = DescriptorHeldOn(file); held >= 0) return read(held);
  Descriptor own(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  return own.get() >= 0 && read(own.get());
}

}  // namespace

FileKind DetectFileKind(const std::string& path) {
  struct stat file {};
  if (path.empty() || ::stat(path.c_str(), &file) != 0) return FileKind::Missing;
  if (!S_ISREG(file.st_mode)) return FileKind::Other;
  FileKind kind = FileKind::Other;
  ReadThroughADescriptor(file, path, [&](int fd) {
    std::array<char, kHeadSize> head{};
    kind = KindOfHead(head, ReadAt(fd, head.data(), 0, kHeadSize));
    return true;
  });
  return kind;
}

bool IsSqliteFile(const std::string& path) { return DetectFileKind(path) == FileKind::Sqlite; }

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  struct stat file {};
  if (::stat(path.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) return false;
  return ReadThroughADescriptor(file, path, [&](int fd) {
    struct stat now {};
    if (::fstat(fd, &now) != 0) return false;
    bytes.resize(static_cast<size_t>(now.st_size));
    return ReadAt(fd, bytes.data(), 0, bytes.size()) == bytes.size();
  });
}

}  // namespace drivermap
