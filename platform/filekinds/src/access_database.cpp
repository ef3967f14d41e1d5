// Access (Jet) files through libmdb, read-only.
#include <glib.h>
#include <mdbtools.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include <unistd.h>

#include "common.h"
#include "drivermap/drivermap.h"
#include "kinds.h"
#include "vb/text.h"

namespace filekinds::detail {
namespace {

// Large enough for the longest memo a form can hold; longer memo text is
// read through the OLE reader below.
constexpr size_t kBindSize = 256 * 1024;
constexpr size_t kShortBind = 4096;

// Closes the handle on each way out, including when Fail throws after the file was opened.
struct MdbCloser {
  void operator()(MdbHandle* h) const { mdb_close(h); }
};
using MdbPtr = std::unique_ptr<MdbHandle, MdbCloser>;

// A definition is read through an open MdbHandle, so it has to be freed before that handle is
// closed; owners of both rely on declaration order for this.
struct TableDefFree {
  void operator()(MdbTableDef* t) const { mdb_free_tabledef(t); }
};
using TableDefPtr = std::unique_ptr<MdbTableDef, TableDefFree>;

// Opens the file and sets the text formats that valueOf depends on. The handle goes into its owner
// before anything else can throw. The catalog is loaded here, so FindEntry, tables() and views()
// can walk it without reading the file again.
MdbPtr OpenMdb(const std::string& path) {
  MdbHandle* h = mdb_open(path.c_str(), MDB_NOFLAGS);
  if (!h) Fail(kErrCannotOpen, "Cannot open the Access file '" + path + "': it is missing or not a Jet database.");
  MdbPtr mdb(h);
  // Both formats are set alike, so a date cell has one text shape whichever of them libmdb picks
  // for the column.
  mdb_set_date_fmt(h, "%Y-%m-%d %H:%M:%S");
  mdb_set_shortdate_fmt(h, "%Y-%m-%d %H:%M:%S");
  // valueOf tests the first character of a Boolean's text against '0', so that text has to be a
  // digit and not a word.
  mdb_set_boolean_fmt_numbers(h);
  mdb_set_bind_size(h, kBindSize);
  // MDB_ANY loads queries and system tables as well as user tables; views() needs both.
  if (!mdb_read_catalog(h, MDB_ANY))
    Fail(kErrCannotOpen, "Cannot read the table list of the Access file '" + path + "'.");
  return mdb;
}

// Returns the first entry of this type with this name, or null. The entry belongs to the handle's
// catalog: callers must not free it, and it is good only while the handle is open.
MdbCatalogEntry* FindEntry(MdbHandle* mdb, const std::string& name, int type) {
  for (unsigned i = 0; i < mdb->num_catalog; ++i) {
    auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
    if (e->object_type == type && vb::SameName(e->object_name, name)) return e;
  }
  return nullptr;
}

// Jet keeps this property as text, so several spellings of true are accepted. A column without the
// property counts as not required.
bool IsRequired(const MdbColumn* col) {
  const char* value = mdb_col_get_prop(col, "Required");
  return value && (vb::SameName(value, "yes") || vb::SameName(value, "true") || std::strcmp(value, "1") == 0);
}

// Must stay in step with AccessTable::valueOf: the type declared here has to suit the kind of
// Value given there for the same Jet type. Unknown types are long text in both.
Column TypedColumnOf(MdbHandle* mdb, const MdbColumn* col) {
  const std::string name = col->name;
  switch (col->col_type) {
    // valueOf gives 0 or 1 for this type and no NULL, hence not nullable.
    case MDB_BOOL: {
      Column c = BitColumn(name);
      c.nullable = false;
      return c;
    }
    // Only the declared name changes; the ADO type stays 17 as ByteColumn set it.
    case MDB_BYTE: {
      Column c = ByteColumn(name);
      c.declType = "TINYINT";
      return c;
    }
    case MDB_INT: return SmallIntColumn(name);
    case MDB_LONGINT: return IntegerColumn(name);
    case MDB_COMPLEX: return IntegerColumn(name);
    case MDB_MONEY: return CurrencyColumn(name);
    case MDB_FLOAT: return SingleColumn(name);
    case MDB_DOUBLE: return DoubleColumn(name);
    case MDB_DATETIME: return DateColumn(name);
    case MDB_BINARY: return BinaryColumn(name, col->col_size);
    case MDB_OLE: return BinaryColumn(name);
    case MDB_MEMO: return LongTextColumn(name);
    case MDB_REPID: return GuidColumn(name);
    case MDB_NUMERIC: return NumericColumn(name, col->col_prec, col->col_scale);
    case MDB_TEXT: {
      // Jet 4 stores text as two bytes a character.
      const int64_t chars = mdb->f->jet_version == 0 /* Jet 3 */ ? col->col_size : col->col_size / 2;
      // A stored width of 100 bytes becomes VARCHAR(50) in Jet 4 and VARCHAR(100) in Jet 3. A
      // width that comes out as 0 falls back to 255.
      return TextColumn(name, chars > 0 ? chars : 255);
    }
    default: return LongTextColumn(name);
  }
}

Column ColumnOf(MdbHandle* mdb, const MdbColumn* col) {
  Column c = TypedColumnOf(mdb, col);
  c.required = IsRequired(col);
  return c;
}

// Reads one table through a handle of its own, because the page buffer and the scan position live
// in libmdb's structures and a shared handle would let two scans disturb each other. libmdb writes
// each fetched row into buffers_ and lengths_, and next() turns them into Values before the
// following fetch overwrites them.
class AccessTable : public TableReader {
 public:
  AccessTable(const std::string& path, const std::string& table) : mdb_(OpenMdb(path)) {
    MdbCatalogEntry* entry = FindEntry(mdb_.get(), table, MDB_TABLE);
    if (!entry) Fail(kErrNoSuchTable, "The Access file '" + path + "' has no table '" + table + "'.");
    table_.reset(mdb_read_table(entry));
    if (!table_ || !mdb_read_columns(table_.get()))
      Fail(kErrCannotOpen, "Cannot read the table '" + table + "' of the Access file '" + path + "'.");
    const unsigned n = table_->num_cols;
    // Both vectors get their full size before the loop, since libmdb keeps the addresses handed to
    // mdb_bind_column. Growing either one later would leave it writing to freed memory.
    buffers_.resize(n);
    lengths_.assign(n, 0);
    for (unsigned i = 0; i < n; ++i) {
      auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table_->columns, i));
      columns_.push_back(ColumnOf(mdb_.get(), col));
      types_.push_back(col->col_type);
      // Only memo and OLE values come near the bind size; other values are
      // short (255 characters, 510 bytes at most).
      const bool large = col->col_type == MDB_MEMO || col->col_type == MDB_OLE;
      buffers_[i].assign(large ? kBindSize + 1 : kShortBind, '\0');
      // libmdb counts bound columns from 1, while the vectors here count from 0.
      mdb_bind_column(table_.get(), static_cast<int>(i + 1), buffers_[i].data(), &lengths_[i]);
    }
    mdb_rewind_table(table_.get());
  }

