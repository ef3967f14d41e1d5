#pragma once
// Jet's functions as SQLite functions, with Jet's results; dates in the one
// text form "YYYY-MM-DD HH:MM:SS".

#include "sqlite_api.h"

namespace appdb {

// Registers every fd_ function on the connection; returns a SQLite code.
int RegisterJetFunctions(sqlite3* db);

}  // namespace appdb
