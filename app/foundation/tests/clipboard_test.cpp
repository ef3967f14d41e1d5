// Copy, cut and paste on a window's active control, and the list routines.

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>

#include "ado/recordset.h"
#include "ferrydesk/foundation/clipboard.h"
#include "ferrydesk/foundation/data_grid.h"
#include "ferrydesk/foundation/program.h"
#include "ferrydesk/foundation/rendering.h"
#include "ferrydesk/testsupport/program_fixture.h"

namespace ferrydesk {
namespace {

using testing::ErrorNumberOf;
using testing::ProgramFixture;

// Checks what the clipboard, text boxes and list controls hold after the copy, cut, paste and list
// routines have run. In the clipboard tests the focused child of a shared window decides what a
// call works on: a bound grid is copied as its recordset, in the format named by ClipboardFormat,
// and a combo box as its current text. The list tests run the same routines on list and combo
// boxes, and find refusals in the boxes that the scripted desktop records.
QString ClipboardText() { return QApplication::clipboard()->text(); }

class Copies : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    // The text '<&>' shows whether a format escapes markup, and the NULL name gives the copy an
    // empty value to cope with.
    AddLiteAlias({"create table r (id integer, name text, note text)",
                  "insert into r values (1, 'a', '<&>'), (2, NULL, 'x'), (3, 'c', 'y')"});
    grid = new DataGrid(&window);
    button = new QPushButton("Go", &window);
    edit = new QLineEdit("hello world", &window);
    combo = new QComboBox(&window);
    combo->addItems({"one", "two"});
    window.show();
    // A known text makes a clipboard that was emptied differ from one that was not touched.
    QApplication::clipboard()->setText("before");
  }
  // Uses the window's own record of its focused child, which does not depend on the window being
  // active on the desktop. A failed assertion ends this helper but not the test that called it.
  void Focus(QWidget* control) {
    control->setFocus();
    ASSERT_EQ(window.focusWidget(), control);
  }
  // Files the copy may have left: the program folder, the current folder
  // and the temporary folders.
  static std::vector<std::string> LeftOver(const std::string& programFolder) {
    std::vector<std::string> found;
    for (const std::string& dir :
         {programFolder, std::filesystem::current_path().string(), QDir::tempPath().toStdString()}) {
      std::error_code ec;
      // The error code overloads keep a folder that vanishes or fails during the walk from
      // throwing; the loop then goes on to the next starting folder.
      for (auto it = std::filesystem::recursive_directory_iterator(
               dir, std::filesystem::directory_options::skip_permission_denied, ec);
           !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // Depth counts from 0 for entries directly in dir. A file dir/x/y/f has depth 2 and is
        // still looked at, but nothing deeper is, which keeps the walk through the temporary
        // folder short.
        if (it.depth() > 1) it.disable_recursion_pending();
        // A search from position 0 backwards can match only at the start, so this tests for a
        // prefix.
        if (it->path().filename().string().rfind("ClipbrdRst", 0) == 0) found.push_back(it->path().string());
      }
    }
    return found;
  }

  // The window is the Qt parent of the controls below and deletes them, so the raw pointers own
  // nothing.
  QWidget window;
  DataGrid* grid = nullptr;
  QPushButton* button = nullptr;
  QLineEdit* edit = nullptr;
  QComboBox* combo = nullptr;
};

TEST_F(Copies, NothingToCopyEmptiesTheClipboard) {
  Focus(button);
  CopyActiveControl(&window);
  EXPECT_EQ(ClipboardText(), "");
  // Filled again because the first copy emptied it; otherwise a copy from the unbound grid could
  // do nothing and still pass.
  QApplication::clipboard()->setText("before");
  Focus(grid);
  CopyActiveControl(&window);
  EXPECT_EQ(ClipboardText(), "");
  EXPECT_TRUE(desktop->boxes.empty());
}

TEST_F(Copies, AResultGridInEachFormat) {
  fdk::RecordsetPtr rows = TheProgram().Man().SQLRead("lite: select * from r order by id");
  BindGridToRecordset(grid, rows);
  rows->MoveLast();  // the copy reads a clone from its first row
  Focus(grid);

  TheProgram().ClipboardFormat = "FixedText";
  CopyActiveControl(&window);
  // The clone has a position of its own, so building the expected text does not move rows.
  fdk::RecordsetPtr again = rows->Clone();
  EXPECT_EQ(ClipboardText().toStdString(), RecordsetToText(*again));
  EXPECT_TRUE(ClipboardText().contains("<&>"));

  TheProgram().ClipboardFormat = "Text";
  CopyActiveControl(&window);
  const QString text = ClipboardText();
  EXPECT_TRUE(text.contains("<&>")) << text.toStdString();
  EXPECT_TRUE(text.contains("c")) << text.toStdString();

  TheProgram().ClipboardFormat = "HTML";
  CopyActiveControl(&window);
  const QMimeData* data = QApplication::clipboard()->mimeData();
  ASSERT_TRUE(data);
  EXPECT_TRUE(data->hasHtml());
  // One copy puts the value on the clipboard twice: escaped in the HTML part, and raw and without
  // table tags in the plain part, for programs that paste text only.
  EXPECT_TRUE(data->html().contains("&lt;&amp;&gt;")) << data->html().toStdString();
  EXPECT_TRUE(data->text().contains("<&>")) << data->text().toStdString();
  EXPECT_FALSE(data->text().contains("<td")) << data->text().toStdString();

  // An unknown format name empties the clipboard, so the HTML of the step before does not stay
  // there as if it were the new copy.
  TheProgram().ClipboardFormat = "Other";
  CopyActiveControl(&window);
  EXPECT_EQ(ClipboardText(), "");

  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(desktop->boxes.empty()) << desktop->boxes.front().prompt;
  EXPECT_EQ(LeftOver(folder()), std::vector<std::string>{});
  EXPECT_FALSE(rows->Eof());  // the bound recordset did not move
}

