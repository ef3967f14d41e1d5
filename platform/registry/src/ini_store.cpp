/*
 * Scans a registry-like text file line by line for one value and gives it back as a string or a
 * 32-bit number. Section headers are brought to the same canonical form as the caller's key, so
 * the two match by plain string comparison. The first matching line ends the scan.
 */
#include "ini_store.h"

#include <cstdlib>
#include <fstream>

#include "key_path.h"
#include "vb/text.h"

namespace fdk::registry_detail {
namespace {

// The section header's key in the canonical form; empty for an unknown root.
std::string NormalizeSection(const std::string& section) {
  // The header may use either slash after the root name. The root itself must be spelt exactly as
  // RootFromName expects.
  size_t cut = section.find_first_of("\\/");
  std::string rootName = section.substr(0, cut);
  uint32_t root = RootFromName(rootName);
  if (root == 0) return {};
  return NormalizeKey(root, SplitKeyPath(cut == std::string::npos ? "" : section.substr(cut)));
}

// Takes the text after "=" untrimmed, so " dword:1" with a leading space is a string, while
// "dword:1 " is malformed and gives nothing.
std::optional<IniValue> ParseValue(const std::string& raw) {
  IniValue value;
  static constexpr const char kDword[] = "dword:";
  if (vb::StartsWithNoCase(raw, kDword)) {
    std::string digits = raw.substr(6);
    if (digits.empty() || digits.size() > 8 || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
      return std::nullopt;
    value.isNumber = true;
    // Goes through unsigned so that all 32 bits fit: "ffffffff" becomes -1.
    value.number = static_cast<int32_t>(std::strtoul(digits.c_str(), nullptr, 16));
    return value;
  }
  value.text = raw;
  return value;
}

}  // namespace

std::optional<IniValue> LookUpIniValue(const std::string& path, const std::string& normalizedKey,
                                       const std::string& valueName) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::string line;
  bool inKey = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string trimmed = vb::Trim(line);
    if (trimmed.empty() || trimmed[0] == ';' || trimmed[0] == '#') continue;
    if (trimmed.front() == '[' && trimmed.back() == ']') {
      // An unknown root normalizes to the empty text, which differs from a real key, so that
      // section's lines are skipped.
      inKey = NormalizeSection(trimmed.substr(1, trimmed.size() - 2)) == normalizedKey;
      continue;
    }
    if (!inKey) continue;
    size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    std::string name = vb::Lower(vb::Trim(line.substr(0, equals)));
    if (name == "@") name.clear();
    if (name != valueName) continue;
    // The value keeps its spaces; the reader removes the leading ones.
    return ParseValue(line.substr(equals + 1));
  }
  return std::nullopt;
}

}  // namespace fdk::registry_detail
