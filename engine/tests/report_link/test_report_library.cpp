// A stand-in report library for the engine's report link: answers 1 when
// its first value is 42 and keeps the values it was given.
#include <cstdint>

extern "C" {

__attribute__((visibility("default"))) intptr_t gTestReportValues[5];

__attribute__((visibility("default"))) int32_t CreateReportOnRuntimeDS(intptr_t a, intptr_t b, intptr_t c, intptr_t d,
                                                                       intptr_t e) {
  gTestReportValues[0] = a;
  gTestReportValues[1] = b;
  gTestReportValues[2] = c;
  gTestReportValues[3] = d;
  gTestReportValues[4] = e;
  return a == 42 ? 1 : 0;
}
}
