#pragma once
// The one error type of the system: a VB-style error with a number, a
// source and a description, thrown as an exception.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace fdk {

class Error : public std::runtime_error {
 public:
  Error(int32_t number, std::string source, std::string description)
      : std::runtime_error(description),
        number_(number),
        source_(std::move(source)),
        description_(std::move(description)) {}

  int32_t number() const noexcept { return number_; }
  const std::string& source() const noexcept { return source_; }
  const std::string& description() const noexcept { return description_; }

 private:
  int32_t number_;
  std::string source_;
  std::string description_;
};

}  // namespace fdk
