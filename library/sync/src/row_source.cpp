// Row sources over recordsets.

#include "fdk/sync/row_source.h"

#include "ado/recordset.h"

namespace fdk {

RecordsetRows::RecordsetRows(std::shared_ptr<ado::Recordset> recordset) : recordset_(std::move(recordset)) {}

const std::vector<ado::FieldInfo>& RecordsetRows::Columns() { return recordset_->FieldInfos(); }

// Copies the current row and then moves on, so the recordset always stands on the next unread row.
// At the end values keeps its former content, so callers must go by the result.
bool RecordsetRows::Next(std::vector<vb::Variant>& values) {
  if (recordset_->Eof()) return false;
  const int32_t count = recordset_->Fields().Count();
  values.resize(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) values[static_cast<size_t>(i)] = recordset_->Fields(vb::Variant(i)).Value();
  recordset_->MoveNext();
  return true;
}

}  // namespace fdk
