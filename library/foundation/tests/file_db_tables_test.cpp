/*
 * Checks what ListFileDbTables returns for a path or a folder mask: a collection of table names,
 * or null and a message when the source cannot be listed. The fixture installs a recording
 * notifier and a scratch folder, so a test can build its files, call the function and then compare
 * both the names and the messages. Messages pile up during a test, so the checks for silence come
 * before the call that is meant to fail. The tests cover text folders, HTML pages, workbooks,
 * Access files and SQLite files under Access names. The last fixture runs with the
 * application-database provider registered.
 */
#include "fdk/foundation/file_db_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ado/connection.h"
#include "ado/provider.h"
#include "appdb/ado_provider.h"
#include "fdk/foundation/notifier.h"
#include "fdk/foundation/text_scan.h"
#include "fdtest/fixtures.h"
#include "filekinds/file_database.h"
#include "vb/text.h"

namespace {

using fdk::ListFileDbTables;
using fdk::ListFilesByMask;

// Keeps the order of the collection, so a comparison with a vector also checks the order of the
// names. The pointer is dereferenced at once, so a result that may be null has to be asserted
// first.
std::vector<std::string> Names(const std::shared_ptr<vb::Collection>& list) {
  std::vector<std::string> names;
  for (const auto& entry : *list) names.push_back(vb::CStr(entry.value));
  return names;
}

// Returns the texts recorded so far, oldest first, and clears nothing: a second call gives the
// earlier messages again.
std::vector<std::string> Messages(const fdk::RecordingNotifier& notifier) {
  std::vector<std::string> texts;
  for (const auto& m : notifier.messages()) texts.push_back(m.text);
  return texts;
}

class FileDbTables : public ::testing::Test {
 protected:
  // Declared before scoped_, which takes it in its initializer; members are built in the order of
  // their declaration, so swapping the two would pass an unset pointer.
  std::shared_ptr<fdk::RecordingNotifier> notifier_ = std::make_shared<fdk::RecordingNotifier>();
  fdk::ScopedNotifier scoped_{notifier_};
  fdtest::ScratchDir dir_;
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
};

TEST_F(FileDbTables, TextFolderByMask) {
  // The names cover one rule apiece: "b.2020.txt" is cut at its first "." to "b", "schema.txt" is
  // left out, "Upper.TXT" matches in spite of its case, and the last two do not fit the mask.
  for (const char* name : {"a.txt", "b.2020.txt", "schema.txt", "Upper.TXT", "c.csv", "notes.txt.bak"}) {
    fdtest::WriteFile(dir_ / name, "x\n1\n");
  }
  // A folder whose name fits the mask must not be taken for a table.
  std::filesystem::create_directory(dir_ / "folder.txt");
  auto list = ListFileDbTables(dir_.path().string() + "/*.txt");
  ASSERT_TRUE(list);
  // "Upper" comes before "a" because capitals sort before small letters here; a sort that ignores
  // case would put it last.
  EXPECT_EQ(Names(list), (std::vector<std::string>{"Upper", "a", "b"}));
  // Stored texts may separate the mask with a backslash.
  list = ListFileDbTables(dir_.path().string() + "\\*.txt");
  ASSERT_TRUE(list);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"Upper", "a", "b"}));
  // Files that differ only after their first "." give the name twice.
  fdtest::WriteFile(dir_ / "a.old.txt", "x\n");
  // Both "a.old.txt" and "a.txt" come down to "a", and ListFilesByMask keeps the two entries, so
  // its caller cannot rely on unique names.
  EXPECT_EQ(Names(ListFilesByMask(dir_.path().string() + "/*.txt")),
            (std::vector<std::string>{"Upper", "a", "a", "b"}));
  EXPECT_TRUE(notifier_->messages().empty());
}

TEST_F(FileDbTables, MaskWithoutMatchesAndMissingFolder) {
  // An existing folder without a match is no failure: the list is there with a count of 0, and
  // nothing is reported. Callers can thus tell it from a missing folder, which gives null.
  auto list = ListFileDbTables(dir_.path().string() + "/*.dbf");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->Count(), 0);
  EXPECT_TRUE(notifier_->messages().empty());

  const std::string missing = Path("nowhere") + "/*.dbf";
  EXPECT_FALSE(ListFileDbTables(missing));
  // The message carries the mask exactly as it was passed, not just the folder.
  EXPECT_EQ(Messages(*notifier_), (std::vector<std::string>{"cannot get table names for " + missing}));
}

TEST_F(FileDbTables, UnknownKindHasNoTableList) {
  const std::string db = Path("data.bin");
  // The file is really there, so the failure is about its kind and not about a missing file.
  fdtest::WriteFile(db, "not a database");
  EXPECT_FALSE(ListFileDbTables(db));
  EXPECT_EQ(Messages(*notifier_), (std::vector<std::string>{"Cannot get table list from database " + db}));
}

