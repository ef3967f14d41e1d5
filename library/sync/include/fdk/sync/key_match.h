#pragma once
// How a per-key statement (an UPDATE or DELETE with a "?" per key value)
// finds its rows: a text key is compared by its bytes wherever the
// column's collation could call two different texts equal (MariaDB's
// case-blind, blank-padding default; a nondeterministic PostgreSQL
// collation; a SQLite column declared NOCASE). There the key is matched
// twice, "k = ? AND BINARY k = ?" (BinaryEquality): the first term keeps
// the key's index in use, the second decides. Numeric keys stay "k = ?".

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fdk/sync/comparison_strategy.h"
#include "fdk/sync/table_specification.h"

namespace fdk {

class SyncHost;

struct KeyMatch {
  SideAccess side;
  std::string table;  // as the side's own statements name it
  SqlDialect dialect = SqlDialect::Other;
  // Per key position: matched twice, by the column and by its bytes.
  std::vector<bool> twice;

  // "k1 = ? AND <k1 = ? by bytes> AND k2 = ?" over the key names of columns.
  std::string Condition(const std::vector<std::string>& columns, const std::vector<bool>& keyFlags) const;
  // The values feeding those markers in order, "s.k1, s.k1, s.k2", over the
  // key names of columns (the work table's, which may be the other side's).
  std::string Values(std::string_view prefix, const std::vector<std::string>& columns,
                     const std::vector<bool>& keyFlags) const;
};

// The match of the source's or the target's keys on its own connection.
KeyMatch KeyMatchOf(SyncHost& ferry, const SpecPair& pair, bool source);

// The keys of a set that the side holds more than once as its per-key
// statement matches them, with their row counts. The merge refuses a key
// twice among the rows it reads, so only rows it did not read (outside the
// side's filter), or a collation that matches different texts, can share
// a key: without a filter on an exactly matched side nothing is read.
// keyRead reads the set's key values (in key order) in the application
// database.
struct SharedKey {
  std::vector<vb::Variant> values;
  std::string shown;  // the values as SQL literals, ", " between
  int64_t rows = 0;
};
std::vector<SharedKey> SharedKeys(SyncHost& ferry, const SpecPair& pair, bool source, const KeyMatch& match,
                                  const std::string& keyRead);

}  // namespace fdk
