/*
 * Turns a recordset's fields into a report definition, stores it as line-based text, reads it
 * back, and matches its columns to a recordset for output. The writer escapes characters that
 * would break a line or column apart and the reader undoes those escapes, so the two must change
 * together. The file functions wrap the text functions: writing goes through a temporary file
 * beside the target, reading puts the path before the parser's reason. Nothing is kept between
 * calls, and a reason for failure is given only when the caller passes a place for it.
 */
#include "report/report_definition.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "ado/field.h"
#include "ado/recordset.h"
#include "ado/types.h"
#include "vb/text.h"
#include "vb/variant.h"

namespace report {

namespace {

// ReadDefinition compares the first line with this exactly, so changing it makes files already
// written unreadable.
constexpr std::string_view kMagic = "FerrydeskReport 1";

// Keeps a text on one line and inside its column: a|b becomes a\|b, and a line feed becomes a
// backslash and an n. Carriage returns are dropped, as the reader takes one at a line's end for
// part of the line break.
std::string Escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == '|') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c != '\r') {
      out += c;
    }
  }
  return out;
}

// Splits a column line at unescaped "|" and undoes the escapes.
std::vector<std::string> SplitEscaped(std::string_view text) {
  // Starting with one part means even an empty text yields one, so the reader may call
  // parts.front().
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // A backslash at the very end has nothing to escape and is kept as it is.
    if (c == '\\' && i + 1 < text.size()) {
      char next = text[++i];
      parts.back() += next == 'n' ? '\n' : next;
    } else if (c == '|') {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): the two bytes C3 A9 count as
// 1.
int32_t CharCount(std::string_view text) {
  int32_t count = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++count;
  return count;
}

// Returns false so that a caller can set the reason and leave in one statement.
bool Fail(std::string* error, std::string reason) {
  if (error) *error = std::move(reason);
  return false;
}

}  // namespace

std::string WriteDefinition(const ReportDefinition& definition) {
  std::string out(kMagic);
  out += "\n# Columns: field|caption|width|left or right\n";
  out += "Title=" + Escape(definition.title) + "\n";
  for (const ReportColumn& c : definition.columns)
    out += "Column=" + Escape(c.field) + "|" + Escape(c.caption) + "|" + std::to_string(c.width) + "|" +
           (c.right ? "right" : "left") + "\n";
  return out;
}

std::optional<ReportDefinition> ReadDefinition(std::string_view text, std::string* error) {
  ReportDefinition definition;
  std::istringstream in{std::string(text)};
  std::string line;
  int number = 0;
  bool magic = false;
  auto bad = [&](const std::string& what) -> std::optional<ReportDefinition> {
    if (error) *error = "line " + std::to_string(number) + ": " + what;
    return std::nullopt;
  };
  while (std::getline(in, line)) {
    ++number;
    // getline leaves the carriage return of a CRLF file, which would make the comparison with
    // kMagic fail.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    if (!magic) {
      if (line != kMagic) return bad("not a report definition (expected \"" + std::string(kMagic) + "\")");
      magic = true;
      continue;
    }
    // The blank test must come first, since front() needs a character. Only a # in the first
    // position makes a comment.
    if (vb::Trim(line).empty() || line.front() == '#') continue;
    // The first = splits the line, so Title=a=b keeps a=b as its value.
    const size_t eq = line.find('=');
    if (eq == std::string::npos) return bad("expected Title= or Column=");
    const std::string key = vb::Trim(line.substr(0, eq));
    const std::string value = line.substr(eq + 1);
    if (vb::SameName(key, "Title")) {
      std::vector<std::string> parts = SplitEscaped(value);
      definition.title = parts.front();
      // A title has no columns, so a | typed by hand without an escape is put back instead of
      // cutting the title short.
      for (size_t i = 1; i < parts.size(); ++i) definition.title += "|" + parts[i];
    } else if (vb::SameName(key, "Column")) {
      std::vector<std::string> parts = SplitEscaped(value);
      if (parts.size() != 4) return bad("a column needs field|caption|width|left or right");
      ReportColumn column;
      column.field = vb::Trim(parts[0]);
      column.caption = parts[1];
      if (column.field.empty()) return bad("a column without a field");
      const std::string width = vb::Trim(parts[2]);
      // At most four digits keeps std::stoi in range: 99999999999 is refused here, while 200
      // passes and is clamped below.
      if (width.empty() || width.size() > 4 ||
          !std::all_of(width.begin(), width.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return bad("the width \"" + width + "\" is no number");
      column.width = std::clamp(std::stoi(width), kMinWidth, kMaxWidth);
      const std::string align = vb::Lower(vb::Trim(parts[3]));
      if (align != "left" && align != "right") return bad("the alignment must be left or right");
      column.right = align == "right";
      definition.columns.push_back(std::move(column));
    } else {
      return bad("unknown entry \"" + key + "\"");
    }
  }
  if (!magic) return bad("not a report definition (the file is empty)");
  return definition;
}

bool WriteDefinitionFile(const std::string& path, const ReportDefinition& definition, std::string* error) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  // The temporary file sits in the target's folder so that the rename stays within one file
  // system. mkstemp fills in the X's in place, hence the writable, NUL-terminated copy.
  std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) return Fail(error, "cannot write in " + folder.string() + ": " + std::strerror(errno));
  const std::string temp(name.data());
  const std::string text = WriteDefinition(definition);
  bool ok = true;
  // write may take only part of the text, so done advances by what was taken; an interrupted call
  // is repeated from the same place.
  for (size_t done = 0; ok && done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += static_cast<size_t>(n);
  }
  const int writeErrno = errno;
  if (::close(fd) != 0) ok = false;
  std::error_code ec;
  if (!ok) {
    fs::remove(temp, ec);
    return Fail(error, "cannot write " + path + ": " + std::strerror(writeErrno));
  }
  // The report is as readable as any file the user makes there.
  fs::permissions(temp, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read,
                  ec);
  // Replaces the old file in one step, once the text is written. The call sets ec anew, so a
  // failed permission change alone does not fail the write.
  fs::rename(temp, target, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    return Fail(error, "cannot write " + path + ": " + ec.message());
  }
  return true;
}

