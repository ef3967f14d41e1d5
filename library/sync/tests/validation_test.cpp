// Rule validation on a real library object: a table in a SQLite-file alias,
// lookup tables in a second one, and a copy of the table on the PostgreSQL
// test server.

#include "fdk/sync/validation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../facade/tests/paths_fixture.h"
#include "ado/types.h"
#include "fdk/foundation/notifier.h"
#include "vb/errors.h"
#include "vb/text.h"

namespace fdk::testing {
namespace {

// One row per kind of broken rule; the default row passes every rule.
const std::vector<std::string> kTable = {
    "CREATE TABLE T (K VARCHAR(10) NOT NULL, NAME VARCHAR(20), BORN DATETIME, X INTEGER, A INTEGER, B INTEGER, "
    "T1 VARCHAR(10), T2 VARCHAR(10), P VARCHAR(5), N INTEGER, E INTEGER)",
    "INSERT INTO T VALUES "
    "('k1', 'Ann', '1995-05-05 00:00:00', 1, 1, 2, 'a', 'b', 'p1', 1, 0),"
    "('k2', 'Ann', '1995-05-05 00:00:00', 0, 1, 2, 'a', 'b', 'pw', 1, 0),"
    "('k3', 'Ann', '1995-05-05 00:00:00', NULL, 1, 2, 'a', 'b', 'p3', 1, 0),"
    "('k4', 'O''Neil', '1995-05-05 00:00:00', 1, 1, 2, 'a', 'b', 'p4', 1, 0),"
    "('k5', 'Ann', '1980-01-01 00:00:00', 1, 1, 2, 'a', 'b', 'p5', 1, 0),"
    "('k6', 'Ann', '1995-05-05 00:00:00', 5, 1, 3, 'a', 'b', 'p6', 1, 0),"
    "('k7)', 'Ann', '1995-05-05 00:00:00', 1, 1, 2, 'a', 'c', 'p7', 1, 0),"
    "('k8', 'Ann', '1995-05-05 00:00:00', 1, 1, 2, 'a', 'b', 'pd', 4, 0),"
    "('k9', 'Ann', '1995-05-05 00:00:00', 1, 1, 2, 'a', 'b', 'pd', 4, 0),"
    "('k10', 'Ann', '1995-05-05 00:00:00', 1, 1, 2, 'a', 'b', 'pn', NULL, 0),"
    "('k11', 'Ann', '1995-05-05 00:00:00', 1, 1, 2, NULL, 'b', 'p11', NULL, 0),"
    "('k12', 'Ann', '1995-05-05 00:00:00', 1, 1, 2, 'a', 'b', 'p12', 1, 7),"
    "('k13', 'Ann', '1995-05-05 00:00:00', 1, 1, 2, 'O''Neil', 'b', 'p13', 5, 0),"
    "('k14', 'Ann', '1996-06-06 00:00:00', 1, 1, 2, 'a', 'b', 'pw', 2, 0),"
    "('k15', 'Ann', '1996-06-06 00:00:00', 0, 1, 2, 'a', 'b', 'p15', 1, 7)",
};
// The columns are compared as a pair with T1 and N. ('A', 2) lets k14's ('a', 2) pass, so the text
// comparison ignores case; (NULL, NULL) lets k11 pass, while k10's ('a', NULL) has no partner and
// is outside. The 1980 day is in DAYS, so k5 breaks the date condition alone.
const std::vector<std::string> kLookups = {
    "CREATE TABLE LK (x VARCHAR(10), y INTEGER)",
    "INSERT INTO LK VALUES ('a', 1), ('A', 2), ('a', 4), ('b', 2), ('O''Neil', 5), (NULL, NULL)",
    "CREATE TABLE DAYS (D DATETIME)",
    "INSERT INTO DAYS VALUES ('1995-05-05 00:00:00'), ('1980-01-01 00:00:00')",
};

// Every kind of rule, each with its own message (rule 8's is empty).
const std::vector<std::string> kRules = {
    "X > 0",
    "NAME <> \"O'Neil\"",
    "BORN >= #1/1/1990#",
    "A / B >= 0.5",
    "T1 + T2 = \"ab\"",
    "Unique(P, N)",
    "Inside(T1, N, \"SELECT x, y AS z FROM [look].LK\")",
    "E <> 7",
    "Inside(BORN, 'SELECT D FROM [look].DAYS')",
};
// Messages pair with kRules by position. The empty eighth text still takes its place in the log:
// k12's line ends after the colon and a blank, and k15 shows two separators in a row.
const std::vector<std::string> kMessages = {
    "X must be positive", "no O'Neil", "born before 1990", "ratio", "texts", "dup", "outside", "", "day"};

// Each row is the key, the mask of rules 1 to 32 and the mask of rules 33 to 64. Rule n sets bit n
// - 1: k10 breaks rules 6 and 7, 32 + 64 = 96, and k15 breaks 1, 8 and 9, 1 + 128 + 256 = 385. A
// condition that gives Null is broken too, hence k3 with its null X. k10 fails Unique(P, N)
// although no other row has its P, because its N is null.
const std::vector<std::string> kAllRows = {"k2|1|0",    "k3|1|0",   "k4|2|0",    "k5|4|0",   "k6|8|0",
                                           "k7)|16|0",  "k8|32|0",  "k9|32|0",   "k10|96|0", "k11|48|0",
                                           "k12|128|0", "k13|16|0", "k14|256|0", "k15|385|0"};
// One line per failing row, its messages in rule order and joined by a semicolon and a blank; no
// line break follows the last line. The key k7) keeps its bracket in the rows above, while its log
// line reads Row(k7).
const char* kAllLog =
    "Row(k2): X must be positive\r\nRow(k3): X must be positive\r\nRow(k4): no O'Neil\r\n"
    "Row(k5): born before 1990\r\nRow(k6): ratio\r\nRow(k7): texts\r\nRow(k8): dup\r\nRow(k9): dup\r\n"
    "Row(k10): dup; outside\r\nRow(k11): texts; dup\r\nRow(k12): \r\nRow(k13): texts\r\nRow(k14): day\r\n"
    "Row(k15): X must be positive; ; day";

std::vector<std::string> Repeat(size_t n, const std::string& text) { return std::vector<std::string>(n, text); }

// The checked table and the lookups sit in separate files behind the aliases lite and look, so a
// rule with a lookup query has to read across databases.
class Validation : public PathsFixture {
 protected:
  void SetUp() override {
    PathsFixture::SetUp();
    AddLiteAlias(kTable);
    AddLiteAlias(kLookups, "look");
  }

