// Index definitions and saving a grid's result, through the real library
// on a fresh program folder.

#include <filesystem>

#include <gtest/gtest.h>

#include "ado/recordset.h"
#include "fdtest/fixtures.h"
#include "ferrydesk/foundation/collection_routines.h"
#include "ferrydesk/foundation/data_grid.h"
#include "ferrydesk/foundation/program.h"
#include "ferrydesk/foundation/rendering.h"
#include "ferrydesk/foundation/save_result.h"
#include "ferrydesk/foundation/table_indexes.h"
#include "ferrydesk/testsupport/program_fixture.h"

namespace ferrydesk {
namespace {

using testing::ProgramFixture;

using IndexLoading = ProgramFixture;

TEST_F(IndexLoading, IndexesWithTheirColumnsInOrder) {
  AddLiteAlias({"create table orders (region text, num integer, note text, primary key (region, num))",
                "create index ix_note on orders (note, num desc)", "create table plain (a text, b text)"});
  std::shared_ptr<Index_Collection> indexes = LoadTableIndexes("lite", "orders");
  ASSERT_TRUE(indexes);
  ASSERT_EQ(indexes->Count(), 2);
  ASSERT_TRUE(indexes->Exists("IX_NOTE"));
  std::shared_ptr<IndexDef> note = indexes->Item("ix_note");
  EXPECT_EQ(note->name, "ix_note");
  EXPECT_FALSE(note->isPrimaryKey);
  EXPECT_FALSE(note->isUnique);
  ASSERT_EQ(note->columns.Count(), 2);
  EXPECT_EQ(vb::CStr(note->columns.Item(1)->name), "note");
  EXPECT_FALSE(note->columns.Item(1)->isDesc);
  EXPECT_EQ(vb::CStr(note->columns.Item(2)->name), "num");
  EXPECT_TRUE(note->columns.Item(2)->isDesc);

  std::shared_ptr<IndexDef> primary;
  for (const auto& index : indexes->Elements())
    if (index->name != "ix_note") primary = index;
  ASSERT_TRUE(primary);
  EXPECT_TRUE(primary->isPrimaryKey);
  EXPECT_TRUE(primary->isUnique);
  ASSERT_EQ(primary->columns.Count(), 2);
  EXPECT_EQ(vb::CStr(primary->columns.Item(1)->name), "region");
  EXPECT_EQ(vb::CStr(primary->columns.Item(2)->name), "num");

  EXPECT_FALSE(LoadTableIndexes("lite", "plain"));
}

TEST_F(IndexLoading, AnUnknownAliasRaisesTheLibrarysError) {
  EXPECT_NE(testing::ErrorNumberOf([] { LoadTableIndexes("nosuch", "t"); }), 0);
}

TEST_F(IndexLoading, AliasListNamesTheLibrarysAliases) {
  AddLiteAlias({"create table t (x integer)"}, "first");
  AddLiteAlias({"create table t (x integer)"}, "Second");
  std::shared_ptr<vb::Collection> names = GetAliasList();
  ASSERT_TRUE(names);
  std::vector<std::string> listed;
  for (const auto& entry : *names) listed.push_back(vb::CStr(entry.value));
  EXPECT_NE(std::find(listed.begin(), listed.end(), "first"), listed.end());
  EXPECT_EQ(vb::CStr(names->Item(vb::Variant("second"))), "Second");
  ClearCollection(*names);
  EXPECT_EQ(names->Count(), 0);
}

// The save-result dialog as SaveRecordsetByDialog sees it.
class ScriptedSaveDialog : public SaveResultDialog {
 public:
  void Reset() override { ++resets; }
  void ShowModal() override { ++shown; }
  bool Confirmed() const override { return confirmed; }
  std::string FileName() const override { return fileName; }
  std::string Supplement() const override { return supplement; }
  bool ToTable() const override { return toTable; }
  std::string TableName() const override { return tableName; }

  int resets = 0, shown = 0;
  bool confirmed = true, toTable = false;
  std::string fileName, supplement, tableName;
};

class SavingResults : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    AddItemsAlias();
    result = TheProgram().Man().SQLRead("lite:select id, name from items order by id");
    ASSERT_TRUE(result);
    window.resize(400, 300);
    grid = new DataGrid(&window);
    BindGridToRecordset(grid, result);
    window.show();
    result->MoveLast();  // the grid's own position must not move
  }

  QWidget window;
  DataGrid* grid = nullptr;
  fdk::RecordsetPtr result;
  ScriptedSaveDialog dialog;
};

TEST_F(SavingResults, AHiddenGridShowsNoDialog) {
  grid->hide();
  SaveRecordsetByDialog(grid, TheProgram().Man(), dialog);
  EXPECT_EQ(dialog.resets, 0);
  EXPECT_EQ(dialog.shown, 0);
}

TEST_F(SavingResults, ToAFileFromTheFirstRow) {
  dialog.fileName = folder() + "items.txt";
  SaveRecordsetByDialog(grid, TheProgram().Man(), dialog);
  EXPECT_EQ(dialog.resets, 1);
  EXPECT_EQ(dialog.shown, 1);
  const std::string text = fdtest::ReadFile(dialog.fileName);
  EXPECT_NE(text.find("apple"), std::string::npos) << text;
  EXPECT_NE(text.find("plum"), std::string::npos) << text;
  EXPECT_EQ(vb::CStr((*result)["name"]), "plum");
  EXPECT_TRUE(desktop->boxes.empty()) << desktop->Prompts()[0];
}

TEST_F(SavingResults, CancelSavesNothing) {
  dialog.confirmed = false;
  dialog.fileName = folder() + "never.txt";
  SaveRecordsetByDialog(grid, TheProgram().Man(), dialog);
  EXPECT_FALSE(std::filesystem::exists(dialog.fileName));
}

TEST_F(SavingResults, ToATableAndOntoAnExistingOne) {
  dialog.toTable = true;
  dialog.tableName = "[lite].copied";
  SaveRecordsetByDialog(grid, TheProgram().Man(), dialog);
  ASSERT_TRUE(desktop->boxes.empty()) << desktop->Prompts()[0];
  vb::Variant count = TheProgram().Man().SQLReadOne("lite:select count(*) from copied");
  EXPECT_EQ(vb::CLng(count), 3);

  SaveRecordsetByDialog(grid, TheProgram().Man(), dialog);
  ASSERT_EQ(desktop->boxes.size(), 1u);
  EXPECT_FALSE(desktop->boxes[0].prompt.empty());
  EXPECT_EQ(desktop->boxes[0].style, vbOKOnly);
  EXPECT_EQ(vb::CLng(TheProgram().Man().SQLReadOne("lite:select count(*) from copied")), 3);
}

TEST_F(SavingResults, AGridWithoutARecordsetShowsTheError) {
  BindGridToRecordset(grid, vb::Variant());
  dialog.fileName = folder() + "none.txt";
  SaveRecordsetByDialog(grid, TheProgram().Man(), dialog);
  ASSERT_EQ(desktop->boxes.size(), 1u);
  EXPECT_EQ(desktop->boxes[0].prompt, "Object variable or With block variable not set");
}

}  // namespace
}  // namespace ferrydesk
