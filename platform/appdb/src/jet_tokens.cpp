/*
 * Cuts statement text into tokens and offers the helpers that the rewriting steps use to search,
 * join and blank them. Tokenize drops nothing, blanks and comments included, so joining an
 * untouched list gives the text back. The steps address tokens by index, and st.references is
 * keyed by index too, so text is changed in place rather than by erasing tokens. CheckJetCondition
 * runs on the same tokens but only judges a condition and changes nothing.
 */
#include "jet_tokens.h"

#include <cctype>
#include <set>

#include "appdb/jet_translator.h"
#include "appdb_error.h"
#include "vb/text.h"

namespace appdb {
namespace {

// Bytes from 0x80 up count as letters, so a UTF-8 name stays in one token. The unsigned parameter
// matters: isalnum is undefined for negative values.
bool IsWordChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c >= 0x80; }

// A #...# literal holds digits, separators, blanks and AM/PM only.
bool LooksLikeDate(std::string_view body) {
  // Only the characters are tested, not the date: "99/99" passes, while "##" has an empty body and
  // does not.
  if (body.empty()) return false;
  for (unsigned char c : body) {
    if (!(std::isdigit(c) || c == '/' || c == '-' || c == ':' || c == ' ' || c == '.' || c == 'A' || c == 'P' ||
          c == 'M' || c == 'a' || c == 'p' || c == 'm' || c == 'T'))
      return false;
  }
  return true;
}

}  // namespace

// Drops the outer delimiters and folds a doubled quote into one: 'it''s' gives it's. Bracket text
// comes back as it stands, since the tokenizer knows no escape for "]".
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

std::string BareName(const Tok& tok) { return tok.kind == TokKind::Bracket ? Unquote(tok) : tok.text; }

