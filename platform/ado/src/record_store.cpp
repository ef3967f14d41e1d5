/*
 * Stores rows column by column and keeps changed rows as whole-row overlays beside them. A column
 * picks its representation from its first value that is not Null and falls back to one Variant per
 * row when another kind arrives. Reads of a row look in the overlay first and then in the columns.
 * Row sinks append to the columns directly and add the row's status last, so the status list
 * defines how many rows exist.
 */
#include "record_store.h"

#include "ado/row_sink.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <stdexcept>
#include <string>

namespace ado {
namespace {

using vb::VarType;

// The kinds held as 8-byte words.
bool IsWordKind(VarType k) {
  constexpr VarType kWords[] = {VarType::Boolean, VarType::Integer, VarType::Long,     VarType::LongLong, VarType::Byte,
                                VarType::Single,  VarType::Double,  VarType::Currency, VarType::Date};
  return std::find(std::begin(kWords), std::end(kWords), k) != std::end(kWords);
}

bool IsArenaKind(VarType k) { return k == VarType::String || k == VarType::Decimal || k == VarType::ByteArray; }

// Signed kinds are widened with their sign: Integer -1 becomes a word of all ones, which FromWord
// narrows back to -1. A Single takes the low 32 bits.
uint64_t WordOf(const vb::Variant& v) {
  switch (v.type()) {
    case VarType::Boolean: return *v.get_if<bool>() ? 1 : 0;
    case VarType::Integer: return static_cast<uint64_t>(static_cast<int64_t>(*v.get_if<int16_t>()));
    case VarType::Long: return static_cast<uint64_t>(static_cast<int64_t>(*v.get_if<int32_t>()));
    case VarType::LongLong: return static_cast<uint64_t>(*v.get_if<int64_t>());
    case VarType::Byte: return *v.get_if<uint8_t>();
    case VarType::Single: return std::bit_cast<uint32_t>(*v.get_if<float>());
    case VarType::Double: return std::bit_cast<uint64_t>(*v.get_if<double>());
    case VarType::Currency: return static_cast<uint64_t>(v.get_if<vb::Currency>()->scaled);
    case VarType::Date: return std::bit_cast<uint64_t>(v.get_if<vb::Date>()->serial);
    default: return 0;
  }
}

vb::Variant FromWord(VarType k, uint64_t w) {
  switch (k) {
    case VarType::Boolean: return vb::Variant(w != 0);
    case VarType::Integer: return vb::Variant(static_cast<int16_t>(static_cast<int64_t>(w)));
    case VarType::Long: return vb::Variant(static_cast<int32_t>(static_cast<int64_t>(w)));
    case VarType::LongLong: return vb::Variant(static_cast<int64_t>(w));
    case VarType::Byte: return vb::Variant(static_cast<uint8_t>(w));
    case VarType::Single: return vb::Variant(std::bit_cast<float>(static_cast<uint32_t>(w)));
    case VarType::Double: return vb::Variant(std::bit_cast<double>(w));
    case VarType::Currency: return vb::Variant(vb::Currency{static_cast<int64_t>(w)});
    case VarType::Date: return vb::Variant(vb::Date{std::bit_cast<double>(w)});
    default: return vb::Variant::Null();
  }
}

// The view points into v and lasts only as long as v is unchanged. Kinds without bytes give an
// empty view.
std::string_view ArenaBytesOf(const vb::Variant& v) {
  if (const std::string* s = v.get_if<std::string>()) return *s;
  if (const vb::Decimal* d = v.get_if<vb::Decimal>()) return d->text;
  if (const vb::Bytes* b = v.get_if<vb::Bytes>())
    return std::string_view(reinterpret_cast<const char*>(b->data()), b->size());
  return {};
}

template <class T>
size_t CapacityBytes(const std::vector<T>& v) {
  return v.capacity() * sizeof(T);
}

// Heap bytes a Variant owns beside itself.
size_t HeapBytes(const vb::Variant& v) {
  std::string_view b = ArenaBytesOf(v);
  // An estimate that takes up to 15 bytes as held inside the string object: 15 bytes count as 0,
  // 16 as 17 with the terminator.
  return b.size() > 15 ? b.size() + 1 : 0;
}

}  // namespace

// ---- Column ----------------------------------------------------------------

void Column::PushNullBit(bool null) {
  // Must run before size_ grows, since size_ is the new row's index. Row 64 starts a second bitmap
  // word and uses its bit 0.
  if (size_ % 64 == 0) nulls_.push_back(0);
  if (null) nulls_[size_ / 64] |= uint64_t{1} << (size_ % 64);
}

bool Column::IsNull(size_t row) const {
  if (rep_ == Rep::Any) return any_[row].isNull();
  return (nulls_[row / 64] >> (row % 64)) & 1;
}

// Called while the column holds only Nulls, whose bits are already in the bitmap; words_ gets an
// entry for each so that row numbers index it directly.
void Column::Start(VarType kind) {
  kind_ = kind;
  if (IsWordKind(kind)) {
    rep_ = Rep::Word;
    words_.assign(size_, 0);
  } else {
    rep_ = Rep::Arena;
    words_.assign(size_, 0);  // every earlier row is a Null ending at 0
  }
}

void Column::ToAny() {
  std::vector<vb::Variant> all;
  // Get decodes through the old representation, so rep_ and the buffers may change only after this
  // loop. The extra slot is for the value about to be appended.
  all.reserve(size_ + 1);
  for (size_t i = 0; i < size_; ++i) all.push_back(Get(i));
  any_ = std::move(all);
  rep_ = Rep::Any;
  nulls_ = {};
  words_ = {};
  arena_ = {};
}

void Column::AppendNull() {
  switch (rep_) {
    case Rep::Any: any_.push_back(vb::Variant::Null()); break;
    case Rep::Word: words_.push_back(0); break;
    // A Null repeats the current end, giving it zero length and keeping the next value's start
    // right.
    case Rep::Arena: words_.push_back(arena_.size()); break;
    case Rep::Unset: break;
  }
  if (rep_ != Rep::Any) PushNullBit(true);
  ++size_;
}

void Column::Append(const vb::Variant& v) {
  if (v.isNull()) return AppendNull();
  VarType k = v.type();
  if (rep_ == Rep::Unset) {
    // Empty and object values fit neither a word nor the arena, so they move the column to Any at
    // once.
    if (IsWordKind(k) || IsArenaKind(k)) Start(k);
    else ToAny();
  } else if (rep_ != Rep::Any && k != kind_) {
    ToAny();
  }
  switch (rep_) {
    case Rep::Any:
      any_.push_back(v);
      // Any keeps no bitmap, so this path must not reach PushNullBit.
      ++size_;
      return;
    case Rep::Word: words_.push_back(WordOf(v)); break;
    case Rep::Arena:
      arena_.append(ArenaBytesOf(v));
      words_.push_back(arena_.size());
      break;
    case Rep::Unset: break;
  }
  PushNullBit(false);
  ++size_;
}

void Column::AppendBytes(VarType kind, std::string_view bytes) {
  if (rep_ == Rep::Unset) Start(kind);
  // A column of another kind takes the value as a Variant through Append, which moves it to Any if
  // it is not there yet.
  if (rep_ != Rep::Arena || kind_ != kind) {
    if (kind == VarType::String) return Append(vb::Variant(bytes));
    if (kind == VarType::Decimal) return Append(vb::Variant(vb::Decimal{std::string(bytes)}));
    return Append(vb::Variant(vb::Bytes(bytes.begin(), bytes.end())));
  }
  arena_.append(bytes);
  words_.push_back(arena_.size());
  PushNullBit(false);
  ++size_;
}

void Column::PopLast() {
  // Needs at least one row. From here size_ is the index of the removed row, which the steps below
  // rely on.
  --size_;
  switch (rep_) {
    case Rep::Any: any_.pop_back(); return;
    case Rep::Word: words_.pop_back(); break;
    case Rep::Arena:
      words_.pop_back();
      // Cuts the arena back to the previous row's end: with "ab" and "cde" the ends are 2 and 5,
      // and popping leaves 2 bytes.
      arena_.resize(size_ == 0 ? 0 : words_[size_ - 1]);
      break;
    case Rep::Unset: break;
  }
  // Drops the bitmap word when the removed row was its first, as going from 65 rows to 64;
  // otherwise clears the bit, because PushNullBit only ever sets bits.
  if (size_ % 64 == 0) nulls_.pop_back();
  else nulls_[size_ / 64] &= ~(uint64_t{1} << (size_ % 64));
}

// The representation survives the pop, so replacing a lone Long with a text still turns the column
// into Any.
void Column::SetLast(const vb::Variant& v) {
  PopLast();
  Append(v);
}

// For Arena columns only. "ab", Null, "cde" have the ends 2, 2, 5, so row 2 spans bytes 2 to 5. A
// later append may move the arena and leave the view dangling.
std::string_view Column::Bytes(size_t row) const {
  size_t begin = row == 0 ? 0 : words_[row - 1];
  return std::string_view(arena_).substr(begin, words_[row] - begin);
}

vb::Variant Column::Get(size_t row) const {
  if (rep_ == Rep::Any) return any_[row];
  if (IsNull(row)) return vb::Variant::Null();
  if (rep_ == Rep::Word) return FromWord(kind_, words_[row]);
  std::string_view b = Bytes(row);
  if (kind_ == VarType::String) return vb::Variant(std::string(b));
  if (kind_ == VarType::Decimal) return vb::Variant(vb::Decimal{std::string(b)});
  return vb::Variant(vb::Bytes(b.begin(), b.end()));
}

// Room is reused only when out already holds the column's own kind, text or binary; Nulls,
// decimals, words and Any values go through Get.
void Column::GetInto(size_t row, vb::Variant& out) const {
  if (rep_ == Rep::Arena && !IsNull(row)) {
    std::string_view b = Bytes(row);
    if (std::string* s = kind_ == VarType::String ? out.strIf() : nullptr) {
      s->assign(b);
      return;
    }
    if (vb::Bytes* bytes = kind_ == VarType::ByteArray ? out.bytesIf() : nullptr) {
      bytes->assign(b.begin(), b.end());
      return;
    }
  }
  out = Get(row);
}

size_t Column::HeldBytes() const {
  size_t n = CapacityBytes(nulls_) + CapacityBytes(words_) + arena_.capacity() + CapacityBytes(any_);
  for (const auto& v : any_) n += HeapBytes(v);
  return n;
}

void Column::Trim() {
  nulls_.shrink_to_fit();
  words_.shrink_to_fit();
  arena_.shrink_to_fit();
  any_.shrink_to_fit();
}

// ---- RecordStore -----------------------------------------------------------

void RecordStore::Reset() {
  // The fields must be set first, as their number decides how many columns there are.
  columns.assign(fields.size(), Column());
  status.clear();
  edits.clear();
}

// Values beyond the last column are ignored. Padding with Empty, which is not Null, moves that
// column to Any.
void RecordStore::AppendRow(const std::vector<vb::Variant>& values) {
  for (size_t f = 0; f < columns.size(); ++f) {
    // A short row is padded with Empty, as a resized row was.
    if (f < values.size()) columns[f].Append(values[f]);
    else columns[f].Append(vb::Variant());
  }
  status.push_back(RowStatus::Unchanged);
}

void RecordStore::AppendNullRow() {
  for (auto& c : columns) c.AppendNull();
  // The status New is what lets SetInPlace fill the row afterwards.
  status.push_back(RowStatus::New);
}

void RecordStore::Trim() {
  for (auto& c : columns) c.Trim();
  status.shrink_to_fit();
}

const RowEdit* RecordStore::EditOf(uint32_t row) const {
  if (edits.empty()) return nullptr;
  auto it = edits.find(row);
  return it == edits.end() ? nullptr : it->second.get();
}

RowEdit& RecordStore::Overlay(uint32_t row) {
  // The map holds pointers, so a RowEdit stays at its address when the map rehashes. A new overlay
  // copies every column, since reads then take the whole row from it; original stays empty and the
  // status is left to the caller.
  auto& slot = edits[row];
  if (!slot) {
    slot = std::make_unique<RowEdit>();
    slot->values.reserve(columns.size());
    for (const auto& c : columns) slot->values.push_back(c.Get(row));
  }
  return *slot;
}

bool RecordStore::SetInPlace(uint32_t row, size_t field, const vb::Variant& value) {
  // A column can replace only its last value, hence the last row only. With an overlay present the
  // write would go unseen, because reads prefer the overlay.
  if (row + 1 != RowCount() || status[row] != RowStatus::New || EditOf(row)) return false;
  columns[field].SetLast(value);
  ++generation;
  return true;
}

vb::Variant RecordStore::Value(uint32_t row, size_t field) const {
  if (const RowEdit* e = EditOf(row)) return e->values[field];
  return columns[field].Get(row);
}

void RecordStore::RowValues(uint32_t row, std::vector<vb::Variant>& out) const {
  if (const RowEdit* e = EditOf(row)) {
    out = e->values;
    return;
  }
  out.resize(columns.size());
  for (size_t f = 0; f < columns.size(); ++f) columns[f].GetInto(row, out[f]);
}

void RecordStore::OriginalValues(uint32_t row, std::vector<vb::Variant>& out) const {
  const RowEdit* e = EditOf(row);
  // An empty original means no earlier values were kept, so the current ones stand in for them.
  if (e && !e->original.empty()) out = e->original;
  else RowValues(row, out);
}

size_t RecordStore::HeldBytes() const {
  size_t n = CapacityBytes(status);
  for (const auto& c : columns) n += c.HeldBytes();
  for (const auto& [row, e] : edits) {
    // The node's size is approximated with two pointers for links.
    n += sizeof(row) + sizeof(e) + sizeof(RowEdit) + 2 * sizeof(void*);  // the map's node
    n += CapacityBytes(e->values) + CapacityBytes(e->original);
    for (const auto& v : e->values) n += HeapBytes(v);
    for (const auto& v : e->original) n += HeapBytes(v);
  }
  return n;
}

// ---- RowSink ---------------------------------------------------------------

void RowSink::Null(size_t field) { store_.columns[field].AppendNull(); }

void RowSink::Value(size_t field, const vb::Variant& value) { store_.columns[field].Append(value); }

void RowSink::Text(size_t field, std::string_view utf8) { store_.columns[field].AppendBytes(VarType::String, utf8); }

// Checks nothing: every column must have received exactly one value for the row by now, or columns
// and status drift apart.
void RowSink::EndRow() { store_.status.push_back(RowStatus::Unchanged); }

// Suits filling column by column: append n values to each column, then end all n rows at once.
void RowSink::EndRows(size_t n) { store_.status.insert(store_.status.end(), n, RowStatus::Unchanged); }

void RowSink::TakeRows(RowBuffer& buffer) {
  RecordStore& from = *buffer.store_;
  // Compared with the fields, not the present columns, because those are replaced whole together
  // with any rows they held.
  if (from.columns.size() != store_.fields.size())
    throw std::logic_error("rows of " + std::to_string(from.columns.size()) + " values for " +
                           std::to_string(store_.fields.size()) + " fields");
  store_.columns = std::move(from.columns);
  store_.status = std::move(from.status);
  from.columns.assign(buffer.fields(), Column());
  from.status.clear();
}

RowBuffer::RowBuffer(size_t fields) : store_(std::make_unique<RecordStore>()) {
  // Only the columns are sized; this store's fields list stays empty.
  store_->columns.resize(fields);
  sink_ = std::make_unique<RowSink>(*store_);
}

// Defined where RecordStore is a complete type, which deleting it through the unique_ptr requires.
RowBuffer::~RowBuffer() = default;

size_t RowBuffer::fields() const { return store_->columns.size(); }

// Counts ended rows only; values appended since the last EndRow are not included.
size_t RowBuffer::rows() const { return store_->status.size(); }

void RowBuffer::Values(size_t row, std::vector<vb::Variant>& out) const {
  store_->RowValues(static_cast<uint32_t>(row), out);
}

}  // namespace ado
