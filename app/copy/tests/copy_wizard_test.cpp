// The copy wizard's windows offscreen, over real SQLite-file aliases and the
// repository of a fresh program folder; boxes answered by the scripted
// desktop, modal steps driven as they come up.

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>

#include "appdb/database.h"
#include "copy_fixture.h"
#include "fdtest/fixtures.h"
#include "ferrydesk/copy/copy_wizard.h"
#include "ferrydesk/copy/dlg_copy_db2.h"
#include "ferrydesk/foundation/desktop.h"
#include "ferrydesk/testsupport/modal.h"
#include "ferrydesk/testsupport/screenshot.h"

namespace ferrydesk {
namespace {

using testing::OnNextModal;

// Reads the texts in display order, so a comparison with the result checks the order of the
// entries as well as their spelling.
std::vector<std::string> Entries(const QComboBox* box) {
  std::vector<std::string> entries;
  for (int i = 0; i < box->count(); ++i) entries.push_back(box->itemText(i).toStdString());
  return entries;
}
std::vector<std::string> Entries(const QListWidget* list) {
  std::vector<std::string> entries;
  for (int i = 0; i < list->count(); ++i) entries.push_back(list->item(i)->text().toStdString());
  return entries;
}
// "target=column@table" per row.
std::vector<std::string> Rows(const QTreeWidget* view) {
  // Walks the top-level items and joins their first three columns. A row showing ID, ID and ORDERS
  // becomes "ID=ID@ORDERS". Blanks are kept, so " Total " and "Total" compare as different names.
  std::vector<std::string> rows;
  for (int i = 0; i < view->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* row = view->topLevelItem(i);
    rows.push_back((row->text(0) + "=" + row->text(1) + "@" + row->text(2)).toStdString());
  }
  return rows;
}
// Lists the shared plan's tables in collection order, not sorted. Tests use that order to tell a
// table changed in place from one taken out and added again at the end.
std::vector<std::string> PlanTables() {
  std::vector<std::string> names;
  for (const auto& table : copyDB::copyPlan().CopyTables.Elements()) names.push_back(table->name);
  return names;
}
// findText matches the whole text and is case-sensitive by default, so the text must be spelled as
// the box shows it. A failed ASSERT leaves this helper only; the calling test runs on with the box
// unchanged.
void Choose(QComboBox* box, const std::string& text) {
  const int at = box->findText(QString::fromStdString(text));
  ASSERT_GE(at, 0) << text;
  box->setCurrentIndex(at);
}
// Expects one exact match, so a duplicated entry fails as much as a missing one. Calls with
// different names add to the selection, which is how a test picks two tables.
void Select(QListWidget* list, const std::string& text) {
  auto found = list->findItems(QString::fromStdString(text), Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1) << text;
  found.front()->setSelected(true);
}

// Shared ground for the wizard tests: alias "src" has three tables, with rows in ORDERS and
// CUSTOMERS and none in SHIPS, and alias "tgt" starts empty. The dialogs take no plan as an
// argument. They work on the one that plan() and copyDB::copyPlan() reach, so a test fills it
// before it constructs a step 2 or step 3 dialog.
class Wizard : public testing::CopyFixture {
 protected:
  void SetUp() override {
    CopyFixture::SetUp();
    // The returned path is kept so that a test can open the source file directly, past the alias.
    sourcePath = AddLiteAlias({"create table ORDERS (ID integer primary key, CUST_ID integer, AMOUNT real)",
                               "create table CUSTOMERS (ID integer primary key, NAME text)",
                               "create table SHIPS (ID integer primary key, ORDER_ID integer, SHIPPED text)",
                               "insert into ORDERS values (1, 1, 9.5), (2, 2, 20)",
                               "insert into CUSTOMERS values (1, 'O''Brien'), (2, 'Lee')"},
                              "src");
    AddLiteAlias({}, "tgt");
  }
  // A plan of ORDERS and CUSTOMERS one to one and a two-source table.
  void PlanOfThree() {
    // Tables enter in the order ORDERS, CUSTOMERS, ORDER_NAMES, and the order checks in the tests
    // rest on it. The aliases are set before Init, which is handed the plan and maps the columns
    // of the source table: ORDERS gets three fields.
    CopyDatabase& p = plan();
    p.SetSrcDbAlias("src");
    p.SetTgtDbAlias("tgt");
    for (const char* source : {"ORDERS", "CUSTOMERS"}) {
      auto table = std::make_shared<CopyTable>();
      table->Init(p, source, true, true);
      p.CopyTables.Add(table, table->name);
    }
    // Built by hand instead of through Init, because its fields come from two source tables. That
    // mix is what makes the panes treat it as n-to-1.
    auto joined = std::make_shared<CopyTable>();
    joined->name = "ORDER_NAMES";
    joined->copyData = true;
    joined->join = "ORDERS.CUST_ID = CUSTOMERS.ID";
    // Each tuple is target column, source column, source table, in the order CopyField::Init takes
    // them. With the join above, order 1 of customer 1 gives the target row OID 1, CNAME O'Brien.
    for (auto [target, column, table] : {std::tuple{"OID", "ID", "ORDERS"}, {"CNAME", "NAME", "CUSTOMERS"}}) {
      auto field = std::make_shared<CopyField>();
      field->Init(target, column, table);
      joined->copyFields.Add(field, target);
    }
    p.CopyTables.Add(joined, joined->name);
  }
  // Path of the SQLite file behind alias "src", set in SetUp.
  std::string sourcePath;
};

// ---- step 1

TEST_F(Wizard, StepOneRefusesWhatCannotBeCopied) {
  // Each case expects exactly one prompt. "no source" also has no table selected, yet only the
  // alias is complained of, so the source alias is checked before the selection. Where ORDERS is
  // selected, the selection is in order and the alias alone causes the refusal.
  struct Case {
    const char* what;
    std::string target, source;
    std::vector<std::string> selected;
    std::vector<std::string> prompts;
  } cases[] = {
      {"no target", "", "src", {"ORDERS"}, {"Target Alias is missing."}},
      {"no source", "tgt", "", {}, {"Source Alias is missing."}},
      {"same alias", "src", "src", {"ORDERS"}, {"Copy to oneself is not allowed."}},
      {"nothing selected", "tgt", "src", {}, {"Source Table is not selected."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The plan and the recorded boxes outlive one pass of the loop. Without clearing them, the
    // second case would see the first case's prompt as well as its own.
    copyDB::ResetCopyPlan(testing::kUser);
    desktop->boxes.clear();
    DlgCopyDB1 step1;
    if (!c.target.empty()) Choose(step1.DAliasCmb, c.target);
    // The source alias comes before the tables because choosing it fills the table list that
    // Select searches.
    if (!c.source.empty()) Choose(step1.SAliasCmb, c.source);
    for (const std::string& table : c.selected) Select(step1.STableLst, table);
    step1.NextCmd->click();
    EXPECT_EQ(desktop->Prompts(), c.prompts);
    // A refused Next must leave nothing behind: no half-built plan and no step 2 for the caller to
    // open.
    EXPECT_TRUE(copyDB::CopyPlanIsEmpty());
    EXPECT_EQ(step1.GetNextDlg(), nullptr);
  }
}

// The dialog lists tables when the source alias is chosen but reads their columns on Next, so a
// table can vanish in between. Each unreadable table gets its own message and is dropped; when
// none is left, Next refuses as it does for an empty list.
TEST_F(Wizard, StepOneTablesThatCannotBeReadLeaveTheListEmpty) {
  DlgCopyDB1 step1;
  Choose(step1.DAliasCmb, "tgt");
  Choose(step1.SAliasCmb, "src");
  // Sorted by name, although SetUp creates ORDERS first.
  EXPECT_EQ(Entries(step1.STableLst), (std::vector<std::string>{"CUSTOMERS", "ORDERS", "SHIPS"}));
  Select(step1.STableLst, "ORDERS");
  Select(step1.STableLst, "SHIPS");
  {
    // The tables go after the list was read.
    auto db = appdb::Database::Open(sourcePath, {});
    // The drops go through a separate connection, closed at the end of this block, so the dialog
    // still shows both names as selected when Next is clicked.
    db->ExecuteSqlite("drop table ORDERS");
    db->ExecuteSqlite("drop table SHIPS");
  }
  step1.NextCmd->click();
  const std::vector<std::string> prompts = desktop->Prompts();
  // Fatal on purpose, since the lines below index prompts 0 to 2.
  ASSERT_EQ(prompts.size(), 3u);
  for (int i : {0, 1}) {
    // rfind from position 0 that returns 0 means "starts with". The text between this prefix and
    // the closing sentence is the database's own error, so it is left unchecked.
    EXPECT_EQ(prompts[i].rfind("Error: ", 0), 0u) << prompts[i];
    EXPECT_NE(prompts[i].find("\r\nThis source table will be removed from copy list."), std::string::npos);
  }
  EXPECT_EQ(prompts[2], "Copy list is empty.");
  EXPECT_TRUE(copyDB::CopyPlanIsEmpty());
}

TEST_F(Wizard, StepOneNextBuildsThePlanAndPreparesStepTwo) {
  DlgCopyDB1 step1;
  step1.show();
  Choose(step1.DAliasCmb, "tgt");
  Choose(step1.SAliasCmb, "src");
  step1.YesAllCmd->click();
  // Index 2 is SHIPS because the list is sorted: CUSTOMERS, ORDERS, SHIPS. Two tables stay
  // selected, the count expected from "source tables" below.
  step1.STableLst->item(2)->setSelected(false);  // SHIPS
  step1.NoIndexOpt->setChecked(true);
  testing::SaveScreenshot(step1, "CopyWizardStep1");
  step1.NextCmd->click();
  // The streamed part of a gtest check is evaluated only when the check fails, so front() is not
  // reached on an empty list of prompts.
  EXPECT_TRUE(desktop->boxes.empty()) << desktop->Prompts().front();
  EXPECT_FALSE(step1.isVisible());
  EXPECT_EQ(vb::CStr(step1.GetInfo("next")), "yes");
  EXPECT_EQ(vb::CStr(step1.GetInfo("target alias")), "tgt");
  EXPECT_EQ(vb::CStr(step1.GetInfo("copy index")), "no");
  EXPECT_EQ(vb::CStr(step1.GetInfo("copy data")), "yes");
  EXPECT_EQ(step1.GetInfo("source tables").objectAs<vb::Collection>()->Count(), 2);
  EXPECT_EQ(PlanTables(), (std::vector<std::string>{"CUSTOMERS", "ORDERS"}));
  EXPECT_FALSE(plan().CopyTables.Item("ORDERS")->copyIndex);
  // Next has already built step 2; this call moves its ownership to the test. The result has to be
  // kept, because a second call returns null.
  std::unique_ptr<DlgCopyDB2> step2 = step1.GetNextDlg();
  ASSERT_NE(step2, nullptr);
  EXPECT_EQ(step1.GetNextDlg(), nullptr) << "the dialog hands its step 2 over once";
  EXPECT_EQ(Entries(step2->pane1.dTableCmb), (std::vector<std::string>{"CUSTOMERS", "ORDERS"}));
}

// ---- step 2

TEST_F(Wizard, StepTwoInitTwiceListsEachSourceTableOnce) {
  plan().SetSrcDbAlias("src");
  plan().SetTgtDbAlias("tgt");
  {
    // A plan without tables leaves pane 3 without its lists.
    DlgCopyDB2 empty;
    // Both aliases are set at this point, so it is the lack of tables, not of aliases, that leaves
    // these boxes blank.
    EXPECT_EQ(empty.p3_sTableCmb->count(), 0);
    EXPECT_EQ(empty.tgtDbAliasTxt->text(), "");
  }
  auto orders = std::make_shared<CopyTable>();
  orders->Init(plan(), "ORDERS", true, true);
  plan().CopyTables.Add(orders, orders->name);
  DlgCopyDB2 step2;
  // The constructor has already filled the dialog, as the tests that never call Init show. This
  // second run must refill the lists rather than append to them, or CUSTOMERS would appear twice.
  step2.Init();
  EXPECT_EQ(Entries(step2.p3_sTableCmb), (std::vector<std::string>{"CUSTOMERS", "ORDERS", "SHIPS"}));
  EXPECT_EQ(step2.tgtDbAliasTxt->text(), "tgt");
  EXPECT_EQ(Entries(step2.p3_dTableLst), (std::vector<std::string>{"ORDERS"}));

  // Add from pane 3, twice under one name (case aside).
  step2.p3_dTableTxt->setText("Shipments");
  Choose(step2.p3_sTableCmb, "SHIPS");
  step2.p3_addCmd->click();
  EXPECT_EQ(step2.p3_sTableCmb->currentIndex(), -1) << "pane 3 was reset";
  step2.p3_addCmd->click();  // no source table: nothing, no message
  step2.p3_dTableTxt->setText("SHIPMENTS");
  Choose(step2.p3_sTableCmb, "SHIPS");
  step2.p3_addCmd->click();
  EXPECT_EQ(desktop->Prompts(), (std::vector<std::string>{"Target table name is used."}));
  // Three clicks on Add gave one new table: the first was accepted, the second had no source table
  // and the third clashed with "Shipments". The name keeps the case it was typed in.
  EXPECT_EQ(PlanTables(), (std::vector<std::string>{"ORDERS", "Shipments"}));
  // SHIPS has three columns, and adding the table maps them one to one at once.
  EXPECT_EQ(plan().CopyTables.Item("Shipments")->copyFields.Count(), 3);
  EXPECT_EQ(Entries(step2.p3_sTableCmb), (std::vector<std::string>{"CUSTOMERS", "ORDERS", "SHIPS"}));
  EXPECT_EQ(Entries(step2.p3_dTableLst), (std::vector<std::string>{"ORDERS", "Shipments"}));
  EXPECT_TRUE(plan().isDirty);
  // paneStale counts from 0, so pane 1 is [0] and pane 3 is [2]. Pane 3 refreshed itself after its
  // own change; pane 1 is only marked and reloads when it is next shown.
  EXPECT_TRUE(step2.paneStale[0]);
  EXPECT_FALSE(step2.paneStale[2]);
}

TEST_F(Wizard, PaneOneSendsAManySourceTableToPaneTwoAndKeepsItsOwn) {
  PlanOfThree();
  DlgCopyDB2 step2;
  step2.show();
  Choose(step2.pane1.dTableCmb, "ORDERS");
  EXPECT_EQ(Rows(step2.pane1.COlDefLv),
            (std::vector<std::string>{"ID=ID@ORDERS", "CUST_ID=CUST_ID@ORDERS", "AMOUNT=AMOUNT@ORDERS"}));
  // Still unapplied when the other table is chosen, so the checks at the end can tell whether the
  // pane kept its own table's edits.
  step2.pane1.filterTxt->setPlainText("AMOUNT > 1");  // an unapplied edit
  Choose(step2.pane1.dTableCmb, "ORDER_NAMES");
  EXPECT_EQ(desktop->Prompts(), (std::vector<std::string>{"More than one source tables involved in this table "
                                                          "copy.\r\nPlease edit it in n-to-1 mapping mode."}));
  EXPECT_EQ(step2.SSTab1->currentIndex(), 1);
  // The table box names the table the pane still holds, so Apply cannot
  // write ORDERS' columns over ORDER_NAMES.
  EXPECT_EQ(step2.pane1.dTableCmb->currentText(), "ORDERS");
  // Apply writes to the table the pane holds. The filter lands in ORDERS, while ORDER_NAMES keeps
  // its two mapped columns.
  step2.pane1.applyCmd->click();
  EXPECT_EQ(plan().CopyTables.Item("ORDER_NAMES")->copyFields.Count(), 2);
  EXPECT_EQ(plan().CopyTables.Item("ORDERS")->filter, "AMOUNT > 1");
}

TEST_F(Wizard, PaneTwoAsksAboutAOneSourceTable) {
  PlanOfThree();
  DlgCopyDB2 step2;
  step2.show();
  step2.SSTab1->setCurrentIndex(1);
  // The answer is queued before the choice, because the question is raised and answered inside the
  // box's change signal.
  desktop->Answer(vbNo);
  Choose(step2.pane2.dTableCmb, "ORDERS");
  EXPECT_EQ(step2.SSTab1->currentIndex(), 0);
  EXPECT_EQ(step2.pane2.COlDefLv->topLevelItemCount(), 0);
  // "No" sends the user to pane 1 and clears this box. With the index at -1, choosing ORDERS again
  // counts as a change, so the question can come a second time.
  EXPECT_EQ(step2.pane2.dTableCmb->currentIndex(), -1);

  step2.SSTab1->setCurrentIndex(1);
  desktop->Answer(vbYes);
  Choose(step2.pane2.dTableCmb, "ORDERS");
  EXPECT_EQ(step2.pane2.COlDefLv->topLevelItemCount(), 3);
  EXPECT_EQ(step2.pane2.dTableTxt->text(), "ORDERS");

  // A many-source table loads without a question.
  Choose(step2.pane2.dTableCmb, "ORDER_NAMES");
  // Boxes are counted from the start of the test: one for each time ORDERS was chosen and none for
  // ORDER_NAMES.
  EXPECT_EQ(desktop->boxes.size(), 2u);
  EXPECT_EQ(step2.pane2.joinTxt->toPlainText(), "ORDERS.CUST_ID = CUSTOMERS.ID");
  // Picking a mapped target column loads its mapping into the edit boxes: CNAME brings up
  // CUSTOMERS, NAME and its own name.
  Choose(step2.pane2.dColCmb, "CNAME");
  EXPECT_EQ(step2.pane2.sTableCmb->currentText(), "CUSTOMERS");
  EXPECT_EQ(step2.pane2.sColCmb->currentText(), "NAME");
  EXPECT_EQ(step2.pane2.dColNameTxt->text(), "CNAME");
  testing::SaveScreenshot(step2, "CopyWizardStep2Pane2");

  // Pane 2 proposes a name, adds a column from a third table, applies.
  step2.pane2.dColNameTxt->clear();
  // The table goes first, since the column box offers the columns of the chosen table. With the
  // name box empty, the source column's name is put in as the proposal.
  Choose(step2.pane2.sTableCmb, "ORDERS");
  Choose(step2.pane2.sColCmb, "AMOUNT");
  EXPECT_EQ(step2.pane2.dColNameTxt->text(), "AMOUNT");
  step2.pane2.addNewCmd->click();
  step2.pane2.applyCmd->click();
  // The first Apply stores the new column and ends the pending change, so the second has nothing
  // to write and says so.
  step2.pane2.applyCmd->click();
  EXPECT_EQ(desktop->Prompts().back(), "Nothing changed");
  std::vector<std::string> mapped;
  for (const auto& field : plan().CopyTables.Item("ORDER_NAMES")->copyFields.Elements())
    mapped.push_back(field->name + "=" + field->stable + "." + field->scolumn);
  // The added column goes to the end and the first two keep their places and sources.
  EXPECT_EQ(mapped, (std::vector<std::string>{"OID=ORDERS.ID", "CNAME=CUSTOMERS.NAME", "AMOUNT=ORDERS.AMOUNT"}));
  EXPECT_EQ(plan().CopyTables.Item("ORDER_NAMES")->join, "ORDERS.CUST_ID = CUSTOMERS.ID");
}

// The steps build on one another: each expected list is the whole view after that step, so a step
// can't be moved or removed without changing those after it. Names are compared without regard to
// case. Add keeps surrounding blanks, as in " Total ", while Update trims them, so " PRICE "
// becomes "PRICE".
TEST_F(Wizard, PaneOneColumnEdits) {
  PlanOfThree();
  DlgCopyDB2 step2;
  step2.show();
  DlgCopyDB2::Pane& pane = step2.pane1;
  Choose(pane.dTableCmb, "ORDERS");
  struct Step {
    const char* what;
    std::string column;  // chosen in the target-column box first ("" keeps it)
    std::string name;    // typed into the name box
    std::string source;  // chosen source column ("" keeps it)
    // Pointer to a member of Pane, so the table can name a button before it is bound to a pane;
    // the loop applies it to pane 1.
    QPushButton* DlgCopyDB2::Pane::*button;
    std::vector<std::string> rows;
    std::string prompt;
  } steps[] = {
      {"add keeps blanks",
       "",
       " Total ",
       "AMOUNT",
       &DlgCopyDB2::Pane::addNewCmd,
       {"ID=ID@ORDERS", "CUST_ID=CUST_ID@ORDERS", "AMOUNT=AMOUNT@ORDERS", " Total =AMOUNT@ORDERS"},
       ""},
      {"add under a name in other case",
       "",
       "amount",
       "ID",
       &DlgCopyDB2::Pane::addNewCmd,
       {"ID=ID@ORDERS", "CUST_ID=CUST_ID@ORDERS", "AMOUNT=AMOUNT@ORDERS", " Total =AMOUNT@ORDERS"},
       "amount is already used as target column name."},
      {"update changing case only",
       "CUST_ID",
       "Cust_Id",
       "",
       &DlgCopyDB2::Pane::updateCmd,
       {"ID=ID@ORDERS", "Cust_Id=CUST_ID@ORDERS", "AMOUNT=AMOUNT@ORDERS", " Total =AMOUNT@ORDERS"},
       ""},
      {"update renaming keeps the place",
       "AMOUNT",
       " PRICE ",
       "",
       &DlgCopyDB2::Pane::updateCmd,
       {"ID=ID@ORDERS", "Cust_Id=CUST_ID@ORDERS", "PRICE=AMOUNT@ORDERS", " Total =AMOUNT@ORDERS"},
       ""},
      {"update onto another row's name",
       "PRICE",
       "id",
       "",
       &DlgCopyDB2::Pane::updateCmd,
       {"ID=ID@ORDERS", "Cust_Id=CUST_ID@ORDERS", "PRICE=AMOUNT@ORDERS", " Total =AMOUNT@ORDERS"},
       "You did not select an existing column to update."},
      {"delete with another name typed",
       "ID",
       "IDX",
       "",
       &DlgCopyDB2::Pane::deleteCmd,
       {"ID=ID@ORDERS", "Cust_Id=CUST_ID@ORDERS", "PRICE=AMOUNT@ORDERS", " Total =AMOUNT@ORDERS"},
       "cannot delete a item with different names."},
      {"delete",
       "ID",
       "ID",
       "",
       &DlgCopyDB2::Pane::deleteCmd,
       {"Cust_Id=CUST_ID@ORDERS", "PRICE=AMOUNT@ORDERS", " Total =AMOUNT@ORDERS"},
       ""},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    desktop->boxes.clear();
    // The column is chosen before the name is typed, because the choice fills the name and source
    // boxes and would overwrite the typing. In "update changing case only", choosing CUST_ID sets
    // the source, "Cust_Id" replaces the name, and the row becomes Cust_Id=CUST_ID@ORDERS.
    if (!s.column.empty()) Choose(pane.dColCmb, s.column);
    pane.dColNameTxt->setText(QString::fromStdString(s.name));
    if (!s.source.empty()) Choose(pane.sColCmb, s.source);
    (pane.*s.button)->click();
    EXPECT_EQ(Rows(pane.COlDefLv), s.rows);
    EXPECT_EQ(desktop->Prompts(), s.prompt.empty() ? std::vector<std::string>{} : std::vector{s.prompt});
  }
  // The target-column box must follow the rows through adds, renames and deletes, in the same
  // order as the view.
  std::vector<std::string> targetBox = Entries(pane.dColCmb);
  EXPECT_EQ(targetBox, (std::vector<std::string>{"Cust_Id", "PRICE", " Total "}));
  // Nothing is in the plan before Apply.
  EXPECT_EQ(plan().CopyTables.Item("ORDERS")->copyFields.Count(), 3);
  pane.applyCmd->click();
  std::vector<std::string> applied;
  for (const auto& field : plan().CopyTables.Item("ORDERS")->copyFields.Elements())
    applied.push_back(field->name + "=" + field->scolumn);
  // Apply carries over the pane's rows as they stand: ID is gone, two columns have new names, and
  // the order is that of the view.
  EXPECT_EQ(applied, (std::vector<std::string>{"Cust_Id=CUST_ID", "PRICE=AMOUNT", " Total =AMOUNT"}));
}

TEST_F(Wizard, PaneOneApplyKeepsOrMovesTheTable) {
  PlanOfThree();
  DlgCopyDB2 step2;
  step2.show();
  DlgCopyDB2::Pane& pane = step2.pane1;
  Choose(pane.dTableCmb, "ORDERS");
  pane.applyCmd->click();
  // Loading a table fills the same controls a user edits, but must not count as a change.
  EXPECT_EQ(desktop->Prompts(), (std::vector<std::string>{"Nothing changed"}));

  pane.copyIndex->setChecked(false);
  pane.applyCmd->click();
  // With the name unchanged the table is updated in place, so ORDERS stays first.
  EXPECT_EQ(PlanTables(), (std::vector<std::string>{"ORDERS", "CUSTOMERS", "ORDER_NAMES"}));
  EXPECT_FALSE(plan().CopyTables.Item("ORDERS")->copyIndex);

  // Clashes with CUSTOMERS although the case differs. The refusal must leave the plan as it was.
  pane.dTableTxt->setText("customers");
  pane.applyCmd->click();
  EXPECT_EQ(desktop->Prompts().back(), "Target table name is used.");
  EXPECT_EQ(PlanTables(), (std::vector<std::string>{"ORDERS", "CUSTOMERS", "ORDER_NAMES"}));

  pane.dTableTxt->setText("Orders2");
  pane.applyCmd->click();
  // A new name moves the table to the end of the plan, while pane 1's box renames the entry where
  // it stands. That is why this list and the next differ in order until the pane is reloaded.
  EXPECT_EQ(PlanTables(), (std::vector<std::string>{"CUSTOMERS", "ORDER_NAMES", "Orders2"}));
  EXPECT_EQ(Entries(pane.dTableCmb), (std::vector<std::string>{"Orders2", "CUSTOMERS", "ORDER_NAMES"}));
  EXPECT_EQ(pane.dTableCmb->currentText(), "Orders2");
  EXPECT_FALSE(pane.changed);

  // Pane 3 was stale and shows the new name once shown.
  EXPECT_TRUE(step2.paneStale[2]);
  // Showing the tab is what triggers the reload of a stale pane.
  step2.SSTab1->setCurrentIndex(2);
  EXPECT_EQ(Entries(step2.p3_dTableLst), (std::vector<std::string>{"CUSTOMERS", "ORDER_NAMES", "Orders2"}));
  step2.p3_dTableLst->setCurrentRow(2);
  EXPECT_EQ(Rows(step2.p3_dColumnLv).size(), 3u);
  testing::SaveScreenshot(step2, "CopyWizardStep2Pane3");

  // Delete in pane 3 resets pane 1 the next time it shows.
  Choose(step2.p3_dTableCmb, "CUSTOMERS");
  // Delete goes by the table box, not by the list: Orders2 was made the list's current row above,
  // yet CUSTOMERS is the one removed.
  step2.p3_deleteCmd->click();
  EXPECT_EQ(PlanTables(), (std::vector<std::string>{"ORDER_NAMES", "Orders2"}));
  EXPECT_EQ(Entries(step2.p3_dTableLst), (std::vector<std::string>{"ORDER_NAMES", "Orders2"}));
  step2.SSTab1->setCurrentIndex(0);
  // The reload takes the plan's order, so Orders2 is now last, and the table that was loaded in
  // the pane is let go.
  EXPECT_EQ(Entries(pane.dTableCmb), (std::vector<std::string>{"ORDER_NAMES", "Orders2"}));
  EXPECT_EQ(pane.COlDefLv->topLevelItemCount(), 0);
}

TEST_F(Wizard, PanesKeepUnappliedEditsUntilNextDropsThem) {
  PlanOfThree();
  DlgCopyDB2 step2;
  step2.show();
  Choose(step2.pane1.dTableCmb, "CUSTOMERS");
  testing::SaveScreenshot(step2, "CopyWizardStep2Pane1");
  step2.pane1.filterTxt->setPlainText("NAME <> 'x'");
  // Neither pane is stale here, so changing tabs and coming back must not reload pane 1 over the
  // typed filter.
  step2.SSTab1->setCurrentIndex(2);
  step2.SSTab1->setCurrentIndex(0);
  EXPECT_EQ(step2.pane1.filterTxt->toPlainText(), "NAME <> 'x'");
  step2.pane1.nextCmd->click();
  EXPECT_TRUE(step2.Ok);
  // Next accepts the step but doesn't apply for the user: the typed filter never reaches the plan.
  EXPECT_EQ(plan().CopyTables.Item("CUSTOMERS")->filter, "");

  DlgCopyDB2 closed;
  closed.show();
  closed.close();
  // Ok separates the two ways out: Next sets it, and closing the window leaves it false.
  EXPECT_FALSE(closed.Ok);
}

// ---- step 3 and the picker

TEST_F(Wizard, StepThreeRunsSavesAndReadsTheLog) {
  PlanOfThree();
  DlgCopyDB3 step3;
  step3.show();
  // With both text boxes empty, each button gives its own message, and the count below shows that
  // no job row was written.
  step3.Execute->click();
  step3.saveCmd->click();
  EXPECT_EQ(desktop->Prompts(), (std::vector<std::string>{"Log file name is missng", "Job name is missing."}));
  EXPECT_EQ(RepositoryRows("SELECT count(*) FROM [fdk_default_dbalias].COPY_DB"), (std::vector<std::string>{"0"}));

  desktop->boxes.clear();
  const std::string log = folder() + "wizard.log";
  // The surrounding blanks must be trimmed, since the log is read back further down under the
  // plain path.
  step3.LogFileTxt->setText(QString::fromStdString("  " + log + " "));
  std::vector<bool> busyWhileRunning;
  // Samples the state from inside the run, each time the progress text changes. A sample is true
  // only if the busy flag is up and Execute is disabled at that moment.
  QObject::connect(step3.ProgressTxt, &QPlainTextEdit::textChanged, step3.ProgressTxt,
                   [&] { busyWhileRunning.push_back(TheProgram().FdkIsBusy && !step3.Execute->isEnabled()); });
  step3.Execute->click();
  // Without at least one sample, the count of false ones would be 0 and the next check would pass
  // without showing anything.
  ASSERT_FALSE(busyWhileRunning.empty());
  EXPECT_EQ(std::count(busyWhileRunning.begin(), busyWhileRunning.end(), false), 0)
      << "a task due meanwhile must not start inside the run";
  EXPECT_TRUE(desktop->boxes.empty()) << desktop->Prompts().front();
  EXPECT_FALSE(TheProgram().FdkIsBusy);
  EXPECT_TRUE(step3.Execute->isEnabled());
  EXPECT_NE(step3.ProgressTxt->toPlainText().indexOf("indxe for [tgt].CUSTOMERS is created successfully."), -1);
  EXPECT_NE(fdtest::ReadFile(log).find("[tgt].ORDER_NAMES is created."), std::string::npos);
  // The rows come from the join: order 1 belongs to customer 1, O'Brien, and order 2 to customer
  // 2, Lee.
  EXPECT_EQ(testing::Lines(TheProgram().Man().SQLRead("select OID, CNAME from [tgt].ORDER_NAMES order by OID")),
            (std::vector<std::string>{"1|O'Brien", "2|Lee"}));
  testing::SaveScreenshot(step3, "CopyWizardStep3");

  step3.jobNameTxt->setText(" nightly ");
  step3.saveCmd->click();
  EXPECT_EQ(RepositoryRows("SELECT JOB_NAME FROM [fdk_default_dbalias].COPY_DB"),
            (std::vector<std::string>{"nightly"}));
  step3.ReadLogCmd->click();
  // The log may be opened as a URL or by starting a program; the sum accepts either, but only one
  // of them and only once.
  ASSERT_EQ(desktop->urls.size() + desktop->starts.size(), 1u);

  step3.ExitCmd->click();
  EXPECT_TRUE(step3.Ok);
  EXPECT_FALSE(step3.isVisible());
}

// A copy into a server moves its rows by the engine, whose progress shows
// in step 3's panel while the run lasts.
TEST_F(Wizard, StepThreeShowsTheEnginesProgressDuringAServerCopy) {
  FD_REQUIRE_ENV(dsn, "FD_TEST_PG_DSN");
  // Unique names keep runs that share a server from touching each other's tables.
  const std::string target = Unique("c35wiz"), many = Unique("c35many");
  // The engine moves the rows between servers, and reports progress for
  // more rows than one array holds. (Rows of a SQLite file move through
  // a recordset: the driver the engine reads it with rounds doubles.)
  auto server = Connect(dsn);
  // Both drops are registered before the tables exist, so the server is cleaned up even when a
  // later check ends the test early.
  DropAtEnd(server, target);
  DropAtEnd(server, many);
  server->Execute("create table " + many + " as select g as id, 'row ' || g as name from generate_series(1, 2000) g");
  AddServerAlias("pg", dsn);
  // Both aliases use one dsn, so source and target are the same database under two names.
  AddServerAlias("pgsrc", dsn);
  CopyDatabase& p = plan();
  p.SetSrcDbAlias("pgsrc");
  p.SetTgtDbAlias("pg");
  auto table = std::make_shared<CopyTable>();
  table->Init(p, many, true, true);
  // Renamed after Init, which needs the source's name to map its columns. As both aliases reach
  // one database, keeping the name would make the target the source table itself.
  table->name = target;
  p.CopyTables.Add(table, target);
  DlgCopyDB3 step3;
  step3.show();
  step3.LogFileTxt->setText(QString::fromStdString(folder() + "pg.log"));
  bool panelSeen = false;
  // The run happens inside the click, so a text change is the test's chance to look at the panel
  // while it is up. The flag limits this to the first sighting and one screenshot.
  QObject::connect(step3.ProgressTxt, &QPlainTextEdit::textChanged, step3.ProgressTxt, [&] {
    if (panelSeen || !step3.BaseFrame->isVisible()) return;
    panelSeen = true;
    testing::SaveScreenshot(step3, "CopyWizardStep3Running");
  });
  step3.Execute->click();
  EXPECT_TRUE(panelSeen);
  EXPECT_FALSE(step3.BaseFrame->isVisible()) << "the panel goes when the run ends";
  EXPECT_NE(step3.ProgressTxt->toPlainText().indexOf("2000 rows inserted successfully."), -1);
}

TEST_F(Wizard, JobPickerListsTheUsersJobs) {
  {
    DlgGetCopyDBJob picker;
    // Init returns false and tells the user when there are no saved jobs, so the caller knows not
    // to show the picker.
    EXPECT_FALSE(picker.Init(testing::kUser));
    EXPECT_EQ(desktop->Prompts(), (std::vector<std::string>{"No Job to edit."}));
  }
  PlanOfThree();
  // Saving one plan under two names makes two jobs; the second save does not replace the first.
  plan().Save("first");
  plan().Save("second");
  DlgGetCopyDBJob picker;
  ASSERT_TRUE(picker.Init(testing::kUser));
  EXPECT_EQ(Entries(picker.ObjectCmb), (std::vector<std::string>{"first", "second"}));
  picker.show();
  testing::SaveScreenshot(picker, "CopyJobPicker");
  picker.ObjectCmb->setCurrentIndex(1);
  picker.OkCmd->click();
  EXPECT_TRUE(picker.Ok);
  EXPECT_EQ(picker.SelectedItem, "second");
  picker.ExitCmd->click();
  EXPECT_FALSE(picker.Ok);
  // Exit undoes an earlier OK and clears the choice, so a caller can't take up a stale job name.
  EXPECT_EQ(picker.SelectedItem, "");
}

TEST_F(Wizard, ListRoutinesFindAndRenameEntries) {
  QListWidget list;
  list.addItems({"a", "b", "a"});
  QComboBox combo;
  combo.addItems({"x", "y"});
  QTreeWidget view;
  view.addTopLevelItem(new QTreeWidgetItem(QStringList{"first"}));
  view.addTopLevelItem(new QTreeWidgetItem(QStringList{"second"}));
  QLineEdit other;
  struct Case {
    // Positions count from 0 for a list or combo box but from 1 for a tree. The match is
    // case-sensitive, the first of two equal entries wins, and -1 means not found or, as for the
    // line edit, a widget without entries.
    QWidget* control;
    const char* text;
    int position;
  } cases[] = {{&list, "a", 0},     {&list, "b", 1},      {&list, "A", -1},     {&combo, "y", 1}, {&combo, "Y", -1},
               {&view, "first", 1}, {&view, "second", 2}, {&view, "third", -1}, {&other, "", -1}};
  for (const Case& c : cases) EXPECT_EQ(copyDB::FindListItem(c.control, c.text), c.position) << c.text;

  // The new text comes before the old one. Renaming an entry to its own text does nothing: even
  // with the last argument true, no row becomes current.
  copyDB::RenameListItem(&list, "a", "a", true);
  EXPECT_EQ(Entries(&list), (std::vector<std::string>{"a", "b", "a"}));
  EXPECT_EQ(list.currentRow(), -1);
  copyDB::RenameListItem(&list, "c", "a", true);
  // Only the first "a" is renamed, and the true flag makes its row the current one.
  EXPECT_EQ(Entries(&list), (std::vector<std::string>{"c", "b", "a"}));
  EXPECT_EQ(list.currentRow(), 0);
  copyDB::RenameListItem(&combo, "z", "x", false);
  EXPECT_EQ(Entries(&combo), (std::vector<std::string>{"z", "y"}));
}

TEST_F(Wizard, StepThreeLogNameComesFromTheFileDialog) {
  DlgCopyDB3 step3;
  // The answer has to be queued before the click, because the file dialog is asked for and
  // answered within it.
  desktop->ChooseFileAnswer(folder() + "chosen.log");
  step3.GetLogNameCmd1->click();
  EXPECT_EQ(step3.LogFileTxt->text().toStdString(), folder() + "chosen.log");
  ASSERT_EQ(desktop->fileRequests.size(), 1u);
  EXPECT_TRUE(desktop->fileRequests[0].save);
  EXPECT_EQ(desktop->fileRequests[0].filter, "(*.log)|*.log");
  // No value stands for a cancelled dialog.
  desktop->ChooseFileAnswer(std::nullopt);
  step3.GetLogNameCmd1->click();
  EXPECT_EQ(step3.LogFileTxt->text().toStdString(), folder() + "chosen.log") << "a cancel keeps the name";
}

// ---- the commands, step by step as a user goes

TEST_F(Wizard, NewCopyJobGoesThroughTheThreeSteps) {
  const std::string log = folder() + "new.log";
  // Each modal step blocks the code that opened it, so the handler for the next one is registered
  // inside the current handler, before the click that leads there. An ASSERT in a handler leaves
  // that handler only, not the test.
  OnNextModal([&](QWidget* modal) {
    auto* step1 = qobject_cast<DlgCopyDB1*>(modal);
    // qobject_cast gives null for another class, so this also checks that the dialogs come up in
    // the right order.
    ASSERT_NE(step1, nullptr);
    Choose(step1->DAliasCmb, "tgt");
    Choose(step1->SAliasCmb, "src");
    Select(step1->STableLst, "CUSTOMERS");
    OnNextModal([&](QWidget* modal2) {
      auto* step2 = qobject_cast<DlgCopyDB2*>(modal2);
      ASSERT_NE(step2, nullptr);
      EXPECT_EQ(step2->SSTab1->currentIndex(), 0);
      OnNextModal([&](QWidget* modal3) {
        auto* step3 = qobject_cast<DlgCopyDB3*>(modal3);
        ASSERT_NE(step3, nullptr);
        step3->LogFileTxt->setText(QString::fromStdString(log));
        step3->Execute->click();
        step3->jobNameTxt->setText("customers");
        step3->saveCmd->click();
        step3->ExitCmd->click();
      });
      step2->pane1.nextCmd->click();
    });
    step1->NextCmd->click();
  });
  // Returns once the last step has closed, so the handlers may capture the test's locals by
  // reference.
  NewCopyJob(nullptr);
  EXPECT_TRUE(desktop->boxes.empty()) << desktop->Prompts().front();
  EXPECT_EQ(testing::Lines(TheProgram().Man().SQLRead("select NAME from [tgt].CUSTOMERS order by ID")),
            (std::vector<std::string>{"O'Brien", "Lee"}));

  // Editing the saved job opens it at step 2; leaving step 2 by its close
  // box ends the wizard.
  copyDB::ResetCopyPlan(testing::kUser);
  // The plan was reset just above, so what step 2 shows can only have come from the saved job.
  OnNextModal([&](QWidget* modal) {
    auto* picker = qobject_cast<DlgGetCopyDBJob*>(modal);
    ASSERT_NE(picker, nullptr);
    OnNextModal([&](QWidget* modal2) {
      auto* step2 = qobject_cast<DlgCopyDB2*>(modal2);
      ASSERT_NE(step2, nullptr);
      EXPECT_EQ(Entries(step2->pane1.dTableCmb), (std::vector<std::string>{"CUSTOMERS"}));
      EXPECT_EQ(step2->p3_sTableCmb->count(), 0) << "a loaded job has no source list";
      step2->close();
    });
    picker->OkCmd->click();
  });
  EditCopyJob(nullptr);
  // Closing step 2 ends the command without unloading the job: the plan keeps its table and its
  // name.
  EXPECT_EQ(PlanTables(), (std::vector<std::string>{"CUSTOMERS"}));
  EXPECT_EQ(plan().jname, "customers");
}

}  // namespace
}  // namespace ferrydesk
