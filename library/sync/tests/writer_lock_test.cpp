// The work-table writer, its failures, the bounded wait for a table's
// count, the work-table lock, and the literals of the key region on every
// database they reach.

#include "fdk/sync/temp_table.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "ado/connection.h"
#include "fdk/facade/db_ferry.h"
#include "fdk/foundation/db_alias.h"
#include "fdk/foundation/errors.h"
#include "fdk/foundation/program_folder.h"
#include "fdk/sync/comparison_strategy.h"
#include "fdk/sync/merge_comparison.h"
#include "fdk/sync/work_tables.h"
#include "fdtest/file_size_limit.h"
#include "sync_fixture.h"
#include "vb/text.h"

namespace fdk::testing {
namespace {

using fdtest::ErrorOf;

// The layout shared by the tests that drive TempTable directly: an integer k and a text name of up
// to 20 characters. The order matters, since rows are given by position and key columns by index.
std::vector<ado::FieldInfo> Layout() {
  std::vector<ado::FieldInfo> fields(2);
  fields[0].name = "k";
  fields[0].type = ado::adInteger;
  fields[1].name = "name";
  fields[1].type = ado::adVarWChar;
  fields[1].definedSize = 20;
  return fields;
}

class Writer : public SyncFixture {};

TEST_F(Writer, FiftyRowsAreOneBatchAndTheFiftyFirstIsWrittenByTheDump) {
  for (const int32_t rows : {50, 51}) {
    TempTable table;
    table.Initialize(ferry->AppConnection(), Layout(), "SourceExtraAll");
    for (int32_t k = 1; k <= rows; ++k) {
      EXPECT_TRUE(table.CopyOneRow({vb::Variant(k), vb::Variant("n" + std::to_string(k))}));
    }
    // The fiftieth row already triggers the write, so both runs stand at one batch before Dump.
    // With 50 rows Dump has nothing left to write; with 51 it writes the last row as the second
    // batch.
    EXPECT_EQ(table.batchesWritten(), 1) << rows;
    table.Dump();
    EXPECT_EQ(table.batchesWritten(), rows == 50 ? 1 : 2);
    EXPECT_EQ(table.state(), TempTable::kDumped);
    EXPECT_FALSE(table.CopyOneRow({vb::Variant(int32_t{99}), vb::Variant("late")})) << "a dumped table takes no row";
    EXPECT_FALSE(table.Clear()) << "a dumped table stays";
    EXPECT_EQ(CountWorkTable(*ferry, "SourceExtraAll"), rows);
    // The next round creates a work table of the same name, so this one has to go first.
    ferry->DropTable(WorkTableRef("SourceExtraAll"));
  }
}

TEST_F(Writer, TheRowMaximumTakesOnlyPositiveCounts) {
  TempTable table;
  for (const int32_t count : {0, -3}) {
    table.setRowMax(count);
    // A count of zero or less is ignored and the default of 50 stays.
    EXPECT_EQ(table.rowMax(), 50);
  }
  table.setRowMax(7);
  EXPECT_EQ(table.rowMax(), 7);
}

TEST_F(Writer, KeyTablesTakeTheKeyColumnsByName) {
  TempTable table;
  // The last argument lists the key columns by index. With {0} the whole row (4, 'x') is handed
  // in, but only the 4 is stored.
  table.Initialize(ferry->AppConnection(), Layout(), "TargetExtraKey", {0});
  table.CopyOneRow({vb::Variant(int32_t{4}), vb::Variant("x")});
  table.Dump();
  EXPECT_EQ(Rows(WorkTableRef("TargetExtraKey")), Texts{"4"});
  ferry->DropTable(WorkTableRef("TargetExtraKey"));
}

TEST_F(Writer, AFailingWriteRaisesThroughTheComparisonAndLeavesNoWorkTable) {
  // Long rows the application database cannot hold once its files may not
  // grow: the writer's inserts fail.
  const std::string big(2000, 'x');
  Texts rows;
  // 400 rows of 2000 characters make 800,000 bytes against a limit of 131,072. Both tables are
  // created before the limit applies, so the failure belongs to the comparison and not to this
  // setup.
  for (int k = 1; k <= 400; ++k) rows.push_back("(" + std::to_string(k) + ", '" + big + "')");
  const std::string source = MakeTable(Db::LiteFile, "src", "k integer, name varchar(2000)", rows);
  const std::string target = MakeTable(Db::LiteFile, "dst", "k integer, name varchar(2000)", {"(1, 'y')"});
  SpecPair pair = Parse(source + "(k*, name)", target + "(k*, name)");
  // Declared outside the block so that the error outlives the limit, which must not be in force
  // during the checks below.
  Error failure(0, "", "");
  {
    // The rows need 800 KB of log; no file may grow past 128 KB.
    fdtest::FileSizeLimit limit(128 * 1024);
    failure = ErrorOf([&] {
      int32_t mask = 0;
      BuildDifferenceSets(*ferry, 1 | 2, mask, pair);
    });
  }
  EXPECT_NE(failure.description().find("disk"), std::string::npos)
      << "the write's failure reaches the caller: " << failure.description();
  for (const std::string& name : AllWorkTableNames()) EXPECT_FALSE(AppTableExists(name)) << name;
}

TEST_F(Writer, ACountThatDoesNotMatchIsReportedAfterABoundedWait) {
  TempTable table;
  table.Initialize(ferry->AppConnection(), Layout(), "TargetLikeKey");
  table.CopyOneRow({vb::Variant(int32_t{1}), vb::Variant("a")});
  table.Dump();
  // One row was written and three are asked for, so the wait has to end in an error. The call
  // below, with the true count, must return without one.
  EXPECT_EQ(ErrorOf([&] { WaitForRowCount(*ferry, "TargetLikeKey", 3); }).description(),
            "Work table TargetLikeKey holds 1 rows; 3 were written.");
  WaitForRowCount(*ferry, "TargetLikeKey", 1);
  ferry->DropTable(WorkTableRef("TargetLikeKey"));
}

TEST_F(Writer, TheWorkTablesAreHeldByOneOperationAtATime) {
  const std::string& path = AppDbPath();
  const std::string refused = "The work tables of " + path + " are in use by another data-service operation.";
  auto second = std::make_shared<DbFerry>();
  {
    WorkTableLock hold(ferry.get(), path);
    // The lock goes by its owner: the same ferry may take it again while holding it, but another
    // ferry in the same process is refused. Once the block ends, that other ferry can have it.
    WorkTableLock nested(ferry.get(), path);
    EXPECT_EQ(ErrorOf([&] { WorkTableLock other(second.get(), path); }).description(), refused);
  }
  { WorkTableLock other(second.get(), path); }

  // Another process: it holds the tables until it ends, without letting go.
  int ready[2];
  int release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  // The child leaves through _exit, which skips the exit handlers and unwritten stream buffers it
  // inherited from the test process. Its exit codes tell failures apart: 1 for an exception, 2 for
  // the ready pipe, 3 for the release pipe.
  const pid_t child = ::fork();
  if (child == 0) {
    try {
      WorkTableLock hold(nullptr, path);
      char c = 'h';
      if (::write(ready[1], &c, 1) != 1) ::_exit(2);
      if (::read(release[0], &c, 1) != 1) ::_exit(3);
    } catch (...) {
      ::_exit(1);
    }
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  // The child is waiting in its read at this point, so the refusal comes from a lock held by
  // another process.
  EXPECT_EQ(ErrorOf([&] { WorkTableLock mine(ferry.get(), path); }).description(), refused);
  ASSERT_EQ(::write(release[1], &c, 1), 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  // The child has ended by now, so the lock taken next must be free.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  { WorkTableLock mine(ferry.get(), path); }
  for (int fd : {ready[0], ready[1], release[0], release[1]}) ::close(fd);
}

// Each literal, read back on each kind of database, is the value it stands for.
TEST_F(Writer, LiteralsReadBackAsTheirValues) {
  struct Value {
    vb::Variant value;
    std::string expected;  // CStr of what is read back
  };
  // 9007199254740993 is 2 to the power 53 plus 1, which a double cannot hold, so a detour through
  // one would show. 1.0000000000000002 is the next double above 1 and needs seventeen digits. The
  // backslash matters because MariaDB by default reads it as an escape character inside a string.
  const Value values[] = {
      {vb::Variant(int32_t{-12}), "-12"},
      {vb::Variant(int64_t{9007199254740993}), "9007199254740993"},
      {vb::Variant(0.1), "0.1"},
      {vb::Variant(1.0000000000000002), "1.0000000000000002"},
      {vb::Variant("O'Brien"), "O'Brien"},
      {vb::Variant("back\\slash"), "back\\slash"},
      {vb::Variant(vb::DateTime(2026, 12, 31, 8, 0, 5)), "2026-12-31 08:00:05"},
  };
  for (const Db db : {Db::LiteFile, Db::SqliteDsn, Db::Pg, Db::Maria}) {
    if (!Available(db)) continue;
    const std::string alias = std::string("lit") + NameOf(db);
    MakeTable(db, alias, "k integer", {}, "lits");
    // Only the connection and the dialect of the result are used; x just completes the table
    // reference.
    const SideAccess side = ResolveTableConnection(*ferry, "[" + vb::Lower(alias) + "].x");
    for (const Value& v : values) {
      const std::string literal = SqlValueText(v.value, side.dialect);
      const vb::Variant read = side.connection->Execute("SELECT " + literal)->Fields(vb::Variant(int32_t{0})).Value();
      // A double goes through SqlValueText to keep the seventeen digits that the fourth value
      // needs. A date gets its fixed ISO form on the next line, replacing the CStr text.
      std::string text = read.type() == vb::VarType::Double ? SqlValueText(read) : vb::CStr(read);
      if (read.type() == vb::VarType::Date) text = vb::FormatIsoDateTime(*read.get_if<vb::Date>());
      EXPECT_EQ(text, v.expected) << NameOf(db) << ": " << literal;
    }
  }
}

}  // namespace
}  // namespace fdk::testing
