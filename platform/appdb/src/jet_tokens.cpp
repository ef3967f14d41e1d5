#include "jet_tokens.h"

#include <cctype>

#include "appdb_error.h"

namespace appdb {
namespace {

bool IsWordChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c >= 0x80; }

// A #...# literal holds digits, separators, blanks and AM/PM only.
bool LooksLikeDate(std::string_view body) {
  if (body.empty()) return false;
  for (unsigned char c : body) {
    if (!(std::isdigit(c) || c == '/' || c == '-' || c == ':' || c == ' ' || c == '.' || c == 'A' || c == 'P' ||
          c == 'M' || c == 'a' || c == 'p' || c == 'm' || c == 'T'))
      return false;
  }
  return true;
}

}  // namespace

std::string Unquote(const Tok& tok) {
  if (tok.text.size() < 2) return tok.text;
  const char q = tok.text.front();
  std::string body = tok.text.substr(1, tok.text.size() - 2);
  if (q == '[') return body;
  std::string out;
  for (size_t i = 0; i < body.size(); ++i) {
    out += body[i];
    if (body[i] == q && i + 1 < body.size() && body[i + 1] == q) ++i;
  }
  return out;
}

std::vector<Tok> Tokenize(std::string_view s) {
  std::vector<Tok> toks;
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const size_t start = i;
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      while (i < n && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
      toks.push_back({TokKind::Space, std::string(s.substr(start, i - start))});
    } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
      while (i < n && s[i] != '\n') ++i;
      toks.push_back({TokKind::Comment, std::string(s.substr(start, i - start))});
    } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
      size_t end = s.find("*/", i + 2);
      i = end == std::string_view::npos ? n : end + 2;
      toks.push_back({TokKind::Comment, std::string(s.substr(start, i - start))});
    } else if (c == '\'' || c == '"') {
      ++i;
      for (;;) {
        if (i >= n) throw Fail("Syntax error: a quoted text is not closed.");
        if (static_cast<unsigned char>(s[i]) == c) {
          if (i + 1 < n && static_cast<unsigned char>(s[i + 1]) == c) {
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        ++i;
      }
      toks.push_back({c == '\'' ? TokKind::Str : TokKind::DqStr, std::string(s.substr(start, i - start))});
    } else if (c == '[') {
      size_t end = s.find(']', i + 1);
      if (end == std::string_view::npos) throw Fail("Syntax error: a name in brackets is not closed.");
      i = end + 1;
      toks.push_back({TokKind::Bracket, std::string(s.substr(start, i - start))});
    } else if (c == '#') {
      size_t end = s.find('#', i + 1);
      if (end != std::string_view::npos && LooksLikeDate(s.substr(i + 1, end - i - 1))) {
        i = end + 1;
        toks.push_back({TokKind::Date, std::string(s.substr(start, i - start))});
      } else {
        ++i;
        toks.push_back({TokKind::Punct, "#"});
      }
    } else if (std::isdigit(c) || (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
      while (i < n && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.')) ++i;
      if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < n && (s[j] == '+' || s[j] == '-')) ++j;
        if (j < n && std::isdigit(static_cast<unsigned char>(s[j]))) {
          i = j;
          while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
        }
      }
      // "1abc" is a name in Jet as in SQLite.
      if (i < n && IsWordChar(static_cast<unsigned char>(s[i])) && !std::isdigit(static_cast<unsigned char>(s[i]))) {
        while (i < n && IsWordChar(static_cast<unsigned char>(s[i]))) ++i;
        toks.push_back({TokKind::Word, std::string(s.substr(start, i - start))});
      } else {
        toks.push_back({TokKind::Number, std::string(s.substr(start, i - start))});
      }
    } else if (IsWordChar(c)) {
      while (i < n && IsWordChar(static_cast<unsigned char>(s[i]))) ++i;
      toks.push_back({TokKind::Word, std::string(s.substr(start, i - start))});
    } else {
      static const char* kTwo[] = {"<>", "<=", ">=", "!=", "||", "=="};
      std::string op(1, static_cast<char>(c));
      for (const char* two : kTwo)
        if (i + 1 < n && s[i] == two[0] && s[i + 1] == two[1]) op = two;
      i += op.size();
      toks.push_back({TokKind::Punct, op});
    }
  }
  return toks;
}

}  // namespace appdb
