// TransferData, RelocateData, CompareData and ClearData on the difference sets.

#include "fdk/sync/data_services.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "ado/connection.h"
#include "ado/recordset.h"
#include "drivermap/drivermap.h"
#include "fdk/foundation/cleanup_guard.h"
#include "fdk/foundation/db_alias.h"
#include "fdk/foundation/errors.h"
#include "fdk/foundation/program_folder.h"
#include "fdk/sync/comparison_strategy.h"
#include "fdk/sync/key_match.h"
#include "fdk/sync/merge_comparison.h"
#include "fdk/sync/row_by_row_update.h"
#include "fdk/sync/row_source.h"
#include "fdk/sync/specification_pair.h"
#include "fdk/sync/sql_template.h"
#include "fdk/sync/sync_host.h"
#include "fdk/sync/temp_table.h"
#include "fdk/sync/work_tables.h"
#include "vb/collection.h"
#include "vb/text.h"

namespace fdk {

namespace {

constexpr const char* kUpdatedFile = "UPDATED_REC.XML";
constexpr const char* kInsertedFile = "INSERTED_REC.XML";

// The templates of the data services, each written once: the operations
// expand them and the self-test tries every one.
constexpr const char* kEngineUpdate = "UPDATE {TARGET2} SET {TNOKEY=?,} WHERE {TKEY=?&}";
constexpr const char* kEngineUpdateRead = "SELECT {s.SNOKEY}, {s.SKEY} FROM {SourceUnlikeAll} s ";
constexpr const char* kEngineInsert = "INSERT INTO {TARGET2}({TALL}) VALUES({?TALL})";
constexpr const char* kEngineInsertRead = "SELECT {s.SALL} FROM {SourceExtraAll} s ";
constexpr const char* kRelocateDelete =
    "DELETE FROM {SOURCE} s WHERE EXISTS(SELECT t.* FROM {SourceLikeKey} t WHERE {t.SKEY=s.SKEY})";
constexpr const char* kRelocateInserted = " OR EXISTS(SELECT t.* FROM {SUCCESS_SEXTRA} t WHERE {t.SKEY=s.SKEY})";
constexpr const char* kRelocateUpdated = " OR EXISTS(SELECT t.* FROM {SUCCESS_UNLIKE} t WHERE {t.SKEY=s.SKEY})";
constexpr const char* kSourceKeys = "SELECT {SKEY} FROM {$}";
constexpr const char* kRelocatedSets[] = {"SUCCESS_SEXTRA", "SUCCESS_UNLIKE", "SourceLikeKey"};
constexpr const char* kEngineSourceDelete = "DELETE FROM {SOURCE2} WHERE {SKEY=?&}";
// The work table stands left of each key equality: its binary collation,
// not a case-blind one of the target column, decides which rows match.
constexpr const char* kSetUpdate =
    "UPDATE {TARGET} t, {SourceUnlikeAll} s SET {t.TNOKEY=s.SNOKEY,} WHERE {s.SKEY=t.TKEY}";
constexpr const char* kRowUpdate = "UPDATE {TARGET2} SET {TNOKEY=?,} WHERE ";
constexpr const char* kSetInsert = "INSERT INTO {TARGET}({TALL}) SELECT {s.SALL} FROM {SourceExtraAll} s";
constexpr const char* kSourceOnlyKeys = "SELECT {SKEY} FROM {SourceExtraKey}";
constexpr const char* kTargetOnlyKeys = "SELECT {TKEY} FROM {TargetExtraKey}";
constexpr const char* kSourceDiffering = "SELECT {SALL} FROM {SourceUnlikeAll}";
constexpr const char* kTargetDiffering = "SELECT {TALL} FROM {TargetUnlikeAll}";
constexpr const char* kClearDelete = "DELETE FROM {TARGET} t WHERE ";
constexpr const char* kClearCondition = "EXISTS(SELECT s.* FROM {$} s WHERE {s.TKEY=t.TKEY})";
constexpr const char* kClearKeys = "SELECT {TKEY} FROM {$}";
constexpr const char* kEngineTargetDelete = "DELETE FROM {TARGET2} WHERE {TKEY=?&}";
constexpr const char* kClearedSets[] = {"TargetExtraKey", "TargetCommonKey", "TargetLikeKey", "TargetUnlikeKey"};

// The template with its set's name in place of "$".
std::string ForSet(const char* sqlTemplate, const std::string& set) {
  std::string text = sqlTemplate;
  text.replace(text.find('$'), 1, set);
  return text;
}

int32_t ClearRowsNoted(SyncHost& ferry, std::string source, std::string target, int32_t& taskType, bool noteNullKeys);

std::string UnionOf(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& part : parts) out += (out.empty() ? "" : "\r\nUNION\r\n") + part;
  return out;
}

[[noreturn]] void Refuse(const std::string& text) { RaiseLibError(liberr::kFreeText, text); }

std::string Expand(std::string_view sqlTemplate, const SpecPair& pair) { return ExpandSqlTemplate(sqlTemplate, pair); }

// The template expanded with text in place of its token (a key condition
// or the values feeding one, which the template's tokens cannot write).
std::string ExpandWith(std::string_view sqlTemplate, std::string_view token, const std::string& text,
                       const SpecPair& pair) {
  const size_t at = sqlTemplate.find(token);
  return Expand(sqlTemplate.substr(0, at), pair) + text + Expand(sqlTemplate.substr(at + token.size()), pair);
}

std::string NullKeyNote(int32_t rows, const std::string& table) {
  return std::to_string(rows) + (rows == 1 ? " row" : " rows") + " with a NULL key in " + table +
         (rows == 1 ? " was" : " were") + " left alone.";
}

// Rows neither compared nor written: their key holds a Null.
void ReportNullKeys(SyncHost& ferry, const SpecPair& pair, const NullKeyRows& rows) {
  for (const auto& [count, table] : {std::pair{rows.source, &pair.sourceShown}, {rows.target, &pair.targetShown}}) {
    if (count > 0) ferry.ReportLine(NullKeyNote(count, *table));
  }
}

// The TEMP_ table of a query source goes when the operation ends.
void DropTempTable(SyncHost& ferry, const SpecPair& pair) {
  if (pair.tempTable.empty()) return;
  ferry.AppConnection()->Execute("drop table " + pair.tempTable, nullptr, ado::adExecuteNoRecords);
}

// The engine's record files of a relocation live in a folder of their own
// (mode 0700), gone with its files on every path: a file of an earlier run
// can never stand for this run's confirmation.
class OkFolder {
 public:
  OkFolder() {
    const char* tmp = std::getenv("TMPDIR");
    const std::string base = tmp && *tmp ? tmp : "/tmp";
    std::string pattern = base + "/fdk-ok-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data())) {
      Refuse("No private folder for the engine's record files can be made in " + base + ": " + std::strerror(errno));
    }
    path_ = buffer.data();
  }
  ~OkFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  OkFolder(const OkFolder&) = delete;
  OkFolder& operator=(const OkFolder&) = delete;
  std::string File(const char* name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A source whose rows cannot be deleted: the file kinds reached through the
// application database, and Jet files (read through their reader only).
bool CannotDeleteRows(SyncHost& ferry, const SpecPair& pair) {
  if (pair.sourceChannel == kChannelThroughJet) return true;
  if (pair.sourceChannel != kChannelIsJet) return false;
  std::shared_ptr<DbAlias> alias = ferry.FindAlias(pair.sourceAlias);
  if (!alias->DSN().empty() || alias.get() == ferry.DefaultDbAlias().get()) return false;
  return !drivermap::IsSqliteFile(alias->FileDbPath());
}

std::string KeyNames(const SpecPair& pair) { return Expand("{SKEY}", pair); }

void ReportCount(SyncHost& ferry, int32_t count, const std::string& what) {
  ferry.ReportLine(std::to_string(count) + what);
}

std::string SharedKeyNote(const std::string& key, int64_t rows, const std::string& table, const char* done) {
  return "The key " + key + " matched " + std::to_string(rows) + " rows of " + table + "; all of them were " + done +
         ".";
}

// The keys a per-key write finds more than once, and how the log names them.
struct PerKeyWrite {
  std::vector<SharedKey> shared;
  std::string table;
  const char* done = "";
};

// One bulk transfer of a set into a table reached through the engine, with
// its log head; written holds the rows written, also when it fails part-way
// (the rows committed before the failure). The engine counts one row per
// key: the further rows of shared keys come back, named in the log, when
// no key was refused (a refused key changed none of its rows).
int32_t EngineWrite(SyncHost& ferry, const std::string& write, const std::string& read, const std::string& alias,
                    const char* logHead, int32_t& written, const PerKeyWrite* perKey = nullptr) {
  ferry.SetLogHead(logHead);
  written = 0;
  int32_t rejected = 0;
  {
    const CleanupGuard onFailure(CleanupWhen::OnFailure, [&] {
      ferry.SetLogHead("");
      if (written > 0) ferry.ReportLine(std::to_string(written) + " rows were written before the failure.");
    });
    ferry.FastTransferCounted(write, read, alias, written, rejected);
  }
  ferry.SetLogHead("");
  int32_t further = 0;
  if (!perKey) return further;
  for (const SharedKey& key : perKey->shared) {
    if (rejected > 0) {
      // Which keys were refused the engine does not say: none is counted.
      ferry.ReportLine("The key " + key.shown + " matched " + std::to_string(key.rows) + " rows of " + perKey->table +
                       "; they were all " + perKey->done + " or, if the key was refused, none of them.");
      continue;
    }
    ferry.ReportLine(SharedKeyNote(key.shown, key.rows, perKey->table, perKey->done));
    further += static_cast<int32_t>(key.rows - 1);
  }
  return further;
}

// One engine step of a relocation: the transfer with its ok-record file.
int32_t RecordedEngineWrite(SyncHost& ferry, const std::string& write, const std::string& read, const SpecPair& pair,
                            const std::string& okFile, const char* logHead, int32_t& written,
                            const PerKeyWrite* perKey) {
  if (!ferry.OpenOkRecordFile(okFile, KeyNames(pair))) {
    RaiseLibError(liberr::kEngine, "The engine cannot open its record file " + okFile + ".");
  }
  int32_t further = 0;
  {
    const CleanupGuard closeRecordFile(CleanupWhen::OnFailure, [&] { ferry.CloseOkRecordFile(); });
    further = EngineWrite(ferry, write, read, pair.targetAlias, logHead, written, perKey);
  }
  if (!ferry.CloseOkRecordFile()) {
    RaiseLibError(liberr::kEngine, "The engine cannot close its record file " + okFile + ".");
  }
  return further;
}

// The keys the engine confirmed, into a work table whose text compares in
// binary; the file must hold exactly the rows written.
void SaveConfirmedKeys(SyncHost& ferry, const std::string& okFile, int32_t written, const std::string& table,
                       const SpecPair& pair) {
  auto keys = ado::Recordset::Create();
  keys->Open(vb::Variant(okFile), nullptr, ado::adOpenUnspecified, ado::adLockUnspecified, ado::adCmdFile);
  const int32_t held = keys->RecordCount();
  if (held != written) {
    keys->Close();
    Refuse("The engine's record of the rows written to " + pair.targetShown + " holds " + std::to_string(held) +
           " keys; " + std::to_string(written) + " rows were written. Nothing is deleted from " + pair.sourceShown +
           ".");
  }
  std::shared_ptr<ado::Connection> app = ferry.AppConnection();
  app->BeginTrans();
  {
    const CleanupGuard rollback(CleanupWhen::OnFailure, [&] { app->RollbackTrans(); });
    TempTable saved;
    saved.Initialize(app, keys->FieldInfos(), table);
    if (held > 0) keys->MoveFirst();
    RecordsetRows rows(keys);
    std::vector<vb::Variant> row;
    while (rows.Next(row)) saved.CopyOneRow(row);
    saved.Dump();
    app->CommitTrans();
    WaitForRowCount(ferry, table, saved.rowCount());
  }
  keys->Close();
}

struct Steps {
  bool updateRan = false;
  bool insertRan = false;
};

// A set-based delete kept to the compared rows: the side's filter, when it
// has one, comes first (a key shared with a row outside it takes only the
// compared row).
std::string WithinFilter(const std::string& conditions, const std::string& filter, const char* filterToken) {
  return filter.empty() ? conditions : std::string(filterToken) + "(" + conditions + ")";
}

// A per-key delete through the engine of the keys in the sets (work tables
// of that side's key columns). A key the side holds more than once (a row
// outside the compared ones has it too) would take rows never compared:
// it leaves the sets, its rows stay, and the log names it.
void EngineKeyDelete(SyncHost& ferry, const SpecPair& pair, bool source, const std::vector<std::string>& sets,
                     int32_t& deleted) {
  const KeyMatch match = KeyMatchOf(ferry, pair, source);
  const std::vector<std::string>& columns = source ? pair.sourceColumns : pair.targetColumns;
  const std::string& table = source ? pair.sourceShown : pair.targetShown;
  const char* keysOf = source ? kSourceKeys : kClearKeys;
  const char* keyToken = source ? "{SKEY}" : "{TKEY}";
  std::vector<std::string> plain;
  std::vector<std::string> twice;
  for (const std::string& set : sets) {
    plain.push_back(Expand(ForSet(keysOf, set), pair));
    twice.push_back(ExpandWith(ForSet(keysOf, set), keyToken, match.Values("", columns, pair.keyFlags), pair));
  }
  for (const SharedKey& key : SharedKeys(ferry, pair, source, match, UnionOf(plain))) {
    std::string condition;
    size_t at = 0;
    for (size_t i = 0; i < columns.size() && i < pair.keyFlags.size(); ++i) {
      if (!pair.keyFlags[i]) continue;
      condition +=
          (condition.empty() ? "" : " AND ") + columns[i] + " = " + SqlValueText(key.values[at++], SqlDialect::Sqlite);
    }
    for (const std::string& set : sets) {
      ferry.AppConnection()->Execute("DELETE FROM " + set + " WHERE " + condition, nullptr, ado::adExecuteNoRecords);
    }
    ferry.ReportLine("The key " + key.shown + " matched " + std::to_string(key.rows) + " rows of " + table +
                     ", not all of them compared; none of them was deleted.");
  }
  ferry.ReportLine("Delete from " + table);
  EngineWrite(ferry,
              ExpandWith(source ? kEngineSourceDelete : kEngineTargetDelete, source ? "{SKEY=?&}" : "{TKEY=?&}",
                         match.Condition(columns, pair.keyFlags), pair),
              UnionOf(twice), source ? pair.sourceAlias : pair.targetAlias, "***Delete Failure: ", deleted);
}

void EnginePath(SyncHost& ferry, const SpecPair& pair, int32_t taskType, const WorkTableCounts& counts,
                int32_t& rowsUpdated, int32_t& rowsInserted, int32_t& rowsDeleted) {
  const bool relocation = taskType == 4;
  std::unique_ptr<OkFolder> okFolder;
  if (relocation) okFolder = std::make_unique<OkFolder>();
  Steps steps;
  // The further rows of keys the target holds more than once, updated too.
  int32_t furtherUpdated = 0;
  // One step: a bulk transfer of one set, with its record file on a relocation.
  auto step = [&](const std::string& write, const std::string& read, const char* file, const char* head, int32_t& rows,
                  const PerKeyWrite* perKey) {
    return relocation ? RecordedEngineWrite(ferry, write, read, pair, okFolder->File(file), head, rows, perKey)
                      : EngineWrite(ferry, write, read, pair.targetAlias, head, rows, perKey);
  };
  if (relocation || HasBit(taskType, 2)) {
    steps.updateRan = counts.differing > 0;
    if (!steps.updateRan) {
      ferry.ReportLine("0 rows updated.");
    } else {
      const KeyMatch target = KeyMatchOf(ferry, pair, false);
      PerKeyWrite perKey;
      perKey.table = pair.targetShown;
      perKey.done = "updated";
      perKey.shared = SharedKeys(ferry, pair, false, target, Expand("SELECT {s.SKEY} FROM {SourceUnlikeAll} s", pair));
      furtherUpdated =
          step(ExpandWith(kEngineUpdate, "{TKEY=?&}", target.Condition(pair.targetColumns, pair.keyFlags), pair),
               ExpandWith(kEngineUpdateRead, "{s.SKEY}", target.Values("s.", pair.sourceColumns, pair.keyFlags), pair),
               kUpdatedFile, "***Update Failure: ", rowsUpdated, &perKey);
    }
  }
  if (relocation || HasBit(taskType, 1)) {
    steps.insertRan = counts.sourceOnly > 0;
    if (!steps.insertRan) {
      ferry.ReportLine("0 rows inserted.");
    } else {
      step(Expand(kEngineInsert, pair), Expand(kEngineInsertRead, pair), kInsertedFile,
           "***Insert Failure: ", rowsInserted, nullptr);
    }
  }
  if (!relocation) {
    rowsUpdated += furtherUpdated;
    return;
  }
  const int32_t refused =
      (steps.updateRan ? counts.differing - rowsUpdated : 0) + (steps.insertRan ? counts.sourceOnly - rowsInserted : 0);
  if (refused > 0) {
    ferry.ReportLine(std::to_string(refused) + (refused == 1 ? " row" : " rows") + " the target refused " +
                     (refused == 1 ? "stays" : "stay") + " in " + pair.sourceShown + ".");
  }

  // Only rows that reached the target leave the source.
  if (steps.updateRan) {
    SaveConfirmedKeys(ferry, okFolder->File(kUpdatedFile), rowsUpdated, "SUCCESS_UNLIKE", pair);
  }
  if (steps.insertRan) {
    SaveConfirmedKeys(ferry, okFolder->File(kInsertedFile), rowsInserted, "SUCCESS_SEXTRA", pair);
  }
  rowsUpdated += furtherUpdated;
  if (pair.sourceChannel == kChannelIsJet || pair.sourceChannel == kChannelThroughJet) {
    ferry.ReportLine("delete from " + pair.sourceShown);
    ferry.SetLogHead("***Delete Failure: ");
    std::string statement = kRelocateDelete;
    if (steps.insertRan) statement += kRelocateInserted;
    if (steps.updateRan) statement += kRelocateUpdated;
    const std::string head = "DELETE FROM {SOURCE} s WHERE ";
    statement = head + WithinFilter(statement.substr(head.size()), pair.sourceFilter, "{S_FILTER&}");
    {
      const CleanupGuard resetLogHead(CleanupWhen::OnFailure, [&] { ferry.SetLogHead(""); });
      rowsDeleted = ferry.SQLWrite(Expand(statement, pair));
    }
    if (rowsDeleted == 1) ferry.ReportLine("1 row deleted from " + pair.sourceShown);
    if (rowsDeleted > 1) ReportCount(ferry, rowsDeleted, " rows deleted from " + pair.sourceShown);
  } else {
    std::vector<std::string> sets;
    if (steps.insertRan) sets.push_back(kRelocatedSets[0]);
    if (steps.updateRan) sets.push_back(kRelocatedSets[1]);
    sets.push_back(kRelocatedSets[2]);
    EngineKeyDelete(ferry, pair, true, sets, rowsDeleted);
  }
  ferry.SetLogHead("");
  if (steps.updateRan) ferry.SQLWrite("DROP TABLE [fdk_default_dbalias].SUCCESS_UNLIKE");
  if (steps.insertRan) ferry.SQLWrite("DROP TABLE [fdk_default_dbalias].SUCCESS_SEXTRA");
}

// A target with its own connection (a SQLite file, the SQLite3 source) is
// updated row by row from the differing rows, its keys matched by their
// bytes (a case-blind key column would match 'AB' for 'ab'), in one
// transaction of the target: all rows or none, and no sync per row.
int32_t UpdateRowByRow(SyncHost& ferry, const SpecPair& pair) {
  std::string write = Expand(kRowUpdate, pair);
  bool first = true;
  for (size_t i = 0; i < pair.targetColumns.size() && i < pair.keyFlags.size(); ++i) {
    if (!pair.keyFlags[i]) continue;
    write += (first ? "" : " AND ") + BinaryEquality(pair.targetColumns[i], SqlDialect::Sqlite);
    first = false;
  }
  // A key the target holds more than once (rows outside its filter) has
  // all its rows updated: the log names it.
  auto many = [&](const std::vector<vb::Variant>& values, int64_t changed) {
    std::string key;
    const size_t keys = static_cast<size_t>(std::count(pair.keyFlags.begin(), pair.keyFlags.end(), true));
    for (size_t i = values.size() - std::min(keys, values.size()); i < values.size(); ++i) {
      key += (key.empty() ? "" : ", ") + SqlValueText(values[i]);
    }
    ferry.ReportLine(SharedKeyNote(key, changed, pair.targetShown, "updated"));
  };
  std::shared_ptr<ado::Connection> target = ferry.FindAlias(pair.targetAlias)->GetConnection();
  target->BeginTrans();
  const CleanupGuard rollback(CleanupWhen::OnFailure, [&] { target->RollbackTrans(); });
  const int32_t changed =
      ApplyRowByRowUpdate(*ferry.AppConnection(), *target, Expand(kEngineUpdateRead, pair), write, many);
  target->CommitTrans();
  return changed;
}

void SetBasedPath(SyncHost& ferry, const SpecPair& pair, int32_t taskType, const WorkTableCounts& counts,
                  int32_t& rowsUpdated, int32_t& rowsInserted) {
  const bool relocation = taskType == 4;
  if (relocation || HasBit(taskType, 2)) {
    if (counts.differing != 0) {
      rowsUpdated =
          pair.targetChannel == kChannelIsJet ? UpdateRowByRow(ferry, pair) : ferry.SQLWrite(Expand(kSetUpdate, pair));
      if (rowsUpdated > 0) ReportCount(ferry, rowsUpdated, " rows updated.");
    } else {
      ferry.ReportLine("0 rows updated.");
    }
  }
  if (relocation || HasBit(taskType, 1)) {
    if (counts.sourceOnly > 0) {
      rowsInserted = ferry.SQLWrite(Expand(kSetInsert, pair));
      if (rowsInserted > 0) ReportCount(ferry, rowsInserted, " rows inserted.");
    } else {
      ferry.ReportLine("0 rows inserted.");
    }
  }
}

}  // namespace

int16_t ClearDataResult(int32_t deleted) { return static_cast<int16_t>(std::clamp(deleted, -32768, 32767)); }

void TransferRows(SyncHost& ferry, std::string source, std::string target, int32_t taskType, int32_t& rowsUpdated,
                  int32_t& rowsInserted, int32_t& rowsDeleted) {
  WorkTableLock lock(&ferry, AppDbPath());
  rowsUpdated = 0;
  rowsInserted = 0;
  rowsDeleted = 0;
  const std::string passedSource = source;
  const std::string passedTarget = target;
  SpecPair pair = ParseTableInfo(ferry, source, target);
  const bool relocation = taskType == 4;
  if (relocation && !pair.tempTable.empty()) {
    DropTempTable(ferry, pair);
    RaiseLibError(liberr::kRelocateFromQuery);
  }
  if (relocation && CannotDeleteRows(ferry, pair)) {
    Refuse("RelocateData cannot delete rows from " + pair.sourceAlias + ": its tables only take new rows.");
  }
  int32_t mask = 0;
  ReportNullKeys(ferry, pair, BuildDifferenceSets(ferry, taskType, mask, pair));
  const WorkTableCounts counts = CountWorkTables(ferry, mask);
  if (pair.targetChannel == kChannelIsNonMsOdbc) {
    EnginePath(ferry, pair, taskType, counts, rowsUpdated, rowsInserted, rowsDeleted);
  } else {
    SetBasedPath(ferry, pair, taskType, counts, rowsUpdated, rowsInserted);
    if (relocation) {
      DropWorkTables(ferry);
      int32_t clearType = 16;
      rowsDeleted = ClearRowsNoted(ferry, passedTarget, passedSource, clearType, false);
      return;
    }
  }
  DropWorkTables(ferry);
  DropTempTable(ferry, pair);
}

CollectionPtr CompareRows(SyncHost& ferry, std::string source, std::string target) {
  WorkTableLock lock(&ferry, AppDbPath());
  SpecPair pair = ParseTableInfo(ferry, source, target);
  int32_t mask = 0;
  const NullKeyRows nullKeys = BuildDifferenceSets(ferry, 448, mask, pair);
  ReportNullKeys(ferry, pair, nullKeys);
  const WorkTableCounts counts = CountWorkTables(ferry, mask);
  auto items = std::make_shared<vb::Collection>();
  auto read = [&](std::string_view statement) {
    RecordsetPtr rows = ferry.SQLRead(Expand(statement, pair));
    return vb::Variant(std::static_pointer_cast<vb::Object>(rows));
  };
  const std::string outside = " does not have key values outside the common key value region.";
  items->Add(counts.sourceOnly > 0 ? read(kSourceOnlyKeys) : vb::Variant(pair.sourceShown + outside));
  items->Add(counts.targetOnly > 0 ? read(kTargetOnlyKeys) : vb::Variant(pair.targetShown + outside));
  if (counts.differing > 0) {
    items->Add(read(kSourceDiffering));
    items->Add(read(kTargetDiffering));
  } else {
    items->Add(vb::Variant("No difference found in non-key values."));
  }
  if (counts.sourceOnly <= 0 && counts.targetOnly <= 0 && counts.differing <= 0) {
    // Rows left alone are not rows found equal: the one text says so.
    std::string none = "No difference found.";
    if (nullKeys.source > 0) none += " " + NullKeyNote(nullKeys.source, pair.sourceShown);
    if (nullKeys.target > 0) none += " " + NullKeyNote(nullKeys.target, pair.targetShown);
    items = std::make_shared<vb::Collection>();
    items->Add(vb::Variant(none));
  }
  DropWorkTables(ferry);
  DropTempTable(ferry, pair);
  return items;
}

namespace {

// ClearData; noteNullKeys false when it is a relocation's last step, whose
// transfer reported them already.
int32_t ClearRowsNoted(SyncHost& ferry, std::string source, std::string target, int32_t& taskType, bool noteNullKeys) {
  WorkTableLock lock(&ferry, AppDbPath());
  if ((taskType & (8 | 16 | 32)) == 0) {
    Refuse("ClearData needs TaskType 8, 16, 32 or a sum of them, not " + std::to_string(taskType) + ".");
  }
  SpecPair pair = ParseTableInfo(ferry, source, target);
  int32_t mask = 0;
  const NullKeyRows nullKeys = BuildDifferenceSets(ferry, taskType, mask, pair);
  if (noteNullKeys) ReportNullKeys(ferry, pair, nullKeys);
  CountWorkTables(ferry, mask);
  std::vector<std::string> sets;
  if (HasBit(taskType, 8)) {
    sets.push_back(kClearedSets[0]);
    taskType -= 8;
  }
  const int32_t rest = taskType;
  if (rest == 48) sets.push_back(kClearedSets[1]);
  if (rest == 16) sets.push_back(kClearedSets[2]);
  if (rest == 32) sets.push_back(kClearedSets[3]);
  int32_t deleted = 0;
  if (pair.targetChannel != kChannelIsNonMsOdbc) {
    std::string conditions;
    for (size_t i = 0; i < sets.size(); ++i) conditions += (i ? " OR " : "") + ForSet(kClearCondition, sets[i]);
    deleted = ferry.SQLWrite(Expand(kClearDelete + WithinFilter(conditions, pair.targetFilter, "{T_FILTER&}"), pair));
    if (deleted >= 0) ReportCount(ferry, deleted, " rows deleted from " + pair.targetShown);
  } else {
    EngineKeyDelete(ferry, pair, false, sets, deleted);
  }
  DropTempTable(ferry, pair);
  return deleted;
}

}  // namespace

int32_t ClearRows(SyncHost& ferry, std::string source, std::string target, int32_t& taskType) {
  return ClearRowsNoted(ferry, std::move(source), std::move(target), taskType, true);
}

void TestTemplates(SyncHost& ferry) {
  WorkTableLock lock(&ferry, AppDbPath());
  // A repository table every installation has, on both sides; short
  // columns only.
  const std::string tableDef = "[fdk_default_dbalias].DB_OBJECT(DBMS*, OBJECT_NAME*, PARAM_NAME, RESULT_TYPE)";
  SpecPair pair = ParseColumnLists(tableDef, tableDef);
  pair.sourceShown = pair.targetShown = NormalizeTableName(pair.sourceTable);
  const CleanupGuard dropper(CleanupWhen::OnExit, [&] { DropWorkTables(ferry); });
  DropWorkTables(ferry);
  for (const int32_t bit : {1, 2, 4, 8, 16, 32, 64, 128, 256, 1024, 512}) CreateWorkTable(ferry, bit, pair);

  std::vector<std::string> templates = {kEngineUpdate,
                                        kEngineUpdateRead,
                                        kEngineInsert,
                                        kEngineInsertRead,
                                        std::string(kRelocateDelete) + kRelocateInserted + kRelocateUpdated,
                                        ForSet(kSourceKeys, kRelocatedSets[0]),
                                        ForSet(kSourceKeys, kRelocatedSets[1]),
                                        ForSet(kSourceKeys, kRelocatedSets[2]),
                                        kEngineSourceDelete,
                                        kSetUpdate,
                                        kSetInsert,
                                        kSourceOnlyKeys,
                                        kTargetOnlyKeys,
                                        kSourceDiffering,
                                        kTargetDiffering,
                                        kEngineTargetDelete};
  std::vector<std::string> conditions;
  std::vector<std::string> keyReads;
  for (const char* set : kClearedSets) {
    conditions.push_back(ForSet(kClearCondition, set));
    keyReads.push_back(ForSet(kClearKeys, set));
  }
  std::string clear = kClearDelete;
  for (size_t i = 0; i < conditions.size(); ++i) clear += (i ? " OR " : "") + conditions[i];
  templates.push_back(clear);
  templates.push_back(UnionOf(keyReads));

  for (const std::string& sqlTemplate : templates) {
    const std::string statement = Expand(sqlTemplate, pair);
    ferry.ReportLine(statement);
    // Only reads are tried (a DELETE as the read of its rows); writes and
    // statements with markers are expanded only: nothing is changed.
    std::string read;
    if (vb::StartsWithNoCase(statement, "SELECT ")) read = statement;
    if (vb::StartsWithNoCase(statement, "DELETE FROM ")) {
      const std::string rest = statement.substr(12);
      const size_t blank = rest.find(' ');
      const size_t where = rest.find(" WHERE ");
      const std::string correlation = blank < where ? vb::Trim(rest.substr(blank, where - blank)) : std::string();
      read = "SELECT " + (correlation.empty() ? std::string("*") : correlation + ".*") + " FROM " + rest;
    }
    if (read.empty() || read.find('?') != std::string::npos) continue;
    const ProbeOutcome probe = ProbeSpecQuery(ferry, read);
    if (!probe.ok) ferry.ReportLine("***Failed, " + probe.error);
  }
}

}  // namespace fdk
