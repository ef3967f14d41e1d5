// Folders of dBase files through shapelib's DBF API: each .dbf a table,
// read and written. Memo text is read from the .dbt beside the table.
#include <shapefil.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "common.h"
#include "folder_tables.h"
#include "kinds.h"
#include "vb/text.h"

namespace filekinds::detail {
namespace {

// Closing also writes out shapelib's pending record and header, so resetting a DbfPtr is what
// completes a file being written.
struct DbfCloser {
  void operator()(DBFInfo* h) const { DBFClose(h); }
};
using DbfPtr = std::unique_ptr<DBFInfo, DbfCloser>;

// The code page of a table's text: its .cpg file or its language driver.
const char* SourceCodePage(DBFHandle h) {
  const char* cp = DBFGetCodePage(h);
  // Null means that no code page is known. The reader then judges each text by its bytes, and the
  // writer falls back to CP1252.
  if (!cp) return nullptr;
  std::string c = vb::Lower(cp);
  if (c.find("utf-8") != std::string::npos || c.find("utf8") != std::string::npos || c == "65001") return "UTF-8";
  // The "ldid/" names are compared whole, because "ldid/1" is also the start of longer ones such
  // as "ldid/100".
  if (c == "ldid/1" || c.find("437") != std::string::npos) return "CP437";
  if (c == "ldid/2" || c.find("850") != std::string::npos) return "CP850";
  if (c == "ldid/3" || c == "ldid/87" || c.find("1252") != std::string::npos) return "CP1252";
  if (c.find("1250") != std::string::npos || c == "ldid/200") return "CP1250";
  if (c.find("1251") != std::string::npos || c == "ldid/201") return "CP1251";
  // A code page outside this list is treated the same as none at all.
  return nullptr;
}

// Memo files: dBase III blocks of 512 bytes ending in 0x1A; dBase IV
// blocks with a header (FF FF 08 00, length) and a block size in the file header.
class MemoFile {
 public:
  // The path must end in a four-character extension such as ".dbf", which is cut off to find the
  // memo file of the same base name.
  explicit MemoFile(const std::string& dbfPath) {
    std::string base = dbfPath.substr(0, dbfPath.size() - 4);
    for (const char* ext : {".dbt", ".DBT"}) {
      in_.open(base + ext, std::ios::binary);
      if (in_) break;
      in_.clear();
    }
    if (in_) {
      unsigned char head[24] = {};
      in_.read(reinterpret_cast<char*>(head), sizeof head);
      // The block size is a little-endian 16-bit number at offset 20: bytes 00 04 give 1024.
      // Values below 64 are taken as no size given, and 512 is used.
      const unsigned size = head[20] | (head[21] << 8);
      blockSize_ = size >= 64 ? size : 512;
    }
  }
  bool present() { return in_.is_open(); }

  // Block numbers count from the start of the file, whose block 0 is the header, so zero or less
  // means no memo. The result is empty when nothing can be read there.
  std::optional<std::string> read(long block) {
    if (!in_ || block <= 0) return std::nullopt;
    in_.clear();
    // Block 3 of 512 bytes starts at byte 1536. The cast comes before the multiplication so that
    // the offset is computed in the wide stream type.
    in_.seekg(static_cast<std::streamoff>(block) * blockSize_);
    unsigned char head[8] = {};
    in_.read(reinterpret_cast<char*>(head), 8);
    if (in_.gcount() < 8) return std::nullopt;
    std::string text;
    if (head[0] == 0xFF && head[1] == 0xFF && head[2] == 0x08 && head[3] == 0x00) {
      uint32_t length = head[4] | (head[5] << 8) | (head[6] << 16) | (static_cast<uint32_t>(head[7]) << 24);
      // The stored length includes the 8 header bytes, so 108 means 100 bytes of content. Less
      // than 8 would wrap around in the subtraction below, and the 1 GiB cap keeps a damaged
      // length from causing a huge allocation.
      if (length < 8 || length > (1u << 30)) return std::nullopt;
      text.resize(length - 8);
      in_.read(text.data(), static_cast<std::streamsize>(text.size()));
      text.resize(static_cast<size_t>(in_.gcount()));
    } else {
      // Without the header mark, the 8 bytes already read are the start of the text itself and
      // must be kept.
      text.assign(reinterpret_cast<char*>(head), 8);
      char buf[512];
      // Reads on until the end mark appears or the file ends; the size cap stops a file that has
      // no mark.
      while (text.find('\x1A') == std::string::npos && in_) {
        in_.read(buf, sizeof buf);
        text.append(buf, static_cast<size_t>(in_.gcount()));
        if (text.size() > (1u << 30)) return std::nullopt;
      }
      // When there is no end mark, find gives npos, the largest size_t, and min keeps the whole
      // text.
      text.resize(std::min(text.size(), text.find('\x1A')));
    }
    return text;
  }

