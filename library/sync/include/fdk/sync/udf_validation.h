#pragma once
// Validation with user functions: the rule query runs in the Nimbrel
// server on the user-function database, whose functions the rules may
// call; each rule is a column whose value passes when it is a true
// boolean, a blank text or an integer 0.

#include <string>
#include <vector>

#include "fdk/ferry.h"

namespace fdk {

class SyncHost;

inline constexpr const char* kUnsupportedRuleKind = "User defined function should return string or boolean or integer";

// The behind IDbFerry.Validate2. Returns the failing rows with every column
// of the rule query and appends one line per broken rule to errLogBuffer.
// Set rules are refused (error 65) before anything is read. Every failure
// raises; lines already appended stay.
RecordsetPtr ValidateTable2(SyncHost& ferry, std::string& tableName, std::string& keyFields,
                            std::vector<std::string>& rules, std::string& errLogBuffer);

// One read through a server of its own: LoadApp, OpenDB, Read, CloseDB,
// UnloadApp. On a failure the server is closed down and the error raised
// again unchanged.
RecordsetPtr ReadViaAccessServer(const std::string& query, const std::string& databaseFile);

}  // namespace fdk