// The order of the branches matters. Comment openers are tested before "-" and "/" can become
// punctuation, and numbers before words, because IsWordChar accepts digits too.
Toks Tokenize(std::string_view s) {
  Toks toks;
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
          // A doubled quote belongs to the text, so 'a''b' is one token and keeps both quotes
          // until Unquote.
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
      // The first "]" ends the name. Semicolons, quotes and "#" before it stay inside, which keeps
      // a whole connect text in one token.
      size_t end = s.find(']', i + 1);
      if (end == std::string_view::npos) throw Fail("Syntax error: a name in brackets is not closed.");
      i = end + 1;
      toks.push_back({TokKind::Bracket, std::string(s.substr(start, i - start))});
    } else if (c == '#') {
      size_t end = s.find('#', i + 1);
      // When the text up to the next "#" is no date, just this "#" is consumed and scanning
      // resumes right behind it.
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
        // The exponent is taken only if a digit follows: "1e5" is a number, but in "2e" the "e" is
        // left over and the check below makes the whole a word.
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
      // Two-character operators must be one token because IsPunct compares the whole text: "a<=b"
      // yields "<=", never "<" and "=".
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

bool Sig(const Tok& tok) { return tok.kind != TokKind::Space && tok.kind != TokKind::Comment; }

// Position i itself is a candidate, so callers pass i + 1 to move on. Returns t.size() when
// nothing is left, which WordAt and PunctAt accept.
size_t NextSig(const Toks& t, size_t i) {
  while (i < t.size() && !Sig(t[i])) ++i;
  return i;
}

// Unlike NextSig, looks strictly before i and returns npos when there is nothing.
size_t PrevSig(const Toks& t, size_t i) {
  while (i > 0) {
    --i;
    if (Sig(t[i])) return i;
  }
  return std::string::npos;
}

// A bracketed name never matches, so [Select] stays a name and is not taken for the keyword.
bool IsWord(const Tok& tok, std::string_view word) { return tok.kind == TokKind::Word && vb::SameName(tok.text, word); }
bool IsPunct(const Tok& tok, std::string_view punct) { return tok.kind == TokKind::Punct && tok.text == punct; }
bool WordAt(const Toks& t, size_t i, std::string_view word) { return i < t.size() && IsWord(t[i], word); }
bool PunctAt(const Toks& t, size_t i, std::string_view punct) { return i < t.size() && IsPunct(t[i], punct); }

// Prefix and suffix are included, so text hung on a token, such as the "AS " that Delete adds,
// reaches the result.
std::string Join(const Toks& t, size_t from, size_t to) {
  std::string s;
  for (size_t i = from; i < to && i < t.size(); ++i) s += t[i].prefix + t[i].text + t[i].suffix;
  return s;
}

// Overwrites instead of erasing, so indices held elsewhere stay valid. Any prefix or suffix goes
// too.
void Blank(Toks& t, size_t from, size_t to) {
  for (size_t i = from; i < to && i < t.size(); ++i) t[i] = {TokKind::Space, ""};
}

// open must be the index of a "(". Parentheses inside quoted texts do not count, being part of
// another token.
size_t MatchParen(const Toks& t, size_t open) {
  int depth = 0;
  for (size_t i = open; i < t.size(); ++i) {
    if (IsPunct(t[i], "(")) ++depth;
    if (IsPunct(t[i], ")") && --depth == 0) return i;
  }
  throw Fail("Syntax error: a parenthesis is not closed.");
}

// Lists both outer parentheses but nothing between them: "t (a, b) IN" gives t, "(", ")", IN.
// Callers rely on this pair being adjacent, as Insert does when it skips a column list with in +=
// 2.
std::vector<size_t> TopLevel(const Toks& t, size_t from, size_t to) {
  std::vector<size_t> out;
  int depth = 0;
  for (size_t i = from; i < to && i < t.size(); ++i) {
    if (!Sig(t[i])) continue;
    if (IsPunct(t[i], "(")) {
      if (depth == 0) out.push_back(i);
      ++depth;
      continue;
    }
    if (IsPunct(t[i], ")")) {
      --depth;
      if (depth == 0) out.push_back(i);
      continue;
    }
    if (depth == 0) out.push_back(i);
  }
  return out;
}

std::optional<size_t> FindTopWord(const Toks& t, size_t from, size_t to, std::string_view word) {
  for (size_t i : TopLevel(t, from, to))
    if (IsWord(t[i], word)) return i;
  return std::nullopt;
}

// Expects upper case. Delete uses it to tell an alias from the next clause: x in "FROM t x" gets
// its AS, WHERE in "FROM t WHERE" does not.
bool IsClauseWord(std::string_view upper) {
  static const std::set<std::string, std::less<>> words = {
      "SELECT",   "FROM", "WHERE", "AND",    "OR",     "NOT",    "AS",      "ON",    "SET",  "BY",     "HAVING",
      "WHEN",     "THEN", "ELSE",  "CASE",   "END",    "LIKE",   "BETWEEN", "IS",    "IN",   "VALUES", "INTO",
      "DISTINCT", "TOP",  "UNION", "ALL",    "ORDER",  "GROUP",  "JOIN",    "INNER", "LEFT", "RIGHT",  "OUTER",
      "ASC",      "DESC", "LIMIT", "EXISTS", "UPDATE", "DELETE", "INSERT",  "ESCAPE"};
  return words.count(upper) > 0;
}

// Returns the reason for the first thing refused, or an empty string when the condition is
// accepted.
std::string CheckJetCondition(std::string_view text) {
  Toks toks;
  try {
    toks = Tokenize(text);
  } catch (const fdk::Error& e) {
    return e.description();
  }
  // Words that begin, join or end a statement: a condition holds none of
  // them, so it cannot hold a sub-select, a second statement or a write.
  static const std::set<std::string, std::less<>> kStatementWords = {
      "SELECT", "FROM",    "VALUES",   "WITH",        "UNION",  "INTERSECT", "EXCEPT",    "INTO",    "INSERT",
      "UPDATE", "DELETE",  "DROP",     "CREATE",      "ALTER",  "ATTACH",    "DETACH",    "PRAGMA",  "REPLACE",
      "VACUUM", "REINDEX", "ANALYZE",  "BEGIN",       "COMMIT", "ROLLBACK",  "SAVEPOINT", "RELEASE", "TRANSACTION",
      "WHERE",  "GROUP",   "ORDER",    "HAVING",      "LIMIT",  "OFFSET",    "JOIN",      "TABLE",   "RETURNING",
      "EXEC",   "EXECUTE", "DISTINCT", "DISTINCTROW", "TOP",    "OVER",      "WINDOW",    "EXISTS"};
  int depth = 0;
  for (size_t i = 0; i < toks.size(); ++i) {
    const Tok& tok = toks[i];
    if (tok.kind == TokKind::Comment) return "a comment is not allowed";
    if (tok.kind == TokKind::Punct) {
      if (tok.text == ";") return "\";\" is not allowed";
      if (tok.text == "`") return "\"`\" is not allowed";
      if (tok.text == "(") ++depth;
      // Checked at each step, because ")(" would balance to zero by the end.
      if (tok.text == ")" && --depth < 0) return "a parenthesis is closed that was not opened";
      // "x IN (1, 2)" passes, "a, b" does not.
      if (tok.text == "," && depth == 0) return "a comma outside parentheses is not allowed";
      continue;
    }
    // A semicolon in brackets marks a connect text such as "[;DATABASE=shop.mdb;]", which would
    // name a table in another database.
    if (tok.kind == TokKind::Bracket && tok.text.find(';') != std::string::npos)
      return "a connection text in brackets is not allowed";
    if (tok.kind != TokKind::Word && tok.kind != TokKind::Bracket) continue;
    const std::string name = vb::Upper(BareName(tok));
    // Only plain words are compared, so a column written [Order] or a text 'drop' passes.
    if (tok.kind == TokKind::Word && kStatementWords.count(name)) return "the word " + name + " is not allowed";
    // The engine's own functions (fd_select_into, fd_attach ...) are not
    // Jet's; a name in brackets is never a function in Jet either.
    if (PunctAt(toks, NextSig(toks, i + 1), "(")) {
      if (tok.kind == TokKind::Bracket) return "a name in brackets cannot be called: " + tok.text;
      if (name.rfind("FD_", 0) == 0 || name == "LOAD_EXTENSION") return "the function " + tok.text + " is not allowed";
    }
  }
  if (depth != 0) return "a parenthesis is not closed";
  // Blank text gets through the loop without a complaint, so it is caught here.
  if (NextSig(toks, 0) == toks.size()) return "the condition is empty";
  return {};
}

}  // namespace appdb
