#include "fdk/foundation/schema_ini.h"

#include <sys/stat.h>

#include <filesystem>

#include "fdk/foundation/errors.h"
#include "fdk/foundation/text_scan.h"
#include "fdk/foundation/workspace_file.h"
#include "vb/text.h"

namespace fdk {

namespace {

constexpr std::string_view kSchemaIni = "schema.ini";

// Position after the folder part of a path: "/" separates folders, and "\"
// too in names stored by older workspaces.
size_t NameStart(std::string_view path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? 0 : slash + 1;
}

// Lines of a text file ended by CR LF, LF or CR.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
  }
  return lines;
}

std::string ReadWholeFile(const std::string& path) {
  std::string text;
  std::string err;
  ReadFileToString(text, path, err);
  return text;
}

void WriteLines(const std::string& path, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  // schema.ini is no secret: it keeps its mode, a new one is world-readable.
  struct stat info {};
  unsigned mode = ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0644;
  std::string err;
  WriteFileReplacing(text, path, mode, err);
  if (!err.empty()) throw Error(kRuntimePathFileAccess, std::string(kLibErrorSource), err);
}

bool IsSectionHeader(std::string_view line) {
  std::string trimmed = vb::Trim(line);
  return trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']';
}

}  // namespace

std::string JetTextType(int32_t adoType, int precision, int numericScale) {
  switch (adoType) {
    case 2:
    case 11:
    case 16:
    case 17:
    case 18: return "INTEGER";
    case 3:
    case 19: return "LONG";
    case 4:
    case 5: return "FLOAT";
    case 7:
    case 133:
    case 134:
    case 135: return "DATETIME";
    case 14:
    case 131:
      if (precision != 0) return "FLOAT";
      return numericScale >= 10 ? "CHAR" : "LONG";
    case 128:
    case 204: return "BYTE";
    case 201:
    case 203:
    case 205: return "LONGCHAR";
    default: return "CHAR";
  }
}

std::string JetTextType(const ado::Field& field) {
  return JetTextType(field.Type(), field.Precision(), field.NumericScale());
}

std::string SchemaIniColumnName(const std::string& name) {
  if (name.find_first_of("\"\r\n") != std::string::npos)
    RaiseLibError(liberr::kFreeText, "The column name " + name + " cannot be written into schema.ini.");
  if (name.find_first_of(" \t") != std::string::npos) return "\"" + name + "\"";
  return name;
}

std::vector<std::string> SchemaIniSection(std::span<const SchemaIniColumn> columns, std::string_view dataFileName,
                                          bool fixed, std::span<const int32_t> widths) {
  if (fixed && widths.size() < columns.size()) RaiseRuntimeError(kRuntimeSubscriptOutOfRange);
  std::vector<std::string> lines;
  lines.push_back("[" + std::string(dataFileName.substr(NameStart(dataFileName))) + "]");
  // The saved text files are UTF-8, and the section says so.
  if (fixed) {
    lines.insert(lines.end(),
                 {"ColNameHeader = False", "Format = FixedLength", "MaxScanRows = 5", "CharacterSet = 65001"});
  } else {
    lines.insert(lines.end(), {"ColNameHeader = True", "CharacterSet = 65001", "Format = CSVDelimited"});
  }
  for (size_t i = 0; i < columns.size(); ++i) {
    const SchemaIniColumn& column = columns[i];
    int64_t width = fixed ? widths[i] : column.definedSize;
    lines.push_back("Col" + std::to_string(i + 1) + "=" + SchemaIniColumnName(column.name) + " " +
                    JetTextType(column.type, column.precision, column.numericScale) + " Width " +
                    std::to_string(width));
  }
  return lines;
}

std::string SchemaIniPathFor(std::string_view dataFileName) {
  return std::string(dataFileName.substr(0, NameStart(dataFileName))) + std::string(kSchemaIni);
}

void WriteSchemaIni(std::span<const SchemaIniColumn> columns, const std::string& dataFileName, bool fixed,
                    std::span<const int32_t> widths) {
  // The section is merged from memory: no helper file is written beside the
  // data file, where it could replace a file of the user's.
  MergeSchemaSection(SchemaIniPathFor(dataFileName), SchemaIniSection(columns, dataFileName, fixed, widths));
}

void WriteSchemaIni(ado::Recordset& recordset, const std::string& dataFileName, bool fixed,
                    std::span<const int32_t> widths) {
  std::vector<SchemaIniColumn> columns;
  for (const auto& field : recordset.Fields()) {
    columns.push_back({field->Name(), field->Type(), field->DefinedSize(), field->Precision(), field->NumericScale()});
  }
  WriteSchemaIni(columns, dataFileName, fixed, widths);
}

void MergeSchemaIni(const std::string& schemaPath, const std::string& iniPath) {
  MergeSchemaSection(schemaPath, SplitLines(ReadWholeFile(iniPath)));
  std::error_code ignored;
  std::filesystem::remove(iniPath, ignored);
}

void MergeSchemaSection(const std::string& schemaPath, const std::vector<std::string>& section) {
  std::error_code error;
  if (!std::filesystem::exists(schemaPath, error)) {
    WriteLines(schemaPath, section);
    return;
  }
  size_t header_index = 0;
  while (header_index < section.size() && vb::Trim(section[header_index]).empty()) ++header_index;
  if (header_index == section.size()) return;  // nothing to merge
  const std::string header = vb::Trim(section[header_index]);
  const auto section_body = std::span(section).subspan(header_index);

  std::vector<std::string> merged;
  bool replaced = false;
  bool skipping = false;
  for (const std::string& line : SplitLines(ReadWholeFile(schemaPath))) {
    if (skipping) {
      if (!IsSectionHeader(line)) continue;
      skipping = false;
      merged.push_back(vb::Trim(line));
    } else if (!replaced && vb::SameName(vb::Trim(line), header)) {
      merged.insert(merged.end(), section_body.begin(), section_body.end());
      replaced = true;
      skipping = true;
    } else {
      merged.push_back(line);
    }
  }
  if (!replaced) merged.insert(merged.end(), section_body.begin(), section_body.end());
  WriteLines(schemaPath, merged);
}

}  // namespace fdk
