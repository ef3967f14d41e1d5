/*
 * Drives the expression editor with real mouse events and checks the text it builds, what it puts
 * on the clipboard and which dialog it serves. There is one shared editor, and SetForm binds it to
 * a caller, which decides whether the rule functions are offered. Choosing an alias loads its
 * tables and choosing a table loads its columns; Init drops both. The editor is deleted after each
 * test, so no binding or loaded list reaches the next one.
 */
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "ferrydesk/jobs/dlg_expr_editor.h"
#include "ferrydesk/jobs/dlg_validation.h"
#include "ferrydesk/testsupport/modal.h"
#include "ferrydesk/testsupport/screenshot.h"
#include "job_dialogs_fixture.h"

namespace ferrydesk {
namespace {

// A dialog that shows the editor and takes no rule functions, as a result
// filter does.
class FilterLike : public QDialog, public ExprEditorCaller {
 public:
  FilterLike() : box(new QCheckBox("Use Expression Editor", this)) {
    box->setObjectName("ExprEditorOn");
    (new QVBoxLayout(this))->addWidget(box);
  }
  QWidget* ExprEditorWindow() override { return this; }
  QCheckBox* ExprEditorOnBox() override { return box; }
  // Owned by the dialog through Qt's parent link, so nothing here deletes it.
  QCheckBox* box;
};

std::vector<std::string> Texts(const QListWidget* list) {
  std::vector<std::string> texts;
  for (int i = 0; i < list->count(); ++i) texts.push_back(list->item(i)->text().toStdString());
  return texts;
}

// The combo box signals a change only when the index really changes, so choosing the current entry
// again triggers nothing. A failed assertion leaves only this helper, and the calling test goes
// on.
void Choose(QComboBox* combo, const std::string& text) {
  const int index = combo->findText(QString::fromStdString(text));
  ASSERT_GE(index, 0) << text;
  combo->setCurrentIndex(index);
}

void DoubleClick(QListWidget* list, const std::string& text) {
  const QList<QListWidgetItem*> found = list->findItems(QString::fromStdString(text), Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1) << text;
  // The click position comes from the item's visible rectangle, so the item has to be scrolled
  // into view first.
  list->scrollToItem(found[0]);
  const QPoint at = list->visualItemRect(found[0]).center();
  // Qt's item view accepts a double click only on the item that was pressed last, so a single
  // click goes first. Both go to the viewport, the child widget that receives the list's mouse
  // events.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

std::string Clipboard() { return QGuiApplication::clipboard()->text().toStdString(); }

// Gives every test two aliases that both have a table named orders, with different columns, so
// that columns kept from the wrong alias would show.
class ExprEditor : public testing::JobDialogsFixture {
 protected:
  void SetUp() override {
    JobDialogsFixture::SetUp();
    AddShopAlias();
    AddLiteAlias({"create table orders (code text, placed text)"}, "lite2");
  }
  void TearDown() override {
    // Runs after the test's own dialogs are destroyed, one of which may have been the editor's
    // parent, so the editor is looked up again here and not kept as a pointer. It has to go before
    // the base class takes the program down.
    delete dlgExprEditor::Existing();
    JobDialogsFixture::TearDown();
  }
  static std::string Expression(dlgExprEditor& e) { return e.ResultTxt->toPlainText().toStdString(); }
  // The expression with the caret at `caret`, or [from, to) selected.
  static void SetExpression(dlgExprEditor& e, const std::string& text, int from, int to = -1) {
    e.ResultTxt->setPlainText(QString::fromStdString(text));
    // textCursor() answers a copy, so the moved cursor must be set back. The first position places
    // both anchor and caret, and the second moves only the caret, which selects the text between
    // them.
    QTextCursor cursor = e.ResultTxt->textCursor();
    cursor.setPosition(from);
    if (to >= 0) cursor.setPosition(to, QTextCursor::KeepAnchor);
    e.ResultTxt->setTextCursor(cursor);
  }
};

TEST_F(ExprEditor, RuleFunctionsOnlyForTheValidationDialog) {
  DlgValidation validation;
  FilterLike filter;
  validation.show();
  // Checking the box is enough to show the editor, bind it to this dialog and make the dialog its
  // parent.
  validation.ExprEditorOn->setChecked(true);
  dlgExprEditor& editor = dlgExprEditor::Instance();
  EXPECT_TRUE(editor.isVisible());
  EXPECT_EQ(editor.parentWidget(), &validation);
  EXPECT_EQ(editor.windowTitle(), "Expression Editor");
  EXPECT_EQ(Texts(editor.OpLst).size(), 18u);
  std::vector<std::string> functions = Texts(editor.FunLst);
  // The 25 common functions come first and the two rule functions are appended after them, so
  // Weekday stays the last common entry.
  ASSERT_EQ(functions.size(), 27u);
  EXPECT_EQ(functions[24], "Weekday");
  EXPECT_EQ(functions[25], "Inside()");
  EXPECT_EQ(functions[26], "Unique()");
  testing::SaveScreenshot(editor, "dlgExprEditor");

  // Binding to a caller that takes no rule functions removes the two again, leaving 25.
  editor.SetForm(&filter);
  EXPECT_EQ(Texts(editor.FunLst).size(), 25u);
  EXPECT_EQ(Texts(editor.FunLst).back(), "Weekday");
  validation.ExprEditorOn->setChecked(false);
  EXPECT_TRUE(editor.isVisible()) << "the editor serves the filter now";
  // Checking the box again takes the editor back from the filter. The repeated toggles would show
  // 29 entries or more if each binding appended the two rule functions without removing the
  // earlier pair.
  validation.ExprEditorOn->setChecked(true);
  validation.ExprEditorOn->setChecked(false);
  validation.ExprEditorOn->setChecked(true);
  EXPECT_EQ(Texts(editor.FunLst).size(), 27u) << "added once";

  // Exit unchecks the bound caller's box and hides the editor.
  QTest::mouseClick(editor.ExitCmd, Qt::LeftButton);
  EXPECT_FALSE(validation.ExprEditorOn->isChecked());
  EXPECT_FALSE(editor.isVisible());
  // Exit also ends the binding, so the editor keeps no pointer to a dialog that may be destroyed
  // before it.
  EXPECT_EQ(editor.Caller(), nullptr);
}

TEST_F(ExprEditor, InsertionsAndTheClipboard) {
  dlgExprEditor& editor = dlgExprEditor::Instance();
  editor.Init();
  DlgValidation validation;
  editor.SetForm(&validation);
  editor.show();
  Choose(editor.DBAliasCmb, "lite");
  Choose(editor.TableCmb, "orders");
  EXPECT_EQ(Texts(editor.ColumnLst), (std::vector<std::string>{"id", "name", "amount"}));

  // Position 2 lies between the two blanks. The column name goes in exactly there and the editor
  // adds no blanks of its own.
  SetExpression(editor, "x  y", 2);
  DoubleClick(editor.ColumnLst, "name");
  EXPECT_EQ(Expression(editor), "x name y");
  // The range from 2 to 5 is the word OLD, which the inserted operator replaces. The clipboard is
  // preset so that its change to "+" can be seen.
  SetExpression(editor, "a OLD b", 2, 5);
  QGuiApplication::clipboard()->setText("before");
  DoubleClick(editor.OpLst, "+");
  EXPECT_EQ(Expression(editor), "a + b");
  EXPECT_EQ(Clipboard(), "+") << "the operator went through the clipboard";
  // The caret was left behind the "+", so the function lands at position 3, directly after it.
  DoubleClick(editor.FunLst, "Unique()");
  EXPECT_EQ(Expression(editor), "a +Unique() b");

  SetExpression(editor, "", 0);
  // The two buttons together must give a usable qualified name, with the alias in brackets and a
  // dot before the table, and the second insertion must continue where the first ended.
  QTest::mouseClick(editor.copyDbAliasCmd, Qt::LeftButton);
  QTest::mouseClick(editor.CopyTableCmd, Qt::LeftButton);
  EXPECT_EQ(Expression(editor), "[lite].orders");

  // Cut with nothing selected copies the whole text and removes nothing.
  SetExpression(editor, "id > 1 AND name <> 'x'", 3);
  QTest::mouseClick(editor.cutCmd, Qt::LeftButton);
  EXPECT_EQ(Clipboard(), "id > 1 AND name <> 'x'");
  EXPECT_EQ(Expression(editor), "id > 1 AND name <> 'x'");
  // The text has 22 characters, so this selects everything after "id > 1". The cut still copies
  // the whole text to the clipboard but removes only the selection.
  SetExpression(editor, "id > 1 AND name <> 'x'", 6, 22);
  QTest::mouseClick(editor.cutCmd, Qt::LeftButton);
  EXPECT_EQ(Clipboard(), "id > 1 AND name <> 'x'");
  EXPECT_EQ(Expression(editor), "id > 1");
  QGuiApplication::clipboard()->setText(" OR id = 3");
  // After the cut the caret is at the end of "id > 1", so the pasted text is appended there.
  QTest::mouseClick(editor.pasteCmd, Qt::LeftButton);
  EXPECT_EQ(Expression(editor), "id > 1 OR id = 3");
  QTest::mouseClick(editor.CopyCmd, Qt::LeftButton);
  EXPECT_EQ(Clipboard(), "id > 1 OR id = 3");
  QTest::mouseClick(editor.clearCmd, Qt::LeftButton);
  EXPECT_EQ(Expression(editor), "");
}

TEST_F(ExprEditor, TablesAndColumnsFollowTheAlias) {
  dlgExprEditor& editor = dlgExprEditor::Instance();
  editor.Init();
  editor.show();
  Choose(editor.DBAliasCmb, "lite");
  Choose(editor.TableCmb, "orders");
  EXPECT_EQ(editor.LoadedAlias(), "lite");
  EXPECT_EQ(editor.LoadedTable(), "orders");

  // The same alias chosen again keeps its lists.
  editor.DBAliasCmb->setCurrentIndex(-1);
  // Leaving for index -1 and returning makes the combo box signal the same alias again. Since that
  // alias is still the loaded one, its table choice and three columns must survive.
  Choose(editor.DBAliasCmb, "lite");
  EXPECT_EQ(editor.TableCmb->currentText(), "orders");
  EXPECT_EQ(editor.ColumnLst->count(), 3);

  // Table orders of another alias: that alias's columns.
  Choose(editor.DBAliasCmb, "lite2");
  // A new alias has to clear the loaded table's name too. Otherwise choosing orders next would
  // look like the table already loaded and keep the columns of lite.
  EXPECT_EQ(editor.LoadedTable(), "");
  EXPECT_EQ(editor.ColumnLst->count(), 0);
  Choose(editor.TableCmb, "orders");
  EXPECT_EQ(Texts(editor.ColumnLst), (std::vector<std::string>{"code", "placed"}));

  // Init forgets what was loaded.
  editor.Init();
  EXPECT_EQ(editor.LoadedAlias(), "");
  EXPECT_EQ(editor.LoadedTable(), "");
  EXPECT_GE(editor.DBAliasCmb->findText("lite2"), 0);
  EXPECT_TRUE(desktop->Prompts().empty());
}

TEST_F(ExprEditor, ShownModalForAFilterAndEndedByExit) {
  FilterLike filter;
  filter.show();
  filter.box->setChecked(true);
  dlgExprEditor& editor = dlgExprEditor::Instance();
  editor.Init();
  editor.SetForm(&filter);
  bool modal = false;
  // The hook has to be in place before ExecFor, which returns only when the dialog closes; the
  // click on Exit inside the hook is what ends it.
  testing::OnNextModal([&](QWidget* shown) {
    modal = shown == &editor;
    QTest::mouseClick(editor.ExitCmd, Qt::LeftButton);
  });
  dlgExprEditor::ExecFor(&filter);
  EXPECT_TRUE(modal);
  EXPECT_EQ(editor.parentWidget(), &filter);
  EXPECT_FALSE(filter.box->isChecked());
  EXPECT_FALSE(editor.isVisible());
}

TEST_F(ExprEditor, HelpTexts) {
  dlgExprEditor& editor = dlgExprEditor::Instance();
  DlgValidation validation;
  editor.SetForm(&validation);
  for (const char* entry : {"Now()", "Unique()", "Inside()", "Weekday"}) {
    // value(0) answers a null item when the entry is not in the list, where indexing an empty list
    // would be undefined.
    editor.FunLst->setCurrentItem(editor.FunLst->findItems(entry, Qt::MatchExactly).value(0));
    QTest::mouseClick(editor.cmdFunHelp, Qt::LeftButton);
  }
  // Four entries are asked for but only two prompts appear, in click order: Now() and Weekday
  // bring up no help text.
  EXPECT_EQ(desktop->Prompts(),
            (std::vector<std::string>{
                "Usage: Boolean Unique(field1 as string, ..., fieldN as string)\r\n"
                "Purpose: Check the uniqueness of value combination of listed fields\r\n"
                "Example: Unique(FirstName, LastName, PhoneNumber)",
                "Usage: Boolean Inside(field1 as string, ..., fieldN as string, Query as string)\r\n"
                "Notes: The last parameter is a SQL query, the other paramter are field names\r\n"
                "Purpose: Check that the value of listed fields are inside the domain formed by the query result.\r\n"
                "Example: Inside(AreaCode, \"select AreaCode from [post].AllAreaCode\")"}));
}

}  // namespace
}  // namespace ferrydesk
