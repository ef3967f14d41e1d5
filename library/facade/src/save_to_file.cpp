// Saving a query result into a file whose format follows from its name.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ado/types.h"
#include "fdk/facade/db_ferry.h"
#include "fdk/facade/result_files.h"
#include "fdk/foundation/errors.h"
#include "fdk/foundation/notifier.h"
#include "fdk/foundation/schema_ini.h"
#include "fdk/foundation/text_scan.h"
#include "filekinds/file_database.h"
#include "vb/replacing_file.h"
#include "vb/text.h"

namespace fdk {

namespace {

constexpr std::string_view kCrLf = "\r\n";

bool IsOptionBlank(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; }

// Position of key in text, case-blind, outside single- or double-quoted
// text; no word boundary is needed ("table" is found in "TableName").
size_t FindOutsideQuotes(std::string_view text, std::string_view key) {
  if (key.empty()) return std::string_view::npos;
  std::string masked = vb::Lower(text);
  char quote = 0;
  for (char& ch : masked) {
    if (quote == 0) {
      if (ch == '"' || ch == '\'') quote = ch;
    } else if (ch == quote) {
      quote = 0;
    } else {
      ch = '\0';
    }
  }
  return masked.find(vb::Lower(key));
}

// A text file replaced whole through a new file beside it: a failed write is
// an error, and the old file stays as it was, never a short file presented
// as done.
class TextOutput {
 public:
  explicit TextOutput(const std::string& path) : file_(path) { Check(); }
  void Write(std::string_view text) { file_.Write(text); }
  // One printed line, ended by CR LF.
  void Line(std::string_view text) {
    Write(text);
    Write(kCrLf);
  }
  void Close() {
    file_.Commit();
    Check();
  }

 private:
  void Check() {
    if (!file_.ok()) RaiseLibError(liberr::kFreeText, file_.error() + ".");
  }
  vb::ReplacingFile file_;
};

void ToFirstRow(ado::Recordset& rst) {
  if (!rst.Bof()) rst.MoveFirst();
}

// A name the schema.ini section cannot carry fails the save before the data
// file is touched.
void CheckSchemaIniNames(ado::Recordset& rst) {
  for (const auto& field : rst.Fields()) SchemaIniColumnName(field->Name());
}

std::string HtmlEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += ch;
    }
  }
  return out;
}

bool IsRightAligned(int32_t type) {
  switch (type) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 11:
    case 14:
    case 16:
    case 17:
    case 18:
    case 19:
    case 21:
    case 131:
    case 133:
    case 134:
    case 135:
    case 139: return true;
    default: return false;
  }
}

// True when text holds a quote, a line break or one of the delimiters
// (an empty delimiter is in every text), found in one pass.
bool NeedsQuotes(std::string_view text, std::string_view fieldDelimiter, std::string_view recordDelimiter) {
  if (fieldDelimiter.empty() || recordDelimiter.empty()) return true;
  for (size_t at = 0; at < text.size(); ++at) {
    const char ch = text[at];
    if (ch == '"' || ch == '\r' || ch == '\n') return true;
    if (ch == fieldDelimiter[0] && text.substr(at, fieldDelimiter.size()) == fieldDelimiter) return true;
    if (ch == recordDelimiter[0] && text.substr(at, recordDelimiter.size()) == recordDelimiter) return true;
  }
  return false;
}

// The text of a value in delimited text: Null as one blank, and a value
// that holds a delimiter, a quote or a line break quoted with doubled quotes.
void AppendDelimitedValue(std::string& out, std::optional<std::string_view> value, const std::string& fieldDelimiter,
                          const std::string& recordDelimiter) {
  if (!value) {
    out += ' ';
    return;
  }
  const std::string_view text = *value;
  if (!NeedsQuotes(text, fieldDelimiter, recordDelimiter)) {
    out += text;
    return;
  }
  out += '"';
  for (char ch : text) {
    if (ch == '"') out += '"';
    out += ch;
  }
  out += '"';
}

filekinds::Value SheetValue(const vb::Variant& value) {
  using vb::VarType;
  if (value.isNull() || value.isEmpty()) return std::monostate{};
  switch (value.type()) {
    case VarType::Boolean: return int64_t{vb::CBool(value) ? 1 : 0};
    case VarType::Integer:
    case VarType::Long:
    case VarType::Byte:
    case VarType::LongLong: return vb::CLngLng(value);
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
    case VarType::Decimal: return vb::CDbl(value);
    case VarType::Date: return vb::FormatIsoDateTime(vb::CDate(value));
    case VarType::ByteArray: return value.bytes();
    default: return vb::CStr(value);
  }
}

}  // namespace

