// Report definitions: the file format, the definition of a recordset, and
// the shared library the engine loads.

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "ado/recordset.h"
#include "ado/types.h"
#include "fdtest/fixtures.h"
#include "report/report_definition.h"

namespace report {
namespace {

namespace fs = std::filesystem;

// One row over four fields, whose positions 0 to 3 the tests rely on. "x" and "amount" get no
// value, and "x" is defined wider than a report column may be.
std::shared_ptr<ado::Recordset> Sample() {
  auto rs = ado::Recordset::Create();
  rs->Fields().Append("id", ado::adInteger, 4);
  rs->Fields().Append("customer name", ado::adVarChar, 30);
  rs->Fields().Append("x", ado::adVarChar, 500);
  rs->Fields().Append("amount", ado::adDouble, 8);
  rs->Open();
  rs->AddNew();
  rs->Fields(vb::Variant("id")).SetValue(vb::Variant(int32_t{1}));
  rs->Fields(vb::Variant("customer name")).SetValue(vb::Variant("<b>x</b>"));
  rs->Update();
  return rs;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Compares whole definitions after a round trip. The samples put the separator, the backslash and
// a line feed inside texts, and include an empty title, an empty caption and a definition without
// columns.
TEST(ReportFormat, WrittenDefinitionsReadBack) {
  const ReportDefinition definitions[] = {
      {"", {}},
      {"Sales 2026", {{"id", "Id", 6, true}, {"name", "Name", 20, false}}},
      {"a|b\\c", {{"odd|field", "two\nlines", 4, false}, {"back\\slash", "", 60, true}}},
  };
  for (const ReportDefinition& d : definitions) {
    const std::string text = WriteDefinition(d);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(text.rfind("FerrydeskReport 1\n", 0), 0u);
    std::string error;
    std::optional<ReportDefinition> back = ReadDefinition(text, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, d) << text;
  }
}

// Covers what an editor or a person may bring in: a byte order mark, CRLF line ends, a comment, a
// blank line, a lower-case key, blanks around values and an upper-case alignment.
TEST(ReportFormat, HandEditedFiles) {
  std::optional<ReportDefinition> d = ReadDefinition(
      "\xEF\xBB\xBF"
      "FerrydeskReport 1\r\n# a comment\r\n\r\ntitle=Mine\r\nColumn= id |Number| 200 |RIGHT\r\nColumn=n|N|1|left\r\n");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->title, "Mine");
  ASSERT_EQ(d->columns.size(), 2u);
  // The width 200 is brought down to the limit, not refused; the 1 in the second column is raised
  // the same way.
  EXPECT_EQ(d->columns[0], (ReportColumn{"id", "Number", kMaxWidth, true}));
  EXPECT_EQ(d->columns[1].width, kMinWidth);
}

TEST(ReportFormat, TextsThatAreNoDefinition) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "line 0"},
      {"Hello\n", "line 1"},
      {"FerrydeskReport 2\n", "line 1"},
      {"FerrydeskReport 1\nColumn=a|b|x|left\n", "line 2"},
      {"FerrydeskReport 1\nColumn=a|b|5|middle\n", "line 2"},
      {"FerrydeskReport 1\nTitle=t\nColumn=a|b|5\n", "line 3"},
      {"FerrydeskReport 1\nColumn=|b|5|left\n", "line 2"},
      {"FerrydeskReport 1\nFoo=1\n", "line 2"},
      {"FerrydeskReport 1\njust words\n", "line 2"},
      {"FerrydeskReport 1\nColumn=a|b|99999999999|left\n", "line 2"},
  };
  for (const auto& [text, where] : cases) {
    std::string error;
    EXPECT_FALSE(ReadDefinition(text, &error)) << text;
    EXPECT_EQ(error.rfind(where, 0), 0u) << text << " -> " << error;
  }
}

TEST(ReportFormat, DefinitionOfARecordset) {
  auto rs = Sample();
  ReportDefinition d = DefinitionFromRecordset(*rs, "sales");
  EXPECT_EQ(d.title, "sales");
  ASSERT_EQ(d.columns.size(), 4u);
  // The name has 2 characters and the defined size is 4, so the result rests on the lower limit.
  EXPECT_EQ(d.columns[0], (ReportColumn{"id", "id", kMinWidth, true}));
  EXPECT_EQ(d.columns[1], (ReportColumn{"customer name", "customer name", 30, false}));
  EXPECT_EQ(d.columns[2].width, kMaxWidth);
  EXPECT_TRUE(d.columns[3].right);

  std::vector<std::string> missing;
  // Differs from the recordset in order and letter case and names one field it lacks, so positions
  // cannot match by accident: AMOUNT is field 3, gone is -1, id is 0.
  ReportDefinition other{"t", {{"AMOUNT", "A", 8, true}, {"gone", "G", 8, false}, {"id", "I", 4, true}}};
  EXPECT_EQ(LayoutColumns(other, *rs, missing), (std::vector<int32_t>{3, -1, 0}));
  EXPECT_EQ(missing, std::vector<std::string>{"gone"});
  rs->MoveFirst();
  // Markup in a value comes through as plain text; CellText does no escaping of its own.
  EXPECT_EQ(CellText(*rs, 1), "<b>x</b>");
  // "amount" was never set in the row, so its cell is an empty text, not an error.
  EXPECT_EQ(CellText(*rs, 3), "");
  EXPECT_EQ(TitleForFile("/a/b/sales.rpt"), "sales");
}

