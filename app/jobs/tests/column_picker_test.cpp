/*
 * Drives the column picker window with simulated mouse clicks and checks its lists, the fields of
 * the dialog it serves and the message boxes. Checking a dialog's editor box binds the picker to
 * that dialog; choosing an alias and then a table lists the columns in LstRemoved, the add buttons
 * move them to LstSelected, and CmdApply hands the pick to the bound dialog. There is one picker
 * for all dialogs, so binding, hiding and releasing it are tested as well as the order of the
 * picks. Clicks go through the real widgets, so a test must show its dialog and fill the lists
 * before it clicks.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextCursor>

#include <gtest/gtest.h>

#include "ado/connection.h"
#include "fdk/foundation/db_alias.h"
#include "ferrydesk/foundation/common.h"
#include "ferrydesk/jobs/dlg_col_edit2.h"
#include "ferrydesk/jobs/dlg_data_trans.h"
#include "ferrydesk/jobs/dlg_validation.h"
#include "ferrydesk/testsupport/modal.h"
#include "ferrydesk/testsupport/screenshot.h"
#include "job_dialogs_fixture.h"

namespace ferrydesk {
namespace {

// Gives the texts as displayed, so key marks such as "*id" and reorder prefixes such as "00 " are
// part of what the tests compare.
std::vector<std::string> Texts(const QListWidget* list) {
  std::vector<std::string> texts;
  for (int i = 0; i < list->count(); ++i) texts.push_back(list->item(i)->text().toStdString());
  return texts;
}

// findText looks for the exact text, case included. A failed ASSERT leaves only this helper, so
// the calling test runs on with the old choice and may report further failures.
void Choose(QComboBox* combo, const std::string& text) {
  const int index = combo->findText(QString::fromStdString(text));
  ASSERT_GE(index, 0) << text;
  combo->setCurrentIndex(index);
}

// A click on the entry, with the control key when `add` is set.
void ClickEntry(QListWidget* list, int row, bool add = false) {
  QListWidgetItem* item = list->item(row);
  // The row must be scrolled into view first, or the centre of its rectangle could lie outside the
  // visible area; the sixty-column test depends on this. The rectangle is in viewport coordinates,
  // so the click goes to the viewport and not to the list itself.
  list->scrollToItem(item);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, add ? Qt::ControlModifier : Qt::NoModifier,
                    list->visualItemRect(item).center());
}

// A client that types the pick into its query box at the caret, as the
// create-table dialog does.
class TypingClient : public QDialog, public PickerClient {
 public:
  TypingClient() : editorOn(new QCheckBox("Use Editing Tool", this)), txtQuery(new QPlainTextEdit(this)) {}
  QWidget* PickerWindow() override { return this; }
  QCheckBox* EditorOnBox() override { return editorOn; }
  // The 2 makes the second option the checked one when the picker opens, so Apply has a target
  // without a click on an option.
  PickerSetup PickerOptions() const override { return {true, "Insert Table", "Insert Field", 2, false}; }
  // target carries the caption of the checked option. Only "Insert Table" inserts the table; any
  // other target inserts the column list.
  void ApplyPick(const PickedColumns& pick, const std::string& target) override {
    TypeIntoControl(target == "Insert Table" ? pick.TableRef() : pick.ColumnList(), txtQuery);
  }
  QCheckBox* editorOn;
  QPlainTextEdit* txtQuery;
};

class ColumnPicker : public testing::JobDialogsFixture {
 protected:
  void SetUp() override {
    JobDialogsFixture::SetUp();
    AddShopAlias();
  }
  void TearDown() override {
    // The picker outlives the dialogs it serves, so it has to be deleted here, or the next test
    // would start with this one's alias, table and lists. Deleting a null pointer does nothing.
    delete DlgColEdit2::Existing();
    JobDialogsFixture::TearDown();
  }
  // The picker shown for the dialog, with the table's columns listed.
  static DlgColEdit2& OpenOn(QCheckBox* editorOn, const std::string& table) {
    // Checking the box is what binds and shows the picker. The alias has to be chosen before the
    // table, because the table names listed depend on it.
    editorOn->setChecked(true);
    DlgColEdit2& picker = DlgColEdit2::Instance();
    Choose(picker.AliasNameCmb, "lite");
    Choose(picker.TableNameCmb, table);
    return picker;
  }
};

TEST_F(ColumnPicker, PicksArriveInTheirOrderAndKeysAreMarked) {
  DlgValidation dialog;
  dialog.show();
  DlgColEdit2& picker = OpenOn(dialog.EditorOn, "orders");
  EXPECT_TRUE(picker.isVisible());
  EXPECT_EQ(picker.parentWidget(), &dialog);
  EXPECT_EQ(Texts(picker.LstRemoved), (std::vector<std::string>{"*id", "name", "amount"}));
  EXPECT_FALSE(picker.CmdPkStart->isEnabled()) << "a key was marked";
  EXPECT_FALSE(picker.Option1->isVisible());
  EXPECT_FALSE(picker.CmdPkStart->isVisible()) << "hidden for the validation dialog";

  // B, then A, then C with the control key.
  ClickEntry(picker.LstRemoved, 1);
  // The control key keeps the earlier entries selected. The clicks on rows 1, 0 and 2 fix the
  // order name, *id, amount, which differs from the list order.
  ClickEntry(picker.LstRemoved, 0, true);
  ClickEntry(picker.LstRemoved, 2, true);
  QTest::mouseClick(picker.sAdd, Qt::LeftButton);
  EXPECT_EQ(Texts(picker.LstSelected), (std::vector<std::string>{"name", "*id", "amount"}));
  EXPECT_TRUE(picker.LstRemoved->count() == 0);
  EXPECT_TRUE(picker.CmdReorderStart->isEnabled());
  testing::SaveScreenshot(picker, "DlgColEdit2");

  QTest::mouseClick(picker.CmdApply, Qt::LeftButton);
  EXPECT_EQ(dialog.TableTxt->text(), "[lite].orders");
  // The asterisk is only a mark in the lists and must not reach the ID fields, so *id arrives as
  // id.
  EXPECT_EQ(dialog.KFieldTxt->text(), "name, id, amount") << "ID fields are plain column names";
  EXPECT_EQ(Texts(picker.LstSelected), (std::vector<std::string>{"name", "*id", "amount"})) << "the lists stay";

  // "<" with one entry back leaves fewer than two selected? Not yet: two stay.
  ClickEntry(picker.LstSelected, 0);
  // Entries sent back go to the end of LstRemoved: name first, then *id in the next step.
  // Reordering needs at least two selected entries, so its button is disabled only after the
  // second removal.
  QTest::mouseClick(picker.sRmv, Qt::LeftButton);
  EXPECT_TRUE(picker.CmdReorderStart->isEnabled());
  ClickEntry(picker.LstSelected, 0);
  QTest::mouseClick(picker.sRmv, Qt::LeftButton);
  EXPECT_FALSE(picker.CmdReorderStart->isEnabled()) << "one selected entry left";

  // ">>" moves everything in list order, whatever was picked.
  ClickEntry(picker.LstRemoved, 1);
  QTest::mouseClick(picker.sAddAll, Qt::LeftButton);
  EXPECT_EQ(Texts(picker.LstSelected), (std::vector<std::string>{"amount", "name", "*id"}));
  EXPECT_TRUE(desktop->Prompts().empty());

  // Exit unchecks the caller's box and lets it go.
  QTest::mouseClick(picker.CmdExit, Qt::LeftButton);
  EXPECT_FALSE(dialog.EditorOn->isChecked());
  EXPECT_FALSE(picker.isVisible());
  EXPECT_EQ(picker.Caller(), nullptr);
}

TEST_F(ColumnPicker, NumberingGapsAndTheReorder) {
  DlgValidation dialog;
  dialog.show();
  DlgColEdit2& picker = OpenOn(dialog.EditorOn, "orders");
  ClickEntry(picker.LstRemoved, 0);
  ClickEntry(picker.LstRemoved, 1, true);
  ClickEntry(picker.LstRemoved, 2, true);
  // The picks were numbered 1, 2 and 3. Taking name back sets its number to 0 and leaves the
  // others alone; when it is picked again it gets 4, not the free 2. Sorted by 1, 3 and 4 the
  // result is *id, amount, name.
  ClickEntry(picker.LstRemoved, 1, true);  // name taken back: a gap at 2
  EXPECT_EQ(picker.RemovedRecord().order(0), 1);
  EXPECT_EQ(picker.RemovedRecord().order(1), 0);
  EXPECT_EQ(picker.RemovedRecord().order(2), 3);
  ClickEntry(picker.LstRemoved, 1, true);
  EXPECT_EQ(picker.RemovedRecord().order(1), 4);
  QTest::mouseClick(picker.sAdd, Qt::LeftButton);
  EXPECT_EQ(Texts(picker.LstSelected), (std::vector<std::string>{"*id", "amount", "name"}));

  QTest::mouseClick(picker.CmdReorderStart, Qt::LeftButton);
  EXPECT_FALSE(picker.CmdReorderStart->isVisible());
  EXPECT_TRUE(picker.CmdReorderDone->isVisible());
  EXPECT_EQ(Texts(picker.LstSelected), (std::vector<std::string>{"00 *id", "00 amount", "00 name"}));
  // No control key here: a plain click drops the previous selection, but the number already given
  // stays. Row 2 gets 1 and row 0 gets 2, each padded to three characters.
  ClickEntry(picker.LstSelected, 2);
  ClickEntry(picker.LstSelected, 0);
  EXPECT_EQ(Texts(picker.LstSelected), (std::vector<std::string>{"2  *id", "00 amount", "1  name"}));
  // amount still has 00, so Done is refused and the reorder stays open with its numbers.
  QTest::mouseClick(picker.CmdReorderDone, Qt::LeftButton);
  EXPECT_EQ(desktop->Prompts(), std::vector<std::string>{"Reorder not completed, please continue"});
  EXPECT_TRUE(picker.CmdReorderDone->isVisible());
  // A second click on a numbered entry takes its number back.
  ClickEntry(picker.LstSelected, 0);
  EXPECT_EQ(Texts(picker.LstSelected)[0], "00 *id");
  // name kept its 1, so clicking amount and then *id completes the order name, amount, *id.
  ClickEntry(picker.LstSelected, 1);
  ClickEntry(picker.LstSelected, 0);
  QTest::mouseClick(picker.CmdReorderDone, Qt::LeftButton);
  EXPECT_EQ(Texts(picker.LstSelected), (std::vector<std::string>{"name", "amount", "*id"}));
  EXPECT_TRUE(picker.CmdReorderStart->isVisible());
  EXPECT_FALSE(picker.CmdReorderDone->isVisible());
  EXPECT_EQ(picker.SelectedRecord().task, "");
}

TEST_F(ColumnPicker, SixtyColumnsKeepTheirPickedOrder) {
  DlgValidation dialog;
  dialog.show();
  DlgColEdit2& picker = OpenOn(dialog.EditorOn, "wide");
  ASSERT_EQ(picker.LstRemoved->count(), 60);
  EXPECT_TRUE(picker.CmdPkStart->isEnabled()) << "no key to mark";
  // Row 59 is clicked first and without the control key, the others add to it. The picks run from
  // c60 down to c01, so position 50 holds c10.
  for (int row = 59; row >= 0; --row) ClickEntry(picker.LstRemoved, row, row != 59);
  QTest::mouseClick(picker.sAdd, Qt::LeftButton);
  const std::vector<std::string> picked = Texts(picker.LstSelected);
  ASSERT_EQ(picked.size(), 60u);
  EXPECT_EQ(picked.front(), "c60");
  EXPECT_EQ(picked[50], "c10");
  EXPECT_EQ(picked.back(), "c01");

  // Reorder all sixty back into column order.
  QTest::mouseClick(picker.CmdReorderStart, Qt::LeftButton);
  // The selected list now runs from c60 at row 0 to c01 at row 59. Clicking from the bottom gives
  // c01 number 1 and c60 number 60.
  for (int row = 59; row >= 0; --row) ClickEntry(picker.LstSelected, row);
  EXPECT_EQ(Texts(picker.LstSelected)[0], "60 c60");
  QTest::mouseClick(picker.CmdReorderDone, Qt::LeftButton);
  EXPECT_EQ(Texts(picker.LstSelected)[0], "c01");
  EXPECT_EQ(Texts(picker.LstSelected)[59], "c60");
  EXPECT_TRUE(desktop->Prompts().empty());
}

TEST_F(ColumnPicker, AliasNamesListedOnceAndBindingRules) {
  DlgValidation first;
  DlgValidation second;
  first.show();
  second.show();
  DlgColEdit2& picker = OpenOn(first.EditorOn, "orders");
  // Activation lists the aliases again each time, so repeating it shows whether a name would be
  // added twice.
  for (int i = 0; i < 3; ++i) picker.Form_Activate();
  // The second search ignores case. Equal positions mean that no other spelling of lite stands in
  // front of the exact one.
  EXPECT_EQ(picker.AliasNameCmb->findText("lite"), picker.AliasNameCmb->findText("lite", Qt::MatchFixedString));
  int lite = 0;
  for (int i = 0; i < picker.AliasNameCmb->count(); ++i) lite += picker.AliasNameCmb->itemText(i) == "lite";
  EXPECT_EQ(lite, 1);

  // The same dialog again keeps the lists.
  first.EditorOn->setChecked(false);
  EXPECT_FALSE(picker.isVisible());
  first.EditorOn->setChecked(true);
  EXPECT_EQ(picker.LstRemoved->count(), 3);
  EXPECT_EQ(picker.TableNameCmb->currentText(), "orders");

  // Another dialog empties them and owns the picker.
  second.EditorOn->setChecked(true);
  EXPECT_EQ(picker.Caller(), &second);
  EXPECT_EQ(picker.parentWidget(), &second);
  EXPECT_EQ(picker.LstRemoved->count(), 0);
  EXPECT_EQ(picker.TableNameCmb->count(), 0);
  EXPECT_EQ(picker.AliasNameCmb->findText("lite") >= 0, true) << "activation lists the aliases again";
  // Unchecking the first dialog's box leaves the second one's picker alone.
  first.EditorOn->setChecked(false);
  EXPECT_TRUE(picker.isVisible());
}

TEST_F(ColumnPicker, ThePickerOutlivesTheDialogThatOwnsIt) {
  auto dialog = std::make_unique<DlgValidation>();
  dialog->show();
  DlgColEdit2& picker = OpenOn(dialog->EditorOn, "orders");
  // The picker is a child widget of the dialog at this point, and Qt deletes children with their
  // parent, so it has to be detached before the dialog is gone.
  dialog.reset();
  // ASSERT, because the lines below use the reference and must not touch a picker that was
  // deleted.
  ASSERT_EQ(DlgColEdit2::Existing(), &picker);
  EXPECT_EQ(picker.Caller(), nullptr);
  EXPECT_FALSE(picker.isVisible());
  QTest::mouseClick(picker.CmdExit, Qt::LeftButton);  // nothing bound: no fault
}

TEST_F(ColumnPicker, ApplyForTheDataServiceDialog) {
  DlgDataTrans dialog;
  dialog.show();
  DlgColEdit2& picker = OpenOn(dialog.EditorOn, "orders");
  EXPECT_TRUE(picker.Option1->isVisible());
  EXPECT_EQ(picker.Option1->text(), "Source Table");
  EXPECT_EQ(picker.Option2->text(), "Target Table");
  EXPECT_FALSE(picker.Option1->isChecked());
  EXPECT_FALSE(picker.Option2->isChecked());

  // Nothing selected: the picker's own message window, modal.
  bool messaged = false;
  // The handler is set before the click, since the click does not return while the modal window is
  // open; hiding the window lets the test go on.
  testing::OnNextModal([&](QWidget* modal) {
    messaged = modal->objectName() == "myMsgBox" || modal->inherits("ferrydesk::myMsgBox");
    modal->hide();
  });
  QTest::mouseClick(picker.CmdApply, Qt::LeftButton);
  EXPECT_TRUE(messaged);

  ClickEntry(picker.LstRemoved, 0);
  ClickEntry(picker.LstRemoved, 1, true);
  QTest::mouseClick(picker.sAdd, Qt::LeftButton);
  QTest::mouseClick(picker.CmdApply, Qt::LeftButton);
  // The missing columns are checked before the missing target: the first Apply left no prompt
  // here, although no option was checked then either.
  EXPECT_EQ(desktop->Prompts(), std::vector<std::string>{"Editing target is missing"});
  EXPECT_EQ(dialog.TxtStable->text(), "");

  picker.Option2->setChecked(true);
  QTest::mouseClick(picker.CmdApply, Qt::LeftButton);
  // Unlike the ID fields of the validation dialog, the column list keeps the key mark, so *id
  // arrives with its asterisk.
  EXPECT_EQ(dialog.TxtDtable->text(), "[lite].orders(*id, name)");

  // Onto a query source: Cancel keeps the query, OK replaces it.
  picker.Option1->setChecked(true);
  dialog.QueryOption->click();
  dialog.TextQuery->setPlainText("select 1");
  desktop->boxes.clear();
  // The answer is given in advance because the box is asked and answered inside the click.
  desktop->Answer(vbCancel);
  QTest::mouseClick(picker.CmdApply, Qt::LeftButton);
  ASSERT_EQ(desktop->boxes.size(), 1u);
  EXPECT_EQ(desktop->boxes[0].prompt,
            "Currently, Data Service Dialog uses query to define source.\r\n"
            "This action will replace it with source table. Continue?");
  EXPECT_EQ(desktop->boxes[0].title, "Warning");
  // The lowest three bits of a message box style choose the buttons; masking them leaves an icon
  // out of the comparison.
  EXPECT_EQ(desktop->boxes[0].style & 7, vbOKCancel);
  EXPECT_TRUE(dialog.QueryOption->isChecked());
  EXPECT_EQ(dialog.TxtStable->text(), "");
  desktop->Answer(vbOK);
  QTest::mouseClick(picker.CmdApply, Qt::LeftButton);
  EXPECT_FALSE(dialog.QueryOption->isChecked());
  EXPECT_TRUE(dialog.TxtStable->isVisible());
  EXPECT_FALSE(dialog.TextQuery->isVisible());
  EXPECT_EQ(dialog.TxtStable->text(), "[lite].orders(*id, name)");
  picker.Option1->setChecked(false);
  picker.Option1->setChecked(true);
  desktop->boxes.clear();
  QTest::mouseClick(picker.CmdApply, Qt::LeftButton);
  EXPECT_TRUE(desktop->boxes.empty()) << "no question without a query source";
}

TEST_F(ColumnPicker, KeyMarksFromPostgreSql) {
  if (!AddPgAlias("pg")) GTEST_SKIP() << "no PostgreSQL fixture here";
  std::shared_ptr<ado::Connection> connection = TheProgram().Man().GetDbAlias("pg")->GetConnection();
  // Clears a table left over from a run that stopped early, which would make the CREATE fail.
  connection->Execute("DROP TABLE IF EXISTS picker_compound_key");
  // The key has two columns with the plain id2 between them, so marking just the first one or a
  // leading run would show. The quotes matter: PostgreSQL folds unquoted names to lower case.
  connection->Execute(
      "CREATE TABLE picker_compound_key (\"Id\" integer, id2 integer, \"Part\" integer, note text, "
      "PRIMARY KEY (\"Id\", \"Part\"))");
  DlgDataTrans dialog;
  dialog.show();
  dialog.EditorOn->setChecked(true);
  DlgColEdit2& picker = DlgColEdit2::Instance();
  Choose(picker.AliasNameCmb, "pg");
  Choose(picker.TableNameCmb, "picker_compound_key");
  // The texts are copied so that the table can be dropped before the checks.
  const std::vector<std::string> listed = Texts(picker.LstRemoved);
  connection->Execute("DROP TABLE picker_compound_key");
  EXPECT_EQ(listed, (std::vector<std::string>{"*Id", "id2", "*Part", "note"}));
  EXPECT_FALSE(picker.CmdPkStart->isEnabled());
}

TEST_F(ColumnPicker, AClientWithAChosenOptionTypesAtTheCaret) {
  TypingClient client;
  client.show();
  client.txtQuery->setPlainText("create table t as select  from x");
  QTextCursor cursor = client.txtQuery->textCursor();
  // Position 25 is between the two blanks behind select, so the columns land there with one blank
  // on each side. textCursor returns a copy, which is why it has to be set again.
  cursor.setPosition(25);
  client.txtQuery->setTextCursor(cursor);
  DlgColEdit2::ShowFor(&client);
  DlgColEdit2& picker = DlgColEdit2::Instance();
  EXPECT_EQ(picker.Option1->text(), "Insert Table");
  EXPECT_TRUE(picker.Option2->isChecked());
  Choose(picker.AliasNameCmb, "lite");
  Choose(picker.TableNameCmb, "orders");
  QTest::mouseClick(picker.sAddAll, Qt::LeftButton);
  QTest::mouseClick(picker.CmdApply, Qt::LeftButton);
  EXPECT_EQ(client.txtQuery->toPlainText(), "create table t as select *id, name, amount from x");
}

TEST_F(ColumnPicker, MessagesForMissingNames) {
  DlgValidation dialog;
  dialog.show();
  dialog.EditorOn->setChecked(true);
  DlgColEdit2& picker = DlgColEdit2::Instance();
  // With the alias empty, the first item added below is chosen at once and brings the first
  // message.
  picker.AliasNameCmb->setEditText("");
  picker.TableNameCmb->addItems({"orders", "  ", "nowhere"});  // the first add chooses "orders"
  picker.AliasNameCmb->setEditText("lite");
  // A table name of blanks counts as missing. The next item has a name but no columns, which gives
  // the third message.
  picker.TableNameCmb->setCurrentIndex(1);
  picker.TableNameCmb->setCurrentIndex(2);
  EXPECT_EQ(picker.LstRemoved->count(), 0);
  EXPECT_EQ(desktop->Prompts(),
            (std::vector<std::string>{"Database Alias name is missing", "Table name is missing",
                                      "Ferry Works cannot detect columns for table [lite].nowhere"}));
}

}  // namespace
}  // namespace ferrydesk