std::string GetSupplementOption(std::string_view supplement, std::string_view key) {
  size_t p = FindOutsideQuotes(supplement, key);
  if (p == std::string_view::npos) return {};
  p += key.size();
  while (p < supplement.size() && IsOptionBlank(supplement[p])) ++p;
  if (p >= supplement.size() || supplement[p] != '=') return {};
  ++p;
  while (p < supplement.size() && IsOptionBlank(supplement[p])) ++p;
  if (p < supplement.size() && supplement[p] == '"') {
    // A quoted value runs to its closing quote, blanks and commas included;
    // a doubled quote inside stands for one.
    std::string value;
    for (++p; p < supplement.size(); ++p) {
      if (supplement[p] != '"') {
        value += supplement[p];
      } else if (p + 1 < supplement.size() && supplement[p + 1] == '"') {
        value += '"';
        ++p;
      } else {
        break;
      }
    }
    return value;
  }
  size_t end = supplement.find_first_of(", ", p);
  if (end == std::string_view::npos) end = supplement.size();
  return TrimSpaces(supplement.substr(p, end - p));
}

std::string ResultFileExtension(std::string_view fileName) {
  size_t slash = fileName.find_last_of("/\\");
  std::string_view base = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
  size_t dot = base.rfind('.');
  std::string_view ext = dot == std::string_view::npos ? base : base.substr(dot + 1);
  return vb::Lower(vb::Trim(ext));
}

bool SaveAsXml(ado::Recordset* rst, const std::string& fileName) {
  if (rst == nullptr) return false;
  rst->Save(fileName, ado::adPersistXML);
  return true;
}

bool WriteXslStylesheet(ado::Recordset& rst, const std::string& fileName) {
  TextOutput out(fileName);
  out.Line("<?xml version='1.0'?>");
  out.Line("<xsl:stylesheet");
  out.Line("   xmlns:xsl = 'http://www.w3.org/TR/WD-xsl'");
  out.Line("   xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'");
  out.Line("   xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'");
  out.Line("   xmlns:rs='urn:schemas-microsoft-com:rowset'");
  out.Line("   xmlns:z='#RowsetSchema'");
  out.Line(">");
  out.Line("  <xsl:template match=' / '>");
  out.Line("    <HTML>");
  out.Line("      <BODY>");
  out.Line("        <TABLE BORDER='; 2; '>");
  out.Line("          <TR>");
  for (const auto& field : rst.Fields()) out.Line("            <TD>" + HtmlEscaped(field->Name()) + "</TD>");
  out.Line("          </TR>");
  out.Line("          <xsl:for-each select='xml/rs:data/z:row'>");
  out.Line("            <TR>");
  for (const auto& field : rst.Fields())
    out.Line("              <TD><xsl:value-of select='@" + HtmlEscaped(field->Name()) + "'/></TD>");
  out.Line("            </TR>");
  out.Line("          </xsl:for-each>");
  out.Line("        </TABLE>");
  out.Line("      </BODY>");
  out.Line("    </HTML>");
  out.Line("  </xsl:template>");
  out.Line("</xsl:stylesheet>");
  out.Close();
  return true;
}

