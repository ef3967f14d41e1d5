#pragma once
// The row-by-row update: an UPDATE across aliases whose target is reached on
// its own connection, run as a read of the new values and keys and one
// prepared UPDATE executed per row read.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "vb/variant.h"

namespace ado {
class Command;
class Connection;
}  // namespace ado

namespace fdk {

// Runs the read statement on readConnection and, for each of its rows, the
// write statement (one "?" per read column, in column order) on
// writeConnection with that row's values. Returns the rows the executions
// report as changed (counts below 0 add nothing); 0 without preparing the
// write when the read finds no row. A read of more than 51 columns fails
// with the subscript error. There is no transaction: rows written before a
// failure stay written, and the failure reaches the caller unchanged.
// onMany, when given, hears of every execution that changed more than one
// row: the row's values and the count.
using ManyRowsChanged = std::function<void(const std::vector<vb::Variant>& values, int64_t changed)>;
int32_t ApplyRowByRowUpdate(ado::Connection& readConnection, ado::Connection& writeConnection,
                            const std::string& readStatement, const std::string& writeStatement,
                            const ManyRowsChanged& onMany = {});

// The number of parameters the command holds; 0 when it cannot be read.
int32_t ParameterCount(ado::Command& command);

}  // namespace fdk
