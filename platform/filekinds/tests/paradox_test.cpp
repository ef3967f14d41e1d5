// Paradox folders through pxlib; fixtures written with pxlib itself.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

extern "C" {
#include <paradox.h>
}

#include <cstring>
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

// Turns pxlib's serial day number into the count that Paradox date fields store, in which 1
// January of year 1 is day 1.
long DaysOf(int y, int m, int d) { return PX_GregorianToSdn(y, m, d) - 1721425; }

// STOCK: one field of each kind a table usually has; the second row empty.
void WriteStock(const std::filesystem::path& file, int keyFields = 0) {
  pxdoc_t* doc = PX_new();
  struct FieldDef {
    const char* name;
    char type;
    int len;
  };
  const FieldDef specs[] = {{"Name", pxfAlpha, 20},  {"Qty", pxfShort, 2},     {"Id", pxfLong, 4},
                            {"Price", pxfNumber, 8}, {"Cost", pxfCurrency, 8}, {"Ok", pxfLogical, 1},
                            {"Day", pxfDate, 4},     {"At", pxfTimestamp, 8}};
  const int n = static_cast<int>(std::size(specs));
  // The array and the names come from the document's own allocator because pxlib takes them over
  // and frees them with the document. Memory from new or the stack would break that.
  auto* fields = static_cast<pxfield_t*>(doc->malloc(doc, sizeof(pxfield_t) * n, "test"));
  for (int i = 0; i < n; ++i) {
    fields[i].px_fname = PX_strdup(doc, specs[i].name);
    fields[i].px_ftype = specs[i].type;
    fields[i].px_flen = specs[i].len;
    fields[i].px_fdc = 0;
  }
  // A table with key fields needs a different file type from one without; the number of keys is
  // set separately below.
  ASSERT_EQ(PX_create_file(doc, fields, n, file.c_str(), keyFields ? pxfFileTypIndexDB : pxfFileTypNonIndexDB), 0);
  // These values go into the file's header, so they can be set only once the file has been
  // created.
  PX_set_value(doc, "codepage", 1252);
  // The key is always made of the leading fields: 2 means Name and Qty.
  if (keyFields) PX_set_value(doc, "numprimkeys", static_cast<float>(keyFields));
  pxval_t values[8];
  pxval_t* row[8];
  // Clearing the array also sets isnull to 0 for each field, so the first record has no NULLs.
  std::memset(values, 0, sizeof values);
  // The pointers are set once and serve both records; changing values changes what the next insert
  // writes.
  for (int i = 0; i < n; ++i) row[i] = &values[i];
  char name[] = "Caf\xE9";  // code page 1252
  values[0].value.str.val = name;
  values[0].value.str.len = static_cast<int>(std::strlen(name));
  values[1].value.lval = -7;
  values[2].value.lval = 100000;
  values[3].value.dval = 2.5;
  values[4].value.dval = 19.99;
  values[5].value.lval = 1;
  values[6].value.lval = DaysOf(2024, 2, 29);
  // A timestamp is stored as milliseconds: the days in seconds, plus 47655 seconds for 13:14:15,
  // times 1000. The factor 86400.0 keeps the sum in floating point, as some 730,000 days in
  // seconds would overflow a 32-bit integer.
  values[7].value.dval = (DaysOf(2001, 9, 8) * 86400.0 + 13 * 3600 + 14 * 60 + 15) * 1000.0;
  ASSERT_GE(PX_insert_record(doc, row), 0);
  // Only the flags change. The old values stay in the array but are not written, because isnull
  // takes precedence.
  for (int i = 0; i < n; ++i) values[i].isnull = 1;
  ASSERT_GE(PX_insert_record(doc, row), 0);
  // The close has to come before PX_delete, which frees the document the close still works on.
  PX_close(doc);
  PX_delete(doc);
}

std::vector<Column> OutputColumns() {
  return {{"Id", "INTEGER", 3, 0, false},   {"Name", "VARCHAR(8)", 202, 8, true}, {"Small", "SMALLINT", 2, 0, true},
          {"Amount", "DOUBLE", 5, 0, true}, {"Price", "CURRENCY", 6, 0, true},    {"Paid", "BIT", 11, 0, true},
          {"Due", "DATETIME", 7, 0, true}};
}

}  // namespace

