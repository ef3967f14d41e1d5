// The open workbook format through liborcus's import interface: only the
// cell values, the shared strings and the number formats that mark dates.
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/import_interface.hpp>

#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>

#include "vb/text.h"
#include "workbook.h"

namespace filekinds::detail {
namespace {

namespace ss = orcus::spreadsheet;
namespace iface = orcus::spreadsheet::iface;

// Whether a number format code shows a date or a time.
bool IsDateFormatCode(std::string_view code) {
  // The code is scanned one character at a time, and the first date letter outside quotes,
  // brackets and escapes decides. Quoted text has to be set apart first, or the d in 0 "days"
  // would pass for a day.
  bool inQuote = false, inBracket = false;
  std::string bracket;
  for (size_t i = 0; i < code.size(); ++i) {
    char ch = code[i];
    if (inQuote) {
      if (ch == '"') inQuote = false;
      continue;
    }
    if (inBracket) {
      if (ch == ']') {
        inBracket = false;
        // [h], [mm], [ss]: elapsed time
        std::string b = vb::Lower(bracket);
        // The bracket must hold one letter repeated to its end. [hh] passes, while [Magenta]
        // starts with m but has other letters, so the scan goes on behind it.
        if (!b.empty() && (b[0] == 'h' || b[0] == 'm' || b[0] == 's') && b.find_first_not_of(b[0]) == std::string::npos)
          return true;
      } else {
        bracket += ch;
      }
      continue;
    }
    switch (ch) {
      case '"': inQuote = true; break;
      case '[':
        inBracket = true;
        // A code can hold several brackets. Without the clear, the second one in [Red][h] would be
        // compared as redh and the elapsed hours missed.
        bracket.clear();
        break;
      // These three take the next character as their operand, so it is stepped over: \d prints a
      // plain d and says nothing about a day.
      case '\\':
      case '_':
      case '*': ++i; break;
      case 'd':
      case 'D':
      case 'm':
      case 'M':
      case 'y':
      case 'Y':
      case 'h':
      case 'H':
      case 's':
      case 'S': return true;
      case 'G':
      case 'g':  // General
        // Six here and one from the loop's own step pass the seven letters of the word.
        if (vb::Lower(code.substr(i, 7)) == "general") i += 6;
        break;
      case 'E':
      case 'e': ++i; break;  // exponent sign follows
      default: break;
    }
  }
  return false;
}

// Number formats that a workbook may use by id alone, without writing out a code, so they have to
// be known by number. The range ends are included: 14 and 22 count as dates, 13 and 23 do not.
bool IsBuiltinDateFormat(size_t id) {
  return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

// Collects the shared strings in the order they come. Cells refer to them by position, so equal
// strings are kept as separate entries; merging them would shift each index that follows.
class SharedStrings : public iface::import_shared_strings {
 public:
  std::vector<std::string> strings;
  std::string segments;
  size_t append(std::string_view s) override {
    strings.emplace_back(s);
    return strings.size() - 1;
  }
  size_t add(std::string_view s) override { return append(s); }
  void set_segment_font(size_t) override {}
  void set_segment_bold(bool) override {}
  void set_segment_italic(bool) override {}
  void set_segment_font_name(std::string_view) override {}
  void set_segment_font_size(double) override {}
  void set_segment_font_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
  void append_segment(std::string_view s) override { segments.append(s); }
  // A string made of differently formatted runs comes piece by piece through append_segment and is
  // stored here as one entry without its formatting. The buffer is cleared after the move so that
  // the next string starts empty.
  size_t commit_segments() override {
    strings.push_back(std::move(segments));
    segments.clear();
    return strings.size() - 1;
  }
};

// Keeps just enough of the styles to tell whether a cell format shows a date. Values arrive
// through setters into the pending fields, and a commit call stores them and resets the fields for
// the next entry. Fonts, fills, borders and protection are ignored; their commits return index 0.
class Styles : public iface::import_styles {
 public:
  std::map<size_t, std::string> codeById;
  std::vector<std::string> codeByIndex;
  std::vector<size_t> xfNumberFormat;  // number format of each cell format
  size_t pendingId = 0;
  std::string pendingCode;
  size_t pendingXfFormat = 0;

  // Goes from a cell format index to its number format id and from there to a verdict. The
  // built-in ids are asked first, then the code stored under the id. An index past the end or an
  // id without a code counts as no date, so the number stays a number.
  bool xfIsDate(size_t xf) const {
    if (xf >= xfNumberFormat.size()) return false;
    const size_t id = xfNumberFormat[xf];
    if (IsBuiltinDateFormat(id)) return true;
    if (auto it = codeById.find(id); it != codeById.end()) return IsDateFormatCode(it->second);
    return false;
  }

  void set_font_count(size_t) override {}
  void set_font_bold(bool) override {}
  void set_font_italic(bool) override {}
  void set_font_name(std::string_view) override {}
  void set_font_size(double) override {}
  void set_font_underline(ss::underline_t) override {}
  void set_font_underline_width(ss::underline_width_t) override {}
  void set_font_underline_mode(ss::underline_mode_t) override {}
  void set_font_underline_type(ss::underline_type_t) override {}
  void set_font_underline_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
  void set_font_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
  void set_strikethrough_style(ss::strikethrough_style_t) override {}
  void set_strikethrough_type(ss::strikethrough_type_t) override {}
  void set_strikethrough_width(ss::strikethrough_width_t) override {}
  void set_strikethrough_text(ss::strikethrough_text_t) override {}
  size_t commit_font() override { return 0; }
  void set_fill_count(size_t) override {}
  void set_fill_pattern_type(ss::fill_pattern_t) override {}
  void set_fill_fg_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
  void set_fill_bg_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
  size_t commit_fill() override { return 0; }
  void set_border_count(size_t) override {}
  void set_border_style(ss::border_direction_t, ss::border_style_t) override {}
  void set_border_color(ss::border_direction_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t,
                        ss::color_elem_t) override {}
  void set_border_width(ss::border_direction_t, double, orcus::length_unit_t) override {}
  size_t commit_border() override { return 0; }
  void set_cell_hidden(bool) override {}
  void set_cell_locked(bool) override {}
  void set_cell_print_content(bool) override {}
  void set_cell_formula_hidden(bool) override {}
  size_t commit_cell_protection() override { return 0; }
  void set_number_format_count(size_t) override {}
  void set_number_format_identifier(size_t id) override { pendingId = id; }
  void set_number_format_code(std::string_view s) override { pendingCode = s; }
  size_t commit_number_format() override {
    // The copy into the map must come before the move in the next line, which takes the text out
    // of pendingCode. An id committed twice keeps its last code.
    codeById[pendingId] = pendingCode;
    codeByIndex.push_back(std::move(pendingCode));
    pendingCode.clear();
    pendingId = 0;
    return codeByIndex.size() - 1;
  }
  void set_cell_xf_count(size_t) override {}
  void set_cell_style_xf_count(size_t) override {}
  void set_dxf_count(size_t) override {}
  void set_xf_font(size_t) override {}
  void set_xf_fill(size_t) override {}
  void set_xf_border(size_t) override {}
  void set_xf_protection(size_t) override {}
  void set_xf_number_format(size_t index) override { pendingXfFormat = index; }
  void set_xf_style_xf(size_t) override {}
  void set_xf_apply_alignment(bool) override {}
  void set_xf_horizontal_alignment(ss::hor_alignment_t) override {}
  void set_xf_vertical_alignment(ss::ver_alignment_t) override {}
  // The position in xfNumberFormat is the index that cells later pass to set_format, so each cell
  // format needs its entry, even one that never set a number format and is stored with id 0.
  size_t commit_cell_xf() override {
    xfNumberFormat.push_back(pendingXfFormat);
    pendingXfFormat = 0;
    return xfNumberFormat.size() - 1;
  }
  size_t commit_cell_style_xf() override {
    // Style formats share set_xf_number_format with the cell formats but are not stored. Without
    // the reset, their number format would leak into the next cell format that sets none.
    pendingXfFormat = 0;
    return 0;
  }
  size_t commit_dxf() override {
    pendingXfFormat = 0;
    return 0;
  }
  void set_cell_style_count(size_t) override {}
  void set_cell_style_name(std::string_view) override {}
  void set_cell_style_xf(size_t) override {}
  void set_cell_style_builtin(size_t) override {}
  void set_cell_style_parent_name(std::string_view) override {}
  size_t commit_cell_style() override { return 0; }
};

// Holds the date from which the workbook counts its serial numbers, 1899-12-30 unless the file
// sets another. ReadXlsxSheets uses it only after the whole file has been read.
class Settings : public iface::import_global_settings {
 public:
  int year = 1899, month = 12, day = 30;
  ss::formula_grammar_t grammar = ss::formula_grammar_t::xlsx;
  void set_origin_date(int y, int m, int d) override {
    year = y;
    month = m;
    day = d;
  }
  void set_default_formula_grammar(ss::formula_grammar_t g) override { grammar = g; }
  ss::formula_grammar_t get_default_formula_grammar() const override { return grammar; }
  void set_character_set(orcus::character_set_t) override {}
};

// Raw cell as read; strings by index, resolved at the end.
struct RawCell {
  // The kind tells which of the later fields counts: number for Number and Bool (1 or 0), index
  // for StringIndex, text for Text. The sinks fill this struct by position, so a change in the
  // field order has to be carried into their braces.
  int32_t row, col;
  enum Kind : uint8_t { Number, StringIndex, Text, Bool } kind;
  double number = 0;
  size_t index = 0;
  std::string text;
};

class SheetSink;

// Takes the stored result of a formula cell and drops the formula text. The position must be set
// before the result, since the result setters copy row_ and col_ into the cell; commit then hands
// it to the sheet. A formula without a result adds no cell.
class Formula : public iface::import_formula {
 public:
  explicit Formula(SheetSink& sheet) : sheet_(sheet) {}
  void set_position(ss::row_t row, ss::col_t col) override {
    row_ = row;
    col_ = col;
    // Forgets a result that was set but not committed, so it cannot turn up at the new position.
    result_.reset();
  }
  void set_formula(ss::formula_grammar_t, std::string_view) override {}
  void set_shared_formula_index(size_t) override {}
  void set_result_string(std::string_view value) override {
    result_ = RawCell{row_, col_, RawCell::Text, 0, 0, std::string(value)};
  }
  void set_result_value(double value) override { result_ = RawCell{row_, col_, RawCell::Number, value, 0, {}}; }
  void set_result_bool(bool value) override { result_ = RawCell{row_, col_, RawCell::Bool, value ? 1.0 : 0.0, 0, {}}; }
  void set_result_empty() override { result_.reset(); }
  void commit() override;

 private:
  SheetSink& sheet_;
  int32_t row_ = 0, col_ = 0;
  std::optional<RawCell> result_;
};

// Receives one sheet: the cells in the order they come, and beside them the cell format of each
// position. Formats are kept apart and are looked up only after reading, so a value and its format
// may come in either order. The sheet must stay at one address, because formula_ holds a reference
// to it.
class SheetSink : public iface::import_sheet {
 public:
  explicit SheetSink(std::string name) : name(std::move(name)), formula_(*this) {}
  std::string name;
  std::vector<RawCell> cells;
  std::map<std::pair<int32_t, int32_t>, size_t> formats;

  iface::import_formula* get_formula() override { return &formula_; }
  // The text is stored as it comes, with no attempt to see a number or a date in it.
  void set_auto(ss::row_t row, ss::col_t col, std::string_view s) override {
    cells.push_back(RawCell{row, col, RawCell::Text, 0, 0, std::string(s)});
  }
  void set_string(ss::row_t row, ss::col_t col, ss::string_id_t sindex) override {
    cells.push_back(RawCell{row, col, RawCell::StringIndex, 0, sindex, {}});
  }
  void set_value(ss::row_t row, ss::col_t col, double value) override {
    cells.push_back(RawCell{row, col, RawCell::Number, value, 0, {}});
  }
  void set_bool(ss::row_t row, ss::col_t col, bool value) override {
    cells.push_back(RawCell{row, col, RawCell::Bool, value ? 1.0 : 0.0, 0, {}});
  }
  void set_date_time(ss::row_t row, ss::col_t col, int year, int month, int day, int hour, int minute,
                     double second) override {
    // Fractions of a second are cut off, not rounded: 59.9 becomes 59.
    DateTime d{year, month, day, hour, minute, static_cast<int>(second)};
    RawCell cell{row, col, RawCell::Text, 0, 0, FormatDateTime(d)};
    cells.push_back(std::move(cell));
    // The cell is stored as ordinary text, so its position is noted here; this entry is what later
    // gives it the Date flag.
    dates.insert({row, col});
  }
  void set_format(ss::row_t row, ss::col_t col, size_t xf) override { formats[{row, col}] = xf; }
  void set_format(ss::row_t r0, ss::col_t c0, ss::row_t r1, ss::col_t c1, size_t xf) override {
    // Whole-range formats matter only where cells are; keep them bounded.
    if (static_cast<int64_t>(r1 - r0 + 1) * (c1 - c0 + 1) > 1000000) return;
    for (ss::row_t r = r0; r <= r1; ++r)
      for (ss::col_t c = c0; c <= c1; ++c) formats[{r, c}] = xf;
  }
  void fill_down_cells(ss::row_t, ss::col_t, ss::row_t) override {}
  ss::range_size_t get_sheet_size() const override { return {1048576, 16384}; }

  std::set<std::pair<int32_t, int32_t>> dates;

 private:
  Formula formula_;
};

void Formula::commit() {
  // The optional still holds a moved-from cell after this line, so the reset below is needed to
  // keep a second commit from adding an empty copy.
  if (result_) sheet_.cells.push_back(std::move(*result_));
  result_.reset();
}

// Cell addresses in A1 form ("$B$3", "A1:C4") as formulas write them.
class References : public iface::import_reference_resolver {
 public:
  ss::src_address_t resolve_address(std::string_view a) override {
    ss::src_address_t out{0, 0, 0};
    // The sheet part is dropped and the sheet number in the result stays 0.
    if (auto bang = a.rfind('!'); bang != std::string_view::npos) a = a.substr(bang + 1);
    size_t i = 0;
    if (i < a.size() && a[i] == '$') ++i;
    int col = 0;
    while (i < a.size() && ((a[i] >= 'A' && a[i] <= 'Z') || (a[i] >= 'a' && a[i] <= 'z'))) {
      // Column letters are digits in base 26 that run from 1 to 26, and the bit operation makes
      // them lower case. AB gives 1 * 26 + 2 = 28, which is column 27 counted from zero.
      col = col * 26 + ((a[i] | 0x20) - 'a' + 1);
      ++i;
    }
    if (i < a.size() && a[i] == '$') ++i;
    int row = 0;
    while (i < a.size() && a[i] >= '0' && a[i] <= '9') row = row * 10 + (a[i++] - '0');
    // Letters, digits and the end of the text are all required, so B, 3 and B3x throw. $B$3 passes
    // and gives row 2 and column 1.
    if (col == 0 || row == 0 || i != a.size()) throw std::invalid_argument("bad cell address");
    out.row = row - 1;
    out.column = col - 1;
    return out;
  }
  // A single address becomes a range with equal ends. The ends are kept in the order written.
  ss::src_range_t resolve_range(std::string_view r) override {
    auto colon = r.find(':');
    if (colon == std::string_view::npos) {
      auto a = resolve_address(r);
      return {a, a};
    }
    return {resolve_address(r.substr(0, colon)), resolve_address(r.substr(colon + 1))};
  }
};

// Workbook-wide names; those that name one block of one sheet become tables.
class Names : public iface::import_named_expression {
 public:
  std::vector<NamedRange> ranges;
  void set_base_position(const ss::src_address_t&) override {}
  void set_named_expression(std::string_view name, std::string_view expression) override {
    name_ = name;
    expression_ = expression;
  }
  void set_named_range(std::string_view name, std::string_view range) override { set_named_expression(name, range); }
  // Turns the stored pair into a table range if it has the form sheet!box. A constant has no
  // exclamation mark and is dropped; in SUM(Sheet1!A1:A3) the text behind the mark is A1:A3),
  // which ParseCellBox refuses. The view e points into expression_, so both strings are cleared
  // only at the end.
  void commit() override {
    std::string_view e = expression_;
    if (!e.empty() && e.front() == '=') e.remove_prefix(1);
    const auto bang = e.rfind('!');
    // Built-in names (print areas, filters) are no tables.
    if (bang != std::string_view::npos && name_.rfind("_xlnm.", 0) != 0) {
      std::string sheet(e.substr(0, bang));
      if (sheet.size() >= 2 && sheet.front() == '\'' && sheet.back() == '\'') {
        sheet = sheet.substr(1, sheet.size() - 2);
        // Inside a quoted sheet name a doubled quote stands for one, so 'Bob''s' becomes Bob's.
        // The search goes on behind the quote just kept; starting at it again would shrink four
        // quotes to one instead of two.
        for (size_t at = sheet.find("''"); at != std::string::npos; at = sheet.find("''", at + 1)) sheet.erase(at, 1);
      }
      CellBox box;
      if (ParseCellBox(e.substr(bang + 1), box)) ranges.push_back({name_, sheet, box});
    }
    name_.clear();
    expression_.clear();
  }

 private:
  std::string name_, expression_;
};

// The object liborcus calls to get a receiver for each part of the workbook. It owns all of them
// and hands out plain pointers, so it must outlive the reader. The collected data stay in its
// members for ReadXlsxSheets to pick up.
class Factory : public iface::import_factory {
 public:
  Names names;
  iface::import_named_expression* get_named_expression() override { return &names; }
  References references;
  iface::import_reference_resolver* get_reference_resolver(ss::formula_ref_context_t) override { return &references; }
  SharedStrings strings;
  Styles styles;
  Settings settings;
  // The pointers keep each sheet at its address while the vector grows; liborcus and the sheet's
  // own Formula refer to it there.
  std::vector<std::unique_ptr<SheetSink>> sheets;

  iface::import_global_settings* get_global_settings() override { return &settings; }
  iface::import_shared_strings* get_shared_strings() override { return &strings; }
  iface::import_styles* get_styles() override { return &styles; }
  // The sheet number is ignored and the sheet goes to the end of the list. The lookup by index
  // therefore depends on sheets being appended in their numbered order.
  iface::import_sheet* append_sheet(ss::sheet_t, std::string_view name) override {
    sheets.push_back(std::make_unique<SheetSink>(std::string(name)));
    return sheets.back().get();
  }
  iface::import_sheet* get_sheet(std::string_view name) override {
    for (auto& s : sheets)
      if (s->name == name) return s.get();
    return nullptr;
  }
  iface::import_sheet* get_sheet(ss::sheet_t index) override {
    return index >= 0 && static_cast<size_t>(index) < sheets.size() ? sheets[index].get() : nullptr;
  }
  void finalize() override {}
};

}  // namespace

// Reads one cell or a box such as $A$1:C4 into zero-based positions with both ends included. The
// work is done on a local box, so the caller's box is unchanged when the result is false.
bool ParseCellBox(std::string_view text, CellBox& box) {
  auto cell = [](std::string_view a, int32_t& row, int32_t& col) {
    size_t i = 0;
    if (i < a.size() && a[i] == '$') ++i;
    int64_t c = 0;
    size_t letters = i;
    // The limit in the condition stops a long run of letters before the number can overflow. XFD
    // gives 16384 and is the last column accepted; XFE gives 16385 and is refused below.
    while (i < a.size() && std::isalpha(static_cast<unsigned char>(a[i])) && c <= 16384)
      c = c * 26 + (std::toupper(static_cast<unsigned char>(a[i++])) - 'A' + 1);
    if (i == letters) return false;
    if (i < a.size() && a[i] == '$') ++i;
    int64_t r = 0;
    size_t digits = i;
    while (i < a.size() && std::isdigit(static_cast<unsigned char>(a[i])) && r <= 1048576) r = r * 10 + (a[i++] - '0');
    if (i == digits || i != a.size() || r < 1 || r > 1048576 || c < 1 || c > 16384) return false;
    row = static_cast<int32_t>(r - 1);
    col = static_cast<int32_t>(c - 1);
    return true;
  };
  const auto colon = text.find(':');
  CellBox b;
  // Without a colon the count is npos, and substr then takes the whole text.
  if (!cell(text.substr(0, colon), b.top, b.left)) return false;
  if (colon == std::string_view::npos) {
    b.bottom = b.top;
    b.right = b.left;
  } else if (!cell(text.substr(colon + 1), b.bottom, b.right)) {
    return false;
  }
  // The corners may be written in any order: C4:A1 is read as top 3, left 2, bottom 0, right 0 and
  // leaves as top 0, left 0, bottom 3, right 2.
  if (b.bottom < b.top) std::swap(b.bottom, b.top);
  if (b.right < b.left) std::swap(b.right, b.left);
  box = b;
  return true;
}

// Reads the whole file into the factory first and only then builds the sheets, because string
// indexes, date formats and the origin date can be resolved only once all parts are there.
// Exceptions from reading are passed to Fail with the path and their text.
Book ReadXlsxSheets(const std::string& path) {
  Factory factory;
  try {
    orcus::orcus_xlsx reader(&factory);
    reader.read_file(path);
  } catch (const std::exception& e) {
    Fail(kErrCannotOpen, "Cannot read the workbook '" + path + "': " + e.what());
  }
  const double origin =
      SerialFromDateTime(DateTime{factory.settings.year, factory.settings.month, factory.settings.day, 0, 0, 0});
  std::vector<Sheet> result;
  for (auto& sink : factory.sheets) {
    Sheet sheet;
    sheet.name = sink->name;
    sheet.cells.reserve(sink->cells.size());
    for (RawCell& raw : sink->cells) {
      SheetCell cell;
      cell.row = raw.row;
      cell.col = raw.col;
      switch (raw.kind) {
        case RawCell::Number: {
          auto f = sink->formats.find({raw.row, raw.col});
          // A number becomes a date only through the format of its cell. Infinite and undefined
          // values are kept as numbers, since no date can be made of them.
          if (f != sink->formats.end() && factory.styles.xfIsDate(f->second) && std::isfinite(raw.number)) {
            // The origin is added to move the workbook's day count onto the one DateTimeFromSerial
            // uses. With the default origin 2.5 is noon on 1900-01-01; a workbook with a later
            // origin gives a later date for the same number.
            cell.value = FormatDateTime(DateTimeFromSerial(raw.number + origin));
            cell.flag = CellFlag::Date;
          } else {
            cell.value = raw.number;
          }
          break;
        }
        case RawCell::StringIndex:
          // An index outside the shared strings gives an empty text and does not fail the read.
          if (raw.index < factory.strings.strings.size()) cell.value = factory.strings.strings[raw.index];
          else cell.value = std::string();
          break;
        case RawCell::Text:
          cell.value = std::move(raw.text);
          if (sink->dates.count({raw.row, raw.col})) cell.flag = CellFlag::Date;
          break;
        case RawCell::Bool:
          cell.value = raw.number != 0 ? int64_t{1} : int64_t{0};
          cell.flag = CellFlag::Bool;
          break;
      }
      sheet.cells.push_back(std::move(cell));
    }
    result.push_back(std::move(sheet));
  }
  return Book{std::move(result), std::move(factory.names.ranges)};
}

}  // namespace filekinds::detail
