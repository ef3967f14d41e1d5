/*
 * Counts this process's POSIX locks on a file and runs programs whose output and exit code are
 * collected. SQL is run in a separate process because POSIX locks never conflict within one
 * process, and closing any descriptor of the file there would drop them.
 */
#include "fdtest/outside_process.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace fdtest {

int OwnLocksOn(const std::filesystem::path& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return 0;
  // "1: POSIX  ADVISORY  READ 1234 08:01:5678 1073741824 1073741824"
  std::ifstream locks("/proc/locks");
  const std::string pid = std::to_string(::getpid());
  // The colon makes the match cover the whole inode number: 678 must not match a line ending in
  // :5678.
  const std::string inode = ":" + std::to_string(info.st_ino);
  int count = 0;
  for (std::string line; std::getline(locks, line);) {
    std::istringstream fields(line);
    std::string number, kind, advisory, mode, owner, where;
    fields >> number >> kind;
    // The arrow is an extra field; without this second read the later fields would shift by one.
    if (kind == "->") fields >> kind;  // a waiting lock
    fields >> advisory >> mode >> owner >> where;
    if (kind == "POSIX" && owner == pid && where.size() > inode.size() &&
        where.compare(where.size() - inode.size(), inode.size(), inode) == 0)
      ++count;
  }
  return count;
}

ProcessResult RunProcess(const std::vector<std::string>& argv) {
  ProcessResult result;
  int out[2];
  if (argv.empty() || ::pipe(out) != 0) return result;
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(out[1], 1);
    ::dup2(out[1], 2);
    ::close(out[0]);
    ::close(out[1]);
    std::vector<char*> args;
    // The pointers refer to argv's strings, which stay alive until execvp replaces the process.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::close(out[1]);
  char buffer[4096];
  // Reads to the end before waiting, since a child that fills the pipe would block while the
  // parent waits for it. The end comes only once all write ends are closed, the parent's own
  // included.
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) result.output.append(buffer, n);
  ::close(out[0]);
  int status = 0;
  // A child ended by a signal keeps -1, and a program that execvp cannot start shows as 127.
  if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

ProcessResult QueryInOtherProcess(const std::filesystem::path& file, const std::string& sql) {
  // File and SQL arrive as sys.argv[1] and [2], so they need no quoting. A NULL column prints as
  // an empty field.
  static const char* const kScript =
      "import sqlite3, sys\n"
      "c = sqlite3.connect(sys.argv[1], timeout=5)\n"
      "for row in c.execute(sys.argv[2]):\n"
      "    print('|'.join('' if v is None else str(v) for v in row))\n"
      "c.close()\n";
  return RunProcess({"python3", "-c", kScript, file.string(), sql});
}

}  // namespace fdtest
