#pragma once
// The application-database engine as the second provider of our ADO
// Connection: Access-kind files that are SQLite databases ("FDK.mdb" and
// the SQLite files of Access aliases) open here and run Jet SQL.

#include <cstdint>
#include <memory>
#include <string_view>

#include "appdb/database.h"
#include "vb/variant.h"

namespace ado {
class Connection;
class Recordset;
}  // namespace ado

namespace appdb {

// Registers the provider with the ADO layer (ado::ProviderKind::AppDb).
// Call once at start-up, before the first Connection::Open; calling again
// replaces the registration.
void InstallAdoProvider();

// Database::ReadOnlyQuery on the database behind a connection of this
// provider, as a disconnected recordset. A connection of another provider
// is refused; errors come as the provider's errors.
std::shared_ptr<ado::Recordset> ReadOnlyRecordset(ado::Connection& connection, std::string_view jet);

// A value of the engine as a field of that ADO type holds it; a value the
// type cannot hold (SQLite keeps what it is given) comes back as stored.
vb::Variant ToVariant(const Value& v, int32_t adoType);

}  // namespace appdb
