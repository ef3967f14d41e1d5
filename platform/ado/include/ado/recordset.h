#pragma once
// A client-side recordset: all rows held in memory, disconnected unless it
// was opened on a connection (then UpdateBatch writes its changes back).
// Clones share the rows and keep their own position, filter and sort.
// Opened on a connection with adOpenForwardOnly it holds only its cache
// (CacheSize rows) and fetches the next rows as it moves: it reads forward
// only and cannot be changed.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ado/field.h"
#include "ado/types.h"
#include "vb/variant.h"

namespace ado {

class Connection;
class ProviderResult;
struct RecordStore;
struct RowEdit;
struct Criteria;
class ForwardFetch;

class Recordset : public vb::Object, public std::enable_shared_from_this<Recordset> {
 public:
  Recordset();
  ~Recordset() override;
  Recordset(const Recordset&) = delete;
  Recordset& operator=(const Recordset&) = delete;

  static std::shared_ptr<Recordset> Create() { return std::make_shared<Recordset>(); }

  // Settings kept for callers; every recordset here is client-side.
  int32_t CursorLocation() const { return cursorLocation_; }
  void SetCursorLocation(int32_t v) { cursorLocation_ = v; }
  int32_t CursorType() const { return cursorType_; }
  void SetCursorType(int32_t v) { cursorType_ = v; }
  int32_t LockType() const { return lockType_; }
  void SetLockType(int32_t v) { lockType_ = v; }
  int32_t CacheSize() const { return cacheSize_; }
  void SetCacheSize(int32_t v) { cacheSize_ = v; }

  ado::Fields& Fields() { return fields_; }
  Field& Fields(const vb::Variant& indexOrName) { return fields_.Item(indexOrName); }
  // Shorthand for Fields(x).Value().
  const vb::Variant& operator[](const vb::Variant& indexOrName) { return fields_.Item(indexOrName).Value(); }

  // source: Empty (the appended fields, no rows), a file path with
  // adCmdFile (or a file that exists), or a statement run on connection.
  void Open(const vb::Variant& source = vb::Variant(), std::shared_ptr<Connection> connection = nullptr,
            int32_t cursorType = adOpenUnspecified, int32_t lockType = adLockUnspecified,
            int32_t options = adOptionUnspecified);
  void Close();
  int32_t State() const { return open_ ? adStateOpen : adStateClosed; }
  std::shared_ptr<Connection> ActiveConnection() const { return connection_; }
  void SetActiveConnection(std::shared_ptr<Connection> c) { connection_ = std::move(c); }
  const std::string& Source() const { return source_; }

  void AddNew();
  void Update();
  void CancelUpdate();
  void Delete(int32_t affect = adAffectCurrent);
  // Writes added, changed and deleted rows to the connection the recordset
  // was opened on (no-op for a disconnected one) and marks them as done.
  void UpdateBatch(int32_t affect = adAffectAll);
  // Undoes the changes since the last UpdateBatch.
  void CancelBatch(int32_t affect = adAffectAll);
  // Runs the source statement again.
  void Requery();
  int32_t EditMode() const;

  void MoveFirst();
  void MoveLast();
  void MoveNext();
  void MovePrevious();
  void Move(int32_t rows);
  // VB's BOF and EOF (EOF is a C macro, hence the spelling).
  bool Bof() const;
  bool Eof() const;
  int32_t RecordCount() const;
  int32_t AbsolutePosition() const;
  void SetAbsolutePosition(int32_t position);
  vb::Variant Bookmark() const;
  void SetBookmark(const vb::Variant& bookmark);

