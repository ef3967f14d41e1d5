#pragma once
// Forms built in code: a control named (and tagged) as its form names it, a
// row of buttons, a menu bar from a table of lines, and the text
// conversions between the library's UTF-8 strings and the controls.

#include <initializer_list>
#include <span>
#include <string>

#include <QString>
#include <QWidget>

#include "ferrydesk/foundation/control_geometry.h"

class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QMenuBar;

namespace ferrydesk {

// A control of the type, named as its form names it.
template <class T>
T* Make(QWidget* parent, const char* name) {
  auto* control = new T(parent);
  control->setObjectName(name);
  return control;
}

// The same with its caption: the text of a button, label or box, the title
// of a frame.
template <class T>
requires requires(T* control, const QString& text) {
  control->setText(text);
} || requires(T* control, const QString& text) {
  control->setTitle(text);
}
T* Make(QWidget* parent, const char* name, const QString& caption) {
  T* control = Make<T>(parent, name);
  if (caption.isEmpty()) return control;
  if constexpr (requires { control->setText(caption); }) control->setText(caption);
  else control->setTitle(caption);
  return control;
}

// A control named and tagged as its form names it.
template <class T>
T* Put(QWidget* parent, const char* name, const char* tag = "") {
  T* control = Make<T>(parent, name);
  SetWidgetTag(control, tag);
  return control;
}

// Adds the form to LoadedForms under the key until it is destroyed.
void RegisterLoadedForm(QWidget* form, const std::string& key);

// The narrow "..." button beside a file name box.
QPushButton* BrowseButton(QWidget* parent, const char* name);

// The buttons before the stretch on the left, the others on the right.
QHBoxLayout* ButtonRow(std::initializer_list<QWidget*> left, std::initializer_list<QWidget*> right);

inline QString Q(const std::string& text) { return QString::fromStdString(text); }
inline std::string Text(const QString& text) { return text.toStdString(); }
// The box's (or the entry's) text, blanks trimmed as vb::Trim trims them.
std::string Trimmed(const QLineEdit* box);
std::string Trimmed(const QComboBox* box);
// The text, spaces trimmed (spaces only, as fdk::TrimSpaces trims them).
std::string TrimmedSpaces(const QString& text);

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