TEST_F(Copies, CutAndPasteWorkOnTextBoxesOnly) {
  Focus(edit);
  edit->setCursorPosition(0);
  CutActiveControl(&window);  // nothing selected
  EXPECT_EQ(ClipboardText(), "");
  EXPECT_EQ(edit->text(), "hello world");

  // Six characters take the blank along: "hello " goes to the clipboard and "world" stays. Pasting
  // at position 5, the end, then gives "worldhello ".
  edit->setSelection(0, 6);
  CutActiveControl(&window);
  EXPECT_EQ(ClipboardText(), "hello ");
  EXPECT_EQ(edit->text(), "world");
  edit->setCursorPosition(5);
  PasteToActiveControl(&window);
  EXPECT_EQ(edit->text(), "worldhello ");

  // The clipboard still holds "hello ", so a paste that reached the combo box would show as a
  // changed entry or count.
  Focus(combo);
  PasteToActiveControl(&window);
  CutActiveControl(&window);
  EXPECT_EQ(combo->count(), 2);
  EXPECT_EQ(combo->currentText(), "one");
  // Copy does serve a combo box, unlike cut and paste, and takes the current entry.
  CopyActiveControl(&window);
  EXPECT_EQ(ClipboardText(), "one");
}

TEST(TextFiles, ReadTextFileReadsTheWholeFile) {
  fdtest::ScratchDir dir;
  const std::string path = (dir.path() / "long.txt").string();
  std::string text(40000, 'x');
  // Three bytes replace three, so the length stays 40000. The two-byte character lies at offsets
  // 32766 and 32767 and the z at 32768; converting the pieces one by one would break the
  // character.
  text.replace(32766, 3, "\xc3\xa9z");  // a character across the first piece's end
  std::ofstream(path, std::ios::binary) << text;
  EXPECT_EQ(ReadTextFile(path), text);
  // The temporary stream creates the file and closes it at the end of the statement, which leaves
  // it with no bytes.
  std::ofstream((dir.path() / "empty.txt").string());
  EXPECT_EQ(ReadTextFile((dir.path() / "empty.txt").string()), "");
  // A missing file raises an error, so a caller can tell it from an empty one, which gives "".
  EXPECT_EQ(ErrorNumberOf([&] { ReadTextFile((dir.path() / "missing.txt").string()); }), 53);
}

class Lists : public ProgramFixture {};

TEST_F(Lists, SelectListEntryOnListAndComboBoxes) {
  struct Case {
    vb::Variant selector;
    bool selected;
    int row;  // afterwards; the start is row 0
  };
  // Numbers are row indexes: 1.6 is rounded to 2, while 3 and -1 lie outside the three entries and
  // clear the selection. Strings are compared with the entry text by exact case, so "two" misses
  // "Two". A miss or Null leaves row 0 selected, and "4" is a text that matches nothing, not a row
  // number.
  const Case cases[] = {
      {vb::Variant(int32_t{2}), true, 2}, {vb::Variant(int32_t{3}), false, -1}, {vb::Variant(int32_t{-1}), false, -1},
      {vb::Variant(1.6), true, 2},        {vb::Variant("two"), false, 0},       {vb::Variant("Two"), true, 1},
      {vb::Variant::Null(), false, 0},    {vb::Variant("4"), false, 0},
  };
  for (const Case& c : cases) {
    QListWidget list;
    QComboBox combo;
    // The casts give both pointers one type, which the braced list needs.
    for (QWidget* control : {static_cast<QWidget*>(&list), static_cast<QWidget*>(&combo)}) {
      AddItemsToControl(control, {"one", "Two", "three"});
      list.setCurrentRow(0);
      combo.setCurrentIndex(0);
      EXPECT_EQ(SelectListEntry(control, c.selector), c.selected) << vb::CStr(c.selector);
      EXPECT_EQ(control == &list ? list.currentRow() : combo.currentIndex(), c.row) << vb::CStr(c.selector);
    }
  }
  EXPECT_TRUE(desktop->boxes.empty());
}

