/*
 * Holds the single EngineState and turns handles, which are slot indexes, into references, raising
 * VORX_INVALID_HANDLE for an index out of range or an empty slot.
 */
#include "engine_state.h"

#include "errors.h"

namespace vorx {

EngineState& State() {
  static EngineState state;
  return state;
}

bool ValidSlot(int32_t handle) { return handle >= 0 && handle < kSlotCount; }

OdbcConnection& ConnectionOf(int32_t c) {
  // The range test must come first, since it guards the array access.
  if (!ValidSlot(c) || !State().connections[c]) Raise(VORX_INVALID_HANDLE);
  return *State().connections[c];
}

OdbcQuery& QueryOf(int32_t c, int32_t q) {
  OdbcConnection& connection = ConnectionOf(c);
  if (!ValidSlot(q) || !connection.queries()[q]) Raise(VORX_INVALID_HANDLE);
  return *connection.queries()[q];
}

}  // namespace vorx
