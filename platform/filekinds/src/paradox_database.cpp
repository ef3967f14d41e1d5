// Folders of Paradox tables through pxlib: each .db a table, read and
// written (new tables without index or memo files).
// paradox.h declares C functions without extern "C".
extern "C" {
#include <paradox.h>
}
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>

#include "common.h"
#include "folder_tables.h"
#include "kinds.h"
#include "vb/text.h"

namespace filekinds::detail {
namespace {

constexpr long kSdnOfYearZero = 1721425;  // pxlib counts days from 1 January of year 0
constexpr double kMsPerDay = 86400000.0;

// pxlib calls this with data set to the lastError of a PxDoc. The newest message replaces the one
// before; warnings are ignored. Line ends and full stops are cut off the end, because why() puts
// the text into parentheses in the middle of a sentence.
void CollectError(pxdoc_t*, int level, const char* msg, void* data) {
  if (level == PX_Warning || !data || !msg) return;
  auto* last = static_cast<std::string*>(data);
  *last = msg;
  while (!last->empty() && (last->back() == '\n' || last->back() == '.')) last->pop_back();
}

// A pxlib document with its last error text.
struct PxDoc {
  // pxlib keeps the address of this string from the constructor on, so a PxDoc must stay where it
  // is; that is why copying is deleted.
  std::string lastError;
  pxdoc_t* doc = nullptr;
  bool open = false;
  PxDoc() {
    doc = PX_new3(CollectError, nullptr, nullptr, nullptr, &lastError);
    if (!doc) Fail(kErrCannotOpen, "Cannot start the Paradox library.");
  }
  ~PxDoc() {
    if (open) PX_close(doc);
    PX_delete(doc);
  }
  PxDoc(const PxDoc&) = delete;
  PxDoc& operator=(const PxDoc&) = delete;
  std::string why() const { return lastError.empty() ? std::string() : " (" + lastError + ")"; }
};

// Joins a pxlib day count and the milliseconds since midnight into one text. 45296789 ms is
// 12:34:56.789: 12 full hours, 754 full minutes modulo 60 = 34, 45296 full seconds modulo 60 = 56,
// rest 789.
std::string DateText(long days, long msOfDay) {
  int y = 0, m = 0, d = 0;
  PX_SdnToGregorian(days + kSdnOfYearZero, &y, &m, &d);
  DateTime v{y,
             m,
             d,
             static_cast<int>(msOfDay / 3600000),
             static_cast<int>(msOfDay / 60000 % 60),
             static_cast<int>(msOfDay / 1000 % 60),
             static_cast<int>(msOfDay % 1000)};
  return FormatDateTime(v);
}

// Reads one table record by record. The constructor works out the columns and where each field
// lies in a record; next() fetches a record twice, once as raw bytes to tell NULL and once as
// values decoded by pxlib. If the constructor fails, px_ still closes the file, being a finished
// member by then.
class ParadoxTable : public TableReader {
 public:
  explicit ParadoxTable(const std::string& path) : path_(path) {
    if (PX_open_file(px_.doc, path.c_str()) != 0)
      Fail(kErrCannotOpen, "Cannot open the Paradox file '" + path + "'" + px_.why() + ".");
    px_.open = true;
    PX_set_parameter(px_.doc, "targetencoding", "UTF-8");
    // Memo and graphic fields live in the .mb file beside the table.
    const std::string base = path.substr(0, path.size() - 3);
    // Linux tells .mb from .MB, so both are tried and the first readable one is used. The base is
    // the path less its last three characters: "T.db" gives "T.mb"; the path must therefore end in
    // a three-character extension.
    for (const char* ext : {".mb", ".MB"}) {
      if (access((base + ext).c_str(), R_OK) == 0) {
        PX_set_blob_file(px_.doc, (base + ext).c_str());
        break;
      }
    }
    const int n = PX_get_num_fields(px_.doc);
    pxfield_t* fields = PX_get_fields(px_.doc);
    // Fields lie one after another in a record: lengths 10, 4 and 8 give the offsets 0, 10 and 14.
    int offset = 0;
    for (int i = 0; i < n; ++i) {
      const pxfield_t& f = fields[i];
      offsets_.push_back(offset);
      lengths_.push_back(f.px_flen);
      offset += f.px_flen;
      const std::string name = f.px_fname ? f.px_fname : "";
      types_.push_back(f.px_ftype);
      // Each case must add exactly one column, since columns_, types_, offsets_ and lengths_ are
      // read with the same index.
      switch (f.px_ftype) {
        case pxfAlpha: columns_.push_back(TextColumn(name, f.px_flen)); break;
        case pxfDate:
        case pxfTime:
        case pxfTimestamp: columns_.push_back(DateColumn(name)); break;
        case pxfShort: columns_.push_back(SmallIntColumn(name)); break;
        case pxfLong:
        case pxfAutoInc: columns_.push_back(IntegerColumn(name)); break;
        case pxfCurrency: columns_.push_back(CurrencyColumn(name)); break;
        case pxfNumber: columns_.push_back(DoubleColumn(name)); break;
        case pxfLogical: columns_.push_back(BitColumn(name)); break;
        case pxfBCD: columns_.push_back(NumericColumn(name, 32, f.px_fdc)); break;
        case pxfMemoBLOb:
        case pxfFmtMemoBLOb: columns_.push_back(LongTextColumn(name)); break;
        case pxfBytes: columns_.push_back(BinaryColumn(name, f.px_flen)); break;
        default: columns_.push_back(BinaryColumn(name)); break;
      }
    }
    records_ = PX_get_num_records(px_.doc);
    record_buffer_.assign(static_cast<size_t>(std::max(offset, PX_get_recordsize(px_.doc))) + 1, '\0');
  }

