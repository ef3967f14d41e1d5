// Jet's statement forms as SQLite text, and the forms that reach another
// file run on real SQLite files. translation_test.cpp runs the forms the
// system writes for their rows.

#include "appdb/database.h"
#include "appdb_test_util.h"
#include "jet_cases.h"

namespace appdb {
namespace {

using test::ExpectRefusals;
using test::ExpectTranslations;
using test::Lines;

// SQLite accepts an alias on the table of a DELETE only after AS, so "TGT t" gains the word. The
// alias itself must stay, since the subquery compares with t.K. A closing semicolon is dropped.
TEST(JetStatementForms, Delete) {
  ExpectTranslations({
      {"DELETE * FROM t WHERE k = 1", "DELETE FROM t WHERE k = 1"},
      {"DELETE t.* FROM t WHERE k = 1", "DELETE FROM t WHERE k = 1"},
      {"DELETE FROM TGT t WHERE EXISTS(SELECT * FROM SRC s WHERE s.K = t.K)",
       "DELETE FROM TGT AS t WHERE EXISTS(SELECT * FROM SRC s WHERE s.K = t.K)"},
      {"DELETE FROM TGT AS t WHERE t.K = 1", "DELETE FROM TGT AS t WHERE t.K = 1"},
      {"DELETE * FROM TGT;", "DELETE FROM TGT"},
  });
}

// The table assigned to follows UPDATE, the others move to FROM, and each ON condition joins the
// WHERE in its own parentheses, so an OR inside one could not spread to the next. With a, b and c
// joined and b.x assigned, b is updated FROM a, c. SQLite takes only bare column names on the left
// of SET, so t.V becomes V. The comma inside 'a, b' or IN (1, 2) does not split the assignments.
TEST(JetStatementForms, UpdateOverSeveralTables) {
  ExpectTranslations({
      {"UPDATE t SET a = 1 WHERE k = 2", "UPDATE t SET a = 1 WHERE (k = 2)"},
      {"UPDATE TGT t, SRC s SET t.V=s.V, t.D=s.D WHERE t.K=s.K",
       "UPDATE TGT AS t SET V=s.V, D=s.D FROM SRC AS s WHERE (t.K=s.K)"},
      // The table written is the one the assignments name, wherever it stands.
      {"UPDATE SRC s, TGT t SET t.V = s.V", "UPDATE TGT AS t SET V = s.V FROM SRC AS s"},
      {"UPDATE a INNER JOIN b ON a.k = b.k SET a.x = b.y WHERE b.z = 1",
       "UPDATE a SET x = b.y FROM b WHERE (a.k = b.k) AND (b.z = 1)"},
      {"UPDATE a INNER JOIN b ON (a.k = b.k) INNER JOIN c ON c.j = b.j SET b.x = c.y",
       "UPDATE b SET x = c.y FROM a, c WHERE ((a.k = b.k)) AND (c.j = b.j)"},
      {"UPDATE TGT AS x SET x.V = 0, x.NAME = 'a, b' WHERE x.K IN (1, 2)",
       "UPDATE TGT AS x SET V = 0, NAME = 'a, b' WHERE (x.K IN (1, 2))"},
      // A qualifier in brackets names the same table.
      {"UPDATE TGT SET [TGT].V = 0", "UPDATE TGT SET V = 0"},
      {"UPDATE [My Table] m SET [m].V = 0", "UPDATE [My Table] AS m SET V = 0"},
      {"UPDATE [fdk_default_dbalias]. TASK SET STATUS='DONE' WHERE USER_ID=1",
       "UPDATE TASK SET STATUS='DONE' WHERE (USER_ID=1)"},
  });
}

// The whole statement becomes one call: the target name, a CREATE text or NULL, and the SELECT as
// a text. Quotes are therefore doubled after the SELECT is translated: "x" turns into 'x' and then
// into ''x''. The CREATE text is handed over without its closing parenthesis.
TEST(JetStatementForms, SelectInto) {
  ExpectTranslations({
      {"SELECT a INTO C FROM t WHERE (a > 1)", "SELECT fd_select_into('C', NULL, 'SELECT a FROM t WHERE (a > 1)')"},
      {"SELECT \"x\" AS a INTO C FROM t", "SELECT fd_select_into('C', NULL, 'SELECT ''x'' AS a FROM t')"},
      {"SELECT * INTO [Excel 5.0;DATABASE=/out/b.xls;].[Sheet1$] FROM work",
       "SELECT fd_select_into('{0}', 'CREATE VIRTUAL TABLE {0} USING fd_file(''Excel 5.0'', ''/out/b.xls'', "
       "''Sheet1$''', 'SELECT * FROM work')"},
      {"SELECT K INTO [Text;DATABASE=/out].[x#txt] FROM t",
       "SELECT fd_select_into('{0}', 'CREATE VIRTUAL TABLE {0} USING fd_text(''/out'', ''x.txt'', ''delimited''', "
       "'SELECT K FROM t')"},
      {"SELECT K INTO made IN '/nowhere/new.db' FROM t", "SELECT fd_select_into('{0}', NULL, 'SELECT K FROM t')"},
  });
  // A SQLite file as the target may be made; a table of any other kind is
  // created by fd_select_into, not declared.
  Translation sqlite = TranslateJet("SELECT K INTO made IN '/nowhere/new.db' FROM t");
  // The last argument of fd_attach is 1 only for such a target; reads and INSERTs pass 0.
  EXPECT_EQ(sqlite.prelude,
            (std::vector<std::string>{test::Expand("SELECT fd_attach('/nowhere/new.db', '{s0}', 1)", sqlite)}));
  Translation text = TranslateJet("SELECT K INTO [Text;DATABASE=/out].[x#txt] FROM [Text;DATABASE=/in].[y#txt]");
  ASSERT_EQ(text.references.size(), 2u);
  // INTO stands before FROM, so the target is reference 0 and the source reference 1.
  EXPECT_TRUE(text.references[0].isTarget);
  EXPECT_FALSE(text.references[1].isTarget);
  EXPECT_EQ(text.prelude.size(), 1u);  // only the source is declared
  EXPECT_TRUE(text.selectInto);
}

// The IN part may stand before or after the column list. Either way it is taken out, the table
// name becomes {0} and the columns stay where SQLite wants them, after the table.
TEST(JetStatementForms, InsertIntoAnotherDatabase) {
  ExpectTranslations({
      {"INSERT INTO t (a) VALUES (#1/2/2026#)", "INSERT INTO t (a) VALUES ('2026-01-02 00:00:00')"},
      {"INSERT INTO [fdk_default_dbalias].QUERY(USER_ID, QUERY_NAME) VALUES(1, 'q')",
       "INSERT INTO QUERY(USER_ID, QUERY_NAME) VALUES(1, 'q')"},
      {"INSERT INTO t IN '/nowhere/o.db' SELECT * FROM s", "INSERT INTO {0} SELECT * FROM s"},
      {"INSERT INTO t (a, b) IN '/nowhere/o.db' VALUES (1, 2)", "INSERT INTO {0} (a, b) VALUES (1, 2)"},
      {"INSERT INTO t IN '/nowhere/o.db' (a, b) SELECT a, b FROM s", "INSERT INTO {0} (a, b) SELECT a, b FROM s"},
      {"INSERT INTO out IN '' [Text;DATABASE=/f] (a) VALUES (1)", "INSERT INTO {0} (a) VALUES (1)"},
      {"INSERT INTO [Text;DATABASE=/f].[o#txt] (a) VALUES (1)", "INSERT INTO {0} (a) VALUES (1)"},
  });
  // The file must be there: an INSERT never makes one.
  EXPECT_EQ(TranslateJet("INSERT INTO t IN '/nowhere/o.db' SELECT * FROM s").prelude,
            (std::vector<std::string>{test::Expand("SELECT fd_attach('/nowhere/o.db', '{s0}', 0)",
                                                   TranslateJet("INSERT INTO t IN '/nowhere/o.db' SELECT * FROM s"))}));
}

// The LIMIT goes where its own SELECT ends: before the closing parenthesis of a subquery, and
// before a trailing comment, which would otherwise swallow it.
TEST(JetStatementForms, TopBecomesLimitAtTheEndOfItsSelect) {
  ExpectTranslations({
      {"SELECT TOP 2 a FROM t ORDER BY a", "SELECT a FROM t ORDER BY a LIMIT 2"},
      {"SELECT DISTINCT TOP 1 a FROM t;", "SELECT DISTINCT a FROM t LIMIT 1"},
      {"SELECT DISTINCTROW TOP 1 a FROM t", "SELECT DISTINCT a FROM t LIMIT 1"},
      {"SELECT * FROM t WHERE k IN (SELECT TOP 1 k FROM u ORDER BY k) AND j = 1",
       "SELECT * FROM t WHERE k IN (SELECT k FROM u ORDER BY k LIMIT 1) AND j = 1"},
      // Neither a trailing comment nor an operand of & takes the LIMIT in.
      {"SELECT TOP 1 a FROM t -- the first", "SELECT a FROM t LIMIT 1 -- the first"},
      {"SELECT TOP 2 K FROM SRC ORDER BY NAME & ''", "SELECT K FROM SRC ORDER BY fd_concat(NAME, '') LIMIT 2"},
      {"SELECT TOP 2 K & 'x' FROM SRC", "SELECT fd_concat(K, 'x') FROM SRC LIMIT 2"},
  });
}

// SQLite numbers rows with AUTOINCREMENT only on an INTEGER PRIMARY KEY, hence the form COUNTER
// takes. TEXT without a length gets 255. The key column A gains NOT NULL because SQLite lets Nulls
// into a primary key that is not INTEGER. For an attached file the schema qualifies the index
// name, since SQLite's CREATE INDEX takes no schema on the table.
TEST(JetStatementForms, CreateTableAndIndex) {
  ExpectTranslations({
      {"CREATE TABLE J (ID COUNTER, T TEXT(50), M MEMO, G GUID)",
       "CREATE TABLE J (ID INTEGER PRIMARY KEY AUTOINCREMENT, T VARCHAR(50) COLLATE NOCASE, M LONGTEXT COLLATE NOCASE, "
       "G VARCHAR(38) COLLATE NOCASE)"},
      {"CREATE TABLE K (A LONG, B TEXT, CONSTRAINT pk PRIMARY KEY (A))",
       "CREATE TABLE K (A INT NOT NULL, B VARCHAR(255) COLLATE NOCASE, CONSTRAINT pk PRIMARY KEY (A))"},
      {"CREATE UNIQUE INDEX PK ON t (k) WITH PRIMARY", "CREATE UNIQUE INDEX PK ON t (k)"},
      {"CREATE INDEX ix ON [;DATABASE=/nowhere/a.db;].items (k) WITH IGNORE NULL",
       "CREATE INDEX {s0}.ix ON \"items\" (k)"},
  });
}

// The join in parentheses is refused, though an ON condition in parentheses is accepted above: the
// first changes how tables nest, the second only groups a condition.
TEST(JetStatementForms, RefusesWhatItCannotTranslate) {
  ExpectRefusals({
      {"DELETE * t", "FROM is missing"},
      {"DELETE * FROM", "no table"},
      {"DELETE * FROM a, b", "several tables"},
      {"UPDATE t WHERE a = 1", "SET is missing"},
      {"UPDATE SET a = 1", "a table is missing"},
      {"UPDATE (a INNER JOIN b ON a.k = b.k) INNER JOIN c ON b.j = c.j SET a.x = c.y", "join in parentheses"},
      {"UPDATE a INNER b SET a.x = 1", "JOIN operation"},
      {"UPDATE a RIGHT JOIN b ON a.k = b.k SET a.x = b.y", "outer join"},
      {"UPDATE a SET x = 1, , y = 2", "Syntax error in UPDATE statement."},
      {"UPDATE a, b SET c.x = 1", "not in its table list"},
      {"SELECT a INTO FROM t", "no table"},
      {"SELECT a INTO x", "needs a FROM part"},
      {"SELECT a INTO x y FROM t", "Syntax error in SELECT ... INTO."},
      {"SELECT a INTO x IN '/f' z FROM t", "IN part of SELECT ... INTO"},
      {"INSERT INTO t IN '/f' x VALUES (1)", "IN part of INSERT INTO"},
      {"SELECT TOP x a FROM t", "whole number"},
      {"CREATE INDEX i ON [Text;DATABASE=/f].[a#txt] (k)", "external table of this kind"},
  });
}

// The forms that reach another file, run.
class JetStatementFiles : public ::testing::Test {
 protected:
  // SRC exists only in app.mdb and T only in the other file, so a statement that reaches the wrong
  // file fails or leaves its rows where the tests notice.
  void SetUp() override {
    db_ = Database::Open((dir_.path() / "app.mdb").string(), {.create = true});
    db_->ExecuteSqlite("CREATE TABLE SRC (K INTEGER, NAME VARCHAR(20))");
    db_->ExecuteSqlite("INSERT INTO SRC VALUES (1, 'Ann'), (2, 'bob'), (3, 'Cid')");
    auto other = Database::Open(other_, {.create = true});
    other->ExecuteSqlite("CREATE TABLE T (K INTEGER, NAME VARCHAR(20))");
  }
  // Reads through a connection of its own, so it shows what the file holds rather than what db_
  // sees. The unnamed Database lives until the end of the full expression, long enough for Lines
  // to read the result.
  std::vector<std::string> OtherRows() {
    return Lines(Database::Open(other_, {})->Execute("SELECT * FROM T ORDER BY K"));
  }

