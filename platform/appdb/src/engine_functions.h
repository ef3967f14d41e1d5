#pragma once
// Everything the translated statements call: the Jet functions, the
// statement helpers (fd_select_into, fd_attach, fd_detach) and the
// external-table modules (fd_odbc, fd_text, fd_file).

#include "sqlite_api.h"

namespace appdb {

// Registers it all on one connection; returns a SQLite code.
int RegisterEngine(sqlite3* db);

}  // namespace appdb