TEST(ParadoxFolder, TablesTypesAndValues) {
  fdtest::ScratchDir dir;
  WriteStock(dir / "STOCK.DB");
  // It has the same base name as the table, so a listing that ignored the extension would show
  // STOCK twice.
  fdtest::WriteFile(dir / "STOCK.PX", "an index file is not a table");
  // Each version name has to open the same file; the kind does not limit which tables can be read.
  for (const char* kind : {"Paradox 3.X", "Paradox 4.X", "Paradox 5.X", "Paradox 7.X"}) {
    SCOPED_TRACE(kind);
    auto db = OpenFileDatabase(kind, dir.path().string());
    EXPECT_THAT(db->tables(), ElementsAre("STOCK"));
    auto t = db->open("stock");
    EXPECT_THAT(ColumnNames(*t), ElementsAre("Name", "Qty", "Id", "Price", "Cost", "Ok", "Day", "At"));
    std::vector<int> types;
    for (const auto& c : t->columns()) types.push_back(c.adoType);
    // Unlike dBase, Paradox has field types of its own for short integers (2) and currency (6).
    // Date and timestamp fields both become 7.
    EXPECT_THAT(types, ElementsAre(202, 2, 3, 5, 6, 11, 7, 7));
    EXPECT_EQ(t->columns()[0].size, 20);
    Rows rows = ReadAll(*t);
    ASSERT_EQ(rows.size(), 2u);
    // A date field gets a midnight time, while the timestamp keeps its time of day.
    EXPECT_THAT(rows[0], ElementsAre(S("Café"), I(-7), I(100000), D(2.5), D(19.99), I(1), S("2024-02-29 00:00:00"),
                                     S("2001-09-08 13:14:15")));
    EXPECT_THAT(rows[1], ElementsAre(Null, Null, Null, Null, Null, Null, Null, Null));
  }
}

TEST(ParadoxFolder, KeyFieldsAreThePrimaryKey) {
  fdtest::ScratchDir dir;
  WriteStock(dir / "KEYED.DB", 2);
  WriteStock(dir / "PLAIN.DB");
  auto db = OpenFileDatabase("Paradox 5.X", dir.path().string());
  auto keyed = db->indexes("keyed");
  ASSERT_EQ(keyed.size(), 1u);
  EXPECT_EQ(keyed[0].name, "PrimaryKey");
  EXPECT_TRUE(keyed[0].primary);
  EXPECT_TRUE(keyed[0].unique);
  // The index is made up from the key fields in their order in the table, so it needs no stored
  // index name.
  EXPECT_THAT(keyed[0].columns, ElementsAre("Name", "Qty"));
  EXPECT_EQ(ReadAll(*db->open("keyed")).size(), 2u);
  // A table without keys gives an empty list, while a table that does not exist is an error.
  EXPECT_TRUE(db->indexes("PLAIN").empty());
  EXPECT_THROW(db->indexes("none"), fdk::Error);
}

TEST(ParadoxFolder, NewTableIsCompleteOnlyAfterFinish) {
  fdtest::ScratchDir dir;
  auto db = OpenFileDatabase("Paradox 5.X", dir.path().string());
  auto w = db->create("Out", OutputColumns());
  w->append({I(1), S("Müller"), I(-3), D(-0.125), D(7.5), I(1), S("1999-12-31 23:59:59")});
  w->append({I(2), Null, Null, Null, Null, Null, Null});
  // Text is converted for numeric columns and a whole number for the double column, so "4" reads
  // back as 4 and 9 as 9.0.
  w->append({S("3"), S("x"), S("4"), I(9), S("1.25"), I(0), S("2024-02-29 00:00:00")});
  EXPECT_TRUE(db->tables().empty());
  w->finish();
  // A single file is left: no .cpg file as with dBase, and no working file.
  EXPECT_THAT(FilesIn(dir.path()), ElementsAre("Out.db"));
  auto t = db->open("Out");
  std::vector<int> types;
  for (const auto& c : t->columns()) types.push_back(c.adoType);
  // Each column comes back with the type it was created with, whereas the dBase writer turns
  // integers and currency into doubles.
  EXPECT_THAT(types, ElementsAre(3, 202, 2, 5, 6, 11, 7));
  Rows rows = ReadAll(*t);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_THAT(rows[0], ElementsAre(I(1), S("Müller"), I(-3), D(-0.125), D(7.5), I(1), S("1999-12-31 23:59:59")));
  EXPECT_THAT(rows[1], ElementsAre(I(2), Null, Null, Null, Null, Null, Null));
  EXPECT_THAT(rows[2], ElementsAre(I(3), S("x"), I(4), D(9), D(1.25), I(0), S("2024-02-29 00:00:00")));
}

