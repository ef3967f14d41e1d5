// The keyed batch reader over a key table of the application database and
// data tables of a SQLite file and the MariaDB server.

#include "fdk/sync/recordset_chain.h"

#include <gtest/gtest.h>

#include "ado/connection.h"
#include "fdk/foundation/db_alias.h"
#include "fdk/sync/work_tables.h"
#include "sync_fixture.h"

namespace fdk::testing {
namespace {

// Each test puts the wanted keys into KEY_REGION in the application database and the data into
// another one. The chain then reads the keys from the first and runs its batches on the second.
class Chain : public SyncFixture {
 protected:
  // KEY_REGION with the columns and rows given.
  void MakeKeys(const std::vector<std::pair<std::string, int32_t>>& columns, const Texts& rows) {
    std::vector<ado::FieldInfo> fields;
    for (const auto& [name, type] : columns) {
      ado::FieldInfo field;
      field.name = name;
      field.type = type;
      // Only the text type needs a length; the others leave it at 0.
      field.definedSize = type == ado::adVarWChar ? 20 : 0;
      fields.push_back(field);
    }
    auto app = ferry->AppConnection();
    CreateBinaryTable(*app, "KEY_REGION", fields);
    // Each row is a ready SQL value list in parentheses, so a quote inside a text must already be
    // doubled by the caller.
    for (const std::string& row : rows) app->Execute("insert into KEY_REGION values " + row);
  }
  void TearDown() override {
    // The drop needs ferry, so it comes before the base class's teardown. It must also bear a
    // missing table, because the constant-key test has already dropped KEY_REGION by itself.
    ferry->DropTable(WorkTableRef("KEY_REGION"));
    SyncFixture::TearDown();
  }
  // The alias is looked up without a check, so MakeTable must have run for "src" first.
  std::shared_ptr<ado::Connection> LiteConnection() { return ferry->FindAlias("src")->GetConnection(); }

