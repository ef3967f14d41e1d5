/*
 * Cuts Jet SQL text into words, bracketed names, quoted texts, numbers, punctuation and runs of
 * blanks. ScanJet makes one pass, choosing the token kind by its first character, and keeps the
 * blanks, so joining the token texts gives back the input exactly. NameOf and IsIdentifier then
 * help callers read names out of the tokens. An unclosed quote or bracket raises an error instead
 * of giving a partial list.
 */
#include "jet_scan.h"

#include <cctype>

#include "nimbrel/access_server.h"
#include "vb/errors.h"

namespace nimbrel {

namespace {

// The cast matters: isalnum is undefined for negative values, which bytes above 127 can be where
// char is signed.
bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

[[noreturn]] void Unclosed(const char* what) {
  throw fdk::Error(vb::kErrInvalidCall, std::string(kSource), std::string("Syntax error: ") + what + " is not closed.");
}

}  // namespace

std::vector<JetToken> ScanJet(std::string_view s) {
  std::vector<JetToken> out;
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    const size_t start = i;
    const char c = s[i];
    JetToken::Kind kind;
    if (std::isspace(static_cast<unsigned char>(c))) {
      while (i < n && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
      kind = JetToken::Space;
    } else if (c == '\'' || c == '"') {
      // The loop has no end condition of its own; it stops at the closing quote or through
      // Unclosed. A doubled quote stays inside the text, so 'it''s' is one token of seven
      // characters, quotes included.
      for (++i;; ++i) {
        if (i >= n) Unclosed("a quoted text");
        if (s[i] == c) {
          if (i + 1 < n && s[i + 1] == c) {
            ++i;
            continue;
          }
          ++i;
          break;
        }
      }
      kind = JetToken::Text;
    } else if (c == '[') {
      // The first ] closes the name; brackets do not nest.
      const size_t end = s.find(']', i + 1);
      if (end == std::string_view::npos) Unclosed("a name in brackets");
      i = end + 1;
      kind = JetToken::Bracket;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      while (i < n && (IsWordChar(s[i]) || s[i] == '.')) ++i;
      kind = JetToken::Number;
    } else if (IsWordChar(c)) {
      while (i < n && IsWordChar(s[i])) ++i;
      kind = JetToken::Word;
    } else {
      // Takes one character, or two for <>, <=, >= and !=.
      ++i;
      if (i < n &&
          ((c == '<' && (s[i] == '>' || s[i] == '=')) || (c == '>' && s[i] == '=') || (c == '!' && s[i] == '=')))
        ++i;
      kind = JetToken::Punct;
    }
    out.push_back({kind, std::string(s.substr(start, i - start))});
  }
  return out;
}

// Strips the brackets, so [Order Date] gives Order Date. Other tokens come back unchanged, a
// quoted text with its quotes.
std::string NameOf(const JetToken& token) {
  if (token.kind == JetToken::Bracket) return token.text.substr(1, token.text.size() - 2);
  return token.text;
}

bool IsIdentifier(std::string_view text) {
  if (text.empty() || std::isdigit(static_cast<unsigned char>(text[0]))) return false;
  for (char c : text)
    if (!IsWordChar(c)) return false;
  return true;
}

}  // namespace nimbrel
