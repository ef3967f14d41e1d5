// Copy jobs in the repository: Save and Load on the FDK.mdb that the first
// run of a fresh program folder makes.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "appdb/database.h"
#include "copy_fixture.h"
#include "ferrydesk/foundation/desktop.h"

namespace ferrydesk {
namespace {

using testing::ErrorNumberOf;

// Runs against a source alias with two small tables and an empty target, set up anew for each
// test, so tests may change the repository freely.
class CopyJobs : public testing::CopyFixture {
 protected:
  void SetUp() override {
    CopyFixture::SetUp();
    AddLiteAlias({"create table ORDERS (ID integer primary key, CUST_ID integer, AMOUNT real)",
                  "create table CUSTOMERS (ID integer primary key, NAME text)"},
                 "src");
    AddLiteAlias({}, "tgt");
  }

  // A plan: ORDERS one to one, and a joined table with a quoted filter.
  void BuildPlan(CopyDatabase& p) {
    // The source alias comes first: Init is given just the name ORDERS and takes the table's
    // columns from the plan's source.
    p.SetSrcDbAlias("src");
    p.SetTgtDbAlias("tgt");
    // The quotes here and in the filter below would break any statement that put the texts in
    // without escaping them.
    p.desc = "nightly 'copy'";
    auto orders = std::make_shared<CopyTable>();
    orders->Init(p, "ORDERS", true, false);
    p.CopyTables.Add(orders, orders->name);
    auto joined = std::make_shared<CopyTable>();
    joined->name = "ORDER_NAMES";
    joined->copyIndex = false;
    joined->copyData = true;
    joined->join = "ORDERS.CUST_ID = CUSTOMERS.ID";
    joined->filter = "CUSTOMERS.NAME <> 'O''Brien'";
    // The targets are deliberately not in alphabetical order, so a load that sorted them by name
    // would be noticed.
    for (auto [target, column, table] :
         {std::tuple{"Z_NAME", "NAME", "CUSTOMERS"}, {"A_ID", "ID", "ORDERS"}, {"M_AMOUNT", "AMOUNT", "ORDERS"}}) {
      auto field = std::make_shared<CopyField>();
      field->Init(target, column, table);
      joined->copyFields.Add(field, target);
    }
    p.CopyTables.Add(joined, joined->name);
  }

