#pragma once
// What another process sees of a SQLite file, and the locks this process
// holds on it: SQLite's locks are POSIX locks, listed in /proc/locks.

#include <filesystem>
#include <string>
#include <vector>

namespace fdtest {

// The POSIX locks this process holds on the file's inode (0 when it has none).
int OwnLocksOn(const std::filesystem::path& file);

struct ProcessResult {
  int exitCode = -1;   // -1 when it could not run or was killed
  std::string output;  // standard output and standard error together
};

// Runs a program with its arguments (no shell) and waits for it.
ProcessResult RunProcess(const std::vector<std::string>& argv);

// Runs a query on a SQLite file in a python3 process of its own, which opens
// the file, reads and closes it: its rows as "a|b" lines.
ProcessResult QueryInOtherProcess(const std::filesystem::path& file, const std::string& sql);

}  // namespace fdtest