 private:
  std::ifstream in_;
  unsigned blockSize_ = 512;
};

// Reads one table forward, record by record. columns_ and types_ run parallel and are indexed by
// the dBase field number, so a field must be added to both or neither.
class DbaseTable : public TableReader {
 public:
  explicit DbaseTable(const std::string& path) : path_(path), memo_(path) {
    dbf_.reset(DBFOpen(path.c_str(), "rb"));
    if (!dbf_) Fail(kErrCannotOpen, "Cannot open the dBase file '" + path + "'.");
    // Must be set before the loop below, since text() uses it to convert the field names.
    codePage_ = SourceCodePage(dbf_.get());
    const int n = DBFGetFieldCount(dbf_.get());
    for (int i = 0; i < n; ++i) {
      char name[XBASE_FLDNAME_LEN_READ + 1] = {};
      int width = 0, decimals = 0;
      DBFGetFieldInfo(dbf_.get(), i, name, &width, &decimals);
      const char type = DBFGetNativeFieldType(dbf_.get(), i);
      types_.push_back(type);
      std::string columnName = text(name);
      switch (type) {
        case 'N':
        case 'F':
          // Nine digits reach at most 999999999, which fits 32 bits, while ten could pass
          // 2147483647. Wider fields and those with decimals are therefore read as doubles.
          columns_.push_back(decimals == 0 && width <= 9 ? IntegerColumn(columnName) : DoubleColumn(columnName));
          break;
        case 'L': columns_.push_back(BitColumn(columnName)); break;
        case 'D': columns_.push_back(DateColumn(columnName)); break;
        case 'M': columns_.push_back(LongTextColumn(columnName)); break;
        case 'B':
        case 'G': columns_.push_back(BinaryColumn(columnName)); break;  // blocks of the memo file
        case 'C': columns_.push_back(TextColumn(columnName, width > 0 ? width : 254)); break;
        default:
          // An unknown type refuses the whole table, so valueOf() meets only the letters listed
          // above.
          Fail(kErrNotSupported, "The field '" + columnName + "' of '" + path + "' has the type '" +
                                     std::string(1, type) + "', which is not a dBase type (a FoxPro file?).");
      }
    }
    records_ = DBFGetRecordCount(dbf_.get());
  }

  const std::vector<Column>& columns() const override { return columns_; }

  // Skips records marked as deleted, which stay in a dBase file until it is packed. record_ moves
  // on only after the values are read, because valueOf() reads from the current record.
  bool next(std::vector<Value>& row) override {
    row.resize(columns_.size());
    while (record_ < records_ && DBFIsRecordDeleted(dbf_.get(), record_)) ++record_;
    if (record_ >= records_) return false;
    for (size_t i = 0; i < columns_.size(); ++i) row[i] = valueOf(static_cast<int>(i));
    ++record_;
    return true;
  }

  void rewind() override { record_ = 0; }

 private:
  // A declared single-byte code page is converted and declared UTF-8 passes through unchanged.
  // With none declared, valid UTF-8 is kept and other bytes are read as CP1252: C3 A9 stays "é",
  // and a lone E9 becomes "é" too.
  std::string text(const char* raw) const {
    std::string_view bytes(raw);
    if (codePage_ && std::strcmp(codePage_, "UTF-8") != 0) return ToUtf8(bytes, codePage_);
    if (!codePage_ && !IsValidUtf8(bytes)) return ToUtf8(bytes, "CP1252");
    return std::string(bytes);
  }

