#pragma once
// Small pieces the wizard's windows share: controls named as the windows
// name them, texts as std::string, and lists filled without firing their
// choice handlers.

#include <memory>
#include <string>

#include <QComboBox>
#include <QSignalBlocker>
#include <QString>
#include <QWidget>

#include "vb/collection.h"
#include "vb/variant.h"

namespace ferrydesk::wizard {

template <class T>
T* Make(QWidget* parent, const char* name, const QString& text = {}) {
  T* control = new T(parent);
  control->setObjectName(name);
  if constexpr (requires { control->setText(text); }) {
    if (!text.isEmpty()) control->setText(text);
  } else if constexpr (requires { control->setTitle(text); }) {
    if (!text.isEmpty()) control->setTitle(text);
  }
  return control;
}

inline QString Q(const std::string& text) { return QString::fromStdString(text); }
inline std::string S(const QString& text) { return text.toStdString(); }

// A drop-down list emptied and filled with the collection's items, no
// entry chosen; its choice handler does not run.
inline void FillCombo(QComboBox* box, const std::shared_ptr<vb::Collection>& items) {
  const QSignalBlocker quiet(box);
  box->clear();
  if (items)
    for (const auto& entry : *items) box->addItem(Q(vb::CStr(entry.value)));
  box->setCurrentIndex(-1);
}

// Chooses the entry (-1: none) without running the choice handler.
inline void QuietlyChoose(QComboBox* box, int index) {
  const QSignalBlocker quiet(box);
  box->setCurrentIndex(index);
}

}  // namespace ferrydesk::wizard