// Replaces an existing file, then checks the ways writing and reading fail and that the reasons
// name the file.
TEST(ReportFiles, WrittenWholeOrNotAtAll) {
  fdtest::ScratchDir dir;
  const fs::path file = dir.path() / "r.rpt";
  std::ofstream(file) << "old";
  ASSERT_TRUE(WriteDefinitionFile(file.string(), {"new", {}}));
  EXPECT_EQ(ReadAll(file), WriteDefinition({"new", {}}));
  // A single entry in the folder shows that the temporary file was renamed, not left beside the
  // report.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

  std::string error;
  // The folder "no" does not exist, so the temporary file cannot be created there.
  EXPECT_FALSE(WriteDefinitionFile((dir.path() / "no" / "such.rpt").string(), {"x", {}}, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(ReadDefinitionFile((dir.path() / "missing.rpt").string(), &error));
  EXPECT_NE(error.find("missing.rpt"), std::string::npos);
  std::ofstream(dir.path() / "plain.rpt") << "hello";
  EXPECT_FALSE(ReadDefinitionFile((dir.path() / "plain.rpt").string(), &error));
  EXPECT_NE(error.find("plain.rpt is no report file"), std::string::npos) << error;
}

using Entry = int32_t (*)(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t);

// Loads the library at run time and calls it through plain integers, as its signature demands.
// RTLD_NOW resolves functions at load, so an unresolved one fails at dlopen and not in a later
// call.
TEST(ReportLibrary, ExportsOnlyItsEntryAndWritesTheReport) {
  void* library = dlopen(REPORT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  auto entry = reinterpret_cast<Entry>(dlsym(library, "CreateReportOnRuntimeDS"));
  ASSERT_NE(entry, nullptr);
  // The mangled name of report::WriteDefinition; the next one is a constructor of ado::Recordset.
  // Neither may be visible, so a lookup of internal C++ names must find nothing.
  EXPECT_EQ(dlsym(library, "_ZN6report15WriteDefinitionERKNS_16ReportDefinitionE"), nullptr);
  EXPECT_EQ(dlsym(library, "_ZN3ado9RecordsetC1Ev"), nullptr);

  fdtest::ScratchDir dir;
  const std::string file = (dir.path() / "sales.rpt").string();
  const std::string ttx = (dir.path() / "sales.ttx").string();
  std::shared_ptr<ado::Recordset> rs = Sample();
  // Passes the address of the shared_ptr itself, not of the recordset, because the entry casts it
  // back to a shared_ptr pointer.
  auto call = [&](const void* recordset, const char* path) {
    return entry(reinterpret_cast<intptr_t>(recordset), reinterpret_cast<intptr_t>(path),
                 reinterpret_cast<intptr_t>(ttx.c_str()), 1, 1);
  };
  EXPECT_EQ(call(&rs, file.c_str()), 1);
  std::optional<ReportDefinition> written = ReadDefinitionFile(file);
  ASSERT_TRUE(written);
  // The title is "sales" because the entry derives it from the file name.
  EXPECT_EQ(*written, DefinitionFromRecordset(*rs, "sales"));
  // The third argument is ignored, so no file may appear at that path.
  EXPECT_FALSE(fs::exists(ttx));

  // A valid address holding an empty pointer is a separate case from a null address; both must
  // answer 0.
  std::shared_ptr<ado::Recordset> none;
  EXPECT_EQ(call(&none, file.c_str()), 0);
  EXPECT_EQ(call(nullptr, file.c_str()), 0);
  EXPECT_EQ(call(&rs, nullptr), 0);
  EXPECT_EQ(call(&rs, (dir.path() / "no" / "x.rpt").c_str()), 0);
  // A folder in the target's place lets the temporary file be written but makes the rename fail,
  // which covers the last failure path. The folder must still be there afterwards.
  fs::create_directory(dir.path() / "folder.rpt");
  EXPECT_EQ(call(&rs, (dir.path() / "folder.rpt").c_str()), 0);
  EXPECT_TRUE(fs::is_directory(dir.path() / "folder.rpt"));
  dlclose(library);
}

}  // namespace
}  // namespace report
