// dBase folders through shapelib; fixtures written with shapelib itself.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <shapefil.h>

#include <sys/stat.h>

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

// ITEMS: text, whole numbers, decimals, a logical, a date; one deleted row;
// text in code page 1252 as its language driver says.
void WriteItems(const std::filesystem::path& file) {
  // ASSERT_NE only leaves this helper when it fails; the calling test runs on, so its later checks
  // fail as well.
  DBFHandle h = DBFCreateEx(file.c_str(), "LDID/87");
  ASSERT_NE(h, nullptr);
  DBFAddNativeFieldType(h, "NAME", 'C', 20, 0);
  DBFAddNativeFieldType(h, "QTY", 'N', 5, 0);
  DBFAddNativeFieldType(h, "PRICE", 'N', 10, 2);
  DBFAddNativeFieldType(h, "OK", 'L', 1, 0);
  DBFAddNativeFieldType(h, "DAY", 'D', 8, 0);
  DBFAddNativeFieldType(h, "BIG", 'N', 12, 0);
  // Shapelib takes a new record only directly after the last one, so records 0, 1 and 2 have to be
  // written in this order. The name goes in as a raw code page 1252 byte, since shapelib stores
  // text unchanged; the reader has to turn it into UTF-8.
  DBFWriteStringAttribute(h, 0, 0, "Caf\xE9");
  DBFWriteIntegerAttribute(h, 0, 1, 12);
  DBFWriteDoubleAttribute(h, 0, 2, 3.25);
  DBFWriteLogicalAttribute(h, 0, 3, 'T');
  DBFWriteIntegerAttribute(h, 0, 4, 20240229);  // shapelib writes dates as numbers
  // Twelve digits fill the field's width and exceed a 32-bit integer, hence the double.
  DBFWriteDoubleAttribute(h, 0, 5, 123456789012.0);
  DBFWriteStringAttribute(h, 1, 0, "gone");
  for (int f = 1; f < 6; ++f) DBFWriteNULLAttribute(h, 1, f);
  // Marking only sets the record's deletion flag. The record stays in the file between the two
  // live ones, so a reader has to skip it.
  DBFMarkRecordDeleted(h, 1, 1);
  DBFWriteStringAttribute(h, 2, 0, "Tea");
  for (int f = 1; f < 6; ++f) DBFWriteNULLAttribute(h, 2, f);
  // This has to come after the NULL loop, which covers field 3 too and would otherwise wipe the
  // 'F'.
  DBFWriteLogicalAttribute(h, 2, 3, 'F');
  // Shapelib holds the current record and the header in memory until the close, so the file is
  // complete only from here on.
  DBFClose(h);
}

// The columns for tables that the tests create. The last two names share their first ten
// characters, which forces the writer to resolve a clash of dBase field names, and the 12-byte
// Name gives the length check a small limit to hit.
std::vector<Column> OutputColumns() {
  return {
      {"Id", "INTEGER", 3, 0, false},        {"Name", "VARCHAR(12)", 202, 12, true}, {"Amount", "DOUBLE", 5, 0, true},
      {"Price", "CURRENCY", 6, 0, true},     {"Paid", "BIT", 11, 0, true},           {"Due", "DATETIME", 7, 0, true},
      {"Description", "TEXT", 203, 0, true}, {"Description2", "TEXT", 203, 0, true},
  };
}

}  // namespace

TEST(DbaseFolder, FilesAreTablesWhicheverWayTheFolderIsNamed) {
  fdtest::ScratchDir dir;
  WriteItems(dir / "items.dbf");
  WriteItems(dir / "Stock.DBF");
  fdtest::WriteFile(dir / "notes.txt", "not a table");
  const std::string folder = dir.path().string();
  // The folder, the folder with a slash, a pattern and a single file must all open the same
  // folder: even the path ending in items.dbf lists Stock as well.
  for (const std::string& path : {folder, folder + "/", folder + "/*.dbf", folder + "/items.dbf"}) {
    for (const char* kind : {"dBase III", "dBaseIV", "dBase 5.0", "dBase IV"}) {
      SCOPED_TRACE(path + " " + kind);
      auto db = OpenFileDatabase(kind, path);
      // The extension is dropped whatever its case, and notes.txt is left out. "Stock" stands
      // before "items" because a capital S sorts before a small i in byte order.
      EXPECT_THAT(db->tables(), ElementsAre("Stock", "items"));
      EXPECT_FALSE(db->readOnly());
    }
  }
}