  Value valueOf(int field) {
    DBFHandle h = dbf_.get();
    if (DBFIsAttributeNULL(h, record_, field)) return std::monostate{};
    // The pointer leads into a buffer that shapelib reuses for the next read, so each case below
    // converts or copies the text before returning.
    const char* raw = DBFReadStringAttribute(h, record_, field);
    if (!raw) return std::monostate{};
    switch (types_[field]) {
      case 'N':
      case 'F': {
        // Type 3 is given only to fields of at most nine characters, so this cannot overflow.
        if (columns_[field].adoType == 3) return static_cast<int64_t>(std::strtoll(raw, nullptr, 10));
        return std::strtod(raw, nullptr);
      }
      case 'L': {
        const char c = raw[0];
        if (c == 'T' || c == 't' || c == 'Y' || c == 'y') return int64_t{1};
        if (c == 'F' || c == 'f' || c == 'N' || c == 'n') return int64_t{0};
        // Other marks, such as "?" or a blank, mean a logical value that was never set, and become
        // NULL.
        return std::monostate{};
      }
      case 'D': {
        // YYYYMMDD
        if (std::strlen(raw) < 8) return std::monostate{};
        DateTime d;
        // The widths split the digits without separators: "20240131" gives 2024, 1 and 31. A blank
        // date yields no numbers and becomes NULL.
        if (std::sscanf(raw, "%4d%2d%2d", &d.year, &d.month, &d.day) != 3) return std::monostate{};
        return FormatDateTime(d);
      }
      case 'B':
      case 'G': {
        // The field holds only the block number as text; a blank one parses as 0.
        const long block = std::strtol(raw, nullptr, 10);
        auto bytes = memo_.read(block);
        if (!bytes) {
          // No block number means no value, which is NULL. A positive number that cannot be read
          // is an error, so that lost data does not pass for an empty field.
          if (block <= 0) return std::monostate{};
          Fail(kErrCannotOpen,
               "Cannot read the binary value of the dBase file '" + path_ + "' (its .dbt file is missing or damaged).");
        }
        return std::vector<uint8_t>(bytes->begin(), bytes->end());
      }
      case 'M': {
        const long block = std::strtol(raw, nullptr, 10);
        auto memo = memo_.read(block);
        if (!memo) {
          if (block <= 0) return std::monostate{};
          Fail(kErrCannotOpen,
               "Cannot read the memo text of the dBase file '" + path_ + "' (its .dbt file is missing or damaged).");
        }
        return text(memo->c_str());
      }
      default: {
        std::string s = text(raw);
        // Character fields are padded with blanks and cannot tell an empty text from a missing
        // one, so empty is read as NULL.
        if (s.empty()) return std::monostate{};
        return s;
      }
    }
  }

