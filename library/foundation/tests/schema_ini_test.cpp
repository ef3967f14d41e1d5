/*
 * Runs the schema.ini writer in scratch folders and compares the resulting file byte for byte, so
 * line order, CRLF endings and the spelling of each setting are all part of the contract. Two
 * shared columns feed most of the writer tests, and their type codes pass through the mapping that
 * the first test checks on its own. Where replacing, keeping or appending sections matters, a
 * schema.ini is put in the folder before the call. The path and section helpers are also called
 * directly, without touching the disk.
 */
#include "fdk/foundation/schema_ini.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "ado/types.h"
#include "fdk/foundation/errors.h"
#include "fdtest/fixtures.h"
#include "field_info.h"

namespace fdk {
namespace {

namespace fs = std::filesystem;

using test::Column;

// The third value of a column becomes its Width in a delimited section, 10 for a and 4 for n. The
// fourth value, 10 for n, shows up in no expected output.
const std::vector<SchemaIniColumn> kTextAndInteger = {
    {"a", 200, 10, 0, 0},  // variable text of 10
    {"n", 3, 4, 10, 0},    // integer
};

TEST(JetTextType, MapsAdoTypesToTextDriverWords) {
  struct Case {
    int32_t type;
    int precision;
    int scale;
    const char* expected;
  };
  // The type code alone does not settle the word: 131 gives FLOAT with precision 18 and scale 4,
  // but CHAR with precision 0 and scale 10.
  const Case cases[] = {
      {2, 0, 0, "INTEGER"},  {11, 0, 0, "INTEGER"},   {16, 0, 0, "INTEGER"},   {17, 0, 0, "INTEGER"},
      {18, 0, 0, "INTEGER"}, {3, 10, 0, "LONG"},      {19, 0, 0, "LONG"},      {4, 7, 0, "FLOAT"},
      {5, 15, 0, "FLOAT"},   {7, 0, 0, "DATETIME"},   {133, 0, 0, "DATETIME"}, {135, 0, 0, "DATETIME"},
      {131, 18, 4, "FLOAT"}, {131, 0, 10, "CHAR"},    {14, 0, 9, "LONG"},      {128, 0, 0, "BYTE"},
      {204, 0, 0, "BYTE"},   {201, 0, 0, "LONGCHAR"}, {203, 0, 0, "LONGCHAR"}, {205, 0, 0, "LONGCHAR"},
      {200, 0, 0, "CHAR"},   {6, 19, 4, "CHAR"},      {20, 19, 0, "CHAR"},     {72, 0, 0, "CHAR"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JetTextType(c.type, c.precision, c.scale), c.expected) << c.type;
  }
}

TEST(WriteSchemaIni, WritesADelimitedSectionIntoANewSchemaIni) {
  fdtest::ScratchDir dir;
  const std::string data = (dir / "out.txt").string();
  WriteSchemaIni(kTextAndInteger, data, false);
  // The section is named after the data file without its folder, columns count from 1, and the
  // last line ends with CRLF too.
  EXPECT_EQ(fdtest::ReadFile(dir / "schema.ini"),
            "[out.txt]\r\n"
            "ColNameHeader = True\r\n"
            "CharacterSet = 65001\r\n"
            "Format = CSVDelimited\r\n"
            "Col1=a CHAR Width 10\r\n"
            "Col2=n LONG Width 4\r\n");
  // An ini file named after the data file must not stay behind.
  EXPECT_FALSE(fs::exists(dir / "out.ini"));
  // Only schema.ini was written.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(WriteSchemaIni, FixedSectionTakesTheGivenWidths) {
  fdtest::ScratchDir dir;
  const std::vector<int32_t> widths = {12, 6};
  WriteSchemaIni(kTextAndInteger, (dir / "fixed.dat").string(), true, widths);
  // The given widths 12 and 6 take the place of the columns' own 10 and 4. A fixed section also
  // puts CharacterSet after Format, the reverse of a delimited one.
  EXPECT_EQ(fdtest::ReadFile(dir / "schema.ini"),
            "[fixed.dat]\r\n"
            "ColNameHeader = False\r\n"
            "Format = FixedLength\r\n"
            "MaxScanRows = 5\r\n"
            "CharacterSet = 65001\r\n"
            "Col1=a CHAR Width 12\r\n"
            "Col2=n LONG Width 6\r\n");
  const std::vector<int32_t> too_few = {12};
  try {
    WriteSchemaIni(kTextAndInteger, (dir / "other.dat").string(), true, too_few);
    // FAIL() returns from the test, so the last check runs only after an Error was caught.
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), kRuntimeSubscriptOutOfRange);
  }
  // One width for two columns must fail before the file is changed, so no half-written section is
  // left.
  EXPECT_EQ(fdtest::ReadFile(dir / "schema.ini").find("other.dat"), std::string::npos);
}