TEST(DbaseFolder, FieldTypesValuesAndDeletedRows) {
  fdtest::ScratchDir dir;
  WriteItems(dir / "items.dbf");
  // The database object is a temporary that dies at the end of this statement, so the table has to
  // go on working without it. The name is matched without regard to case.
  auto t = OpenFileDatabase("dBase 5.0", dir.path().string())->open("ITEMS");
  EXPECT_THAT(ColumnNames(*t), ElementsAre("NAME", "QTY", "PRICE", "OK", "DAY", "BIG"));
  std::vector<int> types;
  for (const auto& c : t->columns()) types.push_back(c.adoType);
  // A numeric field without decimals becomes an integer (3) only when it is narrow: QTY with 5
  // digits does, BIG with 12 digits becomes a double (5). PRICE has decimals and is a double too.
  EXPECT_THAT(types, ElementsAre(202, 3, 5, 11, 7, 5));
  EXPECT_EQ(t->columns()[0].declType, "VARCHAR(20)");
  EXPECT_EQ(t->columns()[0].size, 20);
  Rows rows = ReadAll(*t);
  ASSERT_EQ(rows.size(), 2u);  // the deleted row is not read
  // The expected text is UTF-8, so this also proves the conversion from code page 1252. Dates come
  // back as text with a midnight time, logicals as 1 or 0.
  EXPECT_THAT(rows[0], ElementsAre(S("Café"), I(12), D(3.25), I(1), S("2024-02-29 00:00:00"), D(123456789012.0)));
  EXPECT_THAT(rows[1], ElementsAre(S("Tea"), Null, Null, I(0), Null, Null));
  // A rewind after the end must give the same rows again, with the deleted one still skipped.
  t->rewind();
  EXPECT_EQ(ReadAll(*t), rows);
}

