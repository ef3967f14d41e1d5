#pragma once
// The statements of the key checks: whether a table's key columns hold
// unique, non-null values, and whether every foreign key of a table has its
// match in one of up to five key tables.
//
// A key table definition is a table as any statement names it
// ("[alias].table"), "(", its key columns separated by ",", ")", and
// optionally "on " and a condition: "[sales].orders(order_id, line_no) on status = 1".

#include <string>
#include <string_view>
#include <vector>

namespace fdk {

struct KeyTableDef {
  std::string table;
  std::string condition;  // empty when none; without its "on "
  std::vector<std::string> columns;
};

// Library error 41 for a definition without a well-formed "(...)" part or
// with text after ")" that does not begin with "on ".
KeyTableDef ParseKeyTableDef(std::string_view definition);

// For every item, the pattern with its first "$1" replaced by the item; the
// results joined by separator. The second form fills "$2" from items2 at the
// same index.
std::string ExpandKeyPattern(std::string_view pattern, const std::vector<std::string>& items,
                             std::string_view separator);
std::string ExpandKeyPattern2(std::string_view pattern, const std::vector<std::string>& items1,
                              const std::vector<std::string>& items2, std::string_view separator);

// How a statement tests for Null: Jet's isnull(x) in the application
// database, the standard "x IS NULL" on every other channel.
enum class NullTest { Jet, Standard };

// The rows whose key holds a Null, and each key value that occurs more than
// once, each distinct key once.
std::string UniquenessStatement(const KeyTableDef& table, NullTest nulls);

// The foreign-key rows with no match in any of the key tables (at most
// five); with a key of two or more columns, also the rows whose key is Null
// in some but not all columns. A foreign key whose columns are all Null is
// never reported. Library error 41 when a key table's column count differs
// from the foreign key's.
std::string KeyMappingStatement(const KeyTableDef& foreignKey, const std::vector<KeyTableDef>& keyTables,
                                NullTest nulls);

}  // namespace fdk