TEST_F(Lists, AddAndRemoveEntries) {
  QListWidget list;
  AddItemsToControl(&list, {"a", "b"});
  list.setCurrentRow(1);
  AddNewItemToControl(&list, "c");
  // The second "c" is dropped as a duplicate, while "A" differs from "a" and is added. The list is
  // then a, b, c, A; removing "zz" changes nothing and removing "a" leaves b, c, A.
  AddNewItemToControl(&list, "c");
  AddNewItemToControl(&list, "A");
  RemoveItemFromControl(&list, "zz");
  RemoveItemFromControl(&list, "a");
  ASSERT_EQ(list.count(), 3);
  EXPECT_EQ(list.item(0)->text(), "b");
  EXPECT_EQ(list.item(1)->text(), "c");
  EXPECT_EQ(list.item(2)->text(), "A");
  EXPECT_TRUE(desktop->boxes.empty());
}

TEST_F(Lists, WrongKindsShowTheirMessage) {
  QLineEdit edit;
  AddItemsToControl(&edit, {"a"});
  AddNewItemToControl(&edit, "a");
  RemoveItemFromControl(&edit, "a");
  // A wrong control raises no error: each of the three calls shows one box that names its routine,
  // and the edit box stays empty.
  EXPECT_EQ(desktop->Prompts(), (std::vector<std::string>{
                                    "In AddItemsToControl, first argument must be Combobox or ListBox.",
                                    "In AddNewItemToControl, first argument must be Combobox or ListBox.",
                                    "In RemoveItemFromControl, first argument must be Combobox or ListBox.",
                                }));
  EXPECT_EQ(edit.text(), "");
}

TEST_F(Lists, ListViews) {
  QTreeWidget view;
  // AddListViewColumns hands the total column width back through this argument; the negative start
  // value shows that it was written.
  float width = -1;
  AddListViewColumns(&view, {"Name", "Type"}, width);
  EXPECT_EQ(view.columnCount(), 2);
  EXPECT_EQ(view.headerItem()->text(1), "Type");
  EXPECT_FLOAT_EQ(width, static_cast<float>(view.header()->sectionSize(0) + view.header()->sectionSize(1)));
  EXPECT_EQ(SelectedListViewText(&view), "");

  AddListViewItem(&view, {vb::Variant("solo")});
  AddListViewItem(&view, {vb::Variant(int32_t{7}), vb::Variant("int"), vb::Variant::Null()});
  ASSERT_EQ(view.topLevelItemCount(), 2);
  EXPECT_EQ(view.topLevelItem(0)->columnCount(), 1);
  EXPECT_EQ(ListViewItemKey(&view, 0), "solo");
  EXPECT_EQ(ListViewItemKey(&view, 1), "7");
  EXPECT_EQ(view.topLevelItem(1)->text(1), "int");
  EXPECT_EQ(view.topLevelItem(1)->text(2), "");
  // The text of the first column is the item's key and must be unique. The string "7" collides
  // with the number 7 added above, and the refused item must not remain in the view.
  EXPECT_EQ(ErrorNumberOf([&] { AddListViewItem(&view, {vb::Variant("7")}); }), 35602);
  EXPECT_EQ(view.topLevelItemCount(), 2);

  EXPECT_EQ(SelectedListViewText(&view), "");
  view.topLevelItem(1)->setSelected(true);
  EXPECT_EQ(SelectedListViewText(&view), "7");
}

TEST_F(Lists, ClickControlClicksAfterTheHandler) {
  QWidget window;
  auto* button = new QPushButton("Run", &window);
  int clicks = 0;
  QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
  window.show();
  // The click is queued, not performed: the count stays 0 until the event loop runs, so the
  // handler that asks for the click finishes first.
  ClickControl(button);
  EXPECT_EQ(clicks, 0);
  QApplication::processEvents();
  EXPECT_EQ(clicks, 1);

  // A control that is no button receives a press and a release at (0, 0).
  struct Counter : QObject {
    std::vector<std::pair<QEvent::Type, QPointF>> seen;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)
        seen.emplace_back(event->type(), static_cast<QMouseEvent*>(event)->position());
      // Passing the event on lets the list handle it as usual; the filter only records.
      return false;
    }
  } counter;
  // A child added after show() stays hidden, yet the two mouse events still reach it, as they go
  // straight to the control.
  auto* list = new QListWidget(&window);
  list->installEventFilter(&counter);
  ClickControl(list);
  EXPECT_TRUE(counter.seen.empty());
  QApplication::processEvents();
  ASSERT_EQ(counter.seen.size(), 2u);
  EXPECT_EQ(counter.seen[0].first, QEvent::MouseButtonPress);
  EXPECT_EQ(counter.seen[1].first, QEvent::MouseButtonRelease);
  EXPECT_EQ(counter.seen[0].second, QPointF(0, 0));
}

}  // namespace
}  // namespace ferrydesk