  const std::vector<Column>& columns() const override { return columns_; }

  bool next(std::vector<Value>& row) override {
    row.resize(columns_.size());
    if (record_ >= records_) return false;
    // A field of zero bytes is NULL; pxlib does not say so for numbers and dates.
    if (!PX_get_record(px_.doc, record_, record_buffer_.data()))
      Fail(kErrCannotOpen, "Cannot read record " + std::to_string(record_ + 1) + " of the Paradox file '" + path_ +
                               "'" + px_.why() + ".");
    pxval_t** values = PX_retrieve_record(px_.doc, record_);
    if (!values)
      Fail(kErrCannotOpen, "Cannot read record " + std::to_string(record_ + 1) + " of the Paradox file '" + path_ +
                               "'" + px_.why() + ".");
    for (size_t i = 0; i < columns_.size(); ++i) {
      pxval_t* v = values[i];
      const char* raw = record_buffer_.data() + offsets_[i];
      const bool null = std::all_of(raw, raw + lengths_[i], [](char b) { return b == 0; });
      row[i] = null ? Value{} : valueOf(types_[i], v);
      // pxlib allocated the string, the value and the array, and its own free has to release them
      // in that order. valueOf() has copied the bytes by now. The number and the string share a
      // union, so the pointer is freed just for the types that carry a string.
      if (v) {
        if (IsText(types_[i]) && !v->isnull && v->value.str.val) px_.doc->free(px_.doc, v->value.str.val);
        px_.doc->free(px_.doc, v);
      }
    }
    px_.doc->free(px_.doc, values);
    ++record_;
    return true;
  }

  void rewind() override { record_ = 0; }

 private:
  // True for the types whose value pxlib hands over as an allocated string, binary and BCD
  // included. A type holding a number must be listed here, or next() would free that number as a
  // pointer.
  static bool IsText(char type) {
    switch (type) {
      case pxfShort:
      case pxfLong:
      case pxfDate:
      case pxfTime:
      case pxfLogical:
      case pxfAutoInc:
      case pxfTimestamp:
      case pxfNumber:
      case pxfCurrency: return false;
      default: return true;
    }
  }

