#pragma once
// The ODBC provider: a session over unixODBC.

#include <memory>

#include "ado/provider.h"

namespace ado {

std::unique_ptr<ProviderSession> OpenOdbcSession(const OpenRequest& request);

}  // namespace ado
