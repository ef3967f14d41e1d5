/*
 * Tests whether a file can be read or written, asks the user about doubtful cases, and runs the
 * file dialog that picks a name. Failed system calls are turned into numbered errors by
 * VbFileError, thrown inside the checks and caught again by their own retry loops, so the callers
 * of CheckFileName and CanOpenFile get a plain yes or no. CheckFileName talks to the user at
 * nearly every turn, while CanOpenFile tries the open itself and stays mostly silent. Both prove
 * that a new file can be written by creating it and removing it again.
 */
#include "ferrydesk/foundation/file_checks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/foundation/text_routines.h"
#include "vb/errors.h"
#include "vb/text.h"

namespace ferrydesk {

namespace {

// An embedded NUL would cut the name short in the C calls that take c_str(), so it is refused like
// an empty name.
bool BadName(const std::string& fileName) { return fileName.empty() || fileName.find('\0') != std::string::npos; }

bool FolderMissing(const std::string& fileName) {
  std::filesystem::path folder = std::filesystem::path(fileName).parent_path();
  // A bare name has no folder part and refers to the current directory, which is taken to exist.
  if (folder.empty()) return false;
  std::error_code ec;
  return !std::filesystem::is_directory(folder, ec);
}

char ModeLetter(const std::string& mode) {
  std::string m = vb::Upper(TrimSpaces(mode));
  return m.empty() ? '\0' : m[0];
}

[[noreturn]] void RaiseFileError(int errnum, const std::string& fileName) { throw VbFileError(errnum, fileName); }

// A new file made to prove the name can be written, and removed again.
void ProbeCreate(const std::string& fileName) {
  // O_EXCL makes the call fail when the name is already there, so an existing file is not touched
  // and the unlink below is reached just for a file made here.
  int fd = open(fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    // errno is saved first because the directory test may overwrite it.
    int failure = errno;
    std::error_code ec;
    if (failure == EEXIST && std::filesystem::is_directory(fileName, ec)) failure = EISDIR;
    RaiseFileError(failure, fileName);
  }
  close(fd);
  unlink(fileName.c_str());
}

}  // namespace

fdk::Error VbFileError(int errnum, const std::string& fileName) {
  int number;
  // A bad name outranks the errno passed in, which is why callers can pass EINVAL for it.
  if (BadName(fileName)) {
    number = vb::kErrBadFileName;
  } else {
    switch (errnum) {
      // ENOENT covers a missing file and a missing folder alike; looking at the folder tells the
      // two errors apart.
      case ENOENT: number = FolderMissing(fileName) ? vb::kErrPathNotFound : vb::kErrFileNotFound; break;
      case ENOTDIR: number = vb::kErrPathNotFound; break;
      case EACCES:
      case EPERM:
      case EROFS: number = vb::kErrPermissionDenied; break;
      case EISDIR: number = vb::kErrPathFileAccess; break;
      case ENAMETOOLONG: number = vb::kErrBadFileName; break;
      case EEXIST: number = vb::kErrFileExists; break;
      case ENOSPC: number = vb::kErrDiskFull; break;
      case EMFILE:
      case ENFILE: number = vb::kErrTooManyFiles; break;
      default: number = vb::kErrDeviceIO; break;
    }
  }
  return fdk::Error(number, "Ferrydesk", vb::ErrorText(number));
}

bool CheckFileName(const std::string& fileName, const std::string& mode) {
  const char letter = ModeLetter(mode);
  if (letter != 'R' && letter != 'W') return false;
  while (true) {
    try {
      if (BadName(fileName)) RaiseFileError(EINVAL, fileName);
      struct stat info;
      bool found = false;
      if (stat(fileName.c_str(), &info) == 0) {
        // A directory or device leaves found false. Reading then offers a retry, and writing goes
        // on to ProbeCreate, which fails because the name is taken.
        found = S_ISREG(info.st_mode);
      } else if (errno != ENOENT) {
        RaiseFileError(errno, fileName);
      }
      if (found) {
        if (letter == 'R') {
          if (info.st_size != 0) return true;
          MsgBox(fileName + " is empty.", vbCritical | vbOKOnly, "");
          return false;
        }
        return MsgBox(fileName + " exists already . Is it ok to overwrite this file?", vbOKCancel, "Warning") == vbOK;
      }
      if (letter == 'R') {
        if (MsgBox("File " + fileName + " does not exist.\r\nChoose retry to repeat or cancel to quit", vbRetryCancel,
                   "") == vbRetry)
          continue;
        return false;
      }
      ProbeCreate(fileName);
      return true;
    } catch (const fdk::Error& e) {
      switch (e.number()) {
        case vb::kErrDiskNotReady: MsgBox(e.description(), vbOKOnly, ""); continue;
        case vb::kErrBadFileName:
        // An empty name ends up here; CanOpenFile raises the same error again and returns false
        // without a message.
        case vb::kErrBadFileMode: return CanOpenFile(fileName, std::string(1, letter));
        case vb::kErrFileNotFound: MsgBox(fileName + " is not a file", vbCritical | vbOKOnly, ""); return false;
        default:
          MsgBox(e.description(), vbOKOnly, "");
          MsgBox(e.description() + std::to_string(e.number()), vbOKOnly, "");
          if (MsgBox(e.description(), vbRetryCancel, "Warning") == vbRetry) continue;
          return false;
      }
    }
  }
}

bool CanOpenFile(const std::string& fileName, const std::string& mode) {
  const bool read = ModeLetter(mode) == 'R';
  while (true) {
    try {
      if (BadName(fileName)) RaiseFileError(EINVAL, fileName);
      // There is no O_TRUNC, so an existing file keeps its contents when it is tested for writing.
      int fd = open(fileName.c_str(), (read ? O_RDONLY : O_WRONLY) | O_CLOEXEC);
      if (fd >= 0) {
        close(fd);
        return true;
      }
      if (read || errno != ENOENT) RaiseFileError(errno, fileName);
      ProbeCreate(fileName);
      return true;
    } catch (const fdk::Error& e) {
      if (e.number() == vb::kErrDiskNotReady) {
        MsgBox(e.description(), vbOKOnly, "");
        continue;
      }
      if (e.number() == vb::kErrPathNotFound) MsgBox(fileName + " is not a file", vbOKOnly, "");
      return false;
    }
  }
}

// Repeats each bracketed pattern behind a bar, the form a dialog filter takes: "Text (*.txt)"
// becomes "Text (*.txt)|*.txt".
std::string FilterFromDescription(const std::string& description) {
  std::string filter, pattern;
  bool inPattern = false;
  for (char c : description) {
    filter += c;
    if (c == '(') {
      inPattern = true;
      pattern.clear();
    } else if (c == ')') {
      inPattern = false;
      filter += "|" + pattern;
    } else if (inPattern) {
      pattern += c;
    }
  }
  return filter;
}

std::string BrowseFileName(CommonDialog& dialog, const std::string& description, const std::string& mode,
                           const std::string& initDir) {
  const std::string m = vb::Upper(TrimSpaces(mode));
  if (m != "R" && m != "W") return {};
  dialog.Flags =
      m == "R" ? (OFN_FILEMUSTEXIST | OFN_HIDEREADONLY) : (OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY);
  // initDir counts only while the dialog has no folder yet. After a choice of /data/in/a.txt the
  // dialog keeps /data/in, and that wins the next time.
  if (dialog.InitDir.empty() && !initDir.empty()) dialog.InitDir = initDir;
  dialog.Filter = FilterFromDescription(description);
  // Without this, a name left from an earlier use could be returned as if it had just been chosen.
  dialog.FileName.clear();
  if (m == "R") dialog.ShowOpen();
  else dialog.ShowSave();
  const std::string chosen = dialog.FileName;
  if (!chosen.empty()) {
    size_t slash = chosen.rfind('/');
    if (slash != std::string::npos) dialog.InitDir = chosen.substr(0, slash);
  }
  return chosen;
}

void OpenInNotepad(const std::string& fileName) { TheDesktop().OpenUrl(fileName); }

}  // namespace ferrydesk
