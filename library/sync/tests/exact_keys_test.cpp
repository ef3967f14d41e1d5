// The data services find rows by their keys' bytes on every server (keys
// that differ only in case or trailing blanks stay apart), leave rows with
// a NULL key alone, delete from a relocation's source only what the target
// took, and count what really changed, also when the server ends the
// connection part-way.

#include <gtest/gtest.h>

#include <algorithm>

#include "ado/recordset.h"
#include "fdk/foundation/errors.h"
#include "fdk/foundation/text_scan.h"
#include "sync_fixture.h"
#include "vb/collection.h"
#include "vb/text.h"
#include "vorx.h"

namespace fdk::testing {
namespace {

using fdtest::ErrorOf;

struct Counts {
  int32_t updated = 0;
  int32_t inserted = 0;
  int32_t deleted = 0;
  bool operator==(const Counts&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Counts& c) {
  return out << "u=" << c.updated << " i=" << c.inserted << " d=" << c.deleted;
}

class ExactKeys : public SyncFixture {
 protected:
  // The rows of a table "k|v", in byte order (the servers' own order may
  // be case-blind).
  Texts RowsOf(Db db, const std::string& table, const std::string& columns = "k, v") {
    const std::string bare = table.substr(table.find("].") + 2);
    Texts rows = db == Db::LiteFile ? Lines(ferry->SQLRead("select " + columns + " from " + table))
                                    : Lines(Connection(db)->Execute("select " + columns + " from " + bare));
    std::sort(rows.begin(), rows.end());
    return rows;
  }
  std::shared_ptr<RecordingBox> Box() {
    auto box = std::make_shared<RecordingBox>();
    ferry->AttachProgressTextbox(vb::Variant(std::static_pointer_cast<vb::Object>(box)));
    return box;
  }
  // TransferData 1-3, RelocateData 4, ClearData 8-56.
  Counts Run(int32_t taskType, const std::string& source, const std::string& target) {
    Counts counts;
    if (taskType <= 3) {
      ferry->TransferData(source, target, taskType, counts.updated, counts.inserted, counts.deleted);
    } else if (taskType == 4) {
      ferry->RelocateData(source, target, counts.updated, counts.inserted, counts.deleted);
    } else {
      counts.deleted = ferry->ClearData(source, target, taskType);
    }
    return counts;
  }
};

// Keys that one collation or another calls equal: 'a'/'A', 'C'/'c',
// 'é'/'É' and 'b'/'b ', 'd'/'d ' (blank-padding). In byte order: A, C and
// É equal rows, a, d and é differ, 'b ' is the source's alone, b and c the
// target's, 'd ' equal.
const Texts kSource = {"('a', 1)", "('A', 2)",  "('b ', 3)", "('C', 9)",
                       "('d', 4)", "('d ', 8)", "('é', 1)",  "('É', 7)"};
const Texts kTarget = {"('a', 0)", "('A', 2)",  "('b', 5)", "('c', 9)", "('C', 9)",
                       "('d', 0)", "('d ', 8)", "('é', 0)", "('É', 7)"};
const Texts kSourceRows = {"A|2", "C|9", "a|1", "b |3", "d |8", "d|4", "É|7", "é|1"};
const Texts kTargetRows = {"A|2", "C|9", "a|0", "b|5", "c|9", "d |8", "d|0", "É|7", "é|0"};

struct KeyCase {
  const char* name;
  int32_t taskType;
  Texts sourceAfter;
  Texts targetAfter;
  Counts counts;
};

const KeyCase kKeyCases[] = {
    {"insert", 1, kSourceRows, {"A|2", "C|9", "a|0", "b |3", "b|5", "c|9", "d |8", "d|0", "É|7", "é|0"}, {0, 1, 0}},
    {"update", 2, kSourceRows, {"A|2", "C|9", "a|1", "b|5", "c|9", "d |8", "d|4", "É|7", "é|1"}, {3, 0, 0}},
    {"both", 3, kSourceRows, {"A|2", "C|9", "a|1", "b |3", "b|5", "c|9", "d |8", "d|4", "É|7", "é|1"}, {3, 1, 0}},
    {"relocate", 4, {}, {"A|2", "C|9", "a|1", "b |3", "b|5", "c|9", "d |8", "d|4", "É|7", "é|1"}, {3, 1, 8}},
    {"clear 8", 8, kSourceRows, {"A|2", "C|9", "a|0", "d |8", "d|0", "É|7", "é|0"}, {0, 0, 2}},
    {"clear 16", 16, kSourceRows, {"a|0", "b|5", "c|9", "d|0", "é|0"}, {0, 0, 4}},
    {"clear 32", 32, kSourceRows, {"A|2", "C|9", "b|5", "c|9", "d |8", "É|7"}, {0, 0, 3}},
    {"clear 48", 48, kSourceRows, {"b|5", "c|9"}, {0, 0, 7}},
};

struct KeyPair {
  const char* name;
  Db source;
  Db target;
  // The key columns: a case-blind SQLite column, a nondeterministic
  // PostgreSQL collation, MariaDB's default collation, in utf8mb4 or latin1.
  const char* sourceKey;
  const char* targetKey;
};

TEST_F(ExactKeys, KeysDifferingOnlyInCaseOrTrailingBlanksStayApart) {
  const KeyPair pairs[] = {
      {"MariaToSqliteNocase", Db::Maria, Db::LiteFile, "k varchar(10)", "k varchar(10) collate nocase"},
      {"MariaLatin1ToSqlite", Db::Maria, Db::LiteFile, "k varchar(10) character set latin1", "k varchar(10)"},
      {"SqliteToPgCaseBlind", Db::LiteFile, Db::Pg, "k varchar(10)", "k varchar(10) collate fd_case_blind"},
      {"SqliteToMariaDefault", Db::LiteFile, Db::Maria, "k varchar(10)", "k varchar(10)"},
      {"SqliteToMariaLatin1", Db::LiteFile, Db::Maria, "k varchar(10)", "k varchar(10) character set latin1"},
      {"PgToSqliteDsnNocase", Db::Pg, Db::SqliteDsn, "k varchar(10)", "k varchar(10) collate nocase"},
  };
  if (Available(Db::Pg)) {
    Connection(Db::Pg)->Execute(
        "create collation if not exists fd_case_blind (provider = icu, locale = 'und-u-ks-level2', "
        "deterministic = false)");
  }
  for (const KeyPair& kind : pairs) {
    if (!Available(kind.source) || !Available(kind.target)) continue;
    SCOPED_TRACE(kind.name);
    for (const KeyCase& c : kKeyCases) {
      SCOPED_TRACE(c.name);
      const std::string source = MakeTable(kind.source, "src" + vb::Lower(NameOf(kind.source)),
                                           std::string(kind.sourceKey) + ", v integer", kSource, "keys");
      const std::string target = MakeTable(kind.target, "dst" + vb::Lower(NameOf(kind.target)),
                                           std::string(kind.targetKey) + ", v integer", kTarget, "keys");
      ASSERT_EQ(RowsOf(kind.source, source), kSourceRows);
      ASSERT_EQ(RowsOf(kind.target, target), kTargetRows);
      EXPECT_EQ(Run(c.taskType, source + "(k*, v)", target + "(k*, v)"), c.counts);
      EXPECT_EQ(RowsOf(kind.source, source), c.sourceAfter);
      EXPECT_EQ(RowsOf(kind.target, target), c.targetAfter);
    }
  }
}

TEST_F(ExactKeys, ARelocationLeavesTheRowsTheTargetRefusedInTheSource) {
  if (!Available(Db::Maria) || !Available(Db::Pg)) GTEST_SKIP() << "fixture servers not running";
  const std::string source = MakeTable(Db::Maria, "msrc", "k varchar(10), v integer", {"('a', 1)", "('A', 2000)"});
  const std::string target = MakeTable(Db::Pg, "pdst", "k varchar(10), v integer check (v < 1000)", {});
  auto box = Box();
  EXPECT_EQ(Run(4, source + "(k*, v)", target + "(k*, v)"), (Counts{0, 1, 1}));
  EXPECT_EQ(RowsOf(Db::Maria, source), Texts{"A|2000"});
  EXPECT_EQ(RowsOf(Db::Pg, target), Texts{"a|1"});
  EXPECT_NE(box->text.find("1 row the target refused stays in " + NormalizeTableName(source) + "."), std::string::npos)
      << box->text;
}

// A NULL key matches nothing: its rows are never written, moved or
// deleted, however often the job runs, and each run says so.
TEST_F(ExactKeys, RowsWithANullKeyAreLeftAloneOnEveryRun) {
  struct NullCase {
    const char* name;
    Db source;
    Db target;
    Texts targetRows;  // before the first run
    int32_t taskType;
    Texts sourceAfter;
    Texts targetAfter;
    Counts first;  // the later runs change nothing
  };
  const NullCase cases[] = {
      {"transfer",
       Db::LiteFile,
       Db::Pg,
       {"(2, 'b')", "(NULL, 'm')"},
       3,
       {"1|a", "3|c", "NULL|n"},
       {"1|a", "2|b", "3|c", "NULL|m"},
       {0, 2, 0}},
      {"transfer into an empty table",
       Db::Pg,
       Db::LiteFile,
       {},
       1,
       {"1|a", "3|c", "NULL|n"},
       {"1|a", "3|c"},
       {0, 2, 0}},
      {"relocate",
       Db::LiteFile,
       Db::Maria,
       {"(2, 'b')", "(NULL, 'm')"},
       4,
       {"NULL|n"},
       {"1|a", "2|b", "3|c", "NULL|m"},
       {0, 2, 2}},
      {"relocate set-based",
       Db::Maria,
       Db::LiteFile,
       {"(2, 'b')", "(NULL, 'm')"},
       4,
       {"NULL|n"},
       {"1|a", "2|b", "3|c", "NULL|m"},
       {0, 2, 2}},
      {"clear 8",
       Db::LiteFile,
       Db::Pg,
       {"(2, 'b')", "(NULL, 'm')"},
       8,
       {"1|a", "3|c", "NULL|n"},
       {"NULL|m"},
       {0, 0, 1}},
  };
  for (const NullCase& c : cases) {
    if (!Available(c.source) || !Available(c.target)) continue;
    SCOPED_TRACE(c.name);
    const std::string source = MakeTable(c.source, "nsrc" + vb::Lower(NameOf(c.source)), "k integer, v varchar(5)",
                                         {"(1, 'a')", "(NULL, 'n')", "(3, 'c')"}, "nulls");
    const std::string target =
        MakeTable(c.target, "ndst" + vb::Lower(NameOf(c.target)), "k integer, v varchar(5)", c.targetRows, "nulls");
    const std::string sourceNote = "1 row with a NULL key in " + NormalizeTableName(source) + " was left alone.";
    const std::string targetNote = "1 row with a NULL key in " + NormalizeTableName(target) + " was left alone.";
    for (int run = 1; run <= 3; ++run) {
      SCOPED_TRACE(run);
      auto box = Box();
      const Counts counts = Run(c.taskType, source + "(k*, v)", target + "(k*, v)");
      EXPECT_EQ(counts, run == 1 ? c.first : Counts{}) << box->text;
      EXPECT_EQ(RowsOf(c.source, source), c.sourceAfter);
      EXPECT_EQ(RowsOf(c.target, target), c.targetAfter);
      const bool sourceLeft = std::count(c.sourceAfter.begin(), c.sourceAfter.end(), "NULL|n") > 0;
      EXPECT_EQ(box->text.find(sourceNote) != std::string::npos, sourceLeft) << box->text;
      EXPECT_EQ(box->text.find(targetNote) != std::string::npos, !c.targetRows.empty()) << box->text;
    }
    // CompareData leaves them alone too, and says so: no listed key or
    // row is one of theirs.
    auto box = Box();
    CollectionPtr items = ferry->CompareData(source + "(k*, v)", target + "(k*, v)");
    for (int32_t i = 1; i <= items->Count(); ++i) {
      const vb::Variant item = items->Item(vb::Variant(i));
      if (item.isString()) continue;
      for (const std::string& line : Lines(item.objectAs<ado::Recordset>()))
        EXPECT_EQ(line.find("NULL"), std::string::npos) << line;
    }
    EXPECT_NE(box->text.find(sourceNote), std::string::npos) << box->text;
    EXPECT_EQ(box->text.find(targetNote) != std::string::npos, !c.targetRows.empty()) << box->text;
    if (c.targetAfter == Texts{"1|a", "3|c"}) {
      ASSERT_EQ(items->Count(), 1);
      EXPECT_EQ(vb::CStr(items->Item(vb::Variant(int32_t{1}))), "No difference found. " + sourceNote);
    }
  }
}

// A key a side holds twice (one row outside the job's filter): an update
// changes both rows and says so; a delete by key would take the row never
// compared, so on a server both stay (a SQLite table deletes the compared
// row alone) and the log says so.
TEST_F(ExactKeys, AKeyMatchingSeveralRowsIsNamed) {
  struct SharedCase {
    const char* name;
    Db target;
    int32_t taskType;
    Texts targetAfter;
    Counts counts;
    const char* note;  // {T} stands for the target
  };
  const SharedCase cases[] = {
      {"update, SQLite",
       Db::LiteFile,
       2,
       {"a|1|1", "a|1|2"},
       {2, 0, 0},
       "The key 'a' matched 2 rows of {T}; all of them were updated."},
      {"update, PostgreSQL",
       Db::Pg,
       2,
       {"a|1|1", "a|1|2"},
       {2, 0, 0},
       "The key 'a' matched 2 rows of {T}; all of them were updated."},
      {"update, MariaDB",
       Db::Maria,
       2,
       {"a|1|1", "a|1|2"},
       {2, 0, 0},
       "The key 'a' matched 2 rows of {T}; all of them were updated."},
      {"clear, SQLite", Db::LiteFile, 16, {"a|0|2"}, {0, 0, 1}, ""},
      {"clear, PostgreSQL",
       Db::Pg,
       16,
       {"a|0|2", "a|1|1"},
       {0, 0, 0},
       "The key 'a' matched 2 rows of {T}, not all of them compared; none of them was deleted."},
      {"clear, MariaDB",
       Db::Maria,
       16,
       {"a|0|2", "a|1|1"},
       {0, 0, 0},
       "The key 'a' matched 2 rows of {T}, not all of them compared; none of them was deleted."},
  };
  for (const SharedCase& c : cases) {
    if (!Available(c.target)) continue;
    SCOPED_TRACE(c.name);
    const std::string source =
        MakeTable(Db::LiteFile, "shsrc", "k varchar(10), v integer, f integer", {"('a', 1, 1)"}, "shared");
    const std::string target =
        MakeTable(c.target, "shdst" + vb::Lower(NameOf(c.target)), "k varchar(10), v integer, f integer",
                  {c.taskType == 2 ? "('a', 0, 1)" : "('a', 1, 1)", "('a', 0, 2)"}, "shared");
    auto box = Box();
    EXPECT_EQ(Run(c.taskType, source + "(k*, v)", target + "(k*, v) on f = 1"), c.counts);
    EXPECT_EQ(RowsOf(c.target, target, "k, v, f"), c.targetAfter);
    EXPECT_EQ(RowsOf(Db::LiteFile, source, "k, v, f"), Texts{"a|1|1"});
    std::string note = c.note;
    if (note.empty()) {
      EXPECT_EQ(box->text.find("The key"), std::string::npos) << box->text;
    } else {
      note.replace(note.find("{T}"), 3, NormalizeTableName(target));
      EXPECT_NE(box->text.find(note), std::string::npos) << box->text;
    }
  }
}

// When the engine refused some key, it cannot say which: a shared key's
// further rows are not counted, and the log says what is known.
TEST_F(ExactKeys, ASharedKeyBesideARefusedOneIsNotCounted) {
  if (!Available(Db::Pg)) GTEST_SKIP() << "fixture servers not running";
  const std::string source =
      MakeTable(Db::LiteFile, "rfsrc", "k varchar(10), v integer, f integer", {"('a', 1, 1)", "('b', 5000, 1)"});
  const std::string target = MakeTable(Db::Pg, "rfdst", "k varchar(10), v integer check (v < 1000), f integer",
                                       {"('a', 0, 1)", "('a', 0, 2)", "('b', 0, 1)"});
  auto box = Box();
  EXPECT_EQ(Run(2, source + "(k*, v)", target + "(k*, v) on f = 1"), (Counts{1, 0, 0}));
  EXPECT_EQ(RowsOf(Db::Pg, target, "k, v, f"), (Texts{"a|1|1", "a|1|2", "b|0|1"}));
  EXPECT_NE(box->text.find("The key 'a' matched 2 rows of " + NormalizeTableName(target) +
                           "; they were all updated or, if the key was refused, none of them."),
            std::string::npos)
      << box->text;
}

// A relocation never deletes a source row it did not move, though it
// shares its key with one it did.
TEST_F(ExactKeys, ARelocationKeepsASourceRowSharingAMovedRowsKey) {
  if (!Available(Db::Maria) || !Available(Db::Pg)) GTEST_SKIP() << "fixture servers not running";
  for (const Db target : {Db::Pg, Db::LiteFile}) {
    SCOPED_TRACE(NameOf(target));
    const std::string source =
        MakeTable(Db::Maria, "rsrc", "k varchar(10), v integer, f integer", {"('a', 1, 1)", "('a', 5, 2)"});
    const std::string dest = MakeTable(target, "rdst" + vb::Lower(NameOf(target)), "k varchar(10), v integer", {});
    auto box = Box();
    EXPECT_EQ(Run(4, source + "(k*, v) on f = 1", dest + "(k*, v)"), (Counts{0, 1, 0}));
    EXPECT_EQ(RowsOf(Db::Maria, source, "k, v, f"), (Texts{"a|1|1", "a|5|2"}));
    EXPECT_EQ(RowsOf(target, dest), Texts{"a|1"});
    EXPECT_NE(box->text.find("The key 'a' matched 2 rows of " + NormalizeTableName(source) +
                             ", not all of them compared; none of them was deleted."),
              std::string::npos)
        << box->text;
  }
}

// The probe's error names the table and gives the database's reason.
TEST_F(ExactKeys, AFailedProbeTellsWhichTableAndWhy) {
  const std::string source = MakeTable(Db::LiteFile, "psrc", "k integer, v integer", {"(1, 1)"});
  const std::string target = MakeTable(Db::LiteFile, "pdst", "k integer, v integer", {});
  const Error missing = ErrorOf([&] { Run(1, "[psrc].nosuch(k*, v)", target + "(k*, v)"); });
  EXPECT_EQ(missing.number(), LibErrorNumber(liberr::kInvalidData));
  EXPECT_EQ(missing.description().rfind("Invalid data in source definition. [psrc].NOSUCH: ", 0), 0u)
      << missing.description();
  EXPECT_NE(missing.description().find("no such table"), std::string::npos) << missing.description();
  const Error column = ErrorOf([&] { Run(1, source + "(k*, v)", target + "(k*, w)"); });
  EXPECT_EQ(column.number(), LibErrorNumber(liberr::kInvalidData));
  EXPECT_EQ(column.description().rfind("Invalid data in target definition. " + NormalizeTableName(target) + ": ", 0),
            0u)
      << column.description();
  EXPECT_NE(column.description().find("t.w"), std::string::npos) << column.description();
  EXPECT_EQ(RowsOf(Db::LiteFile, target), Texts{});
  if (!Available(Db::Pg)) return;
  MakeTable(Db::Pg, "pgprobe", "k integer, v integer", {});
  const Error server = ErrorOf([&] { Run(1, source + "(k*, v)", "[pgprobe].fp_none_here(k*, v)"); });
  EXPECT_EQ(server.number(), LibErrorNumber(liberr::kInvalidData));
  EXPECT_EQ(server.description().rfind("Invalid data in target definition. [pgprobe].FP_NONE_HERE: ", 0), 0u)
      << server.description();
  EXPECT_NE(server.description().find("fp_none_here"), std::string::npos) << server.description();
}

// The PostgreSQL session of a transfer, ended by a second connection once
// the first rows are in.
std::shared_ptr<ado::Connection> gKiller;
std::string gKilledTable;
std::string gSpared;
bool gKilled = false;
void EndTheTransfer(int32_t count, int32_t phase) {
  if (phase != 2 || count < 20000 || gKilled) return;
  gKilled = true;
  // The engine's session: its last statement is its batch's savepoint or
  // its INSERT; the fixture's own session is spared.
  gKiller->Execute(
      "select pg_terminate_backend(pid) from pg_stat_activity where pid <> pg_backend_pid() and "
      "pid <> " +
      gSpared +
      " and datname = current_database() and (query like '%vorx_batch%' or "
      "query like '%INSERT INTO " +
      gKilledTable + "%')");
}

TEST_F(ExactKeys, AnEndedConnectionCountsTheRowsCommittedBeforeIt) {
  if (!Available(Db::Pg)) GTEST_SKIP() << "fixture servers not running";
  const std::string source =
      MakeLiteTable("big", "t", "k integer, v varchar(20)",
                    {"with recursive c(x) as (select 1 union all select x + 1 from c where x < 90000) "
                     "insert into t select x, 'row ' || x from c"});
  const std::string target = MakeTable(Db::Pg, "pgbig", "k integer, v varchar(20)", {"(0, 'zero')"}, "big");
  gKiller = Connect(*fdtest::Env("FD_TEST_PG_DSN"), true);
  gKilledTable = target.substr(target.find("].") + 2);
  gKilled = false;
  gSpared = vb::CStr(Connection(Db::Pg)->Execute("select pg_backend_pid()")->Fields(vb::Variant(int32_t{0})).Value());
  ASSERT_EQ(VorxAdvise(&EndTheTransfer), 0);
  auto box = Box();
  int32_t taskType = 1, updated = 0, inserted = 0, deleted = 0;
  const Error lost = ErrorOf(
      [&] { ferry->TransferData(source + "(k*, v)", target + "(k*, v)", taskType, updated, inserted, deleted); });
  VorxUnadvise(&EndTheTransfer);
  EXPECT_TRUE(gKilled);
  EXPECT_NE(lost.description().find("The connection to the"), std::string::npos) << lost.description();
  const int32_t committed =
      vb::CLng(gKiller->Execute("select count(*) from " + gKilledTable)->Fields(vb::Variant(int32_t{0})).Value()) - 1;
  EXPECT_GT(committed, 0);
  EXPECT_LT(committed, 90000);
  EXPECT_EQ(inserted, committed);
  EXPECT_NE(box->text.find(std::to_string(committed) + " rows were written before the failure."), std::string::npos)
      << box->text;
  EXPECT_EQ(vb::CLng(ferry->SQLReadOne("select count(*) from " + source)), 90000);
  gKiller.reset();
}

}  // namespace
}  // namespace fdk::testing
