/*
 * Passes the progress of a bulk transfer to registered callbacks, thinning out the row counts, and
 * forwards report calls to a library loaded at run time. The callback list and the notification
 * threshold share one process-wide state, which phase 1 resets for a new transfer. The report
 * library is loaded during static initialisation. A failed load raises nothing: it shows later as
 * a return code.
 */
#include "progress.h"

#include "counts.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace vorx {
namespace {

struct Progress {
  std::vector<VorxProgressCallback> callbacks;
  int64_t total = 0;
  int64_t step = 1;
  int64_t next = 0;
};

Progress& State() {
  static Progress progress;
  return progress;
}

// The report library, loaded with the engine from the engine's own folder
// (never through the search path).
class ReportLibrary {
 public:
  ReportLibrary() {
    std::string folder;
    // A non-empty environment setting wins; otherwise dladdr finds the binary that holds this very
    // function, and its folder is used.
    if (const char* dir = std::getenv("FERRYDESK_LIBDIR"); dir && *dir) {
      folder = dir;
    } else {
      Dl_info info{};
      if (dladdr(reinterpret_cast<void*>(&CallReportLibrary), &info) != 0 && info.dli_fname) {
        folder = std::filesystem::path(info.dli_fname).parent_path().string();
      }
    }
    if (folder.empty()) return;
    std::error_code ec;
    // An absolute path contains a slash, so dlopen takes it as it stands.
    std::filesystem::path path = std::filesystem::absolute(std::filesystem::path(folder) / VORX_REPORT_LIBRARY, ec);
    if (ec || !std::filesystem::is_regular_file(path, ec)) return;
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
      const char* error = dlerror();
      loadError_ = error ? error : "";
    }
  }
  ~ReportLibrary() {
    if (handle_) dlclose(handle_);
  }
  bool loaded() const { return handle_ != nullptr; }
  VorxReportEntry entry() {
    // Looked up on first use and then kept; a failed lookup is tried again at the next call.
    if (!entry_ && handle_) entry_ = reinterpret_cast<VorxReportEntry>(dlsym(handle_, VORX_REPORT_ENTRY));
    return entry_;
  }

 private:
  void* handle_ = nullptr;
  VorxReportEntry entry_ = nullptr;
  std::string loadError_;
};

ReportLibrary& Report() {
  static ReportLibrary library;
  return library;
}

// Loads the report library when the engine loads.
[[maybe_unused]] const bool kLoadedAtStart = (Report(), true);

}  // namespace

// Phases 1 and 3 reach the callbacks at once, phase 2 only from the threshold on. With a total of
// 1000 the step is 50: a count of 49 is dropped, 60 is passed on and moves the threshold to 110.
void NotifyProgress(int64_t count, int32_t phase) {
  Progress& p = State();
  switch (phase) {
    case 1:
      p.total = count;
      // At least 1, so that totals under 20 still give a usable step.
      p.step = std::max<int64_t>(count / 20, 1);
      p.next = p.step;
      break;
    case 2:
      if (count < p.next) return;
      p.next = count + p.step;
      break;
    default: break;
  }
  // A copy: a callback may unadvise itself.
  const std::vector<VorxProgressCallback> callbacks = p.callbacks;
  for (auto callback : callbacks) callback(SaturatedCount(count), phase);
}

bool ProgressAdvised() { return !State().callbacks.empty(); }

int32_t Advise(VorxProgressCallback callback) {
  if (!callback) return 0;
  auto& callbacks = State().callbacks;
  // The list holds 20; a 21st is refused rather than silently dropped.
  if (static_cast<int>(callbacks.size()) >= kCallbackSlots) return VORX_INVALID_HANDLE;
  callbacks.push_back(callback);
  return 0;
}

// Removes every entry of a callback that was advised more than once; an unknown one also returns
// 0.
int32_t Unadvise(VorxProgressCallback callback) {
  auto& callbacks = State().callbacks;
  callbacks.erase(std::remove(callbacks.begin(), callbacks.end(), callback), callbacks.end());
  return 0;
}

bool ReportLibraryLoaded() { return Report().loaded(); }

int32_t CallReportLibrary(intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e) {
  // The report call's own results, not engine error codes.
  constexpr int32_t kNotLoaded = -1, kNoEntry = -2, kReportFailed = -3;
  if (!Report().loaded()) return kNotLoaded;
  VorxReportEntry entry = Report().entry();
  if (!entry) return kNoEntry;
  // The library's entry signals success with 1, which becomes 0 here.
  return entry(a, b, c, d, e) == 1 ? 0 : kReportFailed;
}

}  // namespace vorx
