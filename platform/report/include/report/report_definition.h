#pragma once
// The report definition: a title and the columns of a tabular report, kept
// in a UTF-8 text file any editor can change:
//
//   FerrydeskReport 1
//   # comment lines start with "#"
//   Title=Sales
//   Column=field|caption|width|left      (or right)
//
// "\", "|" and line breaks inside a field or caption are written "\\",
// "\|", "\n". Qt-free: the report library and the program share it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ado {
class Recordset;
}

namespace report {

struct ReportColumn {
  std::string field;
  std::string caption;
  int32_t width = 10;  // characters
  bool right = false;  // right-aligned (numbers)
  bool operator==(const ReportColumn&) const = default;
};

struct ReportDefinition {
  std::string title;
  std::vector<ReportColumn> columns;
  bool operator==(const ReportDefinition&) const = default;
};

// Column widths stay within these bounds.
inline constexpr int32_t kMinWidth = 4;
inline constexpr int32_t kMaxWidth = 60;

std::string WriteDefinition(const ReportDefinition& definition);
// The definition, or nothing with the reason in `error` (line number and
// what is wrong) when the text is no report definition.
std::optional<ReportDefinition> ReadDefinition(std::string_view text, std::string* error = nullptr);

// Writes through a temporary file beside the target that then takes its
// name; false (with the reason) leaves the target as it was.
bool WriteDefinitionFile(const std::string& path, const ReportDefinition& definition, std::string* error = nullptr);
std::optional<ReportDefinition> ReadDefinitionFile(const std::string& path, std::string* error = nullptr);

// A column per field of the recordset, in its order: caption the field's
// name, width from the name and the defined size, numbers right-aligned.
ReportDefinition DefinitionFromRecordset(ado::Recordset& recordset, std::string title);

// The title for a report file: its base name without the extension.
std::string TitleForFile(const std::string& path);

// The recordset's field number of each column; the fields the recordset
// lacks are listed in `missing` (by the definition's spelling).
std::vector<int32_t> LayoutColumns(const ReportDefinition& definition, ado::Recordset& recordset,
                                   std::vector<std::string>& missing);

// A value as a report cell shows it: Null empty.
std::string CellText(ado::Recordset& recordset, int32_t field);

}  // namespace report
