/*
 * Passes a run to the DataService call that matches the kind and returns the failure text. The
 * kind must be spelled exactly as below; one that matches no line starts nothing and leaves the
 * text empty.
 */
#include "job_runs.h"

#include "ferrydesk/jobs/data_service.h"

namespace ferrydesk::jobruns {

std::string RunDataService(const std::string& kind, const std::string& source, const std::string& target, int32_t bits,
                           const std::string& logFile, const std::shared_ptr<vb::Object>& box) {
  std::string failure;
  if (kind == "COMPARE_DATA") DataService::DoCompareData(source, target, failure, logFile, box);
  if (kind == "TRANSFER_DATA") DataService::DoTransferData(source, target, bits, failure, logFile, box);
  if (kind == "RELOCATE_DATA") DataService::DoRelocateData(source, target, failure, logFile, box);
  if (kind == "DELETE_DATA") DataService::DoDeleteData(source, target, bits, failure, logFile, box);
  return failure;
}

}  // namespace ferrydesk::jobruns
