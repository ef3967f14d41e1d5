#include "ferrydesk/testsupport/screenshot.h"

#include <filesystem>

#include <QPixmap>
#include <QWidget>

#include "fdtest/fixtures.h"

namespace ferrydesk::testing {

std::string SaveScreenshot(QWidget& widget, const std::string& name) {
  std::optional<std::string> folder = fdtest::Env("FD_SCREENSHOTS");
  if (!folder) return {};
  std::filesystem::create_directories(*folder);
  std::string path = (std::filesystem::path(*folder) / (name + ".png")).string();
  if (!widget.grab().save(QString::fromStdString(path), "PNG")) return {};
  return path;
}

}  // namespace ferrydesk::testing
