/*
 * Takes the open recordset behind a grid, lets the caller change it in place and binds it to the
 * grid again, with the caller's undo as the way back. The other helpers build the dialogs around
 * that: a column box, which ListFieldNames can fill, and a button row.
 */
#include "grid_result.h"

#include <QBoxLayout>
#include <QComboBox>

#include "ado/recordset.h"
#include "ferrydesk/foundation/data_grid.h"
#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/foundation/form_building.h"

namespace ferrydesk {

std::shared_ptr<ado::Recordset> ShownResult(DataGrid* grid) {
  // isHidden() asks whether the grid itself was hidden, so one inside a minimised window still
  // counts.
  if (!grid || grid->isHidden()) return nullptr;
  std::shared_ptr<ado::Recordset> result = grid->DataSource();
  if (!result || result->State() != ado::adStateOpen) return nullptr;
  return result;
}

void ListFieldNames(QComboBox* combo, ado::Recordset& recordset) {
  combo->clear();
  ado::Fields& fields = recordset.Fields();
  for (int32_t i = 0; i < fields.Count(); ++i) combo->addItem(Q(fields.Item(vb::Variant(i)).Name()));
}

bool ChangeShownResult(DataGrid* grid, ado::Recordset& result, const std::function<void()>& change,
                       const std::function<void()>& undo, const std::string& refusal) {
  try {
    change();
    // An empty recordset stands at Bof, where MoveFirst would fail and undo a valid change.
    if (!result.Bof()) result.MoveFirst();
    grid->SetDataSource(result.shared_from_this());
    return true;
  } catch (const std::exception&) {
    try {
      undo();
    } catch (const std::exception&) {
      // The result stays as the failed change left it.
    }
    MsgBox(refusal);
    return false;
  }
}

void AddDialogButtons(QBoxLayout* layout, QWidget* ok, QWidget* cancel) {
  layout->addLayout(cancel ? ButtonRow({}, {ok, cancel}) : ButtonRow({}, {ok}));
}

QComboBox* MakeColumnBox(QWidget* dialog) {
  auto* box = Make<QComboBox>(dialog, "Combo1");
  box->setEditable(true);
  box->setEditText("Combo1");
  box->setAccessibleName("Column");
  return box;
}

}  // namespace ferrydesk