  // A criteria text or adFilterNone (0) / an empty text to clear it.
  const vb::Variant& Filter() const { return filter_; }
  void SetFilter(const vb::Variant& criteria);
  const std::string& Sort() const { return sort_; }
  void SetSort(const std::string& sortText);
  // Moves to the next row meeting the criteria (EOF or BOF when none).
  void Find(const std::string& criteria, int32_t skipRows = 0, int32_t direction = adSearchForward,
            const vb::Variant& start = vb::Variant());
  std::shared_ptr<Recordset> Clone();
  // Rows from the current one on, fields joined by columnDelimiter, each row
  // ended by rowDelimiter, Null as nullExpr; moves to the row after the last.
  std::string GetString(int32_t format = adClipString, int32_t numRows = -1, const std::string& columnDelimiter = "\t",
                        const std::string& rowDelimiter = "\r", const std::string& nullExpr = "");
  void Save(const std::string& path, int32_t format = adPersistXML);
  // The next result of the statement the recordset came from: an open
  // recordset for rows, a closed one (with recordsAffected) for a count,
  // or none at the end.
  std::shared_ptr<Recordset> NextRecordset(int64_t* recordsAffected = nullptr);

  // For the connection, providers and files: fills a closed recordset.
  void OpenWithRows(std::vector<FieldInfo> fields, std::vector<std::vector<vb::Variant>> rows);
  void AttachPendingResult(std::unique_ptr<ProviderResult> result);
  const std::vector<FieldInfo>& FieldInfos() const;
  // Bytes the rows take in memory (the shared storage, its edits and this
  // recordset's view), for benchmarks and tests.
  int64_t HeldBytes() const;

 private:
  friend class Field;
  friend class Fields;
  friend std::shared_ptr<Recordset> RecordsetFromResult(ProviderResult& result);
  void RequireOpen() const;
  void RequireCurrent() const;
  // The current row's number in the storage; raises when there is none.
  uint32_t CurrentRow() const;
  // A value of a row, made once per row and field while the row is current.
  const vb::Variant& ValueAt(uint32_t row, size_t field) const;
  void RebuildView(bool moveFirst);
  void ApplySortToView();
  // The row's overlay, its original values kept on its first change.
  RowEdit& MarkChanged(uint32_t row);
  void UseStore(std::shared_ptr<RecordStore> store);
  // Opens on a filled store, on its first row.
  void OpenStore(std::shared_ptr<RecordStore> store);
  void LoadFromSource(const std::string& source, std::shared_ptr<Connection> connection, int32_t options);
  void ResetChunks();

  // Forward-only reading: opens on a result, fetches the rows after the
  // cache, and refuses what needs rows gone by.
  void OpenForwardOnly(std::unique_ptr<ProviderResult> result);
  bool FetchForward();
  void RequireScrollable() const;

  std::shared_ptr<RecordStore> store_;
  std::unique_ptr<ForwardFetch> forward_;
  ado::Fields fields_;
  std::vector<uint32_t> view_;  // row numbers in filter and sort order
  int64_t pos_ = -1;            // index into view_; -1 BOF, view_.size() EOF
  bool currentDeleted_ = false;
  int32_t editMode_ = adEditNone;
  bool open_ = false;
  int32_t cursorLocation_ = adUseClient;
  int32_t cursorType_ = adOpenStatic;
  int32_t lockType_ = adLockBatchOptimistic;
  int32_t cacheSize_ = 1;
  vb::Variant filter_ = vb::Variant(int32_t{0});
  std::shared_ptr<Criteria> criteria_;
  std::string sort_;
  std::string source_;
  std::shared_ptr<Connection> connection_;
  std::unique_ptr<ProviderResult> pending_;
  // GetChunk offsets of the current row, per field.
  std::vector<int64_t> chunkOffsets_;
  int64_t chunkRow_ = -1;
  std::vector<bool> appendStarted_;
  // Values made for the row last read; valid while the storage lives, as
  // a stored row never changes (a changed one is read from its overlay).
  mutable std::vector<vb::Variant> cache_;
  mutable std::vector<uint8_t> cached_;
  mutable int64_t cacheRow_ = -1;
  mutable uint64_t cacheGeneration_ = 0;
};

}  // namespace ado
