#pragma once
// Files of this process may not grow past a limit for one scope: a write
// beyond it fails (EFBIG) as one on a full disk fails (ENOSPC), also for
// root, for whom a read-only folder is no obstacle.

#include <sys/resource.h>

#include <csignal>

namespace fdtest {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit) : oldHandler_(std::signal(SIGXFSZ, SIG_IGN)) {
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit now = old_;
    now.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &now);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*oldHandler_)(int);
};

}  // namespace fdtest
