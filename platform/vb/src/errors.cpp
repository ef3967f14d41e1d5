/*
 * Maps runtime error numbers to message texts and throws them as fdk::Error. ErrorText supplies
 * the standard wording, and Raise uses it when the description is empty. Raise leaves by the throw
 * and does not return, and Collection::Position counts on that: it has no return after a key that
 * was not found.
 */
#include "vb/errors.h"

namespace vb {

std::string ErrorText(int number) {
  switch (number) {
    case 5: return "Invalid procedure call or argument";
    case 6: return "Overflow";
    case 9: return "Subscript out of range";
    case 11: return "Division by zero";
    case 13: return "Type mismatch";
    case 52: return "Bad file name or number";
    case 53: return "File not found";
    case 54: return "Bad file mode";
    case 55: return "File already open";
    case 57: return "Device I/O error";
    case 58: return "File already exists";
    case 59: return "Bad record length";
    case 61: return "Disk full";
    case 62: return "Input past end of file";
    case 63: return "Bad record number";
    case 67: return "Too many files";
    case 68: return "Device unavailable";
    case 70: return "Permission denied";
    case 71: return "Disk not ready";
    case 74: return "Can't rename with different drive";
    case 75: return "Path/File access error";
    case 76: return "Path not found";
    case 91: return "Object variable or With block variable not set";
    case 94: return "Invalid use of Null";
    case 438: return "Object doesn't support this property or method";
    case 457: return "This key is already associated with an element of this collection";
    case 481: return "Invalid picture";
    // A number without a case, 0 and negative ones included, gets this text, so there is a message
    // for any input.
    default: return "Application-defined or object-defined error";
  }
}

void Raise(int number, const std::string& source, const std::string& description) {
  // A description from the caller replaces the standard text entirely; nothing is joined to it.
  throw fdk::Error(number, source, description.empty() ? ErrorText(number) : description);
}

}  // namespace vb
