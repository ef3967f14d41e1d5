// The progress panel: the bar, its lines, and a real engine transfer.

#include <unistd.h>

#include <string>

#include <gtest/gtest.h>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "ado/connection.h"
#include "fdk/foundation/progress_hook.h"
#include "fdtest/fixtures.h"
#include "ferrydesk/foundation/picture_box.h"
#include "ferrydesk/foundation/program.h"
#include "ferrydesk/foundation/show_prog_status.h"
#include "ferrydesk/testsupport/program_fixture.h"
#include "ferrydesk/testsupport/screenshot.h"

namespace ferrydesk {
namespace {

using namespace ShowProgStatus;

// Moves the progress panel in three ways: by direct calls of OnVorxProgress, by a bulk transfer to
// a database server, and by the library's own RowProgress. Init ties the panel to its widgets and
// StartProgress makes it the receiver of reports. The first report shows the panel, later ones
// move the bar and its text, and StopProgress hides it and cuts it off. The bar is judged by the
// colour of single pixels in the picture's image.
constexpr QRgb kDarkBlue = 0xFF000080;
// A QRgb keeps alpha in its top byte, so both colours need FF there to equal an opaque pixel.
constexpr QRgb kWhite = 0xFFFFFFFF;

class Progress : public testing::ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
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
    // Widgets hidden explicitly stay hidden when their window is shown, so anything visible later
    // was shown by the panel.
    frame->hide();
    button->hide();
    panel.Init(button, frame, picture, action, task);
    window.show();
  }
  // Progress is stopped before the widgets are destroyed, so that no later report reaches a panel
  // that is gone.
  void TearDown() override {
    StopProgress();
    ProgramFixture::TearDown();
  }
  // Turns a fraction of the width into a column, cutting off decimals: with 280 pixels, 0.24 gives
  // 67 and 0.26 gives 72, on either side of a quarter bar ending at 70. The fraction must stay
  // below 1. Row 1 lies near the top edge, clear of the percentage in the middle.
  QRgb At(double fraction, int y = 1) const {
    return picture->Image().pixel(static_cast<int>(picture->width() * fraction), y);
  }
  // isVisible() is true only if the window is shown too, which SetUp sees to.
  bool Shown() const { return frame->isVisible() && button->isVisible(); }

  QWidget window;
  QGroupBox* frame = nullptr;
  QPushButton* button = nullptr;
  PictureBox* picture = nullptr;
  QLabel* action = nullptr;
  QLabel* task = nullptr;
  ProgressWindow panel;
};

// The button extends 7 pixels beyond the frame on each side: 40 - 7 = 33, 300 + 14 = 314 and 100 +
// 14 = 114.
TEST_F(Progress, TheButtonFramesThePanel) { EXPECT_EQ(button->geometry(), QRect(33, 33, 314, 114)); }

TEST_F(Progress, ReportsOfEachKind) {
  StartProgress(panel);
  EXPECT_FALSE(Shown());
  SetProgressTaskName("Creating table t");
  EXPECT_EQ(task->text(), "Creating table t");

  // The second argument is the kind of report: 1 announces the total, 2 gives the records done so
  // far, 3 ends the transfer.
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

  // The end report fills the bar to the total, even though the number passed with it is 999.
  OnVorxProgress(999, 3);
  EXPECT_EQ(action->text(), "1000 of 1000 records processed");
  EXPECT_EQ(At(0.99), kDarkBlue);

  // A negative count and an unknown kind are both ignored, so text and bar stay as they were.
  OnVorxProgress(-5, 2);
  OnVorxProgress(7, 9);
  EXPECT_EQ(action->text(), "1000 of 1000 records processed");

  SetProgressAction("Creating index i");
  EXPECT_EQ(action->text(), "Creating index i");
  StopProgress();
  EXPECT_FALSE(Shown());
  // After StopProgress, reports, task names and actions have no panel to go to, and the old texts
  // remain.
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
    // Scans the middle fifth of the bar, columns 112 to 167 of 280. One matching pixel is enough,
    // since smoothed letters have few pixels of the pure colour.
    for (int x = picture->width() * 4 / 10; x < picture->width() * 6 / 10; ++x)
      for (int y = 0; y < picture->height(); ++y) found |= test(QColor(picture->Image().pixel(x, y)));
    return found;
  };
  // A quarter bar ends at column 70, before the scanned part. The background there is white, whose
  // full red fails the test, so only the text can pass it.
  DrawProgressBar(*picture, 0.25f);
  EXPECT_TRUE(middle([](QColor c) { return c.blue() >= 0x60 && c.red() < 0x80; }));
  // The full bar is dark blue with no red at all, so a reddish value can come only from the light
  // text.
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
  // Starting twice in a row is allowed, and reports still arrive.
  StartProgress(panel);
  OnVorxProgress(4, 1);
  EXPECT_TRUE(Shown());
}

TEST_F(Progress, ARealTransferEndsAtItsTotal) {
  FD_REQUIRE_ENV(dsn, "FD_TEST_PG_DSN");
  const std::string user = *fdtest::Env("FD_TEST_DB_USER"), password = *fdtest::Env("FD_TEST_DB_PASSWORD");
  AddLiteAlias(
      {"create table t (id integer primary key, name varchar(40))",
       "insert into t with recursive c(x) as (select 1 union all select x + 1 from c where x < 1000) select x, "
       "'n' || x from c"});
  // A server alias takes the rows through the engine's bulk transfer, into
  // a table of this process's own.
  const std::string target = "fd_progress_" + std::to_string(::getpid());
  auto server = ado::Connection::Create();
  server->Open("DSN=" + dsn + ";UID=" + user + ";PWD=" + password);
  // Drops the table on every way out of the test, including a failed assertion. It shares
  // ownership of the connection to keep it open until then, and it swallows errors because a
  // destructor must not throw.
  struct Dropped {
    std::shared_ptr<ado::Connection> connection;
    std::string table;
    void Drop() const {
      try {
        connection->Execute("drop table if exists " + table);
      } catch (...) {}
    }
    ~Dropped() { Drop(); }
  } dropped{server, target};
  // Clears away a table left by an earlier process that had the same id.
  dropped.Drop();
  server->Execute("create table " + target + " (id integer primary key, name varchar(40))");
  fdk::IDbFerry& man = TheProgram().Man();
  man.AddDbAlias("server", "", dsn, user, password);
  const std::string into = "insert into [server]." + target + " (id, name) ";
  StartProgress(panel);
  EXPECT_EQ(man.SQLWrite(into + "select id, name from [lite].t"), 1000);
  EXPECT_TRUE(Shown());
  EXPECT_EQ(action->text(), "1000 of 1000 records processed");
  EXPECT_EQ(At(0.99), kDarkBlue);
  testing::SaveScreenshot(*frame, "ProgressDone");
  StopProgress();
  // Unregistered: a second transfer reports nothing.
  action->setText("after");
  // Adding 1000 gives ids 1001 to 2000, which do not collide with the primary keys of the first
  // transfer.
  EXPECT_EQ(man.SQLWrite(into + "select id + 1000, name from [lite].t"), 1000);
  EXPECT_EQ(action->text(), "after");
}

// The library's own row copies move the same panel.
TEST_F(Progress, ALibraryRowCopyMovesThePanel) {
  StartProgress(panel);
  {
    // Constructing the object already reports the total, so the panel appears before any row has
    // moved.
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
  // A complete copy after StopProgress must leave the label untouched.
  fdk::RowProgress(2000).Finish(2000);
  EXPECT_EQ(action->text(), "after");
}

}  // namespace
}  // namespace ferrydesk
