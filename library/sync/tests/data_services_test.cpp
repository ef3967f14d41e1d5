// The data services end to end on real aliases: one table of cases on a
// pair through the engine (SQLite file to PostgreSQL) and a set-based pair
// (PostgreSQL to SQLite file), checking both tables, the counts and the
// report lines.

#include "fdk/sync/data_services.h"

#include <gtest/gtest.h>

#include <functional>

#include "ado/recordset.h"
#include "fdk/foundation/errors.h"
#include "fdk/foundation/text_scan.h"
#include "fdk/sync/table_specification.h"
#include "fdk/sync/work_tables.h"
#include "sync_fixture.h"
#include "vb/collection.h"
#include "vb/text.h"

namespace fdk::testing {
namespace {

using fdtest::ErrorOf;

// Equal rows 1 and 2, 3 differs, 4 and 5 only in the source, 6 only in the
// target; on the engine path 7 is a source row the target refuses.
const Texts kSource = {"(1, 'a', 10)", "(2, 'b', 20)", "(3, 'c', 30)", "(4, 'd', 40)", "(5, 'e', 50)"};
const Texts kTarget = {"(1, 'a', 10)", "(2, 'b', 20)", "(3, 'c', 31)", "(6, 'f', 60)"};
// The check turns away only row 7 with its 5000; every other amount in both lists is at most 60.
constexpr const char* kColumns = "k integer, name varchar(10), amount integer check (amount < 1000)";

struct PairKind {
  Db source;
  Db target;
  bool engine;  // the target is reached through the engine
};

// Runs each test once per PairKind. MakeTables sets both table names, which the other helpers rely
// on, so it comes before them.
class DataServices : public SyncFixture, public ::testing::WithParamInterface<PairKind> {
 protected:
  void MakeTables() {
    const PairKind kind = GetParam();
    Texts source = kSource;
    // Only the engine pairs get a row the target refuses. Cases adds the same row to its expected
    // source under the same flag, so the two places must change together.
    if (kind.engine) source.push_back("(7, 'g', 5000)");
    // The source's text column is ordinary text wider than any VARCHAR.
    source_ = MakeTable(kind.source, AliasOf(kind.source), "k integer, name text, amount integer", source, "orders");
    target_ = MakeTable(kind.target, AliasOf(kind.target), kColumns, kTarget, "orders");
  }
  static std::string AliasOf(Db db) { return vb::Lower(NameOf(db)); }
  // A SQLite file is read through the ferry under its full name. The other databases are asked on
  // their own connection, which does not know the alias, so "[pg].orders" is cut to "orders".
  Texts TableRows(Db db, const std::string& table) {
    const std::string bare = table.substr(table.find("].") + 2);
    if (db == Db::LiteFile) {
      return Lines(ferry->SQLRead("select k, name, amount from " + table + " order by k"));
    }
    return Lines(Connection(db)->Execute("select k, name, amount from " + bare + " order by k"));
  }
  // A new box for each operation, so that its text holds that operation's report and nothing from
  // the case before.
  std::shared_ptr<RecordingBox> Box() {
    auto box = std::make_shared<RecordingBox>();
    ferry->AttachProgressTextbox(vb::Variant(std::static_pointer_cast<vb::Object>(box)));
    return box;
  }
  // The text with {S} and {T} replaced by the tables as reports show them.
  std::string Shown(std::string text) const {
    for (const auto& [marker, table] : {std::pair{"{S}", source_}, std::pair{"{T}", target_}}) {
      for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker)) {
        // 3 is the length of either marker. The search starts over from the front after each
        // replacement and ends when no marker is left.
        text.replace(at, 3, NormalizeTableName(table));
      }
    }
    return text;
  }
  std::string TableDef(const std::string& table) const { return table + "(k*, name, amount)"; }

  std::string source_;
  std::string target_;
};

struct Counts {
  int32_t updated;
  int32_t inserted;
  int32_t deleted;
};

// One operation with the state expected after it. The 4 is this table's own sign for RelocateData
// and is not passed to the library as a task type.
struct ServiceCase {
  const char* name;
  int32_t taskType;  // TransferData 1-3, 4 RelocateData, 8-56 ClearData
  Texts sourceAfter;
  Texts targetAfter;
  Counts counts;
  std::string report;
};

const Texts kSourceRows = {"1|a|10", "2|b|20", "3|c|30", "4|d|40", "5|e|50"};
const Texts kTargetRows = {"1|a|10", "2|b|20", "3|c|31", "6|f|60"};

