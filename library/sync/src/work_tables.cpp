// The work tables: names, masks, creation with binary text, counts, the lock.

#include "fdk/sync/work_tables.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

#include "ado/connection.h"
#include "ado/recordset.h"
#include "ado/types.h"
#include "fdk/foundation/cleanup_guard.h"
#include "fdk/foundation/errors.h"
#include "fdk/sync/sql_template.h"
#include "fdk/sync/sync_host.h"
#include "vb/text.h"

namespace fdk {

namespace {

struct BitTable {
  int32_t bit;
  std::string_view name;
  bool source;
  bool keyOnly;
  std::string_view layout;
};

constexpr std::array<BitTable, 11> kBitTables = {{
    {workmask::kSourceExtraAll, "SourceExtraAll", true, false, "SELECT {SALL} FROM {SOURCE} WHERE 1=2"},
    {workmask::kSourceExtraKey, "SourceExtraKey", true, true, "SELECT {SKEY} FROM {SOURCE} WHERE 1=2"},
    {workmask::kTargetExtraKey, "TargetExtraKey", false, true, "SELECT {TKEY} FROM {TARGET} WHERE 1=2"},
    {workmask::kSourceUnlikeAll, "SourceUnlikeAll", true, false, "SELECT {SALL} FROM {SOURCE} WHERE 1=2"},
    {workmask::kTargetUnlikeAll, "TargetUnlikeAll", false, false, "SELECT {TALL} FROM {TARGET} WHERE 1=2"},
    {workmask::kTargetUnlikeKey, "TargetUnlikeKey", false, true, "SELECT {TKEY} FROM {TARGET} WHERE 1=2"},
    {workmask::kSourceLikeKey, "SourceLikeKey", true, true, "SELECT {SKEY} FROM {SOURCE} WHERE 1=2"},
    {workmask::kTargetLikeKey, "TargetLikeKey", false, true, "SELECT {TKEY} FROM {TARGET} WHERE 1=2"},
    {workmask::kTargetCommonKey, "TargetCommonKey", false, true, "SELECT {TKEY} FROM {TARGET} WHERE 1=2"},
    {workmask::kSuccessSourceExtra, "SUCCESS_SEXTRA", true, true, "SELECT {SKEY} FROM {SOURCE} WHERE 1=2"},
    {workmask::kSuccessUnlike, "SUCCESS_UNLIKE", true, true, "SELECT {SKEY} FROM {SOURCE} WHERE 1=2"},
}};

const BitTable* FindBit(int32_t bit) {
  for (const BitTable& entry : kBitTables) {
    if (entry.bit == bit) return &entry;
  }
  return nullptr;
}

// The declared type of a column in the application database; text ones
// get the binary collation.
std::string DeclaredType(const ado::FieldInfo& field) {
  switch (field.type) {
    case ado::adSmallInt:
    case ado::adTinyInt: return "SMALLINT";
    case ado::adUnsignedTinyInt: return "TINYINT";
    case ado::adInteger:
    case ado::adUnsignedSmallInt: return "INTEGER";
    case ado::adUnsignedInt:
    case ado::adBigInt:
    case ado::adUnsignedBigInt: return "BIGINT";
    case ado::adSingle: return "FLOAT4";
    case ado::adDouble: return "DOUBLE";
    case ado::adCurrency: return "CURRENCY";
    case ado::adDate:
    case ado::adDBDate:
    case ado::adDBTime:
    case ado::adDBTimeStamp: return "DATETIME";
    case ado::adBoolean: return "BOOLEAN";
    case ado::adDecimal:
    case ado::adNumeric: {
      const int precision = field.precision ? field.precision : 18;
      return "NUMERIC(" + std::to_string(precision) + "," + std::to_string(field.numericScale) + ")";
    }
    case ado::adBinary:
    case ado::adVarBinary:
    case ado::adLongVarBinary: return "BLOB";
    case ado::adLongVarChar:
    case ado::adLongVarWChar: return "LONGTEXT COLLATE BINARY";
    case ado::adBSTR:
    case ado::adChar:
    case ado::adWChar:
    case ado::adVarChar:
    case ado::adVarWChar:
      if (field.attributes & ado::adFldLong) return "LONGTEXT COLLATE BINARY";
      // Ordinary text past VARCHAR's width (SQLite TEXT, PostgreSQL text)
      // stays ordinary: a long column would bar the engine's reads of it.
      if (field.definedSize > 0 && field.definedSize <= 65535) {
        return "VARCHAR(" + std::to_string(field.definedSize) + ") COLLATE BINARY";
      }
      return "TEXT COLLATE BINARY";
    default: return "VARCHAR(255) COLLATE BINARY";
  }
}

struct Hold {
  const void* owner = nullptr;
  int fd = -1;
  int depth = 0;
};

std::mutex& HoldsMutex() {
  static std::mutex mutex;
  return mutex;
}
std::map<std::string, Hold>& Holds() {
  static std::map<std::string, Hold> holds;
  return holds;
}

[[noreturn]] void RaiseInUse(const std::string& appDbPath) {
  RaiseLibError(liberr::kFreeText,
                "The work tables of " + appDbPath + " are in use by another data-service operation.");
}

}  // namespace

std::string_view WorkTableName(int32_t bit) {
  const BitTable* entry = FindBit(bit);
  return entry ? entry->name : std::string_view();
}

std::string WorkTableRef(std::string_view name) { return "[fdk_default_dbalias]." + std::string(name); }

const std::vector<std::string>& AllWorkTableNames() {
  static const std::vector<std::string> names = {
      "SourceExtraAll", "SourceExtraKey", "TargetExtraKey",  "SourceUnlikeAll", "TargetUnlikeAll", "TargetUnlikeKey",
      "SourceLikeKey",  "TargetLikeKey",  "TargetCommonKey", "SUCCESS_UNLIKE",  "SUCCESS_SEXTRA",  "KEY_REGION"};
  return names;
}

int32_t TaskTypeToMask(int32_t taskType) {
  int32_t mask = 0;
  if (HasBit(taskType, 1)) mask = workmask::kSourceExtraAll;
  if (HasBit(taskType, 2)) mask += workmask::kSourceUnlikeAll;
  if (HasBit(taskType, 4)) mask = workmask::kSourceExtraAll | workmask::kSourceUnlikeAll | workmask::kSourceLikeKey;
  if (HasBit(taskType, 8)) mask += workmask::kTargetExtraKey;
  if (HasBit(taskType, 16 | 32)) {
    mask += workmask::kTargetCommonKey;
  } else if (HasBit(taskType, 16)) {
    mask += workmask::kTargetLikeKey;
  } else if (HasBit(taskType, 32)) {
    mask += workmask::kTargetUnlikeKey;
  }
  if (HasBit(taskType, 64)) mask += workmask::kSourceExtraKey;
  if (HasBit(taskType, 128)) mask += workmask::kTargetExtraKey;
  if (HasBit(taskType, 256)) mask += workmask::kSourceUnlikeAll + workmask::kTargetUnlikeAll;
  return mask;
}

bool HasBit(int32_t value, int32_t bit) { return (value & bit) == bit; }

bool IsKeyOnlyTable(int32_t bit) {
  const BitTable* entry = FindBit(bit);
  return entry && entry->keyOnly;
}

bool IsSourceTable(int32_t bit) {
  const BitTable* entry = FindBit(bit);
  return entry && entry->source;
}

void CreateBinaryTable(ado::Connection& app, std::string_view name, const std::vector<ado::FieldInfo>& columns) {
  std::string ddl = "CREATE TABLE " + vb::QuoteIdentifier(name, "[") + " (";
  for (size_t i = 0; i < columns.size(); ++i) {
    const std::string column = columns[i].name.empty() ? std::string("   ") : columns[i].name;
    ddl += (i ? ", " : "") + vb::QuoteIdentifier(column, "[") + " " + DeclaredType(columns[i]);
  }
  ddl += ")";
  app.Execute(ddl, nullptr, ado::adExecuteNoRecords);
}

void CreateWorkTable(SyncHost& ferry, int32_t bit, const SpecPair& pair) {
  const BitTable* entry = FindBit(bit);
  if (!entry) return;
  RecordsetPtr layout = ferry.SQLRead(ExpandSqlTemplate(entry->layout, pair));
  const CleanupGuard closeLayout(CleanupWhen::OnFailure, [&] { SyncHost::CloseAndReleaseRecordset(layout); });
  const std::vector<ado::FieldInfo> fields = layout ? layout->FieldInfos() : std::vector<ado::FieldInfo>{};
  SyncHost::CloseAndReleaseRecordset(layout);
  CreateBinaryTable(*ferry.AppConnection(), entry->name, fields);
}

void DropWorkTables(SyncHost& ferry) {
  for (const std::string& name : AllWorkTableNames()) ferry.DropTable(WorkTableRef(name));
}

int32_t CountWorkTable(SyncHost& ferry, std::string_view name) {
  return vb::CLng(ferry.SQLReadOne("SELECT Count(*) from " + WorkTableRef(name)));
}

WorkTableCounts CountWorkTables(SyncHost& ferry, int32_t mask) {
  using namespace workmask;
  WorkTableCounts counts;
  if (HasBit(mask, kSourceExtraAll)) counts.sourceOnly = CountWorkTable(ferry, "SourceExtraAll");
  if (HasBit(mask, kSourceExtraKey)) counts.sourceOnly = CountWorkTable(ferry, "SourceExtraKey");
  if (HasBit(mask, kTargetExtraKey)) counts.targetOnly = CountWorkTable(ferry, "TargetExtraKey");
  for (const int32_t bit : {kSourceUnlikeAll, kTargetUnlikeAll, kTargetUnlikeKey}) {
    if (HasBit(mask, bit)) {
      counts.differing = CountWorkTable(ferry, WorkTableName(bit));
      break;
    }
  }
  for (const int32_t bit : {kSourceLikeKey, kTargetLikeKey}) {
    if (HasBit(mask, bit)) {
      counts.equal = CountWorkTable(ferry, WorkTableName(bit));
      break;
    }
  }
  if (HasBit(mask, kTargetCommonKey)) counts.common = CountWorkTable(ferry, "TargetCommonKey");
  return counts;
}

std::string WorkTableLockPath(const std::string& appDbPath) { return appDbPath + ".worktables.lock"; }

WorkTableLock::WorkTableLock(const SyncHost* owner, const std::string& appDbPath) : path_(appDbPath) {
  std::lock_guard<std::mutex> guard(HoldsMutex());
  auto found = Holds().find(path_);
  if (found != Holds().end()) {
    if (found->second.owner != owner) RaiseInUse(appDbPath);
    ++found->second.depth;
    return;
  }
  const std::string lockPath = WorkTableLockPath(appDbPath);
  const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    RaiseLibError(liberr::kFreeText, "The lock file " + lockPath + " cannot be opened: " + std::strerror(errno));
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    RaiseInUse(appDbPath);
  }
  Holds()[path_] = Hold{owner, fd, 1};
}

WorkTableLock::~WorkTableLock() {
  std::lock_guard<std::mutex> guard(HoldsMutex());
  auto found = Holds().find(path_);
  if (found == Holds().end()) return;
  if (--found->second.depth > 0) return;
  ::flock(found->second.fd, LOCK_UN);
  ::close(found->second.fd);
  Holds().erase(found);
}

}  // namespace fdk
