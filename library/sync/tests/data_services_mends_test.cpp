// The data services' guards: relocation never trusts a record file it did
// not make, refuses sources it cannot delete from, and refuses while the
// work tables are in use; ClearData's counts and refusals; query sources;
// text folders as source and as insert-only target.

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "ado/recordset.h"
#include "fdk/facade/db_ferry.h"
#include "fdk/foundation/errors.h"
#include "fdk/foundation/program_folder.h"
#include "fdk/foundation/text_scan.h"
#include "fdk/sync/work_tables.h"
#include "sync_fixture.h"

namespace fdk::testing {
namespace {

namespace fs = std::filesystem;
using fdtest::ErrorOf;

// Both bases are needed: a vb::Object can travel inside the Variant that AttachProgressTextbox
// takes, and ProgressTextBox supplies the calls that write into it. Every piece is appended to one
// string, so a test can compare the whole report.
class RecordingBox : public vb::Object, public ProgressTextBox {
 public:
  bool IsEmpty() const override { return text.empty(); }
  void InsertAtEnd(std::string_view more) override { text += more; }
  std::string text;
};

// Against kTarget, key 1 is equal, key 3 differs (30 against 31), and keys 4 and 7 exist only
// here. Amount 5000 breaks the target's check (amount < 1000), so row 7 is the one the target
// refuses.
const Texts kSource = {"(1, 'a', 10)", "(3, 'c', 30)", "(4, 'd', 40)", "(7, 'g', 5000)"};
const Texts kTarget = {"(1, 'a', 10)", "(3, 'c', 31)"};

// Keeps the two qualified table names that MakeEnginePair fills in; the row readers and Relocate
// use them, so a test must call MakeEnginePair first and skip when it returns false.
class Mends : public SyncFixture {
 protected:
  // A SQLite-file source and a PostgreSQL target, which refuses row 7.
  bool MakeEnginePair() {
    if (!Available(Db::Pg)) return false;
    source_ = MakeTable(Db::LiteFile, "lite", "k integer, name varchar(10), amount integer", kSource, "orders");
    target_ =
        MakeTable(Db::Pg, "pg", "k integer, name varchar(10), amount integer check (amount < 1000)", kTarget, "orders");
    return true;
  }
  Texts SourceRows() { return Lines(ferry->SQLRead("select k, name, amount from " + source_ + " order by k")); }
  // Reads over the server's own connection, not through the ferry, so the check does not depend on
  // the code under test. The 5 cuts off "[pg].", which ties this method to a two-letter alias.
  Texts TargetRows() {
    return Lines(Connection(Db::Pg)->Execute("select k, name, amount from " + target_.substr(5) + " order by k"));
  }
  // The star marks k as the key column; name and amount are the values compared and written.
  std::string TableDef(const std::string& table) const { return table + "(k*, name, amount)"; }
  // Drops the three counts, because the tests that call this look only at the tables, the files or
  // the error.
  void Relocate() {
    int32_t u = 0, i = 0, d = 0;
    ferry->RelocateData(TableDef(source_), TableDef(target_), u, i, d);
  }
  std::string source_;
  std::string target_;
};

TEST_F(Mends, AStaleRecordFileInTheCurrentFolderIsNeverRead) {
  if (!MakeEnginePair()) GTEST_SKIP() << "fixture servers not running";
  // Files of an earlier run that claim every key.
  fdtest::ScratchDir cwd;
  // Both files list keys 1, 3, 4 and 7 as written to the target. If the relocation took them as
  // its own records, it would also delete row 7 from the source, although the target refused it.
  for (const char* name : {"UPDATED_REC.XML", "INSERTED_REC.XML"}) {
    auto keys = ado::Recordset::Create();
    // A recordset built by hand needs its fields appended before Open; afterwards they can no
    // longer be added.
    keys->Fields().Append("k", ado::adInteger);
    keys->Open();
    for (int32_t k : {1, 3, 4, 7}) {
      keys->AddNew();
      keys->Fields(vb::Variant("k")).SetValue(vb::Variant(k));
      keys->Update();
    }
    keys->Save((cwd / name).string());
  }
  // The current folder belongs to the whole process, so it is put back before the checks. Those
  // reach the planted files through the full path of cwd.
  const fs::path before = fs::current_path();
  fs::current_path(cwd.path());
  Relocate();
  fs::current_path(before);
  // Keys 1, 3 and 4 have left and only 7 remains, which shows that the deletion followed what the
  // target really took in this run.
  EXPECT_EQ(SourceRows(), Texts{"7|g|5000"}) << "the refused row stays";
  // The planted files must also survive: cleaning up after a relocation may remove its own files
  // only.
  EXPECT_TRUE(fs::exists(cwd / "UPDATED_REC.XML"));
  EXPECT_TRUE(fs::exists(cwd / "INSERTED_REC.XML"));
}

TEST_F(Mends, AnUnwritableTempFolderFailsTheRelocationBeforeAnythingIsWritten) {
  if (!MakeEnginePair()) GTEST_SKIP() << "fixture servers not running";
  // Two levels are missing, so creating just the last folder would not be enough to make the path
  // usable.
  const fs::path missing = home / "no" / "such";
  // Declared outside the block so that it outlives the changed TMPDIR; the checks below run with
  // the old environment back in place.
  Error error(0, "", "");
  {
    fdtest::ScopedEnv tmp("TMPDIR", missing.string());
    error = ErrorOf([&] { Relocate(); });
  }
  EXPECT_EQ(error.number(), LibErrorNumber(liberr::kFreeText));
  EXPECT_NE(error.description().find(missing.string()), std::string::npos) << error.description();
  // Key 3 still reads 31 in the target and all four source rows are there, so the failure came
  // before the first update, insert or delete.
  EXPECT_EQ(SourceRows(), (Texts{"1|a|10", "3|c|30", "4|d|40", "7|g|5000"}));
  EXPECT_EQ(TargetRows(), (Texts{"1|a|10", "3|c|31"}));
  EXPECT_FALSE(fs::exists(home / "no"));
}

TEST_F(Mends, TheRecordFolderGoesWithItsFiles) {
  if (!MakeEnginePair()) GTEST_SKIP() << "fixture servers not running";
  // A folder of the test's own as TMPDIR makes the emptiness check exact: whatever is left in it
  // was left by this relocation.
  fdtest::ScratchDir tmp;
  {
    fdtest::ScopedEnv env("TMPDIR", tmp.path().string());
    Relocate();
  }
  EXPECT_TRUE(fs::is_empty(tmp.path()));
  // The new rows prove that the relocation ran to its end; without this check an operation that
  // did nothing would also leave the folder empty.
  EXPECT_EQ(TargetRows(), (Texts{"1|a|10", "3|c|30", "4|d|40"}));
}

TEST_F(Mends, AnOperationWhileAnotherHoldsTheWorkTablesIsRefused) {
  if (!MakeEnginePair()) GTEST_SKIP() << "fixture servers not running";
  auto other = std::make_shared<DbFerry>();
  // The lock belongs to a second ferry but names the same application database, and it is held
  // until the test ends. Both calls below therefore meet work tables that are in use.
  WorkTableLock hold(other.get(), AppDbPath());
  int32_t taskType = 3, u = 0, i = 0, d = 0;
  EXPECT_EQ(
      ErrorOf([&] { ferry->TransferData(TableDef(source_), TableDef(target_), taskType, u, i, d); }).description(),
      "The work tables of " + AppDbPath() + " are in use by another data-service operation.");
  EXPECT_EQ(ErrorOf([&] { ferry->CompareData(TableDef(source_), TableDef(target_)); }).number(),
            LibErrorNumber(liberr::kFreeText));
  EXPECT_EQ(TargetRows(), (Texts{"1|a|10", "3|c|31"}));
}

TEST_F(Mends, ClearDataCountsPastTheSixteenBitLimit) {
  // Both tables get the same 40,000 rows, so task type 16, the rows equal on both sides, selects
  // the whole target.
  const Texts rows = {
      "with recursive c(x) as (select 1 union all select x + 1 from c where x < 40000) "
      "insert into t select x, 'n' || x from c"};
  const std::string source = MakeLiteTable("a", "t", "k integer, name varchar(10)", rows);
  const std::string target = MakeLiteTable("b", "t", "k integer, name varchar(10)", rows);
  auto box = std::make_shared<RecordingBox>();
  ferry->AttachProgressTextbox(vb::Variant(std::static_pointer_cast<vb::Object>(box)));
  int32_t taskType = 16;
  // The returned count stops at 32767, the largest signed 16-bit number, while the report gives
  // the true 40000. A caller that needs the exact number of a large deletion cannot take it from
  // the return value.
  EXPECT_EQ(ferry->ClearData(source + "(k*, name)", target + "(k*, name)", taskType), 32767);
  EXPECT_EQ(box->text, "40000 rows deleted from [b].T");
  EXPECT_EQ(vb::CLng(ferry->SQLReadOne("select count(*) from " + target)), 0);
}

TEST_F(Mends, ClearDataRefusesATaskTypeWithoutItsBits) {
  if (!MakeEnginePair()) GTEST_SKIP() << "fixture servers not running";
  // None of these contains 8, 16 or 32: 448 is 64 + 128 + 256. A refusal must therefore look at
  // the bits and not just at whether the value is zero.
  for (int32_t taskType : {0, 1, 64, 448}) {
    // ClearData takes the task type by reference and may change it, so the value expected in the
    // message is copied first.
    const int32_t passed = taskType;
    EXPECT_EQ(ErrorOf([&] { ferry->ClearData(TableDef(source_), TableDef(target_), taskType); }).description(),
              "ClearData needs TaskType 8, 16, 32 or a sum of them, not " + std::to_string(passed) + ".");
  }
  EXPECT_EQ(TargetRows(), (Texts{"1|a|10", "3|c|31"}));
}

TEST_F(Mends, AQuerySourceTransfersButIsNeverRelocated) {
  if (!MakeEnginePair()) GTEST_SKIP() << "fixture servers not running";
  int32_t taskType = 1, u = 0, i = 0, d = 0;
  // The alias stands before the colon and the query names its table without it. The condition k <
  // 5 leaves out row 7, so the target has nothing to refuse.
  const std::string query = "lite: select k, name, amount from orders where k < 5";
  ferry->TransferData(query, TableDef(target_), taskType, u, i, d);
  // Only key 4 is new. Key 3 differs too, but task type 1 inserts without updating, so the target
  // keeps 31.
  EXPECT_EQ(i, 1);
  EXPECT_EQ(TargetRows(), (Texts{"1|a|10", "3|c|31", "4|d|40"}));
  EXPECT_EQ(ErrorOf([&] { ferry->RelocateData(query, TableDef(target_), u, i, d); }).number(),
            LibErrorNumber(liberr::kRelocateFromQuery));
  EXPECT_EQ(TargetRows(), (Texts{"1|a|10", "3|c|31", "4|d|40"}));
  EXPECT_EQ(SourceRows(), (Texts{"1|a|10", "3|c|30", "4|d|40", "7|g|5000"}));
}

// Keys that differ only in case are two rows of a case-blind target: an
// update of one leaves the other.
TEST_F(Mends, KeysThatDifferInCaseAreUpdatedApart) {
  for (const Db db : {Db::LiteFile, Db::SqliteDsn}) {
    if (!Available(db)) continue;
    SCOPED_TRACE(NameOf(db));
    const std::string alias = db == Db::LiteFile ? "nocase" : "nocasedsn";
    const std::string source =
        MakeTable(Db::LiteFile, "casesrc", "k varchar(10), v integer", {"('ab', 9)", "('AB', 1)"}, "c");
    // Under nocase the condition k = 'ab' matches both rows. An update that relied on the column's
    // own collation would also set 'AB' to 9.
    const std::string target =
        MakeTable(db, alias, "k varchar(10) collate nocase, v integer", {"('ab', 1)", "('AB', 1)"}, "c");
    int32_t taskType = 2, u = 0, i = 0, d = 0;
    ferry->TransferData(source + "(k*, v)", target + "(k*, v)", taskType, u, i, d);
    EXPECT_EQ(u, 1);
    // The part after the alias, for the connection that reads the DSN table directly; the SQLite
    // file is read through the ferry and keeps the full name.
    const std::string bare = target.substr(target.find("].") + 2);
    // Under nocase the two keys would tie and could come in either order. Binary order puts 'AB'
    // first, since capitals have the smaller byte values.
    auto rows = db == Db::LiteFile ? ferry->SQLRead("select k, v from " + target + " order by k collate binary")
                                   : Connection(db)->Execute("select k, v from " + bare + " order by k collate binary");
    EXPECT_EQ(Lines(rows), (Texts{"AB|1", "ab|9"}));
  }
}

// Equal rows stay equal across the kinds each side reads them in: a SQLite
// file's texts and numbers against the servers' timestamps, doubles and
// nullable integers.
TEST_F(Mends, EqualRowsOfDifferentColumnTypesAreEqual) {
  // 0.5 and 1.25 have exact binary forms, so rounding cannot make the doubles differ. The NULL in
  // row 2 checks that two Nulls count as equal.
  const Texts rows = {"(1, 'one', 0.5, '2026-01-01 00:00:01', 1)", "(2, 'two', 1.25, '2026-12-31 23:59:59', NULL)"};
  const std::string source = MakeTable(Db::LiteFile, "lite",
                                       "k integer, name varchar(40), amount double precision, "
                                       "stamp datetime, maybe integer",
                                       rows, "typed");
  for (const Db db : {Db::Pg, Db::Maria}) {
    if (!Available(db)) continue;
    SCOPED_TRACE(NameOf(db));
    const std::string target = MakeTable(db, NameOf(db) == std::string("Pg") ? "pgt" : "mariat",
                                         "k integer, name varchar(40), amount double precision, stamp timestamp "
                                         "null, maybe integer",
                                         rows, "typed");
    const std::string columns = "(k*, name, amount, stamp, maybe)";
    CollectionPtr items = ferry->CompareData(source + columns, target + columns);
    ASSERT_EQ(items->Count(), 1);
    EXPECT_EQ(vb::CStr(items->Item(vb::Variant(int32_t{1}))), "No difference found.");
    // The sides are swapped so that each engine's column types are read once as source and once as
    // target.
    items = ferry->CompareData(target + columns, source + columns);
    ASSERT_EQ(items->Count(), 1);
    EXPECT_EQ(vb::CStr(items->Item(vb::Variant(int32_t{1}))), "No difference found.");
  }
}

class TextFolders : public SyncFixture {
 protected:
  void SetUp() override {
    SyncFixture::SetUp();
    // The second text describes the file's columns and types k as Integer, to match the integer
    // key of the SQLite table.
    AddTextAlias("t.txt", "k,name\n1,a\n2,b\n3,c\n",
                 "[t.txt]\nColNameHeader=True\nFormat=CSVDelimited\nCol1=k Integer\nCol2=name Char Width 10\n");
    // Against the text file, key 1 is equal, 2 differs, 9 exists only here, and 3 only in the
    // file.
    lite_ = MakeTable(Db::LiteFile, "lite", "k integer, name varchar(10)", {"(1, 'a')", "(2, 'x')", "(9, 'z')"});
  }
  std::string lite_;
};

TEST_F(TextFolders, ATextFolderSourceTransfersAndIsNeverRelocated) {
  // 3 is 1 + 2, insert and update: key 2 becomes 'b' and key 3 is added. Row 9 stays because a
  // transfer deletes nothing.
  int32_t taskType = 3, u = 0, i = 0, d = 0;
  ferry->TransferData("[csv].t(k*, name)", lite_ + "(k*, name)", taskType, u, i, d);
  EXPECT_EQ(u, 1);
  EXPECT_EQ(i, 1);
  EXPECT_EQ(Lines(ferry->SQLRead("select k, name from " + lite_ + " order by k")), (Texts{"1|a", "2|b", "3|c", "9|z"}));
  const Error refused = ErrorOf([&] { ferry->RelocateData("[csv].t(k*, name)", lite_ + "(k*, name)", u, i, d); });
  EXPECT_EQ(refused.number(), LibErrorNumber(liberr::kFreeText));
  EXPECT_NE(refused.description().find("csv"), std::string::npos) << refused.description();
}

TEST_F(TextFolders, ATextFolderTargetTakesNewRows) {
  int32_t taskType = 1, u = 0, i = 0, d = 0;
  ferry->TransferData(lite_ + "(k*, name)", "[csv].t(k*, name)", taskType, u, i, d);
  // Only row 9 is new to the file. Key 2 differs, but task type 1 leaves it, so the file still
  // reads 'b'.
  EXPECT_EQ(i, 1);
  EXPECT_EQ(Lines(ferry->SQLRead("select k, name from [csv].t order by k")), (Texts{"1|a", "2|b", "3|c", "9|z"}));
}

}  // namespace
}  // namespace fdk::testing

