// Bulk transfer exports.
#include "counts.h"
#include "engine_state.h"
#include "errors.h"
#include "transfer.h"
#include "vorx.h"

using namespace vorx;

extern "C" {

int32_t TransferData(const char* insertText, int32_t targetC, const char* selectText, int32_t sourceC, int32_t* okCount,
                     int32_t* badCount) {
  if (okCount) *okCount = 0;
  if (badCount) *badCount = 0;
  if (!ValidSlot(targetC) || !State().connections[targetC] || !ValidSlot(sourceC) || !State().connections[sourceC]) {
    return VORX_INVALID_HANDLE;
  }
  OdbcConnection& target = *State().connections[targetC];
  OdbcConnection& source = *State().connections[sourceC];
  TransferResult result;
  int32_t code = Guard([&]() -> int32_t {
    RunTransfer(insertText ? insertText : "", target, selectText ? selectText : "", source, result);
    return SaturatedCount(result.rowsRead);
  });
  if (okCount) *okCount = SaturatedCount(result.ok);
  if (badCount) *badCount = SaturatedCount(result.bad);
  if (code < 0) {
    // Either connection's text serves the caller, whichever it asks.
    if (!source.lastError().empty()) target.SetError(source.lastError());
    else if (!target.lastError().empty()) source.SetError(target.lastError());
  }
  return code;
}

int32_t WaitForTableReady(int32_t c, const char* table, int32_t expectedRows, int32_t budgetMs) {
  return Guard([&]() -> int32_t { return WaitForRows(ConnectionOf(c), table ? table : "", expectedRows, budgetMs); });
}

}  // extern "C"
