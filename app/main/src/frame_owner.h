#pragma once
// The owner of the windows the main window opens beside itself: the frame
// when there is one, else the given window (tests build FormMain alone).

#include <QWidget>

#include "ferrydesk/foundation/program.h"

namespace ferrydesk {

inline QWidget* FrameOr(QWidget* fallback) {
  return TheProgram().frame ? static_cast<QWidget*>(TheProgram().frame.data()) : fallback;
}

}  // namespace ferrydesk