  // Every row the chain gives, "a|b" lines in their order.
  static Texts Drain(RecordsetChain& chain) {
    Texts lines;
    std::vector<vb::Variant> row;
    // Next moves on from batch to batch by itself and returns false only at the end, so batchesRun
    // is final once this loop is done.
    while (chain.Next(row)) {
      std::string line;
      for (size_t i = 0; i < row.size(); ++i) line += (i ? "|" : "") + vb::CStr(row[i]);
      lines.push_back(line);
    }
    return lines;
  }
};

TEST_F(Chain, TwentyFiveKeysGoInBatchesOfTenTenAndFive) {
  // Keys 26 and 40 are in the data but not among the wanted keys, so they must not come back.
  MakeTable(Db::LiteFile, "src", "k integer, v varchar(10)",
            {"(1, 'a')", "(5, 'e')", "(25, 'y')", "(26, 'z')", "(40, 'q')"});
  Texts keys;
  for (int k = 1; k <= 25; ++k) keys.push_back("(" + std::to_string(k) + ")");
  MakeKeys({{"k", ado::adInteger}}, keys);
  RecordsetChain chain;
  std::string query = "SELECT s.k, s.v FROM t s WHERE (s.k > 0) ";
  ASSERT_TRUE(chain.OpenRecordset(query, "KEY_REGION", ferry->AppConnection(), LiteConnection(), 0, " ORDER BY s.k",
                                  SqlDialect::Sqlite));
  // OpenRecordset rewrites the caller's query. The text already has a WHERE, so the key condition
  // is joined to it with AND; a query without one gets its own WHERE.
  EXPECT_EQ(query, "SELECT s.k, s.v FROM t s WHERE (s.k > 0)  AND (k IN (?, ?, ?, ?, ?, ?, ?, ?, ?, ?))");
  EXPECT_EQ(Drain(chain), (Texts{"1|a", "5|e", "25|y"}));
  EXPECT_EQ(chain.batchesRun(), 3);
  const auto& parameters = chain.lastParameters();
  ASSERT_EQ(parameters.size(), 10u);
  EXPECT_EQ(parameters[0].name, "k");
  EXPECT_EQ(parameters[9].name, "k9");
  for (size_t i = 0; i < 10; ++i) {
    // The statement keeps its ten markers for the last batch, which has only the keys 21 to 25.
    // Places 0 to 4 take those, and places 5 to 9 repeat 25, which adds no rows inside an IN list.
    EXPECT_EQ(vb::CLng(parameters[i].value), i < 5 ? 21 + static_cast<int32_t>(i) : 25) << i;
  }
}

TEST_F(Chain, AChangeOfTheLeadingKeyEndsABatch) {
  MakeTable(Db::LiteFile, "src", "a integer, b integer, v varchar(10)",
            {"(1, 1, 'x')", "(1, 2, 'y')", "(1, 3, 'no')", "(2, 1, 'z')", "(2, 2, 'no')"});
  // The keys go in out of order, yet the rows must come back sorted by a and b.
  MakeKeys({{"a", ado::adInteger}, {"b", ado::adInteger}}, {"(2, 1)", "(1, 2)", "(1, 1)"});
  RecordsetChain chain;
  std::string query = "SELECT s.a, s.b, s.v FROM t s";
  ASSERT_TRUE(chain.OpenRecordset(query, "KEY_REGION", ferry->AppConnection(), LiteConnection(), 0,
                                  " ORDER BY s.a, s.b", SqlDialect::Sqlite));
  EXPECT_EQ(query, "SELECT s.a, s.b, s.v FROM t s WHERE (a=? ) AND (b IN (?, ?, ?, ?, ?, ?, ?, ?, ?, ?))");
  EXPECT_EQ(Drain(chain), (Texts{"1|1|x", "1|2|y", "2|1|z"}));
  // One batch has a=1 with b 1 and 2, the other a=2 with b 1. If both values of a shared the list
  // of b, the unwanted row (2, 2) would come back as well.
  EXPECT_EQ(chain.batchesRun(), 2);
  EXPECT_EQ(chain.varyingCount(), 2);
}

TEST_F(Chain, SingleKeysRunOneQueryEach) {
  MakeTable(Db::LiteFile, "src", "k integer, v varchar(10)", {"(1, 'a')", "(2, 'b')", "(3, 'c')"});
  MakeKeys({{"k", ado::adInteger}}, {"(3)", "(1)", "(7)"});
  RecordsetChain chain;
  std::string query = "SELECT s.k, s.v FROM t s";
  // The 1 in place of 0 asks for one key at a time, which leaves a single marker in the IN list.
  // No ORDER BY is passed, so the order of the result comes from the order in which the keys are
  // run.
  ASSERT_TRUE(
      chain.OpenRecordset(query, "KEY_REGION", ferry->AppConnection(), LiteConnection(), 1, {}, SqlDialect::Sqlite));
  EXPECT_EQ(query, "SELECT s.k, s.v FROM t s WHERE (k IN (?))");
  EXPECT_EQ(Drain(chain), (Texts{"1|a", "3|c"})) << "a key without rows is skipped";
  // Key 7 has no row but still costs a query, so the count is three for two rows.
  EXPECT_EQ(chain.batchesRun(), 3);
}

TEST_F(Chain, AConstantTextKeyIsALiteralWithItsQuoteDoubled) {
  for (const Db db : {Db::LiteFile, Db::Maria}) {
    if (!Available(db)) continue;
    SCOPED_TRACE(NameOf(db));
    const std::string alias = db == Db::LiteFile ? "src" : "srcm";
    // The last two rows must stay out: one differs from the key only in case, the other only by
    // what follows the name. The backslashes also show whether a text ending in one is kept apart
    // from the key on both engines.
    const std::string table = MakeTable(
        db, alias, "a varchar(20), b integer, v varchar(10)",
        {"('O''Brien', 1, 'x')", "('O''Brien', 2, 'y')", "('o''brien', 1, 'case')", "('O''Brien\\\\', 1, 'slash')"},
        db == Db::LiteFile ? "t" : "chain");
    MakeKeys({{"a", ado::adVarWChar}, {"b", ado::adInteger}}, {"('O''Brien', 1)", "('O''Brien', 2)"});
    RecordsetChain chain;
    // Cuts the alias in brackets off the table name, since this query goes straight to the data
    // connection.
    const std::string bare = table.substr(table.find("].") + 2);
    std::string query = "SELECT s.a, s.b, s.v FROM " + bare + " s";
    auto connection = db == Db::LiteFile ? LiteConnection() : ferry->FindAlias(alias)->GetConnection();
    const SqlDialect dialect = db == Db::LiteFile ? SqlDialect::Sqlite : SqlDialect::Maria;
    ASSERT_TRUE(
        chain.OpenRecordset(query, "KEY_REGION", ferry->AppConnection(), connection, 0, " ORDER BY s.b", dialect));
    // Column a is the same in both key rows and becomes a literal; only b varies and takes the ten
    // markers.
    EXPECT_EQ(chain.varyingCount(), 1);
    EXPECT_NE(query.find("'O''Brien')"), std::string::npos) << query;
    EXPECT_EQ(Drain(chain), (Texts{"O'Brien|1|x", "O'Brien|2|y"}));
    EXPECT_EQ(chain.lastParameters().size(), 10u) << "only the varying key takes markers";
    // The next pass creates KEY_REGION again with the same name, so it has to go here and not just
    // in TearDown.
    ferry->DropTable(WorkTableRef("KEY_REGION"));
  }
}

TEST_F(Chain, OneKeyRowRunsTheQueryOnceWithItsLiterals) {
  MakeTable(Db::LiteFile, "src", "k integer, v varchar(10)", {"(1, 'a')", "(2, 'b')"});
  MakeKeys({{"k", ado::adInteger}}, {"(2)"});
  RecordsetChain chain;
  std::string query = "SELECT s.k, s.v FROM t s";
  ASSERT_TRUE(
      chain.OpenRecordset(query, "KEY_REGION", ferry->AppConnection(), LiteConnection(), 0, {}, SqlDialect::Sqlite));
  EXPECT_EQ(query, "SELECT s.k, s.v FROM t s WHERE (k=2)");
  // With a single key row no column varies, so nothing is left to bind and the condition is a
  // plain comparison.
  EXPECT_EQ(chain.varyingCount(), 0);
  EXPECT_EQ(Drain(chain), Texts{"2|b"});
  EXPECT_EQ(chain.batchesRun(), 1);
}

TEST_F(Chain, AnEmptyKeyTableRunsNoBatch) {
  MakeTable(Db::LiteFile, "src", "k integer, v varchar(10)", {"(1, 'a')"});
  MakeKeys({{"k", ado::adInteger}}, {});
  RecordsetChain chain;
  std::string query = "SELECT s.k, s.v FROM t s";
  // False means there is nothing to read, and Next may still be called afterwards: it must give no
  // row rather than fail.
  EXPECT_FALSE(
      chain.OpenRecordset(query, "KEY_REGION", ferry->AppConnection(), LiteConnection(), 0, {}, SqlDialect::Sqlite));
  EXPECT_EQ(Drain(chain), Texts{});
  EXPECT_EQ(chain.batchesRun(), 0);
}

TEST(ChainLiterals, TextsAndDatesAreQuoted) {
  // The column type decides about the quotes, not the look of the text: "12" as an integer stays
  // bare.
  EXPECT_EQ(RecordsetChain::SqlLiteral(ado::adVarWChar, "O'Brien"), "'O''Brien'");
  EXPECT_EQ(RecordsetChain::SqlLiteral(ado::adDBTimeStamp, "2026-12-31 08:00:00"), "'2026-12-31 08:00:00'");
  EXPECT_EQ(RecordsetChain::SqlLiteral(ado::adInteger, "12"), "12");
}

}  // namespace
}  // namespace fdk::testing
