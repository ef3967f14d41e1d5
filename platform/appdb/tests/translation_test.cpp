// The Jet forms the system writes, run on a real SQLite file: Jet text in,
// the rows it must produce out.

#include <gtest/gtest.h>

#include "appdb/database.h"
#include "appdb/jet_translator.h"
#include "appdb_test_util.h"
#include "vb/error.h"

namespace appdb {
namespace {

using test::Lines;

// Work tables as the synchronization engine and the copy plan see them.
const char* kFixture = R"sql(
CREATE TABLE SRC (K INTEGER, NAME VARCHAR(20) COLLATE NOCASE, V DOUBLE, D DATETIME);
INSERT INTO SRC VALUES (1, 'Ann', 1.5, '2026-01-01 08:00:00'), (2, 'bob', 2.5, '2026-02-01 00:00:00'),
                       (3, 'Cid', NULL, NULL), (4, 'dan', 4.0, '2026-12-31 23:59:59');
CREATE TABLE TGT (K INTEGER, NAME VARCHAR(20) COLLATE NOCASE, V DOUBLE, D DATETIME);
INSERT INTO TGT VALUES (1, 'Ann', 9.0, NULL), (2, 'BOB', 2.5, NULL), (5, 'eve', 5.0, NULL);
CREATE TABLE Orders (ID INTEGER, CUST_ID INTEGER, "DATE" DATETIME);
INSERT INTO Orders VALUES (10, 1, '2026-03-01 00:00:00'), (11, 2, '2026-03-02 00:00:00'), (12, 1, '2026-03-03 00:00:00');
CREATE TABLE Customers (ID INTEGER, NAME VARCHAR(30) COLLATE NOCASE);
INSERT INTO Customers VALUES (1, 'Ann'), (2, 'Bob');
CREATE TABLE KW ("from" INTEGER, "select" TEXT, "order" INTEGER);
INSERT INTO KW VALUES (1, 'a', 2), (3, 'b', 1), (4, 'b', 3);
)sql";

// One Jet statement and the rows it must give. The name becomes part of the test's name, so it has
// to be unique in the table and made of letters, digits and underscores.
struct Case {
  const char* name;
  const char* jet;
  const char* check;  // read afterwards (Jet); empty: the statement's own rows
  // One string per row, in order, with the columns joined by '|' and a Null written as NULL. An
  // empty list means that no row may come back.
  std::vector<std::string> rows;
};

// Each entry runs on its own freshly built database, so one may delete or update SRC and TGT
// without touching the next. The expected rows follow from kFixture and Jet's rules. In 'a' & 1 +
// 2 the sum comes first, giving 'a' & 3, so a3. In 7.6 Mod 2 the operand rounds to 8, so the
// result is 0; 2.5 rounds to the even 2, so 2.5 Mod 3 is 2; and 7 Mod -2.6 becomes 7 Mod -3, which
// is 1 because the sign follows the left operand.
const Case kCases[] = {
    // Literals and operators.
    {"double_quoted_text_is_a_literal", "SELECT \"Ann\" AS X", "", {"Ann"}},
    {"date_literal_us_form", "SELECT #12/31/2026 8:00:00 PM#", "", {"2026-12-31 20:00:00"}},
    {"date_literal_iso_without_time", "SELECT K FROM SRC WHERE D >= #2026-02-01# ORDER BY K", "", {"2", "4"}},
    {"ampersand_binds_looser_than_plus", "SELECT 'a' & 1 + 2", "", {"a3"}},
    {"ampersand_null_rules",
     "SELECT NULL & NULL, 'x' & NULL, NAME & '-' & K FROM SRC WHERE K = 1",
     "",
     {"NULL|x|Ann-1"}},
    {"ampersand_inside_function_arguments", "SELECT UCase(NAME & 'x') FROM SRC WHERE K = 2", "", {"BOBX"}},
    {"ampersand_inside_parentheses", "SELECT 'a' & ('b' & 'c'), ('x' & 1) & 2", "", {"abc|x12"}},
    {"true_false_literals", "SELECT True, False, IIF(1 = 1, True, False)", "", {"1|0|1"}},
    {"literals_left_alone",
     "SELECT 'it''s [x].y #1/1/2000# a & b -- no', \"say \"\"hi\"\"\"",
     "",
     {"it's [x].y #1/1/2000# a & b -- no|say \"hi\""}},
    {"comment_is_kept_out", "SELECT 1 -- & True #1/1/2000#\n + 1", "", {"2"}},
    {"mod_operator", "SELECT 7 MOD 3", "", {"1"}},
    // Jet rounds Mod's operands to whole numbers first, to even on a half.
    {"mod_rounds_its_operands", "SELECT 7.6 Mod 2, 2.5 Mod 3, -7 Mod 3, 7 Mod -2.6, NULL Mod 2", "", {"0|2|-1|1|NULL"}},
    {"division_is_never_whole", "SELECT 7 / 2, 1 / 4 + 1, V / 2 FROM SRC WHERE K = 1", "", {"3.5|1.25|0.75"}},
    // "+" joins two texts (Null when one is Null) and adds anything else.
    {"plus_joins_texts",
     "SELECT 'a' + 'b', NAME + '!', NAME + NULL, '1' + 2, 1 + 2, D + 1 FROM SRC WHERE K = 1",
     "",
     {"ab|Ann!|NULL|3|3|2026-01-02 08:00:00"}},
    // A computed text has no column's collation: it compares case by case.
    {"plus_in_a_condition",
     "SELECT K FROM SRC WHERE NAME + 'x' = 'Annx' OR NAME + 'x' = 'BOBX' OR K + 1 = 4 ORDER BY K",
     "",
     {"1", "3"}},
    {"text_comparison_is_case_blind", "SELECT K FROM TGT WHERE NAME = 'bob'", "", {"2"}},
    {"like_with_jet_wildcards", "SELECT K FROM SRC WHERE NAME LIKE 'a*' OR NAME LIKE '?ob' ORDER BY K", "", {"1", "2"}},
    {"like_with_ansi_wildcards", "SELECT COUNT(*) FROM SRC WHERE NAME LIKE '%n'", "", {"2"}},
    {"like_pattern_from_a_parameterless_column",
     "SELECT COUNT(*) FROM SRC s, TGT t WHERE s.K = t.K AND s.NAME LIKE t.NAME",
     "",
     {"2"}},
    // TOP.
    {"top_n", "SELECT TOP 2 K FROM SRC ORDER BY K DESC", "", {"4", "3"}},
    {"top_in_a_subquery", "SELECT COUNT(*) FROM SRC WHERE K IN (SELECT TOP 1 K FROM TGT ORDER BY K)", "", {"1"}},
    {"distinct_top", "SELECT DISTINCT TOP 1 CUST_ID FROM Orders ORDER BY CUST_ID", "", {"1"}},
    // Functions.
    {"iif_isnull_nz", "SELECT IIF(IsNull(V), 'none', 'some'), Nz(V, 0), Nz(D) FROM SRC WHERE K = 3", "", {"none|0|"}},
    {"text_functions",
     "SELECT Len('abc'), Mid('abcdef', 2, 3), Mid('abc', 2), Left('abc', 2), Right('abc', 2), UCase('aé'), "
     "LCase('AÉ'), Trim('  x  '), LTrim(' x'), RTrim('x ')",
     "",
     {"3|bcd|bc|ab|bc|AÉ|aé|x|x|x"}},
    {"instr_is_case_blind", "SELECT InStr('Hello', 'LL'), InStr(3, 'abcabc', 'a'), InStr('abc', 'z')", "", {"3|4|0"}},
    {"conversions",
     "SELECT Val('12abc'), Val(' 1 2.5'), Val(''), CStr(2.5), CLng(2.5), CLng(3.5), CInt('7'), CDbl('1.25')",
     "",
     {"12|12.5|0|2.5|2|4|7|1.25"}},
    {"date_functions",
     "SELECT CDate('12/31/2026'), Year(#2026-12-31 08:09:10#), Month(D), Day(D), Hour(D), Minute(D), Second(D), "
     "Weekday(#2026-12-31#) FROM SRC WHERE K = 1",
     "",
     {"2026-12-31 00:00:00|2026|1|1|8|0|0|5"}},
    {"format_forms",
     "SELECT Format(#2026-03-04 05:06:07#, 'yyyy-mm-dd hh:nn:ss'), Format(1234.5, '#,##0.00'), Format(0.256, "
     "'Percent'), "
     "Format(#2026-03-04#, 'Short Date'), Format(1, 'Yes/No')",
     "",
     {"2026-03-04 05:06:07|1,234.50|25.60%|2026-03-04|Yes"}},
    {"dateadd_datediff",
     "SELECT DateAdd('m', 1, #2026-01-31#), DateDiff('d', #2026-01-01#, #2026-03-01#)",
     "",
     {"2026-02-28 00:00:00|59"}},
    {"switch_choose_datepart",
     "SELECT Switch(K = 1, 'one', K = 2, 'two', True, 'many'), Choose(K, 'a', 'b'), DatePart('q', D), DatePart('y', D) "
     "FROM SRC WHERE K IN (1, 4) ORDER BY K",
     "",
     {"one|a|1|1", "many|NULL|4|365"}},
    {"dollar_forms_and_str",
     "SELECT Left$('abc', 1), UCase$(Mid$('xyz', 2)), Str(5), Str(-5), String(3, '*'), StrReverse('ab')",
     "",
     {"a|YZ| 5|-5|***|ba"}},
    {"now_is_the_canonical_text", "SELECT Len(Now()), Mid(Now(), 11, 1), Mid(Date(), 12)", "", {"19| |00:00:00"}},
    // Statement forms.
    {"delete_star", "DELETE * FROM TGT WHERE K = 5", "SELECT K FROM TGT ORDER BY K", {"1", "2"}},
    {"delete_alias_without_as",
     "DELETE FROM TGT t WHERE EXISTS(SELECT s.* FROM SRC s WHERE s.K=t.K AND s.V=t.V)",
     "SELECT K FROM TGT ORDER BY K",
     {"1", "5"}},
    {"update_comma_join_changes_matching_rows",
     "UPDATE TGT t, SRC s SET t.V=s.V, t.D=s.D WHERE t.K=s.K",
     "SELECT K, V, D FROM TGT ORDER BY K",
     {"1|1.5|2026-01-01 08:00:00", "2|2.5|2026-02-01 00:00:00", "5|5|NULL"}},
    {"update_inner_join_with_where",
     "UPDATE TGT INNER JOIN SRC ON TGT.K = SRC.K SET TGT.NAME = SRC.NAME WHERE SRC.K = 2",
     "SELECT K, NAME FROM TGT ORDER BY K",
     {"1|Ann", "2|bob", "5|eve"}},
    {"update_single_table_alias", "UPDATE TGT x SET x.V = 0 WHERE x.K = 5", "SELECT V FROM TGT WHERE K = 5", {"0"}},
    {"insert_select_from_alias",
     "INSERT INTO TGT(K, NAME, V) SELECT s.K, s.NAME, s.V FROM SRC s WHERE NOT EXISTS(SELECT * FROM TGT t WHERE "
     "t.K=s.K)",
     "SELECT K FROM TGT ORDER BY K",
     {"1", "2", "3", "4", "5"}},
    {"select_into_keeps_declared_types",
     "SELECT s.K, s.NAME, s.D INTO COPY1 FROM SRC s WHERE (s.K > 1)",
     "SELECT type FROM pragma_table_info('COPY1') ORDER BY cid",
     {"INTEGER", "VARCHAR(20)", "DATETIME"}},
    {"select_into_text_columns_case_blind",
     "SELECT NAME INTO COPY2 FROM SRC",
     "SELECT COUNT(*) FROM COPY2 WHERE NAME = 'ANN'",
     {"1"}},
    {"select_into_expression_types",
     "SELECT MIN(D) AS T1, COUNT(*) INTO COPY3 FROM SRC",
     "SELECT name, type FROM pragma_table_info('COPY3') ORDER BY cid",
     {"T1|DATETIME", "Expr1000|INTEGER"}},
    {"select_into_star_with_filter",
     "SELECT * INTO COPY4 FROM SRC WHERE 1=2",
     "SELECT COUNT(*) FROM pragma_table_info('COPY4')",
     {"4"}},
    {"union_of_key_sets", "SELECT K FROM SRC WHERE K < 2\nUNION\nSELECT K FROM TGT WHERE K > 4", "", {"1", "5"}},
    {"probe_with_filter_and_false", "SELECT s.K, s.NAME FROM SRC s WHERE (s.K > 0) AND (1=2)", "", {}},
    {"copy_plan_read",
     "SELECT A.ID AS ID, B.NAME AS CNAME FROM Orders A, Customers B WHERE (A.CUST_ID = B.ID) ORDER BY A.ID",
     "",
     {"10|Ann", "11|Bob", "12|Ann"}},
    {"validation_rule_columns",
     "SELECT K, V, IIF(V < 2, true, false) AS Rule1 FROM SRC t WHERE K > 1 ORDER BY K",
     "",
     {"2|2.5|0", "3|NULL|0", "4|4|0"}},
    {"unique_rule_groups", "SELECT CUST_ID FROM Orders GROUP BY CUST_ID HAVING COUNT(*)>1", "", {"1"}},
    {"key_region_extremes",
     "SELECT Max(s.K) as sMax, Min(s.K) as sMin FROM SRC s WHERE ((s.K>=2) AND (s.K<=3))",
     "",
     {"3|2"}},
    {"jet_create_table_types",
     "CREATE TABLE J (ID COUNTER, T TEXT(50), M MEMO, L LONG, B YESNO, W DATETIME, C CURRENCY, P LONGBINARY)",
     "SELECT name || ' ' || type FROM pragma_table_info('J') ORDER BY cid",
     {"ID INTEGER", "T VARCHAR(50)", "M LONGTEXT", "L INTEGER", "B BOOLEAN", "W DATETIME", "C CURRENCY", "P BLOB"}},
    {"create_table_from_fields",
     "Create Table ORDERS2 (ID INTEGER NOT NULL , NAME VARCHAR(50))",
     "SELECT COUNT(*) FROM pragma_table_info('ORDERS2') WHERE [notnull] = 1",
     {"1"}},
    // Keywords in brackets are column names wherever a name may stand.
    {"bracketed_keyword_columns",
     "SELECT [from], [select], [order] FROM KW ORDER BY [order]",
     "",
     {"3|b|1", "1|a|2", "4|b|3"}},
    {"bracketed_keyword_columns_qualified", "SELECT k.[from] FROM KW AS k WHERE k.[select] = 'a'", "", {"1"}},
    {"bracketed_keyword_columns_grouped",
     "SELECT [select], Max([order]) FROM KW GROUP BY [select] ORDER BY [select]",
     "",
     {"a|2", "b|3"}},
    {"bracketed_keyword_columns_counted",
     "SELECT COUNT(*) FROM (SELECT DISTINCT [select] FROM KW) AS fd_count",
     "",
     {"2"}},
    {"bracketed_keyword_columns_inserted",
     "INSERT INTO KW ([from], [select], [order]) VALUES (5, 'c', 9)",
     "SELECT [order] FROM KW WHERE [from] = 5",
     {"9"}},
    {"bracketed_keyword_columns_updated",
     "UPDATE KW SET [order] = [from] + 10 WHERE [select] = 'a'",
     "SELECT [order] FROM KW WHERE [from] = 1",
     {"11"}},
    {"bracketed_keyword_columns_created",
     "CREATE TABLE KW2 ([from] LONG, [select] TEXT(10), [order] DATETIME)",
     "SELECT name FROM pragma_table_info('KW2') ORDER BY cid",
     {"from", "select", "order"}},
    {"create_index_names_per_table",
     "CREATE UNIQUE INDEX PK_X on SRC( K DESC)",
     "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index'",
     {"1"}},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
// Without it a failing parameter would be printed as the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The fixture loads kFixture into a new app.mdb before each test. It feeds the tables in through
// ExecuteSqlite, so the setup does not depend on the Jet translation that the tests check. It
// serves both the table of cases, through TEST_P, and the single tests below, through TEST_F.
class JetForms : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    db_ = Database::Open((dir_ / "app.mdb").string(), {.create = true});
    db_->ExecuteSqlite("SELECT 1");
    for (std::string part : Split(kFixture)) db_->ExecuteSqlite(part);
  }
  // Cuts the script at each semicolon that ends a line and leaves the semicolon out. Text after
  // the last such semicolon is dropped, so a script must end with a semicolon and a line break, as
  // kFixture does. A literal holding that same pair would be cut in two.
  static std::vector<std::string> Split(const std::string& script) {
    std::vector<std::string> out;
    size_t start = 0;
    // Adding 2 steps over the semicolon and the line break. For "A;\nB;\n" the cuts are found at 1
    // and 4, which gives "A" and "B"; the search from 6 finds nothing and ends the loop.
    for (size_t semi; (semi = script.find(";\n", start)) != std::string::npos; start = semi + 2)
      out.push_back(script.substr(start, semi - start));
    return out;
  }
  // Declared before db_, so the database closes before the directory object is destroyed.
  fdtest::ScratchDir dir_;
  std::unique_ptr<Database> db_;
};

