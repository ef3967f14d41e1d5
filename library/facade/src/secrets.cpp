#include "fdk/facade/secrets.h"

#include "fdk/foundation/text_scan.h"

namespace fdk {

std::string MaskPasswords(std::string_view text) {
  std::string upper = ToUpperText(text);
  std::string result;
  result.reserve(text.size());
  size_t copied = 0;
  size_t at = upper.find("PWD=");
  while (at != std::string::npos) {
    size_t value = at + 4;
    size_t end = upper.find_first_of(";]", value);
    if (end == std::string::npos) end = upper.size();
    result.append(text.substr(copied, value - copied));
    result += "***";
    copied = end;
    at = upper.find("PWD=", end);
  }
  result.append(text.substr(copied));
  return result;
}

Error MaskedError(const Error& error) {
  return Error(error.number(), error.source(), MaskPasswords(error.description()));
}

}  // namespace fdk
