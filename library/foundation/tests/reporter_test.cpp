/*
 * Checks the plain-text table that DbReporter makes from a recordset: title, message, centred
 * header, rule and one line per row, with CR LF as line end. The recordsets are built in memory
 * through Result. Further tests cover the same calls made through IReporter, whose own versions do
 * nothing, and a result of 120 columns.
 */
#include "fdk/foundation/reporter.h"

#include <gtest/gtest.h>

#include "ado/types.h"
#include "field_info.h"

namespace fdk {
namespace {

using vb::Variant;

using test::Column;

std::shared_ptr<ado::Recordset> Result(std::vector<ado::FieldInfo> fields, std::vector<std::vector<Variant>> rows) {
  auto rs = ado::Recordset::Create();
  rs->OpenWithRows(std::move(fields), std::move(rows));
  return rs;
}

TEST(DbReporter, EmptyResultGivesOnlyTheNoRowMessage) {
  DbReporter reporter;
  reporter.SetTitle("Title");
  reporter.SetMsgFor0Row("Nothing found");
  auto rs = Result({Column("a", ado::adInteger, 4)}, {});
  // Without rows the title and the header are dropped as well, although a title was set.
  EXPECT_EQ(reporter.PrintResult(*rs), "Nothing found\r\n");
}

TEST(DbReporter, PrintsCentredHeaderRuleAndLeftAlignedCells) {
  DbReporter reporter;
  reporter.SetTitle("Report");
  reporter.SetMsgForNRow("Rows:");
  auto rs = Result({Column("a", ado::adInteger, 4), Column("bb", ado::adVarWChar, 10)},
                   {{Variant(int32_t{1}), Variant("x")}, {Variant(int32_t{22}), Variant::Null()}});
  // Widths follow the longest cell: "22" makes the first column 2 wide and "NULL" the second 4. In
  // " a" the odd blank of the centring goes to the left.
  EXPECT_EQ(reporter.PrintResult(*rs),
            "Report\r\n"
            "Rows:\r\n"
            " a| bb \r\n"
            "--|----\r\n"
            "1 |x   \r\n"
            "22|NULL\r\n");
  // Printing uses up the recordset, so a caller must move back before reading it again.
  EXPECT_TRUE(rs->Eof());
}

TEST(DbReporter, CellsKeepTheirTextAndColumns) {
  DbReporter reporter;
  // An object has no text of its own and prints as "Object Value", which makes its column 12 wide;
  // "  lead" makes the next one 6 wide.
  auto rs =
      Result({Column("a", ado::adVarWChar, 10), Column("b", ado::adVarWChar, 10), Column("c", ado::adVarWChar, 10)},
             {{Variant("x|y"), Variant("  lead"), Variant("caf\xC3\xA9")},
              {Variant(std::make_shared<ado::Recordset>()), Variant("b"), Variant("\xE2\x82\xAC")}});
  // A "|" inside a value stays in its cell; leading blanks widen the column
  // but are printed trimmed; widths count UTF-8 characters.
  EXPECT_EQ(reporter.PrintResult(*rs),
            "\r\n"
            "\r\n"
            "     a      |   b  | c  \r\n"
            "------------|------|----\r\n"
            "x|y         |lead  |caf\xC3\xA9\r\n"
            "Object Value|b     |\xE2\x82\xAC   \r\n");
}

TEST(DbReporter, TextsAreItsOwnAndTheInterfaceDoesNothing) {
  std::shared_ptr<IReporter> reporter = CreateDbReporter();
  reporter->SetMsgFor0Row("none");
  reporter->SetMsgForNRow("some");
  reporter->SetTitle("t");
  EXPECT_EQ(reporter->MsgFor0Row(), "none");
  EXPECT_EQ(reporter->MsgForNRow(), "some");
  EXPECT_EQ(reporter->Title(), "t");

  IReporter plain;
  plain.SetMsgFor0Row("ignored");
  EXPECT_EQ(plain.MsgFor0Row(), "");
  auto rs = Result({Column("a", ado::adInteger, 4)}, {{Variant(int32_t{1})}});
  EXPECT_EQ(plain.PrintResult(*rs), "");
}

TEST(DbReporter, WideResultsArePrintedWhole) {
  std::vector<ado::FieldInfo> fields;
  std::vector<Variant> row;
  for (int i = 0; i < 120; ++i) {
    fields.push_back(Column("f" + std::to_string(i), ado::adInteger, 4));
    row.push_back(Variant(int32_t{i}));
  }
  auto rs = Result(fields, {row});
  DbReporter reporter;
  std::string text = reporter.PrintResult(*rs);
  EXPECT_NE(text.find("|f119"), std::string::npos);
  // The heading "f119" is 4 wide, so the value 119 is followed by one blank.
  EXPECT_NE(text.find("|119 "), std::string::npos);
}

}  // namespace
}  // namespace fdk
