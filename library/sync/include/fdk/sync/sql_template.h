#pragma once
// The synchronization engine's statements are fixed SQL texts with brace
// tokens ({SOURCE}, {TKEY=?&}, {s.SALL}, {WHERE S_FILTER}, the work tables
// ...). Expansion fills them in for one SpecPair.

#include <string>
#include <string_view>
#include <vector>

#include "fdk/sync/table_specification.h"

namespace fdk {

// One pass, left to right: each brace token of the template is replaced by
// its text and what is put in is never read again, so a name or a filter
// holding braces stays literal. A template with a "}" before its "{", or a
// "{" without "}" before the next "{", is a fault of the engine: internal
// error 23. Unknown tokens expand to nothing.
std::string ExpandSqlTemplate(std::string_view sqlTemplate, const SpecPair& pair);

// The text of one token, braces included in it.
std::string ExpandToken(std::string_view token, const SpecPair& pair);

// The pattern once per taken position, its first "$1" replaced by the
// column, joined with ", ". Kind (any case) "P" takes the keys, "N" the
// others, any other kind every position.
std::string ExpandColumnList(std::string_view pattern, const std::vector<std::string>& columns,
                             const std::vector<bool>& keyFlags, std::string_view kind);

// The same with "$1" from the first list and "$2" from the second, joined
// with the separator.
std::string ExpandColumnPairs(std::string_view pattern, const std::vector<std::string>& first,
                              const std::vector<std::string>& second, const std::vector<bool>& keyFlags,
                              std::string_view separator, std::string_view kind);

// "(" first ") AND (" second ")", or the one that is not empty, or empty.
std::string JoinFilters(std::string_view first, std::string_view second);

}  // namespace fdk
