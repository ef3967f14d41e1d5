#pragma once
// Bulk transfer: the rows of a SELECT on one connection into a
// parameterised INSERT on another, through buffers bound on both sides.

#include <cstddef>
#include <cstdint>
#include <string>

#include "odbc_connection.h"
#include "transaction_policy.h"

namespace vorx {

constexpr int32_t kArrayRows = 500;
// Bytes the buffers of one array may take: wide rows make arrays shorter.
constexpr size_t kArrayBudgetBytes = size_t{16} << 20;
constexpr int32_t kUnknownTotal = -100;

// Raises engine errors; counts in `result` grow as rows are judged, so a
// failure part-way leaves the counts of the rows already committed.
void RunTransfer(const std::string& insert, OdbcConnection& target, const std::string& select, OdbcConnection& source,
                 TransferResult& result);

// Rows per batch between drivers of these traits (at least 500).
SQLULEN BatchRows(const drivermap::DriverTraits& source, const drivermap::DriverTraits& target);

// Rows per multi-row INSERT into a target of these traits for a row of
// `columns` values, at most `rows`; 0 where its parameter arrays are used
// instead (too wide a row, or FERRYDESK_TRANSFER_ARRAYS=1 on a server).
SQLULEN MultiRowsPerStatement(const drivermap::DriverTraits& traits, int columns, SQLULEN rows);

// 0 when the table's row count equals `expected` within the budget, else -1.
int32_t WaitForRows(OdbcConnection& connection, const std::string& table, int32_t expected, int32_t budgetMs);

}  // namespace vorx
