#pragma once
// The one reader of ODBC diagnostics: every record of a handle with its
// SQLSTATE, native code and message, password values masked.

#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "odbc/handle.h"

namespace odbc {

struct Diagnostic {
  std::string state;   // SQLSTATE, five characters ("23000")
  int32_t native = 0;  // the driver's or server's own error number
  std::string message;
};

// Every diagnostic record of the handle, in the driver's order; none for a
// null handle. Messages have every "PWD=..." value masked, since drivers
// quote connection texts and statements in them.
std::vector<Diagnostic> Diagnostics(SQLSMALLINT type, SQLHANDLE handle);
inline std::vector<Diagnostic> Diagnostics(const Handle& handle) { return Diagnostics(handle.type(), handle.get()); }

// The messages joined by separator, each after "[state] " when withState.
std::string JoinMessages(const std::vector<Diagnostic>& records, std::string_view separator, bool withState = false);

// True when one of the handle's records has the state ("01004": data
// truncated). Reads no message text, for calls in read loops.
bool HasState(SQLSMALLINT type, SQLHANDLE handle, std::string_view state);

}  // namespace odbc
