#pragma once
// The application-database engine as the second provider of our ADO
// Connection: Access-kind files that are SQLite databases ("FDK.mdb" and
// the SQLite files of Access aliases) open here and run Jet SQL.

namespace appdb {

// Registers the provider with the ADO layer (ado::ProviderKind::AppDb).
// Call once at start-up, before the first Connection::Open; calling again
// replaces the registration.
void InstallAdoProvider();

}  // namespace appdb
