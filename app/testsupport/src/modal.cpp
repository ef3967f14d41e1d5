#include "ferrydesk/testsupport/modal.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QTimer>

namespace ferrydesk::testing {

void OnNextModal(std::function<void(QWidget* modal)> action) {
  QTimer::singleShot(0, [action = std::move(action)] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) {
      ADD_FAILURE() << "no modal dialog is showing";
      return;
    }
    action(modal);
  });
}

}  // namespace ferrydesk::testing
