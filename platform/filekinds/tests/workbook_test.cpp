// Workbooks: .xlsx read through liborcus and written through libxlsxwriter,
// .xls read through freexl (fixtures written by Spreadsheet::WriteExcel).
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <cstdlib>
#include <filesystem>

#include "fdtest/fixtures.h"
#include "filekinds/file_database.h"
#include "table_rows.h"
#include "vb/error.h"

using namespace fktest;
using filekinds::Column;
using filekinds::OpenFileDatabase;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Orders: a typed table; Mixed: header gaps, repeated names, mixed cells.
void WriteOrdersXlsx(const std::string& path) {
  // Rows and columns count from zero in libxlsxwriter, so row 1, column 0 is cell A2.
  lxw_workbook* book = workbook_new(path.c_str());
  lxw_worksheet* orders = workbook_add_worksheet(book, "Orders");
  // A sheet stores a date as a plain number, and only the cell's number format marks it as a date.
  // One format is set by its text and one by a built-in index, so that the reader has to recognise
  // both.
  lxw_format* stamp = workbook_add_format(book);
  format_set_num_format(stamp, "dd/mm/yyyy hh:mm");
  lxw_format* day = workbook_add_format(book);
  format_set_num_format_index(day, 14);
  const char* header[] = {"Id", "Name", "Price", "When", "Paid"};
  for (int c = 0; c < 5; ++c) worksheet_write_string(orders, 0, c, header[c], nullptr);
  lxw_datetime when1 = {2024, 3, 1, 12, 30, 0};
  lxw_datetime when2 = {2024, 3, 2, 0, 0, 0};
  worksheet_write_number(orders, 1, 0, 1, nullptr);
  worksheet_write_string(orders, 1, 1, "Ann", nullptr);
  worksheet_write_number(orders, 1, 2, 10.5, nullptr);
  worksheet_write_datetime(orders, 1, 3, &when1, stamp);
  worksheet_write_boolean(orders, 1, 4, 1, nullptr);
  // libxlsxwriter calculates nothing, so the result is stored beside the formula: A2 holds 1, and
  // A3 gets 2. Price is left out of this row, which gives the tests their empty cell in C3.
  worksheet_write_formula_num(orders, 2, 0, "=A2+1", nullptr, 2);
  worksheet_write_string(orders, 2, 1, "Bjørn", nullptr);
  worksheet_write_datetime(orders, 2, 3, &when2, day);
  worksheet_write_boolean(orders, 2, 4, 0, nullptr);

  lxw_worksheet* mixed = workbook_add_worksheet(book, "Mixed sheet");
  // The table starts where the cells start (B3), as the used range does.
  worksheet_write_string(mixed, 2, 1, "Code", nullptr);
  // The header row has no text in column C but the row below has a cell there, and "Code" stands
  // in both B and D. The reader has to find names for both cases.
  worksheet_write_string(mixed, 2, 3, "Code", nullptr);
  worksheet_write_string(mixed, 2, 4, "Note", nullptr);
  worksheet_write_number(mixed, 3, 1, 5, nullptr);
  worksheet_write_string(mixed, 3, 2, "gap", nullptr);
  worksheet_write_string(mixed, 4, 1, "x7", nullptr);
  worksheet_write_string(mixed, 4, 4, std::string(300, 'n').c_str(), nullptr);
  workbook_add_worksheet(book, "Empty");
  // Covers the header row and one data row of the table that starts at B3.
  workbook_define_name(book, "Totals", "='Mixed sheet'!$B$3:$C$4");
  worksheet_autofilter(orders, 0, 0, 2, 4);  // a built-in name that is no table
  // Closing writes the file and frees the workbook with its sheets and formats, so none of the
  // pointers above may be used afterwards.
  ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
}

// Runs a Perl script from the scratch folder. The quotes keep a path with spaces in one piece for
// the shell, and an exit code other than zero fails the test and prints the script.
void RunPerl(const fdtest::ScratchDir& dir, const std::string& script) {
  const auto file = dir / "make.pl";
  fdtest::WriteFile(file, "use strict; use Spreadsheet::WriteExcel;\n" + script);
  ASSERT_EQ(std::system(("perl '" + file.string() + "'").c_str()), 0) << script;
}

