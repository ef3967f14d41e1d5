/*
 * Masks password values in text through drivermap, and rebuilds an error so that its description
 * is masked.
 */
#include "fdk/facade/secrets.h"

#include <string>

#include "drivermap/drivermap.h"

namespace fdk {

std::string MaskPasswords(std::string_view text) { return drivermap::MaskPasswords(std::string(text)); }

Error MaskedError(const Error& error) {
  return Error(error.number(), error.source(), MaskPasswords(error.description()));
}

}  // namespace fdk
