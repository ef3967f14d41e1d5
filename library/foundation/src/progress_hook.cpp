#include "fdk/foundation/progress_hook.h"

#include "vorx.h"

namespace fdk {

bool AdviseProgress(ProgressCallback callback) { return ::VorxAdvise(callback) == 0; }

void UnadviseProgress(ProgressCallback callback) { ::VorxUnadvise(callback); }

}  // namespace fdk
