#pragma once
// Statements rewritten for the Jet engine carry the ODBC links of aliases,
// passwords included. Texts bound for a log, a progress line or an error
// message go through MaskPasswords first.

#include <string>
#include <string_view>

#include "vb/error.h"

namespace fdk {

// Every "PWD=" and "Password=" value (any letter case, braced or not)
// becomes "***", as the driver layer masks them.
std::string MaskPasswords(std::string_view text);

// The error with its description masked.
Error MaskedError(const Error& error);

}  // namespace fdk
