#include "job_runs.h"

#include "fdk/ferry.h"
#include "ferrydesk/foundation/common.h"
#include "ferrydesk/foundation/program.h"
#include "vb/error.h"

namespace ferrydesk::jobruns {

RunGuard::RunGuard() {
  bool& busy = TheProgram().FdkIsBusy;
  if (busy) return;
  busy = true;
  held_ = true;
}

RunGuard::~RunGuard() {
  if (held_) TheProgram().FdkIsBusy = false;
}

std::string RunDataService(const std::string& kind, const std::string& source, const std::string& target, int32_t bits,
                           const std::string& logFile, const std::shared_ptr<vb::Object>& box) {
  // Until the data-service runs are in the tree: the library call within its
  // log and progress box.
  fdk::IDbFerry& man = TheProgram().Man();
  const bool logged = !logFile.empty() && man.OpenLogFile(logFile);
  if (box) man.AttachProgressTextbox(vb::Variant(box));
  std::string failure;
  try {
    int32_t updated = 0, inserted = 0, deleted = 0;
    ReportProgress(kind + " from " + source + " to " + target);
    if (kind == "COMPARE_DATA") man.CompareData(source, target);
    if (kind == "TRANSFER_DATA") man.TransferData(source, target, bits, updated, inserted, deleted);
    if (kind == "RELOCATE_DATA") man.RelocateData(source, target, updated, inserted, deleted);
    if (kind == "DELETE_DATA") man.ClearData(source, target, bits);
  } catch (const fdk::Error& e) {
    failure = e.description();
  }
  if (logged) man.CloseLogFile();
  if (box) man.DetachProgressTextBox();
  return failure;
}

}  // namespace ferrydesk::jobruns
