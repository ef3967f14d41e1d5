// The result filter dialog with the shared expression editor, and the
// create-table dialog with the shared table and column picker, on a real
// SQLite alias.

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextCursor>

#include "ado/recordset.h"
#include "ferrydesk/foundation/data_grid.h"
#include "ferrydesk/foundation/rendering.h"
#include "ferrydesk/jobs/dlg_col_edit2.h"
#include "ferrydesk/jobs/dlg_expr_editor.h"
#include "ferrydesk/jobs/dlg_validation.h"
#include "ferrydesk/querywindow/dlg_filter.h"
#include "ferrydesk/querywindow/dlg_new_table.h"
#include "ferrydesk/testsupport/modal.h"
#include "ferrydesk/testsupport/program_fixture.h"
#include "ferrydesk/testsupport/screenshot.h"
#include "result_grid.h"
#include "shown_rows.h"
#include "vb/variant.h"

namespace ferrydesk {
namespace {

using testing::OnNextModal;
using Texts = std::vector<std::string>;

Texts Entries(const QListWidget* list) {
  Texts texts;
  for (int i = 0; i < list->count(); ++i) texts.push_back(list->item(i)->text().toStdString());
  return texts;
}

void Choose(QComboBox* combo, const std::string& text) {
  const int index = combo->findText(QString::fromStdString(text));
  ASSERT_GE(index, 0) << text;
  combo->setCurrentIndex(index);
}

// A click on the entry (with the control key when `add` is set), and a
// double-click when `twice` is set, as a person would.
void ClickEntry(QListWidget* list, const std::string& text, bool add = false, bool twice = false) {
  const QList<QListWidgetItem*> found = list->findItems(QString::fromStdString(text), Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1) << text;
  list->scrollToItem(found[0]);
  const QPoint at = list->visualItemRect(found[0]).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, add ? Qt::ControlModifier : Qt::NoModifier, at);
  if (twice) QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

void PutCaret(QPlainTextEdit* box, int from, int to = -1) {
  QTextCursor cursor = box->textCursor();
  cursor.setPosition(from);
  if (to >= 0) cursor.setPosition(to, QTextCursor::KeepAnchor);
  box->setTextCursor(cursor);
}

class WiredTools : public testing::ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    AddLiteAlias({"create table wt_staff (id integer primary key, name text, city text)",
                  "insert into wt_staff values (1, 'anna', 'Oslo'), (2, 'bert', 'Rome'), (3, 'cleo', 'Oslo')"});
  }
  void TearDown() override {
    DlgFilter::Unload();
    DlgNewTable::Unload();
    delete dlgExprEditor::Existing();
    delete DlgColEdit2::Existing();
    ProgramFixture::TearDown();
  }
};

class FilterWithEditor : public WiredTools, protected testing::ResultGrid {
 protected:
  void SetUp() override {
    WiredTools::SetUp();
    ASSERT_NO_FATAL_FAILURE(Show("lite:select id, name, city from wt_staff"));
  }

  // Runs the filter over the grid; `inDialog` acts in the shown dialog.
  std::optional<int32_t> Filter(const std::function<void(DlgFilter&)>& inDialog) {
    OnNextModal([&](QWidget*) { inDialog(DlgFilter::Instance()); });
    return FilterGridResult(grid);
  }

  // Ticks the dialog's box; `inEditor` acts in the modal editor, which must
  // be left by then. False when the tick did not show the editor modal.
  static bool Tick(DlgFilter& dialog, const std::function<void(dlgExprEditor&)>& inEditor) {
    bool shown = false;
    OnNextModal([&](QWidget* modal) {
      dlgExprEditor* editor = dlgExprEditor::Existing();
      shown = editor && modal == editor && editor->parentWidget() == &dialog;
      if (editor) inEditor(*editor);
      if (editor && editor->isVisible()) {
        ADD_FAILURE() << "the editor was not left";
        editor->ExitCmd->click();
      }
    });
    dialog.ExprEditorOn->click();
    return shown;
  }
};

