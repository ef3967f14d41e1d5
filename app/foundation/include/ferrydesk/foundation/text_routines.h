#pragma once
// Text splitting and replacing, the filling of "?" markers in repository
// statements, a search that skips the quoted parts of SQL text, and two
// small predicates.
//
// Positions count bytes of the UTF-8 text, 1-based; the routines with
// 16-bit positions take at most 32767 bytes and raise 6 beyond.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fdk/foundation/text_scan.h"
#include "vb/variant.h"

namespace ferrydesk {

// Leading and trailing spaces removed (spaces only, as VB's Trim).
using fdk::TrimSpaces;

bool IsEmptyText(std::string_view text);
inline bool HasFlags(int32_t value, int32_t mask) { return (value & mask) == mask; }

// Trimmed items between the delimiters; an empty delimiter becomes "," (in
// the caller's variable too). Only the first character of a longer
// delimiter is skipped. More than 51 items raise 9.
std::vector<std::string> SplitTrimmed(const std::string& text, std::string& delimiter);
void ReplaceFirstMarker(std::string& text, std::string_view marker, std::string_view replacement);
// Each value's text into the next marker, left to right; text inserted is
// never searched again. No quoting: callers quote texts (vb::SqlQuote).
void FillPlaceholders(std::string& statement, std::string_view marker, const std::vector<vb::Variant>& values);
// Every occurrence replaced (case-sensitive); an empty find changes nothing.
std::string ReplaceText(std::string text, std::string_view find, std::string_view replacement);
// The position of `find` at or after `start`, ignoring case and the parts
// between single or double quotes; 0 when none.
int16_t FindOutsideQuotes(int16_t start, std::string_view text, std::string_view find);
std::string ReplaceOutsideQuotes(std::string text, std::string_view find, std::string_view replacement);
// CR dropped, each LF written as CR LF.
std::string NormalizeLineBreaks(std::string_view text);
// The last occurrence at or after start (below 1 counts as 1); start - 1
// when there is none.
int16_t LastIndexOf(int16_t start, std::string_view text, std::string_view find);

}  // namespace ferrydesk