namespace fdk::testing {
namespace {

TEST_F(SyncFixture, TheTemplatesSelfTestTriesEveryTemplateAndChangesNothing) {
  auto box = std::make_shared<RecordingBox>();
  ferry->AttachProgressTextbox(vb::Variant(std::static_pointer_cast<vb::Object>(box)));
  // Taken before the run: the templates are tried on DB_OBJECT itself, and the same count
  // afterwards shows that no row was lost or added.
  const vb::Variant before = ferry->SQLReadOne("select count(*) from [fdk_default_dbalias].DB_OBJECT");
  ferry->TestNewRoutine();
  EXPECT_EQ(box->text.find("***Failed"), std::string::npos) << box->text;
  for (const std::string expected :
       {"UPDATE DB_OBJECT SET PARAM_NAME = ?, RESULT_TYPE = ? WHERE DBMS = ? AND OBJECT_NAME = ?",
        "DELETE FROM [fdk_default_dbalias].DB_OBJECT t WHERE EXISTS(SELECT s.* FROM "
        "[fdk_default_dbalias].TargetExtraKey s WHERE s.DBMS=t.DBMS AND s.OBJECT_NAME=t.OBJECT_NAME)"}) {
    EXPECT_NE(box->text.find(expected), std::string::npos) << expected << "\n" << box->text;
  }
  // The two engine paths' deletes, with their markers, are listed too.
  size_t deletes = 0;
  // The first hit must be the complete statement with its markers; later hits need only its
  // beginning. The set-based delete is not counted, because there the alias stands between FROM
  // and DB_OBJECT.
  for (size_t at = box->text.find("DELETE FROM DB_OBJECT WHERE DBMS = ? AND OBJECT_NAME = ?"); at != std::string::npos;
       at = box->text.find("DELETE FROM DB_OBJECT WHERE", at + 1)) {
    ++deletes;
  }
  EXPECT_EQ(deletes, 2u);
  for (const std::string& name : AllWorkTableNames()) EXPECT_FALSE(AppTableExists(name)) << name;
  EXPECT_EQ(ferry->SQLReadOne("select count(*) from [fdk_default_dbalias].DB_OBJECT"), before);

  // Taken only now, since the run above needs the work tables itself and would have been refused.
  WorkTableLock other(nullptr, AppDbPath());
  EXPECT_EQ(ErrorOf([&] { ferry->TestNewRoutine(); }).number(), LibErrorNumber(liberr::kFreeText));
}

}  // namespace
}  // namespace fdk::testing
