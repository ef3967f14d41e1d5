// The main of the program's tests: a QApplication on the offscreen platform
// (unless the caller chose another), named as the program is.

#include <cstdlib>

#include <gtest/gtest.h>
#include <QApplication>

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  QApplication::setApplicationName("ferrydesk");
  return RUN_ALL_TESTS();
}
