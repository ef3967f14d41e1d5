/*
 * Compares, trims, changes case and quotes text, chiefly for names and SQL. Letter case is handled
 * for ASCII alone, byte by byte, so UTF-8 sequences pass through unchanged and lengths stay the
 * same. The quoting functions wrap text in delimiters and double the ones inside, and
 * QuoteIdentifierIfNeeded leaves a name bare when it has a plain shape and is absent from the
 * sorted keyword table. TrimView returns a view into the caller's text, while the functions that
 * build on it or change text return new strings.
 */
#include "vb/text.h"

#include <algorithm>
#include <iterator>

namespace vb {
namespace {

// Uses no locale, so the result does not depend on the process settings, and bytes from 0x80 up
// are returned as they are.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
// Just these four count as blank; a vertical tab, a NUL or a no-break space is not trimmed.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Reserved words of SQL-92, SQLite, PostgreSQL and MariaDB that a bare name
// may not be (each server's own list is checked against it by the library's
// tests); sorted in byte order, upper case.
// clang-format off
constexpr std::string_view kKeywords[] = {
    "ACCESSIBLE",                    "ADD",                           "ALL",
    "ALTER",                         "ANALYSE",                       "ANALYZE",
    "AND",                           "ANY",                           "ARRAY",
    "AS",                            "ASC",                           "ASENSITIVE",
    "ASYMMETRIC",                    "AUTHORIZATION",                 "AUTOINCREMENT",
    "BEFORE",                        "BETWEEN",                       "BIGINT",
    "BINARY",                        "BLOB",                          "BOTH",
    "BY",                            "CALL",                          "CASCADE",
    "CASE",                          "CAST",                          "CHANGE",
    "CHAR",                          "CHARACTER",                     "CHECK",
    "COLLATE",                       "COLLATION",                     "COLUMN",
    "COMMIT",                        "CONCURRENTLY",                  "CONDITION",
    "CONSTRAINT",                    "CONTINUE",                      "CONVERT",
    "CREATE",                        "CROSS",                         "CURRENT",
    "CURRENT_CATALOG",               "CURRENT_DATE",                  "CURRENT_ROLE",
    "CURRENT_SCHEMA",                "CURRENT_TIME",                  "CURRENT_TIMESTAMP",
    "CURRENT_USER",                  "CURSOR",                        "DATABASE",
    "DATABASES",                     "DATE",                          "DAY_HOUR",
    "DAY_MICROSECOND",               "DAY_MINUTE",                    "DAY_SECOND",
    "DEC",                           "DECIMAL",                       "DECLARE",
    "DEFAULT",                       "DEFERRABLE",                    "DELAYED",
    "DELETE",                        "DELETE_DOMAIN_ID",              "DESC",
    "DESCRIBE",                      "DETERMINISTIC",                 "DISTINCT",
    "DISTINCTROW",                   "DIV",                           "DO",
    "DOUBLE",                        "DO_DOMAIN_IDS",                 "DROP",
    "DUAL",                          "EACH",                          "ELSE",
    "ELSEIF",                        "ENCLOSED",                      "END",
    "ESCAPE",                        "ESCAPED",                       "EXCEPT",
    "EXISTS",                        "EXIT",                          "EXPLAIN",
    "FALSE",                         "FETCH",                         "FLOAT",
    "FLOAT4",                        "FLOAT8",                        "FOR",
    "FORCE",                         "FOREIGN",                       "FREEZE",
    "FROM",                          "FULL",                          "FULLTEXT",
    "GRANT",                         "GROUP",                         "HAVING",
    "HIGH_PRIORITY",                 "HOUR_MICROSECOND",              "HOUR_MINUTE",
    "HOUR_SECOND",                   "IF",                            "IGNORE",
    "IGNORE_DOMAIN_IDS",             "ILIKE",                         "IN",
    "INDEX",                         "INFILE",                        "INITIALLY",
    "INNER",                         "INOUT",                         "INSENSITIVE",
    "INSERT",                        "INT",                           "INT1",
    "INT2",                          "INT3",                          "INT4",
    "INT8",                          "INTEGER",                       "INTERSECT",
    "INTERVAL",                      "INTO",                          "IS",
    "ISNULL",                        "ITERATE",                       "JOIN",
    "KEY",                           "KEYS",                          "KILL",
    "LATERAL",                       "LEADING",                       "LEAVE",
    "LEFT",                          "LIKE",                          "LIMIT",
    "LINEAR",                        "LINES",                         "LOAD",
    "LOCALTIME",                     "LOCALTIMESTAMP",                "LOCK",
    "LONG",                          "LONGBLOB",                      "LONGTEXT",
    "LOOP",                          "LOW_PRIORITY",                  "MASTER_DEMOTE_TO_REPLICA",
    "MASTER_DEMOTE_TO_SLAVE",        "MASTER_SSL_VERIFY_SERVER_CERT", "MATCH",
    "MAXVALUE",                      "MEDIUMBLOB",                    "MEDIUMINT",
    "MEDIUMTEXT",                    "MIDDLEINT",                     "MINUTE_MICROSECOND",
    "MINUTE_SECOND",                 "MOD",                           "MODIFIES",
    "NATURAL",                       "NOT",                           "NOTHING",
    "NOTNULL",                       "NO_WRITE_TO_BINLOG",            "NULL",
    "NUMERIC",                       "OFFSET",                        "ON",
    "ONLY",                          "OPTIMIZE",                      "OPTIONALLY",
    "OR",                            "ORDER",                         "OUT",
    "OUTER",                         "OUTFILE",                       "OVER",
    "OVERLAPS",                      "PAGE_CHECKSUM",                 "PARSE_VCOL_EXPR",
    "PARTITION",                     "PLACING",                       "PORTION",
    "PRECISION",                     "PRIMARY",                       "PROCEDURE",
    "PURGE",                         "RANGE",                         "READ",
    "READS",                         "READ_WRITE",                    "REAL",
    "RECURSIVE",                     "REFERENCES",                    "REF_SYSTEM_ID",
    "REGEXP",                        "RELEASE",                       "RENAME",
    "REPEAT",                        "REPLACE",                       "REQUIRE",
    "RESIGNAL",                      "RESTRICT",                      "RETURN",
    "RETURNING",                     "REVOKE",                        "RIGHT",
    "RLIKE",                         "ROW",                           "ROWS",
    "ROW_NUMBER",                    "SCHEMA",                        "SCHEMAS",
    "SECOND_MICROSECOND",            "SELECT",                        "SENSITIVE",
    "SEPARATOR",                     "SESSION_USER",                  "SET",
    "SHOW",                          "SIGNAL",                        "SIMILAR",
    "SMALLINT",                      "SOME",                          "SPATIAL",
    "SPECIFIC",                      "SQL",                           "SQLEXCEPTION",
    "SQLSTATE",                      "SQLWARNING",                    "SQL_BIG_RESULT",
    "SQL_CALC_FOUND_ROWS",           "SQL_SMALL_RESULT",              "SSL",
    "STARTING",                      "STATS_AUTO_RECALC",             "STATS_PERSISTENT",
    "STATS_SAMPLE_PAGES",            "STRAIGHT_JOIN",                 "SYMMETRIC",
    "TABLE",                         "TABLESAMPLE",                   "TERMINATED",
    "THEN",                          "TIME",                          "TIMESTAMP",
    "TINYBLOB",                      "TINYINT",                       "TINYTEXT",
    "TO",                            "TOP",                           "TRAILING",
    "TRANSACTION",                   "TRIGGER",                       "TRUE",
    "UNDO",                          "UNION",                         "UNIQUE",
    "UNLOCK",                        "UNSIGNED",                      "UPDATE",
    "USAGE",                         "USE",                           "USER",
    "USING",                         "UTC_DATE",                      "UTC_TIME",
    "UTC_TIMESTAMP",                 "VALUES",                        "VARBINARY",
    "VARCHAR",                       "VARCHARACTER",                  "VARIADIC",
    "VARYING",                       "VERBOSE",                       "VIEW",
    "WHEN",                          "WHERE",                         "WHILE",
    "WINDOW",                        "WITH",                          "WRITE",
    "XOR",                           "YEAR_MONTH",                    "ZEROFILL",
};
// clang-format on

std::string QuoteWith(std::string_view name, char open, char close) {
  std::string out;
  out.reserve(name.size() + 2);
  out += open;
  for (char c : name) {
    out += c;
    // Doubling the closing character keeps it from ending the quoted text early: with double
    // quotes on both sides, a"b becomes "a""b". An opening character that differs from the closing
    // one is not doubled.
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
  // The size test must come first: this form of std::equal takes no end for b and would read past
  // a shorter one. "Total" and "TOTAL" match, while "É" and "é" differ, because their bytes lie
  // outside A to Z. Collection compares its keys with this, so keys that differ in ASCII case
  // alone are duplicates there.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  // An empty prefix matches any text. The match may end inside a word, so "ample" starts with
  // "am"; the lenient date reader catches such a remainder because it demands the end of the text
  // after a time.
  return text.size() >= prefix.size() && SameName(text.substr(0, prefix.size()), prefix);
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
  // Here the size test also protects the subtraction: with a suffix longer than the text it would
  // wrap round to a huge offset, and substr would throw.
  return text.size() >= suffix.size() && SameName(text.substr(text.size() - suffix.size()), suffix);
}

std::string_view TrimView(std::string_view text) {
  // The two ends close in on each other, and the second loop stops at begin, so text made of
  // blanks gives an empty view. The result points into the caller's buffer and must not outlive
  // it.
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

// O'Neil becomes 'O''Neil'. Backslashes stay single, which suits servers that read them as
// ordinary characters in a literal.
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
  // A quote string that is empty or blank means no quoting, so the name comes back as it is, even
  // if it is a keyword or contains spaces.
  if (q.empty()) return std::string(name);
  if (q == "[") {
    // A ] in the name would close the bracket early, so such a name takes double quotes instead: a
    // b becomes [a b], but a]b becomes "a]b".
    if (name.find(']') == std::string_view::npos) return "[" + std::string(name) + "]";
    return QuoteWith(name, '"', '"');
  }
  // A longer quote string counts by its first character, used on both sides: with a backtick, a`b
  // becomes `a``b`.
  return QuoteWith(name, q.front(), q.front());
}

bool IsPlainIdentifier(std::string_view name) {
  // Tested before front(), which is undefined on an empty view.
  if (name.empty()) return false;
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  // The first character may not be a digit: t1 and _x pass, 1t does not. Spaces, dots, dollar
  // signs and non-ASCII letters fail the test below, so a dotted name is judged as one name and
  // refused.
  if (!letter(name.front())) return false;
  return std::all_of(name.begin(), name.end(), [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

bool IsSqlKeyword(std::string_view word) {
  const std::string upper = Upper(word);
  // The binary search needs the table in byte order, where _ sorts after the capital letters:
  // READS stands before READ_WRITE. A word added out of order can make lookups miss it or its
  // neighbours, and one in lower case would not be found, because the input is raised to upper
  // case first.
  return std::binary_search(std::begin(kKeywords), std::end(kKeywords), std::string_view(upper));
}

std::string QuoteIdentifierIfNeeded(std::string_view name, std::string_view quote) {
  // A name like customer_id stays bare. Order, a keyword in whatever case, and 2nd, which starts
  // with a digit, go on to be quoted.
  if (IsPlainIdentifier(name) && !IsSqlKeyword(name)) return std::string(name);
  return QuoteIdentifier(name, quote);
}

}  // namespace vb
