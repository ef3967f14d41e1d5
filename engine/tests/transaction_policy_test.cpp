// The transfer's transaction policy on real targets: committed rows are
// durable rows, and the counts it hands back are those rows.
#include "transaction_policy.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine_fixtures.h"
#include "engine_state.h"
#include "errors.h"
#include "vorx.h"

namespace {

using enginetest::Connection;
using enginetest::Exec;
using enginetest::Scalar;
using vorx::TransactionPolicy;
using vorx::TransferResult;

// Runs a TransactionPolicy on a SQLite, a PostgreSQL and a MariaDB target and checks which rows
// its commits made durable. The fixture opens two connections to one database: target writes, and
// observer counts what a commit has made visible. Insert adds its ids to counts as a transfer
// would, and the tests hand the same counts to BatchDone, Finish and Durable. Where the driver's
// traits say a failure ends the transaction, different commit points are expected.
const std::string kTable = enginetest::Unique("vorx_policy");

class Policy : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    std::string text;
    if (GetParam() == "sqlite") {
      enginetest::MakeSqliteFile(dir / "t.db", "pragma user_version = 1;");
      text = (dir / "t.db").string();
    } else {
      auto name = fdtest::Env(GetParam() == "postgresql" ? "FD_TEST_PG_DSN" : "FD_TEST_MARIADB_DSN");
      if (!name) {
        if (fdtest::InCi()) FAIL() << GetParam() << " data source missing";
        GTEST_SKIP() << GetParam() << " data source not set";
      }
      text = enginetest::DsnText(*name);
    }
    target = Connection(OpenDatabase(text.c_str()));
    ASSERT_GE(target.get(), 0);
    // A second connection sees only what was committed.
    observer = Connection(OpenDatabase(text.c_str()));
    ASSERT_GE(observer.get(), 0);
    ExecuteDirect(target, "drop table if exists " + kTable);
    Exec(target, "create table " + kTable + " (id integer primary key)");
    failureEnds = connection().traits().failureEndsTransaction;
  }
  void TearDown() override {
    // GoogleTest calls TearDown even when SetUp skipped or failed, so the target may never have
    // been opened.
    if (target.get() >= 0) ExecuteDirect(target, "drop table if exists " + kTable);
  }

  // The handle doubles as the index into the engine's connections, so this may be called only
  // while target is open.
  vorx::OdbcConnection& connection() { return *vorx::State().connections[target.get()]; }

  // Inserts ids first..last on the target; `count` makes them a batch the
  // transfer counts as ok.
  void Insert(int first, int last, bool count = true) {
    std::string values;
    // Insert(1, 3) builds "(1), (2), (3)", one statement for the whole batch.
    for (int id = first; id <= last; ++id) values += (values.empty() ? "(" : ", (") + std::to_string(id) + ")";
    Exec(target, "insert into " + kTable + " (id) values " + values);
    if (!count) return;
    counts.rowsRead += last - first + 1;
    counts.ok += last - first + 1;
  }
  int DurableRows() { return std::stoi(Scalar(observer, "select count(*) from " + kTable)); }

  fdtest::ScratchDir dir;
  // Both connections are declared after dir, so they are destroyed before it.
  Connection target;
  Connection observer;
  bool failureEnds = false;
  TransferResult counts;
};

TEST_P(Policy, CommitsAtItsBoundaryAndUndoesTheRest) {
  TransferResult kept;
  {
    TransactionPolicy policy(connection(), false, 10);
    EXPECT_TRUE(policy.ownTransaction());
    EXPECT_TRUE(policy.savepoints());
    EXPECT_FALSE(connection().AutocommitOn());
    Insert(1, 4);
    // With a boundary of 10, totals of 4 and 8 stay below it and 12 crosses it, so the commit
    // falls at the end of a batch and not at row 10.
    policy.BatchDone(4, counts);
    Insert(5, 8);
    policy.BatchDone(4, counts);
    // A target whose failure ends the transaction commits every batch.
    EXPECT_EQ(DurableRows(), failureEnds ? 8 : 0);
    Insert(9, 12);
    policy.BatchDone(4, counts);
    EXPECT_EQ(DurableRows(), 12);
    Insert(13, 16);
    policy.BatchDone(4, counts);
    // Durable is asked while ids 13 to 16 are counted but not yet committed, unless every batch
    // commits. The policy's destructor then undoes them and turns autocommit back on.
    kept = policy.Durable(counts);
  }  // the transfer ends early, without Finish
  EXPECT_EQ(kept.ok, failureEnds ? 16 : 12);
  EXPECT_EQ(kept.rowsRead, kept.ok);
  EXPECT_EQ(DurableRows(), kept.ok);
  EXPECT_TRUE(connection().AutocommitOn());
}