std::optional<ReportDefinition> ReadDefinitionFile(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open " + path;
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::string reason;
  std::optional<ReportDefinition> definition = ReadDefinition(text.str(), &reason);
  if (!definition && error) *error = path + " is no report file: " + reason;
  return definition;
}

ReportDefinition DefinitionFromRecordset(ado::Recordset& recordset, std::string title) {
  ReportDefinition definition;
  definition.title = std::move(title);
  for (const auto& field : recordset.Fields()) {
    ReportColumn column;
    column.field = field->Name();
    column.caption = field->Name();
    // Clamped while still 64 bits wide, so a huge size cannot wrap in the cast below.
    const int64_t size = std::clamp<int64_t>(field->DefinedSize(), 0, kMaxWidth);
    // The wider of name and data wins, within the limits: "customer name" has 13 characters and a
    // defined size of 30, which gives 30.
    column.width = std::clamp(std::max(CharCount(field->Name()), static_cast<int32_t>(size)), kMinWidth, kMaxWidth);
    column.right = ado::IsNumberType(field->Type());
    definition.columns.push_back(std::move(column));
  }
  return definition;
}

// Drops the folder and the last extension: /a/b/sales.rpt gives sales.
std::string TitleForFile(const std::string& path) { return std::filesystem::path(path).stem().string(); }

// Gives one entry per definition column, in the same order: the 0-based position of the first
// field with that name, ignoring ASCII case, or -1. Names not found also go into missing, which is
// emptied first.
std::vector<int32_t> LayoutColumns(const ReportDefinition& definition, ado::Recordset& recordset,
                                   std::vector<std::string>& missing) {
  std::vector<int32_t> fields;
  missing.clear();
  const int32_t count = recordset.Fields().Count();
  for (const ReportColumn& column : definition.columns) {
    int32_t found = -1;
    for (int32_t i = 0; i < count && found < 0; ++i)
      if (vb::SameName(recordset.Fields(vb::Variant(i)).Name(), column.field)) found = i;
    if (found < 0) missing.push_back(column.field);
    fields.push_back(found);
  }
  return fields;
}

std::string CellText(ado::Recordset& recordset, int32_t field) {
  const vb::Variant& value = recordset.Fields(vb::Variant(field)).Value();
  // CStr raises error 94 for Null, so empty cells must leave before it.
  if (value.isNull() || value.isEmpty()) return {};
  if (value.get_if<vb::Bytes>()) return "(binary)";
  return vb::CStr(value);
}

}  // namespace report