TEST(ParadoxFolder, WriterErrorsLoseNothing) {
  fdtest::ScratchDir dir;
  WriteStock(dir / "STOCK.DB");
  auto db = OpenFileDatabase("Paradox 7.X", dir.path().string());
  const auto before = FilesIn(dir.path());
  {
    auto w = db->create("Half", OutputColumns());
    w->append({I(1), S("a"), Null, Null, Null, Null, Null});
  }
  EXPECT_EQ(FilesIn(dir.path()), before);
  struct Case {
    std::vector<Value> row;
    const char* says;
  };
  // Each row has one bad value. "ninechars" is one over the limit of 8, and 40000 exceeds the
  // 32767 of a short integer. The Japanese text takes only 6 bytes in UTF-8, so it passes on
  // length and has to fail on the code page.
  const Case cases[] = {
      {{I(1), S("ninechars"), Null, Null, Null, Null, Null}, "longer than its 8"},
      {{I(1), Null, I(40000), Null, Null, Null, Null}, "does not fit"},
      {{S("x"), Null, Null, Null, Null, Null, Null}, "takes whole numbers"},
      {{I(1), Null, Null, Null, Null, Null, S("soon")}, "takes dates"},
      {{I(1), S("日本"), Null, Null, Null, Null, Null}, "code page 1252"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    // The name "Bad" is used again in each pass, so a failed writer must not leave a table or
    // working file behind.
    auto w = db->create("Bad", OutputColumns());
    try {
      w->append(c.row);
      ADD_FAILURE() << "a value that does not fit was written";
    } catch (const fdk::Error& e) {
      EXPECT_THAT(e.description(), HasSubstr(c.says));
    }
  }
  EXPECT_EQ(FilesIn(dir.path()), before);
  // The name clashes with STOCK.DB although the case differs.
  EXPECT_THROW(db->create("stock", OutputColumns()), fdk::Error);
  EXPECT_THROW(db->create("P", {{"P", "BLOB", 205, 0, true}}), fdk::Error);
  EXPECT_THROW(db->open("none"), fdk::Error);
  fdtest::WriteFile(dir / "junk.db", std::string(3000, 'j'));
  // The right extension gets the file as far as being opened; its content then has to be refused
  // as no Paradox table.
  EXPECT_THROW(db->open("junk"), fdk::Error);
}

TEST(FileKinds, UnsupportedAndUnknownKindsSayWhy) {
  fdtest::ScratchDir dir;
  struct Case {
    const char* kind;
    const char* says;
  };
  // Three answers are kept apart: a known kind that is not supported, a name that is no kind at
  // all, and "Text", which is sent elsewhere. "Paradox 9.X" shows that the version counts too, not
  // just the product's name.
  const Case cases[] = {
      {"Lotus WK1", "not supported"},
      {"Lotus WJ2", "not supported"},
      {"Lotus WK4", "not supported"},
      {"FoxPro 2.6", "Could not find installable ISAM"},
      {"Paradox 9.X", "Could not find installable ISAM"},
      {"Text", "application database"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    try {
      OpenFileDatabase(c.kind, dir.path().string());
      ADD_FAILURE() << "the kind opened";
    } catch (const fdk::Error& e) {
      EXPECT_THAT(e.description(), HasSubstr(c.says));
      // The message has to repeat the kind as it was given, whichever of the reasons applies.
      EXPECT_THAT(e.description(), HasSubstr(c.kind));
    }
  }
}
