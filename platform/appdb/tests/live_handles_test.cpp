// Every application-database test leaves no ODBC connection or statement behind.

#include "fdtest/live_handles.h"

namespace {

const bool kLiveHandlesChecked = fdtest::CheckLiveHandlesAfterEachTest();

}  // namespace
