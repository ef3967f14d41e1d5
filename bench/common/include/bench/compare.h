#pragma once
// Our run against a peer doing the same work: alternating rounds, each run a
// child process of its own, the results of both sides checked against each
// other, and the figures printed as ratios (ours / the peer's time).

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bench {

// What a run hands back: the text of its result (row counts, sums), which
// must equal the peer's, and the seconds of its timed part (negative: the
// whole child).
struct Result {
  std::string text;
  double seconds = -1;
};
using Work = std::function<std::optional<Result>()>;

struct Outcome {
  bool ok = false;
  double seconds = 0;
  long peakKb = 0;
  std::string text;
};

// Runs work in a child process: its time, its own peak memory and its result.
inline Outcome InChild(const Work& work) {
  Outcome outcome;
  int channel[2];
  if (::pipe(channel) != 0) return outcome;
  std::fflush(stdout);
  std::fflush(stderr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    std::optional<Result> result;
    try {
      result = work();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "  failed: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "  failed\n");
    }
    std::string message;
    if (result) message = std::to_string(result->seconds) + "\n" + result->text;
    const char* at = message.data();
    for (size_t left = message.size(); left > 0;) {
      const ssize_t n = ::write(channel[1], at, left);
      if (n <= 0) break;
      at += n;
      left -= static_cast<size_t>(n);
    }
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(result ? 0 : 1);
  }
  ::close(channel[1]);
  std::string message;
  char buffer[4096];
  for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) message.append(buffer, static_cast<size_t>(n));
  ::close(channel[0]);
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  const double whole = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  outcome.peakKb = usage.ru_maxrss;
  outcome.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && !message.empty();
  if (outcome.ok) {
    const size_t line = message.find('\n');
    const double timed = std::atof(message.substr(0, line).c_str());
    outcome.seconds = timed >= 0 ? timed : whole;
    outcome.text = line == std::string::npos ? "" : message.substr(line + 1);
  }
  return outcome;
}

// Runs a program; its standard output, or nothing when it fails.
inline std::optional<std::string> Output(const std::vector<std::string>& argv) {
  int channel[2];
  if (::pipe(channel) != 0) return std::nullopt;
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::fflush(stdout);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(channel[1], 1);
    ::close(channel[0]);
    ::close(channel[1]);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::close(channel[1]);
  std::string out;
  char buffer[65536];
  for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
  ::close(channel[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}

inline bool Run(const std::vector<std::string>& argv) { return Output(argv).has_value(); }

// psql on the fixture server (FD_TEST_PG_PORT, FD_TEST_DB_USER and
// FD_TEST_DB_PASSWORD), unaligned and without headers, stopping at the first
// error; the commands run in order in one session.
inline std::optional<std::string> Psql(const std::vector<std::string>& commands) {
  const char* port = std::getenv("FD_TEST_PG_PORT");
  const char* user = std::getenv("FD_TEST_DB_USER");
  const char* password = std::getenv("FD_TEST_DB_PASSWORD");
  if (!user || !password) return std::nullopt;
  ::setenv("PGPASSWORD", password, 1);
  std::vector<std::string> argv{
      "psql", "-X", "-q", "-t",    "-A", "-v", "ON_ERROR_STOP=1", "-h", "127.0.0.1", "-p", port ? port : "5432",
      "-U",   user, "-d", "fdtest"};
  for (const std::string& command : commands) {
    argv.push_back("-c");
    argv.push_back(command);
  }
  return Output(argv);
}

// The lines of a program's output: a peer that prints its rows.
inline long Lines(const std::string& text) { return static_cast<long>(std::count(text.begin(), text.end(), '\n')); }

// Drops blanks and line ends at both ends of a peer's printed value.
inline std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The machine's load now, as uptime prints it: the figures are read with it.
inline std::string Load() {
  std::ifstream file("/proc/loadavg");
  double one = 0, five = 0, fifteen = 0;
  file >> one >> five >> fifteen;
  char text[96];
  std::snprintf(text, sizeof text, "load average %.2f, %.2f, %.2f", one, five, fifteen);
  return text;
}

// Pairs of our run and a peer's; remembers whether every pair ran and agreed.
class Comparison {
 public:
  explicit Comparison(int rounds) : rounds_(std::max(1, rounds)) {}

  static void Header() {
    std::printf("%-66s %17s %17s %6s %6s %6s %9s\n", "", "ours min/med s", "peer min/med s", "1 run", "min", "median",
                "peak MB");
  }

  // `reset` runs before every run of either side, outside its timing.
  // Answers our runs' largest peak memory in KiB (0 when a run failed).
  long Pair(const std::string& name, const Work& ours, const Work& peer, const std::function<void()>& reset = {}) {
    std::vector<Outcome> a, b;
    for (int round = 0; round < rounds_; ++round) {
      if (reset) reset();
      a.push_back(InChild(ours));
      if (reset) reset();
      b.push_back(InChild(peer));
    }
    std::string failure;
    for (int i = 0; i < rounds_ && failure.empty(); ++i) {
      if (!a[i].ok) failure = "our run failed";
      else if (!b[i].ok) failure = "the peer failed";
      else if (a[i].text != b[i].text)
        failure = "results differ: ours " + Trimmed(a[i].text) + ", the peer's " + Trimmed(b[i].text);
    }
    if (!failure.empty()) {
      std::printf("%-66s FAILED: %s\n", name.c_str(), failure.c_str());
      ok_ = false;
      return 0;
    }
    const auto [oursMin, oursMedian] = Spread(a);
    const auto [peerMin, peerMedian] = Spread(b);
    long oursPeak = 0, peerPeak = 0;
    for (int i = 0; i < rounds_; ++i) {
      oursPeak = std::max(oursPeak, a[i].peakKb);
      peerPeak = std::max(peerPeak, b[i].peakKb);
    }
    std::printf("%-66s %8.3f/%8.3f %8.3f/%8.3f %6.2f %6.2f %6.2f %4ld/%-4ld  (%s)\n", name.c_str(), oursMin, oursMedian,
                peerMin, peerMedian, a[0].seconds / b[0].seconds, oursMin / peerMin, oursMedian / peerMedian,
                oursPeak / 1024, peerPeak / 1024, Trimmed(a[0].text).c_str());
    std::fflush(stdout);
    return oursPeak;
  }

  // A run without a peer; it failing, or its result differing from the one
  // expected (when given), fails the benchmark.
  Outcome Alone(const std::string& name, const Work& work, const std::string& expected = {}) {
    Outcome outcome = InChild(work);
    if (!outcome.ok || (!expected.empty() && outcome.text != expected)) {
      std::printf("%-66s FAILED%s%s\n", name.c_str(), outcome.ok ? ": " : "", outcome.ok ? outcome.text.c_str() : "");
      ok_ = false;
    } else {
      std::printf("%-66s %8.3f s  peak %ld MB  (%s)\n", name.c_str(), outcome.seconds, outcome.peakKb / 1024,
                  Trimmed(outcome.text).c_str());
    }
    std::fflush(stdout);
    return outcome;
  }

  void Fail() { ok_ = false; }
  bool Ok() const { return ok_; }
  int rounds() const { return rounds_; }

 private:
  static std::pair<double, double> Spread(const std::vector<Outcome>& runs) {
    std::vector<double> seconds;
    for (const Outcome& o : runs) seconds.push_back(o.seconds);
    std::sort(seconds.begin(), seconds.end());
    return {seconds.front(), seconds[seconds.size() / 2]};
  }

  int rounds_;
  bool ok_ = true;
};

}  // namespace bench
