// Query results saved to files: each format compared with a golden file and
// read back through the component that reads that format here.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "ado/recordset.h"
#include "ado/types.h"
#include "appdb/database.h"
#include "fdk/facade/result_files.h"
#include "fdk/foundation/errors.h"
#include "fdk/foundation/notifier.h"
#include "fdtest/fixtures.h"
#include "filekinds/file_database.h"

namespace fdk {
namespace {

namespace fs = std::filesystem;

const std::string kLongNote = [] {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "long-text" + std::to_string(i) + "|";
  return text;
}();

// Two rows: a quote, an ampersand, markup, a long text, a date and NULLs.
std::shared_ptr<ado::Recordset> SampleResult() {
  auto rs = ado::Recordset::Create();
  rs->Fields().Append("id", ado::adInteger);
  rs->Fields().Append("name", ado::adVarWChar, 50);
  rs->Fields().Append("note", ado::adLongVarWChar);
  rs->Fields().Append("price", ado::adDouble);
  rs->Fields().Append("born", ado::adDate);
  rs->Open();
  auto add = [&](std::vector<vb::Variant> values) {
    rs->AddNew();
    for (size_t i = 0; i < values.size(); ++i) rs->Fields().Item(static_cast<int32_t>(i)).SetValue(values[i]);
    rs->Update();
  };
  add({int32_t{1}, "Tom \"T\" & Co", kLongNote, 2.5, vb::DateTime(2026, 12, 31, 10, 20, 30)});
  add({int32_t{2}, vb::Variant::Null(), "<b>bold</b> it's", vb::Variant::Null(), vb::DateTime(1999, 1, 2, 0, 0, 0)});
  rs->MoveFirst();
  return rs;
}

fs::path GoldenFolder() { return fs::path(FD_TESTS_DIR) / "golden"; }

// Compares with the golden file; FD_UPDATE_GOLDEN=1 rewrites it instead.
void ExpectGolden(const fs::path& written, const std::string& goldenName) {
  const std::string actual = fdtest::ReadFile(written);
  const fs::path golden = GoldenFolder() / goldenName;
  if (std::getenv("FD_UPDATE_GOLDEN")) fdtest::WriteFile(golden, actual);
  ASSERT_TRUE(fs::exists(golden)) << golden;
  EXPECT_EQ(actual, fdtest::ReadFile(golden)) << "differs from " << golden;
}

std::string Text(const appdb::Value& v) {
  if (std::holds_alternative<std::monostate>(v)) return "NULL";
  if (auto i = std::get_if<int64_t>(&v)) return std::to_string(*i);
  if (auto d = std::get_if<double>(&v)) return vb::FormatDouble(*d);
  if (auto s = std::get_if<std::string>(&v)) return "'" + *s + "'";
  return "<bytes>";
}

std::vector<std::string> Rows(const std::vector<std::vector<appdb::Value>>& rows) {
  std::vector<std::string> lines;
  for (const auto& row : rows) {
    std::string line;
    for (size_t i = 0; i < row.size(); ++i) line += (i ? "|" : "") + Text(row[i]);
    lines.push_back(line);
  }
  return lines;
}

class SaveToFile : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(dir / "out.dir"); }

  appdb::Result ReadText(const std::string& file) {
    auto app = appdb::Database::Open((dir / "FDK.mdb").string(), {.create = true});
    std::string table = file;
    table.replace(table.rfind('.'), 1, "#");
    return app->Execute("select * from [Text;DATABASE=" + (dir / "out.dir").string() + "].[" + table + "]");
  }

  fdtest::ScratchDir dir;
  std::shared_ptr<RecordingNotifier> notes = std::make_shared<RecordingNotifier>();
  ScopedNotifier guard{notes};
};

