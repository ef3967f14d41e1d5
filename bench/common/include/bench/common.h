#pragma once
// Small helpers shared by the benchmark tools.

#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

namespace bench {

// An environment variable, or nothing when unset or empty.
inline std::optional<std::string> Env(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  return std::string(value);
}

// Runs SQL on a SQLite handle; says on stderr what failed.
inline bool Sql(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s: %s\n", sql.substr(0, 80).c_str(), error ? error : "");
    sqlite3_free(error);
    return false;
  }
  return true;
}

// A fresh private folder (mode 0700, unique name) for one run's files.
inline std::filesystem::path MakeWorkFolder(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a work folder " + pattern);
  return pattern;
}

// Resident memory now, in MB (0 where /proc says nothing).
inline double RssMb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  return 0;
}

}  // namespace bench
