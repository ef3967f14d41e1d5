#pragma once
// Sheets of a workbook read whole: cells with a flag for dates and booleans.

#include <string>
#include <vector>

#include "common.h"

namespace filekinds::detail {

enum class CellFlag : uint8_t { Plain, Date, Bool };

struct SheetCell {
  int32_t row = 0, col = 0;
  Value value;
  CellFlag flag = CellFlag::Plain;
};

struct Sheet {
  std::string name;
  std::vector<SheetCell> cells;  // any order
};

// A block of cells, rows and columns from 0, bounds included.
struct CellBox {
  int32_t top = 0, left = 0, bottom = 0, right = 0;
};

// A name the workbook gives a block of one sheet ("Totals" = Sheet1!A1:C9).
struct NamedRange {
  std::string name;
  std::string sheet;
  CellBox box;
};

struct Book {
  std::vector<Sheet> sheets;
  std::vector<NamedRange> ranges;
};

// "A1:C9", "$A$1:$C$9" or "B2" as a box; false for anything else.
bool ParseCellBox(std::string_view text, CellBox& box);

// Reads the sheets of an .xls file (freexl); dates come as text.
Book ReadXlsSheets(const std::string& path, bool namesOnly);
// Reads the sheets and workbook-wide named ranges of an .xlsx file
// (liborcus); dates come as text.
Book ReadXlsxSheets(const std::string& path);

}  // namespace filekinds::detail