TEST_F(FileDbTables, HtmlPages) {
  const std::string page = Path("stock.html");
  // The second caption has a blank on both sides, and the expected "Stock" shows that names are
  // trimmed. The names follow the order of the tables in the page.
  fdtest::WriteFile(page,
                    "<html><body><table><caption>Prices</caption><tr><td>a</td></tr></table>"
                    "<p>text</p><table><caption> Stock </caption><tr><td>b</td></tr></table></body></html>");
  auto list = ListFileDbTables(page);
  ASSERT_TRUE(list);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"Prices", "Stock"}));
  // The catalogs may pass the page followed by a mask.
  list = ListFileDbTables(page + "/*.htm");
  ASSERT_TRUE(list);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"Prices", "Stock"}));

  const std::string empty = Path("empty.htm");
  fdtest::WriteFile(empty, "<html><body><p>no tables</p></body></html>");
  list = ListFileDbTables(empty);
  ASSERT_TRUE(list);
  // A page without a table still gives one entry and no message, so a count above 0 does not prove
  // that the page holds a table.
  EXPECT_EQ(Names(list), (std::vector<std::string>{""}));
  EXPECT_TRUE(notifier_->messages().empty());

  EXPECT_FALSE(ListFileDbTables(Path("missing.htm")));
  ASSERT_EQ(notifier_->messages().size(), 1u);
  // Just the file name is looked for, which leaves the wording of this message open.
  EXPECT_NE(notifier_->messages()[0].text.find("missing.htm"), std::string::npos);
}

TEST_F(FileDbTables, Workbooks) {
  // An .xls with two sheets, written the way the workbook tests write theirs.
  const std::string xls = Path("book.xls");
  const std::string script =
      "use strict; use Spreadsheet::WriteExcel;\n"
      "my $b = Spreadsheet::WriteExcel->new('" +
      xls +
      "');\n"
      "$b->add_worksheet('Sheet1')->write(0, 0, 'a');\n"
      "$b->add_worksheet('Sheet2')->write(0, 0, 'b');\n"
      "$b->close();\n";
  fdtest::WriteFile(dir_ / "make.pl", script);
  // Perl and its Spreadsheet::WriteExcel module must be installed: if the script fails, the test
  // stops here as failed.
  ASSERT_EQ(std::system(("perl '" + (dir_ / "make.pl").string() + "'").c_str()), 0);
  auto list = ListFileDbTables(xls);
  ASSERT_TRUE(list);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"Sheet1", "Sheet2"}));

  const std::string xlsx = Path("Result.XLSX");
  {
    // The inner block ends the life of the writer and the database before the file is renamed. The
    // new name has a capital extension, so the listing below also shows that the case of ".XLSX"
    // does not matter.
    auto db = filekinds::OpenFileDatabase("Excel 8.0", Path("result.xlsx"));
    auto writer = db->create("Totals", {{"Id", "INTEGER", 3, 0, true}});
    writer->append({int64_t{1}});
    writer->finish();
  }
  std::filesystem::rename(Path("result.xlsx"), xlsx);
  list = ListFileDbTables(xlsx);
  ASSERT_TRUE(list);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"Totals"}));
  EXPECT_TRUE(notifier_->messages().empty());

  EXPECT_FALSE(ListFileDbTables(Path("missing.xls")));
  EXPECT_EQ(Messages(*notifier_), (std::vector<std::string>{"Cannot open database " + Path("missing.xls")}));
}

