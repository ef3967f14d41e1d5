#pragma once
// The main window's forms' captioned controls: a label or a button named as
// its form names it, with its text.

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "ferrydesk/foundation/form_building.h"

namespace ferrydesk {

inline QLabel* NamedLabel(QWidget* parent, const char* name, const QString& text) {
  QLabel* label = Put<QLabel>(parent, name);
  label->setText(text);
  return label;
}

inline QPushButton* NamedButton(QWidget* parent, const char* name, const char* text) {
  QPushButton* button = Put<QPushButton>(parent, name);
  button->setText(text);
  return button;
}

}  // namespace ferrydesk