  static Value valueOf(char type, const pxval_t* v) {
    if (!v || v->isnull) return std::monostate{};
    switch (type) {
      case pxfShort:
      case pxfLong:
      case pxfAutoInc: return static_cast<int64_t>(v->value.lval);
      case pxfLogical: return static_cast<int64_t>(v->value.lval != 0);
      case pxfNumber:
      case pxfCurrency: return v->value.dval;
      case pxfDate: return DateText(v->value.lval, 0);
      case pxfTime: return DateText(DaysFromCivil(1899, 12, 30) - DaysFromCivil(0, 1, 1), v->value.lval);
      case pxfTimestamp: {
        // Rounding first removes fractions of a millisecond; floor keeps the time of day from
        // going negative before day 0: -1 ms becomes day -1 with 86399999 ms.
        const double ms = std::round(v->value.dval);
        const long days = static_cast<long>(std::floor(ms / kMsPerDay));
        return DateText(days, static_cast<long>(ms - days * kMsPerDay));
      }
      case pxfBCD: return std::strtod(v->value.str.val ? v->value.str.val : "", nullptr);
      case pxfAlpha:
      case pxfMemoBLOb:
      case pxfFmtMemoBLOb: {
        if (!v->value.str.val) return std::monostate{};
        // Text ends at its first zero byte; the binary branch goes by the length instead, as zero
        // bytes are data there.
        return std::string(v->value.str.val, std::strlen(v->value.str.val));
      }
      default: {
        if (!v->value.str.val) return std::monostate{};
        const auto* p = reinterpret_cast<const uint8_t*>(v->value.str.val);
        return std::vector<uint8_t>(p, p + std::max(0, v->value.str.len));
      }
    }
  }

  std::string path_;
  PxDoc px_;
  std::vector<Column> columns_;
  std::vector<char> types_;
  std::vector<int> offsets_, lengths_;
  std::vector<char> record_buffer_;
  int records_ = 0;
  int record_ = 0;
};

struct ParadoxField {
  char type;
  int length;
};

// Maps a column to the field type that stores it. The types returned here and the cases in
// ParadoxWriter::append() belong together: a type added here needs a case there, or its value
// would be written as zero.
ParadoxField FieldOf(const Column& c) {
  switch (KindOf(c)) {
    // An alpha field holds at most 255 bytes: size 40 stays 40, while 0 or 1000 becomes 255.
    case ValueKind::Text: return {pxfAlpha, c.size > 0 && c.size <= 255 ? static_cast<int>(c.size) : 255};
    case ValueKind::LongText: return {pxfAlpha, 255};
    case ValueKind::SmallInt: return {pxfShort, 2};
    case ValueKind::Integer: return {pxfLong, 4};
    case ValueKind::BigInt:
    case ValueKind::Double: return {pxfNumber, 8};
    case ValueKind::Currency: return {pxfCurrency, 8};
    case ValueKind::Date: return {pxfTimestamp, 8};
    case ValueKind::Bit: return {pxfLogical, 1};
    case ValueKind::Binary: break;
  }
  Fail(kErrBadValue, "The column '" + c.name + "' is binary; new Paradox tables here cannot hold binary values.");
}

// Writes a new table under a temporary name and gives it its own name in finish(). Call append()
// once for each row, then finish() once; after that both refuse. A writer destroyed without
// finish() leaves no table behind.
class ParadoxWriter : public TableWriter {
 public:
  ParadoxWriter(std::string path, const std::string& table, const std::vector<Column>& columns)
      : path_(std::move(path)), temp_(TemporarySibling(path_)) {
    // The working folder goes with any failure here.
    try {
      std::set<std::string> taken;
      auto* fields = static_cast<pxfield_t*>(px_.doc->malloc(px_.doc, sizeof(pxfield_t) * columns.size(), "fields"));
      for (size_t i = 0; i < columns.size(); ++i) {
        const ParadoxField columnDef = FieldOf(columns[i]);
        // Field names are cut to 25 bytes and kept distinct without regard to case. A second
        // column with the same first 25 bytes keeps 24 of them and gets "1"; a second "Name"
        // becomes "Name1".
        std::string base = columns[i].name.substr(0, 25), name = base;
        for (int n = 1; taken.count(vb::Lower(name)); ++n)
          name = base.substr(0, 25 - std::to_string(n).size()) + std::to_string(n);
        taken.insert(vb::Lower(name));
        fields[i].px_fname = static_cast<char*>(px_.doc->malloc(px_.doc, name.size() + 1, "field name"));
        std::memcpy(fields[i].px_fname, name.c_str(), name.size() + 1);
        fields[i].px_ftype = columnDef.type;
        fields[i].px_flen = columnDef.length;
        fields[i].px_fdc = 0;
        specs_.push_back(columnDef);
        names_.push_back(name);
      }
      // The document owns the field list from here on.
      if (PX_create_file(px_.doc, fields, static_cast<int>(columns.size()), temp_.c_str(), pxfFileTypNonIndexDB) != 0) {
        RemoveTemporary(temp_);
        Fail(kErrCannotOpen, "Cannot create the Paradox file '" + path_ + "'" + px_.why() + ".");
      }
      px_.open = true;
      PX_set_parameter(px_.doc, "tablename", table.c_str());
      // Text is stored in code page 1252 (pxlib does not convert what it writes).
      PX_set_value(px_.doc, "codepage", 1252);
      values_.resize(columns.size());
      pointers_.resize(columns.size());
    } catch (...) {
      // The destructor does not run for a constructor that throws, so the temporary file is
      // removed here.
      RemoveTemporary(temp_);
      throw;
    }
  }