// The rows appended in the writer tests hold their values in this column order. A sheet has one
// kind of number, so Id (3) and Amount (6) both read back as type 5.
std::vector<Column> OutputColumns() {
  std::vector<Column> cols(6);
  cols[0] = {"Id", "INTEGER", 3, 0, false};
  cols[1] = {"Name", "VARCHAR(50)", 202, 50, true};
  cols[2] = {"When", "DATETIME", 7, 0, true};
  cols[3] = {"Flag", "BIT", 11, 0, true};
  cols[4] = {"Amount", "CURRENCY", 6, 0, true};
  cols[5] = {"Memo", "TEXT", 203, 0, true};
  return cols;
}

}  // namespace

TEST(XlsxWorkbook, SheetsAreTablesWithDollarNames) {
  fdtest::ScratchDir dir;
  const std::string path = (dir / "book.xlsx").string();
  WriteOrdersXlsx(path);
  auto db = OpenFileDatabase("Excel 8.0", path);
  // Sheets come first in workbook order, the empty one included, and then the defined name without
  // a dollar. The name that the autofilter adds must not show up.
  EXPECT_THAT(db->tables(), ElementsAre("Orders$", "Mixed sheet$", "Empty$", "Totals"));
  EXPECT_TRUE(db->readOnly());
}

TEST(XlsxWorkbook, NamedRangesAndBlocksOfSheets) {
  fdtest::ScratchDir dir;
  const std::string path = (dir / "book.xlsx").string();
  WriteOrdersXlsx(path);
  auto db = OpenFileDatabase("Excel 8.0", path);
  auto totals = db->open("Totals");
  // B3:C4 has "Code" over 5 and an empty header over "gap", so the second column is called F2 and
  // one data row is left.
  EXPECT_THAT(ColumnNames(*totals), ElementsAre("Code", "F2"));
  EXPECT_THAT(ReadAll(*totals), ElementsAre(ElementsAre(D(5), S("gap"))));
  // The first row of a block is its header: rows 1 to 3 give two data rows, and the empty C3 comes
  // back as NULL.
  auto block = db->open("Orders$B1:C3");
  EXPECT_THAT(ColumnNames(*block), ElementsAre("Name", "Price"));
  EXPECT_THAT(ReadAll(*block), ElementsAre(ElementsAre(S("Ann"), D(10.5)), ElementsAre(S("Bjørn"), Null)));
  EXPECT_THROW(db->open("Totals$"), fdk::Error);  // "$" names sheets only
  // A block reaches no further than the last used cell inside it.
  auto wide = db->open("Orders$A1:XFD1048576");
  // The block asks for the largest sheet the format allows, but the used cells are A1:E3: five
  // columns, and two rows under the header.
  EXPECT_EQ(wide->columns().size(), 5u);
  EXPECT_EQ(ReadAll(*wide).size(), 2u);
  // A block wholly outside the used cells opens as a table without columns and is no error.
  auto beyond = db->open("Orders$H10:J20");
  EXPECT_TRUE(beyond->columns().empty());
}

TEST(XlsxWorkbook, TypedColumnsFromCells) {
  fdtest::ScratchDir dir;
  const std::string path = (dir / "book.xlsx").string();
  WriteOrdersXlsx(path);
  auto db = OpenFileDatabase("Excel 12.0 Xml", path);
  // A sheet is found without its dollar and in other letter case, but a name in square brackets is
  // refused: a caller has to strip them first.
  for (const char* name : {"Orders$", "orders", "[Orders$]"}) {
    SCOPED_TRACE(name);
    if (std::string(name).front() == '[') {
      EXPECT_THROW(db->open(name), fdk::Error);
      continue;
    }
    auto t = db->open(name);
    EXPECT_THAT(ColumnNames(*t), ElementsAre("Id", "Name", "Price", "When", "Paid"));
    std::vector<int> types;
    for (const auto& c : t->columns()) types.push_back(c.adoType);
    // The types come from the cells: 5 for numbers, 202 for text, 7 for dates, 11 for booleans.
    // Price stays 5 although one of its two cells is empty.
    EXPECT_THAT(types, ElementsAre(5, 202, 5, 7, 11));
    EXPECT_EQ(t->columns()[1].declType, "VARCHAR(255)");
    EXPECT_EQ(t->columns()[3].declType, "DATETIME");
    Rows rows = ReadAll(*t);
    ASSERT_EQ(rows.size(), 2u);
    // Whole numbers come back as doubles, dates as text in one fixed form whatever the cell's
    // format, and booleans as the integers 1 and 0.
    EXPECT_THAT(rows[0], ElementsAre(D(1), S("Ann"), D(10.5), S("2024-03-01 12:30:00"), I(1)));
    // A formula gives its stored result; an empty cell is NULL.
    EXPECT_THAT(rows[1], ElementsAre(D(2), S("Bjørn"), Null, S("2024-03-02 00:00:00"), I(0)));
  }
}

