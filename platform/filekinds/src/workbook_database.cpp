// Workbooks: each sheet a table named "<sheet>$", first row as column
// names. Reading .xls and .xlsx; creating a new .xlsx with one sheet.
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "common.h"
#include "kinds.h"
#include "vb/text.h"
#include "workbook.h"

namespace filekinds::detail {
namespace {

// Told from the first bytes of the file, not from its extension. Missing also stands for an empty
// file.
enum class BookFormat { Missing, Xls, Xlsx, Unknown };

BookFormat FormatOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return BookFormat::Missing;
  unsigned char head[8] = {};
  in.read(reinterpret_cast<char*>(head), sizeof head);
  if (in.gcount() == 0) return BookFormat::Missing;  // an empty file is no workbook yet
  if (in.gcount() >= 4 && head[0] == 'P' && head[1] == 'K' && head[2] == 3 && head[3] == 4) return BookFormat::Xlsx;
  static const unsigned char kCompound[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  if (in.gcount() == 8 && std::equal(head, head + 8, kCompound)) return BookFormat::Xls;
  // BIFF2-4 files are bare records.
  if (head[0] == 0x09 && (head[1] == 0x00 || head[1] == 0x02 || head[1] == 0x04)) return BookFormat::Xls;
  return BookFormat::Unknown;
}

// "Sheet1$" and "Sheet1" both name the sheet Sheet1; so does "'My sheet$'".
std::string SheetNameOf(std::string table) {
  // The quotes go first, since the '$' stands inside them: "'My sheet$'" becomes "My sheet$", then
  // "My sheet".
  if (table.size() >= 2 && table.front() == '\'' && table.back() == '\'') table = table.substr(1, table.size() - 2);
  if (!table.empty() && table.back() == '$') table.pop_back();
  return table;
}

// The table of a sheet's used cells, or of a block of it: first row names.
std::unique_ptr<TableReader> TableOfSheet(const Sheet& sheet, const CellBox* within = nullptr) {
  // Starts as a box with nothing in it; a bottom still at -1 afterwards means no used cell.
  int32_t top = INT32_MAX, left = INT32_MAX, bottom = -1, right = -1;
  for (const SheetCell& c : sheet.cells) {
    // NULL and empty text do not count as used, so cells that are merely formatted add no rows or
    // columns.
    if (std::holds_alternative<std::monostate>(c.value)) continue;
    if (auto s = std::get_if<std::string>(&c.value); s && s->empty()) continue;
    top = std::min(top, c.row);
    left = std::min(left, c.col);
    bottom = std::max(bottom, c.row);
    right = std::max(right, c.col);
  }
  if (within) {
    // A block starts where it says and ends at the last used cell inside it,
    // so "A1:Z1048576" does not make a million empty rows.
    top = within->top;
    left = within->left;
    // Cells used down to row index 8 cut a block ending at 1048575 to bottom 8, nine rows counted
    // from 0. A block that starts below or to the right of the last used cell ends up with its end
    // before its start and gives an empty table.
    bottom = std::min(bottom, within->bottom);
    right = std::min(right, within->right);
    if (bottom < top || right < left) bottom = -1;
  }
  if (bottom < 0) return std::make_unique<MemoryTable>(std::vector<Column>{}, std::vector<Value>{});
  const size_t width = static_cast<size_t>(right - left + 1);
  const size_t height = static_cast<size_t>(bottom - top + 1);
  // The grid is laid out row by row: with top 2, left 1 and width 3, the cell at row 4, column 2
  // lands at (4 - 2) * 3 + (2 - 1) = 7. Positions without a cell stay NULL.
  std::vector<Value> grid(width * height);
  std::vector<CellFlag> flags(width * height, CellFlag::Plain);
  for (const SheetCell& c : sheet.cells) {
    if (c.row < top || c.row > bottom || c.col < left || c.col > right) continue;
    const size_t at = static_cast<size_t>(c.row - top) * width + static_cast<size_t>(c.col - left);
    grid[at] = c.value;
    flags[at] = c.flag;
  }
  std::vector<std::string> header(width);
  for (size_t c = 0; c < width; ++c) header[c] = AsText(grid[c]);
  const std::vector<std::string> names = UniqueColumnNames(header);
  std::vector<Column> columns;
  for (size_t c = 0; c < width; ++c) {
    ColumnTypeGuess guess;
    for (size_t r = 1; r < height; ++r) {
      const size_t at = r * width + c;
      guess.see(grid[at], flags[at] == CellFlag::Date, flags[at] == CellFlag::Bool);
    }
    columns.push_back(guess.column(names[c]));
  }
  // Drops the heading row; the names and types are settled by now, so the values can be moved out.
  std::vector<Value> cells(std::make_move_iterator(grid.begin() + static_cast<ptrdiff_t>(width)),
                           std::make_move_iterator(grid.end()));
  ConformCells(columns, cells);
  return std::make_unique<MemoryTable>(std::move(columns), std::move(cells));
}

// One new sheet in a new workbook, complete on disk after finish().
class XlsxSheetWriter : public TableWriter {
 public:
  // Writes the headings as row 0 of a temporary workbook. pending is shared with the database and
  // turns true as the last step, so a constructor that fails leaves create() open to another try.
  XlsxSheetWriter(std::string path, const std::string& sheetName, std::vector<Column> columns,
                  std::shared_ptr<bool> pending)
      : path_(std::move(path)),
        temp_(TemporarySibling(path_) + ".xlsx"),
        columns_(std::move(columns)),
        pending_(std::move(pending)) {
    // The working folder goes with any failure here.
    try {
      kinds_.reserve(columns_.size());
      for (const Column& c : columns_) kinds_.push_back(KindOf(c));
      // Not the constant-memory mode: its inline strings are lost to readers
      // that know only the shared-string table.
      book_ = workbook_new(temp_.c_str());
      if (!book_) Fail(kErrCannotOpen, "Cannot create the workbook '" + path_ + "'.");
      // Where discard() runs before Fail(), it sets book_ to null, which tells the catch block not
      // to close the workbook again.
      if (workbook_validate_sheet_name(book_, sheetName.c_str()) != LXW_NO_ERROR) {
        discard();
        Fail(kErrNotSupported, "'" + sheetName + "' cannot name a sheet of the workbook '" + path_ +
                                   "' (at most 31 characters, none of []:*?/\\).");
      }
      sheet_ = workbook_add_worksheet(book_, sheetName.c_str());
      dateFormat_ = workbook_add_format(book_);
      // A workbook stores a date as a number; this format is what makes it show as a date.
      format_set_num_format(dateFormat_, "yyyy-mm-dd hh:mm:ss");
      if (!sheet_ || !dateFormat_) {
        discard();
        Fail(kErrCannotOpen, "Cannot create the workbook '" + path_ + "'.");
      }
      for (size_t c = 0; c < columns_.size(); ++c)
        check(worksheet_write_string(sheet_, 0, static_cast<lxw_col_t>(c), columns_[c].name.c_str(), nullptr));
    } catch (...) {
      // The destructor does not run for a constructor that throws, so the clean-up happens here.
      if (book_) {
        discard();
      } else {
        RemoveTemporary(temp_);
      }
      throw;
    }
    *pending_ = true;
  }

