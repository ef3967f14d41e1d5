#pragma once
// What the filter and sort of a grid's result share.

#include <functional>
#include <memory>
#include <string>

class QBoxLayout;
class QComboBox;
class QWidget;

namespace ado {
class Recordset;
}

namespace ferrydesk {

class DataGrid;

// The grid's result, null when the grid is hidden or holds none.
std::shared_ptr<ado::Recordset> ShownResult(DataGrid* grid);
// Empties the combo box and lists the recordset's field names in order.
void ListFieldNames(QComboBox* combo, ado::Recordset& recordset);
// Runs the change on the result, moves it to its first row and shows it in
// the grid again. A change that fails is undone, and its box shown: false.
bool ChangeShownResult(DataGrid* grid, ado::Recordset& result, const std::function<void()>& change,
                       const std::function<void()>& undo, const std::string& refusal);
// The dialog's buttons OK and Cancel at its bottom right.
void AddDialogButtons(QBoxLayout* layout, QWidget* ok, QWidget* cancel);
// The editable column box "Combo1" both dialogs open with.
QComboBox* MakeColumnBox(QWidget* dialog);

}  // namespace ferrydesk
