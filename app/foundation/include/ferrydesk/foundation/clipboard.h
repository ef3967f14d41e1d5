#pragma once
// The Edit menu's copy, cut and paste on a window's active control (its
// focus widget), and the routines that fill and search list boxes, combo
// boxes and list views.

#include <string>
#include <vector>

#include "vb/variant.h"

class QAction;
class QTreeWidget;
class QWidget;

namespace ferrydesk {

// Empties the clipboard and copies the active control: a text box's
// selection, a combo or list box's text, an image's picture, a result
// grid's whole result in the program's ClipboardFormat. Failures show
// their box.
void CopyActiveControl(QWidget* window);
// Text boxes only: copies, then removes the selection.
void CutActiveControl(QWidget* window);
// Text boxes only: the clipboard's text replaces the selection.
void PasteToActiveControl(QWidget* window);
// Leaves the three items as they are.
void UpdateEditMenu(QAction* cut, QAction* copy, QAction* paste, QWidget* window);

// The file's whole text; a file that cannot be read raises 53.
std::string ReadTextFile(const std::string& fileName);

// A column per caption; totalWidth becomes the sum of their widths (pixels).
void AddListViewColumns(QTreeWidget* listView, const std::vector<std::string>& captions, float& totalWidth);
// An item whose text and key are the first value's text and whose later
// values fill its sub-items; a key the list view holds raises 35602.
void AddListViewItem(QTreeWidget* listView, const std::vector<vb::Variant>& values);
// The item's key ("" for none).
std::string ListViewItemKey(QTreeWidget* listView, int row);
// A number selects that entry (out of range: none, false); a text the
// first entry equal to it (case counts; none equal: unchanged, false).
bool SelectListEntry(QWidget* control, const vb::Variant& selector);
// Text of the list view's selected item, "" when none.
std::string SelectedListViewText(QTreeWidget* listView);
// On a list or combo box; any other control shows the routine's box.
void AddItemsToControl(QWidget* control, const std::vector<std::string>& values);
// Appends the text unless an equal entry is there.
void AddNewItemToControl(QWidget* control, const std::string& text);
// Removes the first equal entry.
void RemoveItemFromControl(QWidget* control, const std::string& text);
// Clicks the control once the program next handles its events.
void ClickControl(QWidget* control);

}  // namespace ferrydesk