  // Must stay the first member: other_ is built from it, and members are destroyed in reverse
  // order, so db_ closes before the directory object goes.
  fdtest::ScratchDir dir_;
  std::string other_ = (dir_.path() / "other.mdb").string();
  std::unique_ptr<Database> db_;
};

TEST_F(JetStatementFiles, InsertInAddsRowsToTheOtherFileOnly) {
  // K > 1 picks rows 2 and 3 of SRC, so two rows are added; the VALUES form below adds the third.
  EXPECT_EQ(db_->Execute("INSERT INTO T IN '" + other_ + "' SELECT K, NAME FROM SRC WHERE K > 1").rowsAffected, 2);
  EXPECT_EQ(db_->Execute("INSERT INTO T (K, NAME) IN '" + other_ + "' VALUES (9, 'x')").rowsAffected, 1);
  EXPECT_EQ(OtherRows(), (std::vector<std::string>{"2|bob", "3|Cid", "9|x"}));
  EXPECT_THROW(db_->Execute("SELECT * FROM T"), fdk::Error);  // no table T here
  // A missing file is an error, and none is made.
  const auto missing = dir_.path() / "missing.mdb";
  EXPECT_THROW(db_->Execute("INSERT INTO T IN '" + missing.string() + "' VALUES (1, 'a')"), fdk::Error);
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(JetStatementFiles, TopKeepsItsCountBeforeACommentAndAfterConcatenation) {
  EXPECT_EQ(Lines(db_->Execute("SELECT TOP 1 K FROM SRC ORDER BY K -- the first")), (std::vector<std::string>{"1"}));
  // The keys sort as Annx, Cidx, bobx, capitals before small letters, so the first two rows are 1
  // and 3. Stored order, or an order that ignores case, would give 1 and 2.
  EXPECT_EQ(Lines(db_->Execute("SELECT TOP 2 K FROM SRC ORDER BY NAME & 'x'")), (std::vector<std::string>{"1", "3"}));
}

TEST_F(JetStatementFiles, UpdateThroughABracketedQualifier) {
  // SET loses the qualifier but WHERE still says [s].K, so the update works only if the alias
  // survives on the table.
  EXPECT_EQ(db_->Execute("UPDATE SRC s SET [s].NAME = 'Dee' WHERE [s].K = 3").rowsAffected, 1);
  EXPECT_EQ(Lines(db_->Execute("SELECT NAME FROM SRC WHERE K = 3")), (std::vector<std::string>{"Dee"}));
}

}  // namespace
}  // namespace appdb
