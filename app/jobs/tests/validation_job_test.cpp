/*
 * Checks StoreValidationJob and ReadValidationJob without the dialog. Jobs go in through the
 * repository connection and come back through Man(), while Rows() looks at the tables directly.
 * The third argument of the store call selects the mode: empty adds a new job, a name updates the
 * stored job of that name.
 */
#include <gtest/gtest.h>

#include "ado/connection.h"
#include "ferrydesk/jobs/validation_job.h"
#include "job_dialogs_fixture.h"

namespace ferrydesk {
namespace {

class ValidationRows : public testing::JobDialogsFixture {
 protected:
  ado::Connection& Repo() { return *TheProgram().GetFdkConnection(); }
  fdk::IDbFerry& Man() { return TheProgram().Man(); }

  // The braces fill ValidationJob by position, so their order must follow its fields.
  static ValidationJob Job(const std::string& name, std::vector<ValidationRule> rules) {
    return {name, kValidationType, "[lite].items", "id", std::move(rules)};
  }
};

TEST_F(ValidationRows, StoreAndReadKeepTextsAndOrder) {
  // The last message is a single blank, which must come back as it is and not as an empty text.
  const std::vector<ValidationRule> rules = {
      {"name <> 'O''Brien'", "it's ?"}, {"price > ?", "a \"?\" mark"}, {"x", " "}};
  StoreValidationJob(Repo(), 7, "", Job("Checks", rules));
  std::optional<ValidationJob> back = ReadValidationJob(Man(), 7, "checks");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->jobType, "VALIDATION");
  EXPECT_EQ(back->tableName, "[lite].items");
  // The loop below indexes back->rules, so a wrong count has to end the test first.
  ASSERT_EQ(back->rules.size(), 3u);
  for (size_t i = 0; i < rules.size(); ++i) {
    EXPECT_EQ(back->rules[i].rule, rules[i].rule);
    EXPECT_EQ(back->rules[i].message, rules[i].message);
  }
  // Jobs belong to a user: number 8 does not find what 7 stored.
  EXPECT_FALSE(ReadValidationJob(Man(), 8, "Checks"));

  // An update under another letter case keeps the stored name and replaces the rules.
  ValidationJob changed = Job("CHECKS", {{"b", "B"}});
  changed.jobType = kValidationUdfType;
  StoreValidationJob(Repo(), 7, "Checks", changed);
  EXPECT_EQ(Rows("SELECT JOB_NAME, JOB_TYPE FROM VALIDATION_JOB"), std::vector<std::string>{"Checks|VALIDATION_UDF"});
  // Three rules became one, numbered from 1 again.
  EXPECT_EQ(Rows("SELECT RULE_NO, RULE FROM VALIDATION_RULE"), std::vector<std::string>{"1|b"});
}

TEST_F(ValidationRows, ANullTableNameReadsEmpty) {
  Repository(
      "INSERT INTO VALIDATION_JOB (USER_ID, JOB_NAME, JOB_TYPE, TABLE_NAME, KEY_FIELDS) "
      "VALUES (7, 'bare', 'VALIDATION', NULL, 'id')");
  std::optional<ValidationJob> back = ReadValidationJob(Man(), 7, "bare");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->tableName, "");
  EXPECT_EQ(back->keyFields, "id");
  EXPECT_TRUE(back->rules.empty());
}

TEST_F(ValidationRows, AFailureMidwayLeavesTheStoredJobWhole) {
  StoreValidationJob(Repo(), 7, "", Job("whole", {{"a", "A"}, {"b", "B"}}));
  Repository(
      "CREATE TRIGGER no_third BEFORE INSERT ON VALIDATION_RULE WHEN NEW.RULE_NO = 3 "
      "BEGIN SELECT RAISE(ABORT, 'no third rule'); END");
  // Rules x and y pass the trigger and z, as number 3, is refused, so a store without rollback
  // would show x and y in place of a and b.
  ValidationJob changed = Job("whole", {{"x", "X"}, {"y", "Y"}, {"z", "Z"}});
  changed.keyFields = "id, name";
  EXPECT_THROW(StoreValidationJob(Repo(), 7, "whole", changed), fdk::Error);
  EXPECT_EQ(Rows("SELECT KEY_FIELDS FROM VALIDATION_JOB"), std::vector<std::string>{"id"});
  EXPECT_EQ(Rows("SELECT RULE_NO, RULE FROM VALIDATION_RULE ORDER BY RULE_NO"),
            (std::vector<std::string>{"1|a", "2|b"}));

  // A new job failing midway leaves no row behind.
  EXPECT_THROW(StoreValidationJob(Repo(), 7, "", Job("fresh", {{"x", "X"}, {"y", "Y"}, {"z", "Z"}})), fdk::Error);
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM VALIDATION_JOB WHERE JOB_NAME = 'fresh'"), std::vector<std::string>{"0"});
  // Counted without a join, so rules left over from "fresh" would show even though its job row is
  // gone; the two are a and b.
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM VALIDATION_RULE"), std::vector<std::string>{"2"});
}

TEST_F(ValidationRows, RulesOfADeletedJobNeverJoinANewOne) {
  StoreValidationJob(Repo(), 7, "", Job("old", {{"a", "A"}}));
  // Only the job row goes and its rule stays. SQLite can give a freed highest row id out again,
  // and a new job with the old JOB_ID would then read rule "a" as its own.
  Repository("DELETE FROM VALIDATION_JOB");
  StoreValidationJob(Repo(), 7, "", Job("new", {{"b", "B"}}));
  std::optional<ValidationJob> back = ReadValidationJob(Man(), 7, "new");
  ASSERT_TRUE(back);
  ASSERT_EQ(back->rules.size(), 1u);
  EXPECT_EQ(back->rules[0].rule, "b");
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM VALIDATION_RULE"), std::vector<std::string>{"2"}) << "the old rule stays";
}

}  // namespace
}  // namespace ferrydesk
