// The copy plan's statements: one table of plan in, statement text out,
// over real SQLite-file aliases whose catalogs give the columns and indexes.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "copy_fixture.h"

namespace ferrydesk {
namespace {

// Compares the statements a CopyTable generates with exact expected text, mostly without running
// them. Tests describe a table through MakeTable or, in one case, through Init, and pass the plan
// set up by the Statements fixture to the generating methods. The plan supplies the source and
// target aliases, and the source's catalog supplies columns and indexes. Error texts come back
// through a reference argument that callers may reuse between calls.
struct Mapping {
  std::string target, column, table;
};

// Fills the entry by hand without looking at the source, so tests can map tables and columns that
// do not exist there. Fields are keyed by target column, so those names must differ within one
// table. copyIndex is always on.
std::shared_ptr<CopyTable> MakeTable(const std::string& name, const std::vector<Mapping>& mappings,
                                     const std::string& join = {}, const std::string& filter = {},
                                     bool copyData = true) {
  auto table = std::make_shared<CopyTable>();
  table->name = name;
  table->copyData = copyData;
  table->copyIndex = true;
  table->join = join;
  table->filter = filter;
  for (const Mapping& m : mappings) {
    auto field = std::make_shared<CopyField>();
    field->Init(m.target, m.column, m.table);
    table->copyFields.Add(field, m.target);
  }
  return table;
}

class Statements : public testing::CopyFixture {
 protected:
  // The base set-up runs first, since the aliases and the plan used here come from that fixture.
  void SetUp() override {
    CopyFixture::SetUp();
    // The schema holds the awkward cases: BIGORDERS contains the name ORDERS, one index spans two
    // columns, one is descending, and one table needs quotes for its own name, a column and an
    // index.
    AddLiteAlias(
        {"create table ORDERS (ID integer primary key, CUST_ID integer, AMOUNT real, D text)",
         "create unique index UX_ORDERS_D on ORDERS (D)", "create index IX_AMOUNT on ORDERS (AMOUNT desc)",
         "create index IX_CUST_AMOUNT on ORDERS (CUST_ID, AMOUNT)",
         "create table CUSTOMERS (ID integer primary key, NAME text)", "create table BIGORDERS (ID integer, X text)",
         "create table \"order details\" (id integer, \"select\" text)",
         "create index \"by select\" on \"order details\" (\"select\")"},
        "src");
    AddLiteAlias({}, "tgt");
    plan().srcAlias = "src";
    plan().tgtAlias = "tgt";
  }
};

TEST_F(Statements, ReadStatementsFollowTheTablesAndConditions) {
  const std::vector<Mapping> one = {{"ID", "ID", "ORDERS"}, {"AMT", "AMOUNT", "ORDERS"}};
  const std::vector<Mapping> two = {{"ID", "ID", "ORDERS"}, {"CNAME", "NAME", "CUSTOMERS"}};
  const std::string oneFrom = "SELECT A.ID AS ID, A.AMOUNT AS AMT FROM [src].ORDERS A";
  const std::string twoFrom = "SELECT A.ID AS ID, B.NAME AS CNAME FROM [src].ORDERS A, [src].CUSTOMERS B";
  // Source tables get the letters A, B and so on in order of first use. Structure only puts 1=2 in
  // place of the filter but keeps a join. Without a join between two tables the filter is dropped
  // and an error is set. Names are matched without regard to case, so customers.ID becomes B.ID,
  // while quoted text stays. Replacing ORDERS before BIGORDERS would turn BIGORDERS.ID into
  // BIGA.ID.
  struct Case {
    const char* what;
    std::vector<Mapping> mappings;
    std::string join, filter;
    bool copyData;
    std::string statement, error;
  } cases[] = {
      {"one table, no filter", one, "", "  ", true, oneFrom, ""},
      {"one table, structure only", one, "", "AMOUNT > 5", false, oneFrom + " WHERE 1=2", ""},
      {"unqualified filter as typed", one, "", "AMOUNT > 5", true, oneFrom + " WHERE (AMOUNT > 5)", ""},
      {"qualified filter takes the letter", one, "", "ORDERS.AMOUNT > 5", true, oneFrom + " WHERE (A.AMOUNT > 5)", ""},
      {"missing join", two, " ", "ORDERS.AMOUNT > 5", true, twoFrom, "ERROR: No join between tables"},
      {"join and filter, quoted text kept", two, "ORDERS.CUST_ID = customers.ID", "CUSTOMERS.NAME <> 'ORDERS.X'", true,
       twoFrom + " WHERE (A.CUST_ID = B.ID) AND (B.NAME <> 'ORDERS.X')", ""},
      {"join, structure only", two, "ORDERS.CUST_ID = CUSTOMERS.ID", "CUSTOMERS.NAME = 'x'", false,
       twoFrom + " WHERE (A.CUST_ID = B.ID) AND (1=2)", ""},
      {"longer name replaced first",
       {{"ID", "ID", "ORDERS"}, {"X", "X", "BIGORDERS"}},
       "BIGORDERS.ID = ORDERS.ID",
       "",
       true,
       "SELECT A.ID AS ID, B.X AS X FROM [src].ORDERS A, [src].BIGORDERS B WHERE (B.ID = A.ID)",
       ""},
      {"names that are no plain identifiers are quoted",
       {{"sel", "select", "order details"}, {"the id", "id", "order details"}},
       "",
       "",
       true,
       "SELECT A.\"select\" AS sel, A.id AS \"the id\" FROM [src].\"order details\" A",
       ""},
      {"owner-qualified table quoted part by part",
       {{"ID", "ID", "dbo.Orders"}},
       "",
       "dbo.Orders.ID > 1",
       true,
       "SELECT A.ID AS ID FROM [src].dbo.Orders A WHERE (A.ID > 1)",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto table = MakeTable("T", c.mappings, c.join, c.filter, c.copyData);
    // Starts with old text to show that each call sets the error itself, clearing it on success.
    std::string error = "stale";
    EXPECT_EQ(table->MakeReadQuery(plan(), error), c.statement);
    EXPECT_EQ(error, c.error);
  }
}

TEST_F(Statements, ReadStatementsOfQuotedNamesRunOnTheSource) {
  auto table = MakeTable("T", {{"sel", "select", "order details"}, {"the id", "id", "order details"}});
  std::string error;
  // Executes the text instead of comparing it, which proves that the quoting is accepted by the
  // source.
  auto rows = TheProgram().Man().SQLRead(table->MakeReadQuery(plan(), error));
  ASSERT_TRUE(rows);
  // The result carries the target names, so a reader can match columns to the new table by name.
  EXPECT_EQ(rows->Fields(vb::Variant(int32_t{0})).Name(), "sel");
  EXPECT_EQ(rows->Fields(vb::Variant(int32_t{1})).Name(), "the id");
}

TEST_F(Statements, IndexStatementsCarryMappedIndexes) {
  // AMOUNT goes to a column of another name; CUST_ID is not mapped, so the
  // two-column index is dropped.
  auto table = MakeTable("Orders2", {{"ID", "ID", "ORDERS"}, {"DAY", "D", "ORDERS"}, {"AMT", "AMOUNT", "ORDERS"}});
  std::string error = "stale";
  // Statements come in index name order with target column names: AMOUNT becomes AMT and keeps
  // DESC. The primary key is made as an ordinary unique index.
  EXPECT_EQ(table->MakeIndexQuery(plan(), error),
            (std::vector<std::string>{"CREATE INDEX IX_AMOUNT on [tgt].Orders2( AMT DESC)",
                                      "CREATE UNIQUE INDEX PrimaryKey on [tgt].Orders2( ID)",
                                      "CREATE UNIQUE INDEX UX_ORDERS_D on [tgt].Orders2( DAY)"}));
  EXPECT_EQ(error, "");
}

TEST_F(Statements, IndexNamesTheTargetSharesAreTakenOnce) {
  // Remembers, across calls, which target table holds each index name. Passing the same map for
  // every table is what makes clashes visible.
  std::map<std::string, std::string> used;
  std::vector<std::string> renamed;
  std::string error;
  auto first = MakeTable("A1", {{"ID", "ID", "ORDERS"}, {"D", "D", "ORDERS"}});
  auto second = MakeTable("A2", {{"ID", "ID", "ORDERS"}, {"D", "D", "ORDERS"}});
  EXPECT_EQ(first->MakeIndexQuery(plan(), error, &used, &renamed),
            (std::vector<std::string>{"CREATE UNIQUE INDEX PrimaryKey on [tgt].A1( ID)",
                                      "CREATE UNIQUE INDEX UX_ORDERS_D on [tgt].A1( D)"}));
  // Both names now belong to A1, so A2 puts its own name in front, and each change is noted in
  // renamed as "old -> new".
  EXPECT_EQ(second->MakeIndexQuery(plan(), error, &used, &renamed),
            (std::vector<std::string>{"CREATE UNIQUE INDEX A2_PrimaryKey on [tgt].A2( ID)",
                                      "CREATE UNIQUE INDEX A2_UX_ORDERS_D on [tgt].A2( D)"}));
  EXPECT_EQ(renamed, (std::vector<std::string>{"PrimaryKey -> A2_PrimaryKey", "UX_ORDERS_D -> A2_UX_ORDERS_D"}));

  // Within one target table a name stays as it is, and the second index of
  // that name fails when it is made.
  std::map<std::string, std::string> fresh{{"UX_ORDERS_D", "A3"}};
  // The map already names A3 as the holder, which is this same table, so the name is not changed.
  EXPECT_EQ(MakeTable("A3", {{"D", "D", "ORDERS"}})->MakeIndexQuery(plan(), error, &fresh),
            (std::vector<std::string>{"CREATE UNIQUE INDEX UX_ORDERS_D on [tgt].A3( D)"}));
}

TEST_F(Statements, IndexNamesThatAreNoPlainIdentifiersAreQuoted) {
  auto table = MakeTable("order copy", {{"select", "select", "order details"}});
  std::string error;
  // Table and column are quoted separately, and the [tgt] prefix stays outside the quotes.
  EXPECT_EQ(table->MakeIndexQuery(plan(), error),
            (std::vector<std::string>{"CREATE INDEX \"by select\" on [tgt].\"order copy\"( \"select\")"}));
}

TEST_F(Statements, SaveStatementsDoubleQuotesOnce) {
  auto table = MakeTable("O'T", {{"a'b", "c", "s'1"}, {"d", "e", "f"}}, "x.a = 'y'", "n = 'O''Brien'", false);
  table->copyIndex = true;
  // Each quote inside a value is doubled exactly once: the four in n = 'O''Brien' become eight,
  // and the outer pair is added around them. The ids are written as plain numbers.
  EXPECT_EQ(table->MakeSaveTableQuery("7", "12"),
            "INSERT INTO [fdk_default_dbalias].COPY_TABLE(USER_ID, JOB_ID, TGT_TABLE, COPY_INDEX, COPY_DATA, FILTER, "
            "JOINS) VALUES(7, 12, 'O''T', True, False, 'n = ''O''''Brien''', 'x.a = ''y''')");
  // One statement per field in the order they were added, with ORDINAL_NO counting from 1.
  EXPECT_EQ(table->MakeSaveColumnQuery("3"),
            (std::vector<std::string>{
                "INSERT INTO [fdk_default_dbalias].COPY_COLUMN(COPY_TABLE_ID, TGT_COLUMN, SRC_COLUMN, SRC_TABLE, "
                "ORDINAL_NO) VALUES(3, 'a''b', 'c', 's''1', 1)",
                "INSERT INTO [fdk_default_dbalias].COPY_COLUMN(COPY_TABLE_ID, TGT_COLUMN, SRC_COLUMN, SRC_TABLE, "
                "ORDINAL_NO) VALUES(3, 'd', 'e', 'f', 2)"}));
  std::string error = "stale";
  // Here the names are identifiers, so the apostrophe is not doubled and double quotes go around
  // them; d needs none. The table has no alias prefix, and each column gets one placeholder.
  EXPECT_EQ(table->MakeWriteQuery(plan(), error), "INSERT INTO \"O'T\"(\"a'b\", d) VALUES(?, ?)");
  EXPECT_EQ(error, "");
}

TEST_F(Statements, OneToOneTableTakesTheSourceColumns) {
  CopyTable table;
  table.Init(plan(), "ORDERS", true, false);
  EXPECT_EQ(table.name, "ORDERS");
  // Init reads the columns from the source's catalog, in table order, and gives each target column
  // its source name.
  ASSERT_EQ(table.copyFields.Count(), 4);
  std::vector<std::string> columns;
  for (const auto& field : table.copyFields.Elements()) {
    EXPECT_EQ(field->name, field->scolumn);
    EXPECT_EQ(field->stable, "ORDERS");
    columns.push_back(field->name);
  }
  EXPECT_EQ(columns, (std::vector<std::string>{"ID", "CUST_ID", "AMOUNT", "D"}));
  EXPECT_TRUE(table.copyIndex);
  EXPECT_FALSE(table.copyData);

  std::string description;
  // A source table that is not there must raise an error rather than leave an entry without
  // columns.
  EXPECT_NE(testing::ErrorNumberOf([&] { table.Init(plan(), "no_such_table", true, true); }, &description), 0);
}

}  // namespace
}  // namespace ferrydesk
