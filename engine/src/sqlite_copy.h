#pragma once
// A transfer from one SQLite file into another done by SQLite itself: a
// connection of the engine's own on the source file, the target file
// attached to it and one INSERT ... SELECT inside a savepoint, instead of
// every value turned into a bound buffer and back by the two drivers.

#include <cstdint>
#include <optional>
#include <string>

#include "odbc_connection.h"

namespace vorx {

// The rows moved, when the copy gave what the row path gives for a
// transfer whose every row is ok: `count` rows written, none bad. Nothing,
// with nothing written, wherever the row path has to judge the rows
// instead: a failing row, a column the row path refuses, a transaction open
// on either connection, another connection holding the target, a select the
// engine's own connection cannot run (temporary tables of the source's), a
// progress callback registered.
// FERRYDESK_TRANSFER_ATTACH=0 leaves the row path to every transfer.
std::optional<int64_t> CopyBetweenSqliteFiles(const std::string& insert, OdbcConnection& target,
                                              const std::string& select, OdbcConnection& source, int64_t count);

}  // namespace vorx
