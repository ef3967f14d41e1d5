#pragma once
// The work-table writer: one TempTable per work table creates the table and
// writes the rows handed to it in batches through prepared inserts; RowSets
// holds the tables of one comparison's mask, writes them in one transaction
// of the application database and checks at the end that each holds what
// was written. Every failure raises: a comparison never goes on with an
// incomplete set.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ado/field.h"
#include "ado/provider.h"
#include "fdk/sync/table_specification.h"
#include "vb/variant.h"

namespace ado {
class Connection;
}

namespace fdk {

class SyncHost;

class TempTable {
 public:
  enum State : int32_t { kNew = 0, kOpen = 1, kDumped = 2, kFailed = -1 };

  TempTable() = default;
  ~TempTable() = default;
  TempTable(const TempTable&) = delete;
  TempTable& operator=(const TempTable&) = delete;

  // Creates the table on the application connection with the layout's
  // fields at the positions given (all of them when none are given) and
  // prepares its inserts.
  void Initialize(std::shared_ptr<ado::Connection> app, const std::vector<ado::FieldInfo>& layout,
                  const std::string& name, std::vector<size_t> positions = {});
  void setRowMax(int32_t count);
  // Buffers the values of the row at the table's positions; false in any
  // state but open. Writes a batch when rowMax rows are buffered.
  bool CopyOneRow(const std::vector<vb::Variant>& row);
  // Writes what is buffered; the table is then complete but not committed.
  void Dump();
  // Drops the table of an open object.
  bool Clear();
  // "[fdk_default_dbalias]." and the name, or empty.
  std::string GetTableName() const;

  const std::string& tableName() const { return tableName_; }
  int32_t rowCount() const { return rowCount_; }
  int32_t rowMax() const { return rowMax_; }
  int32_t state() const { return state_; }
  // Batches written so far, for tests.
  int32_t batchesWritten() const { return batches_; }

 private:
  void WriteBuffered();

  std::string tableName_;
  int32_t rowCount_ = 0;
  int32_t rowMax_ = 50;
  int32_t state_ = kNew;
  int32_t fieldCount_ = 0;
  int32_t buffered_ = 0;
  int32_t batches_ = 0;
  std::shared_ptr<ado::Connection> connection_;
  std::vector<size_t> positions_;
  std::string insertHead_;
  std::string rowMarkers_;
  // The insert of rowMax rows at once, and of one row.
  std::unique_ptr<ado::ProviderStatement> insertMany_;
  int32_t insertManyRows_ = 0;
  std::unique_ptr<ado::ProviderStatement> insertOne_;
  std::vector<ado::ParameterValue> buffer_;
  std::vector<ado::ParameterValue> one_;
};

// The row sets a comparison sorts rows into.
enum class RowSet { kSourceExtra, kTargetExtra, kSourceUnlike, kTargetUnlike, kSourceLike, kTargetLike, kTargetCommon };

// Waits a few seconds at most for the work table to hold count rows, then
// raises library error 65.
void WaitForRowCount(SyncHost& ferry, const std::string& name, int32_t count);

class RowSets {
 public:
  RowSets(SyncHost& ferry, int32_t mask);
  // Not dumped: the transaction is undone and the tables are dropped.
  ~RowSets();
  RowSets(const RowSets&) = delete;
  RowSets& operator=(const RowSets&) = delete;

  // Begins the transaction and creates the table of every wanted bit, with
  // the source's or the target's layout; key tables take the key columns.
  void Create(const std::vector<ado::FieldInfo>& sourceLayout, const std::vector<ado::FieldInfo>& targetLayout,
              const SpecPair& pair);
  void Add(RowSet set, const std::vector<vb::Variant>& row);
  // Writes every table, commits and checks their counts.
  void Dump();
  // The writer of a bit, or none.
  TempTable* Table(int32_t bit);

 private:
  void Abandon() noexcept;

  SyncHost& ferry_;
  int32_t mask_;
  std::shared_ptr<ado::Connection> app_;
  bool inTransaction_ = false;
  bool dumped_ = false;
  // By bit position 0 (1) to 8 (256).
  std::array<std::unique_ptr<TempTable>, 9> tables_;
};

}  // namespace fdk