  // Every stored row of the user's copy jobs, tables and columns.
  static std::vector<std::string> StoredRows() {
    // Ids are used for sorting but not returned, so snapshots show content only; a job written
    // again under a new id is detected with JobId instead.
    std::vector<std::string> rows;
    for (const char* statement :
         {"SELECT JOB_NAME, TGT_DB_ALIAS, SRC_DB_ALIAS, DESCRIPTION FROM [fdk_default_dbalias].COPY_DB",
          "SELECT T.TGT_TABLE, T.COPY_INDEX, T.COPY_DATA, T.FILTER, T.JOINS FROM [fdk_default_dbalias].COPY_TABLE T "
          "ORDER BY T.COPY_TABLE_ID",
          "SELECT C.TGT_COLUMN, C.SRC_COLUMN, C.SRC_TABLE, C.ORDINAL_NO FROM [fdk_default_dbalias].COPY_COLUMN C "
          "ORDER BY C.COPY_TABLE_ID, C.ORDINAL_NO"}) {
      for (const std::string& line : RepositoryRows(statement)) rows.push_back(line);
    }
    return rows;
  }
  // Returns an empty text if there is no such job. The name goes into the statement as it stands,
  // so it must not contain a quote.
  static std::string JobId(const std::string& name) {
    auto lines = RepositoryRows("SELECT JOB_ID FROM [fdk_default_dbalias].COPY_DB WHERE JOB_NAME='" + name + "'");
    return lines.empty() ? std::string() : lines[0];
  }
};

TEST_F(CopyJobs, SavedPlanLoadsBackAsItWas) {
  BuildPlan(plan());
  plan().Save("Clone");
  EXPECT_EQ(plan().jname, "Clone");

  // Starts from an empty plan, so what is checked below can only come from the repository.
  copyDB::ResetCopyPlan(testing::kUser);
  plan().Load("clone");  // names are found without regard to case
  EXPECT_TRUE(desktop->boxes.empty());
  EXPECT_EQ(plan().tgtAlias, "tgt");
  EXPECT_EQ(plan().srcAlias, "src");
  EXPECT_EQ(plan().desc, "nightly 'copy'");
  EXPECT_EQ(plan().GetSourceTables2()->Count(), 0) << "Load sets the aliases without reading their tables";
  ASSERT_EQ(plan().CopyTables.Count(), 2);
  auto orders = plan().CopyTables.Item("ORDERS");
  EXPECT_TRUE(orders->copyIndex);
  EXPECT_FALSE(orders->copyData);
  // Fetched by position, counted from 1, to show that the tables come back in the order they were
  // added.
  auto joined = plan().CopyTables.Item(int32_t{2});
  EXPECT_EQ(joined->name, "ORDER_NAMES");
  EXPECT_FALSE(joined->copyIndex);
  EXPECT_TRUE(joined->copyData);
  EXPECT_EQ(joined->filter, "CUSTOMERS.NAME <> 'O''Brien'");
  EXPECT_EQ(joined->join, "ORDERS.CUST_ID = CUSTOMERS.ID");
  std::vector<std::string> mapped;
  for (const auto& field : joined->copyFields.Elements())
    mapped.push_back(field->name + "=" + field->stable + "." + field->scolumn);
  EXPECT_EQ(mapped, (std::vector<std::string>{"Z_NAME=CUSTOMERS.NAME", "A_ID=ORDERS.ID", "M_AMOUNT=ORDERS.AMOUNT"}));
  EXPECT_EQ(RepositoryRows("SELECT COPY_INDEX, COPY_DATA FROM [fdk_default_dbalias].COPY_TABLE ORDER BY COPY_TABLE_ID"),
            (std::vector<std::string>{"True|False", "False|True"}));
}

TEST_F(CopyJobs, JobsOfOtherUsersAndMissingJobsLoadEmpty) {
  BuildPlan(plan());
  plan().Save("mine");
  // Both the plan's user and the program's are switched, so the job saved by user 7 is looked for
  // as user 8. It counts as missing: an empty plan and no message.
  copyDB::ResetCopyPlan("8");
  TheProgram().userID = "8";
  plan().Load("mine");
  EXPECT_TRUE(copyDB::CopyPlanIsEmpty());
  EXPECT_EQ(plan().tgtAlias, "");
  EXPECT_TRUE(desktop->boxes.empty());
}

TEST_F(CopyJobs, ReplaceAskedAndAnswered) {
  BuildPlan(plan());
  plan().Save("job");
  const std::vector<std::string> first = StoredRows();
  const std::string firstId = JobId("job");

  // No: nothing after the count is written.
  plan().CopyTables.Remove("ORDERS");
  // The answer is queued beforehand because the question comes up inside Save. "JOB" must find
  // "job" for it to be asked at all.
  desktop->Answer(vbNo);
  plan().Save("JOB");
  EXPECT_EQ(desktop->Prompts(),
            (std::vector<std::string>{"Job with this name exists already. Do you want to replace it?"}));
  EXPECT_EQ(StoredRows(), first);
  EXPECT_EQ(JobId("job"), firstId);

  // Yes: the old job goes whole, its tables and columns with it.
  desktop->Answer(vbYes);
  plan().Save("job");
  // A new id shows that the job was written anew. The plan now holds only ORDER_NAMES, so one
  // table and its three columns remain; leftovers of the old ORDERS would raise the counts.
  EXPECT_NE(JobId("job"), firstId);
  EXPECT_EQ(RepositoryRows("SELECT count(*) FROM [fdk_default_dbalias].COPY_TABLE"), (std::vector<std::string>{"1"}));
  EXPECT_EQ(RepositoryRows("SELECT count(*) FROM [fdk_default_dbalias].COPY_COLUMN"), (std::vector<std::string>{"3"}));
  EXPECT_EQ(RepositoryRows("SELECT count(*) FROM [fdk_default_dbalias].COPY_TABLE WHERE JOB_ID=" + firstId),
            (std::vector<std::string>{"0"}));
}

TEST_F(CopyJobs, NameOfAnotherKindOfJobIsRefused) {
  TheProgram().Man().SQLWrite(
      "INSERT INTO [fdk_default_dbalias].BATCH_JOB(USER_ID, JOB_NAME, JOB_DEF) VALUES(7, 'Nightly', 'x')");
  TheProgram().Man().SQLWrite(
      "INSERT INTO [fdk_default_dbalias].BATCH_JOB(USER_ID, JOB_NAME, JOB_DEF) VALUES(8, 'theirs', 'x')");
  BuildPlan(plan());
  std::string description;
  // "nightly" collides with the batch job "Nightly" of the same user in spite of the case. The
  // refusal is a raised error, not a box, and nothing is stored.
  EXPECT_NE(ErrorNumberOf([&] { plan().Save("nightly"); }, &description), 0);
  EXPECT_EQ(description, "This job name is used already. CHoose another.");
  EXPECT_TRUE(desktop->boxes.empty());
  EXPECT_EQ(StoredRows(), std::vector<std::string>{});
  // Another user's job of that name is no obstacle.
  plan().Save("theirs");
  EXPECT_NE(JobId("theirs"), "");
}

TEST_F(CopyJobs, UserIdMustBeANumber) {
  BuildPlan(plan());
  // An empty text, a number followed by more SQL, and a negative number: each must be refused
  // before anything is written.
  for (const char* bad : {"", "7 OR 1=1", "-1"}) {
    SCOPED_TRACE(bad);
    plan().uid = bad;
    EXPECT_NE(ErrorNumberOf([&] { plan().Save("x"); }), 0);
  }
  EXPECT_EQ(StoredRows(), std::vector<std::string>{});
}

TEST_F(CopyJobs, SaveFailingMidwayLeavesTheOldJobWhole) {
  BuildPlan(plan());
  plan().CopyTables.Remove("ORDER_NAMES");  // the old job: ORDERS with three columns
  plan().Save("job");
  const std::vector<std::string> before = StoredRows();
  {
    // The trigger is added through a separate connection that lives only in this block. It strikes
    // at M_AMOUNT, the third column of ORDER_NAMES (Z_NAME is 1, A_ID is 2), so Save fails after
    // part of the new job has been written.
    auto repository = appdb::Database::Open(folder() + "FDK.mdb", {});
    repository->ExecuteSqlite(
        "CREATE TRIGGER refuse_third BEFORE INSERT ON COPY_COLUMN WHEN NEW.ORDINAL_NO = 3 AND NEW.SRC_TABLE = "
        "'ORDERS' AND NEW.TGT_COLUMN = 'M_AMOUNT' BEGIN SELECT RAISE(ABORT, 'third column refused'); END");
  }
  BuildPlan(plan());
  desktop->Answer(vbYes);
  std::string description;
  EXPECT_NE(ErrorNumberOf([&] { plan().Save("job"); }, &description), 0);
  EXPECT_NE(description.find("third column refused"), std::string::npos) << description;
  // Replacing had been agreed to, yet the old rows must be back in full, so removing the old job
  // and writing the new one have to succeed or fail together.
  EXPECT_EQ(StoredRows(), before);
}

TEST_F(CopyJobs, LoadFailureShowsItsBoxAndKeepsWhatWasRead) {
  BuildPlan(plan());
  plan().Save("job");
  // The NULL filter makes reading ORDER_NAMES fail. ORDERS was stored before it, so it has already
  // been read and stays in the plan, and the failure appears as a single box instead of an error
  // raised to the caller.
  TheProgram().Man().SQLWrite("UPDATE [fdk_default_dbalias].COPY_TABLE SET FILTER=NULL WHERE TGT_TABLE='ORDER_NAMES'");
  copyDB::ResetCopyPlan(testing::kUser);
  plan().Load("job");
  ASSERT_EQ(desktop->boxes.size(), 1u);
  EXPECT_EQ(plan().CopyTables.Count(), 1);
  EXPECT_TRUE(plan().CopyTables.Exists("ORDERS"));
}

}  // namespace
}  // namespace ferrydesk
