/*
 * Cuts a connection text in one pass into trimmed key/value pairs, in text order with duplicates
 * kept, which the lookup then scans from the front.
 */
#include "connection_text.h"

#include "vb/text.h"

namespace drivermap {

bool ContainsNoCase(const std::string& text, const std::string& part) {
  return vb::Lower(text).find(vb::Lower(part)) != std::string::npos;
}

static std::string Unwrap(const std::string& raw) {
  std::string value = vb::Trim(raw);
  // Only one matching outer pair goes; the size check keeps a lone quote from counting as both
  // ends.
  if (value.size() >= 2 &&
      ((value.front() == '{' && value.back() == '}') || (value.front() == '"' && value.back() == '"') ||
       (value.front() == '\'' && value.back() == '\''))) {
    value = value.substr(1, value.size() - 2);
  }
  return value;
}

std::vector<TextPair> SplitConnectionText(const std::string& text) {
  std::vector<TextPair> pairs;
  std::string piece;
  char closer = 0;
  auto flush = [&] {
    std::string trimmed = vb::Trim(piece);
    piece.clear();
    if (trimmed.empty()) return;
    // Only the first "=" splits, so Extended Properties="Excel 8.0;HDR=Yes" gives the value Excel
    // 8.0;HDR=Yes, which can be split again.
    auto eq = trimmed.find('=');
    if (eq == std::string::npos) {
      pairs.push_back({"", Unwrap(trimmed)});
    } else {
      pairs.push_back({vb::Trim(trimmed.substr(0, eq)), Unwrap(trimmed.substr(eq + 1))});
    }
  };
  for (char c : text) {
    if (closer) {
      piece += c;
      if (c == closer) closer = 0;
      continue;
    }
    if (c == ';') {
      flush();
      continue;
    }
    // Braces and quotes protect a value only where the value begins.
    bool valueStart = false;
    auto eq = piece.find('=');
    if (eq != std::string::npos) valueStart = vb::Trim(piece.substr(eq + 1)).empty();
    if (valueStart && c == '{') closer = '}';
    else if (valueStart && (c == '"' || c == '\'')) closer = c;
    piece += c;
  }
  // The last piece needs no ";", and an unclosed brace or quote runs to here as one piece.
  flush();
  return pairs;
}

// The first of duplicate keys wins. The pointer leads into pairs, so it must not outlive them.
const std::string* FindValue(const std::vector<TextPair>& pairs, const char* key) {
  for (const auto& pair : pairs) {
    if (vb::SameName(pair.key, key)) return &pair.value;
  }
  return nullptr;
}

}  // namespace drivermap