  const std::vector<Column>& columns() const override { return columns_; }

  // At the end the row still gets the right width, but its cells are then leftovers of the
  // previous call and not data.
  bool next(std::vector<Value>& row) override {
    row.resize(columns_.size());
    if (!mdb_fetch_row(table_.get())) return false;
    for (size_t i = 0; i < columns_.size(); ++i) row[i] = valueOf(i);
    return true;
  }

  void rewind() override { mdb_rewind_table(table_.get()); }

 private:
  // Converts the bound text of column i for the row just fetched. A length of 0 is read as NULL
  // for each type but Boolean, so text without characters comes out as NULL too.
  Value valueOf(size_t i) {
    auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table_->columns, i));
    const int len = lengths_[i];
    const char* text = buffers_[i].data();
    switch (types_[i]) {
      case MDB_BOOL: return static_cast<int64_t>(len > 0 && text[0] != '0');
      case MDB_BYTE:
      case MDB_INT:
      case MDB_LONGINT:
      case MDB_COMPLEX:
        if (len == 0) return std::monostate{};
        return static_cast<int64_t>(std::strtoll(text, nullptr, 10));
      case MDB_MONEY:
        if (len == 0) return std::monostate{};
        return std::strtod(text, nullptr);
      case MDB_FLOAT:
      case MDB_DOUBLE: {
        if (len == 0) return std::monostate{};
        // libmdb's text keeps 16 digits; the stored bits give the exact value.
        const double shown = std::strtod(text, nullptr);
        // The stored bits are used only if the value's length fits its type and all its bytes lie
        // inside the page buffer.
        const int size = types_[i] == MDB_DOUBLE ? 8 : 4;
        if (col->cur_value_len == size && col->cur_value_start >= 0 &&
            col->cur_value_start + size <= static_cast<int>(sizeof mdb_->pg_buf)) {
          const double exact = size == 8 ? mdb_get_double(mdb_->pg_buf, col->cur_value_start)
                                         : static_cast<double>(mdb_get_single(mdb_->pg_buf, col->cur_value_start));
          // Guards against bits that do not belong to this value: they must agree with the text to
          // about nine digits, so a shown 5000 allows a difference of 0.000005. Otherwise the text
          // wins.
          if (std::fabs(exact - shown) <= 1e-9 * std::max(1.0, std::fabs(shown))) return exact;
        }
        return shown;
      }
      case MDB_NUMERIC: {
        if (len == 0) return std::monostate{};
        // Eighteen digits always fit in 64 bits, nineteen may not. So NUMERIC(18,0) is read as an
        // integer, while NUMERIC(19,0) or NUMERIC(10,2) becomes a double.
        if (col->col_scale == 0 && col->col_prec <= 18) return static_cast<int64_t>(std::strtoll(text, nullptr, 10));
        return std::strtod(text, nullptr);
      }
      case MDB_BINARY:
        if (len == 0) return std::monostate{};
        // Goes by the length and not by a terminator, because binary data may hold zero bytes.
        return std::vector<uint8_t>(text, text + len);
      case MDB_OLE: {
        if (len == 0) return std::monostate{};
        size_t size = 0;
        // The bound buffer serves only to tell whether there is a value. The whole value comes
        // back in a separate block, which is copied and must then be released with free.
        void* data = mdb_ole_read_full(mdb_.get(), col, &size);
        if (!data) return std::monostate{};
        std::vector<uint8_t> bytes(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        std::free(data);
        return bytes;
      }
      default:
        if (len == 0) return std::monostate{};
        // A length that reaches the bind size may mean text cut to fit, so the read fails instead
        // of passing on a shortened memo.
        if (types_[i] == MDB_MEMO && static_cast<size_t>(len) >= kBindSize - 1)
          Fail(kErrNotSupported, "A memo value of the column '" + columns_[i].name + "' is longer than " +
                                     std::to_string(kBindSize / 1024) + " KB, more than can be read here.");
        return std::string(text, std::strlen(text));
    }
  }

  // Declared before table_ so that it is destroyed after it; the definition refers to this handle.
  MdbPtr mdb_;
  TableDefPtr table_;
  std::vector<Column> columns_;
  std::vector<int> types_;
  std::vector<std::string> buffers_;
  std::vector<int> lengths_;
};

