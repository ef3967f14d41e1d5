#pragma once
// Which values of a result the main window keeps out of its grid, the
// stand-in the grid shows for them, and the windows that show them whole.

#include <string>

#include <QString>

#include "vb/variant.h"

class QWidget;

namespace ado {
class Field;
}

namespace ferrydesk {

enum class LongValueKind { None, Binary, Text };

// Binary: a non-empty long binary. Text: a non-empty long text, or an
// ordinary text above 5000 characters.
LongValueKind KeptLongValue(const ado::Field& field);
// The marker for a binary; a text cut to 500 characters with a note.
QString LongValueStandIn(const ado::Field& field, LongValueKind kind);

// The picture and long-text windows, shown without waiting.
void ShowPictureWindow(QWidget* owner, const vb::Bytes& bytes);
void ShowLongTextWindow(QWidget* owner, const std::string& text);

}  // namespace ferrydesk