TEST(DbaseFolder, MemoTextFromDbaseIIIAndIVMemoFiles) {
  fdtest::ScratchDir dir;
  // Both tables have the same structure and records; only the layout of the memo files written
  // next to them differs.
  for (const char* name : {"three", "four"}) {
    DBFHandle h = DBFCreate((dir / (std::string(name) + ".dbf")).c_str());
    DBFAddNativeFieldType(h, "ID", 'N', 4, 0);
    DBFAddNativeFieldType(h, "NOTE", 'M', 10, 0);
    DBFWriteIntegerAttribute(h, 0, 0, 1);
    // A memo field holds the number of the block where its text starts, written as digits. Block 1
    // is the first one after the header block.
    DBFWriteStringAttribute(h, 0, 1, "1");
    DBFWriteIntegerAttribute(h, 1, 0, 2);
    DBFWriteNULLAttribute(h, 1, 1);
    DBFClose(h);
  }
  // dBase III: 512-byte blocks, text ended by 0x1A; the text spans two blocks.
  std::string three(512, '\0');
  // The text starts at byte 512 and needs 602 bytes with its end marks, so it runs to byte 1114,
  // past the block border at 1024. A reader that stops after one block would return only 512
  // characters.
  three += std::string(600, 'x') + "\x1A\x1A";
  fdtest::WriteFile(dir / "three.dbt", three);
  // dBase IV: block size in the header, blocks with a length.
  std::string four(64, '\0');
  // Blocks of 64 bytes put block 1 at byte 64, exactly where the zero-filled header ends.
  four[20] = 64;
  const std::string text = "line one\r\nline two";
  // The stored length includes the 8 bytes of the block's own header: 18 bytes of text give 26.
  const uint32_t length = static_cast<uint32_t>(text.size() + 8);
  // The explicit count is needed because the literal holds a NUL; without it the string would end
  // after three bytes and shift all that follows.
  four += std::string("\xFF\xFF\x08\x00", 4);
  // The length is stored low byte first, so 26 becomes 1A 00 00 00.
  for (int i = 0; i < 4; ++i) four += static_cast<char>((length >> (8 * i)) & 0xFF);
  four += text;
  fdtest::WriteFile(dir / "four.dbt", four);

  // Both tables are read through one database of a single kind, so the memo layout has to be told
  // from the memo file and not from the kind asked for.
  auto db = OpenFileDatabase("dBase IV", dir.path().string());
  auto t3 = db->open("three");
  EXPECT_EQ(t3->columns()[1].adoType, 203);
  EXPECT_THAT(ReadAll(*t3), ElementsAre(ElementsAre(I(1), S(std::string(600, 'x').c_str())), ElementsAre(I(2), Null)));
  EXPECT_THAT(ReadAll(*db->open("four")), ElementsAre(ElementsAre(I(1), S(text.c_str())), ElementsAre(I(2), Null)));

  // Binary fields ("G", "B") keep their bytes, NUL and 0x1A included.
  {
    DBFHandle h = DBFCreate((dir / "pics.dbf").c_str());
    DBFAddNativeFieldType(h, "PIC", 'G', 10, 0);
    DBFWriteStringAttribute(h, 0, 0, "1");
    DBFClose(h);
    // Six bytes, starting with a NUL, so the count has to be given. With the block header the
    // stored length is 14.
    const std::string bytes("\x00\x1A\xFFpng", 6);
    std::string file(64, '\0');
    file[20] = 64;
    file += std::string("\xFF\xFF\x08\x00", 4);
    const uint32_t n = static_cast<uint32_t>(bytes.size() + 8);
    for (int i = 0; i < 4; ++i) file += static_cast<char>((n >> (8 * i)) & 0xFF);
    fdtest::WriteFile(dir / "pics.dbt", file + bytes);
    // The table was written after the database was opened, so open() has to look at the folder as
    // it is now.
    auto pics = db->open("pics");
    EXPECT_EQ(pics->columns()[0].adoType, 205);
    Rows rows = ReadAll(*pics);
    ASSERT_EQ(rows.size(), 1u);
    // The expected value is a byte vector, so the same bytes returned as text would not match.
    EXPECT_EQ(rows[0][0], Value(std::vector<uint8_t>(bytes.begin(), bytes.end())));
  }
  // A field type that dBase does not have is an error, not garbage.
  {
    DBFHandle h = DBFCreate((dir / "fox.dbf").c_str());
    DBFAddNativeFieldType(h, "N", 'I', 4, 0);
    DBFClose(h);
    // The unknown type is refused on open, before a row is asked for.
    EXPECT_THROW(db->open("fox"), fdk::Error);
  }

  std::filesystem::remove(dir / "four.dbt");
  // Opening still works without the memo file. The error comes with the first row, whose NOTE
  // field points at block 1.
  auto lost = db->open("four");
  std::vector<Value> row;
  EXPECT_THROW(lost->next(row), fdk::Error);  // no silent NULL for a lost memo
}

TEST(DbaseFolder, NewTableIsCompleteOnlyAfterFinish) {
  fdtest::ScratchDir dir;
  auto db = OpenFileDatabase("dBase III", dir.path().string());
  auto w = db->create("Out", OutputColumns());
  // The last value has 254 characters, the most a text field here can take; the next test shows
  // that 255 are refused.
  w->append({I(1), S("Ünïcode"), D(-12.125), D(19.99), I(1), S("2024-02-29 13:14:15"), S("d"),
             S(std::string(254, 'z').c_str())});
  w->append({I(2), Null, Null, Null, Null, Null, Null, Null});
  // Numbers may arrive as text: "3" and "7.5" are converted to fit their numeric columns.
  w->append({S("3"), S("x"), I(5), S("7.5"), I(0), S("1999-12-31 00:00:00"), S(""), Null});
  // Three rows are in, yet the table must not be listed before finish().
  EXPECT_TRUE(db->tables().empty());
  w->finish();
  EXPECT_THAT(db->tables(), ElementsAre("Out"));
  // The writer adds a .cpg file beside the table, which names the code page of its text.
  EXPECT_THAT(FilesIn(dir.path()), ElementsAre("Out.cpg", "Out.dbf"));

  auto t = db->open("out");
  // Field names are cut to ten characters and kept apart.
  EXPECT_THAT(ColumnNames(*t), ElementsAre("Id", "Name", "Amount", "Price", "Paid", "Due", "Descriptio", "Descripti1"));
  std::vector<int> types;
  for (const auto& c : t->columns()) types.push_back(c.adoType);
  // The types do not survive the round trip: the INTEGER and CURRENCY columns come back as doubles
  // (5), and TEXT comes back as plain text (202) because it is stored in a character field and not
  // as a memo.
  EXPECT_THAT(types, ElementsAre(5, 202, 5, 5, 11, 7, 202, 202));
  EXPECT_EQ(t->columns()[1].size, 12);
  Rows rows = ReadAll(*t);
  ASSERT_EQ(rows.size(), 3u);
  // dBase dates hold no time of day.
  EXPECT_THAT(rows[0], ElementsAre(D(1), S("Ünïcode"), D(-12.125), D(19.99), I(1), S("2024-02-29 00:00:00"), S("d"),
                                   S(std::string(254, 'z').c_str())));
  EXPECT_THAT(rows[1], ElementsAre(D(2), Null, Null, Null, Null, Null, Null, Null));
  EXPECT_THAT(rows[2], ElementsAre(D(3), S("x"), D(5), D(7.5), I(0), S("1999-12-31 00:00:00"), Null, Null));
}

