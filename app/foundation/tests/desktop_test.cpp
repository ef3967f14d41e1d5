// The desktop seam: Qt's boxes, the batch desktop, the library's notifier
// and the common file dialog.

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "appdb/database.h"

#include "fdk/foundation/notifier.h"
#include "fdtest/fixtures.h"
#include "fdtest/outside_process.h"
#include "ferrydesk/foundation/common_dialog.h"
#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/testsupport/modal.h"
#include "ferrydesk/testsupport/screenshot.h"
#include "ferrydesk/testsupport/scripted_desktop.h"
#include "vb/error.h"

namespace ferrydesk {
namespace {

// Checks the layer through which message boxes, notices and file choices reach the user. QtDesktop
// shows real dialogs, BatchDesktop answers without a user, and ScriptedDesktop records requests
// and gives prepared answers. SetDesktop makes one of them current, and the library's notifier and
// CommonDialog go through whichever is current; a test that sets one puts the former one or null
// back at its end, since the setting outlasts the test. Where a dialog blocks, its handler is
// queued before the call that opens it.
TEST(Desktop, VbFiltersBecomeQtFilters) {
  struct Case {
    const char* vb;
    const char* qt;
  } cases[] = {
      {"Text files (*.txt)|*.txt", "Text files (*.txt)"},
      {"Text|*.txt|All files|*.*", "Text (*.txt);;All files (*.*)"},
      {"XML (*.xml;*.xsl)|*.xml;*.xsl", "XML (*.xml *.xsl)"},
      {"Plain words", "Plain words"},
      {"", ""},
  };
  // Bars separate descriptions from patterns. "Text" gets its pattern added in brackets, while a
  // description that already ends in them is not given a second pair. Semicolons between patterns
  // become blanks, and a text without a pattern passes unchanged.
  for (const Case& c : cases) EXPECT_EQ(QtFilterFromVb(c.vb), c.qt) << c.vb;
}

TEST(Desktop, DefaultButtonsFollowTheStyle) {
  struct Case {
    int style;
    int answer;
  } cases[] = {
      {vbOKOnly, vbOK},
      {vbOKCancel, vbOK},
      {vbOKCancel | vbDefaultButton2, vbCancel},
      {vbYesNo | vbQuestion | vbDefaultButton2, vbNo},
      {vbAbortRetryIgnore | vbDefaultButton3, vbIgnore},
      {vbRetryCancel | vbDefaultButton3, vbRetry},  // no third button: the first
  };
  // The style combines a button set, an icon and a default position. The position picks from the
  // set, so the second of Yes and No gives vbNo, and the icon has no influence.
  for (const Case& c : cases) EXPECT_EQ(DefaultAnswer(c.style), c.answer) << c.style;
}

TEST(Desktop, EmptyTitleIsTheProgramsName) {
  EXPECT_EQ(BoxTitle(""), "Ferry Works");
  EXPECT_EQ(BoxTitle("Warning"), "Warning");
}

// Presses `button` of the next modal box, or closes it by Escape.
void PressLater(std::optional<QMessageBox::StandardButton> button, std::string* seenText, std::string* seenTitle) {
  // The handler runs later, inside the event loop of the box, and holds copies of the two
  // pointers; the strings they point to must live until the box has closed.
  testing::OnNextModal([=](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    *seenText = box->text().toStdString();
    *seenTitle = box->windowTitle().toStdString();
    if (button) box->button(*button)->click();
    else QTest::keyClick(box, Qt::Key_Escape);
  });
}

TEST(Desktop, QtBoxesAnswerTheButtonPressed) {
  QtDesktop desktop;
  std::string text, title;
  PressLater(QMessageBox::Retry, &text, &title);
  EXPECT_EQ(desktop.MsgBox("Drive not ready", vbRetryCancel, ""), vbRetry);
  EXPECT_EQ(text, "Drive not ready");
  EXPECT_EQ(title, "Ferry Works");

  PressLater(std::nullopt, &text, &title);
  EXPECT_EQ(desktop.MsgBox("Overwrite?", vbOKCancel, "Warning"), vbCancel);
  EXPECT_EQ(title, "Warning");

  PressLater(std::nullopt, &text, &title);
  // This box has no Cancel button, and Escape counts as No, so the answer stays within those the
  // style offers.
  EXPECT_EQ(desktop.MsgBox("Sure?", vbYesNo, ""), vbNo);
}

TEST(Desktop, BatchBoxesBecomeNoticesAndTakeTheirDefault) {
  std::vector<std::string> notices;
  BatchDesktop desktop([&](const std::string& text) { notices.push_back(text); });
  EXPECT_EQ(desktop.MsgBox("Go on?", vbYesNo | vbDefaultButton2, "Job"), vbNo);
  EXPECT_EQ(desktop.MsgBox("Done", vbOKOnly, ""), vbOK);
  // A title is put before the prompt with a colon; an empty one leaves the prompt alone.
  EXPECT_EQ(notices, (std::vector<std::string>{"Job: Go on?", "Done"}));
  // With nobody to ask, the file choice comes back empty, as after a cancel, while starting a
  // program raises an error.
  EXPECT_FALSE(desktop.ChooseFile({}));
  EXPECT_THROW(desktop.StartProgram("xdg-open", {"log.txt"}), fdk::Error);
}

// Where no program opens a page (no display, no browser), xdg-open starts
// and then gives up; a box on the current desktop names the page.
TEST(Desktop, APageNoProgramOpensIsNamedInABox) {
  fdtest::ScratchDir scratch;
  const std::string page = (scratch.path() / "GHelpIndex.html").string();
  std::ofstream(page) << "<html><body>help</body></html>";
  fdtest::ScopedEnv display("DISPLAY", ""), wayland("WAYLAND_DISPLAY", ""), session("XDG_CURRENT_DESKTOP", "");
  // The command false does nothing but fail, so xdg-open finds no working browser even on a
  // machine that has one.
  fdtest::ScopedEnv browser("BROWSER", "false");
  auto scripted = std::make_shared<testing::ScriptedDesktop>();
  std::shared_ptr<Desktop> previous = SetDesktop(scripted);
  // This object opens the page, but the box about the failure goes to the current desktop, the
  // scripted one, where it is recorded and blocks nothing.
  QtDesktop desktop;
  desktop.OpenUrl(page);
  // The failure may become known after OpenUrl has returned, so the loop handles events until the
  // box arrives. After 30 seconds it gives up, and the comparison then fails on an empty list
  // instead of the test hanging.
  QDeadlineTimer patience(30000);
  while (scripted->Prompts().empty() && !patience.hasExpired()) QTest::qWait(20);
  EXPECT_EQ(scripted->Prompts(),
            std::vector<std::string>{page + " cannot be opened: no program on this desktop opens it."});
  SetDesktop(previous);
}

TEST(Desktop, LibraryBoxesFollowTheCurrentDesktop) {
  auto scripted = std::make_shared<testing::ScriptedDesktop>();
  SetDesktop(scripted);
  fdk::ScopedNotifier notifier(std::make_shared<DesktopNotifier>());
  scripted->Answer(vbYes);
  fdk::CurrentNotifier().Notify("Copied", "");
  EXPECT_TRUE(fdk::CurrentNotifier().AskYesNo("Drop it?", "Table"));
  ASSERT_EQ(scripted->boxes.size(), 2u);
  EXPECT_EQ(scripted->boxes[0].style, vbOKOnly);
  EXPECT_EQ(scripted->boxes[1].prompt, "Drop it?");
  // The lowest three bits hold the button set; the mask drops icon and default button, which the
  // notifier may choose freely.
  EXPECT_EQ(scripted->boxes[1].style & 7, vbYesNo);
  EXPECT_EQ(scripted->boxes[1].title, "Table");
  SetDesktop(nullptr);
}

// The file dialog shows a folder of live SQLite files without reading
// them: the close of such a read would drop the program's locks on them.
TEST(Desktop, TheFileDialogLeavesLiveDatabasesAlone) {
  fdtest::ScratchDir dir;
  // The type of the name without an extension could be told only from the file's content, which
  // makes it the likelier one to be opened.
  const std::string named = (dir / "items.db").string(), bare = (dir / "items").string();
  auto first = appdb::Database::Open(named, {.create = true});
  auto second = appdb::Database::Open(bare, {.create = true});
  for (auto* db : {first.get(), second.get()}) db->ExecuteSqlite("CREATE TABLE t (a INTEGER)");
  const int locks = fdtest::OwnLocksOn(named);
  // Without a lock to lose, the equal counts at the end would prove nothing.
  ASSERT_GT(locks, 0);
  ASSERT_EQ(fdtest::OwnLocksOn(bare), locks);
  QtDesktop desktop;
  bool shown = false;
  testing::OnNextModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    shown = true;
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    auto* model = dialog->findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
    // The folder is loaded in the background. The wait is skipped once both files are listed,
    // because a signal given earlier would not come again and the wait would run to its timeout.
    if (model->rowCount(model->index(QString::fromStdString(dir.path().string()))) < 2) loaded.wait();
    for (const std::string& path : {named, bare}) {
      // Icon and type are asked for directly, so the check does not depend on which files the view
      // happens to draw.
      dialog->iconProvider()->icon(QFileInfo(QString::fromStdString(path)));
      EXPECT_FALSE(dialog->iconProvider()->type(QFileInfo(QString::fromStdString(path))).isEmpty());
    }
    QApplication::processEvents();
    testing::SaveScreenshot(*dialog, "file_dialog_on_live_databases");
    // Ends the dialog as a cancel, which lets ChooseFile return without a file.
    dialog->reject();
  });
  FileRequest request;
  request.title = "Open";
  request.initDir = dir.path().string();
  EXPECT_FALSE(desktop.ChooseFile(request));
  // Shows that the handler ran; otherwise the checks inside it could be skipped unnoticed.
  EXPECT_TRUE(shown);
  EXPECT_EQ(fdtest::OwnLocksOn(named), locks);
  EXPECT_EQ(fdtest::OwnLocksOn(bare), locks);
}

