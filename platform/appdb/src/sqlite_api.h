#pragma once
// The SQLite API as the code of this folder calls it. Built into the
// loadable extension, every call goes through the host's API table;
// built into the static library, it links libsqlite3 directly.

#ifdef FD_SQLITE_EXTENSION
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT3
#else
#include <sqlite3.h>
#endif
