// Long values through the library object: files into columns and back byte
// for byte, long reads into client recordsets, rows with long values moved
// between aliases.

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "ado/connection.h"
#include "ado/recordset.h"
#include "ado/types.h"
#include "appdb/database.h"
#include "fdk/facade/blob_io.h"
#include "fdk/facade/db_ferry.h"
#include "fdk/foundation/db_alias.h"
#include "fdk/foundation/errors.h"
#include "fdk/foundation/notifier.h"
#include "fdk/foundation/program_folder.h"
#include "fdtest/fixtures.h"

namespace fdk {
namespace {

namespace fs = std::filesystem;

// The standard fixes the output of mt19937, so a given size and seed yield the same bytes on each
// run and platform. Every byte value can occur, zero included, so a value handled as terminated
// text would come back short.
std::string Bytes(size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (char& b : bytes) b = static_cast<char>(generator() & 0xff);
  return bytes;
}

std::string AsText(const vb::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// One CR LF pair anywhere in the text switches the expansion off for all of it: "a\r\nb\nc" keeps
// its lone \n. Without a pair, a lone \r and a lone \n both turn into \r\n, so "a\rb\n" ends with
// two pairs.
TEST(LineBreaks, LoneBreaksBecomeCrLfUnlessThereIsAPairAlready) {
  const std::pair<std::string, std::string> cases[] = {
      {"a\nb", "a\r\nb"},   {"a\r\nb\nc", "a\r\nb\nc"}, {"a\rb\n", "a\r\nb\r\n"},
      {"\n\n", "\r\n\r\n"}, {"plain", "plain"},         {"", ""},
  };
  for (const auto& [in, out] : cases) {
    std::string text = in;
    ExpandLineBreaks(text);
    EXPECT_EQ(text, out) << in;
  }
}

class BlobStatements : public ::testing::Test {
 protected:
  void SetUp() override {
    // The environment variable and the installed files must be in place before the DbFerry is
    // made, because its creation looks for the program folder and the application database there.
    setenv("FERRYDESK_HOME", folder().c_str(), 1);
    ASSERT_TRUE(InstallFirstRunFiles(folder(), FirstRunFolder()));
    ferry = std::make_shared<DbFerry>();
    {
      // The inner block lets go of this handle before the ferry is given the same file as an
      // alias.
      auto lite = appdb::Database::Open(folder() + "pics.db", {.create = true});
      // LONGTEXT: a memo, long on SQLite, where TEXT is ordinary text.
      lite->ExecuteSqlite("create table fx_pics (id integer primary key, image blob, note longtext)");
      // The rows start with Null in both long columns. They have to exist already, since the tests
      // fill them with updates by id.
      lite->ExecuteSqlite("insert into fx_pics (id) values (1), (2), (3)");
    }
    ferry->AddDbAlias("lite", folder() + "pics.db");
  }
  // The ferry goes first, while the scratch folder and the notifier it may still use are alive.
  void TearDown() override { ferry.reset(); }
  std::string folder() const { return home.path().string() + "/"; }
  std::string file(const std::string& name) const { return (home.path() / name).string(); }

  // Into the column through a file, back out through a file and a read.
  void RoundTrip(const std::string& alias, const std::string& table, const std::string& bytes) {
    const std::string in = file("in.bin"), out = file("out.bin");
    fdtest::WriteFile(in, bytes);
    ASSERT_TRUE(ferry->FileToBlob(alias + ": update " + table + " set image = ? where id = 1", in));
    // BlobToFile can succeed and leave an existing file as it was, so only a fresh path proves
    // that this call wrote the bytes. It also keeps the output of an earlier round in a size loop
    // out of the comparison.
    fs::remove(out);
    ASSERT_TRUE(ferry->BlobToFile(alias + ": select image from " + table + " where id = 1", out));
    EXPECT_EQ(fdtest::ReadFile(out), bytes) << bytes.size() << " bytes on " << alias;
    RecordsetPtr rs = ferry->SQLReadBlob(alias + ": select id, image from " + table + " where id = 1");
    // SQLReadBlob reports a failed read through the notifier and a null recordset, so the last
    // message is shown as the reason. The empty check keeps back() off an empty list.
    ASSERT_TRUE(rs) << (notes->messages().empty() ? "" : notes->messages().back().text);
    ASSERT_FALSE(rs->Eof());
    EXPECT_EQ(rs->Fields(1).Type(), ado::adVarBinary);
    EXPECT_EQ(AsText((*rs)[1].bytes()), bytes) << "never cut at the field's defined size";
  }

  fdtest::ScratchDir home;
  std::shared_ptr<DbFerry> ferry;
  std::shared_ptr<RecordingNotifier> notes = std::make_shared<RecordingNotifier>();
  // Built from notes, so it must stay declared after it. Members are destroyed in reverse order,
  // which ends the guard before this fixture lets go of the notifier.
  ScopedNotifier guard{notes};
};

TEST_F(BlobStatements, FilesOfEverySizeGoIntoASqliteColumnAndBackByteForByte) {
  // The sizes grow, so each round replaces a shorter value in row 1, from a single byte up to
  // three million.
  for (size_t size : {size_t{1}, size_t{1500}, size_t{3000000}}) RoundTrip("lite", "fx_pics", Bytes(size, 7));
}

TEST_F(BlobStatements, AnEmptyFileRunsNoStatement) {
  // Gives the column something to lose: if the empty file were bound as a value, "keep" would be
  // gone from row 1 afterwards.
  RoundTrip("lite", "fx_pics", "keep");
  fdtest::WriteFile(file("empty.bin"), "");
  // Nothing to store counts as success, so a caller can't tell from the result that the update was
  // skipped.
  EXPECT_TRUE(ferry->FileToBlob("lite: update fx_pics set image = ? where id = 1", file("empty.bin")));
  ASSERT_TRUE(ferry->BlobToFile("lite: select image from fx_pics where id = 1", file("still.bin")));
  EXPECT_EQ(fdtest::ReadFile(file("still.bin")), "keep");
}

TEST_F(BlobStatements, BlobToFileWritesLongTextAsUtf8AndNothingForOtherTypes) {
  auto lite = appdb::Database::Open(folder() + "pics.db");
  lite->ExecuteSqlite("update fx_pics set note = 'Grüße aus Köln' where id = 2");
  // Drops the direct handle before the ferry reads the row through its own connection to the same
  // file.
  lite.reset();
  ASSERT_TRUE(ferry->BlobToFile("lite: select note from fx_pics where id = 2", file("note.txt")));
  EXPECT_EQ(fdtest::ReadFile(file("note.txt")), "Grüße aus Köln");

  // An integer first column: a new file is made empty, an existing one kept.
  ASSERT_TRUE(ferry->BlobToFile("lite: select id from fx_pics where id = 2", file("new.bin")));
  EXPECT_TRUE(fs::exists(file("new.bin")));
  EXPECT_EQ(fdtest::ReadFile(file("new.bin")), "");
  fdtest::WriteFile(file("old.bin"), "old");
  ASSERT_TRUE(ferry->BlobToFile("lite: select id from fx_pics where id = 2", file("old.bin")));
  EXPECT_EQ(fdtest::ReadFile(file("old.bin")), "old");
}

TEST_F(BlobStatements, FailuresAnswerFalseOrAreRefusedWithAMessage) {
  // The file exists beforehand to show the order of work: the query has to succeed before the
  // output file is touched, so a bad table name leaves "kept" in place.
  fdtest::WriteFile(file("kept.bin"), "kept");
  EXPECT_FALSE(ferry->BlobToFile("lite: select image from no_such_table", file("kept.bin")));
  EXPECT_EQ(fdtest::ReadFile(file("kept.bin")), "kept");
  EXPECT_FALSE(ferry->BlobToFile("lite: select image from fx_pics", file("no/such/folder/x.bin")));

  fs::create_directories(home.path() / "csv");
  fdtest::WriteFile(home.path() / "csv" / "t.txt", "id\n1\n");
  ferry->AddDbAlias("csv", (home.path() / "csv").string() + "/*.txt");
  // Cleared so that the count of one below covers just the next call and not the failures above.
  notes->clear();
  // A text alias written in brackets is refused with this wording even though the statement names
  // a single source.
  EXPECT_FALSE(ferry->BlobToFile("select id from [csv].t", file("x.bin")));
  ASSERT_EQ(notes->messages().size(), 1u);
  EXPECT_EQ(notes->messages()[0].text, "Blob Query from more than one source is not supported yet.");

  notes->clear();
  fdtest::WriteFile(file("in.bin"), "x");
  EXPECT_FALSE(ferry->FileToBlob("select id into [lite].t2 from [csv].t", file("in.bin")));
  ASSERT_EQ(notes->messages().size(), 1u);
  EXPECT_EQ(notes->messages()[0].text, "This query is not supported yet.");

  std::string description;
  try {
    // Unlike the two file calls above, this one throws. The description stays empty if nothing is
    // thrown, so the check after the catch covers both a missing error and an error without text.
    ferry->SQLReadBlob("select * from [csv].t, [lite].fx_pics into [lite].x");
  } catch (const Error& e) {
    description = e.description();
  }
  EXPECT_FALSE(description.empty());
}

TEST_F(BlobStatements, LongTextReadsWholeWithItsLineBreaksExpanded) {
  // Shorter than the defined size of 5000 that the field reports below, so the value has to arrive
  // with all of its 4500 characters.
  const std::string long4500(4500, 'q');
  auto lite = appdb::Database::Open(folder() + "pics.db");
  // Bound as parameters, the line breaks reach the column as real characters. Row 1 has a lone
  // break and will be expanded, row 2 already holds a pair and will be left alone.
  lite->ExecuteSqlite("update fx_pics set note = ? where id = 1", {std::string("a\nb")});
  lite->ExecuteSqlite("update fx_pics set note = ? where id = 2", {std::string("a\r\nb\nc")});
  lite->ExecuteSqlite("update fx_pics set note = ? where id = 3", {long4500});
  lite.reset();
  RecordsetPtr rs = ferry->SQLReadBlob("select id, note, image from [lite].fx_pics order by id");
  ASSERT_TRUE(rs);
  ASSERT_EQ(rs->RecordCount(), 3);
  EXPECT_EQ(rs->Fields(1).Type(), ado::adVarChar);
  EXPECT_EQ(rs->Fields(1).DefinedSize(), 5000);
  EXPECT_EQ(vb::CStr((*rs)[1]), "a\r\nb");
  EXPECT_TRUE((*rs)[2].isNull()) << "a long binary without a chunk stays unset";
  rs->MoveNext();
  EXPECT_EQ(vb::CStr((*rs)[1]), "a\r\nb\nc");
  rs->MoveNext();
  EXPECT_EQ(vb::CStr((*rs)[1]), long4500);
}

TEST_F(BlobStatements, ExecuteBlobSortsByTheFirstWord) {
  fdtest::WriteFile(file("in.bin"), "abc");
  ASSERT_TRUE(ferry->FileToBlob("lite: update fx_pics set image = ? where id = 2", file("in.bin")));
  // The blanks around the statement are deliberate: the first word is found after trimming and
  // after the alias prefix.
  CollectionPtr results = ferry->SQLExecuteBlob("  lite: select image from fx_pics where id = 2 ");
  ASSERT_TRUE(results);
  ASSERT_EQ(results->Count(), 1);
  // The collection counts from one. A select puts a recordset in its single item, while a write
  // puts the number of rows there.
  auto rs = results->Item(vb::Variant(int32_t{1})).objectAs<ado::Recordset>();
  ASSERT_TRUE(rs);
  EXPECT_EQ(AsText((*rs)[0].bytes()), "abc");

  // Four ways to miss the rule: a word that merely begins with select, a text without a blank, no
  // blank between prefix and word, and a verb that is not accepted. Each gives a null collection
  // and one message.
  for (const char* bad : {"selectx image from fx_pics", "noblank", "lite:select", "lite: drop table fx_pics"}) {
    notes->clear();
    EXPECT_FALSE(ferry->SQLExecuteBlob(bad)) << bad;
    ASSERT_EQ(notes->messages().size(), 1u) << bad;
    EXPECT_EQ(notes->messages()[0].text, "Invalid blob query");
  }
}

TEST_F(BlobStatements, WritesOnOneAliasGoThroughTheWritePath) {
  CollectionPtr results = ferry->SQLExecuteBlob("lite: delete from fx_pics where id = 3");
  ASSERT_TRUE(results);
  EXPECT_EQ(vb::CLng(results->Item(vb::Variant(int32_t{1}))), 1);
  // Row 3 went with the statement before, so of the ids above 1 only row 2 is left and the count
  // is 1. Swapping the two writes would change both numbers.
  EXPECT_EQ(ferry->SQLWriteBlob("delete from [lite].fx_pics where id > 1"), 1);
}

// The PostgreSQL server, reached through the engine kind of alias.
class BlobStatementsOnPostgres : public BlobStatements {
 protected:
  void SetUp() override {
    // The base set-up comes first, because the ferry it creates receives the server alias below.
    BlobStatements::SetUp();
    const char* dsn = std::getenv("FD_TEST_PG_DSN");
    if (!dsn) {
      FD_REQUIRE_ENV(required, "FD_TEST_PG_DSN");
      // Leaves connection null when no server is configured, which is why TearDown tests it before
      // dropping the table.
      return;
    }
    ferry->AddDbAlias("pg", "", dsn, std::getenv("FD_TEST_DB_USER"), std::getenv("FD_TEST_DB_PASSWORD"));
    // The process id keeps test runs that share one server out of each other's tables. An id can
    // come round again, hence the drop before the create.
    table = "fx_blob_" + std::to_string(getpid());
    connection = ferry->FindAlias("pg")->GetConnection();
    connection->Execute("drop table if exists " + table);
    // Long text on PostgreSQL: wider than the width limit (text is ordinary).
    connection->Execute("create table " + table + " (id integer primary key, image bytea, note varchar(100000))");
    connection->Execute("insert into " + table + " (id) values (1), (2), (3)");
  }
  void TearDown() override {
    // Uses the connection before the base class releases the ferry that handed it out.
    if (connection) connection->Execute("drop table if exists " + table);
    BlobStatements::TearDown();
  }
  std::string table;
  std::shared_ptr<ado::Connection> connection;
};

TEST_F(BlobStatementsOnPostgres, FilesOfEverySizeGoIntoABytesColumnAndBack) {
  for (size_t size : {size_t{1}, size_t{1500}, size_t{3000000}}) RoundTrip("pg", table, Bytes(size, 11));
}

TEST_F(BlobStatementsOnPostgres, RowsWithLongValuesMoveBetweenAliases) {
  const std::string big = Bytes(3000000, 5);
  fdtest::WriteFile(file("big.bin"), big);
  ASSERT_TRUE(ferry->FileToBlob("lite: update fx_pics set image = ? where id = 1", file("big.bin")));
  auto lite = appdb::Database::Open(folder() + "pics.db");
  lite->ExecuteSqlite("update fx_pics set note = ? where id = 1", {std::string("Grüße\nzwei")});
  lite.reset();

  // The rows made in SetUp have ids 1 to 3 as well and would clash with the primary key of the
  // copied ones.
  connection->Execute("delete from " + table);
  // The insert names no columns, so the select list must follow the order of the target table: id,
  // image, note. Rows 2 and 3 carry Nulls and still count, which makes 3.
  EXPECT_EQ(ferry->SQLWriteBlob("insert into [pg]." + table + " select id, image, note from [lite].fx_pics"), 3)
      << (notes->messages().empty() ? "" : notes->messages().back().text);
  ASSERT_TRUE(ferry->BlobToFile("pg: select image from " + table + " where id = 1", file("back.bin")));
  EXPECT_EQ(fdtest::ReadFile(file("back.bin")), big);
  ASSERT_TRUE(ferry->BlobToFile("pg: select note from " + table + " where id = 1", file("note.txt")));
  // The lone \n survives: a transfer between aliases copies the text as it is, without the
  // expansion that SQLReadBlob applies for its reader.
  EXPECT_EQ(fdtest::ReadFile(file("note.txt")), "Grüße\nzwei");

  // Back the other way as an update of one table, matched by key.
  fdtest::WriteFile(file("small.bin"), "tiny");
  ASSERT_TRUE(ferry->FileToBlob("pg: update " + table + " set image = ? where id = 2", file("small.bin")));
  // All three ids match, so 3 rows count as updated, row 3 among them with a Null image. Row 2
  // takes over "tiny", and row 1 gets back the large value it had sent out.
  EXPECT_EQ(
      ferry->SQLWriteBlob("update [lite].fx_pics p, [pg]." + table + " s set p.image = s.image where p.id = s.id"), 3)
      << (notes->messages().empty() ? "" : notes->messages().back().text);
  ASSERT_TRUE(ferry->BlobToFile("lite: select image from fx_pics where id = 2", file("two.bin")));
  EXPECT_EQ(fdtest::ReadFile(file("two.bin")), "tiny");
  ASSERT_TRUE(ferry->BlobToFile("lite: select image from fx_pics where id = 1", file("one.bin")));
  EXPECT_EQ(fdtest::ReadFile(file("one.bin")), big);
}

}  // namespace
}  // namespace fdk
