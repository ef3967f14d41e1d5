/*
 * Reads the test environment and supplies scratch folders, scoped variables and whole-file access.
 * InCi and SharedFixtures go through Env and so treat an empty variable as unset, while ScopedEnv
 * asks getenv itself and restores an empty value as empty.
 */
#include "fdtest/fixtures.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fdtest {

std::optional<std::string> Env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

bool InCi() {
  auto ci = Env("CI");
  return ci && *ci != "0" && *ci != "false";
}

std::optional<std::filesystem::path> SharedFixtures() {
  if (auto root = Env("FD_SHARED_FIXTURES")) return std::filesystem::path(*root);
  return std::nullopt;
}

ScratchDir::ScratchDir() {
  // mkdtemp overwrites the X characters in place, so it needs a writable string, which then holds
  // the real path.
  std::string pattern = (std::filesystem::temp_directory_path() / "fdtest.XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  // With an error_code remove_all reports failure there instead of throwing, which would end the
  // process in a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
  // Copied before setenv, which may invalidate the pointer from getenv.
  if (const char* current = std::getenv(name)) old_ = current;
  setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
  if (old_) setenv(name_, old_->c_str(), 1);
  else unsetenv(name_);
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace fdtest