  ~XlsxSheetWriter() override {
    // An unfinished workbook is thrown away; clearing the flag lets create() try again.
    if (book_) discard();
    *pending_ = false;
  }

  void append(const std::vector<Value>& row) override {
    if (!book_) Fail(kErrNotSupported, "The sheet of the workbook '" + path_ + "' is already finished.");
    ++row_;
    // Row 0 holds the headings, which leaves 1048575 of the 1048576 rows for data.
    if (row_ >= LXW_ROW_MAX) Fail(kErrBadValue, "The workbook '" + path_ + "' cannot hold more than 1048575 rows.");
    for (size_t c = 0; c < columns_.size() && c < row.size(); ++c) {
      const Value& v = row[c];
      const lxw_col_t col = static_cast<lxw_col_t>(c);
      if (std::holds_alternative<std::monostate>(v)) continue;
      // In this switch, continue means the cell is written; break means the value did not fit the
      // column's kind and goes on to be written as text, so it is not lost.
      switch (kinds_[c]) {
        case ValueKind::Date: {
          if (auto s = std::get_if<std::string>(&v)) {
            if (auto d = ParseDateTime(*s)) {
              // Seconds carry the milliseconds as a fraction: 56 s and 789 ms become 56.789.
              lxw_datetime dt = {d->year,
                                 static_cast<uint8_t>(d->month),
                                 static_cast<uint8_t>(d->day),
                                 static_cast<uint8_t>(d->hour),
                                 static_cast<uint8_t>(d->minute),
                                 d->second + d->millisecond / 1000.0};
              check(worksheet_write_datetime(sheet_, row_, col, &dt, dateFormat_));
              continue;
            }
          } else if (double serial = 0; AsDouble(v, serial)) {
            check(worksheet_write_number(sheet_, row_, col, serial, dateFormat_));
            continue;
          }
          break;
        }
        case ValueKind::Bit: {
          int64_t b = 0;
          if (AsInteger(v, b)) {
            check(worksheet_write_boolean(sheet_, row_, col, b != 0, nullptr));
            continue;
          }
          break;
        }
        case ValueKind::Integer:
        case ValueKind::SmallInt:
        case ValueKind::BigInt:
        case ValueKind::Double:
        case ValueKind::Currency: {
          double d = 0;
          if (AsDouble(v, d)) {
            check(worksheet_write_number(sheet_, row_, col, d, nullptr));
            continue;
          }
          break;
        }
        case ValueKind::Binary:
          Fail(kErrBadValue, "Binary values cannot be written into the workbook '" + path_ + "'.");
        default: break;
      }
      const std::string text = AsText(v);
      check(worksheet_write_string(sheet_, row_, col, text.c_str(), nullptr));
    }
  }