TEST(XlsxWorkbook, HeaderGapsRepeatsAndMixedColumns) {
  fdtest::ScratchDir dir;
  const std::string path = (dir / "book.xlsx").string();
  WriteOrdersXlsx(path);
  // The database is a temporary that this statement lets go of, so the reader has to keep working
  // without the caller holding it.
  auto t = OpenFileDatabase("Excel 8.0", path)->open("Mixed sheet$");
  // F2 counts from the table's first column: C is the third column of the sheet but the second of
  // the table. The repeated "Code" in D gets a number to keep the names apart.
  EXPECT_THAT(ColumnNames(*t), ElementsAre("Code", "F2", "Code1", "Note"));
  // Numbers and text in one column: text, the numbers written as text.
  EXPECT_EQ(t->columns()[0].adoType, 202);
  EXPECT_EQ(t->columns()[3].adoType, 203);  // longer than 255 characters
  Rows rows = ReadAll(*t);
  ASSERT_EQ(rows.size(), 2u);
  // The number 5 becomes "5" without decimals, because "x7" below it makes the column text.
  EXPECT_THAT(rows[0], ElementsAre(S("5"), S("gap"), Null, Null));
  EXPECT_THAT(rows[1], ElementsAre(S("x7"), Null, Null, S(std::string(300, 'n').c_str())));
}

TEST(XlsxWorkbook, EmptySheetHasNoColumnsAndNoRows) {
  fdtest::ScratchDir dir;
  const std::string path = (dir / "book.xlsx").string();
  WriteOrdersXlsx(path);
  auto t = OpenFileDatabase("Excel 8.0", path)->open("Empty$");
  // A sheet without cells has no header row either, so it opens normally and the first read ends
  // it.
  EXPECT_TRUE(t->columns().empty());
  EXPECT_TRUE(ReadAll(*t).empty());
}

TEST(XlsWorkbook, ReadsBinaryWorkbook) {
  fdtest::ScratchDir dir;
  const std::string path = (dir / "old.xls").string();
  // The doubled backslash leaves the escape for Perl to read, so the accented letter is made there
  // and must come back as UTF-8. "or die" turns a failed creation into an exit code that RunPerl
  // notices.
  RunPerl(dir, "my $b = Spreadsheet::WriteExcel->new('" + path +
                   "') or die;\n"
                   "my $s = $b->add_worksheet('Prices');\n"
                   "my $d = $b->add_format(num_format => 'yyyy-mm-dd hh:mm:ss');\n"
                   "$s->write_string(0, 0, 'Item'); $s->write_string(0, 1, 'Cost'); $s->write_string(0, 2, 'Since');\n"
                   "$s->write_string(1, 0, 'Tea'); $s->write_number(1, 1, 2.25); $s->write_date_time(1, 2, "
                   "'2023-05-06T07:08:09', $d);\n"
                   "$s->write_string(2, 0, \"Caf\\x{e9}\"); $s->write_number(2, 1, 3);\n"
                   "my $t = $b->add_worksheet('Second'); $t->write_string(0, 0, 'A'); $t->write_number(1, 0, 42);\n"
                   "$b->close();\n");
  // The version in the kind does not have to match the file: each of these names opens the same
  // workbook with the same result.
  for (const char* kind : {"Excel 5.0", "Excel 8.0", "Excel 3.0", "Excel 4.0"}) {
    SCOPED_TRACE(kind);
    auto db = OpenFileDatabase(kind, path);
    EXPECT_THAT(db->tables(), ElementsAre("Prices$", "Second$"));
    auto t = db->open("Prices$");
    EXPECT_THAT(ColumnNames(*t), ElementsAre("Item", "Cost", "Since"));
    std::vector<int> types;
    for (const auto& c : t->columns()) types.push_back(c.adoType);
    // Since is a date column although its second data row is empty: a missing cell does not change
    // the type.
    EXPECT_THAT(types, ElementsAre(202, 5, 7));
    Rows rows = ReadAll(*t);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_THAT(rows[0], ElementsAre(S("Tea"), D(2.25), S("2023-05-06 07:08:09")));
    EXPECT_THAT(rows[1], ElementsAre(S("Café"), D(3), Null));
    EXPECT_THAT(ReadAll(*db->open("second")), ElementsAre(ElementsAre(D(42))));
  }
}

