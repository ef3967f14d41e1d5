#include "ferrydesk/foundation/save_result.h"

#include "ado/recordset.h"
#include "fdk/facade/secrets.h"
#include "ferrydesk/foundation/data_grid.h"
#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/foundation/index_def.h"
#include "vb/errors.h"

namespace ferrydesk {

void SaveRecordsetByDialog(DataGrid* grid, fdk::IDbFerry& man, SaveResultDialog& dialog) {
  if (!grid || grid->isHidden()) return;
  dialog.Reset();
  dialog.ShowModal();
  if (!dialog.Confirmed()) return;
  const std::string fileName = dialog.FileName();
  const std::string supplement = dialog.Supplement();
  fdk::RecordsetPtr clone;
  try {
    fdk::RecordsetPtr source = grid->DataSource();
    if (!source) vb::Raise(vb::kErrObjectNotSet);
    clone = source->Clone();
    if (!clone->Bof()) clone->MoveFirst();
    if (dialog.ToTable()) {
      std::string error;
      if (!man.SaveRecordsetToTable(clone, dialog.TableName(), error)) MsgBox(error, vbOKOnly, "");
    } else {
      man.SaveRecordsetToFile(clone, fileName, supplement);
    }
    CloseIfOpen(clone);
  } catch (const fdk::Error& e) {
    CloseIfOpen(clone);
    MsgBox(fdk::MaskPasswords(e.description()), vbOKOnly, "");
  }
}

}  // namespace ferrydesk
