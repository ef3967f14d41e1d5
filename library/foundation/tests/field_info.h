#pragma once
// Test helper: a column description as a provider gives it.

#include <cstdint>
#include <string>
#include <utility>

#include "ado/types.h"

namespace fdk::test {

inline ado::FieldInfo Column(std::string name, int32_t type, int64_t size, uint8_t precision = 0, uint8_t scale = 0,
                             int32_t attributes = 0) {
  ado::FieldInfo info;
  info.name = std::move(name);
  info.type = type;
  info.definedSize = size;
  info.precision = precision;
  info.numericScale = scale;
  info.attributes = attributes;
  return info;
}

}  // namespace fdk::test
