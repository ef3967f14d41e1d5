/*
 * Lists data sources by walking the driver manager's user list and then its system list under one
 * short-lived ODBC environment.
 */
#include "odbc/data_sources.h"

#include <algorithm>

#include "odbc/handle.h"

namespace odbc {
namespace {

// The last byte of the buffer belongs to the terminator: a length of 2000 for 1024 bytes gives
// 1023 characters, and a negative one gives none.
std::string Text(const SQLCHAR* buffer, SQLSMALLINT length, size_t size) {
  // A longer text than the buffer is cut at the buffer, as the driver cut it.
  const size_t used = std::min<size_t>(static_cast<size_t>(std::max<SQLSMALLINT>(length, 0)), size - 1);
  return std::string(reinterpret_cast<const char*>(buffer), used);
}

void AddSources(const EnvHandle& env, SQLUSMALLINT first, bool user, std::vector<DataSource>& into) {
  SQLCHAR name[1024];
  SQLCHAR driver[1024];
  SQLSMALLINT nameLength = 0, driverLength = 0;
  // The first call picks the list and SQL_FETCH_NEXT stays in it. An error ends the walk just as
  // the end does.
  for (SQLUSMALLINT direction = first;; direction = SQL_FETCH_NEXT) {
    const SQLRETURN rc =
        SQLDataSources(env.env(), direction, name, sizeof name, &nameLength, driver, sizeof driver, &driverLength);
    if (!SQL_SUCCEEDED(rc)) break;
    into.push_back({Text(name, nameLength, sizeof name), Text(driver, driverLength, sizeof driver), user});
  }
}

}  // namespace

std::vector<DataSource> ListDataSources() {
  std::vector<DataSource> sources;
  const EnvHandle env = EnvHandle::Odbc3();
  if (!env) return sources;
  AddSources(env, SQL_FETCH_FIRST_USER, true, sources);
  AddSources(env, SQL_FETCH_FIRST_SYSTEM, false, sources);
  return sources;
}

}  // namespace odbc
