// The frame as a Linux desktop shows it: its title and icon, and child
// windows that open inside its area, offscreen on a started program.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>

#include "ferrydesk/main/form_main.h"
#include "ferrydesk/main/program_icon.h"
#include "ferrydesk/querywindow/form_sub_main.h"
#include "ferrydesk/testsupport/screenshot.h"
#include "main_window_fixture.h"

namespace ferrydesk {
namespace {

namespace fs = std::filesystem;

// Two icons draw the same picture.
bool SamePicture(const QIcon& one, const QIcon& other) {
  return one.pixmap(32, 32).toImage() == other.pixmap(32, 32).toImage();
}

class Frame : public testing::MainWindowFixture {
 protected:
  QMdiSubWindow* OpenCopyOfLab(const std::string& name) {
    const std::string path = folder() + name + ".mdb";
    fs::copy_file(LabPath(), path, fs::copy_options::overwrite_existing);
    TheProgram().Man().AddDbAlias(name, path);
    QWidget* window = main().OpenAlias(name);
    QApplication::processEvents();
    return window ? qobject_cast<QMdiSubWindow*>(window->parentWidget()) : nullptr;
  }
  QRect Area() const { return frame->MdiArea()->viewport()->rect(); }
};

TEST_F(Frame, TitleAndIcon) {
  ASSERT_TRUE(Start());
  EXPECT_EQ(frame->windowTitle(), "Ferry Works");
  // Qt's display name would be appended to every title the desktop shows.
  EXPECT_TRUE(QGuiApplication::applicationDisplayName() == QGuiApplication::applicationName());
  ASSERT_FALSE(ProgramIcon().isNull());
  EXPECT_FALSE(ProgramIcon().pixmap(32, 32).isNull());
  EXPECT_TRUE(SamePicture(frame->windowIcon(), ProgramIcon()));
  QMdiSubWindow* sub = OpenCopyOfLab("lab");
  ASSERT_NE(sub, nullptr);
  EXPECT_TRUE(SamePicture(sub->windowIcon(), ProgramIcon()));
  EXPECT_TRUE(SamePicture(sub->widget()->windowIcon(), ProgramIcon()));
}

TEST_F(Frame, ChildWindowsOpenInsideASmallFrame) {
  ASSERT_TRUE(Start());
  frame->resize(640, 420);
  QApplication::processEvents();
  QPoint previous(-1, -1);
  for (const char* name : {"north", "east", "south"}) {
    SCOPED_TRACE(name);
    QMdiSubWindow* sub = OpenCopyOfLab(name);
    ASSERT_NE(sub, nullptr);
    EXPECT_FALSE(sub->isMaximized());
    EXPECT_TRUE(Area().contains(sub->geometry()))
        << sub->geometry().x() << "," << sub->geometry().y() << " " << sub->width() << "x" << sub->height();
    // Cascaded from the top left.
    EXPECT_GT(sub->pos().x(), previous.x());
    EXPECT_GT(sub->pos().y(), previous.y());
    previous = sub->pos();
  }
  EXPECT_EQ(frame->MdiArea()->subWindowList().size(), 4);
  testing::SaveScreenshot(*frame, "FrameWithAliasWindows");

  // A child moved past the edge is reached by the area's scrollbars.
  QMdiSubWindow* last = frame->MdiArea()->activeSubWindow();
  ASSERT_NE(last, nullptr);
  EXPECT_FALSE(frame->MdiArea()->horizontalScrollBar()->isVisible());
  last->move(Area().width() - 60, Area().height() - 40);
  QApplication::processEvents();
  EXPECT_TRUE(frame->MdiArea()->horizontalScrollBar()->isVisible());
  EXPECT_TRUE(frame->MdiArea()->verticalScrollBar()->isVisible());
}

}  // namespace
}  // namespace ferrydesk
