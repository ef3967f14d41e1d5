#pragma once
// Stored queries of a Jet file: their list from MSysObjects and their text
// rebuilt from their MSysQueries rows (libmdb keeps no text of its own).

#include <cstdint>
#include <string>
#include <vector>

namespace nimbrel {

struct StoredQuery {
  std::string name;
  int64_t id = 0;
};

// Every query, action and "~" ones included, by name.
std::vector<StoredQuery> StoredQueries(const std::string& path);
// The query's text: clauses joined by CR LF, ending ";". Raises an error
// naming the query for anything it does not understand, never a partial text.
std::string RebuildQueryText(const std::string& path, const std::string& queryName);

}  // namespace nimbrel
