#pragma once
// The data-service job without its window: splitting a table
// specification, gathering the job's fields, the ACTION_CODE bits, the run
// texts, and the DATA_TRANS_JOB row.

#include <cstdint>
#include <optional>
#include <string>

namespace fdk {
class IDbFerry;
}

namespace ferrydesk {

// What the job page's boxes hold, as typed.
struct DataTransEntry {
  std::string jobName;
  std::string kind;
  std::string sourceSpec;  // TxtStable
  std::string sourceFilter;
  bool queryChecked = false;
  std::string query;       // TextQuery
  std::string targetSpec;  // TxtDtable
  std::string targetFilter;
  std::string description;
  bool extraChecked = false;
  bool unlikeChecked = false;
  bool likeChecked = false;
};

// One DATA_TRANS_JOB row.
struct DataTransJob {
  std::string jobName;
  std::string jobType;
  std::optional<int32_t> actionCode;  // none: stored NULL
  std::string sourceTable;
  std::string sourceFields;
  std::string sourceFilter;
  std::string targetTable;
  std::string targetFields;
  std::string targetFilter;
  std::string description;
};

inline constexpr const char* kSourceByQuery = "SOURCE_BY_QUERY";

// The kinds the dialog offers, in list order.
inline constexpr const char* kDataServiceKinds[] = {"COMPARE_DATA", "TRANSFER_DATA", "RELOCATE_DATA", "DELETE_DATA"};

// "table(columns)" split into its trimmed parts. The message, empty on
// success, names the first fault.
std::string ParseTableSpec(const std::string& text, std::string& table, std::string& columns);

// The row the entry makes; the message, empty on success, names the first
// missing item.
std::string GatherJobFields(const DataTransEntry& entry, DataTransJob& job);

// The check boxes that carry bits for a kind and what they carry.
struct ActionBoxes {
  int32_t extra = 0;
  int32_t unlike = 0;
  int32_t like = 0;
};
ActionBoxes ActionBitsOf(const std::string& kind);
// The bits of the checked boxes for the trimmed kind (0 for a kind
// without boxes).
int32_t GetActionCode(const std::string& kind, bool extra, bool unlike, bool like);
// The boxes' states a stored code gives; none for a kind without boxes
// (they are left alone).
struct ActionChecks {
  bool extra = false;
  bool unlike = false;
  bool like = false;
};
std::optional<ActionChecks> ActionChecksOf(const std::string& kind, int32_t code);

// The source and target texts a run takes. `message` is "Source not
// defined" or "Target table not defined" when one is empty, else empty.
struct RunTexts {
  std::string source;
  std::string target;
  std::string message;
};
RunTexts BuildSourceTarget(const DataTransEntry& entry);

// The row statements; user ids enter as numbers, texts as literals.
std::string InsertDataTransJobSql(int64_t userId, const DataTransJob& job);
std::string UpdateDataTransJobSql(int64_t userId, const DataTransJob& job);
std::string SelectDataTransJobSql(int64_t userId, const std::string& jobName);

// The user's row of that name, none when there is none. Errors are raised.
std::optional<DataTransJob> ReadDataTransJob(fdk::IDbFerry& man, int64_t userId, const std::string& jobName);

// The text TxtStable or TxtDtable shows for a stored table and its fields.
inline std::string SpecText(const std::string& table, const std::string& fields) { return table + "(" + fields + ")"; }

}  // namespace ferrydesk
