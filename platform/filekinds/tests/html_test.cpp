// HTML pages: tables named as the engine's HTML lister names them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fdtest/fixtures.h"
#include "filekinds/file_database.h"
#include "table_rows.h"
#include "vb/error.h"

using namespace fktest;
using filekinds::OpenFileDatabase;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {
// Writes the page under a fixed name and opens it. A second call in the same folder replaces the
// page of the first.
std::unique_ptr<filekinds::FileDatabase> Page(const fdtest::ScratchDir& dir, const std::string& html) {
  const auto path = dir / "page.htm";
  fdtest::WriteFile(path, html);
  return OpenFileDatabase("HTML Import", path.string());
}
}  // namespace

TEST(HtmlFile, CaptionOrLastTextOfFirstRowNamesTheTable) {
  fdtest::ScratchDir dir;
  auto db = Page(dir,
                 "<html><body>\n"
                 "<TABLE border=1><CAPTION>Orders</CAPTION>\n"
                 "  <tr><th>No</th><th>Item</th></tr>\n"
                 "  <tr><td>1</td><td>Tea</td></tr>\n"
                 "</TABLE>\n"
                 "<table><Tr><td>Id</td><td>Name</td></Tr>\n"
                 "  <tr><td>7</td><td>Ann</td></tr><tr><td>8</td><td>Bob</td></tr></table>\n"
                 "<table></table>\n"  // never named: not listed
                 "</body></html>\n");
  // A caption wins over the row text, so the first table is "Orders". The second has no caption
  // and takes "Name", the last text of its first row. Tags match in either case.
  EXPECT_THAT(db->tables(), ElementsAre("Orders", "Name"));
  EXPECT_TRUE(db->readOnly());

  auto orders = db->open("Orders");
  // The first row supplies the column names and is not returned as data, whether its cells are th
  // or td.
  EXPECT_THAT(ColumnNames(*orders), ElementsAre("No", "Item"));
  EXPECT_THAT(ReadAll(*orders), ElementsAre(ElementsAre(I(1), S("Tea"))));

  auto named = db->open("name");
  EXPECT_THAT(ColumnNames(*named), ElementsAre("Id", "Name"));
  // The type is taken from the data rows: 7 and 8 make an integer column, the names a text column.
  EXPECT_EQ(named->columns()[0].adoType, 3);
  EXPECT_EQ(named->columns()[1].adoType, 202);
  EXPECT_THAT(ReadAll(*named), ElementsAre(ElementsAre(I(7), S("Ann")), ElementsAre(I(8), S("Bob"))));
}

TEST(HtmlFile, CellTextTypesAndRaggedRows) {
  fdtest::ScratchDir dir;
  auto db = Page(dir,
                 "<table><caption>T</caption>"
                 "<tr><th>Code</th><th>Price</th><th>Day</th><th></th></tr>"
                 "<tr><td>007</td><td>1.5</td><td>2024-02-29</td><td><b>bold</b>  and\n  <i>more</i></td></tr>"
                 "<tr><td>x&amp;y &lt;z&gt; &#233;&#x20AC;</td><td>2</td></tr>"
                 "<tr><td>9</td><td></td><td>2024-03-01 10:11:12</td><td>a</td><td>extra</td></tr>"
                 "</table>");
  auto t = db->open("T");
  // The fourth header has no text and gets a name from its position, F4. The fifth column exists
  // only because the last row has five cells, so the width follows the widest row and not the
  // header.
  EXPECT_THAT(ColumnNames(*t), ElementsAre("Code", "Price", "Day", "F4", "F5"));
  std::vector<int> types;
  for (const auto& c : t->columns()) types.push_back(c.adoType);
  // "x&y <z>" is no number, which makes Code a text column. Empty or absent cells do not count
  // against a type: Price stays a double with one empty cell, and Day stays a date although a row
  // ends before it.
  EXPECT_THAT(types, ElementsAre(202, 5, 7, 202, 202));
  Rows rows = ReadAll(*t);
  ASSERT_EQ(rows.size(), 3u);
  // A text column keeps the text as written ("007", not 7).
  EXPECT_THAT(rows[0], ElementsAre(S("007"), D(1.5), S("2024-02-29 00:00:00"), S("bold and more"), Null));
  // Named, decimal and hexadecimal character references are all decoded, and the cells absent from
  // this short row read as NULL.
  EXPECT_THAT(rows[1], ElementsAre(S("x&y <z> é€"), D(2), Null, Null, Null));
  EXPECT_THAT(rows[2], ElementsAre(S("9"), Null, S("2024-03-01 10:11:12"), S("a"), S("extra")));
}

