#include "vb/text.h"

#include <algorithm>
#include <iterator>

namespace vb {
namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Reserved words of SQL-92, SQLite, PostgreSQL and MariaDB that a bare name
// may not be; sorted, upper case.
constexpr std::string_view kKeywords[] = {
    "ADD",          "ALL",       "ALTER",        "ANALYZE",      "AND",          "ANY",
    "ARRAY",        "AS",        "ASC",          "ASYMMETRIC",   "BETWEEN",      "BIGINT",
    "BINARY",       "BOTH",      "BY",           "CASE",         "CAST",         "CHAR",
    "CHARACTER",    "CHECK",     "COLLATE",      "COLUMN",       "CONSTRAINT",   "CREATE",
    "CROSS",        "CURRENT",   "CURRENT_DATE", "CURRENT_ROLE", "CURRENT_TIME", "CURRENT_TIMESTAMP",
    "CURRENT_USER", "DATABASE",  "DATE",         "DECIMAL",      "DEFAULT",      "DEFERRABLE",
    "DELETE",       "DESC",      "DISTINCT",     "DO",           "DOUBLE",       "DROP",
    "ELSE",         "END",       "ESCAPE",       "EXCEPT",       "EXISTS",       "FALSE",
    "FETCH",        "FLOAT",     "FOR",          "FOREIGN",      "FROM",         "FULL",
    "GRANT",        "GROUP",     "HAVING",       "IF",           "IN",           "INDEX",
    "INNER",        "INSERT",    "INT",          "INTEGER",      "INTERSECT",    "INTERVAL",
    "INTO",         "IS",        "ISNULL",       "JOIN",         "KEY",          "LATERAL",
    "LEADING",      "LEFT",      "LIKE",         "LIMIT",        "LOCALTIME",    "LOCALTIMESTAMP",
    "MATCH",        "NATURAL",   "NOT",          "NOTNULL",      "NULL",         "NUMERIC",
    "OFFSET",       "ON",        "ONLY",         "OR",           "ORDER",        "OUTER",
    "OVER",         "OVERLAPS",  "PLACING",      "PRIMARY",      "REAL",         "REFERENCES",
    "REGEXP",       "RENAME",    "REPLACE",      "RETURNING",    "RIGHT",        "ROW",
    "ROWS",         "SCHEMA",    "SELECT",       "SESSION_USER", "SET",          "SIMILAR",
    "SMALLINT",     "SOME",      "SYMMETRIC",    "TABLE",        "TABLESAMPLE",  "THEN",
    "TIME",         "TIMESTAMP", "TO",           "TOP",          "TRAILING",     "TRANSACTION",
    "TRIGGER",      "TRUE",      "UNION",        "UNIQUE",       "UPDATE",       "USER",
    "USING",        "VALUES",    "VARCHAR",      "VARIADIC",     "VERBOSE",      "VIEW",
    "WHEN",         "WHERE",     "WINDOW",       "WITH",
};

std::string QuoteWith(std::string_view name, char open, char close) {
  std::string out;
  out.reserve(name.size() + 2);
  out += open;
  for (char c : name) {
    out += c;
    if (c == close) out += c;
  }
  out += close;
  return out;
}

}  // namespace

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerAscii(c);
  return out;
}

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperAscii(c);
  return out;
}

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameName(text.substr(0, prefix.size()), prefix);
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && SameName(text.substr(text.size() - suffix.size()), suffix);
}

std::string_view TrimView(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

std::string Trim(std::string_view text) { return std::string(TrimView(text)); }

std::string TrimLeft(std::string_view text) {
  size_t begin = 0;
  while (begin < text.size() && IsBlank(text[begin])) ++begin;
  return std::string(text.substr(begin));
}

std::string TrimRight(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && IsBlank(text[end - 1])) --end;
  return std::string(text.substr(0, end));
}

std::string SqlQuote(std::string_view text) { return QuoteWith(text, '\'', '\''); }

std::string SqlQuoteBackslash(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    out += c;
    if (c == '\'' || c == '\\') out += c;
  }
  return out + "'";
}

std::string QuoteIdentifier(std::string_view name, std::string_view quote) {
  const std::string_view q = TrimView(quote);
  if (q.empty()) return std::string(name);
  if (q == "[") {
    if (name.find(']') == std::string_view::npos) return "[" + std::string(name) + "]";
    return QuoteWith(name, '"', '"');
  }
  return QuoteWith(name, q.front(), q.front());
}

bool IsPlainIdentifier(std::string_view name) {
  if (name.empty()) return false;
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (!letter(name.front())) return false;
  return std::all_of(name.begin(), name.end(), [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

bool IsSqlKeyword(std::string_view word) {
  const std::string upper = Upper(word);
  return std::binary_search(std::begin(kKeywords), std::end(kKeywords), std::string_view(upper));
}

std::string QuoteIdentifierIfNeeded(std::string_view name, std::string_view quote) {
  if (IsPlainIdentifier(name) && !IsSqlKeyword(name)) return std::string(name);
  return QuoteIdentifier(name, quote);
}

}  // namespace vb
