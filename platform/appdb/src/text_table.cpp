// Text files of a folder described by the folder's schema.ini, read and
// written the way the Jet text driver does: delimited or fixed width, with
// or without a header line, UTF-8 or a single-byte code page.

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "appdb_error.h"
#include "external_modules.h"
#include "jet_dates.h"
#include "sqlite_util.h"
#include "vb/text.h"

namespace appdb {

using vb::SameName;
using vb::Upper;

namespace {

namespace fs = std::filesystem;

std::string TrimText(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  // Text of blanks only returns here, since substr would throw on a start of npos.
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

// The entry of a folder whose name equals name ignoring case (Jet's folders
// are case-blind), or folder/name when there is none.
fs::path FindCaseBlind(const fs::path& folder, const std::string& name) {
  // The exact spelling wins when two entries differ only in case, and it saves listing the folder.
  fs::path exact = folder / name;
  if (fs::exists(exact)) return exact;
  std::error_code ec;
  // A folder that cannot be opened gives an empty range through ec instead of an exception.
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (SameName(e.path().filename().string(), name)) return e.path();
  return exact;
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw Fail("Cannot open the file '" + p.string() + "'.");
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteAll(const fs::path& p, const std::string& bytes, bool append) {
  std::ofstream out(p, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
  if (!out) throw Fail("Cannot write the file '" + p.string() + "'.");
  out << bytes;
  // Buffered bytes may reach the disk only here, so a full disk shows in the check after the
  // flush.
  out.flush();
  if (!out) throw Fail("Writing the file '" + p.string() + "' failed.");
}

std::string Convert(const std::string& in, const char* from, const char* to) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) throw Fail(std::string("Unknown character set ") + from + ".");
  // The buffer is sized before the single iconv call: 10 bytes in give room for 56. What iconv
  // left unused is cut off at the end, and an error refuses the whole text rather than returning
  // part of it.
  std::string out(in.size() * 4 + 16, '\0');
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = out.data();
  size_t dstLeft = out.size();
  size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  if (rc == static_cast<size_t>(-1))
    throw Fail(std::string("The text cannot be converted from ") + from + " to " + to + ".");
  out.resize(out.size() - dstLeft);
  return out;
}

// iconv's name of a schema.ini CharacterSet, or empty for UTF-8.
std::string CodePage(const std::string& charset) {
  // Other numbers get the prefix iconv knows, so "1250" becomes "CP1250". Any other word goes to
  // iconv unchanged, and an unknown one fails when the converter is opened.
  const std::string up = Upper(TrimText(charset));
  if (up.empty() || up == "65001" || up == "UTF-8" || up == "UTF8") return "";
  if (up == "ANSI" || up == "1252") return "CP1252";
  if (up == "OEM" || up == "437") return "CP437";
  if (up == "850") return "CP850";
  if (up == "UNICODE" || up == "1200") return "UTF-16LE";
  if (std::all_of(up.begin(), up.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
    return "CP" + up;
  return up;
}

struct Section {
  std::map<std::string, std::string> keys;  // upper-cased key -> value
  std::vector<std::string> cols;            // ColN values in order
};

// The schema.ini section of file, when there is one.
std::optional<Section> ReadSection(const fs::path& folder, const std::string& file) {
  fs::path ini = FindCaseBlind(folder, "schema.ini");
  if (!fs::exists(ini)) return std::nullopt;
  std::istringstream in(ReadAll(ini));
  std::string line;
  bool inside = false;
  Section sec;
  // Keyed by number, so Col10 follows Col2 whatever the order of the lines. Gaps close up: Col1
  // and Col3 alone become the first and second columns.
  std::map<int, std::string> cols;
  bool found = false;
  while (std::getline(in, line)) {
    std::string t = TrimText(line);
    if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
      // A second section with the same name adds to the same result, and its keys replace equal
      // ones read before.
      inside = SameName(TrimText(t.substr(1, t.size() - 2)), file);
      found = found || inside;
      continue;
    }
    if (!inside || t.empty() || t[0] == ';') continue;
    size_t eq = t.find('=');
    if (eq == std::string::npos) continue;
    std::string key = Upper(TrimText(t.substr(0, eq))), value = TrimText(t.substr(eq + 1));
    // Digits must follow "COL", so that ColNameHeader lands among the ordinary keys and not among
    // the columns.
    if (key.size() > 3 && key.rfind("COL", 0) == 0 &&
        std::all_of(key.begin() + 3, key.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
      cols[std::atoi(key.c_str() + 3)] = value;
    else sec.keys[key] = value;
  }
  if (!found) return std::nullopt;
  for (auto& [n, v] : cols) sec.cols.push_back(v);
  return sec;
}

// Steers how ConvertField reads a field, and whether FormatRecord quotes it. It is kept apart from
// the declared type, which is text for SQL.
enum class FieldType { Text, Memo, Integer, Double, Currency, Date, Bool };

// The width counts characters, not bytes, and is 0 when the specification gives none.
struct TextColumn {
  Column column;
  FieldType type = FieldType::Text;
  size_t width = 0;
};

// A delimited column's Width only describes it (a long text may say 1073741823);
// a fixed-width column's is the size of every line's piece, so it stays modest.
constexpr unsigned long long kLongestText = 0x7FFFFFFF;
constexpr size_t kWidestFixedColumn = 1000000;

// "name TYPE [Width n]" or "\"long name\" TYPE ...".
TextColumn ParseColumnSpec(const std::string& columnDef) {
  TextColumn tc;
  std::string rest;
  if (!columnDef.empty() && columnDef[0] == '"') {
    size_t close = columnDef.find('"', 1);
    // An unclosed quote makes the rest of the text the name, and the type then falls back to CHAR.
    tc.column.name = columnDef.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    rest = close == std::string::npos ? "" : columnDef.substr(close + 1);
  } else {
    std::istringstream ss(columnDef);
    ss >> tc.column.name;
    std::getline(ss, rest);
  }
  std::istringstream ss(rest);
  std::vector<std::string> words;
  for (std::string w; ss >> w;) words.push_back(w);
  std::string type = words.empty() ? "CHAR" : Upper(words[0]);
  // The loop stops one word early so that words[i + 1] exists; a last "Width" without a number is
  // ignored.
  for (size_t i = 0; i + 1 < words.size(); ++i)
    if (SameName(words[i], "WIDTH")) {
      char* end = nullptr;
      unsigned long long w = std::strtoull(words[i + 1].c_str(), &end, 10);
      // Trailing characters, as in "20x", are refused. So is "-5": strtoull wraps it to a huge
      // number, which is over the limit.
      if (!end || *end != '\0' || w == 0 || w > kLongestText)
        throw Fail("schema.ini: a bad Width in \"" + columnDef + "\".");
      tc.width = static_cast<size_t>(w);
    }
  if (type == "INTEGER" || type == "SHORT" || type == "LONG" || type == "BYTE") {
    tc.type = FieldType::Integer;
    tc.column.declType = "INTEGER";
  } else if (type == "FLOAT" || type == "DOUBLE" || type == "SINGLE") {
    tc.type = FieldType::Double;
    tc.column.declType = "DOUBLE";
  } else if (type == "CURRENCY") {
    tc.type = FieldType::Currency;
    tc.column.declType = "CURRENCY";
  } else if (type == "DATETIME" || type == "DATE") {
    tc.type = FieldType::Date;
    tc.column.declType = "DATETIME";
  } else if (type == "BIT" || type == "BOOLEAN") {
    tc.type = FieldType::Bool;
    tc.column.declType = "BOOLEAN";
  } else if (type == "LONGCHAR" || type == "MEMO") {
    tc.type = FieldType::Memo;
    tc.column.declType = "TEXT";
  } else if (tc.width > 255) {
    // Wider than a Text field can be: a long text, as Jet reads it.
    tc.type = FieldType::Memo;
    tc.column.declType = "TEXT";
  } else {
    tc.type = FieldType::Text;
    tc.column.declType = "VARCHAR(" + std::to_string(tc.width ? tc.width : 255) + ")";
  }
  return tc;
}

// The schema.ini type word of a declared type, and a width for it.
std::pair<std::string, size_t> IniTypeOf(const std::string& declType) {
  const std::string up = Upper(declType);
  // Takes the number in the brackets: "VARCHAR(50)" gives 50, while "VARCHAR" and "VARCHAR(0)"
  // give dflt.
  auto size = [&](size_t dflt) {
    size_t open = up.find('(');
    if (open == std::string::npos) return dflt;
    unsigned long n = std::strtoul(up.c_str() + open + 1, nullptr, 10);
    return n == 0 ? dflt : static_cast<size_t>(n);
  };
  // The first match wins, so the order of these tests decides for a type that contains several of
  // the words. The widths matter in a fixed-width file, where FormatRecord refuses a longer value;
  // 11 holds -2147483648.
  if (up.find("INT") != std::string::npos) return {"LONG", 11};
  if (up.find("BOOL") != std::string::npos || up == "BIT") return {"BIT", 1};
  if (up.find("DATE") != std::string::npos || up.find("TIME") != std::string::npos) return {"DATETIME", 19};
  if (up.find("CURRENCY") != std::string::npos || up.find("MONEY") != std::string::npos) return {"CURRENCY", 21};
  if (up.find("DOUB") != std::string::npos || up.find("FLOA") != std::string::npos ||
      up.find("REAL") != std::string::npos || up.find("NUMERIC") != std::string::npos ||
      up.find("DECIMAL") != std::string::npos)
    return {"DOUBLE", 24};
  if (up == "TEXT" || up.find("CLOB") != std::string::npos || up.find("MEMO") != std::string::npos)
    return {"LONGCHAR", 255};
  if (up.find("CHAR") != std::string::npos) return {"CHAR", size(255)};
  // Create asks for the types before it writes anything, so this leaves neither a file nor a
  // section behind.
  if (up.find("BLOB") != std::string::npos) throw Fail("A binary column cannot be written into a text file.");
  return {"CHAR", 255};
}

Value ConvertField(const std::string& raw, FieldType type) {
  // An empty field is Null, even a quoted one, because RecordReader does not report the quotes.
  if (raw.empty()) return std::monostate{};
  switch (type) {
    case FieldType::Integer: {
      char* end = nullptr;
      long long v = std::strtoll(raw.c_str(), &end, 10);
      // The number must use up the whole field. "12x" in an integer column stays the text "12x"
      // instead of turning into 12.
      if (end && *end == '\0') return static_cast<int64_t>(v);
      return raw;
    }
    case FieldType::Double:
    case FieldType::Currency: {
      char* end = nullptr;
      double d = std::strtod(raw.c_str(), &end);
      if (end && *end == '\0') return d;
      return raw;
    }
    case FieldType::Date: {
      if (auto dt = ParseDateText(raw)) return FormatCanonical(*dt);
      return raw;
    }
    case FieldType::Bool: {
      const std::string up = Upper(raw);
      if (up == "TRUE" || up == "YES" || up == "-1" || up == "1") return static_cast<int64_t>(1);
      if (up == "FALSE" || up == "NO" || up == "0") return static_cast<int64_t>(0);
      return raw;
    }
    default: return raw;
  }
}

size_t Utf8Length(const std::string& s) {
  size_t n = 0;
  // Continuation bytes have the form 10xxxxxx and are not counted, so the two bytes C3 A9 of "é"
  // count as one character.
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Byte offset of the n-th UTF-8 character.
size_t Utf8Offset(const std::string& s, size_t chars) {
  size_t i = 0;
  // Each round passes one lead byte and its continuation bytes. In "aéb" two characters end at
  // offset 3; a count past the end gives the size of the string.
  while (i < s.size() && chars > 0) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    --chars;
  }
  return i;
}

// UTF-8 text of a file, read in pieces and converted from its code page
// (an incomplete character at the end of a piece waits for the next one).
class TextChunks {
 public:
  TextChunks(const fs::path& p, const std::string& codePage) : in_(p, std::ios::binary), utf8_(codePage.empty()) {
    if (!in_) throw Fail("Cannot open the file '" + p.string() + "'.");
    if (!utf8_) {
      cd_ = iconv_open("UTF-8", codePage.c_str());
      // A throwing constructor runs no destructor, and none is needed here: no converter was
      // opened.
      if (cd_ == reinterpret_cast<iconv_t>(-1)) throw Fail("Unknown character set " + codePage + ".");
    }
  }
  ~TextChunks() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  TextChunks(const TextChunks&) = delete;
  TextChunks& operator=(const TextChunks&) = delete;

  // Appends the next piece to out; false at the end of the file.
  bool Read(std::string& out) {
    in_.read(buf_.data(), static_cast<std::streamsize>(buf_.size()));
    // The last, short read sets the stream's fail state but still delivers bytes, so the count
    // decides and not the state. The end is reported by the next call, which gets 0 bytes.
    const size_t got = static_cast<size_t>(in_.gcount());
    if (got == 0) {
      if (!pending_.empty()) throw Fail("The text file ends inside a character.");
      return false;
    }
    std::string raw = pending_ + std::string(buf_.data(), got);
    pending_.clear();
    if (first_) {
      first_ = false;
      // A byte order mark can stand only at the start of the file. Left in, it would become part
      // of the first field, which is often a column name.
      if (utf8_ && raw.rfind("\xEF\xBB\xBF", 0) == 0) raw.erase(0, 3);
    }
    if (utf8_) {
      // A character split between pieces needs no care here, because the reader appends the pieces
      // to one buffer, where it is whole again.
      out += raw;
      return true;
    }
    char* src = raw.data();
    size_t left = raw.size();
    std::string conv(left * 4 + 16, '\0');
    char* dst = conv.data();
    size_t room = conv.size();
    // EINVAL is iconv's report of an incomplete character at the end of the input, which is normal
    // between pieces. Any other error means bytes that do not belong to the character set.
    if (iconv(cd_, &src, &left, &dst, &room) == static_cast<size_t>(-1) && errno != EINVAL)
      throw Fail("The text file cannot be converted to UTF-8 from its character set.");
    // iconv has moved src to the first byte it did not convert, so this keeps the head of a split
    // character, or nothing.
    pending_.assign(src, left);
    conv.resize(conv.size() - room);
    out += conv;
    return true;
  }

 private:
  std::ifstream in_;
  bool utf8_, first_ = true;
  iconv_t cd_ = reinterpret_cast<iconv_t>(-1);
  std::vector<char> buf_ = std::vector<char>(1 << 16);
  std::string pending_;
};

// The records of a text file one at a time: delimited (quoted fields may hold
// delimiters, doubled quotes and line breaks) or fixed width. Empty lines
// are no records.
class RecordReader {
 public:
  RecordReader(const fs::path& p, const std::string& codePage, bool fixed, char delim, char quote,
               std::vector<size_t> widths)
      : src_(p, codePage), fixed_(fixed), delim_(delim), quote_(quote), widths_(std::move(widths)) {}

  bool Next(std::vector<std::string>& rec) { return fixed_ ? NextFixed(rec) : NextDelimited(rec); }

 private:
  TextChunks src_;
  bool fixed_;
  char delim_, quote_;
  std::vector<size_t> widths_;
  // Converted text not yet used up; pos_ is where the next record starts. Text before pos_ has
  // been returned or skipped and goes at the next More.
  std::string buf_;
  size_t pos_ = 0;
  bool eof_ = false;

  // Drops the used text and appends one piece. This shifts the buffer, so any index taken before
  // the call is stale and callers must start again from pos_. Once it has returned false, the
  // buffer holds all that is left of the file.
  bool More() {
    if (eof_) return false;
    if (pos_ > 0) {
      buf_.erase(0, pos_);
      pos_ = 0;
    }
    if (!src_.Read(buf_)) {
      eof_ = true;
      return false;
    }
    return true;
  }

  bool NextFixed(std::vector<std::string>& rec) {
    for (;;) {
      size_t end = buf_.find('\n', pos_);
      // With no line break in the buffer, the search is repeated after each new piece. When More
      // fails, the rest of the buffer is the last line, which needs no break.
      if (end == std::string::npos && More()) continue;
      if (end == std::string::npos && pos_ >= buf_.size()) return false;
      std::string line = buf_.substr(pos_, end == std::string::npos ? std::string::npos : end - pos_);
      pos_ = end == std::string::npos ? buf_.size() : end + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty()) continue;
      rec.clear();
      size_t at = 0;
      for (size_t w : widths_) {
        // Positions are counted in characters and turned into byte offsets. Widths 5 and 3 cut
        // "abcdeXYZ" into "abcde" and "XYZ". A line that ends early still gives one field for each
        // width, the missing ones empty.
        size_t b = Utf8Offset(line, at), e = Utf8Offset(line, at + w);
        rec.push_back(TrimText(b < line.size() ? line.substr(b, e - b) : ""));
        at += w;
      }
      return true;
    }
  }

  bool NextDelimited(std::vector<std::string>& rec) {
    for (;;) {
      rec.clear();
      std::string field;
      // A quote opens a quoted field only while started is false; later in a field it is an
      // ordinary character. any tells a record with empty fields from an empty line. Example:
      // "a""b",c gives the fields a"b and c.
      bool inQuotes = false, started = false, any = false;
      size_t i = pos_;
      for (; i < buf_.size(); ++i) {
        const char c = buf_[i];
        if (inQuotes) {
          if (c == quote_) {
            if (i + 1 >= buf_.size() && !eof_) break;  // a doubled quote may follow in the next piece
            if (i + 1 < buf_.size() && buf_[i + 1] == quote_) {
              field += quote_;
              ++i;
            } else {
              inQuotes = false;
            }
          } else {
            field += c;
          }
          continue;
        }
        if (c == quote_ && quote_ != 0 && !started) {
          inQuotes = started = any = true;
        } else if (c == delim_) {
          // Setting any here makes a line holding just one delimiter a record of two empty fields,
          // the second pushed at the line break.
          rec.push_back(field);
          field.clear();
          started = false;
          any = true;
        } else if (c == '\r' || c == '\n') {
          if (c == '\r' && i + 1 >= buf_.size() && !eof_) break;  // "\r\n" split between pieces
          // "\r\n" counts as one break, and a lone "\r" or "\n" is one too.
          size_t next = (c == '\r' && i + 1 < buf_.size() && buf_[i + 1] == '\n') ? i + 2 : i + 1;
          if (any || !field.empty()) {
            rec.push_back(field);
            pos_ = next;
            return true;
          }
          pos_ = next;  // an empty line
          // The loop's ++i then lands on next. pos_ has moved as well, so a rescan does not meet
          // the empty line again.
          i = next - 1;
          rec.clear();
          field.clear();
          started = any = false;
        } else {
          field += c;
          started = any = true;
        }
      }
      // The partly read fields are thrown away by the clear at the top of the loop. The result of
      // More is not needed: at the end of the file it sets eof_, and the next pass finishes with
      // what is there.
      if (!eof_) {
        More();  // the record goes on in the next piece: read it again whole
        continue;
      }
      if (inQuotes) throw Fail("A quoted field of the text file is not closed.");
      pos_ = buf_.size();
      // The last record may lack its line break.
      if (any || !field.empty()) {
        rec.push_back(field);
        return true;
      }
      return false;
    }
  }
};

// Looks at no more than 25 records and picks the narrowest type that fits each value found: "1"
// and "2.5" give Double. Empty and missing fields do not vote, and a column with no value at all
// is Text.
FieldType GuessType(const std::vector<std::vector<std::string>>& records, size_t from, size_t col) {
  bool allInt = true, allNum = true, allDate = true, any = false;
  for (size_t r = from; r < records.size() && r < from + 25; ++r) {
    if (col >= records[r].size() || records[r][col].empty()) continue;
    const std::string& v = records[r][col];
    any = true;
    char* end = nullptr;
    std::strtoll(v.c_str(), &end, 10);
    if (!(end && *end == '\0')) allInt = false;
    std::strtod(v.c_str(), &end);
    if (!(end && *end == '\0')) allNum = false;
    // A separator is required as well, whatever else ParseDateText may accept.
    if (!ParseDateText(v) || v.find_first_of("-/:") == std::string::npos) allDate = false;
  }
  if (!any) return FieldType::Text;
  // Whole numbers pass the numeric test too, so this test must come first.
  if (allInt) return FieldType::Integer;
  if (allNum) return FieldType::Double;
  if (allDate) return FieldType::Date;
  return FieldType::Text;
}

// One text file as a table. Scans read the file itself through their own reader, while inserted
// rows wait in pending_ until flush appends them or discard drops them. Settings and columns come
// from Load, which runs again after a flush.
class TextTable final : public ExternalTable {
 public:
  TextTable(const std::vector<std::string>& args) {
    if (args.size() < 2) throw Fail("fd_text needs a folder and a file name.");
    folder_ = args[0];
    fileName_ = args[1];
    // This is only the starting value: a Format key in schema.ini overrides it in ReadSettings.
    fixed_ = args.size() > 2 && SameName(args[2], "fixed");
    if (!fs::is_directory(folder_)) throw Fail("The folder '" + folder_.string() + "' does not exist.");
    path_ = FindCaseBlind(folder_, fileName_);
    // Create comes first because Load fails on a missing file and reads the section that Create
    // writes.
    if (IsCreate(args)) Create(CreateColumns(args));
    Load();
  }

  const std::vector<Column>& columns() const override { return columns_; }

  std::unique_ptr<TableScan> scan(const Equalities&) override {
    // Does nothing unless a flush has happened since the last load.
    Load();
    return std::make_unique<Scan>(*this);
  }

  // The row is not checked here; a value that does not fit makes flush throw. Until the flush a
  // scan does not see it.
  void insert(const Row& row) override { pending_.push_back(row); }

  void flush() override {
    if (pending_.empty()) return;
    std::string out;
    // Without this the first new row would run on from the file's unfinished last line.
    if (!endsWithBreak_) out += "\r\n";
    // The whole text is built before the file is touched, so a row that cannot be formatted throws
    // with the file unchanged and the rows still pending.
    for (const Row& row : pending_) out += FormatRecord(row) + "\r\n";
    if (!codePage_.empty()) out = Convert(out, "UTF-8", codePage_.c_str());
    WriteAll(path_, out, true);
    pending_.clear();
    endsWithBreak_ = true;
    loaded_ = false;
    // From here on the file holds flushed rows, and a later discard leaves it in place.
    created_ = false;
  }

  void discard() override {
    pending_.clear();
    // A file this statement made and could not fill is not left as if complete.
    if (created_) {
      std::error_code ec;
      fs::remove(path_, ec);
      // Takes back the section Create wrote; only its heading is needed to find it.
      MergeSection({"[" + fileName_ + "]"}, true);
      created_ = false;
    }
  }

 private:
  struct Scan final : TableScan {
    explicit Scan(const TextTable& t) : table(t), reader(t.Reader()) {
      std::vector<std::string> skip;
      // The header is skipped as a record, not as a line, since a quoted column name may contain a
      // line break. In an empty file Next returns false, which does no harm here.
      for (size_t i = 0; i < t.firstData_; ++i) reader->Next(skip);
    }
    bool next(Row& row, int64_t& rowid) override {
      if (!reader->Next(rec)) return false;
      // Every column starts as Null, so a short record leaves its last columns Null. Fields beyond
      // the layout are dropped.
      row.assign(table.layout_.size(), std::monostate{});
      for (size_t i = 0; i < table.layout_.size(); ++i)
        if (i < rec.size()) row[i] = ConvertField(rec[i], table.layout_[i].type);
      // The number is the record's place in this scan, from 1, and is stored nowhere.
      rowid = ++n;
      return true;
    }
    // The scan refers to the table's layout, so the table must outlive it.
    const TextTable& table;
    std::unique_ptr<RecordReader> reader;
    std::vector<std::string> rec;
    int64_t n = 0;
  };

  // The widths matter to a fixed-width reader only. That lets Load use this for a delimited file
  // before its layout has been guessed.
  std::unique_ptr<RecordReader> Reader() const {
    std::vector<size_t> widths;
    for (const auto& c : layout_) widths.push_back(c.width);
    return std::make_unique<RecordReader>(path_, codePage_, fixed_, delim_, quote_, widths);
  }

  fs::path folder_, path_;
  std::string fileName_, codePage_;
  // These defaults hold for a file without a schema.ini section: comma delimited with a header
  // line. created_ is true from Create until the first flush that writes, or a discard.
  bool fixed_ = false, header_ = true, loaded_ = false, endsWithBreak_ = true, created_ = false;
  char delim_ = ',', quote_ = '"';
  std::vector<TextColumn> layout_;
  std::vector<Column> columns_;
  // How many records precede the data: 1 with a header, otherwise 0.
  size_t firstData_ = 0;
  std::vector<Row> pending_;

  void ReadSettings(const std::optional<Section>& sec) {
    if (!sec) return;
    auto get = [&](const char* k) {
      auto it = sec->keys.find(k);
      return it == sec->keys.end() ? std::string() : it->second;
    };
    std::string header = Upper(get("COLNAMEHEADER"));
    // An absent key keeps the current setting; a value other than these three means no header.
    if (!header.empty()) header_ = header == "TRUE" || header == "YES" || header == "1";
    std::string fmt = Upper(get("FORMAT"));
    // In "Delimited(;)" the delimiter is at index 10, after the ten characters up to the bracket,
    // and 12 is the least length with one delimiter and the closing bracket. It is taken from the
    // original value, not the upper-cased one. An unknown format changes nothing.
    if (fmt == "FIXEDLENGTH") fixed_ = true;
    else if (fmt == "TABDELIMITED") delim_ = '\t', fixed_ = false;
    else if (fmt.rfind("DELIMITED(", 0) == 0 && fmt.size() >= 12) delim_ = get("FORMAT")[10], fixed_ = false;
    else if (fmt == "CSVDELIMITED") delim_ = ',', fixed_ = false;
    std::string td = get("TEXTDELIMITER");
    // A quote of '\0' turns quoting off both in the reader and in FormatRecord.
    if (!td.empty()) quote_ = SameName(td, "none") ? '\0' : td[0];
    codePage_ = CodePage(get("CHARACTERSET"));
    for (const auto& columnDef : sec->cols) layout_.push_back(ParseColumnSpec(columnDef));
  }

  void Load() {
    if (loaded_) return;
    // ReadSettings appends its columns, so a reload must start from an empty layout.
    layout_.clear();
    auto sec = ReadSection(folder_, path_.filename().string());
    ReadSettings(sec);
    if (!fs::exists(path_))
      throw Fail("The text file '" + fileName_ + "' does not exist in '" + folder_.string() + "'.");
    {
      std::ifstream tail(path_, std::ios::binary | std::ios::ate);
      endsWithBreak_ = true;
      // Only the last byte is read. An empty file counts as ended, so its first record gets no
      // break before it.
      if (tail && tail.tellg() > 0) {
        tail.seekg(-1, std::ios::end);
        endsWithBreak_ = tail.get() == '\n';
      }
    }
    if (fixed_) {
      if (layout_.empty()) throw Fail("A fixed-width text file needs its columns in schema.ini: " + fileName_);
      // The limit is tested here because ParseColumnSpec does not know whether the file is fixed
      // width.
      for (const auto& c : layout_)
        if (c.width > kWidestFixedColumn)
          throw Fail("schema.ini: the fixed width of " + c.column.name + " is over " +
                     std::to_string(kWidestFixedColumn) + " characters: " + fileName_);
      firstData_ = header_ ? 1 : 0;
    } else {
      // The header and the first 25 rows give the columns Jet would guess.
      std::vector<std::vector<std::string>> sample;
      auto reader = Reader();
      // 26 records are a header and 25 rows. The sample is read even when schema.ini gives the
      // columns, because an empty file has no header to skip.
      for (std::vector<std::string> rec; sample.size() < 26 && reader->Next(rec);) sample.push_back(rec);
      firstData_ = header_ && !sample.empty() ? 1 : 0;
      if (layout_.empty()) {
        // The first record alone sets the number of columns.
        size_t n = sample.empty() ? 0 : sample[0].size();
        for (size_t i = 0; i < n; ++i) {
          TextColumn tc;
          tc.column.name = header_ ? TrimText(sample[0][i]) : "F" + std::to_string(i + 1);
          // A blank heading gets the name a column has in a file without a header: the third is
          // "F3".
          if (tc.column.name.empty()) tc.column.name = "F" + std::to_string(i + 1);
          tc.type = GuessType(sample, firstData_, i);
          tc.column.declType = tc.type == FieldType::Integer  ? "INTEGER"
                               : tc.type == FieldType::Double ? "DOUBLE"
                               : tc.type == FieldType::Date   ? "DATETIME"
                                                              : "VARCHAR(255)";
          layout_.push_back(tc);
        }
      }
    }
    columns_.clear();
    for (const auto& c : layout_) columns_.push_back(c.column);
    loaded_ = true;
  }

  std::string FieldText(const Value& v, const TextColumn& c) const {
    if (std::holds_alternative<std::monostate>(v)) return "";
    if (auto i = std::get_if<int64_t>(&v)) return std::to_string(*i);
    if (auto d = std::get_if<double>(&v)) {
      char buf[40];
      // Fifteen significant digits write 0.1 as 0.1; seventeen would give 0.10000000000000001.
      std::snprintf(buf, sizeof buf, "%.15g", *d);
      return buf;
    }
    if (auto s = std::get_if<std::string>(&v)) {
      // Dates are written in the form ConvertField gives when reading; a text that is no date is
      // written as it stands.
      if (c.type == FieldType::Date)
        if (auto dt = ParseDateText(*s)) return FormatCanonical(*dt);
      return *s;
    }
    throw Fail("A binary value cannot be written into a text file.");
  }

  std::string FormatRecord(const Row& row) const {
    std::string line;
    for (size_t i = 0; i < layout_.size(); ++i) {
      // A row shorter than the layout is filled up with Null.
      const Value& v = i < row.size() ? row[i] : Value{};
      std::string f = FieldText(v, layout_[i]);
      if (fixed_) {
        // Characters are counted here as NextFixed counts them: "é" in a column of width 3 gets
        // two spaces. A longer value is refused because it would shift the columns after it.
        size_t len = Utf8Length(f);
        if (len > layout_[i].width)
          throw Fail("The value '" + f + "' is wider than column " + layout_[i].column.name + " (" +
                     std::to_string(layout_[i].width) + ").");
        line += f + std::string(layout_[i].width - len, ' ');
        continue;
      }
      if (i) line += delim_;
      const bool text = layout_[i].type == FieldType::Text || layout_[i].type == FieldType::Memo;
      // Null is written bare. Text is quoted even when empty; other values are quoted only if they
      // contain the delimiter or a line feed.
      if (quote_ && !std::holds_alternative<std::monostate>(v) &&
          (text || f.find(delim_) != std::string::npos || f.find('\n') != std::string::npos)) {
        std::string q(1, quote_);
        // A quote inside the value is doubled, which NextDelimited reads back as one: O"K is
        // written as "O""K".
        for (char ch : f) q += ch == quote_ ? std::string(2, quote_) : std::string(1, ch);
        line += q + quote_;
      } else {
        line += f;
      }
    }
    return line;
  }

  // A new file and its schema.ini section, as Jet's SELECT ... INTO makes them.
  void Create(const std::vector<Column>& cols) {
    // The path was looked up ignoring case, so a file whose name differs only in case also counts
    // as existing.
    if (fs::exists(path_)) throw Fail("Table '" + fileName_ + "' already exists.");
    std::vector<std::string> section = {"[" + fileName_ + "]"};
    section.push_back(fixed_ ? "ColNameHeader=False" : "ColNameHeader=True");
    section.push_back(fixed_ ? "Format=FixedLength" : "Format=CSVDelimited");
    // CodePage turns this into the empty name, so the new file is read and written as UTF-8
    // without conversion.
    section.push_back("CharacterSet=65001");
    for (size_t i = 0; i < cols.size(); ++i) {
      auto [word, width] = IniTypeOf(cols[i].declType);
      // ParseColumnSpec ends an unquoted name at the first blank, so a name with a space needs the
      // quotes. A finished line reads Col1=Name CHAR Width 50.
      std::string name = cols[i].name.find(' ') != std::string::npos ? "\"" + cols[i].name + "\"" : cols[i].name;
      section.push_back("Col" + std::to_string(i + 1) + "=" + name + " " + word + " Width " + std::to_string(width));
    }
    MergeSection(section);
    std::string head;
    // A fixed-width file starts out empty, in step with ColNameHeader=False above. The comma used
    // here matches CSVDelimited, and the quotes keep a comma in a name from splitting it.
    if (!fixed_) {
      for (size_t i = 0; i < cols.size(); ++i) {
        std::string n = cols[i].name;
        head += (i ? "," : "") + ("\"" + n + "\"");
      }
      head += "\r\n";
    }
    WriteAll(path_, head, false);
    created_ = true;
  }

  // Replaces (or appends, or with remove drops) the file's section of
  // schema.ini, keeping the others.
  void MergeSection(const std::vector<std::string>& section, bool remove = false) {
    // The first entry of section must be the bracketed heading, because the old section is found
    // by it. The file is read into lines and written back whole.
    fs::path ini = FindCaseBlind(folder_, "schema.ini");
    std::vector<std::string> lines;
    if (fs::exists(ini)) {
      std::istringstream in(ReadAll(ini));
      bool skipping = false, replaced = false;
      for (std::string line; std::getline(in, line);) {
        // The break is added again when the lines are joined, so a kept "\r" would be doubled.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string t = TrimText(line);
        bool header = t.size() >= 2 && t.front() == '[' && t.back() == ']';
        if (header && SameName(t, section[0])) {
          if (!remove) lines.insert(lines.end(), section.begin(), section.end());
          skipping = replaced = true;
          continue;
        }
        // The next heading ends the old section; everything up to it, comment lines included, has
        // been dropped.
        if (header) skipping = false;
        if (!skipping) lines.push_back(line);
      }
      // A file that had no section yet gets it at the end.
      if (!replaced && !remove) lines.insert(lines.end(), section.begin(), section.end());
    } else if (!remove) {
      lines = section;
    } else {
      // With no schema.ini there is nothing to drop, and an empty one must not be made.
      return;
    }
    std::string out;
    for (const auto& l : lines) out += l + "\r\n";
    WriteAll(ini, out, false);
  }
};

}  // namespace

std::unique_ptr<ExternalTable> MakeTextTable(const std::vector<std::string>& args) {
  return std::make_unique<TextTable>(args);
}

}  // namespace appdb
