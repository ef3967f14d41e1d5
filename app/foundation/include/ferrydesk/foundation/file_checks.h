#pragma once
// Checks of the file names a user gives before the program reads or writes
// them, the file chooser over the common dialog, and showing a file in the
// user's program.

#include <string>

#include "ferrydesk/foundation/common_dialog.h"
#include "vb/error.h"

namespace ferrydesk {

// The VB file error for an errno value met on `fileName`: ENOENT 53 (76
// when a folder of the path is missing), EACCES and EPERM 70, EISDIR 75, an
// empty name or one holding NUL 52, ENOSPC 61, EMFILE 67, others 57.
fdk::Error VbFileError(int errnum, const std::string& fileName);

// Mode "R": the file exists and is not empty. Mode "W": a new name that can
// be created (nothing is left behind), or an existing file the user agrees
// to overwrite. Only the mode's first letter counts; another letter gives
// false. The user is asked through message boxes and may retry.
bool CheckFileName(const std::string& fileName, const std::string& mode);
// Whether the file opens for reading ("R") or writing (else). Never
// truncates; a file it had to create is removed again.
bool CanOpenFile(const std::string& fileName, const std::string& mode);
// A file chosen in the dialog, filtered by the description's parenthesised
// patterns ("Text files (*.txt)"); "" when cancelled or the mode is not
// "R" or "W". The chosen folder becomes the dialog's initial folder.
std::string BrowseFileName(CommonDialog& dialog, const std::string& description, const std::string& mode,
                           const std::string& initDir);
// The filter BrowseFileName builds from a description.
std::string FilterFromDescription(const std::string& description);
// Opens the file in the user's program for it; raises when that fails.
void OpenInNotepad(const std::string& fileName);

}  // namespace ferrydesk
