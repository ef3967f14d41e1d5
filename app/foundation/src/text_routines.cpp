#include "ferrydesk/foundation/text_routines.h"

#include "vb/errors.h"
#include "vb/text.h"

namespace ferrydesk {

namespace {

constexpr size_t kMaxShortText = 32767;

void RequireShortText(std::string_view text) {
  if (text.size() > kMaxShortText) vb::Raise(vb::kErrOverflow);
}

// VB's InStr with a 1-based start: 0 when not found, when the text is
// empty or when start lies beyond it; an empty find is found at start.
size_t InStr(size_t start, std::string_view text, std::string_view find) {
  if (text.empty() || start > text.size()) return 0;
  if (start < 1) start = 1;
  size_t found = text.find(find, start - 1);
  return found == std::string_view::npos ? 0 : found + 1;
}

}  // namespace

bool IsEmptyText(std::string_view text) { return text.empty(); }

std::vector<std::string> SplitTrimmed(const std::string& text, std::string& delimiter) {
  if (delimiter.empty()) delimiter = ",";
  RequireShortText(text);
  constexpr size_t kSlots = 51;
  std::vector<std::string> items;
  size_t position = 0;
  while (true) {
    if (items.size() == kSlots) vb::Raise(vb::kErrSubscript);
    size_t found = InStr(position + 1, text, delimiter);
    if (found == 0) {
      items.push_back(TrimSpaces(position < text.size() ? std::string_view(text).substr(position) : ""));
      return items;
    }
    items.push_back(TrimSpaces(std::string_view(text).substr(position, found - position - 1)));
    position = found;
  }
}

void ReplaceFirstMarker(std::string& text, std::string_view marker, std::string_view replacement) {
  RequireShortText(text);
  size_t found = InStr(1, text, marker);
  if (found == 0) return;
  text.replace(found - 1, marker.size(), replacement);
}

void FillPlaceholders(std::string& statement, std::string_view marker, const std::vector<vb::Variant>& values) {
  size_t start = 1;
  for (const vb::Variant& value : values) {
    size_t found = InStr(start, statement, marker);
    if (found == 0) return;
    std::string text = vb::CStr(value);
    statement.replace(found - 1, marker.size(), text);
    start = found + text.size();
  }
}

std::string ReplaceText(std::string text, std::string_view find, std::string_view replacement) {
  if (find.empty()) return text;
  size_t found = InStr(1, text, find);
  while (found > 0) {
    text.replace(found - 1, find.size(), replacement);
    size_t next = found + replacement.size();
    if (next > text.size()) break;
    found = InStr(next, text, find);
  }
  return text;
}

int16_t FindOutsideQuotes(int16_t start, std::string_view text, std::string_view find) {
  RequireShortText(text);
  if (start < 1) vb::Raise(vb::kErrInvalidCall);
  std::string masked = vb::Upper(text);
  char open = 0;
  for (char& c : masked) {
    if (!open) {
      if (c == '"' || c == '\'') open = c;
    } else if (c == open) {
      open = 0;
    } else {
      c = 'x';
    }
  }
  if (static_cast<size_t>(start) > text.size()) return 0;
  return static_cast<int16_t>(InStr(static_cast<size_t>(start), masked, vb::Upper(find)));
}

std::string ReplaceOutsideQuotes(std::string text, std::string_view find, std::string_view replacement) {
  if (find.empty()) return text;
  int16_t found = FindOutsideQuotes(1, text, find);
  while (found > 0) {
    text.replace(static_cast<size_t>(found) - 1, find.size(), replacement);
    size_t next = static_cast<size_t>(found) + replacement.size();
    if (next > text.size()) break;
    if (next > kMaxShortText) vb::Raise(vb::kErrOverflow);
    found = FindOutsideQuotes(static_cast<int16_t>(next), text, find);
  }
  return text;
}

std::string NormalizeLineBreaks(std::string_view text) {
  std::string result;
  result.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') result += '\r';
    result += c;
  }
  return result;
}

int16_t LastIndexOf(int16_t start, std::string_view text, std::string_view find) {
  RequireShortText(text);
  if (start < 1) start = 1;
  size_t last = 0;
  for (size_t found = InStr(static_cast<size_t>(start), text, find); found > 0; found = InStr(found + 1, text, find)) {
    last = found;
    if (find.empty()) break;  // an empty find would be found at every position
  }
  return last ? static_cast<int16_t>(last) : static_cast<int16_t>(start - 1);
}

}  // namespace ferrydesk
