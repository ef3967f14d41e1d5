// The HTML copy: a saved result page to the clipboard as HTML and text.

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include "ferrydesk/foundation/html_clipboard.h"
#include "ferrydesk/foundation/program.h"
#include "ferrydesk/testsupport/program_fixture.h"

namespace ferrydesk {
namespace {

using namespace iebrowser;

class HtmlCopy : public testing::ProgramFixture {
 protected:
  void TearDown() override {
    CloseHtmlBrowser();
    ProgramFixture::TearDown();
  }
};

TEST_F(HtmlCopy, OnlyHtmlNamesAreCopied) {
  const std::string text = folder() + "result.txt";
  std::ofstream(text) << "<b>x</b>";
  CloseHtmlBrowser();
  QApplication::clipboard()->setText("before");
  HtmlFileToClipboard(text);
  EXPECT_EQ(QApplication::clipboard()->text(), "before");
  EXPECT_FALSE(HtmlBrowserIsOpen());
  EXPECT_TRUE(desktop->boxes.empty());
}

TEST_F(HtmlCopy, APageTheLibrarySaved) {
  AddItemsAlias();
  fdk::RecordsetPtr rows = TheProgram().Man().SQLRead("lite: select name, price from items order by id");
  const std::string page = folder() + "page.Htm";
  ASSERT_TRUE(TheProgram().Man().SaveRecordsetToFile(rows, page, {}));
  HtmlFileToClipboard(page);
  EXPECT_TRUE(HtmlBrowserIsOpen());
  const QMimeData* data = QApplication::clipboard()->mimeData();
  ASSERT_TRUE(data);
  EXPECT_TRUE(data->hasHtml());
  EXPECT_TRUE(data->html().contains("plum"));
  EXPECT_TRUE(data->text().contains("plum"));
  EXPECT_TRUE(data->text().contains("12.25"));
  EXPECT_FALSE(data->text().contains("<"));
  // A second copy uses the same renderer until it is closed.
  HtmlFileToClipboard(page);
  EXPECT_TRUE(HtmlBrowserIsOpen());
  CloseHtmlBrowser();
  EXPECT_FALSE(HtmlBrowserIsOpen());
  OpenHtmlBrowser();
  EXPECT_TRUE(HtmlBrowserIsOpen());
  EXPECT_TRUE(desktop->boxes.empty());
}

TEST_F(HtmlCopy, AnUnreadablePageShowsOneBox) {
  HtmlFileToClipboard(folder() + "missing.html");
  ASSERT_EQ(desktop->boxes.size(), 1u);
  EXPECT_NE(desktop->boxes[0].prompt.find("missing.html"), std::string::npos);
  EXPECT_EQ(desktop->boxes[0].style, vbOKOnly);
}

}  // namespace
}  // namespace ferrydesk
