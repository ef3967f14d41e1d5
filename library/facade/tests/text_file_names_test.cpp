// Column names of a saved text file come back as they were saved, through
// its schema.ini section and the text driver; names the section cannot
// carry are refused, never written half.

#include <gtest/gtest.h>

#include <filesystem>

#include "ado/recordset.h"
#include "ado/types.h"
#include "appdb/database.h"
#include "fdk/facade/result_files.h"
#include "fdk/foundation/errors.h"
#include "fdtest/fixtures.h"

namespace fdk {
namespace {

std::shared_ptr<ado::Recordset> OneRow(const std::vector<std::string>& names) {
  auto rs = ado::Recordset::Create();
  for (const std::string& name : names) rs->Fields().Append(name, ado::adInteger);
  rs->Open();
  rs->AddNew();
  int32_t value = 0;
  for (const std::string& name : names) rs->Fields(vb::Variant(name)).SetValue(vb::Variant(++value));
  rs->Update();
  rs->MoveFirst();
  return rs;
}

TEST(TextFileNames, NamesWithBlanksReadBackWhole) {
  const std::vector<std::string> names = {"unit price", "qty", "a\tb"};
  for (const char* supplement : {"", "format=fixed"}) {
    SCOPED_TRACE(supplement);
    fdtest::ScratchDir dir;
    auto rs = OneRow(names);
    ASSERT_TRUE(SaveResultToFile(rs.get(), (dir / "out.txt").string(), supplement));
    auto files = appdb::Database::OpenFiles("Text", dir.path().string());
    appdb::Result r = files->Execute("SELECT * FROM [out#txt]");
    std::vector<std::string> back;
    for (const auto& column : r.columns) back.push_back(column.name);
    EXPECT_EQ(back, names);
    ASSERT_EQ(r.rows.size(), 1u);
  }
}

TEST(TextFileNames, ANameThatWouldStartLinesOfItsOwnIsRefused) {
  fdtest::ScratchDir dir;
  fdtest::WriteFile(dir / "schema.ini", "[other.txt]\r\nFormat = TabDelimited\r\n");
  for (const std::string& name : {std::string("a\r\n[other.txt]\r\nFormat = CSVDelimited"), std::string("say \"x\"")}) {
    auto rs = OneRow({name});
    for (const char* supplement : {"", "format=fixed"})
      EXPECT_THROW(SaveResultToFile(rs.get(), (dir / "out.txt").string(), supplement), Error) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "out.txt"));
  EXPECT_EQ(fdtest::ReadFile(dir / "schema.ini"), "[other.txt]\r\nFormat = TabDelimited\r\n");
}

}  // namespace
}  // namespace fdk
