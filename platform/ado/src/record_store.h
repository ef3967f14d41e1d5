#pragma once
// The rows of a recordset, shared by its clones. Values live in typed
// columns (numbers and dates as 8-byte words, texts, binaries and decimals
// in one arena per column, a null bitmap); a Variant is made only when a
// value is asked for. Changed rows live in an overlay of whole rows, so the
// columns only ever grow and a row not in the overlay never changes.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ado/field.h"
#include "vb/variant.h"

namespace ado {

// Removed: gone for good (a deleted row written back, or an added row deleted).
enum class RowStatus : uint8_t { Unchanged, New, Modified, Deleted, Removed };

inline bool IsLive(RowStatus s) { return s != RowStatus::Deleted && s != RowStatus::Removed; }

class Column {
 public:
  // How the values are held: Unset until the first value that is not Null;
  // Any (a Variant each) once values of two kinds, Empty or objects meet.
  enum class Rep : uint8_t { Unset, Word, Arena, Any };

  void Append(const vb::Variant& v);
  void AppendNull();
  // A text, decimal or binary value (kind) from its bytes: no Variant is
  // made while the column holds values of that kind.
  void AppendBytes(vb::VarType kind, std::string_view bytes);
  // Replaces the value of the last row.
  void SetLast(const vb::Variant& v);
  vb::Variant Get(size_t row) const;
  // Get into out, reusing the room of a text or binary it holds already.
  void GetInto(size_t row, vb::Variant& out) const;
  bool IsNull(size_t row) const;
  size_t size() const { return size_; }
  Rep rep() const { return rep_; }
  // The kind of every value that is not Null (Word and Arena only).
  vb::VarType kind() const { return kind_; }
  // The bytes of an Arena value; the bits of a Word value.
  std::string_view Bytes(size_t row) const;
  uint64_t Word(size_t row) const { return words_[row]; }
  size_t HeldBytes() const;
  // Gives back what growth reserved beyond the values, once a fill is done.
  void Trim();

 private:
  void Start(vb::VarType kind);
  void PopLast();
  void ToAny();
  void PushNullBit(bool null);

  Rep rep_ = Rep::Unset;
  vb::VarType kind_ = vb::VarType::Empty;
  size_t size_ = 0;
  std::vector<uint64_t> nulls_;  // one bit a row
  std::vector<uint64_t> words_;  // Word: the value's bits; Arena: where each value ends
  std::string arena_;
  std::vector<vb::Variant> any_;
};

// A row changed since the fill: its values, and those before the batch.
struct RowEdit {
  std::vector<vb::Variant> values;
  std::vector<vb::Variant> original;  // filled when an unchanged row is first changed
};

struct RecordStore {
  std::vector<FieldInfo> fields;
  // Lower-cased names to positions, rebuilt when the fields change; the
  // first of two equal names wins, as in a lookup by name.
  std::unordered_map<std::string, size_t> byName;
  size_t indexedFields = static_cast<size_t>(-1);
  std::vector<Column> columns;
  std::vector<RowStatus> status;
  // Edits are never dropped before the store goes: callers may hold
  // references to their values.
  std::unordered_map<uint32_t, std::unique_ptr<RowEdit>> edits;
  // Counts changes to stored values (only the last row, while it is being
  // added, changes in place), so value caches know to read again.
  uint64_t generation = 0;
  // The table a "select * from <table>" source reads, for batch updates.
  std::string baseTable;
  // Rows read by a statement on a connection: their changes go back there.
  bool fromStatement = false;

  size_t RowCount() const { return status.size(); }
  // Columns to match the fields, all rows gone.
  void Reset();
  void AppendRow(const std::vector<vb::Variant>& values);
  void AppendNullRow();
  void Trim();

  const RowEdit* EditOf(uint32_t row) const;
  // The row's overlay, made from its stored values when it has none.
  RowEdit& Overlay(uint32_t row);
  // Sets a value of a row being added in place, when it is the last row and
  // has no overlay (rows added one by one stay in the columns); false when
  // it cannot.
  bool SetInPlace(uint32_t row, size_t field, const vb::Variant& value);
  vb::Variant Value(uint32_t row, size_t field) const;
  void RowValues(uint32_t row, std::vector<vb::Variant>& out) const;
  // The values before the batch's changes (the values of an unchanged row).
  void OriginalValues(uint32_t row, std::vector<vb::Variant>& out) const;
  size_t HeldBytes() const;
};

// A provider result that can put its rows into a store itself, faster than
// row by row. FillStore returns false, having read nothing, when it cannot.
class DirectFill {
 public:
  virtual ~DirectFill() = default;
  virtual bool FillStore(RecordStore& store) = 0;
};

}  // namespace ado
