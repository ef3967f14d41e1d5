/*
 * Checks ParameterArray first as plain storage and then as the source of a multi-row insert.
 * SetBuffer fixes the kind of the array, SetElement converts a value into a row and sets that
 * row's indicator, and BindParam attaches the whole array to one placeholder of a prepared
 * statement. The model tests need no database. The engine tests share InsertEveryKind, which
 * inserts three rows per kind in one Execute and reads them back as text; they differ in
 * connection text and column types.
 */
#include "fdk/foundation/parameter_array.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fdk/foundation/errors.h"
#include "fdtest/errors.h"
#include "fdtest/fixtures.h"
#include "vb/error.h"
#include "vorx.h"

namespace {

using fdk::ParameterArray;
using fdtest::ErrorNumberOf;

TEST(ParameterArrayModel, NewObjectBindsNothing) {
  ParameterArray array;
  EXPECT_EQ(array.kind(), ParameterArray::kNone);
  EXPECT_EQ(array.ArraySize(), 0);
  // Without a buffer the result is an empty variant, neither an error nor the 0 that a successful
  // bind returns.
  EXPECT_TRUE(array.BindParam(0, 0, 1).isEmpty());
}

TEST(ParameterArrayModel, ValueArraysSetKindSizeAndIndicators) {
  ParameterArray array;
  array.SetBuffer(std::vector<double>{1.5, 2.5, 3.5});
  EXPECT_EQ(array.kind(), ParameterArray::kDouble);
  EXPECT_EQ(array.ArraySize(), 3);
  EXPECT_EQ(array.ElementSize(), 8);
  // Three values give four indicators: the list is one entry longer than the array, and they start
  // at 0, which means not null.
  EXPECT_EQ(array.Indicators(), (std::vector<SQLLEN>{0, 0, 0, 0}));
  array.SetElementSize(99);  // only the character kind takes a size
  EXPECT_EQ(array.ElementSize(), 8);

  ParameterArray integers;
  integers.SetBuffer(std::vector<int16_t>{1, 2});
  integers.SetElementSize(10);
  EXPECT_EQ(integers.ElementSize(), 2);
  // The text is converted to the kind of the array when it is stored, so reading gives a 16-bit 41
  // and not the text "41".
  integers.SetElement(1, vb::Variant("41"));
  EXPECT_EQ(integers.Element(1), vb::Variant(int16_t{41}));
  // Out of the 16-bit range and not a number: the conversion errors; a row
  // outside the array: the subscript error, nothing written.
  EXPECT_EQ(ErrorNumberOf([&] { integers.SetElement(0, vb::Variant(int32_t{40000})); }), fdk::kRuntimeOverflow);
  EXPECT_EQ(ErrorNumberOf([&] { integers.SetElement(0, vb::Variant("abc")); }), fdk::kRuntimeTypeMismatch);
  // Row numbers start at 0, so with two values 2 is the first row past the end.
  EXPECT_EQ(ErrorNumberOf([&] { integers.SetElement(2, vb::Variant(int16_t{1})); }), fdk::kRuntimeSubscriptOutOfRange);
  EXPECT_EQ(ErrorNumberOf([&] { integers.SetElement(-1, vb::Variant(int16_t{1})); }), fdk::kRuntimeSubscriptOutOfRange);
  // Row 0 was the target of both failed conversions and still holds its 1: a value that cannot be
  // converted must not leave a partial write.
  EXPECT_EQ(integers.Element(0), vb::Variant(int16_t{1}));
}

TEST(ParameterArrayModel, NullKeepsTheStoredValue) {
  ParameterArray array;
  array.SetBuffer(std::vector<int32_t>{7, 8});
  // Null is carried by the indicator, and Element goes by it. The next real value has to set the
  // indicator back to 0, or the row would go on reading as null.
  array.SetElement(0, vb::Variant::Null());
  EXPECT_TRUE(array.Element(0).isNull());
  EXPECT_EQ(array.Indicators()[0], SQL_NULL_DATA);
  array.SetElement(0, vb::Variant(int32_t{9}));
  EXPECT_EQ(array.Element(0), vb::Variant(int32_t{9}));
  EXPECT_EQ(array.Indicators()[0], 0);
}

TEST(ParameterArrayModel, CharacterSlots) {
  ParameterArray array;
  // A text buffer does not tell how it is divided, so the number of rows and the slot size are set
  // after it: 15 characters make 3 slots of 5.
  array.SetBuffer(vb::Variant(std::string(15, '.')));
  array.SetArraySize(3);
  array.SetElementSize(5);
  // Row 1 starts at offset 1 * 5 = 5. The seven characters are cut to the five of the slot, so
  // neither the next slot nor the length of the buffer changes, and no NUL is written.
  array.SetElement(1, vb::Variant("seven77"));
  EXPECT_EQ(array.CharBuffer(), ".....seven.....");
  EXPECT_EQ(array.Indicators()[1], SQL_NTS);
  array.SetElement(2, vb::Variant("ab"));  // a shorter text leaves the rest of the slot
  EXPECT_EQ(array.Element(2), vb::Variant("ab..."));
  EXPECT_EQ(array.Element(1), vb::Variant("seven"));
  // Any other variant is no buffer.
  array.SetBuffer(vb::Variant(int32_t{5}));
  // The number is ignored, and the character buffer set before keeps its kind.
  EXPECT_EQ(array.kind(), ParameterArray::kChar);
}

TEST(ParameterArrayModel, DatesFillTheirTimestampRecords) {
  ParameterArray array;
  array.SetBuffer(std::vector<vb::Date>{vb::Date{}, vb::Date{}});
  // 16 bytes is the size of one SQL_TIMESTAMP_STRUCT: six fields of two bytes and a fraction of
  // four. It is not the 8 bytes of a date held as a double.
  EXPECT_EQ(array.ElementSize(), 16);
  EXPECT_EQ(array.TimestampValues()[0].year, 0);  // the buffer alone fills no record
  array.SetElement(1, vb::Variant(vb::DateTime(2001, 2, 3, 4, 5, 6)));
  const SQL_TIMESTAMP_STRUCT& record = array.TimestampValues()[1];
  EXPECT_EQ(record.year, 2001);
  EXPECT_EQ(record.month, 2);
  EXPECT_EQ(record.day, 3);
  EXPECT_EQ(record.hour, 4);
  EXPECT_EQ(record.minute, 5);
  EXPECT_EQ(record.second, 6);
  EXPECT_EQ(record.fraction, 0u);
  EXPECT_EQ(array.Element(1), vb::Variant(vb::DateTime(2001, 2, 3, 4, 5, 6)));
}

TEST(ParameterArrayModel, EmptyValueArrayFailsBeforeTheEngine) {
  ParameterArray array;
  array.SetBuffer(std::vector<int32_t>{});
  // An array that has a kind but no rows raises error 9, Visual Basic's "Subscript out of range",
  // whereas an object without a buffer quietly returns an empty variant.
  EXPECT_EQ(ErrorNumberOf([&] { array.BindParam(0, 0, 1); }), 9);
}

// Inserts three rows of every kind through the engine's array binding and
// reads them back as the engine's texts.
void InsertEveryKind(const std::string& connectionText, const std::string& createTable) {
  fdtest::ScratchDir root;  // where the engine writes its schema file
  PassSetting("RootDir", (root.path().string() + "/").c_str());
  int32_t c = OpenDatabase(connectionText.c_str());
  ASSERT_GE(c, 0) << connectionText;
  // The result is not checked, because the table exists only if an earlier run stopped before its
  // cleanup.
  ExecuteDirect(c, "DROP TABLE fd_param_rows");
  ASSERT_GE(ExecuteDirect(c, createTable.c_str()), 0);
  int32_t q = MakeSQL(c, "INSERT INTO fd_param_rows (n, i, l, d, t, s) VALUES (?, ?, ?, ?, ?, ?)");
  ASSERT_GE(q, 0);

  ParameterArray numbers, integers, longs, doubles, dates, texts;
  numbers.SetBuffer(std::vector<int32_t>{1, 2, 3});
  // These are the two ends of the 16-bit range; the 0 between them is then covered by a null.
  integers.SetBuffer(std::vector<int16_t>{-32768, 0, 32767});
  integers.SetElement(1, vb::Variant::Null());
  longs.SetBuffer(std::vector<int32_t>{0, 0, 0});
  longs.SetElement(0, vb::Variant(int32_t{2147483647}));
  longs.SetElement(1, vb::Variant(int32_t{-5}));
  longs.SetElement(2, vb::Variant::Null());
  doubles.SetBuffer(std::vector<double>{0.25, -1e10, 0});
  doubles.SetElement(2, vb::Variant::Null());
  dates.SetBuffer(std::vector<vb::Date>{vb::Date{}, vb::Date{}, vb::Date{}});
  dates.SetElement(0, vb::Variant(vb::DateTime(2001, 2, 3, 4, 5, 6)));
  dates.SetElement(1, vb::Variant::Null());
  // A date may also be given as text; it is converted on storing and comes back below in the same
  // form as the first row.
  dates.SetElement(2, vb::Variant("2026-12-31 23:59:58"));
  texts.SetBuffer(vb::Variant(std::string(3 * 8, '\0')));
  texts.SetArraySize(3);
  texts.SetElementSize(8);
  // Full slots hold no NUL: each must still end at its slot.
  texts.SetElement(0, vb::Variant::Null());
  // Both texts have eight characters and fill their slots. Read up to the next NUL, row 1 would
  // run on into row 2 and give "fullslotlastfull".
  texts.SetElement(1, vb::Variant("fullslot"));
  texts.SetElement(2, vb::Variant("lastfull"));

  // The order must match the placeholders of the INSERT, since the arrays are bound by position.
  // Positions count from 1, hence p + 1. The arrays stay in scope until Execute has run.
  ParameterArray* all[] = {&numbers, &integers, &longs, &doubles, &dates, &texts};
  for (int p = 0; p < 6; ++p) {
    vb::Variant rc = all[p]->BindParam(c, q, p + 1);
    ASSERT_EQ(rc, vb::Variant(int32_t{0})) << "parameter " << p + 1;
  }
  ASSERT_GE(Execute(c, q, -1), 0);
  ASSERT_EQ(FreeSQL(c, q), 0);

  int32_t r = MakeSQL(c, "SELECT n, i, l, d, t, s FROM fd_param_rows ORDER BY n");
  ASSERT_GE(r, 0);
  ASSERT_GE(Execute(c, r, -1), 0);
  std::vector<char> path(4096 + 64);
  int32_t affected = 0;
  ASSERT_EQ(NextResult(c, r, path.data(), &affected), 1);
  std::vector<std::vector<std::string>> rows;
  char value[300];
  while (NextRecord(c, r) > 0) {
    std::vector<std::string> row;
    for (int col = 1; col <= 6; ++col) {
      int32_t g = GetFieldByIndex(c, r, col, value, sizeof(value));
      ASSERT_GE(g, 0);
      // A result of 0 marks a null field. The buffer is shared by the columns and is not read in
      // that case, as it may still hold the text of the field before.
      row.push_back(g == 0 ? "NULL" : value);
    }
    rows.push_back(row);
  }
  FreeSQL(c, r);
  // Dropping the table and closing the connection come before the row checks, so a wrong value
  // there does not leave the table behind.
  ExecuteDirect(c, "DROP TABLE fd_param_rows");
  CloseDatabase(c);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0][1], "-32768");
  EXPECT_EQ(rows[1][1], "NULL");
  EXPECT_EQ(rows[2][1], "32767");
  EXPECT_EQ(rows[0][2], "2147483647");
  EXPECT_EQ(rows[1][2], "-5");
  EXPECT_EQ(rows[2][2], "NULL");
  // Compared as numbers, because engines may write the same double in different ways.
  EXPECT_EQ(std::stod(rows[0][3]), 0.25);
  EXPECT_EQ(std::stod(rows[1][3]), -1e10);
  EXPECT_EQ(rows[2][3], "NULL");
  // The first 19 characters run up to the seconds; a fraction that an engine may add is ignored.
  EXPECT_EQ(rows[0][4].substr(0, 19), "2001/02/03 04:05:06");
  EXPECT_EQ(rows[1][4], "NULL");
  EXPECT_EQ(rows[2][4].substr(0, 19), "2026/12/31 23:59:58");
  EXPECT_EQ(rows[0][5], "NULL");
  EXPECT_EQ(rows[1][5], "fullslot");
  EXPECT_EQ(rows[2][5], "lastfull");
}

