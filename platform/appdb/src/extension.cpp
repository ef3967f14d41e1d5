// Entry point of the loadable extension libferrydesk_sqlext.so: SQLite
// derives "sqlite3_ferrydesksqlext_init" from the file name.

#include "engine_functions.h"

SQLITE_EXTENSION_INIT1

extern "C" {

__attribute__((visibility("default"))) int sqlite3_ferrydesksqlext_init(sqlite3* db, char** err,
                                                                        const sqlite3_api_routines* api) {
  SQLITE_EXTENSION_INIT2(api);
  int rc = appdb::RegisterEngine(db);
  // The driver switched extension loading on to load us, and leaves it on:
  // switched off again, no SQL text can load a library of its choosing.
  if (rc == SQLITE_OK) rc = sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
  if (rc != SQLITE_OK && err) *err = sqlite3_mprintf("ferrydesk extension: registration failed (%d)", rc);
  return rc;
}

__attribute__((visibility("default"))) int sqlite3_extension_init(sqlite3* db, char** err,
                                                                  const sqlite3_api_routines* api) {
  return sqlite3_ferrydesksqlext_init(db, err, api);
}
}