TEST(Desktop, CommonDialogKeepsItsFileNameOnCancel) {
  auto scripted = std::make_shared<testing::ScriptedDesktop>();
  SetDesktop(scripted);
  CommonDialog dialog;
  dialog.Filter = "Text (*.txt)|*.txt";
  dialog.InitDir = "/tmp";
  scripted->ChooseFileAnswer("/tmp/a.txt");
  EXPECT_TRUE(dialog.ShowSave());
  EXPECT_EQ(dialog.FileName, "/tmp/a.txt");
  // An empty answer stands for a cancel. The name from the save stays and goes out again as the
  // file name of the next request.
  scripted->ChooseFileAnswer(std::nullopt);
  EXPECT_FALSE(dialog.ShowOpen());
  EXPECT_EQ(dialog.FileName, "/tmp/a.txt");
  ASSERT_EQ(scripted->fileRequests.size(), 2u);
  EXPECT_TRUE(scripted->fileRequests[0].save);
  EXPECT_FALSE(scripted->fileRequests[1].save);
  EXPECT_EQ(scripted->fileRequests[1].fileName, "/tmp/a.txt");
  EXPECT_EQ(scripted->fileRequests[1].initDir, "/tmp");
  SetDesktop(nullptr);
}

}  // namespace
}  // namespace ferrydesk
