// Validate2 on a real library object: the rule query runs in the Nimbrel
// server on the program folder's UserFun.mdb, over a SQLite-file alias, the
// application database and a PostgreSQL test-server table.

#include "fdk/sync/udf_validation.h"

#include <gtest/gtest.h>

#include "../../facade/tests/paths_fixture.h"
#include "fdk/foundation/notifier.h"
#include "fdk/validate.h"

namespace fdk::testing {
namespace {

// Runs user-defined rule functions over tables through Validate2 and compares three results: the
// failing rows, the log text and the messages shown. The fixture stores three functions in the
// user-function database and puts this table behind an alias; each test then picks a source, key
// columns and rules. A returned row holds the keys followed by the result of each rule, and it
// appears when at least one rule is broken. Row 1 passes all three functions; the others hold a
// long name, a null name, or an N that is too large or negative.
const std::vector<std::string> kTable = {
    "CREATE TABLE T (K INTEGER NOT NULL, NAME VARCHAR(20), N INTEGER, D DOUBLE)",
    "INSERT INTO T VALUES (1, 'Ann', 1, 0.5), (3, 'Carolyn', 1, 0.5), (4, NULL, 1, 0.5), (7, 'Bob', 9, 0.5), "
    "(8, 'Dan', -1, 0.5), (9, 'Eve', 70000, 0.5)",
};

class Validation2 : public PathsFixture {
 protected:
  void SetUp() override {
    PathsFixture::SetUp();
    auto db = appdb::Database::Open(UserFunDbPath());
    // The functions show what counts as a pass: Bad passes on an empty text and breaks on other
    // text or Null, Small passes on True, Sgn0 passes on 0. For N = 9 Sgn0 gives 0, for -1 it
    // gives -1, and for 70000 it returns the number itself.
    db->ExecuteSqlite(
        "INSERT INTO USER_FUNCTION (FUNCTION_NAME, PARAMETERS, RESULT_KIND, BODY) VALUES "
        "('Bad', 's', 'text', 'IIf(Len(s) > 4, \"too long\", IIf(s Is Null, Null, \"\"))'), "
        "('Small', 'n', 'boolean', 'n < 5'), "
        "('Sgn0', 'n', 'integer', 'IIf(n < 0, -1, IIf(n > 1000, n, 0))')");
    AddLiteAlias(kTable);
  }
  struct Run {
    std::vector<std::string> rows;
    std::string log;
    std::vector<std::string> notes;
  };
  Run Validate2(std::string source, std::string keys, std::vector<std::string> rules, std::string log = {}) {
    auto notes = std::make_shared<RecordingNotifier>();
    // The recorder has to be in place before the call, so that messages raised during the run end
    // up in notes.
    ScopedNotifier scope(notes);
    Run run;
    run.rows = Lines(ferry->Validate2(source, keys, rules, log));
    // Validate2 extends log in place, so the changed copy is handed back beside the rows.
    run.log = log;
    for (const auto& m : notes->messages()) run.notes.push_back(m.text);
    return run;
  }
};

TEST_F(Validation2, Cases) {
  struct Case {
    const char* name;
    std::string source;
    std::vector<std::string> rules;
    std::string logBefore;
    std::vector<std::string> rows;
    std::string log;
    size_t notes = 0;
  };
  // With one rule the log shows the bare result, as in Row(3): too long. With more it gives the
  // rule's one-based number, then the text, or Value= and the number, or nothing more for a
  // boolean. Row 9 in the fourth case breaks both rules: one returned row, two log lines.
  const std::vector<Case> cases = {
      {"text_rule", "[lite].T", {"Bad(NAME)"}, "", {"3|too long", "4|NULL"}, "Row(3): too long\r\nRow(4): Null"},
      {"boolean_second",
       "[lite].T",
       {"Bad(NAME)", "Small(N)"},
       "",
       {"3|too long|True", "4|NULL|True", "7||False", "9||False"},
       "Row(3): Rule1broken, too long\r\nRow(4): Rule1broken, Null\r\nRow(7): Rule2broken\r\nRow(9): Rule2broken"},
      {"integer_rule",
       "[lite].T",
       {"Bad(NAME)", "Sgn0(N)"},
       "",
       {"3|too long|0", "4|NULL|0", "8||-1", "9||70000"},
       "Row(3): Rule1broken, too long\r\nRow(4): Rule1broken, Null\r\nRow(8): Rule2broken, Value=-1\r\n"
       "Row(9): Rule2broken, Value=70000"},
      {"two_broken_rules_one_row_after_caller_text",
       "[lite].T",
       {"Small(N)", "Sgn0(N)"},
       "kept",
       {"7|False|0", "8|True|-1", "9|False|70000"},
       "kept\r\nRow(7): Rule1broken\r\nRow(8): Rule2broken, Value=-1\r\nRow(9): Rule1broken\r\n"
       "Row(9): Rule2broken, Value=70000"},
      {"one_boolean_rule_logs_its_value",
       "[lite].T",
       {"Small(N)"},
       "",
       {"7|False", "9|False"},
       "Row(7): False\r\nRow(9): False"},
      {"double_rule_passes_after_one_message",
       "[lite].T",
       {"D * 2", "Small(N)"},
       "",
       {"7|1|False", "9|1|False"},
       "Row(7): Rule2broken\r\nRow(9): Rule2broken",
       1},
      {"query_source_keys_first",
       "SELECT K, NAME FROM [lite].T WHERE K > 3",
       {"Sgn0(N)"},
       "",
       {"8|Dan|-1", "9|Eve|70000"},
       "Row(8, Dan): -1\r\nRow(9, Eve): 70000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string keys = std::string(c.source).find("NAME FROM") != std::string::npos ? "K, NAME" : "K";
    Run run = Validate2(c.source, keys, c.rules, c.logBefore);
    EXPECT_EQ(run.rows, c.rows);
    EXPECT_EQ(run.log, c.log);
    // D * 2 gives 1 on each row, yet the rule counts as passed and brings one message for the run,
    // not one per row. Asserting the count first also keeps notes[0] in range.
    ASSERT_EQ(run.notes.size(), c.notes);
    if (c.notes) {
      EXPECT_EQ(run.notes[0], kUnsupportedRuleKind);
    }
  }
}

TEST_F(Validation2, SetRulesAreRefusedBeforeAnyRead) {
  std::string source = "[lite].T", keys = "K", log = "kept";
  std::vector<std::string> rules = {"Small(N)", "Unique(K)"};
  std::string why;
  EXPECT_EQ(ErrorNumberOf([&] { ferry->Validate2(source, keys, rules, log); }, &why),
            LibErrorNumber(liberr::kFreeText));
  // Small(N) is a valid rule, so the error must single out the second one, by its one-based place
  // and its text.
  EXPECT_NE(why.find("Rule 2 (Unique(K))"), std::string::npos) << why;
  EXPECT_EQ(log, "kept");
}

TEST_F(Validation2, ReachesTheApplicationDatabaseAndReadsItOnly) {
  {
    auto app = appdb::Database::Open(AppDbPath());
    app->ExecuteSqlite("CREATE TABLE APPT (K INTEGER, N INTEGER)");
    app->ExecuteSqlite("INSERT INTO APPT VALUES (1, 2), (2, 20)");
  }
  Run run = Validate2("[fdk_default_dbalias].APPT", "K", {"Small(N)"});
  // N is 2 and 20 in the two rows; only 20 fails n < 5.
  EXPECT_EQ(run.rows, (std::vector<std::string>{"2|False"}));
  EXPECT_EQ(run.log, "Row(2): False");
  // A rule cannot write through the attached application database.
  std::string source = "[fdk_default_dbalias].APPT", keys = "K", log;
  std::vector<std::string> rules = {"fd_detach('main')"};
  EXPECT_NE(ErrorNumberOf([&] { ferry->Validate2(source, keys, rules, log); }), 0);
}

TEST_F(Validation2, PostgreSqlTable) {
  FD_REQUIRE_ENV(pgDsn, "FD_TEST_PG_DSN");
  auto pg = Connect(pgDsn, true);
  const std::string table = Unique("vld2");
  MakeServerTable(pg, table, "K INTEGER NOT NULL, NAME VARCHAR(20), N INTEGER",
                  {"(1, 'Ann', 1)", "(7, 'Bob', 9)", "(8, 'Carolyn', -1)"});
  AddServerAlias("pg", pgDsn);
  Run run = Validate2("[pg]." + table, "K", {"Bad(NAME)", "Small(N)", "Sgn0(N)"});
  // Ann passes all three rules and is absent. Row 8 breaks rules 1 and 3 but not 2, since -1 < 5,
  // so its two log lines skip a number.
  EXPECT_EQ(run.rows, (std::vector<std::string>{"7||False|0", "8|too long|True|-1"}));
  EXPECT_EQ(run.log, "Row(7): Rule2broken\r\nRow(8): Rule1broken, too long\r\nRow(8): Rule3broken, Value=-1");
}

TEST(IValidateTest, AcceptsEveryRecord) {
  vb::Collection fields;
  fields.Add(vb::Variant(std::string("x")));
  EXPECT_EQ(CreateValidate()->ValidateRecord(fields), "");
}

}  // namespace
}  // namespace fdk::testing