TEST(XlsxWriter, NewWorkbookIsCompleteOnlyAfterFinish) {
  fdtest::ScratchDir dir;
  const std::string path = (dir / "out.xlsx").string();
  // Nothing exists at the path yet, which makes the database an empty one that can be written.
  auto db = OpenFileDatabase("Excel 8.0", path);
  EXPECT_TRUE(db->tables().empty());
  EXPECT_FALSE(db->readOnly());
  auto w = db->create("Result$", OutputColumns());
  w->append({I(1), S("Ann"), S("2024-01-31 23:59:58"), I(1), D(12.25), S(std::string(400, 'm').c_str())});
  w->append({I(2), Null, Null, I(0), Null, Null});
  // Values need not match the declared types: the text "3" goes into the INTEGER column and the
  // integer 7 into CURRENCY, and both read back as doubles.
  w->append({S("3"), S("Ünïcode"), S("1999-12-31 00:00:00"), Null, I(7), S("")});
  // Appended rows must not be visible at the target path before finish().
  EXPECT_FALSE(std::filesystem::exists(path));
  w->finish();
  ASSERT_TRUE(std::filesystem::exists(path));
  // The folder holds the workbook alone, so no working file is left beside it.
  EXPECT_THAT(FilesIn(dir.path()), ElementsAre("out.xlsx"));

  auto back = OpenFileDatabase("Excel 8.0", path);
  // The dollar in the name given to create() marks a sheet and is not part of its name, or it
  // would be doubled here.
  EXPECT_THAT(back->tables(), ElementsAre("Result$"));
  auto t = back->open("Result$");
  EXPECT_THAT(ColumnNames(*t), ElementsAre("Id", "Name", "When", "Flag", "Amount", "Memo"));
  std::vector<int> types;
  for (const auto& c : t->columns()) types.push_back(c.adoType);
  // Memo reads back as 203 because its text of 400 characters is longer than 255.
  EXPECT_THAT(types, ElementsAre(5, 202, 7, 11, 5, 203));
  Rows rows = ReadAll(*t);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_THAT(rows[0],
              ElementsAre(D(1), S("Ann"), S("2024-01-31 23:59:58"), I(1), D(12.25), S(std::string(400, 'm').c_str())));
  EXPECT_THAT(rows[1], ElementsAre(D(2), Null, Null, I(0), Null, Null));
  // A sheet keeps no empty text: the cell comes back empty (NULL).
  EXPECT_THAT(rows[2], ElementsAre(D(3), S("Ünïcode"), S("1999-12-31 00:00:00"), Null, D(7), Null));
}

TEST(XlsxWriter, WriterDroppedWithoutFinishLeavesNothing) {
  fdtest::ScratchDir dir;
  const std::string path = (dir / "out.xlsx").string();
  auto db = OpenFileDatabase("Excel 8.0", path);
  {
    // The inner block destroys the writer with one row appended and finish() never called.
    auto w = db->create("Half", OutputColumns());
    w->append({I(1), S("a"), Null, Null, Null, Null});
  }
  EXPECT_TRUE(FilesIn(dir.path()).empty());
  // The name is free again.
  auto w = db->create("Half", OutputColumns());
  // No row was appended this time, and finish() still makes the workbook.
  w->finish();
  EXPECT_TRUE(std::filesystem::exists(path));
}

