#pragma once
// The job-name to "TRUE"/"FALSE" table that batch-job conditions read, and
// the condition evaluation over it.

#include <memory>
#include <string>

#include "vb/collection.h"

namespace ferrydesk {

// Where a condition's script errors go: the run-log line and the box text.
class ScriptReporter {
 public:
  virtual ~ScriptReporter() = default;
  virtual void Report(const std::string& runLogLine, const std::string& boxText) = 0;
};

class JobStatus {
 public:
  // The entry of a job name (case-blind); a missing name raises 5.
  std::string Status(const std::string& jobName) const;
  // Stores the value, replacing an entry of that name.
  void SetStatus(const std::string& jobName, const std::string& value);
  // A new entry; a name already present raises 457.
  void add(const std::string& value, const std::string& jobName);
  bool Exists(const std::string& jobName) const;
  int32_t Count() const;
  // True when the condition reduces to exactly "TRUE"; its script errors go
  // to the reporter, and a run failure is raised.
  bool ConditionIsOk(const std::string& condition, ScriptReporter& reporter) const;

 private:
  vb::Collection& Entries() const;
  mutable std::unique_ptr<vb::Collection> entries_;  // made on first use
};

}  // namespace ferrydesk
