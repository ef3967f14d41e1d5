#pragma once
// A statement that yields the same columns as a SELECT and no row: what the
// library reads when it needs only a result's fields.

#include <string>
#include <string_view>

namespace fdk {

// The SELECT with its own WHERE condition replaced by "1=2", or "where 1=2"
// put where a WHERE belongs (before GROUP BY, HAVING, ORDER BY or LIMIT)
// when it has none. Only the statement's own clauses count: keywords inside
// parentheses, brackets and quotes are not read. Set operations (UNION,
// EXCEPT, INTERSECT) and what follows them are dropped, as the first
// SELECT already names the columns.
std::string EmptyResultProbe(std::string_view select);

}  // namespace fdk
