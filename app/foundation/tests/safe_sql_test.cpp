// The row-count guard: its decisions from the text, and RunSql over the
// real library on SQLite files.

#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "ado/recordset.h"
#include "ferrydesk/foundation/data_grid.h"
#include "ferrydesk/foundation/dlg_row_max.h"
#include "ferrydesk/foundation/program.h"
#include "ferrydesk/foundation/safe_sql.h"
#include "ferrydesk/testsupport/modal.h"
#include "ferrydesk/testsupport/program_fixture.h"
#include "ferrydesk/testsupport/screenshot.h"

namespace ferrydesk {
namespace {

using Route = SafeSQL::Decision::Route;
using testing::OnNextModal;
using testing::ProgramFixture;

// Checks the guard on two levels: Decide and HasAggregateSelectList get plain strings and need no
// database, while RunSql works on an SQLite alias with tables of 500 and 501 rows. Decide sends a
// statement to Execute, Read or CountFirst, and for CountFirst it also supplies the statement that
// counts the rows. When that count is above 500, RunSql asks through DlgRowMax, and the answer
// limits the read, allows all of it or calls it off. Handlers for the question are registered
// before Run, since it is answered while Run is still working.
TEST(RunSqlDecision, RoutesAndCountStatements) {
  // count is the full text expected in countStatement. It is empty for the routes Execute and
  // Read, which need no count.
  struct Case {
    const char* query;
    Route route;
    const char* count;
  };
  // Cases that look alike but differ are listed on purpose. A closing semicolon sends even a
  // select to Execute. A final ORDER BY is dropped from the count, as in "select a from t order by
  // a", which is counted as "(select a from t)", but one inside a subquery or a string stays. An
  // alias prefix such as "sales:" and a WITH clause remain in front of SELECT COUNT(*), while the
  // colon in 'a:b' is no alias.
  const Case cases[] = {
      {"select * from t;", Route::Execute, ""},
      {"select 'from' , a from t", Route::CountFirst, "SELECT COUNT(*) FROM (select 'from' , a from t) AS fd_count"},
      {"select count(*) from t", Route::Read, ""},
      {"select dept, sum(pay) from t group by dept", Route::Read, ""},
      {"insert into t select a from s", Route::Execute, ""},
      {"update t set selected=1", Route::Execute, ""},
      {"select x_from, y from t", Route::CountFirst, "SELECT COUNT(*) FROM (select x_from, y from t) AS fd_count"},
      {"select a from t order by a", Route::CountFirst, "SELECT COUNT(*) FROM (select a from t) AS fd_count"},
      {"select a from t where b in (select c from s order by c) order by a desc", Route::CountFirst,
       "SELECT COUNT(*) FROM (select a from t where b in (select c from s order by c)) AS fd_count"},
      // An ORDER BY that chooses rows with LIMIT stays with it.
      {"select a from t order by a limit 3", Route::CountFirst,
       "SELECT COUNT(*) FROM (select a from t order by a limit 3) AS fd_count"},
      {"select a from t where n = 'order by'", Route::CountFirst,
       "SELECT COUNT(*) FROM (select a from t where n = 'order by') AS fd_count"},
      {"select [from], b from t", Route::CountFirst, "SELECT COUNT(*) FROM (select [from], b from t) AS fd_count"},
      {"select [order] from t order by [order]", Route::CountFirst,
       "SELECT COUNT(*) FROM (select [order] from t) AS fd_count"},
      {"select 1 + 2", Route::Read, ""},
      {"sales: select a, b from t where c > 1", Route::CountFirst,
       "sales: SELECT COUNT(*) FROM (select a, b from t where c > 1) AS fd_count"},
      {"  SELECT a FROM t", Route::CountFirst, "  SELECT COUNT(*) FROM (SELECT a FROM t) AS fd_count"},
      {"sales:select a from t", Route::CountFirst, "sales:SELECT COUNT(*) FROM (select a from t) AS fd_count"},
      {"select a, b from t union select c, d from u", Route::CountFirst,
       "SELECT COUNT(*) FROM (select a, b from t union select c, d from u) AS fd_count"},
      {"with c as (select a from t) select a from c order by a", Route::CountFirst,
       "with c as (select a from t) SELECT COUNT(*) FROM (select a from c) AS fd_count"},
      {"sales: WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 5) SELECT x FROM n",
       Route::CountFirst,
       "sales: WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 5) SELECT COUNT(*) FROM "
       "(SELECT x FROM n) AS fd_count"},
      {"with c as (select a from t) insert into u select a from c", Route::Execute, ""},
      {"with c as (select a from t) delete from u where a in (select a from c)", Route::Execute, ""},
      {"selected from t", Route::Execute, ""},
      {"select 'a:b' from t", Route::CountFirst, "SELECT COUNT(*) FROM (select 'a:b' from t) AS fd_count"},
      {"delete from t where x = 'select'", Route::Execute, ""},
  };
  for (const Case& c : cases) {
    SafeSQL::Decision d = SafeSQL::Decide(c.query);
    EXPECT_EQ(d.route, c.route) << c.query;
    EXPECT_EQ(d.countStatement, c.count) << c.query;
  }
}

TEST(RunSqlDecision, AggregateSelectLists) {
  // An aggregate counts only when its name begins an item of the list and a parenthesis follows,
  // with blanks, tabs or line breaks allowed between them. So "a, max(b)" qualifies, but
  // "a+sum(x)" does not, because its item begins with a. In "discount(x)" the name merely ends in
  // count, and "min" has no parenthesis.
  const std::pair<const char*, bool> cases[] = {
      {"COUNT(x)", true},    {"sum (x)", true},   {"a, max(b)", true},   {"discount(x)", false},
      {"maximum(x)", false}, {"a+sum(x)", false}, {"(count(x))", false}, {" a,\tavg\r\n(b)", true},
      {"min", false},        {"a, sum", false},
  };
  for (const auto& [list, aggregate] : cases) EXPECT_EQ(SafeSQL::HasAggregateSelectList(list), aggregate) << list;
}

// Fixture with one table on each side of the limit: small holds exactly 500 rows, big holds one
// more.
class RunSqlOnLite : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    // The recursive query starts at 1 and adds 1 while x is below the bound, so the bound itself
    // is the last value: x < 501 ends with 501. The names run from n1 to n501.
    AddLiteAlias({"create table big (id integer primary key, name text)",
                  "insert into big(id, name) with recursive c(x) as (select 1 union all select x + 1 from c where x < "
                  "501) select x, 'n' || x from c",
                  "create table small (id integer)",
                  "insert into small(id) with recursive c(x) as (select 1 union all select x + 1 from c where x < "
                  "500) select x from c"});
    frame.show();
    TheProgram().frame = &frame;
    // The frame is the grid's parent and deletes it, so the fixture keeps a plain pointer.
    grid = new DataGrid(&frame);
  }

