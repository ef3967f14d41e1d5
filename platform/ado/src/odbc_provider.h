#pragma once
// The ODBC provider: a session over unixODBC. Its pieces share what is
// here: the process's environment, statements and errors.

#include <sql.h>
#include <sqlext.h>

#include <memory>
#include <string>

#include "ado/provider.h"
#include "odbc/handle.h"

namespace ado {

std::unique_ptr<ProviderSession> OpenOdbcSession(const OpenRequest& request);

namespace odbcprovider {

inline const char* kSource = "ODBC provider";

// Raises the handle's diagnostics as a ProviderError.
[[noreturn]] void Throw(SQLSMALLINT type, SQLHANDLE handle);
// Raises for every answer but success, success with information and no data.
void Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle);

// The one ODBC 3 environment of the process.
SQLHENV Environment();
// A new statement of a connection; raises when the driver gives none.
odbc::StmtHandle NewStatement(const odbc::DbcHandle& dbc);
// A text answer of SQLGetInfo; empty when the driver has none.
std::string InfoText(SQLHDBC dbc, SQLUSMALLINT item);
// The connection's current catalog (database).
std::string CurrentCatalog(SQLHDBC dbc);

}  // namespace odbcprovider
}  // namespace ado