TEST_P(JetForms, ProduceTheirRows) {
  const Case& c = GetParam();
  Result r = db_->Execute(c.jet);
  // A check that is not empty replaces the first result, so for statements that write, the rows
  // compared are those read afterwards. The check goes through Execute too and is therefore Jet
  // text itself.
  if (*c.check) r = db_->Execute(c.check);
  // The streamed text is evaluated only when the comparison fails, so the second translation costs
  // nothing in a passing run.
  EXPECT_EQ(Lines(r), c.rows) << c.jet << "\n  as SQLite: " << TranslateJet(c.jet).statement;
}

// The last argument names each test after its case instead of its index, so a failure or a filter
// points straight at the entry.
INSTANTIATE_TEST_SUITE_P(Contract, JetForms, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A TEST_F on this fixture runs once and has no parameter, so neither this test nor the fixture's
// SetUp may call GetParam().
TEST_F(JetForms, IndexOfANameUsedOnAnotherTableIsStillCreated) {
  // In Jet an index name belongs to its table, while SQLite keeps one set of index names for the
  // whole schema. The second PrimaryKey would collide if the name were passed on unchanged. The
  // check therefore reads the table names and not the index names.
  db_->Execute("CREATE UNIQUE INDEX PrimaryKey ON SRC (K)");
  db_->Execute("CREATE UNIQUE INDEX PrimaryKey ON TGT (K)");
  EXPECT_EQ(Lines(db_->Execute("SELECT tbl_name FROM sqlite_master WHERE type = 'index' ORDER BY tbl_name")),
            (std::vector<std::string>{"SRC", "TGT"}));
  // The second index of that name on the same table fails as Jet's does.
  EXPECT_THROW(db_->Execute("CREATE INDEX PrimaryKey ON TGT (NAME)"), fdk::Error);
}

TEST_F(JetForms, KeyColumnsOfJetTablesAreNeverNull) {
  // SQLite lets a Null into most primary key columns and fills an omitted INTEGER PRIMARY KEY with
  // a row number. Jet does neither, so both the column form in K2 and the table constraint in K3
  // have to refuse a missing key.
  db_->Execute("CREATE TABLE K2 (A TEXT(5), B LONG, C LONG PRIMARY KEY, CONSTRAINT pk UNIQUE (B))");
  db_->Execute("CREATE TABLE K3 (A TEXT(5), B LONG, CONSTRAINT pk PRIMARY KEY (A, [B]))");
  // C is left out here. With SQLite's own rule for an integer key the row would go in with a
  // made-up number.
  EXPECT_THROW(db_->Execute("INSERT INTO K2 (A, B) VALUES ('x', 1)"), fdk::Error);
  EXPECT_THROW(db_->Execute("INSERT INTO K3 (A, B) VALUES (NULL, 1)"), fdk::Error);
  // With both key parts given the row goes in, so the refusals above come from the Null and not
  // from the table.
  EXPECT_EQ(db_->Execute("INSERT INTO K3 (A, B) VALUES ('a', 1)").rowsAffected, 1);
  Result r = db_->Execute("SELECT A, B FROM K3");
  EXPECT_FALSE(r.columns[0].nullable);
  // Column 1 is B, which the constraint names in brackets; it must still be known as part of the
  // key.
  EXPECT_TRUE(r.origins[1].primaryKey);
}

TEST_F(JetForms, ExpressionColumnsGetTheirTypeBack) {
  // SQLite gives no declared type for MIN(D) or COUNT(*), so their types have to be worked out
  // from the expression. NAME stands beside the aggregates without a GROUP BY, which SQLite
  // accepts, and takes its type from its column.
  Result r = db_->Execute("SELECT MIN(D) AS TIME1, COUNT(*) AS N, NAME FROM SRC WHERE D IS NOT NULL");
  // The checks below index the columns, so a wrong count has to end the test here.
  ASSERT_EQ(r.columns.size(), 3u);
  EXPECT_EQ(r.columns[0].adoType, 7);    // adDate
  EXPECT_EQ(r.columns[1].adoType, 3);    // adInteger
  EXPECT_EQ(r.columns[2].adoType, 202);  // adVarWChar
  // The size comes from the declaration VARCHAR(20), not from the length of the value.
  EXPECT_EQ(r.columns[2].size, 20);
}

TEST_F(JetForms, ParametersBindInOrder) {
  // The first three values fill the list and the fourth is compared with NAME. K IN (1, 3, 3)
  // leaves Ann and Cid; NAME is NOCASE, so 'cid' rules out Cid and row 1 remains. Any other order
  // of binding would change the result.
  Result r = db_->Execute("SELECT K FROM SRC WHERE (K IN (?, ?, ?)) AND NAME <> ? ORDER BY K",
                          {int64_t{1}, int64_t{3}, int64_t{3}, std::string("cid")});
  EXPECT_EQ(Lines(r), (std::vector<std::string>{"1"}));
  // SQLite itself reads an unbound parameter as Null and would return no rows, so the missing
  // value has to be caught before the run.
  EXPECT_THROW(db_->Execute("SELECT K FROM SRC WHERE K = ?", {}), fdk::Error);
}

TEST_F(JetForms, RowsAffectedAreCounted) {
  // Keys 1 and 2 have a partner in SRC and key 5 has none. Row 2 counts although its V is 2.5 on
  // both sides: matched rows are counted, not changed values.
  EXPECT_EQ(db_->Execute("UPDATE TGT t, SRC s SET t.V = s.V WHERE t.K = s.K").rowsAffected, 2);
  // The rows written into the new table are the count, here all four of SRC.
  EXPECT_EQ(db_->Execute("SELECT * INTO C5 FROM SRC").rowsAffected, 4);
  EXPECT_EQ(db_->Execute("DELETE * FROM C5").rowsAffected, 4);
}

TEST_F(JetForms, ASecondStatementInOneTextIsRefusedNotDropped) {
  // The whole text is refused before its first statement takes effect, so TGT keeps its three
  // rows.
  EXPECT_THROW(db_->Execute("DELETE * FROM TGT WHERE K = 1; DELETE * FROM SRC"), fdk::Error);
  EXPECT_EQ(Lines(db_->Execute("SELECT COUNT(*) FROM TGT")), (std::vector<std::string>{"3"}));
  // A closing semicolon and a comment are not a second statement. The count of 1 also shows that
  // row 1 outlived the refused text above.
  EXPECT_EQ(db_->Execute("DELETE * FROM TGT WHERE K = 1;  -- done").rowsAffected, 1);
}

TEST_F(JetForms, SelectIntoAnExistingTableFailsAndKeepsIt) {
  db_->Execute("SELECT K INTO C6 FROM SRC");
  // The table made just before is in the way. The statement has to fail without dropping it first,
  // so that C6 can still be read.
  EXPECT_THROW(db_->Execute("SELECT NAME INTO C6 FROM SRC"), fdk::Error);
  EXPECT_EQ(Lines(db_->Execute("SELECT COUNT(*) FROM C6")), (std::vector<std::string>{"4"}));
}

// A statement that must be refused, with a part of the reason that the error text has to contain;
// the rest of the wording is free to change.
struct BadCase {
  const char* jet;
  const char* message;
};

// Needs no database: the tables named here do not exist, so each refusal comes from the text
// alone. These are forms whose meaning would be lost or altered on the way, such as an UPDATE that
// sets columns of two tables, where SQLite writes one table per statement.
TEST(JetTranslation, RefusesWhatItCannotTranslate) {
  const BadCase cases[] = {
      {"SELECT 'open", "not closed"},
      {"SELECT [open FROM t", "not closed"},
      {"SELECT TOP 10 PERCENT * FROM t", "PERCENT"},
      {"UPDATE a, b SET a.x = 1, b.y = 2", "more than one table"},
      {"UPDATE a LEFT JOIN b ON a.k = b.k SET a.x = b.y", "outer join"},
      {"SELECT * FROM t WHERE x LIKE '[a-c]*'", "character lists"},
      {"SELECT #13/45/2026#", "Syntax error in date"},
      {"DELETE t.* FROM t INNER JOIN u ON t.k = u.k", "several tables"},
  };
  for (const auto& c : cases) {
    try {
      TranslateJet(c.jet);
      // Records the failure and goes on, so the remaining cases still run.
      ADD_FAILURE() << "no error for " << c.jet;
    } catch (const fdk::Error& e) {
      // Looks for the fragment anywhere in the description; npos would mean it is missing.
      EXPECT_NE(e.description().find(c.message), std::string::npos) << c.jet << ": " << e.description();
    }
  }
}

// What the translation does not give Jet's meaning fails; it never answers
// with SQLite's different result.
TEST_F(JetForms, OperatorsWithoutJetsMeaningFail) {
  // Some of these would quietly run in SQLite: there 'a' + 1 is 1 and a remainder by zero is Null.
  // Others use operators that SQLite lacks. Either way the caller must get an error.
  for (const char* jet : {"SELECT 7 \\ 2", "SELECT 2 ^ 3", "SELECT 1 Xor 0", "SELECT 1 Eqv 1", "SELECT 1 Imp 0",
                          "SELECT 'a' + 1", "SELECT 7 Mod 0", "SELECT 7 Mod 'x'"}) {
    SCOPED_TRACE(jet);
    EXPECT_THROW(db_->Execute(jet), fdk::Error);
  }
}

TEST(JetTranslation, ExternalReferencesAreDeclaredBeforeTheStatement) {
  // Only the translation runs, so neither the data source nor the folder has to exist. The two
  // references cover an ODBC source with an owner before the table name and a text folder whose
  // table is a file.
  Translation t = TranslateJet(
      "SELECT o.ID FROM [ODBC;DSN=crm;UID=ann;PWD=s3cret].dbo.client o, [Text;DATABASE=/data/feed].[orders#TXT] f");
  // Guards the indexes below; the references are listed in the order in which the text names them.
  ASSERT_EQ(t.references.size(), 2u);
  EXPECT_EQ(t.references[0].table, "dbo.client");
  // In Jet's text references the # stands for the dot of the file name, so orders#TXT becomes
  // orders.txt.
  EXPECT_EQ(t.references[1].table, "orders.txt");
  ASSERT_EQ(t.prelude.size(), 2u);
  // The declaration goes into the temp schema, so it is private to the connection and is not
  // written to the database file. IF NOT EXISTS lets the same text be run again while the table is
  // still there.
  EXPECT_NE(t.prelude[0].find("CREATE VIRTUAL TABLE IF NOT EXISTS temp.fdx_"), std::string::npos);
  // There is one cleanup for each reference, so no declared table is left without its counterpart.
  EXPECT_EQ(t.cleanup.size(), 2u);
  EXPECT_EQ(t.statement.find("s3cret"), std::string::npos);  // the secret stays in the declaration
}

// Statements that fail with a password in them, in translation or when
// run: the error text keeps no part of the password.
TEST(JetTranslation, FailuresNeverShowAPassword) {
  // This local type hides the Case of the table above within this test.
  struct Case {
    const char* jet;
    // True when the translator itself refuses the text; false when the text translates and the
    // error comes only from opening a data source that does not exist.
    bool failsInTranslation;
  };
  // Both places of failure are tried with a plain password and with one in braces. Braces let a
  // value hold a semicolon, so ending the password at the first semicolon would leave its tail in
  // the message.
  const Case cases[] = {
      {"SELECT * FROM t WHERE n LIKE '[Password=s3cret]'", true},
      {"SELECT * FROM t WHERE n LIKE '[x;PWD={s3;cret}]'", true},
      {"SELECT * FROM [ODBC;DSN=FdNoSuchSource;UID=u;PWD=s3cret].t", false},
      {"SELECT * FROM [ODBC;DSN=FdNoSuchSource;UID=u;PWD={s3;cret}].t", false},
  };
  fdtest::ScratchDir dir;
  auto db = Database::Open((dir.path() / "app.mdb").string(), {.create = true});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.jet);
    // The first pass calls the translator alone and the second runs the statement through the
    // database, since the error text may be put together differently on each path.
    for (bool run : {false, true}) {
      // A text that translates without error has nothing to show in the first pass, so it is tried
      // only through Execute.
      if (!run && !c.failsInTranslation) continue;
      try {
        if (run) {
          db->Execute(c.jet);
        } else {
          TranslateJet(c.jet);
        }
        ADD_FAILURE() << "the statement did not fail";
      } catch (const fdk::Error& e) {
        // Searching for "s3" instead of the whole password also catches a message that shows just
        // its beginning, as with {s3;cret} cut at the semicolon.
        EXPECT_EQ(e.description().find("s3"), std::string::npos) << e.description();
      }
    }
  }
}

