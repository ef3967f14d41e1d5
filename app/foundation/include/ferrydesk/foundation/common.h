#pragma once
// The routines every window shares, one header per topic; this header
// brings them all in for the windows that use several.

#include "ferrydesk/foundation/collection_routines.h"
#include "ferrydesk/foundation/input_controls.h"
#include "ferrydesk/foundation/job_types.h"
#include "ferrydesk/foundation/progress_and_trace.h"
#include "ferrydesk/foundation/save_result.h"
#include "ferrydesk/foundation/table_indexes.h"
#include "ferrydesk/foundation/text_file.h"
#include "ferrydesk/foundation/text_routines.h"
#include "vb/errors.h"

namespace ferrydesk {

// Raises an error again with its number, source and description.
using vb::ReRaiseError;
[[noreturn]] inline void RaiseCurrentError(const fdk::Error& e) { vb::ReRaiseError(e); }

}  // namespace ferrydesk