  std::string path_;
  DbfPtr dbf_;
  MemoFile memo_;
  // Points to a string literal from SourceCodePage(), so it needs no freeing; null when no code
  // page is known.
  const char* codePage_ = nullptr;
  std::vector<Column> columns_;
  std::vector<char> types_;
  // Counted once on opening and includes deleted records.
  int records_ = 0;
  int record_ = 0;
};

// A field as dBase stores it: the native type letter, the full width in bytes (sign and decimal
// point included) and the digits after the point.
struct FieldSpec {
  char type;
  int width;
  int decimals;
};

// Chooses the field for a new column, wide enough for the longest text of its type where dBase
// allows it.
FieldSpec SpecOf(const Column& c) {
  switch (KindOf(c)) {
    case ValueKind::Text: {
      // Sizes that are unset or above 254 become 254, so the default text size of 255 gives a
      // field of 254 bytes.
      int width = c.size > 0 && c.size <= 254 ? static_cast<int>(c.size) : 254;
      return {'C', width, 0};
    }
    // Long text gets a plain character field, since this writer makes no memo files; append()
    // refuses values over 254 bytes.
    case ValueKind::LongText: return {'C', 254, 0};
    case ValueKind::SmallInt: return {'N', 6, 0};
    // "-2147483648" has 11 characters; in the same way -32768 needs 6 and the lowest 64-bit
    // integer 20.
    case ValueKind::Integer: return {'N', 11, 0};
    case ValueKind::BigInt: return {'N', 20, 0};
    // With 8 decimals and the point, 11 characters remain for the sign and whole digits; currency
    // with 4 decimals keeps 15.
    case ValueKind::Double: return {'N', 20, 8};
    case ValueKind::Currency: return {'N', 20, 4};
    case ValueKind::Date: return {'D', 8, 0};
    case ValueKind::Bit: return {'L', 1, 0};
    case ValueKind::Binary: break;
  }
  Fail(kErrBadValue, "The column '" + c.name + "' is binary; a dBase table cannot hold binary values.");
}

// dBase field names: at most 10 characters, unique without regard to case.
std::vector<std::string> FieldNames(const std::vector<Column>& columns) {
  std::vector<std::string> names;
  std::set<std::string> taken;
  for (const Column& c : columns) {
    std::string base = c.name.substr(0, XBASE_FLDNAME_LEN_WRITE);
    std::string name = base;
    // The number replaces the end of the name instead of lengthening it: after "CustomerName" has
    // become "CustomerNa", "CustomerNameOld" becomes "CustomerN1". The loop goes on until a name
    // is free.
    for (int n = 1; taken.count(vb::Lower(name)); ++n) {
      std::string suffix = std::to_string(n);
      name = base.substr(0, XBASE_FLDNAME_LEN_WRITE - suffix.size()) + suffix;
    }
    taken.insert(vb::Lower(name));
    names.push_back(name);
  }
  return names;
}

// Writes a table into a file of its own name beside it, which finish()
// moves into place: a new table, or a copy of an existing one that takes
// the place of the original.
class DbaseWriter : public TableWriter {
 public:
  // A new table with the given columns.
  DbaseWriter(std::string path, const std::vector<Column>& columns) : path_(std::move(path)) {
    // temp_ has no extension, because both a .dbf and a .cpg are made from it.
    temp_ = TemporarySibling(path_.substr(0, path_.size() - 4));
    // Naming UTF-8 here makes shapelib write the .cpg file that tells readers the encoding.
    dbf_.reset(DBFCreateEx((temp_ + ".dbf").c_str(), "UTF-8"));
    if (!dbf_) {
      removeTemp();
      Fail(kErrCannotOpen, "Cannot create the dBase file '" + path_ + "'.");
    }
    // The working files go with any failure here.
    try {
      const std::vector<std::string> names = FieldNames(columns);
      for (size_t i = 0; i < columns.size(); ++i) {
        const FieldSpec columnDef = SpecOf(columns[i]);
        specs_.push_back(columnDef);
        if (DBFAddNativeFieldType(dbf_.get(), names[i].c_str(), columnDef.type, columnDef.width, columnDef.decimals) <
            0) {
          Fail(kErrBadValue, "Cannot add the field '" + columns[i].name + "' to the dBase file '" + path_ + "'.");
        }
      }
      names_ = names;
    } catch (...) {
      // A constructor that throws gets no destructor call, so the cleanup has to happen here
      // before the error goes on.
      discard();
      throw;
    }
    utf8_ = true;
  }

  // More rows for the existing table at path.
  explicit DbaseWriter(std::string path) : path_(std::move(path)), replace_(true) {
    temp_ = TemporarySibling(path_.substr(0, path_.size() - 4));
    std::error_code ec;
    // Rows go into the copy, so the original stays as it was until finish() succeeds.
    std::filesystem::copy_file(path_, temp_ + ".dbf", ec);
    if (ec) {
      removeTemp();
      Fail(kErrCannotOpen, "Cannot add rows to the dBase file '" + path_ + "': " + ec.message() + ".");
    }
    dbf_.reset(DBFOpen((temp_ + ".dbf").c_str(), "rb+"));
    if (!dbf_) {
      removeTemp();
      Fail(kErrCannotOpen, "Cannot open the dBase file '" + path_ + "' for writing.");
    }
    const char* cp = SourceCodePage(dbf_.get());
    utf8_ = cp && std::strcmp(cp, "UTF-8") == 0;
    codePage_ = cp && !utf8_ ? cp : "CP1252";
    for (int i = 0; i < DBFGetFieldCount(dbf_.get()); ++i) {
      char name[XBASE_FLDNAME_LEN_READ + 1] = {};
      int width = 0, decimals = 0;
      DBFGetFieldInfo(dbf_.get(), i, name, &width, &decimals);
      // The specs come from the file and not from SpecOf(), so append() checks values against the
      // real field widths.
      specs_.push_back({DBFGetNativeFieldType(dbf_.get(), i), width, decimals});
      names_.emplace_back(name);
    }
    // New rows go after the last record; deleted ones are counted and not reused.
    records_ = DBFGetRecordCount(dbf_.get());
  }

