#include "ferrydesk/main/instance_marker.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

#include <QCryptographicHash>
#include <QLockFile>

namespace ferrydesk {

namespace {

namespace fs = std::filesystem;

std::unique_ptr<QLockFile>& Held() {
  static std::unique_ptr<QLockFile> marker;
  return marker;
}

// A runtime folder someone else could write to would let them hold or
// remove our marker.
bool PrivateFolder(const char* folder) {
  struct stat info {};
  if (!folder || *folder != '/' || ::stat(folder, &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

std::unique_ptr<QLockFile> MakeLock(const std::string& programFolder) {
  auto lock = std::make_unique<QLockFile>(QString::fromStdString(InstanceMarkerPath(programFolder)));
  lock->setStaleLockTime(0);
  return lock;
}

}  // namespace

std::string InstanceMarkerPath(const std::string& programFolder) {
  const QByteArray hash =
      QCryptographicHash::hash(QByteArray::fromStdString(programFolder), QCryptographicHash::Sha256).toHex().left(16);
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string folder = PrivateFolder(runtime) ? std::string(runtime) : programFolder;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + "ferrydesk-" + hash.toStdString() + ".lock";
}

int CreateInstanceMarker(const std::string& programFolder) {
  if (Held()) return 0;
  std::unique_ptr<QLockFile> lock = MakeLock(programFolder);
  if (lock->tryLock(0)) {
    Held() = std::move(lock);
    return 1;
  }
  return lock->error() == QLockFile::LockFailedError ? -1 : 0;
}

bool InstanceMarkerExists(const std::string& programFolder) {
  std::unique_ptr<QLockFile> lock = MakeLock(programFolder);
  if (lock->tryLock(0)) {
    lock->unlock();
    return false;
  }
  return lock->error() == QLockFile::LockFailedError;
}

int MarkInstance(const std::string& programFolder) { return CreateInstanceMarker(programFolder); }

void ReleaseInstanceMarker() { Held().reset(); }

void DeleteEngineTempFiles(const std::string& folder) {
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.size() < 9 || !name.starts_with("VORX_") || !name.ends_with(".XML")) continue;
    std::error_code ignored;
    if (it->is_regular_file(ignored) && !it->is_symlink(ignored)) fs::remove(it->path(), ignored);
  }
}

}  // namespace ferrydesk
