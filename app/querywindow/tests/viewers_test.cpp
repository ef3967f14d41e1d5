// The type table and the picture and long-text viewers.

#include <gtest/gtest.h>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "ado/recordset.h"
#include "ferrydesk/foundation/rendering.h"
#include "ferrydesk/foundation/twips.h"
#include "ferrydesk/querywindow/dlg_long_text.h"
#include "ferrydesk/querywindow/dlg_picture.h"
#include "ferrydesk/querywindow/dlg_type_help.h"
#include "ferrydesk/testsupport/program_fixture.h"
#include "ferrydesk/testsupport/screenshot.h"

namespace ferrydesk {
namespace {

// Exercises three single-instance dialogs: the data type list, the picture viewer and the
// long-text viewer. Each test takes the shared instance, fills or shows it, presses its buttons
// and reads the result from the widgets or the clipboard. OK only hides a dialog, and the instance
// stays registered as a loaded form until Unload. Teardown therefore unloads all three before the
// program fixture goes.
class Viewers : public testing::ProgramFixture {
 protected:
  void TearDown() override {
    DlgTypeHelp::Unload();
    DlgPicture::Unload();
    DlgLongText::Unload();
    ProgramFixture::TearDown();
  }
};

TEST_F(Viewers, TypeHelpListsItsRowsOnceInOrder) {
  DlgTypeHelp& dialog = DlgTypeHelp::Instance();
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "Data Type Help");
  EXPECT_TRUE(TheProgram().LoadedForms.Exists("DlgTypeHelp"));
  QTreeWidget* list = dialog.ListView1;
  ASSERT_EQ(list->columnCount(), 2);
  EXPECT_EQ(list->headerItem()->text(0), "Data Type");
  EXPECT_EQ(list->headerItem()->text(1), "Code");
  EXPECT_EQ(list->columnWidth(1), TwipsToPixels(650));
  // The picks include the first and last rows, and show that the rows do not follow the numeric
  // codes: Variant (12) comes just before Date (7).
  const std::pair<int, std::pair<const char*, const char*>> picks[] = {
      {0, {"TinyInt", "16"}},    {15, {"Variant", "12"}},        {16, {"Date", "7"}},
      {25, {"VarWChar", "202"}}, {29, {"LongVarBinary", "205"}}, {30, {"VarNumeric", "139"}},
  };
  // An ASSERT inside a lambda leaves only the lambda, so a wrong row count skips the row checks
  // but not the rest of the test.
  auto check = [&] {
    ASSERT_EQ(list->topLevelItemCount(), 31);
    for (const auto& [row, entry] : picks) {
      EXPECT_EQ(list->topLevelItem(row)->text(0).toStdString(), entry.first) << row;
      EXPECT_EQ(list->topLevelItem(row)->text(1).toStdString(), entry.second) << row;
    }
  };
  check();
  testing::SaveScreenshot(dialog, "DlgTypeHelp");
  dialog.OKButton->click();
  EXPECT_FALSE(dialog.isVisible());
  DlgTypeHelp::Instance().show();
  EXPECT_EQ(&DlgTypeHelp::Instance(), &dialog);
  // Showing the same instance again must not append the rows a second time.
  check();
}

TEST_F(Viewers, APictureFromABlobIsShownAndCopied) {
  QImage drawn(600, 300, QImage::Format_RGB32);
  drawn.fill(Qt::darkCyan);
  // The diagonal gives a known pixel to look for later: x = 100 is drawn at y = 50, while (100,
  // 200) keeps the background.
  for (int x = 0; x < 600; ++x) drawn.setPixel(x, x / 2, qRgb(255, 200, 0));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(drawn.save(&buffer, "PNG"));
  // The picture goes in as a hexadecimal blob literal, so the bytes make a real round trip through
  // the database.
  AddLiteAlias({"create table vw_pics (id integer, pic blob)",
                "insert into vw_pics values (1, X'" + png.toHex().toStdString() + "')"});
  fdk::RecordsetPtr row = TheProgram().Man().SQLRead("lite:select pic from vw_pics");
  ASSERT_TRUE(row && !row->Eof());
  const vb::Variant value = (*row)["pic"];
  ASSERT_EQ(value.type(), vb::VarType::ByteArray);

  DlgPicture& dialog = DlgPicture::Instance();
  EXPECT_EQ(dialog.windowTitle(), "Image Field Display");
  EXPECT_TRUE(TheProgram().LoadedForms.Exists("DlgPicture"));
  EXPECT_EQ(dialog.ImageWidth, 7200);
  EXPECT_EQ(dialog.ImageHeight, 5400);
  // The limits are in twips: at 15 to a pixel, 7200 by 5400 is 480 by 360. The 600 by 300 picture
  // is bound by its width, a factor of 0.8, which gives 480 by 240.
  ShowPictureBytes(value.bytes(), dialog.Image1, dialog.ImageWidth, dialog.ImageHeight);
  dialog.show();
  // Shrunk into the designed area, its proportions kept.
  EXPECT_EQ(dialog.Image1->size(), QSize(480, 240));
  testing::SaveScreenshot(dialog, "DlgPicture");

  // Known text on the clipboard first ensures that the image found later came from this copy.
  QApplication::clipboard()->setText("before");
  dialog.CopyCmd->click();
  const QImage copied = QApplication::clipboard()->image();
  // The copy has the picture's full size, not the shrunken size on screen.
  ASSERT_EQ(copied.size(), QSize(600, 300));
  EXPECT_EQ(copied.pixel(100, 50), qRgb(255, 200, 0));
  EXPECT_EQ(copied.pixel(100, 200), drawn.pixel(100, 200));
  dialog.OKButton->click();
  EXPECT_FALSE(dialog.isVisible());
}

TEST_F(Viewers, AnEmptyPictureEmptiesTheClipboard) {
  QApplication::clipboard()->setText("before");
  // Copying with no picture loaded still replaces the clipboard's content, so the earlier text
  // must be gone.
  DlgPicture::Instance().CopyCmd->click();
  EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
  EXPECT_TRUE(QApplication::clipboard()->image().isNull());
}

TEST_F(Viewers, LongTextIsCopiedWhole) {
  DlgLongText& dialog = DlgLongText::Instance();
  EXPECT_EQ(dialog.windowTitle(), "Long Text Display");
  // The line break, quotes, tab and length of over 6000 characters would reveal any trimming,
  // escaping or cutting on the way to the clipboard.
  const QString text = QString("line one\nline two \"quoted\"\t") + QString(6000, QChar('x'));
  dialog.Text1->setPlainText(text);
  dialog.show();
  testing::SaveScreenshot(dialog, "DlgLongText");
  dialog.CopyCmd->click();
  EXPECT_EQ(QApplication::clipboard()->text(), text);
  dialog.OKButton->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_TRUE(TheProgram().LoadedForms.Exists("DlgLongText"));
  DlgLongText::Unload();
  EXPECT_FALSE(TheProgram().LoadedForms.Exists("DlgLongText"));
}

}  // namespace
}  // namespace ferrydesk