TEST_F(FilterWithEditor, AnExpressionBuiltInTheEditorFiltersTheResult) {
  bool shown = false;
  bool unticked = false;
  const std::optional<int32_t> count = Filter([&](DlgFilter& dialog) {
    EXPECT_TRUE(dialog.ExprEditorOn->isVisible());
    EXPECT_EQ(dialog.ExprEditorOn->text(), "Use Expression Editor");
    dialog.Text1->setText("id > 1 AND ");
    shown = Tick(dialog, [](dlgExprEditor& editor) {
      EXPECT_EQ(editor.FunLst->findItems("Inside()", Qt::MatchExactly).size(), 0);
      Choose(editor.DBAliasCmb, "lite");
      Choose(editor.TableCmb, "wt_staff");
      EXPECT_EQ(Entries(editor.ColumnLst), (Texts{"id", "name", "city"}));
      ClickEntry(editor.ColumnLst, "city", false, true);
      ClickEntry(editor.OpLst, "=", false, true);
      editor.ResultTxt->moveCursor(QTextCursor::End);
      editor.ResultTxt->insertPlainText("'Oslo'");
      EXPECT_EQ(editor.ResultTxt->toPlainText(), "city='Oslo'");
      testing::SaveScreenshot(editor, "dlgExprEditor_ForFilter");
      QTest::mouseClick(editor.CopyCmd, Qt::LeftButton);
      QTest::mouseClick(editor.ExitCmd, Qt::LeftButton);
    });
    unticked = !dialog.ExprEditorOn->isChecked();
    // The expression travels by the clipboard, pasted at the caret.
    dialog.Text1->end(false);
    dialog.Text1->paste();
    testing::SaveScreenshot(dialog, "DlgFilter_WithEditorBox");
    dialog.OKButton->click();
  });
  EXPECT_TRUE(shown) << "the editor was shown modal, owned by the dialog";
  EXPECT_TRUE(unticked) << "leaving the editor unticks the box";
  EXPECT_EQ(DlgFilter::Instance().Text1->text(), "id > 1 AND city='Oslo'");
  EXPECT_EQ(count, 1);
  EXPECT_EQ(testing::ShownColumn(grid, 1), (Texts{"cleo"}));
  EXPECT_FALSE(dlgExprEditor::Instance().isVisible());
  EXPECT_TRUE(desktop->boxes.empty());
}

