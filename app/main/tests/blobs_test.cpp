// Binary column values on SQLite files: the two statements, a file into a
// column and back byte for byte, the checks before the library is called,
// and the binary-aware statement run.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QPlainTextEdit>

#include "appdb/database.h"
#include "ferrydesk/foundation/data_grid.h"
#include "main_window_fixture.h"
#include "vb/variant.h"

namespace ferrydesk {
namespace {

namespace fs = std::filesystem;

// Moves binary values between files on disk and one column of a SQLite table through the main
// window, and compares the bytes at both ends. SetUp builds the same two-row table for each test,
// and Answers fixes its alias, table and column, so tests vary just the condition and the file
// name. Messages pile up in desktop->Prompts() during a test, so later checks count on the earlier
// ones still being there.
class MainBlobs : public testing::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    // A fatal failure in SetUp makes the test framework skip the test body, so no test runs on a
    // window that did not start.
    ASSERT_TRUE(Start());
    // The blanks in both names force quoting. Row 2 holds known bytes, so a write meant for row 1
    // that ignores its condition shows up there.
    AddLiteAlias({"create table \"odd pics\" (id integer primary key, \"the pic\" blob)",
                  "insert into \"odd pics\" values (1, NULL), (2, x'0a0b')"},
                 "pics");
  }
  std::string WriteBytes(const std::string& name, const std::vector<char>& bytes) {
    const std::string path = folder() + name;
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  // A file that can't be opened reads as an empty vector, just like an empty file, so callers
  // compare with bytes they expect to find.
  static std::vector<char> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  FormMain::BlobAnswers Answers(const std::string& condition, const std::string& fileName) {
    return {"pics", "odd pics", "the pic", condition, fileName};
  }
};

TEST_F(MainBlobs, Statements) {
  struct Case {
    const char* condition;
    const char* select;
    const char* update;
  };
  // A blank condition adds no WHERE. Any other is appended untrimmed after " WHERE ", so " id = 1
  // " gives two blanks before id.
  const Case cases[] = {
      {"", "SELECT [the pic] FROM [pics].[odd pics]", "UPDATE [pics].[odd pics] SET [the pic]=? "},
      {"   ", "SELECT [the pic] FROM [pics].[odd pics]", "UPDATE [pics].[odd pics] SET [the pic]=? "},
      {" id = 1 ", "SELECT [the pic] FROM [pics].[odd pics] WHERE  id = 1 ",
       "UPDATE [pics].[odd pics] SET [the pic]=?  WHERE  id = 1 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("[") + c.condition + "]");
    EXPECT_EQ(FormMain::BlobSelectStatement(TheProgram().Man(), Answers(c.condition, "f")), c.select);
    EXPECT_EQ(FormMain::BlobUpdateStatement(TheProgram().Man(), Answers(c.condition, "f")), c.update);
  }
}

TEST_F(MainBlobs, FileToTableAndBack) {
  std::vector<char> bytes(1500);
  // The pattern steps through all 256 byte values before repeating: index 1 gives 10, a line feed,
  // and index 219 gives 0.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7 + 3) % 256);
  const std::string in = WriteBytes("in.bin", bytes);
  main().LoadBlobWithAnswers(Answers("id = 1", "  " + in + " "));
  const std::string out = folder() + "out.bin";
  main().SaveBlobWithAnswers(Answers("id = 1", out));
  EXPECT_EQ(desktop->Prompts(), std::vector<std::string>{});
  EXPECT_EQ(ReadBytes(out), bytes);
  // The other row kept its value.
  main().SaveBlobWithAnswers(Answers("id = 2", folder() + "two.bin"));
  EXPECT_EQ(ReadBytes(folder() + "two.bin"), (std::vector<char>{0x0a, 0x0b}));
}

TEST_F(MainBlobs, RefusedBeforeTheLibrary) {
  // Without a file name nothing reaches the library, not even the alias.
  main().LoadBlobWithAnswers({"no such alias", "t", "c", "", "   "});
  main().SaveBlobWithAnswers({"no such alias", "t", "c", "", ""});
  EXPECT_EQ(desktop->Prompts(), (std::vector<std::string>{"No filename", "No filename"}));

  const std::string empty = WriteBytes("empty.bin", {});
  main().LoadBlobWithAnswers(Answers("id = 2", empty));
  // Two messages came before this one; the fatal check keeps index 2 in range.
  ASSERT_EQ(desktop->Prompts().size(), 3u);
  EXPECT_EQ(desktop->Prompts()[2], empty + " is empty.");
  main().SaveBlobWithAnswers(Answers("id = 2", folder() + "two.bin"));
  EXPECT_EQ(ReadBytes(folder() + "two.bin"), (std::vector<char>{0x0a, 0x0b}));
}

TEST_F(MainBlobs, ExecuteBlobQuery) {
  main().txtQuery->setPlainText("SELECT * FROM [pics].[odd pics] ORDER BY id");
  MenuItem("mnuExecBlob")->trigger();
  EXPECT_EQ(desktop->Prompts(), std::vector<std::string>{});
  EXPECT_EQ(Panel("ResCount"), "Result Count: 1");
  EXPECT_EQ(Panel("RowCount"), "Record Count: 2");
  EXPECT_TRUE(Tool("picture")->isEnabled());
  EXPECT_FALSE(Tool("next_res")->isEnabled());
  RecordsetModel* model = main().DataGridQuery->Model();
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->data(model->index(0, 1)).toString().toStdString(), "");
  // A NULL shows as empty text, a stored value as this fixed text instead of its bytes.
  EXPECT_EQ(model->data(model->index(1, 1)).toString().toStdString(), "Data is LongVarBinary");
}

}  // namespace
}  // namespace ferrydesk
