/*
 * Keeps a recordset's rows in a RecordStore and shows them through view_, a list of store row
 * numbers in filter and sort order, with pos_ as the place in that list. Rows come from a provider
 * result, a rowset file or the caller; a forward-only recordset instead fetches more as MoveNext
 * or GetString runs off the rows it holds. Field objects hold just an index and go through their
 * owner's CurrentRow and ValueAt, so they follow the cursor. Edits go to the store with a row
 * status, and UpdateBatch later writes the pending rows through the connection. Clones share one
 * store, while each has its own view and position.
 */
#include "ado/recordset.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <regex>

#include "ado/connection.h"
#include "ado/provider.h"
#include "ado/row_sink.h"
#include "chunks.h"
#include "criteria.h"
#include "forward_only_fetch.h"
#include "persist_xml.h"
#include "record_store.h"
#include "vb/error.h"

namespace ado {
namespace {

const char* kSource = "ADODB.Recordset";

// The table of a "select * from <table> [where ...]" source, for batch
// updates (work-table buffers are opened with "where 1=2").
std::string BaseTableOf(const std::string& source) {
  // The whole statement has to match, and m[1] keeps any quoting: "select * from [dbo].[Orders]
  // where 1=2" gives "[dbo].[Orders]". A column list or a join does not match and gives an empty
  // name, which UpdateBatch refuses to write to.
  static const std::regex re(
      R"(^\s*select\s+\*\s+from\s+((\[[^\]]+\]|"[^"]+"|`[^`]+`|[^\s;\[\]"`]+)(\.(\[[^\]]+\]|"[^"]+"|`[^`]+`|[^\s;\[\]"`]+))?)(\s+(where|order\s+by)\s[^;]*)?\s*;?\s*$)",
      std::regex::icase);
  std::smatch m;
  if (std::regex_match(source, m, re)) return m[1].str();
  return {};
}

// A pending row written back: a deleted one is gone, others unchanged.
void MarkWritten(RecordStore& store, uint32_t row) {
  // The overlay's values stay, since they are what ValueAt reads for the row. Clearing `original`
  // makes OriginalValue answer with the values just written.
  RowStatus& s = store.status[row];
  s = s == RowStatus::Deleted ? RowStatus::Removed : RowStatus::Unchanged;
  if (auto it = store.edits.find(row); it != store.edits.end()) it->second->original.clear();
}

// Cuts a text after `count` characters (UTF-8), from byte offset `from`.
size_t Utf8Advance(const std::string& s, size_t from, int64_t count) {
  // A character is one lead byte plus the continuation bytes (10xxxxxx) after it. In "aéb",
  // advancing 2 from offset 0 passes 1 + 2 bytes and returns 3; a count past the end stops at the
  // size.
  size_t i = from;
  while (i < s.size() && count > 0) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    --count;
  }
  return i;
}

}  // namespace

// ---- Fields ----------------------------------------------------------------

int32_t Fields::Count() const { return static_cast<int32_t>(fields_.size()); }

// Looks a name up without regard to case and returns -1 when there is none. The lower-cased index
// lives in the store, so clones share it, and it is built at the first lookup that needs it.
int32_t Fields::IndexOf(const std::string& name) const {
  RecordStore& store = *owner_->store_;
  auto lower = [](std::string& out, const std::string& in) {
    out.assign(in);
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  };
  // One buffer per thread, reused so that a lookup by name need not allocate each time.
  thread_local std::string key;
  // The index counts as current while the field count is the same. One field deleted and another
  // appended would leave the count equal, so Append and Delete set indexedFields to a value no
  // real count has.
  if (store.indexedFields != store.fields.size()) {
    store.byName.clear();
    for (size_t i = 0; i < store.fields.size(); ++i) {
      lower(key, store.fields[i].name);
      store.byName.emplace(key, i);
    }
    store.indexedFields = store.fields.size();
  }
  lower(key, name);
  auto it = store.byName.find(key);
  return it == store.byName.end() ? -1 : static_cast<int32_t>(it->second);
}

// A string is taken as a name even if it holds digits; other values are converted to a zero-based
// index. A failed conversion and an index out of range raise the same error as an unknown name.
Field& Fields::Item(const vb::Variant& indexOrName) {
  if (indexOrName.isString()) {
    int32_t i = IndexOf(indexOrName.str());
    if (i < 0) RaiseAdo(adErrItemNotFound, kSource);
    return *fields_[static_cast<size_t>(i)];
  }
  int64_t i;
  try {
    i = vb::CLngLng(indexOrName);
  } catch (const fdk::Error&) {
    RaiseAdo(adErrItemNotFound, kSource);
  }
  if (i < 0 || i >= static_cast<int64_t>(fields_.size())) RaiseAdo(adErrItemNotFound, kSource);
  return *fields_[static_cast<size_t>(i)];
}

// Allowed while closed, or while open with no rows in the store, as existing rows would have no
// value for the new column. Every check comes before the first change, so a refused call leaves
// the fields as they were.
void Fields::Append(const std::string& name, int32_t type, int64_t definedSize, int32_t attributes) {
  Recordset& rs = *owner_;
  if (rs.open_ && rs.store_->RowCount() != 0) RaiseAdo(adErrIllegalOperation, kSource);
  if (name.empty()) RaiseAdo(adErrInvalidArgument, kSource);
  if (IndexOf(name) >= 0) RaiseAdo(adErrObjectInCollection, kSource);
  if (DataTypeName(type).empty()) RaiseAdo(adErrInvalidArgument, kSource);
  FieldInfo f;
  f.name = name;
  f.type = type;
  f.definedSize = definedSize;
  f.attributes = attributes;
  rs.store_->fields.push_back(CompleteFieldInfo(f));
  rs.store_->indexedFields = static_cast<size_t>(-1);
  rs.store_->Reset();
  // The cached cells belong to the old column layout.
  rs.cacheRow_ = -1;
  Rebuild(rs.store_->fields.size());
}

// Works just on a closed recordset. Close keeps the field list, so fields can be removed between a
// Close and the next Open.
void Fields::Delete(const vb::Variant& indexOrName) {
  Recordset& rs = *owner_;
  if (rs.open_) RaiseAdo(adErrIllegalOperation, kSource);
  size_t i = Item(indexOrName).Index();
  rs.store_->fields.erase(rs.store_->fields.begin() + static_cast<std::ptrdiff_t>(i));
  rs.store_->indexedFields = static_cast<size_t>(-1);
  rs.store_->Reset();
  rs.cacheRow_ = -1;
  Rebuild(rs.store_->fields.size());
}

// Replaces all Field objects, so a Field reference taken from Item before this call must not be
// used after it.
void Fields::Rebuild(size_t count) {
  fields_.clear();
  fields_.reserve(count);
  for (size_t i = 0; i < count; ++i) fields_.push_back(std::make_unique<Field>(owner_, i));
}

// ---- Field -----------------------------------------------------------------

const std::string& Field::Name() const { return owner_->store_->fields[index_].name; }
int32_t Field::Type() const { return owner_->store_->fields[index_].type; }
int64_t Field::DefinedSize() const { return owner_->store_->fields[index_].definedSize; }
uint8_t Field::Precision() const { return owner_->store_->fields[index_].precision; }
uint8_t Field::NumericScale() const { return owner_->store_->fields[index_].numericScale; }
int32_t Field::Attributes() const { return owner_->store_->fields[index_].attributes; }
void Field::SetPrecision(uint8_t p) { owner_->store_->fields[index_].precision = p; }
void Field::SetNumericScale(uint8_t s) { owner_->store_->fields[index_].numericScale = s; }
void Field::SetAttributes(int32_t a) { owner_->store_->fields[index_].attributes = a; }
// Unlike precision, scale and attributes, the size cannot change while the recordset is open.
void Field::SetDefinedSize(int64_t size) {
  if (owner_->open_) RaiseAdo(adErrIllegalOperation, kSource);
  owner_->store_->fields[index_].definedSize = size;
}

// Gives -1 off the rows and 0 for Null. Text is counted in bytes, not characters, so "é" in UTF-8
// counts 2; types of fixed size report their defined size.
int64_t Field::ActualSize() const {
  if (owner_->Bof() || owner_->Eof()) return -1;
  const vb::Variant& v = Value();
  if (v.isNull()) return 0;
  if (v.isString()) return static_cast<int64_t>(v.str().size());
  if (v.type() == vb::VarType::ByteArray) return static_cast<int64_t>(v.bytes().size());
  if (v.type() == vb::VarType::Decimal) return DefinedSize();
  return DefinedSize();
}

const vb::Variant& Field::Value() const { return owner_->ValueAt(owner_->CurrentRow(), index_); }

// Reads a value as text while avoiding a Variant where it can. The view returned points into the
// column, the row's edit, the row cache or `room`, so it is good only while that storage is
// unchanged. Null and Empty both give nullopt.
std::optional<std::string_view> Field::Text(std::string& room) const {
  const uint32_t row = owner_->CurrentRow();
  const RecordStore& store = *owner_->store_;
  const Column& column = store.columns[index_];
  // The columns do not hold an edited row's new values, so such a row has to be read through
  // ValueAt.
  if (!store.EditOf(row) && column.rep() != Column::Rep::Any) {
    if (column.IsNull(row)) return std::nullopt;
    if (column.rep() == Column::Rep::Arena && column.kind() == vb::VarType::String) return column.Bytes(row);
  }
  const vb::Variant& v = owner_->ValueAt(row, index_);
  if (v.isNull() || v.isEmpty()) return std::nullopt;
  if (v.isString()) return v.str();
  room = vb::CStr(v);
  return room;
}

// The value is coerced before anything is touched, so a failed conversion leaves the row and its
// status alone.
void Field::SetValue(const vb::Variant& value) {
  uint32_t row = owner_->CurrentRow();
  if (owner_->lockType_ == adLockReadOnly) RaiseAdo(adErrFeatureNotAvailable, kSource);
  vb::Variant v = CoerceToType(Type(), value);
  // When the store takes the value in place, MarkChanged is skipped, so the edit mode has to be
  // set here. Otherwise the value goes into the row's overlay.
  if (owner_->store_->SetInPlace(row, index_, v)) {
    if (owner_->editMode_ == adEditNone) owner_->editMode_ = adEditInProgress;
    return;
  }
  owner_->MarkChanged(row).values[index_] = std::move(v);
}

// A new row has no original, so it gives Null. With no snapshot kept, the current value is the
// original one.
vb::Variant Field::OriginalValue() const {
  uint32_t row = owner_->CurrentRow();
  const RecordStore& store = *owner_->store_;
  if (store.status[row] == RowStatus::New) return vb::Variant::Null();
  const RowEdit* e = store.EditOf(row);
  if (e && !e->original.empty()) return e->original[index_];
  return owner_->ValueAt(row, index_);
}

// Each call returns the next piece of the value and moves this field's offset on. The offset is in
// bytes, while `length` means characters for text: "héllo" read by 2 gives "hé" (offset 3), "ll"
// (5), "o" (6), then Null. An empty value gives Null at once.
vb::Variant Field::GetChunk(int64_t length) {
  uint32_t row = owner_->CurrentRow();
  // Sizes the offsets for the current fields, so it must run before chunkOffsets_ is indexed.
  owner_->ResetChunks();
  int64_t& offset = owner_->chunkOffsets_[index_];
  const vb::Variant& v = owner_->ValueAt(row, index_);
  if (v.isNull() || length <= 0) return vb::Variant::Null();
  if (v.type() == vb::VarType::ByteArray) {
    const vb::Bytes& b = v.bytes();
    if (offset >= static_cast<int64_t>(b.size())) return vb::Variant::Null();
    size_t end = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(b.size()), offset + length));
    vb::Bytes chunk(b.begin() + offset, b.begin() + static_cast<std::ptrdiff_t>(end));
    offset = static_cast<int64_t>(end);
    return chunk;
  }
  if (!IsTextType(Type()) && !IsBinaryType(Type())) RaiseAdo(adErrFeatureNotAvailable, "ADODB.Field");
  const std::string& s = v.isString() ? v.str() : vb::CStr(v);
  if (offset >= static_cast<int64_t>(s.size())) return vb::Variant::Null();
  size_t end = Utf8Advance(s, static_cast<size_t>(offset), length);
  std::string chunk = s.substr(static_cast<size_t>(offset), end - static_cast<size_t>(offset));
  offset = static_cast<int64_t>(end);
  return chunk;
}

// The first chunk for a field on the current row replaces its value and later ones add to it. A
// Null as the first chunk sets the value to Null; a later Null changes nothing. Moving to another
// row and back starts over.
void Field::AppendChunk(const vb::Variant& data) {
  uint32_t row = owner_->CurrentRow();
  owner_->ResetChunks();
  if (!IsTextType(Type()) && !IsBinaryType(Type())) RaiseAdo(adErrFeatureNotAvailable, "ADODB.Field");
  vb::Variant& v = owner_->MarkChanged(row).values[index_];
  bool first = !owner_->appendStarted_[index_];
  owner_->appendStarted_[index_] = true;
  if (data.isNull()) {
    if (first) v = vb::Variant::Null();
    return;
  }
  AppendChunkValue(v, data, IsBinaryType(Type()), first);
}

// ---- Recordset -------------------------------------------------------------

Recordset::Recordset() : store_(std::make_shared<RecordStore>()), fields_(this) {}
Recordset::~Recordset() = default;

const std::vector<FieldInfo>& Recordset::FieldInfos() const { return store_->fields; }

int64_t Recordset::HeldBytes() const {
  return static_cast<int64_t>(store_->HeldBytes() + view_.capacity() * sizeof(uint32_t));
}

// A row number cached from the old store could also exist in the new one and bring back the wrong
// cells, so the cache is dropped with every change of store.
void Recordset::UseStore(std::shared_ptr<RecordStore> store) {
  store_ = std::move(store);
  cacheRow_ = -1;
}

void Recordset::OpenStore(std::shared_ptr<RecordStore> store) {
  UseStore(std::move(store));
  fields_.Rebuild(store_->fields.size());
  open_ = true;
  RebuildView(true);
}

// Returns a reference into the row's edit or into a cache of one row. Cells are read from the
// columns on first use, so reading 2 of 50 fields fetches 2. The cached cell is overwritten when
// the same field is read on another row: copy a value that has to outlive that.
const vb::Variant& Recordset::ValueAt(uint32_t row, size_t field) const {
  const RecordStore& store = *store_;
  if (const RowEdit* e = store.EditOf(row)) return e->values[field];
  if (cacheRow_ != static_cast<int64_t>(row) || cacheGeneration_ != store.generation ||
      cache_.size() != store.columns.size()) {
    cache_.resize(store.columns.size());
    // Clearing the flags is enough; the old Variants stay until their field is read again.
    cached_.assign(store.columns.size(), 0);
    cacheRow_ = row;
    cacheGeneration_ = store.generation;
  }
  if (!cached_[field]) {
    store.columns[field].GetInto(row, cache_[field]);
    cached_[field] = 1;
  }
  return cache_[field];
}

void Recordset::RequireOpen() const {
  if (!open_) RaiseAdo(adErrObjectClosed, kSource);
}

// The status test is needed besides the position test: a clone shares the store and may have
// deleted a row that is still listed in this view.
void Recordset::RequireCurrent() const {
  RequireOpen();
  if (currentDeleted_ || view_.empty() || pos_ < 0 || pos_ >= static_cast<int64_t>(view_.size()) ||
      !IsLive(store_->status[view_[static_cast<size_t>(pos_)]]))
    RaiseAdo(adErrNoCurrentRecord, kSource);
}

uint32_t Recordset::CurrentRow() const {
  RequireCurrent();
  return view_[static_cast<size_t>(pos_)];
}

// Indexes view_ without a check, so callers call CurrentRow first. The moves set chunkRow_ to -1,
// which makes the next chunk call start afresh even on the same row.
void Recordset::ResetChunks() {
  int64_t row = view_[static_cast<size_t>(pos_)];
  if (chunkRow_ != row || chunkOffsets_.size() != store_->fields.size()) {
    chunkRow_ = row;
    chunkOffsets_.assign(store_->fields.size(), 0);
    appendStarted_.assign(store_->fields.size(), false);
  }
}

// Gives the overlay that the caller then writes into, and has to be called before the write so
// that the snapshot holds the old values.
RowEdit& Recordset::MarkChanged(uint32_t row) {
  // A forward-only recordset's rows go as it moves on: a change would be lost.
  RequireScrollable();
  if (editMode_ == adEditNone) editMode_ = adEditInProgress;
  RowEdit& e = store_->Overlay(row);
  RowStatus& status = store_->status[row];
  // The snapshot is taken on the first change alone. A value edited from 5 to 6 and then to 7
  // keeps 5 as its original, which UpdateBatch hands to the writer. A New row stays New and gets
  // no snapshot.
  if (status == RowStatus::Unchanged) {
    e.original = e.values;
    status = RowStatus::Modified;
  }
  return e;
}

namespace {

// The fields go in before Reset, the same order that Append and Delete keep.
std::shared_ptr<RecordStore> NewStore(std::vector<FieldInfo> fields) {
  auto store = std::make_shared<RecordStore>();
  store->fields = std::move(fields);
  store->Reset();
  return store;
}

// Reads the rest of the current result into the store.
void FillFromResult(ProviderResult& result, RecordStore& store) {
  // Tries three ways in turn: the result fills the store itself, it pushes rows into the sink, or
  // rows are fetched one by one into a reused buffer. A false from one of the first two leads on
  // to the next.
  auto* direct = dynamic_cast<DirectFill*>(&result);
  auto* fills = dynamic_cast<FillsRows*>(&result);
  RowSink sink(store);
  if ((!direct || !direct->FillStore(store)) && (!fills || !fills->FillRows(sink))) {
    std::vector<vb::Variant> row(store.fields.size());
    while (result.Fetch(row)) store.AppendRow(row);
  }
  store.Trim();
}

}  // namespace

void Recordset::OpenWithRows(std::vector<FieldInfo> fields, std::vector<std::vector<vb::Variant>> rows) {
  if (open_) RaiseAdo(adErrObjectOpen, kSource);
  auto store = NewStore(std::move(fields));
  for (auto& r : rows) {
    store->AppendRow(r);
    r = {};  // gone as soon as it is stored, so a large fill never holds both
  }
  store->Trim();
  OpenStore(std::move(store));
}

// Keeps a result for NextRecordset to continue from.
void Recordset::AttachPendingResult(std::unique_ptr<ProviderResult> result) { pending_ = std::move(result); }

// Cursor type, lock type and connection are remembered: an unspecified one keeps its earlier
// setting, so a reopened recordset behaves as before.
void Recordset::Open(const vb::Variant& source, std::shared_ptr<Connection> connection, int32_t cursorType,
                     int32_t lockType, int32_t options) {
  if (open_) RaiseAdo(adErrObjectOpen, kSource);
  if (cursorType != adOpenUnspecified) cursorType_ = cursorType;
  if (lockType != adLockUnspecified) lockType_ = lockType;
  if (connection) connection_ = std::move(connection);
  std::string text = source.isEmpty() || source.isNull() ? std::string() : vb::CStr(source);
  source_ = text;
  if (text.empty()) {
    // A recordset made by hand: the appended fields, no rows.
    store_->Reset();
    cacheRow_ = -1;
    fields_.Rebuild(store_->fields.size());
    open_ = true;
    RebuildView(true);
    return;
  }
  LoadFromSource(text, connection_, options);
}

void Recordset::LoadFromSource(const std::string& text, std::shared_ptr<Connection> connection, int32_t options) {
  // Without a connection a source can only be a rowset file.
  bool isFile = (options != adOptionUnspecified && (options & adCmdFile)) || !connection;
  if (isFile) {
    OpenStore(LoadRowsetXml(text));
    return;
  }
  if (!connection || connection->State() != adStateOpen) RaiseAdo(adErrInvalidConnection, kSource);
  std::string statement = text;
  // With adCmdTable the text "Orders" becomes "select * from Orders", a form that BaseTableOf can
  // read back for batch updates.
  if (options != adOptionUnspecified && (options & adCmdTable) && !(options & adCmdText))
    statement = "select * from " + text;
  const bool forwardOnly = cursorType_ == adOpenForwardOnly;
  std::unique_ptr<ProviderResult> result =
      forwardOnly ? connection->Session().ExecuteForward(statement, {}) : connection->Session().Execute(statement, {});
  // Skip to the first result with rows, as ADO does for a recordset's Open.
  while (result->Columns().empty()) {
    if (!result->NextResult()) return;  // nothing with rows: the recordset stays closed
  }
  if (forwardOnly) {
    OpenForwardOnly(std::move(result));
    return;
  }
  auto store = NewStore(result->Columns());
  FillFromResult(*result, *store);
  OpenStore(std::move(store));
  // Set through store_, as the local pointer was moved into OpenStore. fromStatement makes
  // UpdateBatch write to the provider, and baseTable tells it where.
  store_->baseTable = BaseTableOf(statement);
  store_->fromStatement = true;
  // The result is kept after its rows are read because the statement may have more results for
  // NextRecordset.
  pending_ = std::move(result);
}

// Puts an empty store in place of the old one rather than clearing it, so a clone that shares the
// old store keeps its rows. Filter and sort are dropped, and so are changes not yet written unless
// a clone still holds them.
void Recordset::Close() {
  RequireOpen();
  open_ = false;
  pending_.reset();
  forward_.reset();
  view_.clear();
  pos_ = -1;
  currentDeleted_ = false;
  filter_ = vb::Variant(int32_t{0});
  criteria_.reset();
  sort_.clear();
  chunkRow_ = -1;
  editMode_ = adEditNone;
  // Rows go; the fields stay for a new Open, as ADO keeps them.
  UseStore(NewStore(store_->fields));
}

// Lists the live rows that pass the filter, in store order, and then sorts them. Ending any edit
// and chunk reading is part of it. Without moveFirst, pos_ stays the same number, which may then
// stand for another row.
void Recordset::RebuildView(bool moveFirst) {
  view_.clear();
  const auto& status = store_->status;
  // A text filter always comes with criteria_, so the number conversion is reached only for a
  // group constant.
  bool pendingOnly = !criteria_ && filter_.type() != vb::VarType::String && !filter_.isEmpty() &&
                     vb::CLng(filter_) == adFilterPendingRecords;
  uint32_t row = 0;
  RowValue value = [&](size_t f) -> const vb::Variant& { return ValueAt(row, f); };
  for (size_t i = 0; i < status.size(); ++i) {
    if (!IsLive(status[i])) continue;
    // The `value` callback reads `row` by reference, so it must be set before Matches runs.
    row = static_cast<uint32_t>(i);
    if (criteria_ && !Matches(*criteria_, value)) continue;
    if (pendingOnly && status[i] == RowStatus::Unchanged) continue;
    view_.push_back(row);
  }
  ApplySortToView();
  currentDeleted_ = false;
  chunkRow_ = -1;
  editMode_ = adEditNone;
  if (moveFirst) pos_ = view_.empty() ? -1 : 0;
}

// Reorders the view alone; rows keep their numbers in the store, so bookmarks outlast a sort.
void Recordset::ApplySortToView() {
  if (sort_.empty()) return;
  SortRows(view_, ParseSort(sort_, store_->fields), *store_);
}

// The new row goes at the end of the store and of the view, whatever the filter and sort. They
// apply to it at the next RebuildView.
void Recordset::AddNew() {
  RequireScrollable();
  RequireOpen();
  if (lockType_ == adLockReadOnly) RaiseAdo(adErrFeatureNotAvailable, kSource);
  store_->AppendNullRow();
  view_.push_back(static_cast<uint32_t>(store_->RowCount() - 1));
  pos_ = static_cast<int64_t>(view_.size()) - 1;
  currentDeleted_ = false;
  chunkRow_ = -1;
  editMode_ = adEditAdd;
}

// Values are in the store as soon as they are set, so this just ends the edit state. Nothing
// reaches the provider before UpdateBatch.
void Recordset::Update() {
  RequireOpen();
  editMode_ = adEditNone;
  if (!Bof() && !Eof() && !currentDeleted_) return;
  if (currentDeleted_) RaiseAdo(adErrNoCurrentRecord, kSource);
}

void Recordset::CancelUpdate() {
  RequireOpen();
  editMode_ = adEditNone;
  // Changes apply at once here; CancelUpdate drops a row just added.
  if (Bof() || Eof() || currentDeleted_) return;
  uint32_t row = CurrentRow();
  const RowEdit* e = store_->EditOf(row);
  // A new row's values may be in its overlay or, when set in place, in the columns, so the test
  // looks where they are. A new row with some value set is kept.
  auto allNull = [&] {
    if (e) return std::all_of(e->values.begin(), e->values.end(), [](const vb::Variant& v) { return v.isNull(); });
    return std::all_of(store_->columns.begin(), store_->columns.end(), [&](const Column& c) { return c.IsNull(row); });
  };
  if (store_->status[row] == RowStatus::New && allNull()) {
    store_->status[row] = RowStatus::Removed;
    view_.erase(view_.begin() + pos_);
    pos_ = view_.empty() ? -1 : static_cast<int64_t>(view_.size()) - 1;
  }
}

int32_t Recordset::EditMode() const { return open_ ? editMode_ : adEditNone; }

void Recordset::Delete(int32_t affect) {
  RequireOpen();
  RequireScrollable();
  if (lockType_ == adLockReadOnly) RaiseAdo(adErrFeatureNotAvailable, kSource);
  if (affect != adAffectCurrent) {
    // The rows under the filter.
    // A deleted row keeps what it had: its original values are its values
    // unless an edit before kept others.
    for (uint32_t i : view_) {
      RowStatus& s = store_->status[i];
      if (!IsLive(s)) continue;
      s = s == RowStatus::New ? RowStatus::Removed : RowStatus::Deleted;
    }
    view_.clear();
    pos_ = -1;
    return;
  }
  // A row that was never written becomes Removed, so UpdateBatch passes it by. Any other becomes
  // Deleted and stays pending.
  RowStatus& s = store_->status[CurrentRow()];
  s = s == RowStatus::New ? RowStatus::Removed : RowStatus::Deleted;
  // After the erase pos_ already points at the following row, and currentDeleted_ records that.
  // With rows {4, 7, 9} and pos_ 1, deleting 7 leaves {4, 9}: MoveNext stays at 1, on row 9, and
  // MovePrevious goes to 0, on row 4.
  view_.erase(view_.begin() + pos_);
  currentDeleted_ = true;
}

void Recordset::MoveFirst() {
  RequireOpen();
  // A forward-only recordset accepts this while it is still on its first row and has not moved;
  // otherwise it is treated as a move back.
  if (forward_ && !(pos_ == 0 && !forward_->Moved())) RequireScrollable();
  chunkRow_ = -1;
  editMode_ = adEditNone;
  pos_ = view_.empty() ? -1 : 0;
  currentDeleted_ = false;
}

void Recordset::MoveLast() {
  RequireOpen();
  RequireScrollable();
  chunkRow_ = -1;
  editMode_ = adEditNone;
  pos_ = view_.empty() ? -1 : static_cast<int64_t>(view_.size()) - 1;
  currentDeleted_ = false;
}

void Recordset::MoveNext() {
  RequireOpen();
  chunkRow_ = -1;
  editMode_ = adEditNone;
  if (currentDeleted_) {
    currentDeleted_ = false;  // the row after the deleted one is already current
    if (pos_ > static_cast<int64_t>(view_.size())) pos_ = static_cast<int64_t>(view_.size());
    return;
  }
  // Stepping off the last row is allowed and gives EOF; a further step from there raises. An empty
  // recordset raises at once.
  if (Eof()) RaiseAdo(adErrNoCurrentRecord, kSource);
  ++pos_;
  // Past the rows held so far, more are asked for before the caller can test Eof.
  if (forward_ && pos_ == static_cast<int64_t>(view_.size())) FetchForward();
}

void Recordset::MovePrevious() {
  RequireOpen();
  RequireScrollable();
  chunkRow_ = -1;
  editMode_ = adEditNone;
  if (currentDeleted_) {
    currentDeleted_ = false;
    --pos_;
    return;
  }
  if (Bof()) RaiseAdo(adErrNoCurrentRecord, kSource);
  --pos_;
}

void Recordset::Move(int32_t rows) {
  RequireOpen();
  // Rows must be fetched on the way, so a forward-only recordset steps one at a time, and a step
  // from EOF raises as in MoveNext.
  if (forward_) {
    if (rows < 0) RequireScrollable();
    for (int32_t i = 0; i < rows; ++i) MoveNext();
    return;
  }
  chunkRow_ = -1;
  editMode_ = adEditNone;
  if (rows != 0) RequireCurrent();
  // The target is held between -1 (BOF) and the row count (EOF). With 5 rows and pos_ 3, Move(10)
  // ends at 5 and Move(-10) at -1.
  int64_t target = pos_ + rows;
  if (target < -1) target = -1;
  if (target > static_cast<int64_t>(view_.size())) target = static_cast<int64_t>(view_.size());
  pos_ = target;
}

// An empty view is at BOF and EOF together, whatever pos_ says.
bool Recordset::Bof() const { return view_.empty() || pos_ < 0; }
bool Recordset::Eof() const { return view_.empty() || pos_ >= static_cast<int64_t>(view_.size()); }

int32_t Recordset::RecordCount() const {
  RequireOpen();
  if (forward_) return -1;  // unknown until the rows are read, as ADO says of such a cursor
  return static_cast<int32_t>(view_.size());
}

int32_t Recordset::AbsolutePosition() const {
  RequireOpen();
  if (forward_) return adPosUnknown;
  if (view_.empty()) return adPosUnknown;
  if (pos_ < 0) return adPosBOF;
  if (pos_ >= static_cast<int64_t>(view_.size())) return adPosEOF;
  return static_cast<int32_t>(pos_ + 1);
}

void Recordset::SetAbsolutePosition(int32_t position) {
  RequireOpen();
  RequireScrollable();
  if (position < 1 || position > static_cast<int32_t>(view_.size())) RaiseAdo(adErrInvalidArgument, kSource);
  pos_ = position - 1;
  currentDeleted_ = false;
  chunkRow_ = -1;
  editMode_ = adEditNone;
}

// The bookmark is the row's store number plus 1, not its position, so it stays good through
// sorting and filtering and between clones. Store row 6 gives 7, and SetBookmark(7) looks for row
// 6 in the view.
vb::Variant Recordset::Bookmark() const {
  RequireCurrent();
  RequireScrollable();
  return static_cast<double>(view_[static_cast<size_t>(pos_)] + 1);
}

void Recordset::SetBookmark(const vb::Variant& bookmark) {
  RequireOpen();
  RequireScrollable();
  int64_t row;
  try {
    row = vb::CLngLng(bookmark) - 1;
  } catch (const fdk::Error&) {
    RaiseAdo(adErrInvalidArgument, kSource);
  }
  auto it = std::find(view_.begin(), view_.end(), static_cast<uint32_t>(row));
  // A row that the filter hides is refused like one that does not exist. The test for a negative
  // row covers bookmark 0, whose -1 would wrap to a large number in the search.
  if (row < 0 || it == view_.end()) RaiseAdo(adErrInvalidArgument, kSource);
  pos_ = it - view_.begin();
  currentDeleted_ = false;
  chunkRow_ = -1;
  editMode_ = adEditNone;
}

// Takes a criteria text or one of two group constants. Blank text clears the filter, and each
// accepted filter moves to the first row.
void Recordset::SetFilter(const vb::Variant& criteria) {
  RequireOpen();
  RequireScrollable();
  if (criteria.isString()) {
    std::string text = criteria.str();
    size_t a = text.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) {
      criteria_.reset();
      filter_ = vb::Variant(int32_t{0});
    } else {
      // Parsed before criteria_ and filter_ change, so a text that fails to parse leaves the old
      // filter in force.
      auto parsed = std::make_shared<Criteria>(ParseCriteria(text, store_->fields));
      criteria_ = std::move(parsed);
      filter_ = criteria;
    }
  } else {
    int32_t group;
    try {
      group = vb::CLng(criteria);
    } catch (const fdk::Error&) {
      RaiseAdo(adErrInvalidArgument, kSource);
    }
    if (group != adFilterNone && group != adFilterPendingRecords) RaiseAdo(adErrInvalidArgument, kSource);
    criteria_.reset();
    filter_ = vb::Variant(group);
  }
  RebuildView(true);
}

void Recordset::SetSort(const std::string& sortText) {
  RequireOpen();
  RequireScrollable();
  std::string text = sortText;
  size_t a = text.find_first_not_of(" \t\r\n");
  text = a == std::string::npos ? std::string() : text;
  if (!text.empty()) ParseSort(text, store_->fields);  // raises before anything changes
  // Kept as text because each RebuildView parses it again. A blank one brings back store order,
  // the order in which RebuildView gathers rows.
  sort_ = text;
  RebuildView(true);
}

// Searches from the current row or from the `start` bookmark. With skipRows 0 the current row is
// tested too, so finding the next match after a hit takes skipRows 1.
void Recordset::Find(const std::string& criteria, int32_t skipRows, int32_t direction, const vb::Variant& start) {
  RequireOpen();
  RequireScrollable();
  Criteria c = ParseCriteria(criteria, store_->fields);
  if (!start.isEmpty()) SetBookmark(start);
  if (view_.empty()) return;
  int64_t step = direction == adSearchBackward ? -1 : 1;
  int64_t i = pos_;
  // After a delete pos_ is already the next row: a forward search begins there, a backward one at
  // the row before.
  if (currentDeleted_) {
    currentDeleted_ = false;
    if (step < 0) --i;
  }
  // From before the first row a forward search starts at the first row,
  // from past the last a backward one at the last.
  if (i < 0 && step > 0) i = 0;
  if (i >= static_cast<int64_t>(view_.size()) && step < 0) i = static_cast<int64_t>(view_.size()) - 1;
  // Skipping follows the direction: from position 2, a skip of 1 begins at 3 going forward and at
  // 1 going backward.
  i += step * skipRows;
  uint32_t row = 0;
  RowValue value = [&](size_t f) -> const vb::Variant& { return ValueAt(row, f); };
  for (; i >= 0 && i < static_cast<int64_t>(view_.size()); i += step) {
    row = view_[static_cast<size_t>(i)];
    if (Matches(c, value)) {
      pos_ = i;
      chunkRow_ = -1;
      editMode_ = adEditNone;
      return;
    }
  }
  // Without a match the cursor ends at EOF after a forward search and at BOF after a backward one.
  pos_ = step > 0 ? static_cast<int64_t>(view_.size()) : -1;
}

// The clone uses the same store, so edits made through either are seen by both. It starts on its
// first row without the filter or sort of this one.
std::shared_ptr<Recordset> Recordset::Clone() {
  RequireOpen();
  RequireScrollable();
  auto c = std::make_shared<Recordset>();
  c->UseStore(store_);
  c->fields_.Rebuild(store_->fields.size());
  c->open_ = true;
  c->cursorLocation_ = cursorLocation_;
  c->cursorType_ = cursorType_;
  c->lockType_ = lockType_;
  c->connection_ = connection_;
  c->source_ = source_;
  c->RebuildView(true);
  return c;
}

// Writes rows from the current one on and leaves the cursor after the last row written; a negative
// numRows means all. The row delimiter follows the last row too: (1, Null) and (2, x) with ",",
// ";" and "-" for Null give "1,-;2,x;".
std::string Recordset::GetString(int32_t format, int32_t numRows, const std::string& columnDelimiter,
                                 const std::string& rowDelimiter, const std::string& nullExpr) {
  RequireOpen();
  if (format != adClipString) RaiseAdo(adErrInvalidArgument, kSource);
  std::string out;
  if (currentDeleted_) currentDeleted_ = false;
  if (pos_ < 0 && !view_.empty()) pos_ = 0;
  int64_t done = 0;
  while (!Eof() && (numRows < 0 || done < numRows)) {
    uint32_t row = view_[static_cast<size_t>(pos_)];
    for (size_t f = 0; f < store_->columns.size(); ++f) {
      if (f) out += columnDelimiter;
      const vb::Variant& v = ValueAt(row, f);
      out += (v.isNull() || v.isEmpty()) ? nullExpr : vb::CStr(v);
    }
    out += rowDelimiter;
    ++pos_;
    ++done;
    // Has to happen before the loop tests Eof, or a forward-only recordset would end after the
    // rows it holds.
    if (forward_ && pos_ == static_cast<int64_t>(view_.size())) FetchForward();
  }
  return out;
}

// Saves the rows of the view in its order, so filter and sort apply. Rows that a clone has deleted
// since are left out.
void Recordset::Save(const std::string& path, int32_t format) {
  RequireOpen();
  RequireScrollable();
  if (format != adPersistXML) RaiseAdo(adErrFeatureNotAvailable, kSource);
  std::vector<uint32_t> rows;
  rows.reserve(view_.size());
  for (uint32_t i : view_)
    if (IsLive(store_->status[i])) rows.push_back(i);
  SaveRowsetXml(path, *store_, rows);
}

std::shared_ptr<Recordset> Recordset::NextRecordset(int64_t* recordsAffected) {
  if (recordsAffected) *recordsAffected = 0;
  if (!pending_) return nullptr;
  // Taken out before Close, which would destroy the pending result. The result then passes to the
  // returned recordset, so the next call belongs on that one.
  std::unique_ptr<ProviderResult> result = std::move(pending_);
  if (open_) Close();
  if (!result->NextResult()) return nullptr;
  auto next = std::make_shared<Recordset>();
  next->connection_ = connection_;
  next->source_ = source_;
  if (result->Columns().empty()) {
    if (recordsAffected) *recordsAffected = result->RowsAffected();
    // The closed recordset still carries the result, and NextRecordset does not need an open one,
    // so the caller can go on past a statement without rows.
    next->pending_ = std::move(result);
    return next;  // closed: a result without rows
  }
  auto store = NewStore(result->Columns());
  FillFromResult(*result, *store);
  next->OpenStore(std::move(store));
  next->pending_ = std::move(result);
  return next;
}

// Goes over the whole store, so rows outside the filter are reverted as well.
void Recordset::CancelBatch(int32_t affect) {
  RequireOpen();
  (void)affect;
  RecordStore& store = *store_;
  for (size_t i = 0; i < store.RowCount(); ++i) {
    RowStatus& s = store.status[i];
    // A new row goes away. A changed or deleted one gets its snapshot back; a row deleted without
    // an edit has no snapshot and needs only its status reset. A Removed row stays removed.
    switch (s) {
      case RowStatus::New: s = RowStatus::Removed; break;
      case RowStatus::Modified:
      case RowStatus::Deleted:
        if (auto it = store.edits.find(static_cast<uint32_t>(i)); it != store.edits.end()) {
          RowEdit& e = *it->second;
          // In place, so references to the values stay good.
          if (!e.original.empty()) e.values = e.original;
          e.original.clear();
        }
        s = RowStatus::Unchanged;
        break;
      default: break;
    }
  }
  RebuildView(true);
}

// Writes pending rows in store order, including those the filter hides. The view is not rebuilt,
// so the cursor stays where it is.
void Recordset::UpdateBatch(int32_t affect) {
  RequireOpen();
  (void)affect;
  RecordStore& store = *store_;
  auto isPending = [](RowStatus s) {
    return s == RowStatus::New || s == RowStatus::Modified || s == RowStatus::Deleted;
  };
  bool pending = std::any_of(store.status.begin(), store.status.end(), isPending);
  // Rows that did not come from a statement have no table behind them; they skip the writer and
  // are just marked written below. With nothing pending no connection is needed.
  if (store_->fromStatement && pending) {
    if (!connection_ || connection_->State() != adStateOpen) RaiseAdo(adErrInvalidConnection, kSource);
    ProviderSession& session = connection_->Session();
    // The table of "select * from <table> [where ...]". Drivers' base
    // column names are not trusted (the SQLite3 driver gives the alias), so
    // other statements cannot be written back: that fails clearly rather
    // than reporting success.
    const std::string table = store_->baseTable;
    if (table.empty())
      throw fdk::Error(kProviderError, kSource, "Insufficient base table information for updating or refreshing.");
    // An atomic batch marks its rows written once it is committed: a failure
    // leaves every change pending, as nothing of it was kept.
    std::unique_ptr<RowWriter> writer = session.OpenRowWriter(table, store.fields);
    std::vector<uint32_t> done;
    std::vector<vb::Variant> values, original;
    for (uint32_t r = 0; r < store.RowCount(); ++r) {
      RowStatus s = store.status[r];
      if (!isPending(s)) continue;
      // An insert needs the new values, a delete the original ones, and an update both.
      if (s != RowStatus::Deleted) store.RowValues(r, values);
      if (s != RowStatus::New) store.OriginalValues(r, original);
      if (s == RowStatus::New) writer->Insert(values);
      else if (s == RowStatus::Modified) writer->Update(original, values);
      else writer->Delete(original);
      // Without an atomic batch each row is marked as soon as it is written. If the third of five
      // fails, the first two are settled and a retry begins with the third.
      if (writer->Atomic()) done.push_back(r);
      else MarkWritten(store, r);
    }
    writer->Commit();
    for (uint32_t r : done) MarkWritten(store, r);
    return;
  }
  for (uint32_t r = 0; r < store.RowCount(); ++r)
    if (isPending(store.status[r])) MarkWritten(store, r);
}

void Recordset::Requery() {
  RequireOpen();
  // With nothing to run again, the present rows are shown afresh from the first, under the same
  // filter and sort.
  if (!connection_ || source_.empty()) {
    RebuildView(true);
    return;
  }
  // Copied before Close, which clears the sort. The sort is applied again to the new rows; the
  // filter is not.
  std::string source = source_;
  auto conn = connection_;
  std::string sort = sort_;
  Close();
  LoadFromSource(source, conn, adCmdText);
  source_ = source;
  if (!sort.empty()) SetSort(sort);
}

// Reads the current result into a recordset without a connection. The caller keeps the result and
// can go on to the next one itself.
std::shared_ptr<Recordset> RecordsetFromResult(ProviderResult& result) {
  auto rs = std::make_shared<Recordset>();
  auto store = NewStore(result.Columns());
  FillFromResult(result, *store);
  rs->OpenStore(std::move(store));
  return rs;
}

}  // namespace ado
