#pragma once
// What a call raises, for tests that expect a numbered error. Header-only:
// fdk::Error is itself a header of platform/vb, which every user links.

#include <cstdint>
#include <functional>
#include <string>

#include "vb/error.h"

namespace fdtest {

// The error `call` raises; number 0 and empty texts when it returns.
// Exceptions other than fdk::Error pass through and fail the test.
inline fdk::Error ErrorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const fdk::Error& error) {
    return error;
  }
  return fdk::Error(0, "", "");
}

// The number of the error `call` raises, 0 when it returns; `description`,
// when given, receives the error's text.
inline int32_t ErrorNumberOf(const std::function<void()>& call, std::string* description = nullptr) {
  fdk::Error error = ErrorOf(call);
  if (description) *description = error.description();
  return error.number();
}

}  // namespace fdtest