// Each way of leaving the editor hides it, unticks the box and ends the
// modal showing.
TEST_F(FilterWithEditor, EveryWayOutOfTheEditorUnticksTheBox) {
  const struct {
    const char* way;
    std::function<void(DlgFilter&, dlgExprEditor&)> leave;
  } cases[] = {
      {"Exit", [](DlgFilter&, dlgExprEditor& e) { QTest::mouseClick(e.ExitCmd, Qt::LeftButton); }},
      {"the frame's close", [](DlgFilter&, dlgExprEditor& e) { e.close(); }},
      {"the box unticked", [](DlgFilter& d, dlgExprEditor&) { d.ExprEditorOn->setChecked(false); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.way);
    Filter([&](DlgFilter& dialog) {
      EXPECT_TRUE(Tick(dialog, [&](dlgExprEditor& editor) { c.leave(dialog, editor); }));
      EXPECT_FALSE(dialog.ExprEditorOn->isChecked());
      EXPECT_FALSE(dlgExprEditor::Instance().isVisible());
      EXPECT_EQ(QApplication::activeModalWidget(), &dialog) << "back in the filter dialog";
      dialog.CancelButton->click();
    });
  }
}

// Init runs once in the dialog's life: the editor keeps its loaded alias and
// table between tickings, and a validation dialog's rule functions are gone
// when the filter binds it again.
TEST_F(FilterWithEditor, InitOnceAndBoundAfreshEachTime) {
  // The editor with lite's table loaded; false when Init forgot it.
  const auto tickAndLoad = [&](bool* kept) {
    Filter([&](DlgFilter& dialog) {
      Tick(dialog, [&](dlgExprEditor& editor) {
        *kept = editor.LoadedAlias() == "lite" && editor.LoadedTable() == "wt_staff";
        EXPECT_EQ(editor.FunLst->findItems("Unique()", Qt::MatchExactly).size(), 0);
        EXPECT_EQ(editor.FunLst->findItems("Inside()", Qt::MatchExactly).size(), 0);
        Choose(editor.DBAliasCmb, "lite");
        Choose(editor.TableCmb, "wt_staff");
        editor.ResultTxt->setPlainText("kept");
        editor.ExitCmd->click();
      });
      dialog.CancelButton->click();
    });
  };
  bool kept = true;
  tickAndLoad(&kept);
  EXPECT_FALSE(kept) << "the first ticking runs Init";
  tickAndLoad(&kept);
  EXPECT_TRUE(kept) << "Init runs once in the dialog's life";

  // A validation dialog takes the rule functions; the filter drops them.
  {
    DlgValidation validation;
    validation.show();
    validation.ExprEditorOn->setChecked(true);
    EXPECT_EQ(dlgExprEditor::Instance().FunLst->findItems("Unique()", Qt::MatchExactly).size(), 1);
    validation.ExprEditorOn->setChecked(false);
  }
  tickAndLoad(&kept);

  // The dialog unloaded: the editor outlives it with its expression, and a
  // new dialog runs Init.
  DlgFilter::Unload();
  ASSERT_NE(dlgExprEditor::Existing(), nullptr);
  EXPECT_EQ(dlgExprEditor::Existing()->ResultTxt->toPlainText(), "kept");
  tickAndLoad(&kept);
  EXPECT_FALSE(kept) << "Init for the new dialog";
}

class NewTableWithPicker : public WiredTools {
 protected:
  // The dialog shown as the main window shows it, the box ticked, and the
  // staff table's columns listed in the picker.
  DlgColEdit2& OpenPicker() {
    ShowNewTableDialog();
    DlgNewTable& dialog = DlgNewTable::Instance();
    dialog.EditorOn->click();
    DlgColEdit2& picker = DlgColEdit2::Instance();
    Choose(picker.AliasNameCmb, "lite");
    Choose(picker.TableNameCmb, "wt_staff");
    return picker;
  }
};

TEST_F(NewTableWithPicker, TickingShowsThePickerBesideTheDialog) {
  DlgColEdit2& picker = OpenPicker();
  DlgNewTable& dialog = DlgNewTable::Instance();
  EXPECT_TRUE(dialog.EditorOn->isEnabled());
  EXPECT_TRUE(picker.isVisible());
  EXPECT_FALSE(picker.isModal()) << "the dialog stays usable";
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(picker.parentWidget(), &dialog);
  EXPECT_EQ(picker.Caller(), &dialog);
  EXPECT_TRUE(picker.Option1->isVisible());
  EXPECT_EQ(picker.Option1->text(), "Insert Table");
  EXPECT_EQ(picker.Option2->text(), "Insert Field");
  EXPECT_FALSE(picker.Option1->isChecked());
  EXPECT_TRUE(picker.Option2->isChecked());
  EXPECT_EQ(Entries(picker.LstRemoved), (Texts{"*id", "name", "city"}));
  testing::SaveScreenshot(picker, "DlgColEdit2_ForNewTable");
}

// Apply types the plain column list or the table reference at the query's
// caret, or over its selection; the picker keeps its lists.
TEST_F(NewTableWithPicker, ApplyTypesAtTheCaret) {
  DlgColEdit2& picker = OpenPicker();
  QTest::mouseClick(picker.sAddAll, Qt::LeftButton);
  ASSERT_EQ(Entries(picker.LstSelected), (Texts{"*id", "name", "city"}));
  const struct {
    QRadioButton* option;
    const char* before;
    int from;
    int to;
    const char* after;
  } cases[] = {
      {picker.Option2, "select  from t", 7, -1, "select id, name, city from t"},
      {picker.Option1, "select * from ", 14, -1, "select * from [lite].wt_staff"},
      {picker.Option2, "select x, y from t", 7, 11, "select id, name, city from t"},
      {picker.Option1, "", 0, -1, "[lite].wt_staff"},
  };
  DlgNewTable& dialog = DlgNewTable::Instance();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    dialog.txtQuery->setPlainText(c.before);
    PutCaret(dialog.txtQuery, c.from, c.to);
    c.option->click();
    QTest::mouseClick(picker.CmdApply, Qt::LeftButton);
    EXPECT_EQ(dialog.txtQuery->toPlainText().toStdString(), c.after);
  }
  EXPECT_EQ(Entries(picker.LstSelected), (Texts{"*id", "name", "city"}));
  EXPECT_TRUE(desktop->boxes.empty());
}