TEST(JetTranslation, MaskSecretsHidesEveryPasswordForm) {
  // The value ends at the semicolon, which stays, and so does the text behind it.
  EXPECT_EQ(MaskSecrets("[ODBC;DSN=x;UID=a;PWD=p@ss;].t"), "[ODBC;DSN=x;UID=a;PWD=***;].t");
  // Braces hide the semicolon inside them, so a;b is masked as one value and the braces go with
  // it.
  EXPECT_EQ(MaskSecrets("Driver=x;Password={a;b};Uid=u"), "Driver=x;Password=***;Uid=u");
  // The key is found in lower case and kept as written; the end of the text ends the value.
  EXPECT_EQ(MaskSecrets("pwd=abc"), "pwd=***");
  // Inside an SQL literal a doubled quote stands for one quote and does not end the value.
  // Stopping there would leave the s of it''s in view.
  EXPECT_EQ(MaskSecrets("fd_odbc('DSN=x;PWD=it''s;UID=u', 't')"), "fd_odbc('DSN=x;PWD=***;UID=u', 't')");
  // A doubled closing brace is a brace within the value, so the password is a}b and ends at the
  // single brace after the b.
  EXPECT_EQ(MaskSecrets("DSN=x;PWD={a}}b};UID=u"), "DSN=x;PWD=***;UID=u");
}

}  // namespace
}  // namespace appdb
