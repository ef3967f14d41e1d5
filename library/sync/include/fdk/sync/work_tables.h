#pragma once
// The work tables of the data services: the difference sets of one
// operation, tables of the application database under fixed names, chosen
// by a bit mask. Their text columns compare in binary, as the merge does,
// so that the statements applying them match keys exactly.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ado/field.h"
#include "fdk/sync/table_specification.h"

namespace ado {
class Connection;
}

namespace fdk {

class SyncHost;

namespace workmask {
inline constexpr int32_t kSourceExtraAll = 1;
inline constexpr int32_t kSourceExtraKey = 2;
inline constexpr int32_t kTargetExtraKey = 4;
inline constexpr int32_t kSourceUnlikeAll = 8;
inline constexpr int32_t kTargetUnlikeAll = 16;
inline constexpr int32_t kTargetUnlikeKey = 32;
inline constexpr int32_t kSourceLikeKey = 64;
inline constexpr int32_t kTargetLikeKey = 128;
inline constexpr int32_t kTargetCommonKey = 256;
inline constexpr int32_t kSuccessSourceExtra = 512;
inline constexpr int32_t kSuccessUnlike = 1024;
}  // namespace workmask

inline constexpr std::string_view kKeyRegionTable = "KEY_REGION";

// The table of one mask bit (1 to 1024), empty for any other value.
std::string_view WorkTableName(int32_t bit);
// "[fdk_default_dbalias]." and the name.
std::string WorkTableRef(std::string_view name);
// Every work table, in the order they are dropped.
const std::vector<std::string>& AllWorkTableNames();

int32_t TaskTypeToMask(int32_t taskType);
// True when every bit of bit is set in value.
bool HasBit(int32_t value, int32_t bit);

// The columns of a set: every field of the side's layout, or its leading
// key fields (keys lead every read of the engine).
bool IsKeyOnlyTable(int32_t bit);
bool IsSourceTable(int32_t bit);

// Creates a table of the application database with the columns given, text
// columns compared in binary. The name is one of ours, never outside input.
void CreateBinaryTable(ado::Connection& app, std::string_view name, const std::vector<ado::FieldInfo>& columns);

// The empty work table of one bit with the layout of its side (its layout
// statement read with no row).
void CreateWorkTable(SyncHost& ferry, int32_t bit, const SpecPair& pair);

// Drops every work table that exists.
void DropWorkTables(SyncHost& ferry);

struct WorkTableCounts {
  int32_t sourceOnly = -1;
  int32_t targetOnly = -1;
  int32_t common = -1;
  int32_t equal = -1;
  int32_t differing = -1;
};
WorkTableCounts CountWorkTables(SyncHost& ferry, int32_t mask);
int32_t CountWorkTable(SyncHost& ferry, std::string_view name);

// The work tables have fixed names: one operation at a time may use them.
// The hold is an exclusive flock on a file beside the application database,
// taken without waiting, so it holds across processes and library objects
// and goes with a process that dies. A second hold by the same owner (a
// nested operation) shares the first. Refused: library error 65.
class WorkTableLock {
 public:
  WorkTableLock(const SyncHost* owner, const std::string& appDbPath);
  ~WorkTableLock();
  WorkTableLock(const WorkTableLock&) = delete;
  WorkTableLock& operator=(const WorkTableLock&) = delete;

 private:
  std::string path_;
};

// The lock file of an application database.
std::string WorkTableLockPath(const std::string& appDbPath);

}  // namespace fdk
