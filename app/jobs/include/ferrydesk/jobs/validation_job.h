#pragma once
// The validation job without its window: the VALIDATION_JOB row with its
// rules, read whole or not at all, and stored in one transaction.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ado {
class Connection;
}
namespace fdk {
class IDbFerry;
}

namespace ferrydesk {

struct ValidationRule {
  std::string rule;
  std::string message;
};

struct ValidationJob {
  std::string jobName;
  std::string jobType;    // "VALIDATION" or "VALIDATION_UDF"
  std::string tableName;  // a stored NULL reads as empty
  std::string keyFields;
  std::vector<ValidationRule> rules;
};

inline constexpr const char* kValidationType = "VALIDATION";
inline constexpr const char* kValidationUdfType = "VALIDATION_UDF";

// The user's job of that name with its rules in RULE_NO order; none when
// the job has no row. Errors are raised; nothing is half read.
std::optional<ValidationJob> ReadValidationJob(fdk::IDbFerry& man, int64_t userId, const std::string& jobName);

// Stores the job on the repository connection in one transaction: a new
// row (loadedName empty), or the row of loadedName updated (its stored name
// kept); then the job's rules replaced by the given ones, numbered 1 to n.
// On an error everything is rolled back and the error raised again.
void StoreValidationJob(ado::Connection& repository, int64_t userId, const std::string& loadedName,
                        const ValidationJob& job);

}  // namespace ferrydesk
