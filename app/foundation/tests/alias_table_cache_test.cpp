// The alias table cache and the refresh dialog, on the real library.

#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include "appdb/database.h"
#include "fdk/foundation/errors.h"
#include "ferrydesk/foundation/alias_table_cache.h"
#include "ferrydesk/foundation/program.h"
#include "ferrydesk/testsupport/modal.h"
#include "ferrydesk/testsupport/program_fixture.h"
#include "ferrydesk/testsupport/screenshot.h"

namespace ferrydesk {
namespace {

using namespace DbInforStore;
using testing::ErrorNumberOf;
using testing::ProgramFixture;

// Checks that the table list of an alias is read once and then shared until it is dropped or the
// alias is registered again, and that the refresh dialog counts as confirmed through its OK button
// but not through its other exits. The cache tests change a SQLite file without telling the cache
// and compare list objects as well as names, since identity shows whether a new read took place.
// The dialog tests put fixed names in the program's alias list and need no database.
std::vector<std::string> Names(const std::shared_ptr<vb::Collection>& tables) {
  std::vector<std::string> names;
  if (tables)
    for (const auto& entry : *tables) names.push_back(vb::CStr(entry.value));
  return names;
}

class AliasCache : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    path = AddLiteAlias({"create table a (x integer)"});
  }
  // Writes through a connection of its own, so the cache gets no notice and a list read earlier
  // stays as it was.
  void AddTable(const std::string& name) {
    auto db = appdb::Database::Open(path);
    db->ExecuteSqlite("create table " + name + " (x integer)");
  }
  std::string path;
};

TEST_F(AliasCache, ReadsOnceAndSharesTheList) {
  // FindAliasInfo looks up without reading, so it returns null until GetAliasInfo has filled the
  // entry.
  EXPECT_FALSE(FindAliasInfo("lite"));
  std::shared_ptr<vb::Collection> first = GetAliasInfo("lite");
  EXPECT_EQ(Names(first), std::vector<std::string>{"a"});
  AddTable("b");
  // Cached: the same object, in any letter case, without the new table.
  EXPECT_EQ(GetAliasInfo("lite"), first);
  EXPECT_EQ(GetAliasInfo("LITE"), first);
  EXPECT_EQ(FindAliasInfo("Lite"), first);
  EXPECT_EQ(Names(first), std::vector<std::string>{"a"});
}

TEST_F(AliasCache, DropReadsAgain) {
  std::shared_ptr<vb::Collection> old = GetAliasInfo("lite");
  AddTable("b");
  // The drop reads the list again at once: FindAliasInfo, which does not read, finds the new list
  // right after it.
  DropAliasInfo("LITE");
  std::shared_ptr<vb::Collection> fresh = FindAliasInfo("lite");
  ASSERT_TRUE(fresh);
  // The comparison means something because old still holds the first list, whose address therefore
  // cannot be used again for the new one.
  EXPECT_NE(fresh, old);
  EXPECT_EQ(Names(fresh), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Names(old), std::vector<std::string>{"a"});  // a holder keeps the old list
  // A name without an entry is read.
  AddLiteAlias({"create table t1 (x integer)"}, "other");
  DropAliasInfo("other");
  EXPECT_EQ(Names(FindAliasInfo("other")), std::vector<std::string>{"t1"});
}

TEST_F(AliasCache, AnUnknownAliasRaisesAndCachesNothing) {
  std::string description;
  EXPECT_EQ(ErrorNumberOf([] { GetAliasInfo("nosuch"); }, &description),
            fdk::LibErrorNumber(fdk::liberr::kAliasNotDefined))
      << description;
  // A failed read must leave no entry behind, not even an empty list that would look like an alias
  // without tables.
  EXPECT_FALSE(FindAliasInfo("nosuch"));
  EXPECT_EQ(ErrorNumberOf([] { DropAliasInfo("nosuch"); }), fdk::LibErrorNumber(fdk::liberr::kAliasNotDefined));
}

TEST_F(AliasCache, AnAliasAddedAgainIsReadAgain) {
  EXPECT_EQ(Names(GetAliasInfo("lite")), std::vector<std::string>{"a"});
  TheProgram().Man().RemoveDbAlias("lite");
  // Gone from the library: the entry stays.
  EXPECT_EQ(Names(GetAliasInfo("lite")), std::vector<std::string>{"a"});
  const std::string other = AddLiteAlias({"create table z (x integer)"}, "elsewhere");
  // Registering the name again is what ends the old entry; its removal alone did not. The list
  // goes from a to z with no DropAliasInfo in between.
  TheProgram().Man().AddDbAlias("lite", other);
  EXPECT_EQ(Names(GetAliasInfo("lite")), std::vector<std::string>{"z"});
}

// Call this before exec(), which blocks until the dialog closes. A failed assertion leaves the
// inner function, so action is not run with a null dialog.
void WhenShown(std::function<void(QDialog*)> action) {
  testing::OnNextModal([action](QWidget* modal) {
    auto* dialog = qobject_cast<QDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    action(dialog);
  });
}

class RefreshDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgram();
    TheProgram().AliasList = [] { return std::vector<std::string>{"lite", "pg", "Maria"}; };
  }
  void TearDown() override { ResetProgram(); }
};

TEST_F(RefreshDialog, ListsTheAliasesAndOKConfirms) {
  DlgRefresh dialog;
  EXPECT_EQ(dialog.objectName(), "DlgRefresh");
  EXPECT_EQ(dialog.windowTitle(), "Get Fresh Schema Information");
  ASSERT_EQ(dialog.ComboAlias->count(), 3);
  EXPECT_EQ(dialog.ComboAlias->itemText(0), "lite");
  // The order is the one given: a sort, with or without regard to letter case, would put Maria
  // ahead of pg.
  EXPECT_EQ(dialog.ComboAlias->itemText(2), "Maria");
  WhenShown([](QDialog* shown) {
    testing::SaveScreenshot(*shown, "DlgRefresh");
    shown->findChild<QComboBox*>("ComboAlias")->setCurrentIndex(1);
    QTest::mouseClick(shown->findChild<QPushButton*>("OKButton"), Qt::LeftButton);
  });
  dialog.exec();
  EXPECT_TRUE(dialog.Confirmed);
  EXPECT_TRUE(dialog.isHidden());
  EXPECT_EQ(dialog.ComboAlias->currentText(), "pg");
}

TEST_F(RefreshDialog, CancelEscapeAndTheFrameAreCancel) {
  DlgRefresh dialog;
  std::function<void(QDialog*)> exits[] = {
      [](QDialog* shown) { QTest::mouseClick(shown->findChild<QPushButton*>("CancelButton"), Qt::LeftButton); },
      [](QDialog* shown) { QTest::keyClick(shown, Qt::Key_Escape); },
      [](QDialog* shown) { shown->close(); },
  };
  for (auto& exit : exits) {
    // Set before each pass, because a flag that was already false would satisfy the check without
    // the exit having cleared it.
    dialog.Confirmed = true;
    WhenShown(exit);
    dialog.exec();
    EXPECT_FALSE(dialog.Confirmed);
    EXPECT_TRUE(dialog.isHidden());
  }
}

}  // namespace
}  // namespace ferrydesk
