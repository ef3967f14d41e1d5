#pragma once
// Small text helpers shared by every layer: ASCII case folding (SQL names and
// keywords fold in ASCII only; other bytes are kept), trims, and quoting of
// SQL literals and identifiers.

#include <string>
#include <string_view>

namespace vb {

std::string Lower(std::string_view text);
std::string Upper(std::string_view text);
// ASCII case-blind equality, as SQL names and collection keys compare.
bool SameName(std::string_view a, std::string_view b);
// Case-blind prefix / suffix tests.
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
bool EndsWithNoCase(std::string_view text, std::string_view suffix);

// These trim blanks: spaces, tabs, carriage returns and line feeds
// (fdk::TrimSpaces and fdk::TrimRight trim spaces only).
std::string_view TrimView(std::string_view text);
std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);

// A text literal: single quotes around it, quotes inside doubled. Every
// dialect we write takes this form; MariaDB's backslash escapes are switched
// off by the connection texts we write (NO_BACKSLASH_ESCAPES), and where they
// may be on, SqlQuoteBackslash doubles backslashes too.
std::string SqlQuote(std::string_view text);
std::string SqlQuoteBackslash(std::string_view text);

// Identifier quoting with the connection's quote character ("\"" for SQLite
// and PostgreSQL, "`" for MariaDB; "[" stands for brackets, whose "]" cannot
// be escaped, so a name holding "]" is quoted with "\"" instead). An empty or
// blank quote character means the connection quotes nothing: the name is
// returned as it is.
//
// QuoteIdentifier: a name read from a catalog and used on that connection:
// always quoted, its case kept.
std::string QuoteIdentifier(std::string_view name, std::string_view quote = "\"");
// QuoteIdentifierIfNeeded: a name we write into SQL we make (table creation,
// generated INSERT heads): left bare when it is a plain identifier (an ASCII
// letter or "_", then letters, digits or "_") that is no SQL keyword, so it
// folds as the server folds it; quoted otherwise, so nothing it holds can
// leave its quotes.
std::string QuoteIdentifierIfNeeded(std::string_view name, std::string_view quote = "\"");
bool IsPlainIdentifier(std::string_view name);
bool IsSqlKeyword(std::string_view word);

}  // namespace vb
