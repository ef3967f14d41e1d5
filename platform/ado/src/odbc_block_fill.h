#pragma once
// Reads a whole ODBC result into a record store in blocks of rows through
// bound buffers, when its columns allow it.

#include <sql.h>
#include <sqlext.h>

#include <vector>

#include "ado/field.h"
#include "drivermap/drivermap.h"
#include "odbc_values.h"
#include "record_store.h"

namespace ado::odbcprovider {

// False, having fetched nothing, when a column cannot be bound (long data,
// decimals, binaries, wide texts) or the driver cannot read a single value
// of a block again; the row-by-row reader then reads the result. Values
// are those reader.Read gives: what the buffers cannot show as the reader
// would (a truncated text, a date text it does not read) is read again
// through it.
bool FillInBlocks(SQLHSTMT stmt, const std::vector<FieldInfo>& fields, ValueReader& reader, RecordStore& store,
                  SQLULEN blockRows);

// The rows a block may hold on this connection: 0 when a bound value cannot
// be read again (no SQL_GD_BOUND), 1 where a row of a block cannot be
// positioned on to read it again (the SQLite3 driver refuses), more where
// it can.
SQLULEN BlockRowsOf(SQLHDBC dbc, drivermap::DriverFamily family);

}  // namespace ado::odbcprovider
