#pragma once
// Forms built in code: a control named and tagged as its form names it, a
// menu bar from a table of lines, and the text conversions between the
// library's UTF-8 strings and the controls.

#include <span>
#include <string>

#include <QString>
#include <QWidget>

#include "ferrydesk/foundation/control_geometry.h"

class QLineEdit;
class QMenuBar;

namespace ferrydesk {

template <class T>
T* Put(QWidget* parent, const char* name, const char* tag = "") {
  auto* control = new T(parent);
  control->setObjectName(name);
  SetWidgetTag(control, tag);
  return control;
}

inline QString Q(const std::string& text) { return QString::fromStdString(text); }
// The box's text, blanks trimmed as vb::Trim trims them.
std::string Trimmed(const QLineEdit* box);

enum class MenuLineKind { Item, Hidden, Separator, HiddenSeparator, Sub, End };

struct MenuLine {
  MenuLineKind kind;
  const char* name;
  const char* caption;
};

// The menus, top to bottom: a Sub line opens a menu (the menu and its
// action carry the name) that its End closes; items and separators carry
// their names, the hidden ones are not visible.
void BuildMenuBar(QMenuBar* bar, std::span<const MenuLine> lines);

}  // namespace ferrydesk