  ~ParadoxWriter() override {
    if (!finished_) RemoveTemporary(temp_);
  }

  void append(const std::vector<Value>& row) override {
    if (finished_) Fail(kErrNotSupported, "The Paradox file '" + path_ + "' is already finished.");
    // Holds the converted bytes until PX_insert_record has read them, as the values below just
    // point into these strings. The vector has its full size from the start, because growing could
    // move the characters of short strings.
    std::vector<std::string> texts(specs_.size());
    for (size_t i = 0; i < specs_.size(); ++i) {
      pxval_t& out = values_[i];
      // The values are reused, so the NULL mark and data of the row before have to go.
      std::memset(&out, 0, sizeof out);
      pointers_[i] = &out;
      out.type = specs_[i].type;
      // A row shorter than the table is filled up with NULL; surplus values are ignored.
      const Value v = i < row.size() ? row[i] : Value{};
      if (std::holds_alternative<std::monostate>(v)) {
        out.isnull = 1;
        continue;
      }
      switch (specs_[i].type) {
        case pxfAlpha: {
          // Converted before the length is checked, because the limit counts bytes of the code
          // page: "ä" is two bytes in UTF-8 and one here.
          if (!FromUtf8(AsText(v), "CP1252", texts[i]))
            Fail(kErrBadValue, "The value '" + AsText(v) + "' for the field '" + names_[i] +
                                   "' has characters that a Paradox table (code page 1252) cannot hold.");
          if (texts[i].size() > static_cast<size_t>(specs_[i].length))
            Fail(kErrBadValue, "The value for the field '" + names_[i] + "' of the Paradox file '" + path_ +
                                   "' is longer than its " + std::to_string(specs_[i].length) + " characters.");
          out.value.str.val = texts[i].data();
          out.value.str.len = static_cast<int>(texts[i].size());
          break;
        }
        case pxfShort:
        case pxfLong:
        case pxfLogical: {
          int64_t n = 0;
          if (!AsInteger(v, n))
            Fail(kErrBadValue, "The field '" + names_[i] + "' takes whole numbers, not '" + AsText(v) + "'.");
          // The lowest number, -32768 or -2147483648, is refused as well: Paradox stores integers
          // with the sign bit flipped, so it would become all zero bytes, which read as NULL.
          const int64_t limit = specs_[i].type == pxfShort ? 32767 : 2147483647;
          if (specs_[i].type == pxfLogical) n = n != 0;
          else if (n > limit || n < -limit)
            Fail(kErrBadValue, "The number " + AsText(v) + " does not fit the field '" + names_[i] + "'.");
          out.value.lval = static_cast<long>(n);
          break;
        }
        case pxfNumber:
        case pxfCurrency: {
          double d = 0;
          if (!AsDouble(v, d))
            Fail(kErrBadValue, "The field '" + names_[i] + "' takes numbers, not '" + AsText(v) + "'.");
          out.value.dval = d;
          break;
        }
        case pxfTimestamp: {
          auto d = ParseDateTime(AsText(v));
          if (!d) Fail(kErrBadValue, "The field '" + names_[i] + "' takes dates, not '" + AsText(v) + "'.");
          // Takes off the same constant that DateText() adds, so a written date reads back
          // unchanged. The value is in milliseconds: 06:00 adds 21600000 to the start of the day.
          const double days = static_cast<double>(PX_GregorianToSdn(d->year, d->month, d->day) - kSdnOfYearZero);
          out.value.dval =
              days * kMsPerDay + (d->hour * 3600.0 + d->minute * 60.0 + d->second) * 1000.0 + d->millisecond;
          break;
        }
      }
    }
    if (PX_insert_record(px_.doc, pointers_.data()) < 0)
      Fail(kErrBadValue, "Cannot write a record of the Paradox file '" + path_ + "'" + px_.why() + ".");
  }

