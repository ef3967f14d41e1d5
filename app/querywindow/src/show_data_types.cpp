// "Data Type Supported": the provider's types in the alias window's
// structure grid.

#include "ado/recordset.h"
#include "fdk/facade/secrets.h"
#include "fdk/foundation/db_alias.h"
#include "ferrydesk/foundation/data_grid.h"
#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/foundation/stretchable.h"
#include "ferrydesk/querywindow/form_sub_main.h"
#include "ferrydesk/querywindow/structure_views.h"
#include "ferrydesk/querywindow/tool_dialogs.h"
#include "vb/error.h"
#include "vb/errors.h"

#include <QPlainTextEdit>

namespace ferrydesk {

void ShowDataTypes(FormSubMain& window) {
  std::shared_ptr<ado::Recordset> types;
  std::shared_ptr<ado::Recordset> display;
  try {
    if (!window.dbAlias()) vb::Raise(vb::kErrObjectNotSet);
    types = window.dbAlias()->getDataTypes();
    if (!types) vb::Raise(vb::kErrObjectNotSet);
    display = BuildTypesView(*types);
    // The alias hands the list out again: back to its first row, when it
    // has one (an empty list shows as an empty view).
    if (!(types->Bof() && types->Eof())) types->MoveFirst();
    types.reset();
    window.ShowDbRecordset(display);
    window.SetPanel("ResCount", "data types");
    window.SetPanel("RowCount", "Result Count: " + std::to_string(display->RecordCount()));
    window.SaveStructStatus();
    window.EnableSwitch(false);
    display.reset();
    window.txtQuery->clear();
    window.txtQResult->hide();
    window.DataGridQuery->hide();
    window.DataGridTable->show();
    window.StretQryRst->Refresh();
  } catch (const std::exception& e) {
    MsgBox(fdk::MaskPasswords(e.what()));
  }
}

}  // namespace ferrydesk