  fdk::CollectionPtr Run(std::string query) { return SafeSQL::RunSql(&frame, query, TheProgram().Man(), grid); }
  // Reads the row count of the single recordset in the results, or gives -1 when there is none. It
  // uses EXPECT and explicit returns because the ASSERT macros work only in functions returning
  // void. The collection is indexed from 1.
  static int32_t Rows(const fdk::CollectionPtr& results) {
    EXPECT_TRUE(results);
    if (!results) return -1;
    EXPECT_EQ(results->Count(), 1);
    auto rows = results->Item(vb::Variant(1)).objectAs<ado::Recordset>();
    EXPECT_TRUE(rows);
    return rows ? rows->RecordCount() : -1;
  }
  // Answers the question the way a user would. With text null the number proposed by the dialog
  // stays, and with all set Option2 is checked before OK is clicked.
  static void Choose(QWidget* dialog, const char* text, bool all = false) {
    if (all) dialog->findChild<QRadioButton*>("Option2")->setChecked(true);
    if (text) dialog->findChild<QLineEdit*>("Text2")->setText(text);
    dialog->findChild<QPushButton*>("OKButton")->click();
  }
  // RunSql changes the pointer and disables the grid while it works. Both must be back to normal
  // after a result, a cancelled question or an error.
  void ExpectRestored() {
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(grid->isEnabled());
  }

