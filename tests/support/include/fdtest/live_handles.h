#pragma once
// Fails a test that leaves a connection or statement of the ODBC handle
// layer alive (unixODBC keeps every handle reachable, so a leak checker
// cannot see one). Environments are left out: a layer may keep one for
// the process. For executables that link fd_odbc.

#include <gtest/gtest.h>

#include <memory>

#include "odbc/handle.h"

namespace fdtest {

class LiveHandleCheck : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override {
    connections_ = odbc::LiveHandles(SQL_HANDLE_DBC);
    statements_ = odbc::LiveHandles(SQL_HANDLE_STMT);
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    EXPECT_EQ(odbc::LiveHandles(SQL_HANDLE_DBC), connections_) << "ODBC connections left alive by the test";
    EXPECT_EQ(odbc::LiveHandles(SQL_HANDLE_STMT), statements_) << "ODBC statements left alive by the test";
  }

 private:
  int64_t connections_ = 0;
  int64_t statements_ = 0;
};

// Installs the check for every test of the executable; call once, from a
// namespace-scope initializer.
inline bool CheckLiveHandlesAfterEachTest() {
  // The listener list takes ownership.
  ::testing::UnitTest::GetInstance()->listeners().Append(std::make_unique<LiveHandleCheck>().release());
  return true;
}

}  // namespace fdtest