// Picked names make a query the library runs as it stands: no key mark
// reaches the statement.
TEST_F(NewTableWithPicker, APickedQueryCreatesTheTable) {
  DlgColEdit2& picker = OpenPicker();
  DlgNewTable& dialog = DlgNewTable::Instance();
  ClickEntry(picker.LstRemoved, "name");
  ClickEntry(picker.LstRemoved, "*id", true);
  QTest::mouseClick(picker.sAdd, Qt::LeftButton);
  dialog.txtQuery->setPlainText("select  from ");
  PutCaret(dialog.txtQuery, 7);
  QTest::mouseClick(picker.CmdApply, Qt::LeftButton);
  dialog.txtQuery->moveCursor(QTextCursor::End);
  picker.Option1->click();
  QTest::mouseClick(picker.CmdApply, Qt::LeftButton);
  EXPECT_EQ(dialog.txtQuery->toPlainText(), "select name, id from [lite].wt_staff");
  testing::SaveScreenshot(dialog, "DlgNewTable_WithPicker");

  dialog.txtTable->setText("[lite].wt_made");
  dialog.OKButton->click();
  EXPECT_EQ(desktop->Prompts(), (Texts{"Table [lite].wt_made is created successfully."}));
  auto made = TheProgram().Man().SQLRead("lite:select name, id from wt_made order by id");
  ASSERT_TRUE(made);
  EXPECT_EQ(made->RecordCount(), 3);
  EXPECT_EQ(vb::CStr(made->Fields("name").Value()), "anna");
}

// Each way of closing the picker unticks the box and hides it; the dialog
// stays open.
TEST_F(NewTableWithPicker, EveryWayOutOfThePickerUnticksTheBox) {
  const struct {
    const char* way;
    std::function<void(DlgColEdit2&, DlgNewTable&)> leave;
  } cases[] = {
      {"Exit", [](DlgColEdit2& p, DlgNewTable&) { QTest::mouseClick(p.CmdExit, Qt::LeftButton); }},
      {"the frame's close", [](DlgColEdit2& p, DlgNewTable&) { p.close(); }},
      {"the box unticked", [](DlgColEdit2&, DlgNewTable& d) { d.EditorOn->click(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.way);
    DlgColEdit2& picker = OpenPicker();
    DlgNewTable& dialog = DlgNewTable::Instance();
    ASSERT_TRUE(picker.isVisible());
    c.leave(picker, dialog);
    EXPECT_FALSE(dialog.EditorOn->isChecked());
    EXPECT_FALSE(picker.isVisible());
    EXPECT_TRUE(dialog.isVisible());
  }
}

// Showing the dialog again empties its boxes, not the picker's; Exit hides
// the picker with the dialog.
TEST_F(NewTableWithPicker, ShowingAgainKeepsThePickersChoice) {
  DlgColEdit2& picker = OpenPicker();
  DlgNewTable& dialog = DlgNewTable::Instance();
  QTest::mouseClick(picker.sAddAll, Qt::LeftButton);
  dialog.txtTable->setText("[lite].t");
  dialog.txtQuery->setPlainText("select 1");
  ShowNewTableDialog();
  EXPECT_TRUE(dialog.txtTable->text().isEmpty());
  EXPECT_TRUE(dialog.txtQuery->toPlainText().isEmpty());
  EXPECT_EQ(picker.AliasNameCmb->currentText(), "lite");
  EXPECT_EQ(picker.TableNameCmb->currentText(), "wt_staff");
  EXPECT_EQ(Entries(picker.LstSelected), (Texts{"*id", "name", "city"}));
  QTest::mouseClick(picker.CmdApply, Qt::LeftButton);
  EXPECT_EQ(dialog.txtQuery->toPlainText(), "id, name, city");

  dialog.CancelButton->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_FALSE(picker.isVisible());
  EXPECT_FALSE(dialog.EditorOn->isChecked());
}

// The picker outlives the dialog's unload, even after an Exit let it go.
TEST_F(NewTableWithPicker, ThePickerOutlivesTheDialog) {
  DlgColEdit2& picker = OpenPicker();
  QTest::mouseClick(picker.CmdExit, Qt::LeftButton);
  DlgNewTable::Unload();
  ASSERT_EQ(DlgColEdit2::Existing(), &picker);
  EXPECT_EQ(picker.parentWidget(), nullptr);
  EXPECT_EQ(picker.Caller(), nullptr);
  EXPECT_FALSE(TheProgram().LoadedForms.Exists("DlgNewTable"));
  EXPECT_TRUE(TheProgram().LoadedForms.Exists("DlgColEdit2"));
}

}  // namespace
}  // namespace ferrydesk
