// The repository's statements, as the program writes them, on the
// repository schema of the first-run file.

#include <gtest/gtest.h>

#include "appdb/database.h"
#include "appdb_test_util.h"
#include "sqlite_api.h"
#include "vb/error.h"

namespace appdb {
namespace {

using test::Lines;
using Rows = std::vector<std::string>;

// Each test gets a new FDK.mdb with the repository schema loaded and no rows added by the fixture,
// then runs statements in Jet's form through Execute. The schema script goes straight to
// sqlite3_exec on the raw handle, which runs a whole script in one call and takes it as SQLite
// text without translation.
class Repository : public ::testing::Test {
 protected:
  void SetUp() override {
    db_ = Database::Open((dir_ / "FDK.mdb").string(), {.create = true});
    std::string ddl = test::ReadText(FD_REPOSITORY_DDL);
    char* err = nullptr;
    // A fatal failure in SetUp keeps the test body from running, so a broken schema is reported
    // once, with SQLite's own message.
    ASSERT_EQ(sqlite3_exec(db_->handle(), ddl.c_str(), nullptr, nullptr, &err), 0) << (err ? err : "");
  }
  fdtest::ScratchDir dir_;
  std::unique_ptr<Database> db_;
};

TEST_F(Repository, StoredQueriesAreCaseBlindPerUser) {
  db_->Execute(
      "INSERT INTO [fdk_default_dbalias].QUERY(USER_ID, QUERY_NAME, QUERY_DEF) VALUES(1, 'Orders', 'select ''x''')");
  EXPECT_EQ(
      Lines(db_->Execute("SELECT COUNT(*) FROM [fdk_default_dbalias].QUERY WHERE USER_ID=1 AND QUERY_NAME ='ORDERS'")),
      Rows{"1"});
  EXPECT_EQ(
      Lines(db_->Execute("SELECT QUERY_DEF FROM [fdk_default_dbalias].QUERY WHERE USER_ID=1 AND QUERY_NAME='orders'")),
      Rows{"select 'x'"});
  // User 2 has no such query, so nothing is deleted; the delete for user 1 below then still finds
  // its row and counts 1.
  EXPECT_EQ(
      db_->Execute("DELETE * FROM [fdk_default_dbalias].QUERY WHERE USER_ID=2 AND QUERY_NAME='Orders'").rowsAffected,
      0);
  EXPECT_EQ(
      db_->Execute("DELETE * FROM [fdk_default_dbalias].QUERY WHERE USER_ID=1 AND QUERY_NAME='Orders'").rowsAffected,
      1);
}

TEST_F(Repository, TaskScheduleStatements) {
  // One task lies in the past and one far in the future, so the reads below can tell due from
  // waiting whenever the test runs. The blank after the dot in the table name is part of the form
  // under test.
  db_->Execute(
      "INSERT INTO [fdk_default_dbalias]. TASK(USER_ID, JOB_NAME, LOG_FILE_NAME, STATUS, ASK_TIME)  VALUES(7, 'Sync', "
      "'/tmp/l.txt', 'WAITING', '2000-01-01 08:00:00')");
  db_->Execute(
      "INSERT INTO [fdk_default_dbalias]. TASK(USER_ID, JOB_NAME, LOG_FILE_NAME, STATUS, ASK_TIME)  VALUES(7, 'Later', "
      "'/tmp/l.txt', 'WAITING', '2999-01-01 00:00:00')");
  // Statement A: the next waiting task after now, typed as a date.
  Result a = db_->Execute(
      "SELECT MIN(ASK_TIME) AS TIME1  FROM [fdk_default_dbalias].TASK WHERE USER_ID=7 AND STATUS='WAITING' AND "
      "ASK_TIME>NOW()");
  EXPECT_EQ(Lines(a), Rows{"2999-01-01 00:00:00"});
  // 7 is adDate. MIN(ASK_TIME) is an expression, for which SQLite reports no declared type, so the
  // date type has to be restored.
  EXPECT_EQ(a.columns[0].adoType, 7);
  // Statement B and the due-task read.
  EXPECT_EQ(Lines(db_->Execute(
                "SELECT JOB_NAME FROM [fdk_default_dbalias].TASK WHERE USER_ID=7 AND ASK_TIME='2999-01-01 00:00:00'")),
            Rows{"Later"});
  // CDATE turns the US form into 2026-12-31 23:59:59, which is after the Sync task of 2000 and
  // before the Later task of 2999.
  EXPECT_EQ(Lines(db_->Execute("SELECT JOB_NAME, LOG_FILE_NAME FROM[fdk_default_dbalias]. TASK WHERE USER_ID=7 AND "
                               "STATUS='WAITING' AND ASK_TIME<=CDATE('12/31/2026 11:59:59 PM') ORDER BY ASK_TIME")),
            Rows{"Sync|/tmp/l.txt"});
  // The job was stored as 'Sync'; the count of 1 shows that 'sync' finds it.
  EXPECT_EQ(
      db_->Execute("UPDATE [fdk_default_dbalias].TASK SET STATUS='DONE', RUN_TIME='2026-12-31 09:00:00', TIME_USED=3 "
                   "WHERE USER_ID=7 AND JOB_NAME='sync'")
          .rowsAffected,
      1);
  // A second task for the same job in other letter case is refused.
  EXPECT_THROW(
      db_->Execute("INSERT INTO TASK(USER_ID, JOB_NAME, LOG_FILE_NAME, STATUS, ASK_TIME) VALUES(7, 'SYNC', 'x', "
                   "'WAITING', '2026-01-01 00:00:00')"),
      fdk::Error);
  // Text that is no date raises an error instead of giving Null.
  EXPECT_THROW(db_->Execute("SELECT CDATE('not a date')"), fdk::Error);
}

TEST_F(Repository, JobListsThroughTheView) {
  db_->Execute(
      "INSERT INTO [fdk_default_dbalias].BATCH_JOB(USER_ID, JOB_NAME, JOB_TYPE, JOB_DEF)  VALUES(1, 'b1', 'JOB_BATCH', "
      "'DOJOB t1')");
  db_->Execute(
      "INSERT INTO [fdk_default_dbalias].DATA_TRANS_JOB(USER_ID, JOB_NAME, JOB_TYPE, ACTION_CODE, SOURCE_TABLE, "
      "SOURCE_FIELDS, "
      "TARGET_TABLE, TARGET_FIELDS) VALUES(1, 't1', 'TRANSFER_DATA', 3, '[a].s', 'k*, v', '[b].t', 'k*, v')");
  db_->Execute(
      "INSERT INTO [fdk_default_dbalias].COPY_DB(USER_ID, JOB_NAME, TGT_DB_ALIAS, SRC_DB_ALIAS, DESCRIPTION) VALUES(1, "
      "'c1', 'x', 'y', '')");
  // In this pattern the underscore stands for any one character, so TRANSFER_DATA fits and
  // JOB_BATCH does not. TBL tells which table the job came from.
  EXPECT_EQ(
      Lines(db_->Execute(
          "SELECT JOB_NAME, TBL FROM [fdk_default_dbalias].Q_ALL_JOBS WHERE USER_ID=1 AND  JOB_TYPE LIKE '%_DATA'")),
      Rows{"t1|DATA_TRANS_JOB"});
  EXPECT_EQ(
      Lines(db_->Execute("SELECT COUNT(*) FROM [fdk_default_dbalias].Q_ALL_JOBS WHERE USER_ID=1 AND JOB_NAME='C1'")),
      Rows{"1"});
  // The copy plan's booleans as True and False; a job's rows go with it.
  Result id = db_->Execute("SELECT JOB_ID FROM [fdk_default_dbalias].COPY_DB WHERE USER_ID=1 AND JOB_NAME='c1'");
  // The insert gave no JOB_ID, so the number is read back for the child row; at(0) throws if the
  // job was not found.
  const std::string jobId = Lines(id).at(0);
  db_->Execute(
      "INSERT INTO [fdk_default_dbalias].COPY_TABLE(USER_ID, JOB_ID, TGT_TABLE, COPY_INDEX, COPY_DATA, FILTER, JOINS) "
      "VALUES(1, " +
      jobId + ", 'dbo_Orders', True, False, 'x = ''y''', '')");
  Result t = db_->Execute(
      "SELECT COPY_INDEX, COPY_DATA, FILTER FROM [fdk_default_dbalias].COPY_TABLE WHERE USER_ID=1 AND JOB_ID=" + jobId);
  EXPECT_EQ(Lines(t), Rows{"1|0|x = 'y'"});
  // 11 is adBoolean: the column keeps its type although its value reads as 1.
  EXPECT_EQ(t.columns[0].adoType, 11);
  // Nothing here deletes from COPY_TABLE itself, so its row goes only if the delete of the parent
  // job carries through to it.
  db_->Execute("DELETE * FROM [fdk_default_dbalias].COPY_DB WHERE USER_ID=1 AND JOB_NAME='c1'");
  EXPECT_EQ(Lines(db_->Execute("SELECT COUNT(*) FROM COPY_TABLE")), Rows{"0"});
}

TEST_F(Repository, UserCodeKeepsItsBytes) {
  db_->Execute("INSERT INTO USER(USER_NAME, USER_CODE) VALUES(?, ?)",
               {std::string("ann"), std::vector<uint8_t>{'0', '0', '1', '2'}});
  Result r = db_->Execute("SELECT USER_CODE, USER_ID FROM USER WHERE USER_NAME = 'ANN'");
  ASSERT_EQ(r.rows.size(), 1u);
  // std::get throws if the code comes back as text, so this checks the kind of the value as well
  // as its bytes.
  EXPECT_EQ(std::get<std::vector<uint8_t>>(r.rows[0][0]), (std::vector<uint8_t>{'0', '0', '1', '2'}));
  // 205 is adLongVarBinary, the type of a long binary column.
  EXPECT_EQ(r.columns[0].adoType, 205);
}

}  // namespace
}  // namespace appdb