  ~DbaseWriter() override {
    // An open handle means that finish() was never reached, so the unfinished work is thrown away.
    if (dbf_) discard();
  }

  // Writes one row by field position, not by name, converting each value to the form of its field.
  // A value that does not fit raises an error.
  void append(const std::vector<Value>& row) override {
    if (!dbf_) Fail(kErrNotSupported, "The dBase file '" + path_ + "' is already finished.");
    DBFHandle h = dbf_.get();
    const int record = records_;
    for (size_t i = 0; i < specs_.size(); ++i) {
      const int field = static_cast<int>(i);
      // Missing values at the end of a short row are written as NULL.
      const Value v = i < row.size() ? row[i] : Value{};
      const FieldSpec& columnDef = specs_[i];
      int ok = 1;
      if (std::holds_alternative<std::monostate>(v)) {
        ok = DBFWriteNULLAttribute(h, record, field);
      } else if (columnDef.type == 'N' || columnDef.type == 'F') {
        double d = 0;
        if (!AsDouble(v, d))
          Fail(kErrBadValue, "The field '" + names_[i] + "' takes numbers, not '" + AsText(v) + "'.");
        ok = DBFWriteDoubleAttribute(h, record, field, d);
        if (!ok) Fail(kErrBadValue, "The number " + AsText(v) + " does not fit the field '" + names_[i] + "'.");
      } else if (columnDef.type == 'L') {
        int64_t b = 0;
        // Zero is written as F and every other number as T.
        if (!AsInteger(v, b))
          Fail(kErrBadValue, "The field '" + names_[i] + "' takes True or False, not '" + AsText(v) + "'.");
        ok = DBFWriteLogicalAttribute(h, record, field, b ? 'T' : 'F');
      } else if (columnDef.type == 'D') {
        auto d = ParseDateTime(AsText(v));
        if (!d) Fail(kErrBadValue, "The field '" + names_[i] + "' takes dates, not '" + AsText(v) + "'.");
        // The date is stored as eight digits without its time of day, and the year has four of
        // them: 2024-01-31 becomes 20240131, while year 10000 would need nine.
        if (d->year < 1 || d->year > 9999) Fail(kErrBadValue, "The field '" + names_[i] + "' takes years 1 to 9999.");
        // shapelib writes date fields as numbers: YYYYMMDD in eight digits.
        ok = DBFWriteIntegerAttribute(h, record, field, d->year * 10000 + d->month * 100 + d->day);
      } else if (columnDef.type == 'M') {
        Fail(kErrNotSupported, "The memo field '" + names_[i] + "' of the dBase file '" + path_ +
                                   "' cannot be written here; only NULL can go into it.");
      } else {
        std::string text = AsText(v);
        if (!utf8_ && !FromUtf8(AsText(v), codePage_, text))
          Fail(kErrBadValue, "The value '" + AsText(v) + "' for the field '" + names_[i] +
                                 "' has characters that the table's code page cannot hold.");
        // The limit counts bytes after conversion: "é" takes one byte in CP1252 but two in UTF-8.
        // Checking here raises an error where shapelib would cut the text.
        if (text.size() > static_cast<size_t>(columnDef.width))
          Fail(kErrBadValue, "The value for the field '" + names_[i] + "' of the dBase file '" + path_ +
                                 "' is longer than its " + std::to_string(columnDef.width) + " bytes.");
        ok = DBFWriteStringAttribute(h, record, field, text.c_str());
      }
      if (!ok) Fail(kErrBadValue, "Cannot write the field '" + names_[i] + "' of the dBase file '" + path_ + "'.");
    }
    // Counted only once all fields are written, so after an error the next append() uses the same
    // record number again.
    ++records_;
  }