  struct Run {
    RecordsetPtr rows;
    std::string log;
  };
  // Keys, rules, messages and log arrive by value, so a run cannot alter the lists in a test's
  // case table. The log goes into the result only after the call has extended it.
  Run Validate(const std::string& source, std::string keys, std::vector<std::string> rules,
               std::vector<std::string> messages, std::string log = {}) {
    RecordsetPtr rows = ferry->Validate(source, keys, rules, messages, log);
    return {rows, log};
  }

  // What a failed validation must leave: every table as it was.
  std::vector<std::string> Everything() {
    // Collects counts, the sum of X and the highest key through the library, then the object names
    // in each file. Setting X to 0 would move the sum away from 16, an added lookup row would move
    // the count away from 6, and a SELECT INTO would show as a new table name.
    std::vector<std::string> out;
    for (const char* q : {"SELECT COUNT(*), SUM(X), MAX(K) FROM [lite].T", "SELECT COUNT(*) FROM [look].LK",
                          "SELECT COUNT(*) FROM [look].DAYS"})
      for (const auto& line : Lines(ferry->SQLRead(q))) out.push_back(line);
    // These files are opened directly and not through an alias. FDK.mdb is read in the same way,
    // as a SQLite file.
    for (const char* file : {"lite.db", "look.db", "FDK.mdb"}) {
      auto db = appdb::Database::Open(folder() + file);
      // The sort gives a stable order, which matters because two of these lists are compared item
      // by item. Type and name are joined in SQL so that each row has a single text cell for
      // std::get.
      for (const auto& row : db->ExecuteSqlite("SELECT type || ' ' || name FROM sqlite_master ORDER BY 1").rows)
        out.push_back(file + (" " + std::get<std::string>(row[0])));
    }
    return out;
  }
};

TEST_F(Validation, Cases) {
  struct Case {
    const char* name;
    std::string source, keys;
    std::vector<std::string> rules, messages;
    std::string logBefore;
    std::vector<std::string> rows;
    std::string log;
  };
  // Sixty-five rules are one more than two 32-bit masks can hold, and only the first and the last
  // can fail. k12 breaks just rule 65, so it comes back with both masks 0 and only its log line
  // tells why.
  std::vector<std::string> manyRules = Repeat(64, "1 = 1"), manyMessages = Repeat(64, "never");
  manyRules[0] = "X > 0", manyMessages[0] = "X";
  manyRules.push_back("E <> 7"), manyMessages.push_back("65");
  // These put the same condition at place 32 and at place 33, the two sides of the mask boundary.
  // E = 7 gives 2147483648 in the first mask for the one list and 1 in the second mask for the
  // other.
  std::vector<std::string> rules32 = Repeat(31, "1 = 1"), rules33 = Repeat(32, "1 = 1");
  rules32.push_back("E <> 7"), rules33.push_back("E <> 7");
  // k2 and k14 share the P value pw but have N 1 and 2, so Unique(P) reports them and Unique(P, N)
  // does not. k8 and k9 agree in both columns and fail either rule.
  const std::vector<Case> cases = {
      {"every_kind_of_rule", "[lite].T", "K", kRules, kMessages, "", kAllRows, kAllLog},
      // Rule 1 is a set rule and gets no column; rule 2 is Rule2 and bit 1.
      {"unique_then_condition",
       "[lite].T",
       "K",
       {"Unique(P)", "X > 0"},
       {"dup P", "X"},
       "",
       {"k2|3|0", "k3|2|0", "k8|1|0", "k9|1|0", "k14|1|0", "k15|2|0"},
       "Row(k2): dup P; X\r\nRow(k3): X\r\nRow(k8): dup P\r\nRow(k9): dup P\r\nRow(k14): dup P\r\nRow(k15): X"},
      // The WHERE leaves k2 out, but Unique( groups over the whole table: k14 still repeats k2's P.
      {"query_source_with_where_and_alias_prefix",
       "SELECT K, X FROM [LITE].T t WHERE X <> 0",
       "K",
       {"Unique(P)", "X < 2"},
       {"dup P", "X small"},
       "",
       {"k6|2|0", "k8|1|0", "k9|1|0", "k14|1|0"},
       "Row(k6): X small\r\nRow(k8): dup P\r\nRow(k9): dup P\r\nRow(k14): dup P"},
      {"two_keys_and_a_set_rule_over_one",
       "[lite].T",
       "K, P",
       {"Unique(P, N)"},
       {"dup"},
       "",
       {"k8|pd|1|0", "k9|pd|1|0", "k10|pn|1|0", "k11|p11|1|0"},
       "Row(k8, pd): dup\r\nRow(k9, pd): dup\r\nRow(k10, pn): dup\r\nRow(k11, p11): dup"},
      {"rules_over_several_lines",
       "[lite].T",
       "K",
       {"  Inside(\r\n\tT1 ,\n N,\t\"SELECT x, y AS z FROM [look].LK\"\n)", "X\r\n\t> 0"},
       {"outside", "X"},
       "",
       {"k2|2|0", "k3|2|0", "k10|1|0", "k15|2|0"},
       "Row(k2): X\r\nRow(k3): X\r\nRow(k10): outside\r\nRow(k15): X"},
      // The lookup's columns are its fields by position, whatever the select list says.
      {"inside_over_every_column",
       "[lite].T",
       "K",
       {"Inside(T1, N, 'SELECT * FROM [look].LK')"},
       {"outside"},
       "",
       {"k10|1|0"},
       "Row(k10): outside"},
      // The name does not decide the kind: a query does.
      {"inside_without_a_query_is_unique",
       "[lite].T",
       "K",
       {"Inside(P)"},
       {"dup P"},
       "",
       {"k2|1|0", "k8|1|0", "k9|1|0", "k14|1|0"},
       "Row(k2): dup P\r\nRow(k8): dup P\r\nRow(k9): dup P\r\nRow(k14): dup P"},
      {"unique_with_a_query_is_inside",
       "[lite].T",
       "K",
       {"Unique(T1, N, 'SELECT * FROM [look].LK')"},
       {"outside"},
       "",
       {"k10|1|0"},
       "Row(k10): outside"},
      {"rule_32_is_bit_31",
       "[lite].T",
       "K",
       rules32,
       Repeat(32, "32"),
       "",
       {"k12|2147483648|0", "k15|2147483648|0"},
       "Row(k12): 32\r\nRow(k15): 32"},
      {"rule_33_is_in_the_second_mask",
       "[lite].T",
       "K",
       rules33,
       Repeat(33, "33"),
       "",
       {"k12|0|1", "k15|0|1"},
       "Row(k12): 33\r\nRow(k15): 33"},
      // Beyond 64 rules the rows and lines stay whole; the masks hold rules 1 to 64.
      {"sixty_five_rules",
       "[lite].T",
       "K",
       manyRules,
       manyMessages,
       "",
       {"k2|1|0", "k3|1|0", "k12|0|0", "k15|1|0"},
       "Row(k2): X\r\nRow(k3): X\r\nRow(k12): 65\r\nRow(k15): X; 65"},
      {"log_that_holds_text",
       "[lite].T",
       "K",
       {"X > 0"},
       {"X"},
       "earlier",
       {"k2|1|0", "k3|1|0", "k15|1|0"},
       "earlier\r\nRow(k2): X\r\nRow(k3): X\r\nRow(k15): X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh recorder for each case keeps the notice count below from including messages of
    // earlier cases.
    auto notes = std::make_shared<RecordingNotifier>();
    ScopedNotifier scope(notes);
    Run run = Validate(c.source, c.keys, c.rules, c.messages, c.logBefore);
    ASSERT_TRUE(run.rows);
    EXPECT_EQ(Lines(run.rows), c.rows);
    EXPECT_EQ(run.log, c.log);
    EXPECT_EQ(notes->messages().size(), c.rules.size() > 64 ? 1u : 0u) << "one notice per run, only past 64 rules";
  }
}

// The result has the key columns first, in the order asked for, and the two masks last. The masks
// are unsigned because bit 31 alone is 2147483648, one more than a signed 32-bit field can hold.
TEST_F(Validation, FailingRowsCarryTheKeyFieldsAndUnsignedMasks) {
  Run run = Validate("[lite].T", "K, P", {"Unique(P, N)"}, {"dup"});
  ASSERT_TRUE(run.rows);
  ado::Fields& fields = run.rows->Fields();
  ASSERT_EQ(fields.Count(), 4);
  EXPECT_EQ(fields[vb::Variant(0)].Name(), "K");
  EXPECT_EQ(fields[vb::Variant(1)].Name(), "P");
  // 5 is the length in P VARCHAR(5), so the key field takes its size from the source column and
  // not from the longest value, which has three characters.
  EXPECT_EQ(fields[vb::Variant(1)].DefinedSize(), 5);
  EXPECT_EQ(fields[vb::Variant(2)].Name(), "FailedRuleNoGroup1");
  EXPECT_EQ(fields[vb::Variant(2)].Type(), ado::adUnsignedInt);
  EXPECT_EQ(fields[vb::Variant(3)].Name(), "FailedRuleNoGroup2");
  EXPECT_EQ(run.rows->ActiveConnection(), nullptr) << "the caller's own, disconnected";
}

TEST_F(Validation, ANullKeyIsReportedWithItsNull) {
  // The source keeps k10 and k11 with a null N and k13 with 5. N > 0 is not true for a null, so
  // the first two fail. The key shows as NULL in the rows and as Null in the log.
  Run run = Validate("SELECT N, K FROM [lite].T WHERE N IS NULL OR N = 5", "N", {"N > 0"}, {"no N"});
  ASSERT_TRUE(run.rows);
  EXPECT_EQ(Lines(run.rows), (std::vector<std::string>{"NULL|1|0", "NULL|1|0"}));
  EXPECT_EQ(run.log, "Row(Null): no N\r\nRow(Null): no N");
}

// The index that decides the set rules answers as the Filter over the
// lookup rows does, row by row, on every set rule of the fixture.
TEST_F(Validation, SetRuleIndexAnswersAsTheFilter) {
  // Together the rules cover pairs with nulls, a date, a text with a quote in it (k4's name) and a
  // number column that is null in k3.
  const std::vector<std::string> setRules = {
      "Unique(P, N)", "Inside(T1, N, \"SELECT x, y AS z FROM [look].LK\")", "Inside(BORN, 'SELECT D FROM [look].DAYS')",
      "Inside(NAME, 'SELECT x FROM [look].LK')", "Inside(X, 'SELECT y FROM [look].LK')"};
  RecordsetPtr rows = ferry->SQLRead("SELECT * FROM [lite].T");
  for (const std::string& text : setRules) {
    SCOPED_TRACE(text);
    CompiledRule rule;
    InitCompiledRule(rule);
    // The second call runs only if the first did not accept the text. One of the two has to fill
    // rule before a row can be tested against it.
    ASSERT_TRUE(CompileSetRule(*ferry, text, "Unique(", rule, "[lite].T") ||
                CompileSetRule(*ferry, text, "Inside(", rule, "[lite].T"));
    int decided = 0;
    // The recordset is read once and walked again for each rule, so MoveFirst has to rewind it.
    // Both ways are asked about the same current record, and a difference is reported with that
    // row's key.
    for (rows->MoveFirst(); !rows->Eof(); rows->MoveNext()) {
      const bool fast = RowPassesSetRule(*rows, rule);
      EXPECT_EQ(fast, RowPassesSetRuleByFilter(*rows, rule)) << vb::CStr(rows->Fields(vb::Variant("K")).Value());
      ++decided;
    }
    // The table has 15 rows; a loop that stopped early would otherwise pass after comparing too
    // little.
    EXPECT_EQ(decided, 15);
    // Agreement between the two ways says something about the index only if the index took part.
    EXPECT_TRUE(rule.index) << "the fixture's rules are all decided by the index";
    CloseCompiledRule(rule);
  }
}

// Bad rules, keys and sources must raise an error, return no recordset, leave the log alone and
// leave the tables as they were.
TEST_F(Validation, Errors) {
  struct Case {
    const char* name;
    std::vector<std::string> rules;
    int32_t number;                // 0: the engine's error
    const char* says;              // a part of the description
    const char* notice = nullptr;  // the message shown first
    const char* keys = "K";
    const char* source = "[lite].T";
  };
  // Checks on the text of rules and keys give the free-text error. A source without FROM, or a
  // lookup that is no SELECT or has no FROM, gives invalid query; too many or too few set-rule
  // columns give the subscript error. Cases with 0 fix only a part of the description.
  const int32_t refused = LibErrorNumber(liberr::kFreeText), invalidQuery = LibErrorNumber(liberr::kInvalidQuery),
                subscript = vb::kErrSubscript;
  // closes_the_iif has as many closing as opening brackets, so counting them is not enough: its
  // first one closes before any is open. attach_function expects the failing rule's one-based
  // place in the message. The last Inside rule on T1 and N fails because its lookup gives one
  // field for two columns. Two lookups are refused with a notice as well as the error, and that
  // notice repeats the query.
  const std::vector<Case> cases = {
      {"second_statement", {"X > 0; DELETE FROM T"}, refused, "\";\""},
      {"comment", {"X > 0 -- all"}, refused, "comment"},
      {"block_comment", {"X > 0 /* all */"}, refused, "comment"},
      {"sub_select", {"X IN (SELECT X FROM T)"}, refused, "SELECT"},
      {"comma", {"X > 0, 1"}, refused, "comma"},
      {"unbalanced", {"(X > 0"}, refused, "not closed"},
      {"closes_the_iif", {"X > 0) AS R, (1"}, refused, "not opened"},
      {"unclosed_quote", {"NAME = 'Ann"}, refused, "not closed"},
      {"engine_function", {"fd_select_into('[lite].Z', NULL, 'SELECT 1') = 1"}, refused, "fd_select_into"},
      {"attach_function", {"X > 0", "fd_attach('/tmp/x.db', 'x') Is Null"}, refused, "Rule 2"},
      {"statement_word_in_a_set_rule", {"Unique(P FROM T)"}, refused, "FROM"},
      {"key_that_is_no_name", {"X > 0"}, refused, "key", nullptr, "K FROM T; DROP TABLE T"},
      {"table_text_with_a_second_statement",
       {"X > 0"},
       0,
       "after end of SQL statement",
       nullptr,
       "K",
       "[lite].T; DELETE FROM [lite].T"},
      {"query_source_with_a_second_statement",
       {"X > 0"},
       0,
       "after end of SQL statement",
       nullptr,
       "K",
       "SELECT K, X FROM [lite].T; DELETE FROM [lite].T"},
      {"query_source_that_writes",
       {"X > 0"},
       0,
       "read-only",
       nullptr,
       "K",
       "SELECT K, X, fd_detach('main') AS D FROM [lite].T"},
      {"query_source_without_from", {"X > 0"}, invalidQuery, "Invalid query", nullptr, "K", "SELECT 1 AS K"},
      {"inside_a_delete",
       {"Inside(K, \"DELETE FROM [lite].T\")"},
       invalidQuery,
       "Invalid query",
       "Invalid query: DELETE FROM [lite].T"},
      {"inside_two_statements",
       {"Inside(K, \"SELECT K FROM [lite].T; DELETE FROM [lite].T\")"},
       0,
       "after end of SQL statement"},
      {"inside_a_writing_select", {"Inside(K, \"SELECT fd_detach('main') AS d FROM [look].LK\")"}, 0, "read-only"},
      {"missing_column", {"NOPE > 0"}, 0, "NOPE"},
      {"twelve_set_rule_columns", {"Unique(a, b, c, d, e, f, g, h, i, j, k, l)"}, subscript, "Subscript"},
      {"too_few_inside_fields", {"Inside(T1, N, \"SELECT x FROM [look].LK\")"}, subscript, "Subscript"},
      {"query_without_from", {"Inside(K, 'SELECT 1')"}, invalidQuery, "Invalid query", "Invalid query: SELECT 1"},
  };
  // Taken once before the loop and compared once after it, so a change shows up at the end, not in
  // the case that made it.
  const std::vector<std::string> before = Everything();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto notes = std::make_shared<RecordingNotifier>();
    ScopedNotifier scope(notes);
    std::string keys = c.keys, log = "kept";
    // One message per rule, so that no case fails merely because the message list is too short.
    std::vector<std::string> rules = c.rules, messages = Repeat(c.rules.size(), "m");
    RecordsetPtr rows;
    std::string description;
    const int32_t number =
        ErrorNumberOf([&] { rows = ferry->Validate(c.source, keys, rules, messages, log); }, &description);
    // Cases with number 0 skip the comparison below, so this check is what demands an error number
    // from them.
    EXPECT_NE(number, 0) << "no error";
    if (c.number) {
      EXPECT_EQ(number, c.number) << description;
    }
    EXPECT_NE(description.find(c.says), std::string::npos) << description;
    // When the call throws, the assignment inside the lambda is not reached and rows keeps its
    // empty state.
    EXPECT_FALSE(rows);
    EXPECT_EQ(log, "kept");
    // A case without an expected notice is not checked for messages; one with a notice must have
    // shown exactly one.
    if (c.notice) {
      ASSERT_EQ(notes->messages().size(), 1u);
      EXPECT_EQ(notes->messages()[0].text, c.notice);
    }
  }
  EXPECT_EQ(Everything(), before);
}

// The read under every validation: rows of a SELECT, never a change.
TEST_F(Validation, ReadJetDisconnectedNeverWrites) {
  // The statement joins two aliases. Thirteen of the 15 rows match a day; k14 and k15 carry the
  // 1996 date, which DAYS does not hold.
  RecordsetPtr rs = ferry->ReadJetDisconnected("SELECT COUNT(*) FROM [lite].T t, [look].DAYS d WHERE t.BORN = d.D");
  ASSERT_TRUE(rs);
  EXPECT_EQ(Lines(rs), (std::vector<std::string>{"13"}));
  EXPECT_EQ(rs->ActiveConnection(), nullptr);
  const std::vector<std::string> before = Everything();
  // Three of these begin with SELECT and still try to write or attach, so judging by the first
  // word would not stop them. The error number is left open; only the failure and the unchanged
  // tables are required.
  for (const std::string& statement : std::vector<std::string>{
           "DELETE FROM [lite].T", "UPDATE [lite].T SET X = 0", "INSERT INTO [look].LK VALUES ('z', 9)",
           "SELECT K INTO [lite].T2 FROM [lite].T", "SELECT K INTO W FROM [lite].T", "DROP TABLE [look].DAYS",
           "SELECT fd_attach('" + folder() + "x.db', 'x') AS a"}) {
    SCOPED_TRACE(statement);
    EXPECT_NE(ErrorNumberOf([&] { ferry->ReadJetDisconnected(statement); }), 0);
  }
  EXPECT_EQ(Everything(), before);
}

TEST_F(Validation, AShortMessageListFailsOnTheRuleWithoutOne) {
  std::string keys = "K", log;
  // k2 and others break X > 0, the rule that has no message. The caller must get the subscript
  // error and not a log line with blank text.
  std::vector<std::string> rules = {"E <> 7", "X > 0"}, messages = {"E"};
  EXPECT_EQ(ErrorNumberOf([&] { ferry->Validate("[lite].T", keys, rules, messages, log); }), vb::kErrSubscript);
}

TEST_F(Validation, ThePostgreSqlCopyGivesTheSameRowsAndLog) {
  FD_REQUIRE_ENV(pgDsn, "FD_TEST_PG_DSN");
  auto pg = Connect(pgDsn, true);
  const std::string table = Unique("vld");
  std::vector<std::string> values;
  // The server table is filled from the file's own rows, so both sources hold the same data and
  // the two runs can be compared directly.
  auto lite = appdb::Database::Open(folder() + "lite.db");
  for (const auto& row : lite->ExecuteSqlite("SELECT * FROM T").rows) {
    std::string line;
    for (const auto& cell : row) {
      // NULL stays for a cell that is neither integer nor text. Dates are stored as text in the
      // file, so they are quoted like names and become timestamps when the server inserts them.
      // The quoting also has to cope with O'Neil.
      std::string text = "NULL";
      if (auto i = std::get_if<int64_t>(&cell)) text = std::to_string(*i);
      if (auto t = std::get_if<std::string>(&cell)) text = vb::SqlQuote(*t);
      // line is empty only before the first cell, which turns the separator into the opening
      // bracket.
      line += (line.empty() ? "(" : ", ") + text;
    }
    values.push_back(line + ")");
  }
  // PostgreSQL has no DATETIME type, so BORN is a TIMESTAMP; the other columns repeat the file's
  // definition. The row list is empty because the rows follow below, one insert at a time.
  MakeServerTable(pg, table,
                  "K VARCHAR(10) NOT NULL, NAME VARCHAR(20), BORN TIMESTAMP, X INTEGER, A INTEGER, B INTEGER, "
                  "T1 VARCHAR(10), T2 VARCHAR(10), P VARCHAR(5), N INTEGER, E INTEGER",
                  {});
  for (const std::string& row : values) pg->Execute("insert into " + table + " values " + row);
  AddServerAlias("pg", pgDsn);

  // The second key X gives the layout check below an integer column beside the text one. It also
  // brings k3's null into a key.
  Run file = Validate("[lite].T", "K, X", kRules, kMessages);
  Run server = Validate("[pg]." + table, "K, X", kRules, kMessages);
  ASSERT_TRUE(file.rows && server.rows);
  EXPECT_EQ(Lines(server.rows), Lines(file.rows));
  EXPECT_EQ(server.log, file.log);
  // The key fields keep what each source says of its columns.
  struct Layout {
    int32_t type;
    int64_t size;
    int precision, scale;
  };
  auto layout = [](const RecordsetPtr& rs, int i) {
    ado::Field& f = rs->Fields(vb::Variant(i));
    return Layout{f.Type(), f.DefinedSize(), f.Precision(), f.NumericScale()};
  };
  // VARCHAR(10) is expected as size 10 without a precision, INTEGER as 4 bytes with precision 10,
  // from the file as well as from the server.
  for (const auto& [rs, expected] :
       {std::pair{file.rows, std::vector<Layout>{{ado::adVarWChar, 10, 0, 0}, {ado::adInteger, 4, 10, 0}}},
        std::pair{server.rows, std::vector<Layout>{{ado::adVarWChar, 10, 0, 0}, {ado::adInteger, 4, 10, 0}}}}) {
    // Fields 0 and 1 are the keys; the masks that follow them do not come from the source.
    for (int i = 0; i < 2; ++i) {
      const Layout got = layout(rs, i);
      EXPECT_EQ(got.type, expected[static_cast<size_t>(i)].type) << i;
      EXPECT_EQ(got.size, expected[static_cast<size_t>(i)].size) << i;
      EXPECT_EQ(got.precision, expected[static_cast<size_t>(i)].precision) << i;
      EXPECT_EQ(got.scale, expected[static_cast<size_t>(i)].scale) << i;
    }
  }
}

}  // namespace
}  // namespace fdk::testing