  QMainWindow frame;
  DataGrid* grid = nullptr;
};

TEST_F(RunSqlOnLite, FiveHundredRowsAreReadWithoutAQuestion) {
  // The limit is inclusive: exactly 500 rows pass without a question.
  EXPECT_EQ(Rows(Run("lite: select * from small")), 500);
  EXPECT_TRUE(desktop->boxes.empty());
  ExpectRestored();
}

TEST_F(RunSqlOnLite, AboveFiveHundredTheUserChoosesTopOrAll) {
  // Shows that the handler ran. Without this flag its expectations would be skipped unnoticed if
  // no dialog came up.
  bool asked = false;
  OnNextModal([&](QWidget* dialog) {
    asked = true;
    EXPECT_EQ(dialog->objectName(), "DlgRowMax");
    EXPECT_EQ(dialog->windowTitle(), "Record Count Control");
    EXPECT_EQ(dialog->parentWidget(), &frame);
    EXPECT_TRUE(dialog->findChild<QPlainTextEdit*>("Text1")->toPlainText().startsWith(
        "501 records can be retrieve by the query."));
    EXPECT_TRUE(dialog->findChild<QPlainTextEdit*>("Text1")->toPlainText().contains("between 1 and 501."));
    // The pointer is normal and the grid still disabled while the user chooses.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(grid->isEnabled());
    testing::SaveScreenshot(*dialog, "DlgRowMax");
    Choose(dialog, nullptr);
  });
  // The number in the dialog was left alone, so its proposal of 100 rows applies.
  EXPECT_EQ(Rows(Run("lite: select * from big order by name")), 100);
  EXPECT_TRUE(asked);
  ExpectRestored();

  OnNextModal([&](QWidget* dialog) { Choose(dialog, nullptr, true); });
  EXPECT_EQ(Rows(Run("lite: select * from big")), 501);
  // Choosing all rows is recorded as -1 and not as the count of 501.
  EXPECT_EQ(DlgRowMax::RowMax, -1);
  EXPECT_TRUE(desktop->boxes.empty());
}

TEST_F(RunSqlOnLite, AWrongNumberKeepsTheQuestionOpen) {
  OnNextModal([&](QWidget* dialog) {
    // Zero lies below the range of 1 to 501, 502 lies just above it, and abc is no number, which
    // is why the second box has another text. The dialog stays open after each of them, and only 7
    // closes it.
    for (const char* wrong : {"0", "abc", "502"}) {
      Choose(dialog, wrong);
      EXPECT_TRUE(dialog->isVisible()) << wrong;
    }
    Choose(dialog, "7");
  });
  EXPECT_EQ(Rows(Run("lite: select * from big")), 7);
  ASSERT_EQ(desktop->boxes.size(), 3u);
  EXPECT_EQ(desktop->boxes[0].prompt, "Invalid Number of Records specified.");
  EXPECT_EQ(desktop->boxes[1].prompt, "Type mismatch");
  EXPECT_EQ(desktop->boxes[2].prompt, "Invalid Number of Records specified.");
}

TEST_F(RunSqlOnLite, ClosingTheQuestionRunsNothing) {
  DlgRowMax::RowMax = 42;  // a stale choice must not be used
  OnNextModal([&](QWidget* dialog) { dialog->close(); });
  // Closing the dialog gives a null collection, which a caller can tell from a statement that ran.
  EXPECT_EQ(Run("lite: select * from big"), nullptr);
  ExpectRestored();
}

