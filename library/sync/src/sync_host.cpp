// The one routine of the synchronization layer's view of its host.

#include "fdk/sync/sync_host.h"

#include "ado/recordset.h"
#include "ado/types.h"

namespace fdk {

void SyncHost::CloseAndReleaseRecordset(RecordsetPtr& rs) {
  if (!rs) return;
  if (rs->State() != ado::adStateClosed) rs->Close();
  rs.reset();
}

}  // namespace fdk