  void finish() override {
    if (!book_) Fail(kErrNotSupported, "The sheet of the workbook '" + path_ + "' is already finished.");
    // workbook_close() writes the file and frees the book even when it fails, so book_ is cleared
    // before the result is looked at.
    lxw_error rc = workbook_close(book_);
    book_ = nullptr;
    if (rc != LXW_NO_ERROR) {
      RemoveTemporary(temp_);
      Fail(kErrCannotOpen, "Cannot write the workbook '" + path_ + "': " + lxw_strerror(rc));
    }
    // link() fails when the name is taken, so a workbook made meanwhile is kept.
    if (link(temp_.c_str(), path_.c_str()) != 0) {
      RemoveTemporary(temp_);
      Fail(kErrTableExists, "Cannot write the workbook '" + path_ +
                                "': the file exists now; a sheet cannot be added to an existing workbook on Linux.");
    }
    // The link has given the same file its final name, so removing the temporary name leaves the
    // data in place.
    RemoveTemporary(temp_);
    *pending_ = false;
  }

 private:
  void check(lxw_error rc) {
    if (rc != LXW_NO_ERROR)
      Fail(kErrBadValue, "Cannot write a cell of the workbook '" + path_ + "': " + lxw_strerror(rc));
  }
  // workbook_close() serves here to free the book. It also writes the file, so the removal has to
  // follow it.
  void discard() {
    workbook_close(book_);
    book_ = nullptr;
    RemoveTemporary(temp_);
  }

  std::string path_, temp_;
  std::vector<Column> columns_;
  std::vector<ValueKind> kinds_;
  std::shared_ptr<bool> pending_;
  // Null once the workbook is finished or discarded, which append(), finish() and the destructor
  // test. The sheet and the format belong to the book and end with it.
  lxw_workbook* book_ = nullptr;
  lxw_worksheet* sheet_ = nullptr;
  lxw_format* dateFormat_ = nullptr;
  // The last row written; 0 is the heading row, so append() counts up before it writes.
  lxw_row_t row_ = 0;
};

// Keeps no workbook open: each call that needs sheets reads the file anew and copies out what it
// needs, so a reader does not depend on the file afterwards. Writing means one sheet in a new
// file.
class WorkbookDatabase : public FileDatabase {
 public:
  explicit WorkbookDatabase(std::string path) : path_(std::move(path)) {}

  // Sheets as "<sheet>$", then the named ranges by their names.
  std::vector<std::string> tables() override {
    std::vector<std::string> names;
    Book book = read(true);
    for (const Sheet& s : book.sheets) names.push_back(s.name + "$");
    for (const NamedRange& r : book.ranges) names.push_back(r.name);
    return names;
  }

