#pragma once
// A server restart as a test can make one without stopping the shared
// fixture server: the PostgreSQL sessions of an alias ended by
// pg_terminate_backend from a second connection.

#include <cstdint>
#include <string>
#include <vector>

#include "fdk/ferry.h"

namespace ferrydesk::testing {

// The server process ids of the alias's two connections: its engine
// connection's and its own ADO connection's (each opened, or opened again
// after an earlier end, as needed).
std::vector<int32_t> PgSessionsOf(fdk::IDbFerry& man, const std::string& aliasName);

// Ends the sessions from a connection of its own and waits until the
// server no longer lists them.
void EndPgSessions(const std::vector<int32_t>& pids);

}  // namespace ferrydesk::testing
