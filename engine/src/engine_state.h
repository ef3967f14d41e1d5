#pragma once
// The engine's process-wide tables. One caller thread; no locks.

#include <array>
#include <memory>
#include <string>

#include "odbc_connection.h"
#include "odbc_query.h"

namespace vorx {

struct EngineState {
  std::array<std::unique_ptr<OdbcConnection>, kSlotCount> connections;
  std::string rootDir;
  std::string openError;  // why the latest OpenDatabase failed
};

EngineState& State();

// The connection of a handle, or -1 raised.
OdbcConnection& ConnectionOf(int32_t c);
// The query of a handle pair, or -1 raised.
OdbcQuery& QueryOf(int32_t c, int32_t q);
bool ValidSlot(int32_t handle);

}  // namespace vorx