  // "Sheet1$" a sheet, "Sheet1$A1:C9" a block of it, "Totals" a named
  // range (or, without one of that name, the sheet Totals).
  std::unique_ptr<TableReader> open(const std::string& table) override {
    Book book = read(false);
    // An exact match wins over a looser one, even if the looser one comes first. The result points
    // into book and is valid within this call.
    auto findSheet = [&](const std::string& name) -> const Sheet* {
      for (const Sheet& s : book.sheets)
        if (s.name == name) return &s;
      for (const Sheet& s : book.sheets)
        if (vb::SameName(s.name, name)) return &s;
      return nullptr;
    };
    const std::string unquoted =
        table.size() >= 2 && table.front() == '\'' && table.back() == '\'' ? table.substr(1, table.size() - 2) : table;
    // "Sheet1$A1:C9" is cut at its last '$' into "Sheet1" and "A1:C9". If the rest is no box, or
    // the sheet is unknown, the name is tried as a range and then as a sheet.
    if (const auto dollar = unquoted.rfind('$'); dollar != std::string::npos && dollar + 1 < unquoted.size()) {
      CellBox box;
      if (ParseCellBox(std::string_view(unquoted).substr(dollar + 1), box)) {
        if (const Sheet* s = findSheet(unquoted.substr(0, dollar))) return TableOfSheet(*s, &box);
      }
    }
    // A '$' at the end asks for a sheet, so a range of that name is not considered.
    if (unquoted.empty() || unquoted.back() != '$') {
      for (int pass = 0; pass < 2; ++pass)
        for (const NamedRange& r : book.ranges)
          if (pass == 0 ? r.name == unquoted : vb::SameName(r.name, unquoted)) {
            // A range whose sheet is missing is an error; the search does not go on to a sheet of
            // the range's name.
            if (const Sheet* s = findSheet(r.sheet)) return TableOfSheet(*s, &r.box);
            Fail(kErrNoSuchTable, "The range '" + r.name + "' of the workbook '" + path_ +
                                      "' names the missing sheet '" + r.sheet + "'.");
          }
    }
    const std::string wanted = SheetNameOf(table);
    if (const Sheet* s = findSheet(wanted)) return TableOfSheet(*s);
    // A missing file reads as a book without sheets, so the difference is found out here for the
    // message.
    if (FormatOf(path_) == BookFormat::Missing)
      Fail(kErrCannotOpen, "Cannot open the sheet '" + wanted + "': the workbook '" + path_ + "' does not exist.");
    Fail(kErrNoSuchTable, "The workbook '" + path_ + "' has no sheet '" + wanted + "'.");
  }

  std::unique_ptr<TableWriter> create(const std::string& table, const std::vector<Column>& columns) override {
    const std::string sheet = SheetNameOf(table);
    if (vb::EndsWithNoCase(path_, ".xls"))
      Fail(kErrNotSupported, "Cannot create the sheet '" + sheet + "' in '" + path_ +
                                 "': writing the .xls format is not possible on Linux; use an .xlsx file.");
    if (!vb::EndsWithNoCase(path_, ".xlsx"))
      Fail(kErrNotSupported,
           "Cannot create the sheet '" + sheet + "' in '" + path_ + "': only new .xlsx workbooks can be written.");
    // While a writer works, the file under its final name is still missing; the flag turns away a
    // second create() in that time.
    if (FormatOf(path_) != BookFormat::Missing || *pending_)
      Fail(kErrNotSupported, "Cannot create the sheet '" + sheet + "' in '" + path_ +
                                 "': adding a sheet to an existing workbook is not possible on Linux.");
    if (columns.empty()) Fail(kErrBadValue, "A sheet needs at least one column.");
    for (const Column& c : columns)
      if (KindOf(c) == ValueKind::Binary)
        Fail(kErrBadValue, "The column '" + c.name + "' is binary; a workbook cannot hold binary values.");
    return std::make_unique<XlsxSheetWriter>(path_, sheet, columns, pending_);
  }

  bool readOnly() const override {
    // Only a workbook yet to be made can be written.
    return !vb::EndsWithNoCase(path_, ".xlsx") || FormatOf(path_) != BookFormat::Missing;
  }

 private:
  Book read(bool namesOnly) {
    switch (FormatOf(path_)) {
      case BookFormat::Missing: return {};  // a workbook yet to be made
      case BookFormat::Xls: return ReadXlsSheets(path_, namesOnly);
      // Names alone cannot be asked for here, so tables() reads an .xlsx whole.
      case BookFormat::Xlsx: return ReadXlsxSheets(path_);
      case BookFormat::Unknown: break;
    }
    Fail(kErrCannotOpen, "Cannot open the workbook '" + path_ + "': it is neither an .xls nor an .xlsx workbook.");
  }

  std::string path_;
  // Shared, because a writer may outlive this object and still clears the flag.
  std::shared_ptr<bool> pending_ = std::make_shared<bool>(false);
};

}  // namespace

std::unique_ptr<FileDatabase> OpenWorkbook(const std::string& path) {
  // A missing file is a workbook yet to be made by create().
  std::error_code ec;
  // Needed before FormatOf(): a folder gives no bytes there and would pass for a workbook yet to
  // be made.
  if (std::filesystem::is_directory(path, ec))
    Fail(kErrCannotOpen, "Cannot open the workbook '" + path + "': it is a folder.");
  if (FormatOf(path) == BookFormat::Unknown)
    Fail(kErrCannotOpen, "Cannot open the workbook '" + path + "': it is neither an .xls nor an .xlsx workbook.");
  return std::make_unique<WorkbookDatabase>(path);
}

}  // namespace filekinds::detail
