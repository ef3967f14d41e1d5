#pragma once
// Numbered library errors: a fixed table of message texts with "$$" slots,
// raised as fdk::Error with number 0x80040100 + code and source "Ordwick".

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "vb/error.h"

namespace fdk {

inline constexpr int kErrorTableSize = 66;
inline constexpr int32_t kLibErrorBase = static_cast<int32_t>(0x80040100u);
inline constexpr std::string_view kLibErrorSource = "Ordwick";

// Lead character of the placeholders that stand for quoted literals.
inline constexpr char LiteralMarker = '\x01';

// VB run-time error numbers the library raises where its own routines hit
// the limits of their data (index out of range, 16-bit overflow).
inline constexpr int32_t kRuntimeOverflow = 6;
inline constexpr int32_t kRuntimeSubscriptOutOfRange = 9;

// Codes of the error table that callers raise by name.
namespace liberr {
inline constexpr int kInvalidObjectName = 24;
inline constexpr int kNoConnection = 26;
inline constexpr int kBadQuery = 28;
inline constexpr int kAliasAlreadyDefined = 39;
inline constexpr int kRemoveNonExisting = 40;
inline constexpr int kEngine = 43;
inline constexpr int kAliasNotDefined = 44;
inline constexpr int kInvalidDistributedQuery = 46;
inline constexpr int kUnbalancedQuote = 47;
inline constexpr int kNeedsTableAlias = 48;
inline constexpr int kBadSetClause = 50;
inline constexpr int kFreeText = 65;
}  // namespace liberr

// The table of message texts, index = error code.
const std::array<std::string_view, kErrorTableSize>& ErrorTable();

// 0x80040100 + code as a signed 32-bit number.
constexpr int32_t LibErrorNumber(int code) { return kLibErrorBase + code; }

// True when the error is library error `code`.
bool IsLibError(const Error& error, int code);

// Only the empty text counts as missing.
inline bool IsMissingText(std::string_view text) { return text.empty(); }

// The message of `code` with its "$$" slots filled by the non-empty
// arguments in order. A code outside the table raises a subscript error.
std::string FormatErrorText(int code, std::string_view a1 = {}, std::string_view a2 = {}, std::string_view a3 = {},
                            std::string_view a4 = {});

// Throws library error `code`.
[[noreturn]] void RaiseLibError(int code, std::string_view a1 = {}, std::string_view a2 = {}, std::string_view a3 = {},
                                std::string_view a4 = {});

// Throws a VB run-time error (number and its standard text), source "Ordwick".
[[noreturn]] void RaiseRuntimeError(int32_t number);

// Inside a catch block: raises the error being handled again with its own
// number and source; with its own description when `description` is empty,
// otherwise with `description`. Exceptions other than fdk::Error are rethrown
// unchanged when `description` is empty, else become an fdk::Error with the
// run-time number 5 ("Invalid procedure call") and the library's source.
[[noreturn]] void ReRaiseError(std::string_view description = {});

}  // namespace fdk
