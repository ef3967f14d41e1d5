#include "connection_text.h"

#include <algorithm>
#include <cctype>

namespace drivermap {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string Trim(const std::string& text) {
  const char* blanks = " \t\r\n";
  auto first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  auto last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

bool ContainsNoCase(const std::string& text, const std::string& part) {
  return Lower(text).find(Lower(part)) != std::string::npos;
}

static std::string Unwrap(const std::string& raw) {
  std::string value = Trim(raw);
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
    std::string trimmed = Trim(piece);
    piece.clear();
    if (trimmed.empty()) return;
    auto eq = trimmed.find('=');
    if (eq == std::string::npos) {
      pairs.push_back({"", Unwrap(trimmed)});
    } else {
      pairs.push_back({Trim(trimmed.substr(0, eq)), Unwrap(trimmed.substr(eq + 1))});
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
    if (eq != std::string::npos) valueStart = Trim(piece.substr(eq + 1)).empty();
    if (valueStart && c == '{') closer = '}';
    else if (valueStart && (c == '"' || c == '\'')) closer = c;
    piece += c;
  }
  flush();
  return pairs;
}

const std::string* FindValue(const std::vector<TextPair>& pairs, const char* key) {
  std::string wanted = Lower(key);
  for (const auto& pair : pairs) {
    if (Lower(pair.key) == wanted) return &pair.value;
  }
  return nullptr;
}

}  // namespace drivermap
