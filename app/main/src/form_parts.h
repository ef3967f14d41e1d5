#pragma once
// Small builders the main window's forms share: controls named as the
// forms name them, the rest from the form-building kit.

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "ferrydesk/foundation/form_building.h"

namespace ferrydesk {

template <class T>
T* Named(QWidget* parent, const char* name) {
  auto* control = new T(parent);
  control->setObjectName(name);
  return control;
}

inline QLabel* NamedLabel(QWidget* parent, const char* name, const QString& text) {
  QLabel* label = Named<QLabel>(parent, name);
  label->setText(text);
  return label;
}

inline QPushButton* NamedButton(QWidget* parent, const char* name, const char* text) {
  QPushButton* button = Named<QPushButton>(parent, name);
  button->setText(text);
  return button;
}

}  // namespace ferrydesk
