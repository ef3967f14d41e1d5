// The progress panel: the bar, its lines, and a real engine transfer.

#include <gtest/gtest.h>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "appdb/database.h"
#include "fdk/facade/row_progress.h"
#include "fdtest/fixtures.h"
#include "ferrydesk/foundation/picture_box.h"
#include "ferrydesk/foundation/show_prog_status.h"
#include "ferrydesk/testsupport/screenshot.h"
#include "vorx.h"

namespace ferrydesk {
namespace {

using namespace ShowProgStatus;

constexpr QRgb kDarkBlue = 0xFF000080;
constexpr QRgb kWhite = 0xFFFFFFFF;

class Progress : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(400, 200);
    frame = new QGroupBox(&window);
    frame->setGeometry(40, 40, 300, 100);
    button = new QPushButton(&window);
    picture = new PictureBox(frame);
    picture->setGeometry(10, 20, 280, 24);
    action = new QLabel(frame);
    action->setGeometry(10, 50, 280, 20);
    task = new QLabel(frame);
    task->setGeometry(10, 72, 280, 20);
    frame->hide();
    button->hide();
    panel.Init(button, frame, picture, action, task);
    window.show();
  }
  void TearDown() override { StopProgress(); }
  QRgb At(double fraction, int y = 1) const {
    return picture->Image().pixel(static_cast<int>(picture->width() * fraction), y);
  }
  bool Shown() const { return frame->isVisible() && button->isVisible(); }

  QWidget window;
  QGroupBox* frame = nullptr;
  QPushButton* button = nullptr;
  PictureBox* picture = nullptr;
  QLabel* action = nullptr;
  QLabel* task = nullptr;
  ProgressWindow panel;
};

TEST_F(Progress, TheButtonFramesThePanel) { EXPECT_EQ(button->geometry(), QRect(33, 33, 314, 114)); }

TEST_F(Progress, ReportsOfEachKind) {
  StartProgress(panel);
  EXPECT_FALSE(Shown());
  SetProgressTaskName("Creating table t");
  EXPECT_EQ(task->text(), "Creating table t");

  OnVorxProgress(1000, 1);
  EXPECT_TRUE(Shown());
  EXPECT_EQ(action->text(), "0 of 1000 records processed");
  EXPECT_EQ(At(0.1), kWhite);

  OnVorxProgress(250, 2);
  EXPECT_EQ(action->text(), "250 of 1000 records processed");
  EXPECT_EQ(At(0.1), kDarkBlue);
  EXPECT_EQ(At(0.24), kDarkBlue);
  EXPECT_EQ(At(0.26), kWhite);
  EXPECT_EQ(At(0.9), kWhite);
  testing::SaveScreenshot(*frame, "ProgressQuarter");

  OnVorxProgress(500, 2);  // a longer bar keeps its start filled
  EXPECT_EQ(At(0.1), kDarkBlue);
  EXPECT_EQ(At(0.45), kDarkBlue);
  EXPECT_EQ(At(0.55), kWhite);

  OnVorxProgress(999, 3);
  EXPECT_EQ(action->text(), "1000 of 1000 records processed");
  EXPECT_EQ(At(0.99), kDarkBlue);

  OnVorxProgress(-5, 2);
  OnVorxProgress(7, 9);
  EXPECT_EQ(action->text(), "1000 of 1000 records processed");

  SetProgressAction("Creating index i");
  EXPECT_EQ(action->text(), "Creating index i");
  StopProgress();
  EXPECT_FALSE(Shown());
  OnVorxProgress(10, 1);
  SetProgressTaskName("later");
  SetProgressAction("later");
  EXPECT_EQ(action->text(), "Creating index i");
  EXPECT_EQ(task->text(), "Creating table t");
  EXPECT_FALSE(Shown());
}

