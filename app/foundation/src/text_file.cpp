#include "ferrydesk/foundation/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/foundation/file_checks.h"

namespace ferrydesk {

bool WriteTextFile(const std::string& fileName, const std::string& text) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path target(fileName);
  // A link keeps pointing where it did: the file it names is replaced.
  if (fs::is_symlink(target, ec)) target = fs::weakly_canonical(target, ec);
  fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  int fd = fileName.empty() ? -1 : mkstemp(pattern.data());
  int failure = fd < 0 ? (fileName.empty() ? ENOENT : errno) : 0;
  if (fd >= 0) {
    struct stat existing;
    mode_t mode;
    if (stat(target.c_str(), &existing) == 0) {
      mode = existing.st_mode & 07777;
    } else {
      mode_t mask = umask(0);
      umask(mask);
      mode = 0666 & ~mask;
    }
    const std::string content = text + "\r\n";
    size_t done = 0;
    while (!failure && done < content.size()) {
      ssize_t n = write(fd, content.data() + done, content.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) failure = errno;
      else done += static_cast<size_t>(n);
    }
    if (!failure && fchmod(fd, mode) != 0) failure = errno;
    if (close(fd) != 0 && !failure) failure = errno;
    if (!failure && rename(pattern.c_str(), target.c_str()) != 0) failure = errno;
    if (failure) unlink(pattern.c_str());
  }
  if (!failure) return true;
  MsgBox(VbFileError(failure, fileName).description(), vbOKOnly, "");
  return false;
}

}  // namespace ferrydesk
