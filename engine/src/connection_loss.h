#pragma once
// A server connection that is gone (ended by the server, an administrator
// or the network) is not a failed row or statement: whatever the engine was
// doing stops with one clear error, and nothing is tried again on it.

#include <sql.h>

#include <string>

#include "odbc_connection.h"

namespace vorx {

// After a failed call on `statement` (or on the connection itself when it
// is null): true when the failure says the connection is lost.
bool ConnectionLost(OdbcConnection& connection, SQLHANDLE statement);

// What a lost connection leaves of a transfer.
inline constexpr const char* kTransferStopped =
    " The transfer stopped; the rows committed before are kept and counted, the rest are not.";

// Asks the server a catalog question about no table (a round trip that
// changes nothing): false when the session turns out lost.
bool SessionAnswers(OdbcConnection& connection);

// "The connection to the <what> was lost (<driver text>)." plus `consequence`.
std::string LostConnectionText(const std::string& what, const std::string& driverText, const std::string& consequence);

// Raises VORX_SQL_ERROR for a failed call on `statement` when it lost the
// connection, with that text on the connection (and on `alsoOn`, the other
// side of a transfer). Returns when the connection is still there.
void RaiseIfConnectionLost(OdbcConnection& connection, SQLHANDLE statement, const std::string& what,
                           const std::string& consequence, OdbcConnection* alsoOn = nullptr);

// After an export failed with VORX_SQL_ERROR: when the connection is lost,
// its error texts (the connection's, and the query's when given) say so.
void TellLostConnection(OdbcConnection& connection, SQLHANDLE statement, std::string* queryError = nullptr);

}  // namespace vorx
