#pragma once
// Saving a copy of a result grid's recordset to a file or a table, as the
// save-result dialog says.

#include <string>

#include "fdk/ferry.h"

namespace ferrydesk {

class DataGrid;

// What SaveRecordsetByDialog reads of the save-result dialog.
class SaveResultDialog {
 public:
  virtual ~SaveResultDialog() = default;
  virtual void Reset() = 0;
  virtual void ShowModal() = 0;
  virtual bool Confirmed() const = 0;
  virtual std::string FileName() const = 0;
  virtual std::string Supplement() const = 0;
  virtual bool ToTable() const = 0;
  virtual std::string TableName() const = 0;
};

// Saves a copy of the grid's recordset to a file or a table, as the
// dialog says; nothing for a hidden grid. Failures show a box.
void SaveRecordsetByDialog(DataGrid* grid, fdk::IDbFerry& man, SaveResultDialog& dialog);

}  // namespace ferrydesk
