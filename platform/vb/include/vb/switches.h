#pragma once
// Speed paths an environment variable turns off ("0"), so that a benchmark
// or a test can compare them with the plain path.

#include <cstdlib>
#include <cstring>

namespace vb {

inline bool SwitchedOff(const char* variable) {
  const char* choice = std::getenv(variable);
  return choice && std::strcmp(choice, "0") == 0;
}

}  // namespace vb
