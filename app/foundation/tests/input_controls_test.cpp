// Routines over a window's controls, on real widgets.

#include <gtest/gtest.h>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QWidget>

#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/foundation/input_controls.h"
#include "ferrydesk/testsupport/scripted_desktop.h"

namespace ferrydesk {
namespace {

struct Form {
  QWidget window;
  QLineEdit* line = new QLineEdit("name", &window);
  QPlainTextEdit* plain = new QPlainTextEdit("notes", &window);
  QComboBox* combo = new QComboBox(&window);
  QComboBox* editable = new QComboBox(&window);
  QListWidget* list = new QListWidget(&window);
  Form() {
    combo->addItems({"a", "b"});
    combo->setCurrentIndex(1);
    editable->setEditable(true);
    editable->addItems({"x", "y"});
    editable->setEditText("typed");
    list->addItems({"1", "2"});
    list->setCurrentRow(1);
  }
};

TEST(Controls, ClearTextControlsKeepsTheEntries) {
  Form form;
  ClearTextControls(&form.window);
  EXPECT_EQ(form.line->text(), "");
  EXPECT_EQ(form.plain->toPlainText(), "");
  EXPECT_EQ(form.combo->currentText(), "");
  EXPECT_EQ(form.combo->count(), 2);
  EXPECT_EQ(form.editable->currentText(), "");
  EXPECT_EQ(form.editable->count(), 2);
  EXPECT_EQ(form.list->currentRow(), -1);
  EXPECT_EQ(form.list->count(), 2);
}

TEST(Controls, ClearFormControlsRemovesTheEntries) {
  Form form;
  ClearFormControls(&form.window);
  EXPECT_EQ(form.line->text(), "");
  EXPECT_EQ(form.combo->count(), 0);
  EXPECT_EQ(form.editable->count(), 0);
  EXPECT_EQ(form.editable->currentText(), "");
  EXPECT_EQ(form.list->count(), 0);
}

TEST(Controls, TextBoxChecks) {
  auto desktop = std::make_shared<testing::ScriptedDesktop>();
  SetDesktop(desktop);
  QLineEdit box("   ");
  EXPECT_TRUE(TextBoxIsEmpty(&box));
  EXPECT_TRUE(RequireText(&box, "Enter a name"));
  box.setText(" x ");
  EXPECT_FALSE(TextBoxIsEmpty(&box));
  EXPECT_FALSE(RequireText(&box, "Enter a name"));
  QLineEdit tab("\t");
  EXPECT_FALSE(TextBoxIsEmpty(&tab));  // spaces only count as blank
  ASSERT_EQ(desktop->boxes.size(), 1u);
  EXPECT_EQ(desktop->boxes[0].prompt, "Enter a name");
  EXPECT_EQ(desktop->boxes[0].style, vbOKOnly);
  EXPECT_EQ(desktop->boxes[0].title, "");
  SetDesktop(nullptr);
}

TEST(Controls, TypeIntoControlInsertsAtTheCaretLiterally) {
  QWidget window;
  auto* line = new QLineEdit("ab", &window);
  auto* plain = new QPlainTextEdit("12", &window);
  window.show();
  line->setCursorPosition(1);
  std::string text = "f(x) {+}^%~";
  TypeIntoControl(text, line);
  EXPECT_EQ(line->text().toStdString(), "af(x) {+}^%~b");
  EXPECT_EQ(text, "f(x) {+}^%~");
  EXPECT_EQ(window.focusWidget(), line);
  QTextCursor cursor = plain->textCursor();
  cursor.setPosition(2);
  plain->setTextCursor(cursor);
  TypeIntoControl("é(", plain);
  EXPECT_EQ(plain->toPlainText().toStdString(), "12é(");
}

}  // namespace
}  // namespace ferrydesk