TEST(ParameterArrayEngine, InsertsEveryKindIntoSqlite) {
  FD_REQUIRE_ENV(dsn, "FD_TEST_SQLITE_DSN");
  InsertEveryKind("DSN=" + dsn,
                  "CREATE TABLE fd_param_rows (n INTEGER, i SMALLINT, l INTEGER, d DOUBLE, "
                  "t TIMESTAMP, s VARCHAR(8))");
}

// PostgreSQL has no type named DOUBLE, so the column is declared DOUBLE PRECISION.
TEST(ParameterArrayEngine, InsertsEveryKindIntoPostgres) {
  FD_REQUIRE_ENV(dsn, "FD_TEST_PG_DSN");
  FD_REQUIRE_ENV(user, "FD_TEST_DB_USER");
  FD_REQUIRE_ENV(password, "FD_TEST_DB_PASSWORD");
  InsertEveryKind("DSN=" + dsn + ";UID=" + user + ";PWD=" + password,
                  "CREATE TABLE fd_param_rows (n INTEGER, i SMALLINT, l INTEGER, "
                  "d DOUBLE PRECISION, t TIMESTAMP, s VARCHAR(8))");
}

}  // namespace

namespace {

// The date column is a DATETIME: depending on the server's settings, a MariaDB TIMESTAMP turns an
// inserted NULL into the current time, and the null in the second row would be lost.
TEST(ParameterArrayEngine, InsertsEveryKindIntoMariaDb) {
  FD_REQUIRE_ENV(dsn, "FD_TEST_MARIADB_DSN");
  FD_REQUIRE_ENV(user, "FD_TEST_DB_USER");
  FD_REQUIRE_ENV(password, "FD_TEST_DB_PASSWORD");
  InsertEveryKind("DSN=" + dsn + ";UID=" + user + ";PWD=" + password,
                  "CREATE TABLE fd_param_rows (n INTEGER, i SMALLINT, l INTEGER, d DOUBLE, "
                  "t DATETIME, s VARCHAR(8))");
}

}  // namespace
