/*
 * Closes a recordset that is open; a null or already closed one is left alone.
 */
#include "ferrydesk/foundation/index_def.h"

#include "ado/recordset.h"
#include "ado/types.h"

namespace ferrydesk {

void CloseIfOpen(const std::shared_ptr<ado::Recordset>& recordset) {
  if (recordset && recordset->State() == ado::adStateOpen) recordset->Close();
}

}  // namespace ferrydesk