  void finish() override {
    if (!dbf_) Fail(kErrNotSupported, "The dBase file '" + path_ + "' is already finished.");
    // Closing comes before the move, so that the complete file is what appears under the final
    // name. It also marks the writer as finished.
    dbf_.reset();
    if (replace_) {
      // The working folder lies beside the table, so the rename stays on one file system and
      // replaces the original in one step.
      if (std::rename((temp_ + ".dbf").c_str(), path_.c_str()) != 0) {
        removeTemp();
        Fail(kErrCannotOpen, "Cannot write the dBase file '" + path_ + "'.");
      }
      removeTemp();
      return;
    }
    const std::string base = path_.substr(0, path_.size() - 4);
    // create() found the name free, but another program may have taken it since. PublishFile()
    // does not overwrite, so that file is kept and this one is dropped.
    if (!PublishFile(temp_ + ".dbf", path_)) {
      removeTemp();
      Fail(kErrTableExists, "Cannot finish the dBase file '" + path_ + "': a file of that name exists now.");
    }
    PublishFile(temp_ + ".cpg", base + ".cpg");
    removeTemp();
  }

 private:
  // What is left of the working files, and their folder.
  void removeTemp() {
    // Files already moved away are simply not found by the removals below. Both must be gone
    // before the folder, which can only be removed empty.
    if (temp_.empty()) return;
    std::remove((temp_ + ".dbf").c_str());
    std::remove((temp_ + ".cpg").c_str());
    RemoveTemporaryFolder(temp_);
  }
  void discard() {
    dbf_.reset();
    removeTemp();
  }

  // path_ is the final file; temp_ is the working name without extension.
  std::string path_, temp_;
  bool replace_ = false;
  bool utf8_ = true;
  const char* codePage_ = "CP1252";
  DbfPtr dbf_;
  // specs_ and names_ run parallel in field order; the names serve the error messages.
  std::vector<FieldSpec> specs_;
  std::vector<std::string> names_;
  int records_ = 0;
};

// Holds only the folder name and looks at the disk on each call, so tables added or removed by
// others are noticed.
class DbaseFolder : public FileDatabase {
 public:
  explicit DbaseFolder(std::string folder) : folder_(std::move(folder)) {}

  std::vector<std::string> tables() override { return TablesInFolder(folder_, ".dbf"); }

  std::unique_ptr<TableReader> open(const std::string& table) override {
    auto file = FileOfTable(folder_, ".dbf", table);
    if (!file) Fail(kErrNoSuchTable, "The dBase folder '" + folder_ + "' has no table '" + table + "'.");
    return std::make_unique<DbaseTable>(*file);
  }

  std::unique_ptr<TableWriter> create(const std::string& table, const std::vector<Column>& columns) override {
    // Table names end at the first ".", so a name with one could not be found again. A "/" would
    // lead out of the folder, and a zero byte would cut the path short in the C calls.
    if (table.empty() || table.find('/') != std::string::npos || table.find('.') != std::string::npos ||
        table.find('\0') != std::string::npos)
      Fail(kErrBadValue, "'" + table + "' cannot name a dBase table (no '/' or '.').");
    // The search ignores case, so "Orders" is refused when orders.dbf exists, even where the file
    // system would allow both.
    if (FileOfTable(folder_, ".dbf", table))
      Fail(kErrTableExists, "The table '" + table + "' exists in the dBase folder '" + folder_ + "'.");
    if (columns.empty()) Fail(kErrBadValue, "A dBase table needs at least one column.");
    if (access(folder_.c_str(), W_OK) != 0)
      Fail(kErrReadOnly, "Cannot create the table '" + table + "': the dBase folder '" + folder_ + "' is read-only.");
    return std::make_unique<DbaseWriter>(folder_ + "/" + table + ".dbf", columns);
  }

  std::unique_ptr<TableWriter> append(const std::string& table) override {
    auto file = FileOfTable(folder_, ".dbf", table);
    if (!file) Fail(kErrNoSuchTable, "The dBase folder '" + folder_ + "' has no table '" + table + "'.");
    // Replacing a file by rename needs write permission on the folder only, so the file's own
    // permission must be checked here for a read-only table to stay unchanged.
    if (access(folder_.c_str(), W_OK) != 0 || access(file->c_str(), W_OK) != 0)
      Fail(kErrReadOnly, "Cannot add rows to '" + *file + "': the file or its folder is read-only.");
    return std::make_unique<DbaseWriter>(*file);
  }

  bool readOnly() const override { return access(folder_.c_str(), W_OK) != 0; }

 private:
  std::string folder_;
};

}  // namespace

std::unique_ptr<FileDatabase> OpenDbaseFolder(const std::string& path) {
  return std::make_unique<DbaseFolder>(FolderOf(path, ".dbf", "dBase"));
}

}  // namespace filekinds::detail
