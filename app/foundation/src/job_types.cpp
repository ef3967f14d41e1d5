/*
 * Keeps the table of eight job type codes and looks them up by position. The entries are empty
 * strings until InitJobTypeNames has run, so that call has to come first.
 */
#include "ferrydesk/foundation/job_types.h"

#include "vb/errors.h"

namespace ferrydesk {

namespace {
std::array<std::string, 8>& JobTypeTable() {
  static std::array<std::string, 8> table;
  return table;
}
}  // namespace

void InitJobTypeNames() {
  JobTypeTable() = {"COMPARE_DATA", "TRANSFER_DATA", "DELETE_DATA", "DELETE_LIKE_DATA",
                    "JOB_BATCH",    "RELOCATE_DATA", "VALIDATION",  "VALIDATION_UDF"};
}

const std::array<std::string, 8>& ActionCodes() { return JobTypeTable(); }

const std::string& ActionCode(int32_t position) {
  // Positions run from 0, COMPARE_DATA, to 7, VALIDATION_UDF; others raise the subscript error.
  if (position < 0 || position > 7) vb::Raise(vb::kErrSubscript);
  return JobTypeTable()[static_cast<size_t>(position)];
}

}  // namespace ferrydesk
