// The structure grid's display recordsets and the result routines, on
// rowsets and values made here.

#include <filesystem>

#include <gtest/gtest.h>
#include <QPlainTextEdit>

#include "ado/field.h"
#include "ado/recordset.h"
#include "ado/types.h"
#include "alias_window_support.h"
#include "ferrydesk/querywindow/structure_views.h"

namespace ferrydesk {
namespace {

using testing::AliasWindowTest;
using testing::Texts;

// Checks how the structure grid turns schema rowsets into display text, and how the alias window
// presents a result. The first tests need no window: they compare the code-to-name functions with
// tables, then build small in-memory rowsets and pass them to the view builders. The fixture tests
// open real alias windows and read back their widgets, status panel and caption. Those that need a
// database server or a shared Jet file depend on the test environment.
TEST(StructureViews, TypeNamesAndDirections) {
  const std::pair<int32_t, const char*> types[] = {
      {2, "SmallInt"},
      {3, "Integer"},
      {7, "Date"},
      {11, "Boolean"},
      {72, "GUID"},
      {129, "Char"},
      {131, "Numeric"},
      {135, "DBTimeStamp"},
      {200, "VarChar"},
      {203, "LongVarWChar"},
      {205, "LongVarBinary"},
      {0, ""},
      {1, ""},
      {13, ""},
      {206, ""},
      {-1, ""},
  };
  // Codes without a name must give an empty string rather than fail. The failing code is streamed
  // because several entries share the same empty name.
  for (const auto& [code, name] : types) EXPECT_EQ(AdoTypeName(code), name) << code;
  // The rowset's codes count as OLE DB does; the names follow ADO's.
  const std::pair<int32_t, const char*> parameterTypes[] = {
      {1, "input"}, {2, "input/output"}, {3, "output"}, {4, "return value"}, {0, ""}, {5, ""}};
  // The two functions are checked as a chain: rowset code 2 becomes ADO direction 3, which is
  // named "input/output", and rowset code 3 becomes 2, "output".
  for (const auto& [code, name] : parameterTypes)
    EXPECT_EQ(ParamDirectionName(AdoDirectionOfParameterType(code)), name) << code;
  // Naming the ADO values directly pins down which function does the swap. The loop above would
  // also pass if neither function swapped and the names followed the rowset's order.
  EXPECT_EQ(ParamDirectionName(2), "output");
  EXPECT_EQ(ParamDirectionName(3), "input/output");
}

// Cells match the field names by position, so each row must give eight values in this order. All
// fields are variants, which lets one column hold numbers, flags, strings or nulls.
std::shared_ptr<ado::Recordset> ColumnsRowset(std::vector<std::vector<vb::Variant>> rows) {
  std::vector<ado::FieldInfo> fields;
  for (const char* name : {"COLUMN_NAME", "DATA_TYPE", "IS_NULLABLE", "CHARACTER_MAXIMUM_LENGTH", "NUMERIC_PRECISION",
                           "NUMERIC_SCALE", "COLUMN_HASDEFAULT", "COLUMN_DEFAULT"}) {
    ado::FieldInfo info;
    info.name = name;
    info.type = ado::adVariant;
    fields.push_back(info);
  }
  auto rowset = ado::Recordset::Create();
  rowset->OpenWithRows(fields, std::move(rows));
  return rowset;
}

TEST(StructureViews, ColumnsViewConvertsCodesFlagsAndNulls) {
  const vb::Variant null = vb::Variant::Null();
  auto rowset = ColumnsRowset({
      {std::string("id"), int32_t{3}, false, null, int32_t{10}, int32_t{0}, false, null},
      {std::string("note"), int32_t{999}, true, int32_t{40}, null, null, true, std::string("'none'")},
  });
  auto view = BuildColumnsView(*rowset);
  // Building the view reads the source through to its end, so a caller that wants the rows again
  // has to move it back first.
  EXPECT_TRUE(rowset->Eof());
  Texts names;
  for (int32_t i = 0; i < view->Fields().Count(); ++i) {
    names.push_back(view->Fields(i).Name());
    // Display fields are all text, whatever the type of the source value.
    EXPECT_EQ(view->Fields(i).Type(), ado::adVarChar);
  }
  EXPECT_EQ(names, (Texts{"COLUMN_NAME", "TYPE", "NULLABLE", "MAX_LENGTH", "PRECISION", "NUMERIC_SCALE", "HAS_DEFAULT",
                          "DEFAULT"}));
  EXPECT_EQ(view->Fields("PRECISION").Attributes() & ado::adFldMayBeNull, ado::adFldMayBeNull);
  ASSERT_EQ(view->RecordCount(), 2);
  const Texts expected[] = {{"id", "Integer", "N", "", "10", "0", "N", ""},
                            {"note", "", "Y", "40", "", "", "Y", "'none'"}};
  // The row walk below must start at the first row, wherever building the view left the cursor.
  view->MoveFirst();
  for (const Texts& row : expected) {
    Texts shown;
    for (int32_t i = 0; i < view->Fields().Count(); ++i) {
      const vb::Variant& value = view->Fields(i).Value();
      // Null and Empty both count as a blank cell here, so the test does not fix which of them the
      // view stores.
      shown.push_back(value.isNull() || value.isEmpty() ? std::string() : vb::CStr(value));
    }
    EXPECT_EQ(shown, row);
    view->MoveNext();
  }
}

TEST(StructureViews, AnEmptyRowsetGivesNoRowsAndAMissingFieldFails) {
  auto empty = BuildColumnsView(*ColumnsRowset({}));
  EXPECT_EQ(empty->RecordCount(), 0);
  // A parameters view needs fields a columns rowset lacks.
  auto rowset = ColumnsRowset(
      {{std::string("id"), int32_t{3}, false, vb::Variant(), vb::Variant(), vb::Variant(), false, vb::Variant()}});
  EXPECT_THROW(BuildParamsView(*rowset), std::exception);
}

TEST_F(AliasWindowTest, ResultsShowAsCountsTextsOrGrids) {
  AddItemsAlias();
  FormSubMain& window = Open("lite");
  struct Case {
    vb::Variant result;
    std::string text;  // "" for a grid
  };
  // The order matters: the grid case follows three text cases, so it also proves that the text box
  // is hidden again. The string "12" reads as a row count, while "done" is shown as it stands.
  const Case cases[] = {
      {vb::Variant(int32_t{7}), "7 rows affected"},
      {vb::Variant(std::string("12")), "12 rows affected"},
      {vb::Variant(std::string("done")), "done"},
      {vb::Variant(TheProgram().Man().SQLRead("lite: select * from items")), ""},
  };
  for (const Case& c : cases) {
    window.ShowResult(c.result);
    if (c.text.empty()) {
      EXPECT_FALSE(window.DataGridQuery->isHidden());
      EXPECT_TRUE(window.txtQResult->isHidden());
      EXPECT_EQ(window.PanelText("RowCount"), "Record Count: 3");
    } else {
      EXPECT_EQ(window.shownText(), c.text);
      EXPECT_FALSE(window.txtQResult->isHidden());
      EXPECT_TRUE(window.DataGridQuery->isHidden());
      // A text result leaves the panel's label but clears its number, so no count from an earlier
      // grid remains.
      EXPECT_EQ(window.PanelText("RowCount"), "Record Count: ");
    }
  }
}

TEST_F(AliasWindowTest, ACaptionNamesTheAliasItsSourceAndItsDbms) {
  const std::string file = AddItemsAlias();
  EXPECT_EQ(Open("lite").windowTitle().toStdString(), "lite: Database=" + file + " DBMS= SQLite");
  EXPECT_EQ(Alias("lite")->GetDbProperty("FDK_CHANNEL_TYPE"), "IS_JET");
  // Without a server the test ends here as passed, since the SQLite half has already been checked.
  if (!AddServerAlias("FD_TEST_PG_DSN")) return;
  EXPECT_EQ(Open("FdTestPg").windowTitle().toStdString(), "FdTestPg: DSN=FdTestPg DBMS= PostgreSQL");
  // This alias names a database as well as a DSN, so the caption must show both, DSN first.
  TheProgram().Man().AddDbAlias("pgdb", "fdtest", "FdTestPg", fdtest::Env("FD_TEST_DB_USER").value_or(""),
                                fdtest::Env("FD_TEST_DB_PASSWORD").value_or(""));
  EXPECT_EQ(Open("pgdb").windowTitle().toStdString(), "pgdb: DSN=FdTestPg Database=fdtest DBMS= PostgreSQL");
}

TEST_F(AliasWindowTest, AJetFileKeepsItsDbmsName) {
  FD_REQUIRE_SHARED_FIXTURE(jet, "access/testV1997.mdb");
  const std::string file = folder() + "jet.mdb";
  // The alias works on a copy in the test's own folder, which leaves the shared fixture file
  // untouched.
  std::filesystem::copy_file(jet, file);
  TheProgram().Man().AddDbAlias("jet", file);
  FormSubMain& window = Open("jet");
  // The SQLite alias reports the same channel type, so it is the DBMS name in the caption that
  // tells the two kinds of file apart.
  EXPECT_EQ(window.windowTitle().toStdString(), "jet: Database=" + file + " DBMS= MS Jet");
  // The alias is still reached as a Jet file.
  EXPECT_EQ(Alias("jet")->GetDbProperty("FDK_CHANNEL_TYPE"), "IS_JET");
}

}  // namespace
}  // namespace ferrydesk
