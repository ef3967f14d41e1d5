#pragma once
// Members whose workers are not part of this library build yet say so with
// library error 23 and their name rather than answering empty.

#include <string_view>

#include "fdk/foundation/errors.h"

namespace fdk {

[[noreturn]] inline void NotYetBuilt(std::string_view member) { RaiseLibError(liberr::kInternalError, member); }

}  // namespace fdk
