#include "fdk/foundation/cleanup_guard.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace fdk {
namespace {

// How often the clean-up ran when the scope ended normally and when an
// error left it, for each mode.
TEST(CleanupGuard, RunsOnEveryExitOrOnlyOnAFailure) {
  struct Case {
    CleanupWhen when;
    int afterSuccess;
    int afterFailure;
  };
  for (const Case& c : {Case{CleanupWhen::OnExit, 1, 1}, Case{CleanupWhen::OnFailure, 0, 1}}) {
    int runs = 0;
    {
      const CleanupGuard guard(c.when, [&] { ++runs; });
    }
    EXPECT_EQ(runs, c.afterSuccess);
    runs = 0;
    EXPECT_THROW(
        {
          const CleanupGuard guard(c.when, [&] { ++runs; });
          throw std::runtime_error("step failed");
        },
        std::runtime_error);
    EXPECT_EQ(runs, c.afterFailure);
  }
}

// A clean-up that fails leaves the caller the error that was on its way.
TEST(CleanupGuard, AFailingCleanUpDoesNotHideTheError) {
  std::string seen;
  try {
    const CleanupGuard guard(CleanupWhen::OnFailure, [] { throw std::logic_error("rollback failed"); });
    throw std::runtime_error("write failed");
  } catch (const std::exception& e) {
    seen = e.what();
  }
  EXPECT_EQ(seen, "write failed");
}

// A guard made while another error unwinds (inside a destructor) still
// tells its own scope's failure from that one.
TEST(CleanupGuard, CountsOnlyTheErrorsOfItsOwnScope) {
  int runs = 0;
  struct DuringUnwind {
    int& runs;
    ~DuringUnwind() {
      const CleanupGuard guard(CleanupWhen::OnFailure, [&] { ++runs; });
    }
  };
  EXPECT_THROW(
      {
        DuringUnwind unwinding{runs};
        throw std::runtime_error("outer");
      },
      std::runtime_error);
  EXPECT_EQ(runs, 0);
}

}  // namespace
}  // namespace fdk
