#pragma once
// Drop-down lists of the wizard's windows filled and chosen without firing
// their choice handlers.

#include <memory>
#include <string>

#include <QComboBox>
#include <QSignalBlocker>

#include "ferrydesk/foundation/form_building.h"
#include "vb/collection.h"
#include "vb/variant.h"

namespace ferrydesk::wizard {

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
