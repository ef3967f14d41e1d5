#pragma once
// Recordset copies, grids bound to recordsets, recordsets as aligned text
// and picture bytes shown in an image control.

#include <cstdint>
#include <memory>
#include <string>

#include "ferrydesk/foundation/twips.h"
#include "vb/variant.h"

class QLabel;

namespace ado {
class Recordset;
}

namespace ferrydesk {

class DataGrid;

// A detached copy of the source's rows from its current one on, of the
// listed columns ("b, a") or of all; the source ends at its end of file. A
// listed column the source lacks raises the recordset's item-not-found.
std::shared_ptr<ado::Recordset> CopyRecordsetColumns(std::shared_ptr<ado::Recordset>& source,
                                                     const std::string& columnList);
// Shows the recordset (Empty: none) in the grid; the recordset shown before
// is released and closed, unless it is the one bound again.
void BindGridToRecordset(DataGrid* grid, const vb::Variant& recordset);
void BindGridToRecordset(DataGrid* grid, std::shared_ptr<ado::Recordset> recordset);
// The clipboard form: columns padded to their widest value plus one, no
// line break after the last line. Errors are raised again.
std::string RecordsetToText(ado::Recordset& recordset);
// The report form of bad-row lists: "NULL" for nulls, every line ended by
// CR LF. Errors are raised again: "" always means a recordset rendered.
std::string RecordsetToReportText(ado::Recordset& recordset);
// Shows the picture in the image control, shrunk to the box (sizes in
// twips; a 0 is replaced by the control's size). Bytes that are no picture
// raise 481 and leave the control as it was.
void ShowPictureBytes(const vb::Bytes& bytes, QLabel* image, int32_t& boxWidth, int32_t& boxHeight);

}  // namespace ferrydesk
