// Alias references and statement prefixes.

#include "fdk/foundation/alias_names.h"

#include "fdk/foundation/text_scan.h"
#include "vb/text.h"

namespace fdk {

namespace {

// 0-based position of the first ":" outside quotes, brackets and #...#.
size_t PrefixColon(std::string_view text) {
  char closer = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char ch = text[i];
    if (closer != 0) {
      if (ch == closer) closer = 0;
    } else if (ch == '\'' || ch == '"' || ch == '#') {
      closer = ch;
    } else if (ch == '[') {
      closer = ']';
    } else if (ch == ':') {
      return i;
    }
  }
  return std::string_view::npos;
}

}  // namespace

std::string AliasOfName(std::string_view text) { return vb::Lower(TextBetween(text, "[", "].")); }

std::string StatementAliasPrefix(std::string_view statement) {
  size_t colon = PrefixColon(statement);
  if (colon == std::string_view::npos) return {};
  return vb::Lower(TrimSpaces(statement.substr(0, colon)));
}

std::string StripStatementAlias(std::string& statement) {
  size_t colon = PrefixColon(statement);
  if (colon != std::string::npos) statement = TrimSpaces(std::string_view(statement).substr(colon + 1));
  return statement;
}

}  // namespace fdk
