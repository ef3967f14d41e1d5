#pragma once
// Errors of the application-database engine: fdk::Error with source "appdb".

#include <string>

#include "vb/error.h"

namespace appdb {

// Jet's "Syntax error ..." family and our own refusals share one number.
constexpr int32_t kTranslateError = 3000;
constexpr int32_t kEngineError = 3001;

inline fdk::Error Fail(const std::string& description, int32_t number = kTranslateError) {
  return fdk::Error(number, "appdb", description);
}

}  // namespace appdb