std::vector<ServiceCase> Cases(bool engine) {
  Texts source = kSourceRows;
  if (engine) source.push_back("7|g|5000");
  // Begins with its own line break because it is joined to the insert line: on the engine path
  // inserted(2) reads "2 rows inserted successfully.", then "1 rows failed to be inserted."
  const std::string refused = engine ? "\r\n1 rows failed to be inserted." : "";
  auto inserted = [&](int n) {
    return engine ? std::to_string(n) + " rows inserted successfully." + refused
                  : std::to_string(n) + " rows inserted.";
  };
  const std::string updated = engine ? "1 rows updated successfully." : "1 rows updated.";
  auto cleared = [&](int n) {
    return engine ? "Delete from {T}\r\n" + std::to_string(n) + " rows deleted successfully."
                  : std::to_string(n) + " rows deleted from {T}";
  };
  // The target after update and insert together: key 3 now has the source's 30, 4 and 5 are new,
  // and 6 stays because neither step deletes.
  const Texts all = {"1|a|10", "2|b|20", "3|c|30", "4|d|40", "5|e|50", "6|f|60"};
  // The clearing cases add up by bits: 8 removes key 6, 16 the equal keys 1 and 2, and 32 the
  // differing key 3. So 48 removes three rows and 56 all four.
  std::vector<ServiceCase> cases = {
      {"insert", 1, source, {"1|a|10", "2|b|20", "3|c|31", "4|d|40", "5|e|50", "6|f|60"}, {0, 2, 0}, inserted(2)},
      {"update", 2, source, {"1|a|10", "2|b|20", "3|c|30", "6|f|60"}, {1, 0, 0}, updated},
      {"both", 3, source, all, {1, 2, 0}, updated + "\r\n" + inserted(2)},
      {"clear 8", 8, source, {"1|a|10", "2|b|20", "3|c|31"}, {0, 0, 1}, cleared(1)},
      {"clear 16", 16, source, {"3|c|31", "6|f|60"}, {0, 0, 2}, cleared(2)},
      {"clear 32", 32, source, {"1|a|10", "2|b|20", "6|f|60"}, {0, 0, 1}, cleared(1)},
      {"clear 48", 48, source, {"6|f|60"}, {0, 0, 3}, cleared(3)},
      {"clear 56", 56, source, {}, {0, 0, 4}, cleared(4)},
  };
  // Five rows leave the source although only three were written: 3 was updated, 4 and 5 were
  // inserted, and 1 and 2 were already equal in the target.
  if (engine) {
    // Through the engine only rows it confirmed leave the source: the
    // refused row stays.
    cases.push_back({"relocate",
                     4,
                     {"7|g|5000"},
                     all,
                     {1, 2, 5},
                     updated + "\r\n" + inserted(2) +
                         "\r\n1 row the target refused stays in {S}.\r\ndelete from {S}\r\n5 rows deleted from {S}"});
  } else {
    // Set-based: every source row equal to the target afterwards leaves.
    cases.push_back({"relocate",
                     4,
                     {},
                     all,
                     {1, 2, 5},
                     updated + "\r\n" + inserted(2) + "\r\nDelete from {S}\r\n5 rows deleted successfully."});
  }
  return cases;
}

TEST_P(DataServices, EachOperationLeavesBothTablesCountsAndReportsAsItShould) {
  const PairKind kind = GetParam();
  if (!Available(kind.source) || !Available(kind.target)) GTEST_SKIP() << "fixture servers not running";
  const std::string log = folder() + "services.log";
  for (const ServiceCase& c : Cases(kind.engine)) {
    SCOPED_TRACE(c.name);
    // Every case starts from fresh tables, since the one before may have changed either side.
    MakeTables();
    auto box = Box();
    ASSERT_TRUE(ferry->OpenLogFile(log));
    // 99 is a count no case expects, so an output the call fails to set shows up even where 0 is
    // right, as with the updates of a pure insert.
    int32_t updated = 99, inserted = 99, deleted = 99;
    if (c.taskType <= 3) {
      int32_t taskType = c.taskType;
      ferry->TransferData(TableDef(source_), TableDef(target_), taskType, updated, inserted, deleted);
    } else if (c.taskType == 4) {
      ferry->RelocateData(TableDef(source_), TableDef(target_), updated, inserted, deleted);
    } else {
      int32_t taskType = c.taskType;
      // ClearData returns deletions only, so the other two counts are set to the 0 the table
      // expects.
      updated = inserted = 0;
      deleted = ferry->ClearData(TableDef(source_), TableDef(target_), taskType);
      // The argument comes back without bit 8: 56 becomes 48, and 8 becomes 0. A caller that wants
      // to use it again has to keep a copy.
      EXPECT_EQ(taskType, c.taskType & ~8);
    }
    // Closed before the file is read, so that everything logged is in it.
    ferry->CloseLogFile();
    EXPECT_EQ(TableRows(kind.source, source_), c.sourceAfter);
    EXPECT_EQ(TableRows(kind.target, target_), c.targetAfter);
    EXPECT_EQ(updated, c.counts.updated);
    EXPECT_EQ(inserted, c.counts.inserted);
    EXPECT_EQ(deleted, c.counts.deleted);
    EXPECT_EQ(box->text, Shown(c.report));
    const std::string logged = fdtest::ReadFile(log);
    size_t from = 0;
    // Looks for each report line by itself, as the log may hold other text between them. For "1
    // rows updated." and "2 rows inserted." the lines start at 0 and 17; the last end is the size,
    // 33, so from becomes 35 and the loop stops.
    for (size_t end = 0; from <= box->text.size(); from = end + 2) {
      end = box->text.find("\r\n", from);
      if (end == std::string::npos) end = box->text.size();
      const std::string line = box->text.substr(from, end - from);
      EXPECT_NE(logged.find(line), std::string::npos) << "logged: " << line;
    }
    // ClearData (also behind a set-based relocation) leaves its sets.
    if (c.taskType < 4 || (c.taskType == 4 && kind.engine)) {
      for (const std::string& name : AllWorkTableNames()) EXPECT_FALSE(AppTableExists(name)) << name;
    }
  }
}