TEST(XlsxWriter, ClearErrorsWhereNoWorkbookCanBeWritten) {
  fdtest::ScratchDir dir;
  const std::string existing = (dir / "book.xlsx").string();
  WriteOrdersXlsx(existing);
  const std::string fresh = (dir / "fresh.xlsx").string();
  struct Case {
    std::string path;
    std::string table;
    std::vector<Column> columns;
    const char* says;
  };
  // A column of bytes has no cell type to go to, so create() has to refuse it before any row
  // arrives.
  std::vector<Column> binary = {{"Blob", "BLOB", 205, 0, true}};
  const Case cases[] = {
      {(dir / "old.xls").string(), "S", OutputColumns(), ".xls format is not possible on Linux"},
      {existing, "NewSheet", OutputColumns(), "adding a sheet to an existing workbook is not possible on Linux"},
      {existing, "Orders$", OutputColumns(), "existing workbook"},
      {fresh, "Bad:Name", OutputColumns(), "cannot name a sheet"},
      {fresh, "S", binary, "binary"},
      {fresh, "S", {}, "at least one column"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " " + c.table);
    try {
      OpenFileDatabase("Excel 8.0", c.path)->create(c.table, c.columns);
      // ADD_FAILURE, unlike FAIL, lets the loop go on to the remaining cases.
      ADD_FAILURE() << "create() succeeded";
    } catch (const fdk::Error& e) {
      EXPECT_THAT(e.description(), HasSubstr(c.says));
    }
  }
  // A refused create() must not leave a started file at either of the new paths.
  EXPECT_FALSE(std::filesystem::exists(fresh));
  EXPECT_FALSE(std::filesystem::exists(dir / "old.xls"));

  // One new workbook takes one sheet: a second one at the same time is refused.
  auto db = OpenFileDatabase("Excel 8.0", fresh);
  // The first writer has to stay alive here, since dropping it unfinished would free the workbook
  // for another sheet.
  auto first = db->create("One", OutputColumns());
  EXPECT_THROW(db->create("Two", OutputColumns()), fdk::Error);
}

TEST(Workbook, OpenErrors) {
  fdtest::ScratchDir dir;
  const std::string book = (dir / "book.xlsx").string();
  WriteOrdersXlsx(book);
  EXPECT_THROW(OpenFileDatabase("Excel 8.0", book)->open("Nope$"), fdk::Error);
  // A missing workbook is one yet to be made: it lists nothing and has no sheet.
  auto missing = OpenFileDatabase("Excel 5.0", (dir / "missing.xls").string());
  // Listing a missing workbook gives an empty list, while opening a sheet of it throws and says
  // why.
  EXPECT_TRUE(missing->tables().empty());
  try {
    missing->open("Sheet1$");
    ADD_FAILURE() << "a sheet of a missing workbook opened";
  } catch (const fdk::Error& e) {
    EXPECT_THAT(e.description(), HasSubstr("does not exist"));
  }
  EXPECT_THROW(OpenFileDatabase("Excel 8.0", dir.path().string()), fdk::Error);  // a folder
  fdtest::WriteFile(dir / "text.xls", "Id,Name\n1,a\n");
  // Plain text under the .xls extension is refused when the database is opened, before any table
  // is asked for.
  EXPECT_THROW(OpenFileDatabase("Excel 5.0", (dir / "text.xls").string()), fdk::Error);
  fdtest::WriteFile(dir / "broken.xlsx", "PK\x03\x04 not really a zip");
  // This one opens without an error, and the damage shows only when the tables are listed.
  auto broken = OpenFileDatabase("Excel 8.0", (dir / "broken.xlsx").string());
  EXPECT_THROW(broken->tables(), fdk::Error);
  fdtest::WriteFile(dir / "broken.xls", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, '\0'));
  // Opening and listing stand in one expression, so the test accepts the error from either step.
  EXPECT_THROW(OpenFileDatabase("Excel 8.0", (dir / "broken.xls").string())->tables(), fdk::Error);
}
