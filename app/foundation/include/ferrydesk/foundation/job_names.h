#pragma once
// The repository checks every job dialog makes before it stores a job.

#include <cstdint>
#include <optional>
#include <string>

namespace ferrydesk {

// The user id as the number a statement takes; none for an empty text or
// anything but decimal digits (a user id never enters SQL as text).
std::optional<int64_t> UserIdNumber(const std::string& userId);
// The same number as the decimal text a statement takes.
std::optional<std::string> UserIdText(const std::string& userId);

// True when a user is logged on and has no job of that name, of any kind
// (the names compare without letter case). Any kind but "JOB" answers
// false. Library errors are raised.
bool JobNameIsNew(const std::string& jobName, const std::string& kind = "JOB");

}  // namespace ferrydesk
