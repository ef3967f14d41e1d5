#pragma once
// Splitting ODBC and OLE DB connection texts into key/value pairs.

#include <string>
#include <vector>

namespace drivermap {

struct TextPair {
  std::string key;    // as written, trimmed
  std::string value;  // braces or quotes around it removed
};

// Splits at ";" outside {...} and "..." values. Pieces without "=" are kept
// with an empty key.
std::vector<TextPair> SplitConnectionText(const std::string& text);

// Case-blind lookup; nullptr when absent.
const std::string* FindValue(const std::vector<TextPair>& pairs, const char* key);

bool ContainsNoCase(const std::string& text, const std::string& part);

}  // namespace drivermap
