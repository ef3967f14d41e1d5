// The alias window's tool commands that open the dialogs of this folder.

#include "ferrydesk/querywindow/tool_dialogs.h"

#include "fdk/facade/secrets.h"
#include "ferrydesk/foundation/common.h"
#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/querywindow/dlg_filter.h"
#include "ferrydesk/querywindow/dlg_save_rst.h"
#include "ferrydesk/querywindow/dlg_sort.h"
#include "ferrydesk/querywindow/dlg_type_help.h"
#include "ferrydesk/querywindow/form_sub_main.h"

namespace ferrydesk {

// Connects the alias window's commands to the dialogs: type help appears through show, while
// filter, sort and save work on the window's DataGridQuery. Only the filter command reports back,
// through the row count panel.
void ShowTypeHelp(FormSubMain&) {
  try {
    DlgTypeHelp& dialog = DlgTypeHelp::Instance();
    dialog.show();
    dialog.raise();
  } catch (const std::exception& e) {
    MsgBox(fdk::MaskPasswords(e.what()));
  }
}

void FilterResult(FormSubMain& window) {
  const std::optional<int32_t> count = FilterGridResult(window.DataGridQuery);
  // No count means nothing was filtered, for instance after a cancel, so the panel keeps its
  // number; a condition matching no rows gives 0 and is still reported.
  if (!count) return;
  window.SetPanel("RowCount", "Record Count: " + std::to_string(*count));
  window.SaveDataStatus();
}

void SortResult(FormSubMain& window) { SortGridResult(window.DataGridQuery); }

void SaveResult(FormSubMain& window) {
  SaveRecordsetByDialog(window.DataGridQuery, TheProgram().Man(), DlgSaveRst::Instance().AsSaveResultDialog());
}

}  // namespace ferrydesk
