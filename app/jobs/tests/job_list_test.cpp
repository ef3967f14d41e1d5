/*
 * Checks the statements that delete or select one job and the list that finds which table holds a
 * job. The table name is pasted into the SQL as it stands, so only four exact names are accepted;
 * the job name is quoted instead.
 */
#include <gtest/gtest.h>

#include "ferrydesk/jobs/job_list.h"
#include "job_dialogs_fixture.h"

namespace ferrydesk {
namespace {

TEST(JobList, OnlyTheFourJobTablesMakeStatements) {
  for (const char* table : {"BATCH_JOB", "DATA_TRANS_JOB", "VALIDATION_JOB", "COPY_DB"}) {
    EXPECT_EQ(DeleteJobSql(table, 7, "it's"),
              std::string("DELETE * FROM [fdk_default_dbalias].") + table + " WHERE USER_ID=7 AND JOB_NAME='it''s'");
    EXPECT_EQ(JobItemSql(table, 7, "a"), std::string("SELECT * FROM ") + table + " WHERE USER_ID=7 AND JOB_NAME='a'");
  }
  // Matching is exact: lower case, a leading blank or trailing SQL is refused with error 5, before
  // a statement can be built.
  for (const char* table : {"USER", "batch_job", "TASK", "BATCH_JOB WHERE 1=1; --", " COPY_DB", ""}) {
    EXPECT_EQ(testing::ErrorNumberOf([&] { DeleteJobSql(table, 7, "a"); }), 5) << table;
    EXPECT_EQ(testing::ErrorNumberOf([&] { JobItemSql(table, 7, "a"); }), 5) << table;
  }
}

class JobListRows : public testing::JobDialogsFixture {};

TEST_F(JobListRows, ListsTheUsersJobsAndFilters) {
  Repository(
      "INSERT INTO DATA_TRANS_JOB (USER_ID, JOB_NAME, JOB_TYPE, SOURCE_TABLE, SOURCE_FIELDS, TARGET_TABLE, "
      "TARGET_FIELDS) VALUES (7, 'move', 'TRANSFER_DATA', 's', 'a', 't', 'a'), "
      "(7, 'plain', '', 's', 'a', 't', 'a'), (8, 'other', 'COMPARE_DATA', 's', 'a', 't', 'a')");
  Repository(
      "INSERT INTO VALIDATION_JOB (USER_ID, JOB_NAME, JOB_TYPE, TABLE_NAME, KEY_FIELDS) "
      "VALUES (7, 'O''Hara', 'VALIDATION', 't', 'k')");
  JobList all;
  all.Load(TheProgram().Man(), 7);
  std::vector<std::string> names;
  for (const JobList::Entry& e : all.Entries()) names.push_back(e.name + ":" + e.table);
  // Sorting frees the test from the load order; capitals sort before small letters, so O'Hara
  // comes first.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"O'Hara:VALIDATION_JOB", "move:DATA_TRANS_JOB", "plain:DATA_TRANS_JOB"}));
  // Lookup ignores case, and user 8's job stays unknown.
  EXPECT_EQ(all.TableOf("o'hara"), "VALIDATION_JOB");
  EXPECT_FALSE(all.TableOf("other"));

  JobList data;
  // The text is the tail of a condition on the job's type, so the job with an empty type and the
  // validation job both drop out.
  data.Load(TheProgram().Man(), 7, " LIKE '%_DATA'");
  ASSERT_EQ(data.Entries().size(), 1u);
  EXPECT_EQ(data.Entries()[0].name, "move");
}

}  // namespace
}  // namespace ferrydesk