TEST(SupplementOptions, KeysValuesAndTheirEnds) {
  struct Case {
    const char* supplement;
    const char* key;
    const char* value;
  };
  const Case cases[] = {
      {"xsl=report.xsl", "xsl", "report.xsl"},
      {"xsl = a.xsl", "xsl", "a.xsl"},
      {"xsl=c:\\my files\\a.xsl", "xsl", "c:\\my"},
      {"xsl=a.xsl,table=b", "xsl", "a.xsl"},
      {"xsl=a.xsl,table=b", "table", "b"},
      {"TableName=Orders", "table", ""},  // "table" is there, but "N" follows it
      {"TableName=Orders", "tableName", "Orders"},
      {"FieldDelimit=;, RecordDelimit=|", "FieldDelimit", ";"},
      {"FieldDelimit=;, RecordDelimit=|", "recorddelimit", "|"},
      {"FieldDelimit=,", "FieldDelimit", ""},
      {"'xsl=quoted' xsl=real", "xsl", "real"},  // text in quotes is passed over
      {"xslt=a xsl=b", "xsl", ""},               // the first occurrence is the one that counts
      {"note='xsl=a' fmt=fixed", "fmt", "fixed"},
      {"\"fmt=x\" fmt=fixed", "fmt", "fixed"},
      {"sheet\r\n=\tData$", "sheet", "Data$"},
      {"sheet", "sheet", ""},
      {"", "xsl", ""},
      // A value in double quotes keeps its blanks, commas and quotes.
      {"xsl=\"out/my style.xsl\"", "xsl", "out/my style.xsl"},
      {"TableName=\" Sales, 2024 \"", "TableName", " Sales, 2024 "},
      {"fldStop=\"\t\", recstop=\"\"\"\"", "fldStop", "\t"},
      {"fldStop=\"\t\", recstop=\"\"\"\"", "recstop", "\""},
      {"fldStop=\"'\", recstop=|", "recstop", "|"},
      {"fldStop=\" \", recstop=", "fldStop", " "},
      {"sheet=\"open to the end", "sheet", "open to the end"},
      {"sheet=\"\"", "sheet", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetSupplementOption(c.supplement, c.key), c.value) << c.supplement << " / " << c.key;
}

TEST(SupplementOptions, TheExtensionComesFromTheFileNameOnly) {
  EXPECT_EQ(ResultFileExtension("C:\\out.dir\\result.xml"), "xml");
  EXPECT_EQ(ResultFileExtension("/tmp/out.dir/result.TXT "), "txt");
  EXPECT_EQ(ResultFileExtension("/tmp/out.dir/a.b.Html"), "html");
  EXPECT_EQ(ResultFileExtension("/tmp/out.dir/noext"), "noext");
}

TEST_F(SaveToFile, XmlRowsetWithItsStylesheetReadsBackThroughOpen) {
  auto rs = SampleResult();
  rs->MoveLast();  // the save starts from the first row wherever the caller stands
  const fs::path xml = dir / "out.dir" / "Result.XML";
  const fs::path xsl = dir / "out.dir" / "view.xsl";
  ASSERT_TRUE(SaveResultToFile(rs.get(), xml.string() + " ", "xsl=" + xsl.string()));
  ExpectGolden(xml, "result.xml");
  ExpectGolden(xsl, "result.xsl");

  auto back = ado::Recordset::Create();
  back->Open(xml.string(), nullptr, ado::adOpenStatic, ado::adLockBatchOptimistic, ado::adCmdFile);
  ASSERT_EQ(back->RecordCount(), 2);
  ASSERT_EQ(back->Fields().Count(), 5);
  EXPECT_EQ(back->Fields(std::string("note")).Type(), ado::adLongVarWChar);
  EXPECT_EQ(vb::CStr((*back)["name"]), "Tom \"T\" & Co");
  EXPECT_EQ(vb::CStr((*back)["note"]), kLongNote);
  EXPECT_EQ(vb::FormatIsoDateTime(vb::CDate((*back)["born"])), "2026-12-31 10:20:30");
  back->MoveNext();
  EXPECT_TRUE((*back)["name"].isNull());
  EXPECT_TRUE((*back)["price"].isNull());
  EXPECT_EQ(vb::CStr((*back)["note"]), "<b>bold</b> it's");
}

TEST_F(SaveToFile, StylesheetAloneUnderItsOwnExtension) {
  auto rs = SampleResult();
  rs->MoveNext();
  const fs::path sxl = dir / "out.dir" / "only.sxl";
  ASSERT_TRUE(SaveResultToFile(rs.get(), sxl.string(), ""));
  ExpectGolden(sxl, "result.xsl");
  EXPECT_EQ(vb::CLng((*rs)["id"]), 1) << "the save moved to the first row and left it there";
}

// Column names are written into the stylesheet's markup as text: a name
// holding markup characters leaves the document well formed.
TEST_F(SaveToFile, StylesheetEscapesColumnNames) {
  auto rs = ado::Recordset::Create();
  rs->Fields().Append("a<b>&c", ado::adInteger);
  rs->Open();
  const fs::path sxl = dir / "out.dir" / "names.sxl";
  ASSERT_TRUE(SaveResultToFile(rs.get(), sxl.string(), ""));
  const std::string text = fdtest::ReadFile(sxl);
  EXPECT_NE(text.find("<TD>a&lt;b&gt;&amp;c</TD>"), std::string::npos) << text;
  EXPECT_EQ(text.find("a<b>"), std::string::npos) << text;
}

TEST_F(SaveToFile, HtmlPageEscapesValuesAndNamesUtf8) {
  auto rs = SampleResult();
  const fs::path page = dir / "out.dir" / "orders.page.html";
  ASSERT_TRUE(SaveResultToFile(rs.get(), page.string(), "TableName=Orders&Co"));
  EXPECT_TRUE(rs->Eof());
  ExpectGolden(page, "result.html");

  // Without a title option the page is named after the file.
  rs = SampleResult();
  const fs::path plain = dir / "out.dir" / "plain.htm";
  ASSERT_TRUE(SaveResultToFile(rs.get(), plain.string(), ""));
  const std::string text = fdtest::ReadFile(plain);
  EXPECT_NE(text.find("<TITLE>plain</TITLE>"), std::string::npos);

  // An empty result has the header row only.
  auto empty = ado::Recordset::Create();
  empty->Fields().Append("flag", ado::adBoolean);
  empty->Fields().Append("big", ado::adBigInt);
  empty->Open();
  const fs::path none = dir / "out.dir" / "none.html";
  ASSERT_TRUE(SaveResultToFile(empty.get(), none.string(), "table=t"));
  EXPECT_EQ(
      fdtest::ReadFile(none),
      "<HTML DIR=LTR>\r\n<HEAD>\r\n<META HTTP-EQUIV='Content-Type' CONTENT='text/html; charset=UTF-8'>\r\n"
      "<TITLE>t</TITLE>\r\n</HEAD>\r\n<BODY>\r\n<TABLE DIR=LTR BORDER=1 CELLSPACING=0 >\r\n<CAPTION>t</CAPTION>\r\n"
      "<TR>\r\n<TD DIR=LTR ALIGN=CENTER STYLE='BACKGROUND=SILVER'>flag</TD>\r\n"
      "<TD DIR=LTR ALIGN=CENTER STYLE='BACKGROUND=SILVER'>big</TD>\r\n</TR>\r\n</TABLE>\r\n</BODY>\r\n</HTML>\r\n");
}

TEST_F(SaveToFile, FixedWidthTextReadsBackWithItsSchemaSection) {
  auto rs = SampleResult();
  const fs::path file = dir / "out.dir" / "fixed.txt";
  ASSERT_TRUE(SaveResultToFile(rs.get(), file.string(), "fmt=FIXED"));
  ExpectGolden(file, "fixed.txt");
  ExpectGolden(dir / "out.dir" / "schema.ini", "fixed.schema.ini");
  appdb::Result back = ReadText("fixed.txt");
  ASSERT_EQ(back.columns.size(), 5u);
  EXPECT_EQ(Rows(back.rows), (std::vector<std::string>{
                                 "1|'Tom \"T\" & Co'|'" + kLongNote + "'|2.5|'2026-12-31 10:20:30'",
                                 "2|NULL|'<b>bold</b> it's'|NULL|'1999-01-02 00:00:00'",
                             }));
}

TEST_F(SaveToFile, DelimitedTextReadsBackWithItsSchemaSection) {
  auto rs = SampleResult();
  const fs::path file = dir / "out.dir" / "plain.txt";
  ASSERT_TRUE(SaveResultToFile(rs.get(), file.string(), ""));
  ExpectGolden(file, "delimited.txt");
  ExpectGolden(dir / "out.dir" / "schema.ini", "delimited.schema.ini");
  // A Null is written as one blank and reads back as that blank.
  appdb::Result back = ReadText("plain.txt");
  EXPECT_EQ(Rows(back.rows), (std::vector<std::string>{
                                 "1|'Tom \"T\" & Co'|'" + kLongNote + "'|2.5|'2026-12-31 10:20:30'",
                                 "2|' '|'<b>bold</b> it's'|' '|'1999-01-02 00:00:00'",
                             }));
}

TEST_F(SaveToFile, DelimitedValuesWithDelimitersQuotesAndLineBreaksComeBackWhole) {
  auto rs = ado::Recordset::Create();
  rs->Fields().Append("id", ado::adInteger);
  rs->Fields().Append("text", ado::adVarWChar, 100);
  rs->Open();
  const std::vector<std::string> values = {"a,b", "say \"hi\"", "two\r\nlines", "lf\nonly", ",", "\"", "plain"};
  for (size_t i = 0; i < values.size(); ++i) {
    rs->AddNew();
    rs->Fields().Item(0).SetValue(static_cast<int32_t>(i));
    rs->Fields().Item(1).SetValue(values[i]);
    rs->Update();
  }
  const fs::path file = dir / "out.dir" / "tricky.txt";
  ASSERT_TRUE(SaveResultToFile(rs.get(), file.string(), "format=delimited"));
  appdb::Result back = ReadText("tricky.txt");
  ASSERT_EQ(back.rows.size(), values.size());
  for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(std::get<std::string>(back.rows[i][1]), values[i]) << i;
}

TEST_F(SaveToFile, OwnDelimitersFromEitherKeyAndNoSchemaSection) {
  struct Case {
    const char* supplement;
    const char* expected;
  };
  const Case cases[] = {
      {"FieldDelimit=;, RecordDelimit=|x", "id;name\r\n1;a|2; |\r\n"},
      {"fldStop=;, recstop=|", "id;name\r\n1;a|2; |\r\n"},
      {"FieldDelimit=;x RecordDelimit=VBCRLF", "id;name\r\n1;a\r\n2; \r\n\r\n"},
      {"RecordDelimit=vbcrlf", "id,name\r\n1,a\r\n2, \r\n\r\n"},
  };
  for (const Case& c : cases) {
    auto rs = ado::Recordset::Create();
    rs->Fields().Append("id", ado::adInteger);
    rs->Fields().Append("name", ado::adVarWChar, 10);
    rs->Open();
    rs->AddNew();
    rs->Fields().Item(0).SetValue(int32_t{1});
    rs->Fields().Item(1).SetValue("a");
    rs->Update();
    rs->AddNew();
    rs->Fields().Item(0).SetValue(int32_t{2});
    rs->Update();
    const fs::path file = dir / "out.dir" / "own.txt";
    fs::remove(dir / "out.dir" / "schema.ini");
    ASSERT_TRUE(SaveResultToFile(rs.get(), file.string(), c.supplement)) << c.supplement;
    std::string expected = c.expected;
    EXPECT_EQ(fdtest::ReadFile(file), expected) << c.supplement;
    EXPECT_EQ(fs::exists(dir / "out.dir" / "schema.ini"), expected.find(';') == std::string::npos) << c.supplement;
  }
}

// A value is quoted when it holds the delimiters in use, a quote or a line
// break, and only then.
TEST_F(SaveToFile, OwnDelimitersQuoteTheValuesThatHoldThem) {
  struct Case {
    const char* value;
    const char* written;
  };
  const Case cases[] = {{"a,b", "a,b"},           {"a;b", "\"a;b\""},
                        {"a|b", "\"a|b\""},       {"say \"hi\"", "\"say \"\"hi\"\"\""},
                        {"cr\rin", "\"cr\rin\""}, {"", ""}};
  auto rs = ado::Recordset::Create();
  rs->Fields().Append("v", ado::adVarWChar, 20);
  rs->Open();
  std::string expected = "v\r\n";  // the header, a line of its own
  for (const Case& c : cases) {
    rs->AddNew();
    rs->Fields().Item(0).SetValue(c.value);
    rs->Update();
    expected += std::string(c.written) + "|";
  }
  const fs::path file = dir / "out.dir" / "quoted.txt";
  ASSERT_TRUE(SaveResultToFile(rs.get(), file.string(), "FieldDelimit=; RecordDelimit=|"));
  EXPECT_EQ(fdtest::ReadFile(file), expected + "\r\n");
}

TEST_F(SaveToFile, SpreadsheetIsWrittenAsXlsxAndReadsBack) {
  auto rs = SampleResult();
  const fs::path named = dir / "out.dir" / "book.xls";
  const fs::path written = dir / "out.dir" / "book.xlsx";
  ASSERT_TRUE(SaveResultToFile(rs.get(), named.string(), "sheet=Data$"));
  EXPECT_FALSE(fs::exists(named));
  ASSERT_TRUE(fs::exists(written));
  ASSERT_EQ(notes->messages().size(), 1u);
  EXPECT_NE(notes->messages()[0].text.find(written.string()), std::string::npos) << notes->messages()[0].text;

  auto book = filekinds::OpenFileDatabase("Excel 8.0", written.string());
  EXPECT_EQ(book->tables(), (std::vector<std::string>{"Data$"}));
  auto sheet = book->open("Data");
  ASSERT_EQ(sheet->columns().size(), 5u);
  EXPECT_EQ(sheet->columns()[1].name, "name");
  std::vector<std::vector<filekinds::Value>> rows;
  std::vector<filekinds::Value> row;
  while (sheet->next(row)) rows.push_back(row);
  EXPECT_EQ(Rows(rows), (std::vector<std::string>{
                            "1|'Tom \"T\" & Co'|'" + kLongNote + "'|2.5|'2026-12-31 10:20:30'",
                            "2|NULL|'<b>bold</b> it's'|NULL|'1999-01-02 00:00:00'",
                        }));

  // A second save into the same workbook cannot add its sheet: a clear error, the file kept.
  const std::string before = fdtest::ReadFile(written);
  std::string description;
  try {
    SaveResultToFile(rs.get(), written.string(), "WorkSheet=More");
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    description = e.description();
  }
  EXPECT_NE(description.find("existing workbook"), std::string::npos) << description;
  EXPECT_EQ(fdtest::ReadFile(written), before);

  // Without a sheet option the sheet is "TableNoName".
  rs = SampleResult();
  ASSERT_TRUE(SaveResultToFile(rs.get(), (dir / "out.dir" / "plain.xlsx").string(), ""));
  EXPECT_EQ(filekinds::OpenFileDatabase("Excel 8.0", (dir / "out.dir" / "plain.xlsx").string())->tables(),
            (std::vector<std::string>{"TableNoName$"}));
}

TEST_F(SaveToFile, AnEmptyResultGivesAnEmptyFixedFileAndAHeaderOnlyDelimitedOne) {
  auto empty = [] {
    auto rs = ado::Recordset::Create();
    rs->Fields().Append("id", ado::adInteger);
    rs->Fields().Append("name", ado::adVarWChar, 10);
    rs->Open();
    return rs;
  };
  auto rs = empty();
  ASSERT_TRUE(SaveResultToFile(rs.get(), (dir / "out.dir" / "efixed.txt").string(), "format=fixed"));
  EXPECT_EQ(fdtest::ReadFile(dir / "out.dir" / "efixed.txt"), "");
  rs = empty();
  ASSERT_TRUE(SaveResultToFile(rs.get(), (dir / "out.dir" / "edelim.txt").string(), ""));
  EXPECT_EQ(fdtest::ReadFile(dir / "out.dir" / "edelim.txt"), "id,name\r\n\r\n");
  appdb::Result back = ReadText("edelim.txt");
  EXPECT_EQ(back.columns.size(), 2u);
  EXPECT_TRUE(back.rows.empty());
}

TEST_F(SaveToFile, UnknownExtensionsAreRefusedWithAMessage) {
  auto rs = SampleResult();
  const struct {
    std::string name, message;
  } cases[] = {
      {(dir / "out.dir" / "result.xsl").string(), "xsl file not supported yet"},
      {(dir / "out.dir" / "result.csv").string(), "csv file not supported yet"},
  };
  for (const auto& c : cases) {
    notes->clear();
    EXPECT_FALSE(SaveResultToFile(rs.get(), c.name, ""));
    ASSERT_EQ(notes->messages().size(), 1u);
    EXPECT_EQ(notes->messages()[0].text, c.message);
    EXPECT_FALSE(fs::exists(c.name));
  }
  EXPECT_FALSE(SaveResultToFile(nullptr, (dir / "out.dir" / "none.xml").string(), ""));
}

}  // namespace
}  // namespace fdk