TEST_P(DataServices, CompareDataListsEachDifference) {
  const PairKind kind = GetParam();
  if (!Available(kind.source) || !Available(kind.target)) GTEST_SKIP() << "fixture servers not running";
  MakeTables();
  CollectionPtr items = ferry->CompareData(TableDef(source_), TableDef(target_));
  // The order is fixed: keys only in the source, keys only in the target, then the differing rows
  // as the source has them and as the target has them.
  ASSERT_EQ(items->Count(), 4);
  // Item counts from 1. Reading an item this way works only where it is a recordset; a part
  // without differences is a text instead.
  auto rows = [&](int i) { return Lines(items->Item(vb::Variant(int32_t{i})).objectAs<ado::Recordset>()); };
  // Row 7 is listed on the engine pairs, because a comparison writes nothing and so the target's
  // check plays no part.
  EXPECT_EQ(rows(1), kind.engine ? (Texts{"4", "5", "7"}) : (Texts{"4", "5"}));
  EXPECT_EQ(rows(2), Texts{"6"});
  EXPECT_EQ(rows(3), Texts{"3|c|30"});
  EXPECT_EQ(rows(4), Texts{"3|c|31"});
  for (const std::string& name : AllWorkTableNames()) EXPECT_FALSE(AppTableExists(name)) << name;

  // Equal ranges, and keys that differ only.
  items = ferry->CompareData(TableDef(source_) + " on k <= 2", TableDef(target_) + " on k <= 2");
  ASSERT_EQ(items->Count(), 1);
  EXPECT_EQ(vb::CStr(items->Item(vb::Variant(int32_t{1}))), "No difference found.");
  // Without key 3, both sides still have extra keys but the common rows are equal. The two key
  // lists stay, and one text takes the place of the two row lists.
  items = ferry->CompareData(TableDef(source_) + " on k <> 3", TableDef(target_) + " on k <> 3");
  ASSERT_EQ(items->Count(), 3);
  EXPECT_EQ(vb::CStr(items->Item(vb::Variant(int32_t{3}))), "No difference found in non-key values.");
  // The opposite case: key 3 is on both sides and differs, so the two key lists become texts and
  // the row lists remain as items 3 and 4.
  items = ferry->CompareData(TableDef(source_) + " on k = 3", TableDef(target_) + " on k = 3");
  ASSERT_EQ(items->Count(), 4);
  EXPECT_EQ(vb::CStr(items->Item(vb::Variant(int32_t{1}))),
            NormalizeTableName(source_) + " does not have key values outside the common key value region.");
  EXPECT_EQ(vb::CStr(items->Item(vb::Variant(int32_t{2}))),
            NormalizeTableName(target_) + " does not have key values outside the common key value region.");
}

// Each pair of databases runs in both directions. The flag is set by hand and selects the starting
// rows as well as the expected reports, so a new pair must carry the one that fits its path.
INSTANTIATE_TEST_SUITE_P(Paths, DataServices,
                         ::testing::Values(PairKind{Db::LiteFile, Db::Pg, true}, PairKind{Db::Pg, Db::LiteFile, false},
                                           PairKind{Db::SqliteDsn, Db::Maria, true},
                                           PairKind{Db::Maria, Db::SqliteDsn, false}),
                         [](const ::testing::TestParamInfo<PairKind>& info) {
                           // GoogleTest accepts only letters, digits and underscores here, and
                           // each name must be unique within the suite.
                           return std::string(NameOf(info.param.source)) + "To" + NameOf(info.param.target);
                         });

}  // namespace
}  // namespace fdk::testing
