#pragma once
// What a run of a statement and a cursor over one share: binding a value,
// and the columns of a prepared statement with their types.

#include <cstddef>
#include <vector>

#include "appdb/database.h"
#include "sqlite_api.h"

namespace appdb {

void BindValue(sqlite3_stmt* s, int i, const Value& v);
// Binds params to the "?" markers in order; throws unless their counts agree.
void BindAll(sqlite3_stmt* s, const std::vector<Value>& params);

// The result columns of a prepared statement and where they come from;
// typed[i] tells that column i has a declared type.
void DescribeColumns(sqlite3* db, sqlite3_stmt* s, std::vector<ResultColumn>& columns,
                     std::vector<ColumnOrigin>& origins, std::vector<bool>& typed);

// Types the columns still without a type that hold a value on the current
// row (an expression column takes its type from what it holds); returns how
// many were typed.
size_t TypeFromRow(sqlite3_stmt* s, std::vector<ResultColumn>& columns, std::vector<bool>& typed);

// After the last row: a column that never held a value is text.
void FinishColumnTypes(std::vector<ResultColumn>& columns);

}  // namespace appdb