bool WriteHtmlTable(ado::Recordset& rst, const std::string& fileName, std::string& title) {
  if (IsMissingText(title)) {
    size_t start = fileName.find_last_of(":\\/");
    start = start == std::string::npos ? 0 : start + 1;
    size_t stop = fileName.find('.', start);
    title = fileName.substr(start, stop == std::string::npos ? std::string::npos : stop - start);
  }
  const std::string shownTitle = HtmlEscaped(title);
  std::vector<std::string> alignment;
  for (const auto& field : rst.Fields()) alignment.push_back(IsRightAligned(field->Type()) ? "RIGHT" : "LEFT");

  TextOutput out(fileName);
  out.Line("<HTML DIR=LTR>");
  out.Line("<HEAD>");
  out.Line("<META HTTP-EQUIV='Content-Type' CONTENT='text/html; charset=UTF-8'>");
  out.Line("<TITLE>" + shownTitle + "</TITLE>");
  out.Line("</HEAD>");
  out.Line("<BODY>");
  out.Line("<TABLE DIR=LTR BORDER=1 CELLSPACING=0 >");
  out.Line("<CAPTION>" + shownTitle + "</CAPTION>");
  out.Line("<TR>");
  for (const auto& field : rst.Fields())
    out.Line("<TD DIR=LTR ALIGN=CENTER STYLE='BACKGROUND=SILVER'>" + HtmlEscaped(field->Name()) + "</TD>");
  out.Line("</TR>");
  ToFirstRow(rst);
  const int32_t count = rst.Fields().Count();
  std::string line;
  while (!rst.Eof()) {
    out.Line("<TR>");
    for (int32_t i = 0; i < count; ++i) {
      std::string text = VariantToPlainText(rst.Fields().Item(i).Value());
      line.assign("<TD DIR=LTR ALIGN=").append(alignment[static_cast<size_t>(i)]).append(">");
      line.append(text.empty() ? "&nbsp;" : HtmlEscaped(text)).append("</TD>");
      out.Line(line);
    }
    out.Line("</TR>");
    rst.MoveNext();
  }
  out.Line("</TABLE>");
  out.Line("</BODY>");
  out.Line("</HTML>");
  out.Close();
  return true;
}

bool WriteFixedWidthFile(ado::Recordset& rst, const std::string& fileName) {
  CheckSchemaIniNames(rst);
  const int32_t count = rst.Fields().Count();
  std::vector<int32_t> widths(static_cast<size_t>(count), 0);
  ToFirstRow(rst);
  while (!rst.Eof()) {
    for (int32_t i = 0; i < count; ++i) {
      const vb::Variant& value = rst.Fields().Item(i).Value();
      if (value.isNull()) continue;
      widths[static_cast<size_t>(i)] =
          std::max(widths[static_cast<size_t>(i)], CharacterCount(TrimSpaces(vb::CStr(value))));
    }
    rst.MoveNext();
  }
  for (int32_t& width : widths) ++width;

  TextOutput out(fileName);
  ToFirstRow(rst);
  bool first = true;
  std::string line;
  while (!rst.Eof()) {
    line.clear();
    if (!first) line.append(kCrLf);
    first = false;
    for (int32_t i = 0; i < count; ++i) {
      const vb::Variant& value = rst.Fields().Item(i).Value();
      const int32_t width = widths[static_cast<size_t>(i)];
      if (value.isNull()) {
        line.append(static_cast<size_t>(width), ' ');
        continue;
      }
      std::string text = TrimSpaces(vb::CStr(value));
      line.append(text).append(static_cast<size_t>(width - CharacterCount(text)), ' ');
    }
    out.Write(line);
    rst.MoveNext();
  }
  out.Close();
  WriteSchemaIni(rst, fileName, true, widths);
  return true;
}

bool WriteDelimitedFile(ado::Recordset& rst, const std::string& fileName, std::string& fieldDelimiter,
                        std::string& recordDelimiter) {
  if (fieldDelimiter.empty()) fieldDelimiter = ",";
  if (recordDelimiter.empty()) recordDelimiter = std::string(kCrLf);
  CheckSchemaIniNames(rst);
  ToFirstRow(rst);
  TextOutput out(fileName);
  std::string header;
  for (const auto& field : rst.Fields()) {
    if (!header.empty()) header += fieldDelimiter;
    header += field->Name();
  }
  out.Line(header);
  const int32_t count = rst.Fields().Count();
  std::string row, room;
  while (!rst.Eof()) {
    row.clear();
    for (int32_t i = 0; i < count; ++i) {
      if (i > 0) row += fieldDelimiter;
      // The value's text straight from the recordset's columns.
      AppendDelimitedValue(row, rst.Fields().Item(i).Text(room), fieldDelimiter, recordDelimiter);
    }
    row += recordDelimiter;
    out.Write(row);
    rst.MoveNext();
  }
  out.Write(kCrLf);
  out.Close();
  if (fieldDelimiter == "," && recordDelimiter == kCrLf) {
    std::vector<SchemaIniColumn> columns;
    for (const auto& field : rst.Fields())
      columns.push_back(
          {field->Name(), field->Type(), field->DefinedSize(), field->Precision(), field->NumericScale()});
    WriteSchemaIni(columns, fileName, false);
  }
  return true;
}

