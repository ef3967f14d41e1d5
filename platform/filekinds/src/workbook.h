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

// Reads the sheets of an .xls file (freexl); dates come as text.
std::vector<Sheet> ReadXlsSheets(const std::string& path, bool namesOnly);
// Reads the sheets of an .xlsx file (liborcus); dates come as text.
std::vector<Sheet> ReadXlsxSheets(const std::string& path);

}  // namespace filekinds::detail
