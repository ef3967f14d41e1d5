// HTML pages: each named table of the page a read-only table, first row as
// column names.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common.h"
#include "html_tables.h"
#include "kinds.h"
#include "vb/text.h"

namespace filekinds::detail {
namespace {

// Converts a cell to its column's type (3 integer, 5 double, 7 date). Empty cells become NULL, and
// text that does not convert is kept as it is.
Value CellValue(const std::string& text, const Column& column) {
  if (text.empty()) return std::monostate{};
  switch (column.adoType) {
    case 3: {
      int64_t n = 0;
      if (AsInteger(Value(text), n)) return n;
      break;
    }
    case 5: {
      double d = 0;
      if (AsDouble(Value(text), d)) return d;
      break;
    }
    case 7:
      if (auto d = ParseDateTime(text)) return FormatDateTime(*d);
      break;
    default: break;
  }
  return text;
}

// Builds the table in two passes: the first guesses each column's type from all its cells, the
// second converts the cells to it. Row 0 gives only the names.
std::unique_ptr<TableReader> TableOf(const HtmlTable& table) {
  size_t width = 0;
  // Rows may differ in length, so the widest one sets the column count; shorter ones are filled
  // with empty cells.
  for (const auto& row : table.rows) width = std::max(width, row.size());
  std::vector<std::string> header(width);
  if (!table.rows.empty())
    for (size_t c = 0; c < table.rows[0].size(); ++c) header[c] = table.rows[0][c];
  const std::vector<std::string> names = UniqueColumnNames(header);
  static const std::string kEmpty;
  auto cell = [&](size_t r, size_t c) -> const std::string& {
    return c < table.rows[r].size() ? table.rows[r][c] : kEmpty;
  };
  std::vector<Column> columns;
  for (size_t c = 0; c < width; ++c) {
    ColumnTypeGuess guess;
    for (size_t r = 1; r < table.rows.size(); ++r) {
      const std::string& text = cell(r, c);
      // Empty cells say nothing about the type, so gaps do not turn a number column into text.
      if (text.empty()) continue;
      double d = 0;
      // Numbers are tried before dates, so a text that reads as both counts as a number.
      if (AsDouble(Value(text), d)) guess.see(Value(d));
      else if (ParseDateTime(text)) guess.see(Value(text), true);
      else guess.see(Value(text));
    }
    columns.push_back(guess.column(names[c], true));
  }
  std::vector<Value> cells;
  // Without the test for no rows, size() - 1 would wrap around to a huge count.
  cells.reserve(width * (table.rows.empty() ? 0 : table.rows.size() - 1));
  for (size_t r = 1; r < table.rows.size(); ++r)
    for (size_t c = 0; c < width; ++c) cells.push_back(CellValue(cell(r, c), columns[c]));
  return std::make_unique<MemoryTable>(std::move(columns), std::move(cells));
}

// Reads and parses the page again on each call, so changes to the file show up at the next one.
class HtmlDatabase : public FileDatabase {
 public:
  explicit HtmlDatabase(std::string path) : path_(std::move(path)) {}

  std::vector<std::string> tables() override {
    std::vector<std::string> names;
    for (const HtmlTable& t : read().tables) names.push_back(t.name);
    return names;
  }

  // Repeated names reach the first table of that name.
  std::unique_ptr<TableReader> open(const std::string& table) override {
    HtmlTables page = read();
    // An exact match anywhere on the page wins over an earlier one that differs only in case.
    for (const HtmlTable& t : page.tables)
      if (t.name == table) return TableOf(t);
    for (const HtmlTable& t : page.tables)
      if (vb::SameName(t.name, table)) return TableOf(t);
    Fail(kErrNoSuchTable, "The HTML file '" + path_ + "' has no table '" + table + "'.");
  }

  std::unique_ptr<TableWriter> create(const std::string& table, const std::vector<Column>&) override {
    Fail(kErrReadOnly,
         "Cannot create the table '" + table + "' in the HTML file '" + path_ + "': HTML tables are read-only.");
  }

  bool readOnly() const override { return true; }

 private:
  // Loads the whole page and converts it to UTF-8 before parsing. Unbalanced tags refuse the page
  // as a whole.
  HtmlTables read() {
    std::ifstream in(path_, std::ios::binary);
    if (!in) Fail(kErrCannotOpen, "Cannot open file " + path_);
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) Fail(kErrCannotOpen, "Cannot read file " + path_);
    // Pages not in UTF-8 are taken as Windows-1252, the usual other one.
    std::string bytes = text.str();
    if (!IsValidUtf8(bytes)) bytes = ToUtf8(bytes, "CP1252");
    HtmlTables page = ParseHtmlTables(bytes);
    if (page.tagError) Fail(kErrCannotOpen, "Unbalanced tag in file " + path_);
    return page;
  }

  std::string path_;
};

}  // namespace

std::unique_ptr<FileDatabase> OpenHtmlFile(const std::string& path) {
  std::error_code ec;
  std::ifstream in(path, std::ios::binary);
  // Opening a directory as a stream can succeed on Linux, so it is tested for separately. The page
  // itself is not parsed until a table is asked for.
  if (!in || std::filesystem::is_directory(path, ec)) Fail(kErrCannotOpen, "Cannot open file " + path);
  return std::make_unique<HtmlDatabase>(path);
}

}  // namespace filekinds::detail
