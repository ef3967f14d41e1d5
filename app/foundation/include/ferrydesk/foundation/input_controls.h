#pragma once
// A window's input controls: whether a text box is empty, clearing the
// text and combo and list boxes of a window, typing text into a control.

#include <string>

class QWidget;

namespace ferrydesk {

// Text boxes: QLineEdit, QPlainTextEdit, an editable QComboBox.
bool TextBoxIsEmpty(const QWidget* textBox);
// True when the box is empty; then shows the message (OK, default title).
bool RequireText(const QWidget* textBox, const std::string& message);
// Empties the text of each text box, combo box and list box on the window.
void ClearTextControls(QWidget* window);
// As ClearTextControls, and removes every entry of the combo and list boxes.
void ClearFormControls(QWidget* window);
// Focuses the control and inserts the text at its caret, every character
// as it stands.
void TypeIntoControl(const std::string& text, QWidget* control);

}  // namespace ferrydesk
