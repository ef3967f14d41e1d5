#pragma once
// The user id as it enters repository statements: digits only, so no id
// can change what a statement does.

#include <string>

namespace ferrydesk {

class RunnerHost;

// The host's user id; "" when nobody is logged on. Raises 13 for an id
// that is not all digits.
std::string UserIdForStatements(RunnerHost& host);

}  // namespace ferrydesk