  void finish() override {
    if (finished_) Fail(kErrNotSupported, "The Paradox file '" + path_ + "' is already finished.");
    // Closed before publishing, so that pxlib has written what it holds. finished_ is set before
    // PublishFile() can fail; from then on the destructor leaves the temporary file alone, and the
    // failure branch removes it itself.
    PX_close(px_.doc);
    px_.open = false;
    finished_ = true;
    if (!PublishFile(temp_, path_)) {
      RemoveTemporary(temp_);
      Fail(kErrTableExists, "Cannot finish the Paradox file '" + path_ + "': a file of that name exists now.");
    }
    RemoveTemporaryFolder(temp_);
  }

 private:
  PxDoc px_;
  std::string path_, temp_;
  std::vector<ParadoxField> specs_;
  std::vector<std::string> names_;
  std::vector<pxval_t> values_;
  std::vector<pxval_t*> pointers_;
  bool finished_ = false;
};

// Keeps no table open and remembers just the folder, so each call looks at the files as they are
// now. Readers and writers own their own document and may outlive this object.
class ParadoxFolder : public FileDatabase {
 public:
  explicit ParadoxFolder(std::string folder) : folder_(std::move(folder)) {}

  std::vector<std::string> tables() override { return TablesInFolder(folder_, ".db"); }

  std::unique_ptr<TableReader> open(const std::string& table) override {
    auto file = FileOfTable(folder_, ".db", table);
    if (!file) Fail(kErrNoSuchTable, "The Paradox folder '" + folder_ + "' has no table '" + table + "'.");
    return std::make_unique<ParadoxTable>(*file);
  }

  // A keyed table's first fields are its primary key.
  std::vector<Index> indexes(const std::string& table) override {
    auto file = FileOfTable(folder_, ".db", table);
    if (!file) Fail(kErrNoSuchTable, "The Paradox folder '" + folder_ + "' has no table '" + table + "'.");
    PxDoc px;
    if (PX_open_file(px.doc, file->c_str()) != 0)
      Fail(kErrCannotOpen, "Cannot open the Paradox file '" + *file + "'" + px.why() + ".");
    px.open = true;
    // A table without key fields has no index; with 2 key fields out of 5, the first two make up
    // the primary key.
    const int keys = px.doc->px_head ? px.doc->px_head->px_primarykeyfields : 0;
    if (keys <= 0) return {};
    Index primary;
    primary.name = "PrimaryKey";
    primary.primary = primary.unique = true;
    pxfield_t* fields = PX_get_fields(px.doc);
    for (int i = 0; i < keys && i < PX_get_num_fields(px.doc); ++i) primary.columns.emplace_back(fields[i].px_fname);
    return {primary};
  }

  std::unique_ptr<TableWriter> create(const std::string& table, const std::vector<Column>& columns) override {
    if (table.empty() || table.find('/') != std::string::npos || table.find('.') != std::string::npos)
      Fail(kErrBadValue, "'" + table + "' cannot name a Paradox table (no '/' or '.').");
    if (FileOfTable(folder_, ".db", table))
      Fail(kErrTableExists, "The table '" + table + "' exists in the Paradox folder '" + folder_ + "'.");
    if (columns.empty()) Fail(kErrBadValue, "A Paradox table needs at least one column.");
    if (access(folder_.c_str(), W_OK) != 0)
      Fail(kErrReadOnly, "Cannot create the table '" + table + "': the Paradox folder '" + folder_ + "' is read-only.");
    for (const Column& c : columns) FieldOf(c);  // binary columns fail before anything is made
    return std::make_unique<ParadoxWriter>(folder_ + "/" + table + ".db", table, columns);
  }

  bool readOnly() const override { return access(folder_.c_str(), W_OK) != 0; }

 private:
  std::string folder_;
};

}  // namespace

std::unique_ptr<FileDatabase> OpenParadoxFolder(const std::string& path) {
  return std::make_unique<ParadoxFolder>(FolderOf(path, ".db", "Paradox"));
}

}  // namespace filekinds::detail