// Answers questions about the catalog and indexes from one handle kept open for its lifetime, and
// gives each reader a handle of its own. The catalog is read once, at construction, so the lists
// of tables and views reflect that moment.
class AccessDatabase : public FileDatabase {
 public:
  explicit AccessDatabase(std::string path) : path_(std::move(path)), mdb_(OpenMdb(path_)) {}

  std::vector<std::string> tables() override {
    std::vector<std::string> names;
    for (unsigned i = 0; i < mdb_->num_catalog; ++i) {
      auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb_->catalog, i));
      // Leaves out Jet's system tables. They can still be read by name, as views() does with
      // MSysQueries.
      if (mdb_is_user_table(e)) names.emplace_back(e->object_name);
    }
    return names;
  }

  // Row-returning stored queries (select, crosstab, union), as the Jet
  // provider lists views; action queries and hidden "~" queries are left out.
  std::vector<std::string> views() override {
    // Works in two passes: the first collects the kind of each query from MSysQueries, the second
    // walks the catalog for names and keeps those whose kind returns rows.
    std::map<unsigned long, int> queryKinds;  // object id -> kind flag
    if (!FindEntry(mdb_.get(), "MSysQueries", MDB_TABLE)) return {};
    {
      AccessTable q(path_, "MSysQueries");
      const auto& cols = q.columns();
      // The columns are found by name, so their order in the system table does not matter; -1
      // means not found, and then no views are listed.
      int attr = -1, flag = -1, object = -1;
      for (size_t i = 0; i < cols.size(); ++i) {
        if (vb::SameName(cols[i].name, "Attribute")) attr = static_cast<int>(i);
        if (vb::SameName(cols[i].name, "Flag")) flag = static_cast<int>(i);
        if (vb::SameName(cols[i].name, "ObjectId")) object = static_cast<int>(i);
      }
      if (attr < 0 || flag < 0 || object < 0) return {};
      std::vector<Value> row;
      while (q.next(row)) {
        int64_t a = 0, f = 0, id = 0;
        // The row of attribute 1 carries the kind of the query in its flag.
        if (AsInteger(row[attr], a) && a == 1 && AsInteger(row[flag], f) && AsInteger(row[object], id))
          queryKinds[static_cast<unsigned long>(id) & 0x00FFFFFFUL] = static_cast<int>(f);
      }
    }
    std::vector<std::string> names;
    for (unsigned i = 0; i < mdb_->num_catalog; ++i) {
      auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb_->catalog, i));
      if (e->object_type != MDB_QUERY || e->object_name[0] == '~') continue;
      // Both sides are cut to their low 24 bits, because the stored id may carry flags in its top
      // byte. An ObjectId of -2147483630 (hex 80000012) and a table_pg of 18 both give 18.
      auto it = queryKinds.find(e->table_pg & 0x00FFFFFFUL);
      // A query without an attribute 1 row has no known kind and is not listed.
      if (it == queryKinds.end()) continue;
      const int kind = it->second;
      if (kind == 1 || kind == 6 || kind == 9) names.emplace_back(e->object_name);
    }
    return names;
  }

  // Reads a fresh definition on the shared handle and copies out the names, so nothing returned
  // depends on it. An unknown table throws; a table without indexes gives an empty list.
  std::vector<Index> indexes(const std::string& table) override {
    MdbCatalogEntry* entry = FindEntry(mdb_.get(), table, MDB_TABLE);
    if (!entry) Fail(kErrNoSuchTable, "The Access file '" + path_ + "' has no table '" + table + "'.");
    TableDefPtr def(mdb_read_table(entry));
    if (!def || !mdb_read_columns(def.get()))
      Fail(kErrCannotOpen, "Cannot read the indexes of '" + table + "' in the Access file '" + path_ + "'.");
    mdb_read_indices(def.get());
    std::vector<Index> result;
    if (!def->indices) return result;
    for (unsigned i = 0; i < def->num_idxs; ++i) {
      auto* idx = static_cast<MdbIndex*>(g_ptr_array_index(def->indices, i));
      if (idx->index_type == 2) continue;  // the foreign side of a relationship
      Index out;
      out.name = idx->name;
      out.primary = idx->index_type == 1;
      // A primary key is reported as unique whether or not its flag says so.
      out.unique = out.primary || (idx->flags & MDB_IDX_UNIQUE) != 0;
      // The second limit keeps k inside the fixed array of key columns, whatever count the file
      // states.
      for (unsigned k = 0; k < idx->num_keys && k < MDB_MAX_IDX_COLS; ++k) {
        // Key column numbers start at 1, so 3 picks the column at position 2. A number outside the
        // table is skipped.
        const int colNum = idx->key_col_num[k] - 1;
        if (colNum < 0 || static_cast<unsigned>(colNum) >= def->num_cols) continue;
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(def->columns, colNum));
        out.columns.emplace_back(col->name);
      }
      result.push_back(std::move(out));
    }
    return result;
  }

  // The reader keeps nothing of this object and may outlive it.
  std::unique_ptr<TableReader> open(const std::string& table) override {
    return std::make_unique<AccessTable>(path_, table);
  }

  // Fail throws, so there is nothing to return.
  std::unique_ptr<TableWriter> create(const std::string& table, const std::vector<Column>&) override {
    Fail(kErrReadOnly, "Cannot create the table '" + table + "' in the Access file '" + path_ +
                           "': Jet files are read-only on Linux.");
  }

  bool readOnly() const override { return true; }

 private:
  // Must stay declared before mdb_: the constructor moves its argument in here, and mdb_ is then
  // opened from path_.
  std::string path_;
  MdbPtr mdb_;
};

}  // namespace

// Sorts out the cases that deserve their own message before libmdb sees the file. Any other kind
// goes on to OpenMdb, which throws if libmdb cannot open it.
std::unique_ptr<FileDatabase> OpenAccessFile(const std::string& path) {
  const drivermap::FileKind kind = drivermap::DetectFileKind(path);
  if (kind == drivermap::FileKind::Missing || ::access(path.c_str(), R_OK) != 0)
    Fail(kErrCannotOpen, "Cannot open the Access file '" + path + "': it does not exist or cannot be read.");
  if (kind == drivermap::FileKind::Sqlite)
    Fail(kErrNotSupported,
         "The file '" + path + "' is a SQLite database, not a Jet file; the application database attaches it.");
  return std::make_unique<AccessDatabase>(path);
}

}  // namespace filekinds::detail