TEST(WriteSchemaIni, ReplacesItsOwnSectionAndKeepsTheOthers) {
  fdtest::ScratchDir dir;
  // The old section is matched regardless of letter case and ends at the next header, even an
  // indented one. The later [out.txt] is a duplicate that must survive.
  fdtest::WriteFile(dir / "schema.ini",
                    "[before.txt]\n"
                    "Format = TabDelimited\n"
                    "\n"
                    "[OUT.TXT]\r\n"
                    "ColNameHeader = False\r\n"
                    "Col1=old CHAR Width 1\r\n"
                    "  [after.txt]  \r\n"
                    "Col1=z LONG Width 4\r\n"
                    "[out.txt]\r\n"
                    "Col1=second copy stays\r\n");
  WriteSchemaIni(kTextAndInteger, (dir / "out.txt").string(), false);
  // The new section stands where the old one stood. Kept lines get CRLF in place of a bare LF, and
  // the blanks around the [after.txt] header are gone.
  EXPECT_EQ(fdtest::ReadFile(dir / "schema.ini"),
            "[before.txt]\r\n"
            "Format = TabDelimited\r\n"
            "\r\n"
            "[out.txt]\r\n"
            "ColNameHeader = True\r\n"
            "CharacterSet = 65001\r\n"
            "Format = CSVDelimited\r\n"
            "Col1=a CHAR Width 10\r\n"
            "Col2=n LONG Width 4\r\n"
            "[after.txt]\r\n"
            "Col1=z LONG Width 4\r\n"
            "[out.txt]\r\n"
            "Col1=second copy stays\r\n");
}

TEST(WriteSchemaIni, AppendsANewSectionAfterTheOthers) {
  fdtest::ScratchDir dir;
  fdtest::WriteFile(dir / "schema.ini", "[a.txt]\r\nColNameHeader = True\r\n");
  // A distinctive mode is set so that a rewrite which loses the file's permissions can be noticed.
  fs::permissions(dir / "schema.ini", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const std::vector<SchemaIniColumn> one = {{"c", 5, 8, 15, 0}};
  WriteSchemaIni(one, (dir / "b.csv").string(), false);
  EXPECT_EQ(fdtest::ReadFile(dir / "schema.ini"),
            "[a.txt]\r\nColNameHeader = True\r\n"
            "[b.csv]\r\nColNameHeader = True\r\nCharacterSet = 65001\r\nFormat = CSVDelimited\r\n"
            "Col1=c FLOAT Width 8\r\n");
  // The mask drops the set-id and sticky bits, leaving just the read, write and execute bits to
  // compare.
  EXPECT_EQ(fs::status(dir / "schema.ini").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(SchemaIniPath, SectionAndFolderFromTheDataFileName) {
  EXPECT_EQ(SchemaIniPathFor("/d/out.txt"), "/d/schema.ini");
  EXPECT_EQ(SchemaIniPathFor("out"), "schema.ini");
  // A backslash counts as a folder separator as well, and the result keeps the separator style of
  // the input. A colon does not, so a:b.txt stays whole in the header below.
  EXPECT_EQ(SchemaIniPathFor("d\\out.txt"), "d\\schema.ini");
  EXPECT_EQ(SchemaIniSection({}, "/d/out", false, {}).front(), "[out]");
  EXPECT_EQ(SchemaIniSection({}, "a:b.txt", false, {}).front(), "[a:b.txt]");
}

TEST(WriteSchemaIni, DescribesTheFieldsOfARecordset) {
  fdtest::ScratchDir dir;
  auto rs = ado::Recordset::Create();
  // The recordset is opened without rows: the section is built from the field definitions alone.
  rs->OpenWithRows({Column("name", ado::adVarWChar, 30), Column("price", ado::adNumeric, 19, 0, 12),
                    Column("at", ado::adDBTimeStamp, 16)},
                   {});
  EXPECT_EQ(JetTextType(rs->Fields(vb::Variant("price"))), "CHAR");
  WriteSchemaIni(*rs, (dir / "p.txt").string(), false);
  EXPECT_EQ(fdtest::ReadFile(dir / "schema.ini"),
            "[p.txt]\r\nColNameHeader = True\r\nCharacterSet = 65001\r\nFormat = CSVDelimited\r\n"
            "Col1=name CHAR Width 30\r\nCol2=price CHAR Width 19\r\nCol3=at DATETIME Width 16\r\n");
}

TEST(MergeSchemaIni, MergesAHelperFileAndRemovesIt) {
  fdtest::ScratchDir dir;
  fdtest::WriteFile(dir / "schema.ini", "[x.txt]\r\nA=1\r\n[y.txt]\r\nB=2\r\n");
  fdtest::WriteFile(dir / "x.ini", "\r\n[X.txt]\r\nA=9\r\n");
  MergeSchemaIni((dir / "schema.ini").string(), (dir / "x.ini").string());
  // The helper's section takes the position of [x.txt] and brings its own spelling, X.txt. The
  // blank line that led the helper file is not carried over.
  EXPECT_EQ(fdtest::ReadFile(dir / "schema.ini"), "[X.txt]\r\nA=9\r\n[y.txt]\r\nB=2\r\n");
  EXPECT_FALSE(fs::exists(dir / "x.ini"));
}

TEST(WriteSchemaIni, MissingFolderFailsWithAnError) {
  fdtest::ScratchDir dir;
  // The writer does not create the missing folder; the caller has to provide it.
  EXPECT_THROW(WriteSchemaIni(kTextAndInteger, (dir / "none" / "out.txt").string(), false), Error);
}

}  // namespace
}  // namespace fdk