TEST(HtmlFile, RepeatedAndEmptyNamesReachTheFirstTable) {
  fdtest::ScratchDir dir;
  auto db = Page(dir,
                 "<table><tr><td></td></tr><tr><td>first empty</td></tr></table>"
                 "<table><caption>Dup</caption><tr><td>A</td></tr><tr><td>one</td></tr></table>"
                 "<table><caption>Dup</caption><tr><td>A</td></tr><tr><td>two</td></tr></table>"
                 "<table><caption></caption><tr><td>B</td></tr><tr><td>second empty</td></tr></table>");
  // The last table has a caption without text, so it takes "Dup" from the caption before it, and
  // neither "two" from the row before nor "B" from its own first row.
  EXPECT_THAT(db->tables(), ElementsAre("", "Dup", "Dup", "Dup"));
  // Of several tables with one name only the first can be opened, so the row is "one".
  EXPECT_THAT(ReadAll(*db->open("Dup")), ElementsAre(ElementsAre(S("one"))));
  EXPECT_THAT(ReadAll(*db->open("")), ElementsAre(ElementsAre(S("first empty"))));
}

TEST(HtmlFile, LastTextOfTheFirstRowIsKeptUntilReplaced) {
  // The lister remembers the last text it saw in a caption or row; a first
  // row without text takes the text remembered before it.
  fdtest::ScratchDir dir;
  auto db = Page(dir,
                 "<table><tr><td>Alpha</td></tr></table>"
                 "<table><tr><td></td></tr><tr><td>x</td></tr></table>");
  // Only the first row counts: "x" stands in the second row of the second table and does not
  // replace the remembered "Alpha".
  EXPECT_THAT(db->tables(), ElementsAre("Alpha", "Alpha"));
}

TEST(HtmlFile, PageInWindows1252) {
  fdtest::ScratchDir dir;
  // The bytes are not valid UTF-8 and the page declares no character set. Byte 80 is the euro sign
  // in Windows-1252 but a control character in Latin-1, so it tells the two apart.
  auto db = Page(dir, "<table><caption>Caf\xE9</caption><tr><td>Na\xEFve</td></tr><tr><td>\x80</td></tr></table>");
  EXPECT_THAT(db->tables(), ElementsAre("Café"));
  auto t = db->open("Café");
  EXPECT_THAT(ColumnNames(*t), ElementsAre("Naïve"));
  EXPECT_THAT(ReadAll(*t), ElementsAre(ElementsAre(S("€"))));
}

TEST(HtmlFile, Errors) {
  fdtest::ScratchDir dir;
  struct Case {
    const char* html;
    const char* says;
  };
  const Case cases[] = {
      {"<table><tr><td>a > b</td></tr></table>", "Unbalanced tag in file"},
      {"<table><tr <td>a</td></tr></table>", "Unbalanced tag in file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    // This stands outside the try block, so a malformed page has to open without an error; the
    // fault is reported when the tables are listed.
    auto db = Page(dir, c.html);
    try {
      db->tables();
      ADD_FAILURE() << "a bad page was listed";
    } catch (const fdk::Error& e) {
      EXPECT_THAT(e.description(), HasSubstr(c.says));
      EXPECT_THAT(e.description(), HasSubstr("page.htm"));
    }
  }
  auto db = Page(dir, "<p>no tables</p>");
  // A page without tables is valid and gives an empty list; only opening a table in it fails.
  EXPECT_TRUE(db->tables().empty());
  EXPECT_THROW(db->open("Table1"), fdk::Error);
  try {
    db->create("T", {});
    ADD_FAILURE() << "an HTML table was created";
  } catch (const fdk::Error& e) {
    EXPECT_THAT(e.description(), HasSubstr("read-only"));
  }
  EXPECT_THROW(OpenFileDatabase("HTML Import", (dir / "missing.htm").string()), fdk::Error);
  // Here the path has to be a page, unlike the dBase and Paradox kinds, which take a folder.
  EXPECT_THROW(OpenFileDatabase("HTML Import", dir.path().string()), fdk::Error);
}
