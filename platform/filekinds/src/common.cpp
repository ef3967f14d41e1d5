/*
 * Gives the file readers and writers their common ground: column descriptions, conversion of cells
 * and code pages, type guessing, an in-memory table and temporary files. Cells lie row after row
 * in one flat vector, and both ConformCells and MemoryTable step through it by the number of
 * columns. ColumnTypeGuess derives a Column from the values it is shown, and ConformCells can then
 * bring the cells into line with such columns. A path from TemporarySibling is cleaned up with
 * RemoveTemporary, or with RemoveTemporaryFolder once the file has been moved away.
 */
#include "common.h"

#include <iconv.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

#include "vb/text.h"

namespace filekinds::detail {

// Always throws, so callers may treat it as the end of their path.
void Fail(int32_t number, const std::string& description) { throw fdk::Error(number, "filekinds", description); }

namespace {
// A size of 0 marks a type of fixed width. Nullable and required keep the defaults of Column.
Column Make(const std::string& name, const char* declType, int32_t adoType, int64_t size = 0) {
  Column c;
  c.name = name;
  c.declType = declType;
  c.adoType = adoType;
  c.size = size;
  return c;
}
}  // namespace

Column TextColumn(const std::string& name, int64_t size) {
  Column c = Make(name, "VARCHAR", 202, size);
  // The length becomes part of the declared type, so a size of 50 gives "VARCHAR(50)".
  c.declType = "VARCHAR(" + std::to_string(size) + ")";
  return c;
}
Column LongTextColumn(const std::string& name) { return Make(name, "TEXT", 203, 1073741823); }
Column IntegerColumn(const std::string& name) { return Make(name, "INTEGER", 3); }
Column SmallIntColumn(const std::string& name) { return Make(name, "SMALLINT", 2); }
Column ByteColumn(const std::string& name) { return Make(name, "BYTE", 17); }
Column DoubleColumn(const std::string& name) { return Make(name, "DOUBLE", 5); }
Column SingleColumn(const std::string& name) { return Make(name, "FLOAT4", 4); }
Column CurrencyColumn(const std::string& name) { return Make(name, "CURRENCY", 6); }
Column NumericColumn(const std::string& name, int precision, int scale) {
  Column c = Make(name, "NUMERIC", 131);
  c.declType = "NUMERIC(" + std::to_string(precision) + "," + std::to_string(scale) + ")";
  return c;
}
Column DateColumn(const std::string& name) { return Make(name, "DATETIME", 7); }
Column BitColumn(const std::string& name) { return Make(name, "BIT", 11); }
Column BinaryColumn(const std::string& name, int64_t size) {
  // Without a positive size the column becomes a BLOB with no stated limit.
  return size > 0 ? Make(name, "VARBINARY", 204, size) : Make(name, "BLOB", 205);
}
// 38 characters are the 36 of a GUID with its hyphens plus the two braces.
Column GuidColumn(const std::string& name) { return Make(name, "GUID", 72, 38); }

// The ADO number decides when it is one of those listed; the declared type is consulted only
// otherwise, for example when the number is 0.
ValueKind KindOf(const Column& column) {
  switch (column.adoType) {
    case 2:
    case 16:
    case 17: return ValueKind::SmallInt;
    // Unsigned types go to the next wider kind so that their upper half fits: 18 is an unsigned
    // 16-bit number and 19 an unsigned 32-bit one.
    case 3:
    case 18: return ValueKind::Integer;
    case 19:
    case 20:
    case 21: return ValueKind::BigInt;
    case 4:
    case 5:
    case 14:
    case 131: return ValueKind::Double;
    case 6: return ValueKind::Currency;
    case 7:
    case 133:
    case 134:
    case 135: return ValueKind::Date;
    case 11: return ValueKind::Bit;
    case 128:
    case 204:
    case 205: return ValueKind::Binary;
    case 201:
    case 203: return ValueKind::LongText;
    case 72:
    case 129:
    case 130:
    case 200:
    case 202: return ValueKind::Text;
    default: break;
  }
  // No ADO type: go by the declared type.
  std::string t = vb::Lower(column.declType);
  auto has = [&](const char* s) { return t.find(s) != std::string::npos; };
  // The first match wins, so the order matters: "bigint" and "smallint" also contain "int" and
  // must be tested before it.
  if (has("date") || has("time")) return ValueKind::Date;
  if (has("bit") || has("bool") || has("logical")) return ValueKind::Bit;
  if (has("blob") || has("binary") || has("image") || has("ole")) return ValueKind::Binary;
  if (has("money") || has("currency")) return ValueKind::Currency;
  if (has("bigint")) return ValueKind::BigInt;
  if (has("smallint") || has("tinyint") || has("byte")) return ValueKind::SmallInt;
  if (has("int") || has("counter") || has("long")) return ValueKind::Integer;
  if (has("real") || has("float") || has("double") || has("num") || has("dec") || has("single"))
    return ValueKind::Double;
  // "text" has to match in full, so "TEXT" is long text while "TEXT(50)" falls through to ordinary
  // text.
  if (has("memo") || t == "text" || has("clob") || has("longchar")) return ValueKind::LongText;
  return ValueKind::Text;
}

// Reads a cell as a whole number, rounding halves away from zero: 2.5 gives 3 and -2.5 gives -3.
// NULL, bytes and text that is not a number give false.
bool AsInteger(const Value& value, int64_t& out) {
  if (auto i = std::get_if<int64_t>(&value)) {
    out = *i;
    return true;
  }
  if (auto d = std::get_if<double>(&value)) {
    // The limit lies just below the largest 64-bit integer, about 9.22e18; llround has no defined
    // result beyond that range.
    if (!std::isfinite(*d) || std::fabs(*d) > 9.2e18) return false;
    out = std::llround(*d);
    return true;
  }
  if (auto s = std::get_if<std::string>(&value)) {
    std::string_view t = *s;
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    if (t == "True" || t == "true" || t == "TRUE") {
      out = 1;
      return true;
    }
    if (t == "False" || t == "false" || t == "FALSE") {
      out = 0;
      return true;
    }
    // Whole numbers are parsed directly first, because a detour through double would lose digits:
    // "9007199254740993" would end in 2. The pointer check demands that all the text was used.
    auto r = std::from_chars(t.data(), t.data() + t.size(), out);
    if (r.ec == std::errc() && r.ptr == t.data() + t.size()) return true;
    double d = 0;
    auto rd = std::from_chars(t.data(), t.data() + t.size(), d);
    // Takes text such as "1e3" or "2.5". The size test also turns away "inf" and "nan", which
    // from_chars accepts.
    if (rd.ec == std::errc() && rd.ptr == t.data() + t.size() && std::fabs(d) < 9.2e18) {
      out = std::llround(d);
      return true;
    }
  }
  return false;
}

// Unlike AsInteger, this does not accept the words for true and false. The point is the decimal
// sign whatever the locale, since from_chars ignores it.
bool AsDouble(const Value& value, double& out) {
  if (auto d = std::get_if<double>(&value)) {
    out = *d;
    return true;
  }
  if (auto i = std::get_if<int64_t>(&value)) {
    out = static_cast<double>(*i);
    return true;
  }
  if (auto s = std::get_if<std::string>(&value)) {
    std::string_view t = *s;
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    auto r = std::from_chars(t.data(), t.data() + t.size(), out);
    return r.ec == std::errc() && r.ptr == t.data() + t.size() && !t.empty();
  }
  return false;
}

std::string FormatNumber(double value) {
  // Whole numbers below 1e15 are written without point or exponent, so 1200.0 gives "1200". The
  // bound also keeps the cast to int64_t in range.
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15) {
    return std::to_string(static_cast<int64_t>(value));
  }
  char buf[64];
  // Writes the shortest text that reads back as the same double, 0.1 as "0.1"; this fits well
  // within 64 characters.
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

// NULL becomes empty text, and bytes are copied unchanged without any code page conversion.
std::string AsText(const Value& value) {
  if (auto s = std::get_if<std::string>(&value)) return *s;
  if (auto i = std::get_if<int64_t>(&value)) return std::to_string(*i);
  if (auto d = std::get_if<double>(&value)) return FormatNumber(*d);
  if (auto b = std::get_if<std::vector<uint8_t>>(&value)) return std::string(b->begin(), b->end());
  return {};
}

// Makes usable names from a header row, one for each entry and in the same order. "Name", "" and
// "name" become "Name", "F2" and "name1", as names that differ only in case count as equal.
std::vector<std::string> UniqueColumnNames(const std::vector<std::string>& header) {
  std::vector<std::string> names;
  std::set<std::string> taken;
  for (size_t i = 0; i < header.size(); ++i) {
    std::string base = header[i];
    while (!base.empty() && (base.back() == ' ' || base.back() == '\t')) base.pop_back();
    while (!base.empty() && (base.front() == ' ' || base.front() == '\t')) base.erase(0, 1);
    if (base.empty()) base = "F" + std::to_string(i + 1);
    std::string name = base;
    // Numbered names are checked as well: after "A1" and "A", a further "a" skips "a1" and becomes
    // "a2".
    for (int n = 1; taken.count(vb::Lower(name)); ++n) name = base + std::to_string(n);
    taken.insert(vb::Lower(name));
    names.push_back(name);
  }
  return names;
}

// Does not report failure: an unknown code page returns the bytes as they are, and a byte that
// cannot be converted becomes '?'.
std::string ToUtf8(std::string_view bytes, const char* codePage) {
  iconv_t cd = iconv_open("UTF-8", codePage);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(bytes);
  // A UTF-8 character takes at most four bytes, hence four for each input byte.
  std::string out(bytes.size() * 4 + 4, '\0');
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  char* dst = out.data();
  size_t outLeft = out.size();
  while (inLeft > 0) {
    // On an error iconv leaves the pointers at the offending byte with the output so far in place,
    // so the loop can step over that byte and carry on.
    if (iconv(cd, &in, &inLeft, &dst, &outLeft) == static_cast<size_t>(-1)) {
      if (errno == EILSEQ || errno == EINVAL) {  // a byte with no character: keep a '?'
        ++in;
        --inLeft;
        if (outLeft > 0) {
          *dst++ = '?';
          --outLeft;
        }
        continue;
      }
      break;
    }
  }
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}

// Strict where ToUtf8 is lenient: one character that cannot be converted makes it return false,
// and out then holds only the part before it.
bool FromUtf8(std::string_view text, const char* codePage, std::string& out) {
  iconv_t cd = iconv_open(codePage, "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // The output may be at most four bytes longer than the text; a conversion that needs more room
  // also ends as false.
  out.assign(text.size() + 4, '\0');
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  char* dst = out.data();
  size_t outLeft = out.size();
  const bool ok = iconv(cd, &in, &inLeft, &dst, &outLeft) != static_cast<size_t>(-1) && inLeft == 0;
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return ok;
}

MemoryTable::MemoryTable(std::vector<Column> columns, std::vector<Value> cells)
    : columns_(std::move(columns)), cells_(std::move(cells)) {}

bool MemoryTable::next(std::vector<Value>& row) {
  const size_t width = columns_.size();
  row.resize(width);
  // An incomplete last row is not delivered: seven cells in three columns give two rows. Without
  // the test for width 0 a table without columns would never end.
  if (width == 0 || position_ + width > cells_.size()) return false;
  for (size_t i = 0; i < width; ++i) row[i] = cells_[position_ + i];
  position_ += width;
  return true;
}

// Takes one cell into account. The flags start out hopeful and are only ever cleared, so the order
// of the cells does not matter, and NULL cells leave the guess alone. The caller says whether the
// cell is a date or a Boolean, as Value has no type for either.
void ColumnTypeGuess::see(const Value& value, bool isDate, bool isBool) {
  if (std::holds_alternative<std::monostate>(value)) return;
  any_ = true;
  if (!isDate) allDate_ = false;
  if (!isBool) allBool_ = false;
  if (auto d = std::get_if<double>(&value)) {
    // A fraction or a value beyond 32 bits rules out INTEGER but leaves the column numeric.
    if (*d != std::trunc(*d) || std::fabs(*d) > 2147483647.0) allInteger_ = false;
    longest_ = std::max(longest_, FormatNumber(*d).size());
  } else if (auto i = std::get_if<int64_t>(&value)) {
    if (*i > 2147483647 || *i < -2147483647 - 1) allInteger_ = false;
    longest_ = std::max<size_t>(longest_, std::to_string(*i).size());
  } else if (auto s = std::get_if<std::string>(&value)) {
    if (!isDate) {
      allInteger_ = false;
      allNumber_ = false;
    }
    // Characters, not bytes.
    size_t chars = 0;
    // Continuation bytes in UTF-8 begin with the bits 10 and are not counted, so "é" takes two
    // bytes and adds 1.
    for (unsigned char ch : *s)
      if ((ch & 0xC0) != 0x80) ++chars;
    longest_ = std::max(longest_, chars);
  } else {
    allInteger_ = allNumber_ = false;
  }
}

// A column in which no value was seen counts as text.
bool ColumnTypeGuess::isText() const { return !any_ || !(allBool_ || allDate_ || allNumber_); }

Column ColumnTypeGuess::column(const std::string& name, bool integers) const {
  // Boolean and date are tested before number, because such cells may also have passed as numbers.
  // Without integers set, a column of 1, 2 and 3 becomes DOUBLE.
  if (any_ && allBool_) return BitColumn(name);
  if (any_ && allDate_) return DateColumn(name);
  if (any_ && allNumber_) return integers && allInteger_ ? IntegerColumn(name) : DoubleColumn(name);
  // Only the limit of 255 matters, not the longest text itself: 12 characters still give
  // VARCHAR(255), 256 give long text.
  if (longest_ > 255) return LongTextColumn(name);
  return TextColumn(name, 255);
}

// Changes cells in place to the form their column promises. NULL stays NULL, and columns of other
// types, dates among them, are not touched.
void ConformCells(const std::vector<Column>& columns, std::vector<Value>& cells) {
  const size_t width = columns.size();
  if (width == 0) return;
  for (size_t i = 0; i < cells.size(); ++i) {
    const Column& c = columns[i % width];
    Value& v = cells[i];
    if (std::holds_alternative<std::monostate>(v)) continue;
    if (c.adoType == 202 || c.adoType == 203) {
      if (!std::holds_alternative<std::string>(v)) v = AsText(v);
    } else if (c.adoType == 11) {
      int64_t b = 0;
      AsInteger(v, b);
      // Any number other than 0 becomes 1, so -1 and 1 end up the same.
      v = static_cast<int64_t>(b != 0);
    } else if (c.adoType == 3) {
      int64_t n = 0;
      // A cell that cannot be read as a number keeps its old value.
      if (AsInteger(v, n)) v = n;
    } else if (c.adoType == 5) {
      double d = 0;
      if (AsDouble(v, d)) v = d;
    }
  }
}

// Makes a new hidden folder beside the target and returns a path in it with the target's own file
// name; the file itself is not created. For "/data/a.dbf" the folder is "/data/.a.dbf.part" plus
// six random characters. Staying in the same parent folder normally keeps a later rename on one
// file system.
std::string TemporarySibling(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string pattern = folder + "." + base + ".partXXXXXX";
  // mkdtemp replaces the six X in the string itself, so pattern holds the real folder name
  // afterwards.
  if (!mkdtemp(pattern.data())) {
    Fail(kErrCannotOpen, "Cannot make a working folder beside '" + path + "': " + std::strerror(errno) + ".");
  }
  return pattern + "/" + base;
}

// rmdir removes only an empty folder, so the file must have been moved or deleted before this
// call. A path without a folder part is ignored.
void RemoveTemporaryFolder(const std::string& sibling) {
  std::string::size_type slash = sibling.rfind('/');
  if (slash == std::string::npos || slash == 0) return;
  rmdir(sibling.substr(0, slash).c_str());
}

// An empty path means there is nothing to remove. The file goes first, as its folder cannot be
// removed while it is there.
void RemoveTemporary(const std::string& sibling) {
  if (sibling.empty()) return;
  std::remove(sibling.c_str());
  RemoveTemporaryFolder(sibling);
}

}  // namespace filekinds::detail
