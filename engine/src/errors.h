#pragma once
// The engine's error records and the guard that every export runs inside.

#include <cstdint>
#include <new>
#include <string>

#include "vorx.h"

namespace vorx {

constexpr int kErrorCount = 1 - VORX_TOO_MANY_FILES;  // codes 0 .. -35

struct ExpError {
  int32_t code;
  char arg[40];
};

// Thrown inside the engine; caught at every export's boundary.
struct Failure {
  int32_t code;
};

// Sets the record's argument (an empty text keeps the previous one), cut to
// 39 bytes at a character boundary.
ExpError& SetErrorArgument(int32_t code, const std::string& text);

[[noreturn]] void Raise(int32_t code, const std::string& argument = {});

// The message of a code with "$" replaced by the record's argument; empty
// for codes outside 0..-35.
std::string ErrorMessage(int32_t code);

// Resets every record to its code and an empty argument.
void ResetErrorRecords();

template <typename Work>
int32_t Guard(Work&& work) noexcept {
  try {
    return work();
  } catch (const Failure& failure) {
    return failure.code;
  } catch (const std::bad_alloc&) {
    return VORX_OUT_OF_MEMORY;
  } catch (...) {
    return VORX_INTERNAL_ERROR;
  }
}

}  // namespace vorx
