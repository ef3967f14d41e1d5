#pragma once
// The engine's progress reports of a bulk transfer, for a window that shows
// them: the program hears the engine through the library only.

#include <cstdint>

namespace fdk {

// phase 1 start (count = the rows to move), 2 rows moved so far, 3 end
// (count = the rows moved).
using ProgressCallback = void (*)(int32_t count, int32_t phase);

// Registers the callback with the engine; false when the engine holds no
// more. A callback registered twice is called twice.
bool AdviseProgress(ProgressCallback callback);
// Unregisters every registration of the callback; nothing when there is none.
void UnadviseProgress(ProgressCallback callback);

}  // namespace fdk