TEST_P(Policy, FinishCommitsEverythingCounted) {
  TransactionPolicy policy(connection(), false);
  Insert(1, 3);
  policy.BatchDone(3, counts);
  Insert(4, 5);
  policy.BatchDone(2, counts);
  policy.Finish(counts);
  EXPECT_EQ(policy.Durable(counts).ok, 5);
  EXPECT_EQ(DurableRows(), 5);
  EXPECT_TRUE(connection().AutocommitOn());
}

TEST_P(Policy, AFailedStepIsUndoneAlone) {
  TransactionPolicy policy(connection(), false);
  Insert(1, 4);
  policy.BatchDone(4, counts);
  const bool marked = policy.BeginStep("vorx_batch");
  ASSERT_TRUE(marked);
  Insert(5, 8, false);
  // Id 1 is already there, so the primary key refuses it. Undoing the step must take ids 5 to 8
  // along and leave 1 to 4, which gives 4 + 2 = 6 rows at the end.
  EXPECT_EQ(ExecuteDirect(target, "insert into " + kTable + " (id) values (1)"), VORX_SQL_ERROR);
  EXPECT_TRUE(policy.UndoStep("vorx_batch", marked, "duplicate key"));
  policy.EndStep("vorx_batch", marked);
  Insert(9, 10);
  policy.BatchDone(2, counts);
  policy.Finish(counts);
  EXPECT_EQ(DurableRows(), 6);
  EXPECT_EQ(Scalar(observer, "select count(*) from " + kTable + " where id between 5 and 8"), "0");
  EXPECT_EQ(policy.Durable(counts).ok, 6);
}

// A driver may undo its whole transaction on a failure (psqlODBC does with a
// failed parameter array): rows written since the last commit go with it,
// and the transfer must not count them as moved.
TEST_P(Policy, LostSavepointStopsWhenUncommittedRowsWentWithIt) {
  // The optional lets reset() run the destructor before the last checks, while kept still holds
  // the counts taken earlier.
  std::optional<TransactionPolicy> policy(std::in_place, connection(), false);
  Insert(1, 4);
  policy->BatchDone(4, counts);
  const bool marked = policy->BeginStep("vorx_batch");
  ASSERT_TRUE(marked);
  Insert(5, 8, false);
  // This rolls back beneath the policy, which is not told: the savepoint is gone, and so is every
  // row not yet committed.
  SQLEndTran(SQL_HANDLE_DBC, connection().dbc(), SQL_ROLLBACK);
  // Where every batch commits, nothing counted was at stake.
  const bool rowsAtStake = !failureEnds;
  if (rowsAtStake) {
    try {
      policy->UndoStep("vorx_batch", marked, "server said no");
      ADD_FAILURE() << "the lost rows were not reported";
    } catch (const vorx::Failure& failure) {
      EXPECT_EQ(failure.code, VORX_SQL_ERROR);
      EXPECT_NE(connection().lastError().find("server said no"), std::string::npos) << connection().lastError();
      EXPECT_NE(connection().lastError().find("were not kept"), std::string::npos) << connection().lastError();
    }
  } else {
    EXPECT_FALSE(policy->UndoStep("vorx_batch", marked, "server said no"));
  }
  const TransferResult kept = policy->Durable(counts);
  policy.reset();
  // With rows at stake, ids 1 to 4 were uncommitted and nothing is left. Otherwise their batch had
  // been committed before the step began, so 4 stay.
  EXPECT_EQ(kept.ok, rowsAtStake ? 0 : 4);
  EXPECT_EQ(DurableRows(), kept.ok);
  EXPECT_TRUE(connection().AutocommitOn());
}

TEST_P(Policy, TheCallersTransactionIsTheCallersToEnd) {
  ASSERT_EQ(BeginTrans(target), 0);
  {
    TransactionPolicy policy(connection(), false, 2);
    EXPECT_FALSE(policy.ownTransaction());
    Insert(1, 4);
    policy.BatchDone(4, counts);  // past the boundary, and still no commit
    EXPECT_EQ(DurableRows(), 0);
    policy.Finish(counts);
    EXPECT_EQ(policy.Durable(counts).ok, 4);
  }
  EXPECT_EQ(DurableRows(), 0);
  EXPECT_FALSE(connection().AutocommitOn());
  // The target's own connection sees its 4 uncommitted rows while the observer sees none, so the
  // policy's end neither committed nor rolled back.
  EXPECT_EQ(Scalar(target, "select count(*) from " + kTable), "4");
  ASSERT_EQ(RollbackTrans(target), 0);
  EXPECT_EQ(DurableRows(), 0);
}

INSTANTIATE_TEST_SUITE_P(Targets, Policy, ::testing::Values("sqlite", "postgresql", "mariadb"),
                         [](const auto& info) { return info.param; });

}  // namespace
