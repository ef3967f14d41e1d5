// The old binary workbook format through freexl.
#include <freexl.h>

#include "workbook.h"

namespace filekinds::detail {
namespace {
// Owns the freexl handle for the length of one read. Leaving ReadXlsSheets by return or by
// exception closes the workbook through the destructor; a handle that is still null is left alone.
struct XlsHandle {
  const void* handle = nullptr;
  ~XlsHandle() {
    if (handle) freexl_close(handle);
  }
};
}  // namespace

// With namesOnly the workbook is opened for its information alone and the cells of each sheet stay
// empty. A failed freexl call goes to Fail, which must not return, because the lines after it use
// what the call filled in.
Book ReadXlsSheets(const std::string& path, bool namesOnly) {
  XlsHandle xls;
  int rc = namesOnly ? freexl_open_info(path.c_str(), &xls.handle) : freexl_open(path.c_str(), &xls.handle);
  if (rc != FREEXL_OK)
    Fail(kErrCannotOpen, "Cannot read the workbook '" + path + "' (freexl error " + std::to_string(rc) + ").");
  unsigned int count = 0;
  if (freexl_get_info(xls.handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
    Fail(kErrCannotOpen, "Cannot read the sheet list of the workbook '" + path + "'.");
  std::vector<Sheet> sheets;
  for (unsigned short i = 0; i < count; ++i) {
    Sheet sheet;
    const char* name = nullptr;
    if (freexl_get_worksheet_name(xls.handle, i, &name) != FREEXL_OK || !name)
      Fail(kErrCannotOpen, "Cannot read the sheet names of the workbook '" + path + "'.");
    sheet.name = name;
    if (!namesOnly) {
      unsigned int rows = 0;
      unsigned short cols = 0;
      if (freexl_select_active_worksheet(xls.handle, i) != FREEXL_OK ||
          freexl_worksheet_dimensions(xls.handle, &rows, &cols) != FREEXL_OK)
        Fail(kErrCannotOpen, "Cannot read the sheet '" + sheet.name + "' of the workbook '" + path + "'.");
      for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < cols; ++c) {
          FreeXL_CellValue v;
          if (freexl_get_cell_value(xls.handle, r, c, &v) != FREEXL_OK)
            Fail(kErrCannotOpen, "Cannot read a cell of the sheet '" + sheet.name + "' in '" + path + "'.");
          SheetCell cell;
          cell.row = static_cast<int32_t>(r);
          cell.col = c;
          switch (v.type) {
            case FREEXL_CELL_INT: cell.value = static_cast<double>(v.value.int_value); break;
            case FREEXL_CELL_DOUBLE: cell.value = v.value.double_value; break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT: cell.value = std::string(v.value.text_value); break;
            // A date comes as text without a time, so midnight is added to give it the same shape
            // as a date with a time: 2001-02-03 becomes 2001-02-03 00:00:00.
            case FREEXL_CELL_DATE:
              cell.value = std::string(v.value.text_value) + " 00:00:00";
              cell.flag = CellFlag::Date;
              break;
            case FREEXL_CELL_DATETIME:
              cell.value = std::string(v.value.text_value);
              cell.flag = CellFlag::Date;
              break;
            // A time has no day of its own and gets 1899-12-30, the zero day of serial dates:
            // 13:45:00 becomes 1899-12-30 13:45:00.
            case FREEXL_CELL_TIME:
              cell.value = "1899-12-30 " + std::string(v.value.text_value);
              cell.flag = CellFlag::Date;
              break;
            // The continue belongs to the column loop, not to the switch, so an empty cell or one
            // of another type skips the push_back and leaves a gap in the list.
            default: continue;
          }
          sheet.cells.push_back(std::move(cell));
        }
      }
    }
    sheets.push_back(std::move(sheet));
  }
  return Book{std::move(sheets), {}};
}

}  // namespace filekinds::detail
