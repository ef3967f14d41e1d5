// Saving recordsets into new tables, the library's work-table names and the
// table-level members, on real aliases.

#include <clocale>
#include <regex>

#include <gtest/gtest.h>

#include "fdk/foundation/db_alias.h"
#include "fdk/foundation/db_vorx.h"
#include "fdk/foundation/text_scan.h"
#include "paths_fixture.h"
#include "vb/text.h"

namespace fdk::testing {
namespace {

// A recordset made by hand: id, name (10 characters), amount.
RecordsetPtr Orders(const std::vector<std::tuple<int32_t, std::string, double>>& rows) {
  auto rs = ado::Recordset::Create();
  rs->Fields().Append("id", ado::adInteger, 0, ado::adFldIsNullable);
  rs->Fields().Append("name", ado::adVarChar, 10, ado::adFldIsNullable);
  rs->Fields().Append("amount", ado::adDouble, 0, ado::adFldIsNullable);
  rs->Open();
  for (const auto& [id, name, amount] : rows) {
    rs->AddNew();
    rs->Fields(vb::Variant("id")).SetValue(vb::Variant(id));
    rs->Fields(vb::Variant("name")).SetValue(vb::Variant(name));
    rs->Fields(vb::Variant("amount")).SetValue(vb::Variant(amount));
    rs->Update();
  }
  return rs;
}

bool AppTableExists(const std::string& name) {
  auto rows =
      DbFerry::GetAppConnection()->OpenSchema(ado::adSchemaTables, {vb::Variant(), vb::Variant(), vb::Variant(name)});
  return !rows->Eof();
}

class SaveToTable : public PathsFixture {};

TEST_F(SaveToTable, RowsGoIntoANewTableOfEachKindOfAlias) {
  FD_REQUIRE_ENV(pgDsn, "FD_TEST_PG_DSN");
  FD_REQUIRE_ENV(mariaDsn, "FD_TEST_MARIADB_DSN");
  AddLiteAlias({});
  AddServerAlias("pg", pgDsn);
  AddServerAlias("maria", mariaDsn);
  const std::string work = ferry->NewTempTableName();
  const std::string onPg = Unique("saved"), onMaria = Unique("saved");
  DropAtEnd(Connect(pgDsn, true), onPg);
  DropAtEnd(Connect(mariaDsn, true), onMaria);
  for (const std::string& table :
       {std::string("[lite].fp_saved"), "[pg]." + onPg, "[maria]." + onMaria, "[fdk_default_dbalias]." + work}) {
    RecordsetPtr rs = Orders({{1, "one", 1.5}, {2, "two", -2}, {3, "x:y'z", 0}});
    rs->MoveLast();
    std::string message = "unchanged";
    ASSERT_TRUE(ferry->SaveRecordsetToTable(rs, table, message)) << table;
    EXPECT_EQ(message, "unchanged");
    EXPECT_EQ(Lines(ferry->SQLRead("select id, name, amount from " + table + " order by id")),
              (std::vector<std::string>{"1|one|1.5", "2|two|-2", "3|x:y'z|0"}))
        << table << ": all rows, also from a recordset left at its end";
  }
}

TEST_F(SaveToTable, AnEmptyRecordsetStillMakesTheTable) {
  AddLiteAlias({});
  RecordsetPtr rs = Orders({});
  std::string message;
  EXPECT_TRUE(ferry->SaveRecordsetToTable(rs, "[lite].fp_empty", message));
  auto columns = ferry->SQLRead("select * from [lite].fp_empty");
  ASSERT_TRUE(columns);
  EXPECT_TRUE(columns->Eof());
  EXPECT_EQ(columns->Fields().Count(), 3);
}

TEST_F(SaveToTable, RefusesWhatItCannotSave) {
  AddLiteAlias({"create table fp_taken (id integer)", "insert into fp_taken values (7)"});
  RecordsetPtr rs = Orders({{1, "one", 1}});
  std::string message;
  EXPECT_EQ(ErrorNumberOf([&] { ferry->SaveRecordsetToTable(rs, "orders", message); }),
            LibErrorNumber(liberr::kNeedsTableAlias));
  EXPECT_EQ(message, "");
  EXPECT_FALSE(ferry->SaveRecordsetToTable(rs, "[lite].fp_taken", message));
  EXPECT_EQ(message, "[lite].fp_taken already exists. You have to drop it first before saving the recordset.");
  EXPECT_EQ(Lines(ferry->SQLRead("select * from [lite].fp_taken")), (std::vector<std::string>{"7"}));
  EXPECT_EQ(ErrorNumberOf([&] { ferry->SaveRecordsetToTable(rs, "[nobody].t", message); }),
            LibErrorNumber(liberr::kAliasNotDefined));
}

TEST_F(SaveToTable, AFailedFillLeavesNoTable) {
  FD_REQUIRE_ENV(pgDsn, "FD_TEST_PG_DSN");
  FD_REQUIRE_ENV(mariaDsn, "FD_TEST_MARIADB_DSN");
  AddServerAlias("pg", pgDsn);
  AddServerAlias("maria", mariaDsn);
  const std::string table = Unique("half");
  for (const std::string& alias : {std::string("pg"), std::string("maria")}) {
    // The third value does not fit the column made from the field's size.
    RecordsetPtr rs = Orders({{1, "one", 1}, {2, "two", 2}, {3, "far too long a name", 3}});
    std::string message;
    std::string description;
    EXPECT_NE(
        ErrorNumberOf([&] { ferry->SaveRecordsetToTable(rs, "[" + alias + "]." + table, message); }, &description), 0)
        << alias;
    EXPECT_NE(vb::Lower(description).find("too long"), std::string::npos) << alias << ": " << description;
    EXPECT_EQ(message, "");
    EXPECT_FALSE(ferry->DropTable("[" + alias + "]." + table)) << alias << ": no half-filled table is left";
  }
}

TEST_F(SaveToTable, WorkTableNamesCountUpUnderOneStamp) {
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // where present, a decimal comma
  const std::string first = ferry->NewTempTableName();
  const std::string second = ferry->NewTempTableName();
  std::setlocale(LC_NUMERIC, "C");
  std::smatch parts;
  ASSERT_TRUE(std::regex_match(first, parts, std::regex("TEMP_(\\d{5}_\\d{10})_1"))) << first;
  EXPECT_EQ(second, "TEMP_" + parts[1].str() + "_2");
  DbFerry other;
  EXPECT_NE(other.NewTempTableName(), "TEMP_" + parts[1].str() + "_1") << "another object has its own stamp";
}

TEST_F(SaveToTable, WorkTablesGoWithTheirObject) {
  std::string name;
  {
    DbFerry object;
    name = object.NewTempTableName();
    RecordsetPtr rs = Orders({{1, "one", 1}});
    std::string message;
    ASSERT_TRUE(object.SaveRecordsetToTable(rs, "[fdk_default_dbalias]." + name, message));
    EXPECT_TRUE(AppTableExists(name));
    EXPECT_EQ(DbFerry::GetAppEngine()->ExecDirect("update " + name + " set id = 2"), 1)
        << "the engine's own connection sees the rows";
  }
  EXPECT_FALSE(AppTableExists(name));
}

TEST_F(SaveToTable, TablesAreDroppedAndEmptiedWhenTheyExist) {
  FD_REQUIRE_ENV(pgDsn, "FD_TEST_PG_DSN");
  AddLiteAlias({"create table fp_gone (id integer)", "create table fp_full (id integer)",
                "insert into fp_full values (1), (2)"});
  AddServerAlias("pg", pgDsn);
  const std::string table = Unique("drop");
  MakeServerTable(Connect(pgDsn, true), table, "id integer", {"(1)"});
  EXPECT_FALSE(ferry->DropTable("[lite].fp_never_made"));
  EXPECT_FALSE(ferry->DeleteTable("[pg].fp_never_made"));
  EXPECT_FALSE(ferry->DropTable("fp_gone")) << "no alias: nothing to find";
  EXPECT_TRUE(ferry->DropTable("[lite].fp_gone"));
  EXPECT_FALSE(ferry->DropTable("[lite].fp_gone"));
  EXPECT_TRUE(ferry->DeleteTable("[lite].fp_full"));
  EXPECT_TRUE(ferry->DeleteTable("[lite].fp_full")) << "an empty table is there to be emptied";
  EXPECT_EQ(vb::CLng(ferry->SQLReadOne("select count(*) from [lite].fp_full")), 0);
  EXPECT_TRUE(ferry->DropTable("[pg]." + table));
  EXPECT_FALSE(ferry->DropTable("[pg]." + table));
  EXPECT_FALSE(ferry->HasTable("[lite].fp_full"));
}

TEST_F(SaveToTable, ColumnsAndKeysOfAFileTable) {
  AddTextAlias("customers.txt", "id,name\n1,ann\n",
               "[customers.txt]\nColNameHeader=True\nFormat=CSVDelimited\nCol1=id Long\nCol2=name Text Width 20\n");
  auto columns = ferry->GetTableColumns("[csv].customers");
  ASSERT_TRUE(columns);
  std::vector<std::string> names;
  for (; !columns->Eof(); columns->MoveNext())
    names.push_back(vb::CStr(columns->Fields(vb::Variant("COLUMN_NAME")).Value()));
  EXPECT_EQ(names, (std::vector<std::string>{"id", "name"}));
  auto tables = DbFerry::GetAppConnection()->OpenSchema(ado::adSchemaTables);
  for (; !tables->Eof(); tables->MoveNext()) {
    EXPECT_EQ(vb::CStr(tables->Fields(vb::Variant("TABLE_NAME")).Value()).rfind("TEMP_", 0), std::string::npos)
        << "the work table is gone";
  }
  EXPECT_EQ(ferry->GetTablePrimaryKey("[csv].customers"), nullptr);

  AddLiteAlias({"create table fp_keyed (a integer, b varchar(5), c integer, primary key (b, a))"});
  auto liteColumns = ferry->GetTableColumns("[lite].fp_keyed");
  ASSERT_TRUE(liteColumns);
  EXPECT_EQ(liteColumns->RecordCount(), 3);
  auto key = ferry->GetTablePrimaryKey("[lite].fp_keyed");
  ASSERT_TRUE(key);
  EXPECT_EQ(key->Count(), 2);
}

}  // namespace
}  // namespace fdk::testing
