/*
 * Keeps one record per error code and builds messages from them. Raising stores the argument in
 * the code's record and throws only the code; the message is put together later, when ErrorMessage
 * is asked for it. An argument therefore stays until a non-empty one replaces it or the records
 * are reset.
 */
#include "errors.h"

#include <array>
#include <cstring>

namespace vorx {
namespace {

// Indexed by the negated code, so the order is fixed: entry 4 is the text of -4. A "$" marks where
// the record's argument goes.
constexpr std::array<const char*, kErrorCount> kMessages{{
    "",
    "Invalid handle.",
    "Too many connections.",
    "Too many query objects.",
    "Invalid connection string.",
    "SQL error",
    "Connection $ does not support parameter array in reading",
    "Connection $ does not support parameter array in writing",
    "$ is not a valid parameterized query.",
    "$ is not a valid parameter number.",
    "Binding of parameter $ is done already.",
    "Invalid size of parameter array",
    "Unknown data type $.",
    "Parameter binding is not complete.",
    "It is not allowed to enlarge the size of parameter array.",
    "Internal error.",
    "Bad parameter count.",
    "Cannot create file $.",
    "Cannot write to file $.",
    "Data type $ is not supported yet.",
    "Bad conversion from $",
    "Failed to allocate memory.",
    "Do not include LongVarChar/LongVarBinary field in regular query.",
    "Cannot get information on column $.",
    "Database $ does not support parameter binding.",
    "Database $ does not support prepared query.",
    "Invalid data type for column binding.",
    "Invalid data type for parameter binding.",
    "SQL_NO_DATA",
    "Cannot open file $",
    "Cannot read file $",
    "Cannot write file $",
    "File $ not opened",
    "Cannot close file $",
    "Unbalanced tag in file $",
    "Too many files opened",
}};

std::array<ExpError, kErrorCount>& Records() {
  static std::array<ExpError, kErrorCount> records = [] {
    std::array<ExpError, kErrorCount> r{};
    for (int k = 0; k < kErrorCount; ++k) r[k] = ExpError{-k, {}};
    return r;
  }();
  return records;
}

int IndexOf(int32_t code) {
  // With 36 codes, -35 gives index 35, while -36 and 1 both give -1.
  if (code > 0 || code <= -kErrorCount) return -1;
  return -code;
}

}  // namespace

void ResetErrorRecords() {
  auto& records = Records();
  for (int k = 0; k < kErrorCount; ++k) records[k] = ExpError{-k, {}};
}

ExpError& SetErrorArgument(int32_t code, const std::string& text) {
  int index = IndexOf(code);
  // An unknown code lands in the internal error record, and Raise then throws that record's code
  // instead of the one it was given.
  if (index < 0) index = -VORX_INTERNAL_ERROR;
  ExpError& record = Records()[index];
  if (!text.empty()) {
    // One byte is kept for the terminator. When a two-byte character fills bytes 38 and 39, the
    // cut at 39 falls inside it and moves back to 38, dropping the whole character.
    size_t length = std::min<size_t>(text.size(), sizeof(record.arg) - 1);
    // Never leave half of a UTF-8 character at the cut.
    if (length < text.size()) {
      while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
    }
    std::memcpy(record.arg, text.data(), length);
    record.arg[length] = '\0';
  }
  return record;
}

void Raise(int32_t code, const std::string& argument) {
  ExpError& record = SetErrorArgument(code, argument);
  throw Failure{record.code};
}

std::string ErrorMessage(int32_t code) {
  int index = IndexOf(code);
  if (index < 0) return {};
  std::string message = kMessages[index];
  if (auto at = message.find('$'); at != std::string::npos) {
    // Only the first "$" is replaced, with whatever argument the record holds now.
    message.replace(at, 1, Records()[index].arg);
  }
  return message;
}

}  // namespace vorx