TEST_F(RunSqlOnLite, StatementsRunThroughSQLExecute) {
  // The new value contains the word select, which must not turn the update into a query.
  fdk::CollectionPtr results = Run("lite: update big set name = 'selected' where id < 3");
  ASSERT_TRUE(results);
  // The semicolon puts this select on the Execute route, and it still has to return at least one
  // result.
  results = Run("lite: select id from small where id < 4;");
  ASSERT_TRUE(results);
  EXPECT_GE(results->Count(), 1);
  // The update touched ids 1 and 2, so two rows are expected.
  EXPECT_EQ(Rows(Run("lite: select id from big where name = 'selected'")), 2);
  ExpectRestored();
}

// The count statement counts what the statement returns, on a file alias
// whose statements pass the Jet translation.
TEST_F(RunSqlOnLite, TheCountIsTheNumberOfRowsReturned) {
  TheProgram().Man().SQLExecute(std::string("lite: create table pair_a (a integer, b text)"));
  // The row (1, 'x') stands twice in pair_a and once in pair_b, so removing duplicates changes the
  // count: union gives 4 rows, union all gives 6.
  TheProgram().Man().SQLExecute(std::string("lite: insert into pair_a values (1, 'x'), (1, 'x'), (2, 'y'), (3, 'y')"));
  TheProgram().Man().SQLExecute(std::string("lite: create table pair_b (c integer, d text)"));
  TheProgram().Man().SQLExecute(std::string("lite: insert into pair_b values (1, 'x'), (4, 'z')"));
  TheProgram().Man().SQLExecute(std::string("lite: create table kw ([from] integer, [select] text, [order] integer)"));
  TheProgram().Man().SQLExecute(
      std::string("lite: insert into kw ([from], [select], [order]) values (1, 'a', 2), (2, 'a', 1), (3, 'b', 3)"));
  // Every statement here returns fewer than 500 rows, the largest being 491 for id > 10, so Run
  // asks nothing and no handler is needed.
  const char* statements[] = {
      "lite: select a, b from pair_a union select c, d from pair_b",
      "lite: select a, b from pair_a union all select c, d from pair_b",
      "lite: select distinct b from pair_a",
      "lite: select b from pair_a group by b",
      "lite: select a from pair_a order by a desc",
      "lite: select a from pair_a order by a limit 2",
      "lite: select [a], [b] from [pair_a] where [b] like 'y*'",
      "lite: select top 3 a from pair_a order by a",
      "lite: select id from big where id > 10",
      // Keyword columns in brackets: the first "from" is a column's name.
      "lite: select [from], [select] from kw order by [order]",
      "lite: select distinct [select] from kw where [from] > 1",
      "lite: with ab as (select a, b from pair_a) select distinct b from ab order by b",
  };
  for (const char* statement : statements) {
    SCOPED_TRACE(statement);
    const SafeSQL::Decision decision = SafeSQL::Decide(statement);
    ASSERT_EQ(decision.route, Route::CountFirst);
    std::string read = statement;
    // Three ways must agree: the rows of a direct read, the value of the count statement, and the
    // rows RunSql returns.
    const int32_t rows = TheProgram().Man().SQLRead(read)->RecordCount();
    std::string count = decision.countStatement;
    EXPECT_EQ(vb::CLng(TheProgram().Man().SQLReadOne(count)), rows);
    EXPECT_EQ(Rows(Run(statement)), rows);
  }
}

TEST_F(RunSqlOnLite, AFailingStatementRaisesAndRestores) {
  // The select takes the counting route and the delete goes straight to execution, so cleaning up
  // is checked on both paths when an error is raised.
  EXPECT_NE(testing::ErrorNumberOf([&] { Run("lite: select nothing from nowhere"); }), 0);
  ExpectRestored();
  EXPECT_NE(testing::ErrorNumberOf([&] { Run("lite: delete from nowhere"); }), 0);
  ExpectRestored();
}

}  // namespace
}  // namespace ferrydesk
