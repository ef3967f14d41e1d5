#include "ferrydesk/foundation/progress_and_trace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "fdk/facade/secrets.h"
#include "ferrydesk/foundation/program.h"
#include "registry/program_home.h"

namespace ferrydesk {

void ReportProgress(const std::string& text) {
  fdk::IDbFerry& man = TheProgram().Man();
  man.WriteLogFile(text, false);
  man.WriteProgressTextbox(text);
}

namespace {

struct TraceState {
  char flag = 0;  // 0 until the first trace call, then 'Y' or 'N'
  std::string proc;
  int fd = -1;
  ~TraceState() {
    if (fd >= 0) close(fd);
  }
};

TraceState& Trace() {
  static TraceState state;
  return state;
}

std::string TraceFolder() {
  const std::string& folder = TheProgram().AppFolder;
  if (folder.empty()) return fdk::ProgramHomeFromEnvironment();
  return folder.back() == '/' ? folder : folder + "/";
}

}  // namespace

void InitTraceFlag() {
  TraceState& trace = Trace();
  if (trace.flag) return;
  const char* value = std::getenv("FdkDebugTrace");
  trace.flag = value && *value ? 'Y' : 'N';
}

void TraceProcName(const std::string& procName) {
  InitTraceFlag();
  if (Trace().flag != 'N') Trace().proc = procName;
}

void TraceLine(const std::string& text) {
  InitTraceFlag();
  TraceState& trace = Trace();
  if (trace.flag == 'N') return;
  if (trace.fd < 0) {
    const std::string path = TraceFolder() + "FdkDebug.txt";
    trace.fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (trace.fd < 0) {
      trace.flag = 'N';
      return;
    }
    // A file left by an earlier run with wider rights becomes private too.
    fchmod(trace.fd, 0600);
  }
  const std::string line = fdk::MaskPasswords("In " + trace.proc + ", " + text) + "\r\n";
  size_t done = 0;
  while (done < line.size()) {
    ssize_t n = write(trace.fd, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close(trace.fd);
      trace.fd = -1;
      trace.flag = 'N';
      return;
    }
    done += static_cast<size_t>(n);
  }
}

void CloseTraceFile() {
  TraceState& trace = Trace();
  if (trace.flag == 'Y' && trace.fd >= 0) {
    close(trace.fd);
    trace.fd = -1;
  }
}

}  // namespace ferrydesk
