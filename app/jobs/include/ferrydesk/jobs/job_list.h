#pragma once
// The user's saved jobs as the job pickers list them: names in the order
// the repository gives them, each with the table that holds it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fdk {
class IDbFerry;
}

namespace ferrydesk {

// True for the four tables that hold jobs, matched exactly.
bool IsJobTable(const std::string& table);

class JobList {
 public:
  struct Entry {
    std::string name;
    std::string table;
  };

  // The list statement; a non-empty condition is a comparison on JOB_TYPE
  // that the caller writes (a constant of the program, never typed text).
  static std::string ListSql(int64_t userId, const std::string& typeCondition = {});
  // Reads the user's jobs; errors are raised.
  void Load(fdk::IDbFerry& man, int64_t userId, const std::string& typeCondition = {});

  const std::vector<Entry>& Entries() const { return entries_; }
  bool Empty() const { return entries_.empty(); }
  // The table of a listed name (letter case aside); none when not listed.
  std::optional<std::string> TableOf(const std::string& name) const;
  void Remove(const std::string& name);

 private:
  std::vector<Entry> entries_;
};

// "DELETE * FROM [fdk_default_dbalias].<table> WHERE USER_ID=u AND
// JOB_NAME='name'"; raises 5 for a table that holds no jobs.
std::string DeleteJobSql(const std::string& table, int64_t userId, const std::string& jobName);
// "SELECT * FROM <table> WHERE USER_ID=u AND JOB_NAME='name'"; raises 5 for
// a table that holds no jobs.
std::string JobItemSql(const std::string& table, int64_t userId, const std::string& jobName);

}  // namespace ferrydesk