TEST_F(Progress, PercentText) {
  // The percentage stands in the middle, dark on the white part of a short
  // bar and light on the dark part of a full one.
  auto middle = [&](auto test) {
    bool found = false;
    for (int x = picture->width() * 4 / 10; x < picture->width() * 6 / 10; ++x)
      for (int y = 0; y < picture->height(); ++y) found |= test(QColor(picture->Image().pixel(x, y)));
    return found;
  };
  DrawProgressBar(*picture, 0.25f);
  EXPECT_TRUE(middle([](QColor c) { return c.blue() >= 0x60 && c.red() < 0x80; }));
  DrawProgressBar(*picture, 1);
  EXPECT_TRUE(middle([](QColor c) { return c.red() > 0x80; }));
  DrawProgressBar(*picture, 0);
  EXPECT_EQ(At(0.01), kWhite);
}

TEST_F(Progress, StopWithoutReportsLeavesThePanelHidden) {
  StartProgress(panel);
  StopProgress();
  EXPECT_FALSE(Shown());
  StartProgress(panel);
  StartProgress(panel);
  OnVorxProgress(4, 1);
  EXPECT_TRUE(Shown());
}

TEST_F(Progress, ARealTransferEndsAtItsTotal) {
  fdtest::ScratchDir dir;
  const std::string source = (dir.path() / "source.db").string();
  const std::string target = (dir.path() / "target.db").string();
  {
    auto db = appdb::Database::Open(source, {.create = true});
    db->ExecuteSqlite("create table t (id integer primary key, name varchar(40))");
    db->ExecuteSqlite(
        "insert into t with recursive c(x) as (select 1 union all select x + 1 from c where x < 1000) select x, 'n' || "
        "x "
        "from c");
    auto dst = appdb::Database::Open(target, {.create = true});
    dst->ExecuteSqlite("create table t (id integer primary key, name varchar(40))");
  }
  // Engine connections, closed on every way out.
  struct Db {
    int32_t handle;
    ~Db() {
      if (handle >= 0) CloseDatabase(handle);
    }
  } from{OpenDatabase(source.c_str())}, to{OpenDatabase(target.c_str())};
  ASSERT_GE(from.handle, 0);
  ASSERT_GE(to.handle, 0);
  StartProgress(panel);
  int32_t ok = 0, bad = 0;
  EXPECT_EQ(TransferData("insert into t (id, name) values (?, ?)", to.handle, "select id, name from t", from.handle,
                         &ok, &bad),
            1000);
  EXPECT_EQ(ok, 1000);
  EXPECT_TRUE(Shown());
  EXPECT_EQ(action->text(), "1000 of 1000 records processed");
  EXPECT_EQ(At(0.99), kDarkBlue);
  testing::SaveScreenshot(*frame, "ProgressDone");
  StopProgress();
  // Unregistered: a second transfer reports nothing.
  action->setText("after");
  EXPECT_EQ(TransferData("insert into t (id, name) values (?, ?)", to.handle, "select id + 1000, name from t",
                         from.handle, &ok, &bad),
            1000);
  EXPECT_EQ(action->text(), "after");
}

// The library's own row copies move the same panel.
TEST_F(Progress, ALibraryRowCopyMovesThePanel) {
  StartProgress(panel);
  {
    fdk::RowProgress copy(2000);
    EXPECT_TRUE(Shown());
    for (int64_t row = 1; row <= 1000; ++row) copy.Moved(row);
    EXPECT_EQ(action->text(), "1000 of 2000 records processed");
    EXPECT_EQ(At(0.45), kDarkBlue);
    EXPECT_EQ(At(0.55), kWhite);
    testing::SaveScreenshot(*frame, "RowCopyHalfway");
    for (int64_t row = 1001; row <= 2000; ++row) copy.Moved(row);
    copy.Finish(2000);
  }
  EXPECT_EQ(action->text(), "2000 of 2000 records processed");
  StopProgress();
  action->setText("after");
  fdk::RowProgress(2000).Finish(2000);
  EXPECT_EQ(action->text(), "after");
}

}  // namespace
}  // namespace ferrydesk
