/*
 * Checks how a data transfer job moves between the dialog's entry, the parsed job, its numeric
 * action code and its repository row. The first tests feed tables of cases to plain functions,
 * which report bad input through a returned message, empty on success, and hand their results back
 * as values or through output arguments. The last test needs the program fixture: it writes a job
 * with the insert and update statements, then reads it back through the program's own reader and
 * through a separate connection to the repository file.
 */
#include <gtest/gtest.h>

#include "ferrydesk/jobs/data_trans_job.h"
#include "job_dialogs_fixture.h"

namespace ferrydesk {
namespace {

using testing::JobDialogsFixture;

// The returned message says why a spec was refused, and a refused spec leaves both outputs empty,
// even in "T(a, b" where a table name was readable. The closing parenthesis has to be the last
// character that is not blank: "T(a, f(b))" gives the columns "a, f(b)", while "T(a) on x=1" is
// refused because text follows it. "T()" is accepted with no columns, and it is left to
// GatherJobFields to refuse an empty list.
TEST(DataTransJob, ParseTableSpec) {
  struct Case {
    std::string text, message, table, columns;
  };
  const Case cases[] = {
      {"T(a*, b)", "", "T", "a*, b"},
      {"  [db].T  (  *a, b  )  ", "", "[db].T", "*a, b"},
      {"T(a, f(b))", "", "T", "a, f(b)"},
      {"T()", "", "T", ""},
      {"", "Empty entry.", "", ""},
      {"   ", "Empty entry.", "", ""},
      {"(a)", "Missig table name.", "", ""},
      {"T(", "Missig fields.", "", ""},
      {"T", "Missing '('.", "", ""},
      {"T(a, b", "Missing ')'.", "", ""},
      {"T(a) on x=1", "Missing ')'.", "", ""},
  };
  for (const Case& c : cases) {
    std::string table, columns;
    EXPECT_EQ(ParseTableSpec(c.text, table, columns), c.message) << c.text;
    EXPECT_EQ(table, c.table) << c.text;
    EXPECT_EQ(columns, c.columns) << c.text;
  }
}

TEST(DataTransJob, GatherJobFieldsNamesTheFirstMissingItem) {
  struct Case {
    std::string source;
    bool query;
    std::string queryText, target, message;
  };
  // The syntax of both specs comes before the check for empty column lists: "S()" with "T("
  // reports the target's broken syntax, not the source's missing fields. With the query box
  // checked the source spec is not parsed at all, so "never read" passes.
  const Case cases[] = {
      {"", false, "", "", "Empty entry."},
      {"S(a)", false, "", "T", "Missing '('."},
      {"S()", false, "", "T(", "Missig fields."},
      {"S()", false, "", "T(b)", "Missing soource fields."},
      {"S(a)", false, "", "T()", "Missing target fields."},
      {"(a)", false, "", "T(b)", "Missig table name."},
      {"", true, "", "T(b)", "Missing soource fields."},
      {"never read", true, "select 1", "T(b)", ""},
      {"S(a)", false, "", "T(b)", ""},
  };
  for (const Case& c : cases) {
    DataTransEntry entry;
    entry.jobName = " j ";
    entry.sourceSpec = c.source;
    entry.queryChecked = c.query;
    entry.query = c.queryText;
    entry.targetSpec = c.target;
    DataTransJob job;
    // A marker value: a failed gather must leave the job as it was, so that a caller can keep
    // using it. On success the name " j " arrives trimmed as "j".
    job.jobName = "untouched";
    EXPECT_EQ(GatherJobFields(entry, job), c.message) << c.source << " / " << c.target;
    EXPECT_EQ(job.jobName, c.message.empty() ? "j" : "untouched");
  }
}

// The query goes into sourceFields with its outer blanks and line breaks intact, and sourceTable
// takes a fixed marker that tells readers of the job that there is no table. The target filter, in
// contrast, is trimmed.
TEST(DataTransJob, QuerySourceKeepsItsTextAsTyped) {
  DataTransEntry entry;
  entry.queryChecked = true;
  entry.query = "  select a,\n b from [x].t  \n";
  entry.targetSpec = "[y].t(*a, b)";
  entry.targetFilter = " b > 1 ";
  DataTransJob job;
  ASSERT_EQ(GatherJobFields(entry, job), "");
  EXPECT_EQ(job.sourceTable, "SOURCE_BY_QUERY");
  EXPECT_EQ(job.sourceFields, entry.query);
  EXPECT_EQ(job.targetTable, "[y].t");
  EXPECT_EQ(job.targetFields, "*a, b");
  EXPECT_EQ(job.targetFilter, "b > 1");
}

TEST(DataTransJob, ActionCodeBothWays) {
  struct Case {
    std::string kind;
    bool extra, unlike, like;
    int32_t code;
  };
  // Each checked box adds its own bit. For TRANSFER_DATA extra is 1 and unlike is 2, and like adds
  // nothing. For DELETE_DATA extra is 8, like is 16 and unlike is 32, so all three give 56. Other
  // kinds yield 0 whatever is checked.
  const Case cases[] = {
      {"TRANSFER_DATA", true, true, true, 3},    {"TRANSFER_DATA", true, false, false, 1},
      {"TRANSFER_DATA", false, true, true, 2},   {"TRANSFER_DATA", false, false, true, 0},
      {" DELETE_DATA ", true, true, true, 56},   {"DELETE_DATA", true, false, false, 8},
      {"DELETE_DATA", false, true, false, 32},   {"DELETE_DATA", false, false, true, 16},
      {"COMPARE_DATA", true, true, true, 0},     {"RELOCATE_DATA", true, true, true, 0},
      {"DELETE_LIKE_DATA", true, true, true, 0}, {"", true, true, true, 0},
  };
  for (const Case& c : cases) {
    const int32_t code = GetActionCode(c.kind, c.extra, c.unlike, c.like);
    EXPECT_EQ(code, c.code) << c.kind;
    std::optional<ActionChecks> back = ActionChecksOf(c.kind, code);
    // A kind without a bit for extra has no action code, so decoding must answer an empty
    // optional; the continue keeps the checks below from dereferencing it.
    if (ActionBitsOf(c.kind).extra == 0) {
      EXPECT_FALSE(back) << c.kind;
      continue;
    }
    ASSERT_TRUE(back) << c.kind;
    EXPECT_EQ(back->extra, c.extra) << c.kind;
    EXPECT_EQ(back->unlike, c.unlike) << c.kind;
    // The like box is lost where the kind has no bit for it: TRANSFER_DATA with all three boxes
    // checked encodes to 3 and comes back with like unchecked.
    EXPECT_EQ(back->like, c.like && ActionBitsOf(c.kind).like != 0) << c.kind;
  }
}

TEST(DataTransJob, BuildSourceTarget) {
  struct Case {
    std::string source, sourceFilter;
    bool query;
    std::string queryText, target, targetFilter;
    RunTexts texts;
  };
  // A filter is joined to its spec with " on " after both are trimmed, and it is dropped when the
  // spec is blank or a query replaces the source. A missing side sets the message but the other
  // side's text is still built. The specs are not parsed here, so "unsplit" passes through.
  const Case cases[] = {
      {" [a].s(*k) ", " k > 1 ", false, "", " [b].t(*k) ", " k < 9 ", {"[a].s(*k) on k > 1", "[b].t(*k) on k < 9", ""}},
      {"[a].s(*k)", "", false, "", "[b].t(*k)", "", {"[a].s(*k)", "[b].t(*k)", ""}},
      {"[a].s(*k)", "k > 1", true, " select k from [a].s ", "[b].t(*k)", "", {"select k from [a].s", "[b].t(*k)", ""}},
      {"", "k > 1", false, "", "[b].t(*k)", "", {"", "[b].t(*k)", "Source not defined"}},
      {"[a].s(*k)", "k > 1", true, "  ", "[b].t(*k)", "", {"", "[b].t(*k)", "Source not defined"}},
      {"[a].s(*k)", "k > 1", false, "", " ", "x", {"[a].s(*k)", "", "Target table not defined"}},
      {"unsplit", "", false, "", "texts", "", {"unsplit", "texts", ""}},
  };
  for (const Case& c : cases) {
    DataTransEntry entry;
    entry.sourceSpec = c.source;
    entry.sourceFilter = c.sourceFilter;
    entry.queryChecked = c.query;
    entry.query = c.queryText;
    entry.targetSpec = c.target;
    entry.targetFilter = c.targetFilter;
    const RunTexts texts = BuildSourceTarget(entry);
    EXPECT_EQ(texts.source, c.texts.source);
    EXPECT_EQ(texts.target, c.texts.target);
    EXPECT_EQ(texts.message, c.texts.message);
  }
}

class DataTransRows : public JobDialogsFixture {};

TEST_F(DataTransRows, StatementsStoreTextsAsTypedAndReadThemBack) {
  fdk::IDbFerry& man = TheProgram().Man();
  DataTransJob job;
  job.jobName = "it's ? job";
  job.jobType = "DELETE_DATA";
  job.actionCode = 24;
  job.sourceTable = "[a].s";
  job.sourceFields = "*k, 'v?'";
  // The value itself holds doubled quotes and a question mark, so the statement has to quote it
  // once more and must not treat the mark as a parameter; the row must show the same text again.
  job.sourceFilter = "name = 'O''Brien' and x = '?'";
  job.targetTable = "[b].t";
  job.targetFields = "*k, v";
  job.targetFilter = "";
  job.description = "two\r\nlines";
  man.SQLWrite(InsertDataTransJobSql(7, job));
  EXPECT_EQ(Rows("SELECT USER_ID, JOB_NAME, JOB_TYPE, ACTION_CODE, SOURCE_FILTER, SOURCE_FIELDS FROM DATA_TRANS_JOB"),
            std::vector<std::string>{"7|it's ? job|DELETE_DATA|24|name = 'O''Brien' and x = '?'|*k, 'v?'"});

  // Job names are found regardless of case, but only among the jobs of the given user.
  std::optional<DataTransJob> back = ReadDataTransJob(man, 7, "IT'S ? JOB");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->jobType, "DELETE_DATA");
  EXPECT_EQ(back->actionCode, 24);
  EXPECT_EQ(back->sourceFilter, job.sourceFilter);
  EXPECT_EQ(back->description, job.description);
  EXPECT_FALSE(ReadDataTransJob(man, 8, job.jobName)) << "another user's job";

  // The code goes from 24 (extra 8 plus like 16) to 16. The changed jobType must not reach the
  // row, since an update leaves JOB_TYPE alone.
  job.actionCode = 16;
  job.jobType = "TRANSFER_DATA";
  job.targetFilter = "v <> 'x'";
  man.SQLWrite(UpdateDataTransJobSql(7, job));
  EXPECT_EQ(Rows("SELECT JOB_TYPE, ACTION_CODE, TARGET_FILTER FROM DATA_TRANS_JOB"),
            std::vector<std::string>{"DELETE_DATA|16|v <> 'x'"})
      << "an update keeps the kind";

  // NULL columns have to be readable: the action code becomes an empty optional, distinct from 0,
  // while NULL texts become empty strings.
  Repository("UPDATE DATA_TRANS_JOB SET ACTION_CODE = NULL, SOURCE_FILTER = NULL, DESCRIPTION = NULL");
  back = ReadDataTransJob(man, 7, job.jobName);
  ASSERT_TRUE(back);
  EXPECT_FALSE(back->actionCode);
  EXPECT_EQ(back->sourceFilter, "");
  EXPECT_EQ(back->description, "");
}

}  // namespace
}  // namespace ferrydesk
