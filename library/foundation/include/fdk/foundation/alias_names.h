#pragma once
// How a text names an alias: a reference "[alias].name" and a statement
// prefix "alias: select ...".

#include <string>
#include <string_view>

namespace fdk {

// The alias of the application database.
inline constexpr std::string_view kDefaultAliasName = "fdk_default_dbalias";

// The alias of "[alias].name": the text between the first "[" and the
// next "].", trimmed and lower-cased; the empty text when either is missing.
std::string AliasOfName(std::string_view text);

// The lower-cased, trimmed text before the first ":" that stands outside
// quotes, brackets and #date# literals; the empty text when there is none.
std::string StatementAliasPrefix(std::string_view statement);
// Drops that prefix and its ":" (the rest trimmed) and returns the statement.
std::string StripStatementAlias(std::string& statement);

}  // namespace fdk
