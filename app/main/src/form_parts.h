#pragma once
// Small builders the main window's forms share: controls named as the
// forms name them, and a row of buttons.

#include <initializer_list>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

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

// The buttons before the stretch on the left, the others on the right.
inline QHBoxLayout* ButtonRow(std::initializer_list<QWidget*> left, std::initializer_list<QWidget*> right) {
  auto* row = new QHBoxLayout;
  for (QWidget* button : left) row->addWidget(button);
  row->addStretch();
  for (QWidget* button : right) row->addWidget(button);
  return row;
}

}  // namespace ferrydesk
