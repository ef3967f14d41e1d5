#pragma once
// The text side of leaving long (memo and binary) columns out of a read
// statement and of the insert that takes its rows.

#include <string>
#include <string_view>
#include <vector>

namespace fdk {

// "SELECT <items> FROM ..." without the select-list items at the positions
// marked long (a "*" list is one item). Unchanged without " FROM ".
std::string SelectWithoutLongFields(std::string_view select, const std::vector<bool>& isLong);

// The table after the first INTO of an insert text ("INSERT INTO [t].dst"
// gives "[t].dst"); the whole text trimmed when it has none.
std::string InsertTarget(std::string_view insert);

// "INSERT INTO <target>(<the target's columns at the positions of the
// source columns that are not long>)"; columns are matched by position and
// quoted with the target's quote (QuoteCatalogName).
std::string InsertHeadWithoutLongFields(std::string_view target, const std::vector<std::string>& targetColumns,
                                        const std::vector<bool>& isLong, const std::string& quote);

}  // namespace fdk
