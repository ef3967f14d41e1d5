// The work-table writer.

#include "fdk/sync/temp_table.h"

#include <chrono>
#include <thread>

#include "ado/connection.h"
#include "fdk/foundation/cleanup_guard.h"
#include "fdk/foundation/errors.h"
#include "fdk/sync/sync_host.h"
#include "fdk/sync/work_tables.h"
#include "vb/text.h"

namespace fdk {

namespace {

// The writes of a comparison are committed before they are counted, so the
// count is right at once; the wait only covers a slow file system.
constexpr auto kCountWait = std::chrono::seconds(3);
// At this pace the three seconds allow for about 60 counts.
constexpr auto kCountPoll = std::chrono::milliseconds(50);

std::string Markers(size_t count) {
  std::string out = "(";
  for (size_t i = 0; i < count; ++i) out += i ? ", ?" : "?";
  return out + ")";
}

// The bit 4 gives index 2; zero, a combination of bits or a bit beyond the ninth gives -1.
int BitIndex(int32_t bit) {
  for (int i = 0; i < 9; ++i) {
    if (bit == (1 << i)) return i;
  }
  return -1;
}

// The tables a row set feeds (0 for none).
std::array<int32_t, 2> BitsOf(RowSet set) {
  using namespace workmask;
  switch (set) {
    case RowSet::kSourceExtra: return {kSourceExtraAll, kSourceExtraKey};
    case RowSet::kTargetExtra: return {kTargetExtraKey, 0};
    case RowSet::kSourceUnlike: return {kSourceUnlikeAll, 0};
    case RowSet::kTargetUnlike: return {kTargetUnlikeAll, kTargetUnlikeKey};
    case RowSet::kSourceLike: return {kSourceLikeKey, 0};
    case RowSet::kTargetLike: return {kTargetLikeKey, 0};
    case RowSet::kTargetCommon: return {kTargetCommonKey, 0};
  }
  return {0, 0};
}

// Positions of the side's key columns among the layout's fields, by name.
std::vector<size_t> KeyPositions(const std::vector<ado::FieldInfo>& layout, const std::vector<std::string>& columns,
                                 const std::vector<bool>& keyFlags) {
  std::vector<size_t> positions;
  for (size_t i = 0; i < columns.size() && i < keyFlags.size(); ++i) {
    if (!keyFlags[i]) continue;
    // A specification may quote a name, as in "[Order No]"; the quotes come off so that it can be
    // compared with the plain field name.
    std::string name = columns[i];
    if (name.size() >= 2 && (name.front() == '[' || name.front() == '"' || name.front() == '`')) {
      name = name.substr(1, name.size() - 2);
    }
    // The size of the layout is no valid position and stands for "not found".
    size_t found = layout.size();
    for (size_t f = 0; f < layout.size(); ++f) {
      if (vb::SameName(layout[f].name, name)) {
        found = f;
        break;
      }
    }
    // Keys lead every read: a name the result spells otherwise is its
    // position among the keys.
    positions.push_back(found < layout.size() ? found : positions.size());
  }
  return positions;
}

}  // namespace

void TempTable::Initialize(std::shared_ptr<ado::Connection> app, const std::vector<ado::FieldInfo>& layout,
                           const std::string& name, std::vector<size_t> positions) {
  tableName_ = name;
  connection_ = std::move(app);
  // No positions means the whole row. Otherwise positions {0, 2} make a table of two columns,
  // filled from fields 0 and 2 of each row.
  if (positions.empty()) {
    for (size_t i = 0; i < layout.size(); ++i) positions.push_back(i);
  }
  std::vector<ado::FieldInfo> columns;
  for (size_t position : positions) {
    if (position >= layout.size()) RaiseRuntimeError(kRuntimeSubscriptOutOfRange);
    columns.push_back(layout[position]);
  }
  positions_ = std::move(positions);
  fieldCount_ = static_cast<int32_t>(columns.size());
  CreateBinaryTable(*connection_, name, columns);
  insertHead_ = "INSERT INTO " + vb::QuoteIdentifier(name, "[") + " VALUES ";
  rowMarkers_ = Markers(columns.size());
  // The table has to exist by now, as the prepared insert names it.
  insertOne_ = connection_->Session().Prepare(insertHead_ + rowMarkers_);
  one_.assign(columns.size(), ado::ParameterValue{});
  buffer_.clear();
  buffered_ = 0;
  rowCount_ = 0;
  // The state opens last, after the steps that can raise an error.
  state_ = kOpen;
}

void TempTable::setRowMax(int32_t count) {
  // A count of zero or less leaves the limit as it was. After a change WriteBuffered prepares a
  // new multi-row insert, because insertManyRows_ no longer agrees.
  if (count > 0) rowMax_ = count;
}

bool TempTable::CopyOneRow(const std::vector<vb::Variant>& row) {
  if (state_ != kOpen) return false;
  // An error on the way, even from the write of a full buffer, marks the table failed, and later
  // rows are refused with false.
  const CleanupGuard markFailed(CleanupWhen::OnFailure, [&] { state_ = kFailed; });
  const size_t n = positions_.size();
  const size_t start = static_cast<size_t>(buffered_) * n;
  // Rows lie end to end: with three columns and two rows waiting, the new one takes slots 6 to 8.
  // Slots of written rows are used again.
  if (buffer_.size() < start + n) buffer_.resize(start + n);
  for (size_t i = 0; i < n; ++i) {
    const size_t position = positions_[i];
    if (position >= row.size()) RaiseRuntimeError(kRuntimeSubscriptOutOfRange);
    buffer_[start + i].value = row[position];
  }
  ++buffered_;
  // This counts rows accepted, written or not; RowSets::Dump compares it with the table once the
  // buffers are written.
  ++rowCount_;
  if (buffered_ >= rowMax_) WriteBuffered();
  return true;
}

void TempTable::WriteBuffered() {
  if (buffered_ == 0) return;
  const size_t n = positions_.size();
  // The multi-row insert is prepared for exactly rowMax_ rows, so a partly filled buffer goes row
  // by row. With a limit of 100, 250 rows make two large inserts and 50 single ones.
  if (buffered_ == rowMax_ && n > 0) {
    if (!insertMany_ || insertManyRows_ != rowMax_) {
      std::string text = insertHead_;
      for (int32_t r = 0; r < rowMax_; ++r) text += (r ? ", " : "") + rowMarkers_;
      insertMany_ = connection_->Session().Prepare(text);
      insertManyRows_ = rowMax_;
    }
    // A larger limit set earlier may have left the buffer longer than the statement has
    // parameters.
    buffer_.resize(static_cast<size_t>(rowMax_) * n);
    insertMany_->Execute(buffer_);
  } else {
    for (int32_t r = 0; r < buffered_; ++r) {
      for (size_t i = 0; i < n; ++i) one_[i].value = buffer_[static_cast<size_t>(r) * n + i].value;
      insertOne_->Execute(one_);
    }
  }
  ++batches_;
  buffered_ = 0;
}

void TempTable::Dump() {
  if (state_ != kOpen) return;
  const CleanupGuard markFailed(CleanupWhen::OnFailure, [&] { state_ = kFailed; });
  // Rows still waiting must be written before the statements and the buffer are given up.
  // Afterwards CopyOneRow takes no more rows and a second Dump does nothing.
  WriteBuffered();
  insertMany_.reset();
  insertOne_.reset();
  buffer_.clear();
  state_ = kDumped;
}

bool TempTable::Clear() {
  if (state_ != kOpen) return false;
  // The inserts are released before the table they name is dropped. Clearing the name keeps a
  // second call from dropping it again.
  insertMany_.reset();
  insertOne_.reset();
  if (connection_ && !tableName_.empty()) {
    connection_->Execute("drop table " + vb::QuoteIdentifier(tableName_, "["), nullptr, ado::adExecuteNoRecords);
    tableName_.clear();
  }
  return true;
}

std::string TempTable::GetTableName() const {
  const std::string name = vb::Trim(tableName_);
  return name.empty() ? std::string() : WorkTableRef(name);
}

void WaitForRowCount(SyncHost& ferry, const std::string& name, int32_t count) {
  if (name.empty()) return;
  const auto deadline = std::chrono::steady_clock::now() + kCountWait;
  int32_t held = 0;
  for (;;) {
    held = CountWorkTable(ferry, name);
    // The count precedes the look at the clock, so at least one is made even when time is short.
    if (held == count || std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(kCountPoll);
  }
  // A surplus of rows is an error just as a shortage is.
  if (held != count) {
    RaiseLibError(liberr::kFreeText, "Work table " + name + " holds " + std::to_string(held) + " rows; " +
                                         std::to_string(count) + " were written.");
  }
}

RowSets::RowSets(SyncHost& ferry, int32_t mask) : ferry_(ferry), mask_(mask), app_(ferry.AppConnection()) {}

RowSets::~RowSets() {
  // When Dump did not reach its end, the tables go with this object; after a completed Dump they
  // stay for later statements.
  if (!dumped_) Abandon();
}

// Runs from the destructor, so each error is swallowed, and one failed drop does not keep the
// other tables from being dropped. The drops matter after a commit, when a rollback can no longer
// remove the tables, as when the row count fails in Dump.
void RowSets::Abandon() noexcept {
  if (inTransaction_) {
    try {
      app_->RollbackTrans();
    } catch (...) {}
    inTransaction_ = false;
  }
  for (auto& table : tables_) {
    if (!table) continue;
    try {
      ferry_.DropTable(WorkTableRef(table->tableName()));
    } catch (...) {}
    table.reset();
  }
}

void RowSets::Create(const std::vector<ado::FieldInfo>& sourceLayout, const std::vector<ado::FieldInfo>& targetLayout,
                     const SpecPair& pair) {
  // 511 is the sum of the nine lowest bits, the ones the loop below tests; without any of them no
  // transaction is opened.
  if (mask_ & 511) {
    app_->BeginTrans();
    inTransaction_ = true;
  }
  const std::vector<size_t> sourceKeys = KeyPositions(sourceLayout, pair.sourceColumns, pair.keyFlags);
  const std::vector<size_t> targetKeys = KeyPositions(targetLayout, pair.targetColumns, pair.keyFlags);
  for (int i = 0; i < 9; ++i) {
    const int32_t bit = 1 << i;
    if (!HasBit(mask_, bit)) continue;
    const bool source = IsSourceTable(bit);
    auto table = std::make_unique<TempTable>();
    // The empty vector tells Initialize to take all columns; key-only tables get the positions of
    // their own side.
    table->Initialize(app_, source ? sourceLayout : targetLayout, std::string(WorkTableName(bit)),
                      IsKeyOnlyTable(bit) ? (source ? sourceKeys : targetKeys) : std::vector<size_t>{});
    // The slot number is the bit number, which Table relies on. A table whose Initialize fails
    // never gets here, so Abandon leaves it to the rollback.
    tables_[static_cast<size_t>(i)] = std::move(table);
  }
}

void RowSets::Add(RowSet set, const std::vector<vb::Variant>& row) {
  // One row can feed two tables: a source extra goes whole into one and with its keys only into
  // the other. Tables the mask did not ask for are null and passed over.
  for (const int32_t bit : BitsOf(set)) {
    TempTable* table = bit ? Table(bit) : nullptr;
    if (table) table->CopyOneRow(row);
  }
}

TempTable* RowSets::Table(int32_t bit) {
  const int index = BitIndex(bit);
  return index < 0 ? nullptr : tables_[static_cast<size_t>(index)].get();
}

void RowSets::Dump() {
  // The order is fixed: write all buffers, commit, then count.
  for (auto& table : tables_) {
    if (table) table->Dump();
  }
  if (inTransaction_) {
    app_->CommitTrans();
    inTransaction_ = false;
  }
  for (auto& table : tables_) {
    if (table) WaitForRowCount(ferry_, table->tableName(), table->rowCount());
  }
  // Set last, so that an error in a write, the commit or a count still makes the destructor clean
  // up.
  dumped_ = true;
}

}  // namespace fdk
