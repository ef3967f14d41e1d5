#pragma once
// The main window's runs of stored jobs that are no script: a data-service
// job, a validation job and a copy job, each read from the repository by
// name and run into the log the task runner has open. Each tells the runner
// how it ended; none raises or shows a box of its own.

#include <string>

#include "ferrydesk/jobs/process_batch.h"

namespace ferrydesk {

class StoredJobRuns : public StoredJobs {
 public:
  JobOutcome TestRunDataTransJob(const std::string& jobName) override;
  JobOutcome TestRunValidationJob(const std::string& jobName) override;
  JobOutcome TestRunCopyDbJob(const std::string& jobName) override;

  // The source or target text of a stored data-service job: the table, its
  // column list in brackets and, when the filter has more than blanks,
  // " ON " and the trimmed filter. A source table "SOURCE_BY_QUERY" is the
  // query in `fields` alone.
  static std::string SourceText(const vb::Variant& table, const vb::Variant& fields, const vb::Variant& filter);
  static std::string TargetText(const vb::Variant& table, const vb::Variant& fields, const vb::Variant& filter);
};

}  // namespace ferrydesk
