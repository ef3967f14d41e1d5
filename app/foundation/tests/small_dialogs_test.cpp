// The status window, the file-name prompt, the busy-pointer guard and MyList.

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ferrydesk/foundation/program.h"
#include "ferrydesk/foundation/small_dialogs.h"
#include "ferrydesk/testsupport/modal.h"
#include "ferrydesk/testsupport/program_fixture.h"
#include "ferrydesk/testsupport/screenshot.h"

namespace ferrydesk {
namespace {

using testing::ErrorNumberOf;
using testing::OnNextModal;
using testing::ProgramFixture;

// Works the small dialogs as a user would and checks their texts, their flags and their entries in
// LoadedForms. DlgFileName is a single shared instance whose filter, mode and file name last from
// one use to the next until Unload. TearDown therefore unloads it, while the program fixture is
// still up. Modal dialogs are answered by handlers registered before exec, and the file chooser by
// answers given to desktop beforehand. The pointer guard and MyList are tested without the
// fixture.
class SmallDialogs : public ProgramFixture {
 protected:
  void TearDown() override {
    DlgFileName::Unload();
    ProgramFixture::TearDown();
  }
};

TEST_F(SmallDialogs, StatusWindow) {
  // The window enters itself in LoadedForms when constructed and leaves when destroyed, so the
  // pointer's reset() further down decides when the entry goes.
  auto box = std::make_unique<myMsgBox>();
  EXPECT_TRUE(TheProgram().LoadedForms.Exists("myMsgBox"));
  EXPECT_EQ(box->windowTitle(), "Dialog Caption");
  EXPECT_FALSE(box->isPainted);
  auto* message = box->findChild<QLabel*>("Message");
  auto* ok = box->findChild<QPushButton*>("OKButton");
  // A size of 0 selects the default of 8 points, while other sizes such as 12 are taken as given.
  box->SetText("Task nightly is running.", 0);
  EXPECT_EQ(message->text(), "Task nightly is running.");
  EXPECT_EQ(message->font().pointSize(), 8);
  box->SetText("Task nightly is running.", 12);
  EXPECT_EQ(message->font().pointSize(), 12);
  box->ButtonOff();
  box->show();
  // show() only asks for painting, which happens later in event handling. The wait comes after it,
  // because a hidden window is not painted.
  box->WaitUntilPainted();
  EXPECT_TRUE(box->isPainted);
  EXPECT_FALSE(ok->isVisible());
  testing::SaveScreenshot(*box, "myMsgBox");
  // TurnOff hides the window and also undoes ButtonOff, so the next show has its OK button again.
  box->TurnOff();
  EXPECT_FALSE(box->isVisible());
  box->show();
  EXPECT_TRUE(ok->isVisible());
  ok->click();
  EXPECT_FALSE(box->isVisible());
  box.reset();
  EXPECT_FALSE(TheProgram().LoadedForms.Exists("myMsgBox"));
}

TEST_F(SmallDialogs, FilterAndMode) {
  DlgFileName& dialog = DlgFileName::Instance();
  // A bare extension is expanded, a leading "*." is not doubled, and text that already has the
  // form of a filter is kept. An empty string is expanded like an extension.
  const std::pair<const char*, const char*> filters[] = {
      {"rpt", "(*.rpt)|*.rpt"},
      {"*.xml", "(*.xml)|*.xml"},
      {"Reports (*.rpt)|*.rpt", "Reports (*.rpt)|*.rpt"},
      {"", "(*.)|*."},
  };
  for (const auto& [given, filter] : filters) {
    dialog.SetFilter(given);
    EXPECT_EQ(dialog.Filter(), filter) << given;
  }
  // Case does not matter. Not every text containing a w means writing: "rw" gives R. An empty mode
  // gives W, but an unknown one such as "X" gives R.
  const std::pair<const char*, const char*> modes[] = {
      {"read", "R"}, {"X", "R"}, {"w", "W"}, {"Open", "R"}, {"SAVE", "W"}, {"", "W"}, {"rw", "R"}, {"write", "W"},
  };
  for (const auto& [given, mode] : modes) {
    dialog.SetMode(given);
    EXPECT_EQ(dialog.Mode(), mode) << given;
  }
  DlgFileName::Unload();
  EXPECT_FALSE(TheProgram().LoadedForms.Exists("DlgFileName"));
  // Instance() is called afresh because the reference above belongs to the unloaded dialog. The
  // new one starts with an empty filter and mode.
  EXPECT_EQ(DlgFileName::Instance().Filter(), "");
  EXPECT_EQ(DlgFileName::Instance().Mode(), "");
}

TEST_F(SmallDialogs, OkCancelAndClose) {
  DlgFileName& dialog = DlgFileName::Instance();
  EXPECT_TRUE(TheProgram().LoadedForms.Exists("DlgFileName"));
  OnNextModal([](QWidget* modal) {
    // The blanks around the name are trimmed on OK, the one inside it is kept.
    modal->findChild<QLineEdit*>("Text1")->setText("  /tmp/a b.txt  ");
    testing::SaveScreenshot(*modal, "DlgFileName");
    modal->findChild<QPushButton*>("OKButton")->click();
  });
  dialog.exec();
  EXPECT_TRUE(dialog.fileNameOk);
  EXPECT_EQ(dialog.GetFileName(), "/tmp/a b.txt");

  // Cancelling clears the flag but leaves the file name from the last OK.
  OnNextModal([](QWidget* modal) { modal->findChild<QPushButton*>("CancelButton")->click(); });
  dialog.exec();
  EXPECT_FALSE(dialog.fileNameOk);
  EXPECT_EQ(dialog.GetFileName(), "/tmp/a b.txt");

  // Cancel has already left the flag false, so it is set by hand to prove that closing the window
  // clears it.
  dialog.fileNameOk = true;
  OnNextModal([](QWidget* modal) { modal->close(); });
  dialog.exec();
  EXPECT_FALSE(dialog.fileNameOk);
}

TEST_F(SmallDialogs, BrowsingFillsTheBoxOnlyWhenAFileWasChosen) {
  // The program's shared file dialog still holds an older name, which must not reach the box when
  // the user cancels.
  TheProgram().CommonDialog1.FileName = "/elsewhere/chosen-before.xml";
  DlgFileName& dialog = DlgFileName::Instance();
  dialog.Text1->setText("keep.txt");
  auto* browse = dialog.findChild<QPushButton*>("Command1");
  desktop->ChooseFileAnswer(std::nullopt);
  browse->click();
  EXPECT_EQ(dialog.Text1->text(), "keep.txt");
  ASSERT_EQ(desktop->fileRequests.size(), 1u);
  // With neither mode nor filter set, browsing asks for a file to save and offers *.txt.
  EXPECT_TRUE(desktop->fileRequests[0].save);
  EXPECT_EQ(desktop->fileRequests[0].filter, "(*.txt)|*.txt");

  dialog.SetFilter("rpt");
  dialog.SetMode("R");
  desktop->ChooseFileAnswer("/reports/sales.rpt");
  browse->click();
  EXPECT_EQ(dialog.Text1->text(), "/reports/sales.rpt");
  ASSERT_EQ(desktop->fileRequests.size(), 2u);
  EXPECT_FALSE(desktop->fileRequests[1].save);
  EXPECT_EQ(desktop->fileRequests[1].filter, "(*.rpt)|*.rpt");
}

TEST(BusyGuard, NestedGuardsRestoreInReverseOrder) {
  // Qt keeps override cursors on a stack. The cross at the bottom shows when the guards have
  // removed their own entries and nothing more.
  QApplication::setOverrideCursor(Qt::CrossCursor);
  QWidget form;
  {
    HourGlassOn outer;
    outer.SetForm(&form);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    {
      HourGlassOn inner;
      EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    // Takes off the outer guard's entry by hand. Seeing the cross beneath it proves that the inner
    // guard removed exactly one.
    QApplication::restoreOverrideCursor();  // the outer guard's
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::CrossCursor);
    // Puts an entry back for the outer guard to remove at the end of the block. Otherwise it would
    // take the cross.
    QApplication::setOverrideCursor(Qt::BusyCursor);
  }
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::CrossCursor);
  QApplication::restoreOverrideCursor();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(Slots, MyList) {
  MyList list;
  // The slots run from 0 to 50, so this is the last valid one.
  list.setText(50, "last");
  list.setOrder(0, 3);
  list.count = 2;
  list.task = "copy";
  EXPECT_EQ(list.text(50), "last");
  EXPECT_EQ(list.order(0), 3);
  // The indexes just outside both ends raise error 9, for reading and for writing alike.
  for (int16_t bad : {int16_t{51}, int16_t{-1}}) {
    EXPECT_EQ(ErrorNumberOf([&] { list.text(bad); }), 9);
    EXPECT_EQ(ErrorNumberOf([&] { list.setText(bad, "x"); }), 9);
    EXPECT_EQ(ErrorNumberOf([&] { list.setOrder(bad, 1); }), 9);
  }
  // Clearing empties the slots and sets count to 0, but the task name survives.
  list.clear();
  EXPECT_EQ(list.text(50), "");
  EXPECT_EQ(list.order(0), 0);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.task, "copy");
}

}  // namespace
}  // namespace ferrydesk