TEST_F(FileDbTables, AccessFiles) {
  FD_REQUIRE_SHARED_FIXTURE(mdb, "access/testV1997.mdb");
  // The extension decides whatever its letter case.
  const std::string copy = Path("Shop.MDB");
  std::filesystem::copy_file(mdb, copy);
  auto list = ListFileDbTables(copy);
  ASSERT_TRUE(list) << (notifier_->messages().empty() ? "" : notifier_->messages()[0].text);
  const std::vector<std::string> names = Names(list);
  // Looks just for these four names, so further tables in the file or another order do not fail
  // the test.
  for (const char* table : {"Table1", "Table2", "Table3", "Table4"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), table), names.end()) << table;
  }
  EXPECT_TRUE(notifier_->messages().empty());

  // A SQLite file standing for an Access file.
  {
    // The database is built under a neutral name and closed before it is renamed to ".mdb", so
    // that no open connection holds the file when it is listed.
    auto c = ado::Connection::Create();
    c->Open("Driver=SQLite3;Database=" + Path("orders.tmp"));
    c->Execute("CREATE TABLE Orders (id INTEGER)");
    c->Execute("CREATE VIEW Big AS SELECT * FROM Orders WHERE id > 10");
    // Names cleaned as sheet and text-file names are: the text before "$"
    // or ".txt", "schema" left out, each name once whatever its case.
    for (const char* name : {"Orders$Range", "ORDERS.TXT", "feed.txt", "schema.txt"}) {
      c->Execute(std::string("CREATE TABLE \"") + name + "\" (id INTEGER)");
    }
    c->Close();
  }
  std::filesystem::rename(Path("orders.tmp"), Path("orders.mdb"));
  list = ListFileDbTables(Path("orders.mdb"));
  ASSERT_TRUE(list) << (notifier_->messages().empty() ? "" : notifier_->messages()[0].text);
  std::vector<std::string> sqliteNames = Names(list);
  // Sorting without regard to case fixes the positions checked below, whatever order the listing
  // has and whichever spelling of "orders" was kept.
  std::sort(sqliteNames.begin(), sqliteNames.end(),
            [](const std::string& a, const std::string& b) { return vb::Lower(a) < vb::Lower(b); });
  // Six tables and views come down to three names: Orders, "Orders$Range" and "ORDERS.TXT" merge
  // into one, "feed.txt" becomes "feed", "schema.txt" drops out, and the view Big counts as a
  // table.
  ASSERT_EQ(sqliteNames.size(), 3u) << ::testing::PrintToString(sqliteNames);
  EXPECT_EQ(sqliteNames[0], "Big");
  EXPECT_EQ(sqliteNames[1], "feed");
  // Which of the merged spellings survives is left open.
  EXPECT_TRUE(vb::SameName(sqliteNames[2], "orders"));
  EXPECT_TRUE(notifier_->messages().empty());

  // The other names a SQLite file in place of an Access file may have.
  for (const char* name : {"orders.db", "orders.sqlite", "orders.SQLITE3"}) {
    std::filesystem::copy_file(Path("orders.mdb"), Path(name));
    list = ListFileDbTables(Path(name));
    ASSERT_TRUE(list) << name;
    EXPECT_EQ(list->Count(), 3) << name;
  }
  EXPECT_TRUE(notifier_->messages().empty());

  EXPECT_FALSE(ListFileDbTables(Path("missing.mdb")));
  EXPECT_EQ(Messages(*notifier_), (std::vector<std::string>{"Cannot open database " + Path("missing.mdb")}));
}

// With the application-database provider registered, SQLite files that
// stand for Access files are listed through its tables rowset; workbooks
// still through the file kinds.
class FileDbTablesThroughProvider : public FileDbTables {
 protected:
  // The registration is made through a free function and does not end with the test object, so it
  // is taken back here; otherwise later tests in the same process would run with the provider too.
  // TearDown also runs after a failed ASSERT.
  void TearDown() override { ado::RegisterProvider(ado::ProviderKind::AppDb, nullptr); }
};

TEST_F(FileDbTablesThroughProvider, WorkbookAndAccessFiles) {
  // A SQLite file stands where an Access file stands; the provider opens
  // only files that exist, so it is made before the provider comes in.
  const std::string sqlite = Path("shop.mdb");
  {
    auto c = ado::Connection::Create();
    c->Open("Driver=SQLite3;Database=" + Path("shop.tmp"));
    c->Execute("CREATE TABLE Orders (id INTEGER)");
    c->Execute("CREATE TABLE Items (id INTEGER)");
    c->Close();
  }
  std::filesystem::rename(Path("shop.tmp"), sqlite);
  appdb::InstallAdoProvider();

  const std::string xls = Path("book.xls");
  fdtest::WriteFile(dir_ / "make.pl",
                    "use strict; use Spreadsheet::WriteExcel;\n"
                    "my $b = Spreadsheet::WriteExcel->new('" +
                        xls +
                        "');\n"
                        "$b->add_worksheet('Sheet1')->write(0, 0, 'a');\n"
                        "$b->add_worksheet('Sheet2')->write(0, 0, 'b');\n"
                        "$b->close();\n");
  ASSERT_EQ(std::system(("perl '" + (dir_ / "make.pl").string() + "'").c_str()), 0);
  auto list = ListFileDbTables(xls);
  ASSERT_TRUE(list) << (notifier_->messages().empty() ? "" : notifier_->messages()[0].text);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"Sheet1", "Sheet2"}));

  // The same listing now has to work with the provider in place; the two tables may come in any
  // order among other names.
  list = ListFileDbTables(sqlite);
  ASSERT_TRUE(list) << (notifier_->messages().empty() ? "" : notifier_->messages()[0].text);
  std::vector<std::string> names = Names(list);
  EXPECT_NE(std::find(names.begin(), names.end(), "Orders"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "Items"), names.end());
  EXPECT_TRUE(notifier_->messages().empty());

  EXPECT_FALSE(ListFileDbTables(Path("missing.xls")));
  // The text is the same as in the Workbooks test, so registering the provider does not change how
  // a missing workbook is reported.
  EXPECT_EQ(Messages(*notifier_), (std::vector<std::string>{"Cannot open database " + Path("missing.xls")}));
}

}  // namespace
