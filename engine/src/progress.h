#pragma once
// Progress callbacks of bulk transfers and the link to the report library.

#include <cstdint>

#include "vorx.h"

namespace vorx {

constexpr int kCallbackSlots = 20;

// Phase 1 start (count = total), 2 rows moved so far, 3 end. Counted in 64
// bits; callbacks get the count saturated to 32 bits.
void NotifyProgress(int64_t count, int32_t phase);

int32_t Advise(VorxProgressCallback callback);
// True while a callback is registered: someone follows the rows as they go.
bool ProgressAdvised();
int32_t Unadvise(VorxProgressCallback callback);

bool ReportLibraryLoaded();
int32_t CallReportLibrary(intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e);

}  // namespace vorx
