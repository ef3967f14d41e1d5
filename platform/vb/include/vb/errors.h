#pragma once
// VB's own run-time errors, raised as fdk::Error.

#include <string>

#include "vb/error.h"

namespace vb {

inline constexpr int kErrInvalidCall = 5;        // Invalid procedure call or argument
inline constexpr int kErrOverflow = 6;           // Overflow
inline constexpr int kErrOutOfMemory = 7;        // Out of memory
inline constexpr int kErrSubscript = 9;          // Subscript out of range
inline constexpr int kErrTypeMismatch = 13;      // Type mismatch
inline constexpr int kErrBadFileName = 52;       // Bad file name or number
inline constexpr int kErrFileNotFound = 53;      // File not found
inline constexpr int kErrBadFileMode = 54;       // Bad file mode
inline constexpr int kErrDeviceIO = 57;          // Device I/O error
inline constexpr int kErrFileExists = 58;        // File already exists
inline constexpr int kErrDiskFull = 61;          // Disk full
inline constexpr int kErrTooManyFiles = 67;      // Too many files
inline constexpr int kErrPermissionDenied = 70;  // Permission denied
inline constexpr int kErrDiskNotReady = 71;      // Disk not ready
inline constexpr int kErrPathFileAccess = 75;    // Path/File access error
inline constexpr int kErrPathNotFound = 76;      // Path not found
inline constexpr int kErrObjectNotSet = 91;      // Object variable or With block variable not set
inline constexpr int kErrInvalidNull = 94;       // Invalid use of Null
inline constexpr int kErrCannotCreate = 429;     // ActiveX component can't create object
inline constexpr int kErrNoSuchMember = 438;     // Object doesn't support this property or method
inline constexpr int kErrDuplicateKey = 457;     // key already in the collection
inline constexpr int kErrInvalidPicture = 481;   // Invalid picture

// A tree or list control's Element not found.
inline constexpr int kErrElementNotFound = 35601;

// VB's text for one of its error numbers ("Application-defined or
// object-defined error" for others).
std::string ErrorText(int number);

// Raises VB error `number` with VB's text; source defaults to the VB runtime.
[[noreturn]] void Raise(int number, const std::string& source = "VBRuntime", const std::string& description = {});

// Raises an error again with its number, source and description unchanged.
[[noreturn]] inline void ReRaiseError(const fdk::Error& e) { throw fdk::Error(e); }

}  // namespace vb