bool SaveAsExcelSheet(ado::Recordset& rst, const std::string& fileName, std::string& sheetName) {
  sheetName = TrimSpaces(sheetName);
  if (!sheetName.empty() && sheetName.back() == '$') sheetName.pop_back();
  // Only the .xlsx format can be written here.
  std::string path = fileName;
  const bool renamed = ResultFileExtension(path) == "xls";
  if (renamed) path += "x";
  std::error_code ec;
  if (std::filesystem::exists(path, ec))
    RaiseLibError(liberr::kFreeText, "Cannot add the sheet '" + sheetName + "' to '" + path +
                                         "': a sheet cannot be added to an existing workbook. "
                                         "Choose a new file name or remove the file first.");
  try {
    std::vector<filekinds::Column> columns;
    for (const auto& field : rst.Fields()) {
      filekinds::Column column;
      column.name = field->Name();
      column.adoType = field->Type();
      column.size = field->DefinedSize();
      columns.push_back(std::move(column));
    }
    auto book = filekinds::OpenFileDatabase("Excel 8.0", path);
    auto writer = book->create(sheetName, columns);
    const int32_t count = rst.Fields().Count();
    std::vector<filekinds::Value> row(static_cast<size_t>(count));
    ToFirstRow(rst);
    while (!rst.Eof()) {
      for (int32_t i = 0; i < count; ++i) row[static_cast<size_t>(i)] = SheetValue(rst.Fields().Item(i).Value());
      writer->append(row);
      rst.MoveNext();
    }
    writer->finish();
  } catch (const std::exception&) {
    return false;
  }
  if (renamed) CurrentNotifier().Notify("The workbook was saved in the .xlsx format as " + path + ".", "");
  return true;
}

bool SaveResultToFile(ado::Recordset* rst, const std::string& fileName, std::string_view supplement) {
  // A trailing blank of the name goes, as the file system of stored paths drops it.
  const std::string name = TrimRight(fileName);
  const std::string ext = ResultFileExtension(name);
  if (rst != nullptr && !rst->Bof()) rst->MoveFirst();
  if (ext == "xml") {
    bool done = SaveAsXml(rst, name);
    std::string xsl = GetSupplementOption(supplement, "xsl");
    if (!xsl.empty() && rst != nullptr) done = WriteXslStylesheet(*rst, xsl);
    return done;
  }
  if (rst == nullptr &&
      (ext == "sxl" || ext == "html" || ext == "htm" || ext == "txt" || ext == "xls" || ext == "xlsx"))
    return false;
  if (ext == "sxl") return WriteXslStylesheet(*rst, name);
  if (ext == "html" || ext == "htm") {
    std::string title = GetSupplementOption(supplement, "table");
    if (title.empty()) title = GetSupplementOption(supplement, "tableName");
    return WriteHtmlTable(*rst, name, title);
  }
  if (ext == "txt") {
    std::string format = GetSupplementOption(supplement, "format");
    if (format.empty()) format = GetSupplementOption(supplement, "fmt");
    if (vb::Lower(format) == "fixed") return WriteFixedWidthFile(*rst, name);
    // The program's save dialog names the delimiters fldStop and recstop.
    std::string field = GetSupplementOption(supplement, "FieldDelimit");
    if (field.empty()) field = GetSupplementOption(supplement, "fldStop");
    std::string record = GetSupplementOption(supplement, "RecordDelimit");
    if (record.empty()) record = GetSupplementOption(supplement, "recstop");
    std::string fieldDelimiter = field.substr(0, 1);
    std::string recordDelimiter = vb::Lower(record) == "vbcrlf" ? std::string(kCrLf) : record.substr(0, 1);
    return WriteDelimitedFile(*rst, name, fieldDelimiter, recordDelimiter);
  }
  if (ext == "xls" || ext == "xlsx") {
    std::string sheet = GetSupplementOption(supplement, "WorkSheet");
    if (sheet.empty()) sheet = GetSupplementOption(supplement, "Sheet");
    if (sheet.empty()) sheet = "TableNoName";
    return SaveAsExcelSheet(*rst, name, sheet);
  }
  CurrentNotifier().Notify(ext + " file not supported yet", "");
  return false;
}

bool DbFerry::SaveRecordsetToFile(RecordsetPtr& rst, std::string filename, const std::string& Supplement) {
  return SaveResultToFile(rst.get(), filename, Supplement);
}

}  // namespace fdk