TEST(DbaseFolder, WriterErrorsLoseNothing) {
  fdtest::ScratchDir dir;
  WriteItems(dir / "items.dbf");
  auto db = OpenFileDatabase("dBase 5.0", dir.path().string());
  // The listing taken here is compared after each kind of failure, so a leftover working file
  // would show up.
  const auto before = FilesIn(dir.path());
  {
    auto w = db->create("Half", OutputColumns());
    w->append({I(1), S("a"), Null, Null, Null, Null, Null, Null});
  }  // dropped without finish()
  EXPECT_EQ(FilesIn(dir.path()), before);

  struct Case {
    std::vector<Value> row;
    const char* says;
  };
  // Each row breaks one limit and is valid otherwise, so the message can only come from that
  // value. The long name has 19 bytes for a field of 12, and the last text is one byte over the
  // limit of 254.
  const Case cases[] = {
      {{I(1), S("far too long a name"), Null, Null, Null, Null, Null, Null}, "longer than its 12 bytes"},
      {{I(1), Null, D(1e30), Null, Null, Null, Null, Null}, "does not fit"},
      {{S("one"), Null, Null, Null, Null, Null, Null, Null}, "takes numbers"},
      {{I(1), Null, Null, Null, Null, S("yesterday"), Null, Null}, "takes dates"},
      {{I(1), Null, Null, Null, Null, Null, S(std::string(255, 'y').c_str()), Null}, "longer than its 254 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    // Each pass creates the same name again, which works only if the failed writer before it left
    // nothing behind.
    auto w = db->create("Bad", OutputColumns());
    try {
      w->append(c.row);
      ADD_FAILURE() << "a value that does not fit was written";
    } catch (const fdk::Error& e) {
      EXPECT_THAT(e.description(), HasSubstr(c.says));
    }
  }
  EXPECT_EQ(FilesIn(dir.path()), before);

  EXPECT_THROW(db->create("ITEMS", OutputColumns()), fdk::Error);  // exists, whatever the case
  // A table name must not lead out of the folder.
  EXPECT_THROW(db->create("../escape", OutputColumns()), fdk::Error);
  // Binary memo fields can be read but not created, so a BLOB column is refused before a row is
  // written.
  EXPECT_THROW(db->create("Pic", {{"Pic", "BLOB", 205, 0, true}}), fdk::Error);
  EXPECT_THROW(db->open("missing"), fdk::Error);
  EXPECT_THROW(OpenFileDatabase("dBase 5.0", (dir / "no such folder").string()), fdk::Error);
}

TEST(DbaseFolder, RowsAddedToAnExistingTableOnlyOnFinish) {
  fdtest::ScratchDir dir;
  WriteItems(dir / "items.dbf");
  auto db = OpenFileDatabase("dBase IV", dir.path().string());
  const Rows before = ReadAll(*db->open("items"));
  {
    auto w = db->append("ITEMS");
    w->append({S("lost"), I(1), Null, Null, Null, Null});
  }
  // The writer was dropped without finish(), so the row "lost" must not be in the table.
  EXPECT_EQ(ReadAll(*db->open("items")), before);

  auto w = db->append("items");
  w->append({S("Crème"), I(3), D(1.5), I(1), S("2020-01-02 03:04:05"), I(5)});
  // With a writer open and a row appended, readers still get the old rows.
  EXPECT_EQ(ReadAll(*db->open("items")), before);
  w->finish();
  Rows after = ReadAll(*db->open("items"));
  ASSERT_EQ(after.size(), before.size() + 1);
  // The table's code page (1252) holds the new text too.
  EXPECT_THAT(after.back(), ElementsAre(S("Crème"), I(3), D(1.5), I(1), S("2020-01-02 00:00:00"), D(5)));
  // No .cpg file appears here: the table already states its code page itself, and adding rows
  // keeps it.
  EXPECT_THAT(FilesIn(dir.path()), ElementsAre("items.dbf"));

  auto bad = db->append("items");
  // These characters do not exist in code page 1252, so append() has to refuse them rather than
  // store a substitute.
  EXPECT_THROW(bad->append({S("日本"), Null, Null, Null, Null, Null}), fdk::Error);
  EXPECT_THROW(db->append("missing"), fdk::Error);
}

// While a table is written, its working files lie in a folder of their own
// that only the owner can enter, so nobody else can plant a file or a link
// under their names; the folder goes with the finish or the drop.
TEST(DbaseFolder, WorkingFilesLieInAPrivateFolder) {
  fdtest::ScratchDir dir;
  WriteItems(dir / "items.dbf");
  auto db = OpenFileDatabase("dBase IV", dir.path().string());
  // Lists the folder afresh on each call, so it can be asked before and after a writer ends.
  auto workingFolders = [&] {
    std::vector<std::filesystem::path> folders;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
      if (e.is_directory()) folders.push_back(e.path());
    }
    return folders;
  };
  auto expectPrivate = [&](const char* what) {
    SCOPED_TRACE(what);
    auto folders = workingFolders();
    ASSERT_EQ(folders.size(), 1u);
    struct stat st {};
    // lstat does not follow links, so a symbolic link to a folder would fail the next check
    // instead of passing as one.
    ASSERT_EQ(lstat(folders[0].c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The mask leaves only the permission bits: all rights for the owner and none for group or
    // others.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  };
  {
    auto w = db->create("Fresh", OutputColumns());
    w->append({I(1), S("a"), Null, Null, Null, Null, Null, Null});
    expectPrivate("a new table");
    w->finish();
    // The writer is still alive here, so finish() itself has to remove the folder and not leave it
    // to the destructor.
    EXPECT_TRUE(workingFolders().empty());
  }
  {
    auto w = db->append("items");
    w->append({S("more"), I(1), Null, Null, Null, Null});
    expectPrivate("rows for an existing table");
    w->finish();
    EXPECT_TRUE(workingFolders().empty());
  }
  {
    auto w = db->create("Dropped", OutputColumns());
    // No row has been appended yet: the folder exists from create() on.
    expectPrivate("a table that is dropped");
  }
  EXPECT_TRUE(workingFolders().empty());
  EXPECT_THAT(FilesIn(dir.path()), ElementsAre("Fresh.cpg", "Fresh.dbf", "items.dbf"));
  // Two live rows from the fixture and the one added; the deleted record is not counted.
  EXPECT_EQ(ReadAll(*db->open("items")).size(), 3u);
}

TEST(FileDatabase, KindsThatTakeOnlyNewTablesRefuseToAddRows) {
  fdtest::ScratchDir dir;
  fdtest::WriteFile(dir / "p.htm", "<table><tr><td>A</td></tr></table>");
  try {
    OpenFileDatabase("HTML Import", (dir / "p.htm").string())->append("A");
    ADD_FAILURE() << "rows were added to an HTML table";
  } catch (const fdk::Error& e) {
    // The message has to name the table in quotes, so that a user can tell which one was refused.
    EXPECT_THAT(e.description(), HasSubstr("'A'"));
  }
}
