#pragma once
// Test helpers: the real fixtures that scripts/test prepares.

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace fdtest {

// The value of an environment variable, or nothing when unset or empty.
std::optional<std::string> Env(const char* name);

// True when running under CI, where a missing fixture is a failure.
bool InCi();

// The shared read-only fixture folder (FD_SHARED_FIXTURES), or nothing.
std::optional<std::filesystem::path> SharedFixtures();

// A fresh folder for one test, removed with everything in it at the end.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Sets an environment variable for one scope and restores it afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Reads a whole file as bytes.
std::string ReadFile(const std::filesystem::path& path);
// Writes bytes to a file, replacing it.
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace fdtest

// Declares std::string VAR holding environment variable NAME. Without it the
// test skips, or fails under CI, where every fixture must be present.
#define FD_REQUIRE_ENV(VAR, NAME)                                              \
  std::string VAR;                                                             \
  if (auto fd_env_value_ = ::fdtest::Env(NAME)) {                              \
    VAR = *fd_env_value_;                                                      \
  } else if (::fdtest::InCi()) {                                               \
    FAIL() << NAME << " is not set: the fixture is missing";                   \
  } else {                                                                     \
    GTEST_SKIP() << NAME << " is not set; run the tests through scripts/test"; \
  }

// Declares std::filesystem::path VAR for RELATIVE inside the shared fixtures.
#define FD_REQUIRE_SHARED_FIXTURE(VAR, RELATIVE)                                                                 \
  std::filesystem::path VAR;                                                                                     \
  if (auto fd_root_ = ::fdtest::SharedFixtures(); fd_root_ && std::filesystem::exists(*fd_root_ / (RELATIVE))) { \
    VAR = *fd_root_ / (RELATIVE);                                                                                \
  } else if (::fdtest::InCi()) {                                                                                 \
    FAIL() << "shared fixture " << (RELATIVE) << " is missing";                                                  \
  } else {                                                                                                       \
    GTEST_SKIP() << "shared fixture " << (RELATIVE) << " is missing (FD_SHARED_FIXTURES)";                       \
  }
