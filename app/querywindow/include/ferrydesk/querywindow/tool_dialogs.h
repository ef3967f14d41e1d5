#pragma once
// The alias window's tool commands whose dialogs live in files of their
// own: each menu item or toolbar key calls one of these with the window.
// Each reports its own failures in a box.

namespace ferrydesk {

class FormSubMain;

// "Data Type Supported": the alias's data types in the structure grid.
void ShowDataTypes(FormSubMain& window);
// "Data Type Definition": the type-code table, not waited for.
void ShowTypeHelp(FormSubMain& window);
// "Filtering Result": a condition on the data grid's recordset.
void FilterResult(FormSubMain& window);
// "Sorting Result": a sort order on the data grid's recordset.
void SortResult(FormSubMain& window);
// "Save Result": the data grid's recordset to a file or a table.
void SaveResult(FormSubMain& window);

}  // namespace ferrydesk
