/*
 * Checks the helpers that detach data from an ADO recordset: full copies, copies limited to a
 * number of rows, empty copies of the layout, and taking the first recordset out of a result
 * collection. Copying begins at the source's current row and moves the source forward, so the
 * position of the source is part of what the tests check and often has to be reset before values
 * are compared. ProviderResult builds most sources in memory; the last test repeats the work on a
 * SQLite query.
 */
#include "fdk/foundation/recordset_copy.h"

#include <gtest/gtest.h>

#include "ado/connection.h"
#include "ado/types.h"
#include "fdtest/fixtures.h"
#include "field_info.h"
#include "vb/error.h"

namespace fdk {
namespace {

using vb::Variant;

using test::Column;

// A source as a provider delivers it: a computed column without a name,
// a long text, a binary and a numeric column.
std::shared_ptr<ado::Recordset> ProviderResult(int rows) {
  // Types, sizes, precision, scale and attributes vary between the columns, so a property that a
  // copy drops or mixes up shows in the comparison.
  std::vector<ado::FieldInfo> fields = {
      Column("a", ado::adInteger, 4, 10, 0, ado::adFldIsNullable | ado::adFldMayBeNull),
      Column("b", ado::adVarWChar, 20, 0, 0, ado::adFldUpdatable),
      Column("", ado::adInteger, 4, 10, 0, 0),
      Column("memo", ado::adLongVarWChar, 1073741823, 0, 0, ado::adFldLong),
      Column("blob", ado::adLongVarBinary, 2147483647, 0, 0, ado::adFldLong),
      Column("amount", ado::adNumeric, 19, 18, 4, ado::adFldIsNullable),
  };
  std::vector<std::vector<Variant>> values;
  for (int i = 0; i < rows; ++i) {
    // Row 1, for example, holds 1, "row 1", 10, 100000 times "b", 70000 bytes of value 1 and a
    // null amount, while even rows have the amount 12.3456. Both long values exceed 65536, so a
    // copy cut at 64 KB would be noticed.
    values.push_back({Variant(int32_t{i}), Variant("row " + std::to_string(i)), Variant(int32_t{i * 10}),
                      Variant(std::string(100000, static_cast<char>('a' + i % 26))),
                      Variant(vb::Bytes(70000, static_cast<uint8_t>(i))),
                      i % 2 ? Variant::Null() : Variant(vb::Decimal{"12.3456"})});
  }
  auto rs = ado::Recordset::Create();
  rs->OpenWithRows(std::move(fields), std::move(values));
  return rs;
}

TEST(CopyRecordset, CopiesLayoutAndEveryValue) {
  auto source = ProviderResult(3);
  auto copy = CopyRecordset(*source);
  ASSERT_EQ(copy->Fields().Count(), 6);
  EXPECT_EQ(copy->CursorLocation(), ado::adUseClient);
  // The source has been read to its end, while the copy stands on its first row, ready for use.
  EXPECT_TRUE(source->Eof());
  EXPECT_EQ(copy->AbsolutePosition(), 1);
  EXPECT_EQ(copy->RecordCount(), 3);
  // The nameless column receives a name made of blanks, so names are left out of the property
  // comparison below.
  EXPECT_EQ(copy->Fields(Variant(int32_t{2})).Name(), "   ");
  for (int32_t i = 0; i < 6; ++i) {
    ado::Field& from = source->Fields(Variant(i));
    ado::Field& to = copy->Fields(Variant(i));
    EXPECT_EQ(to.Type(), from.Type()) << i;
    EXPECT_EQ(to.DefinedSize(), from.DefinedSize()) << i;
    EXPECT_EQ(to.Precision(), from.Precision()) << i;
    EXPECT_EQ(to.NumericScale(), from.NumericScale()) << i;
    EXPECT_EQ(to.Attributes(), from.Attributes()) << i;
  }
  // Copying left the source behind its last row; without going back there would be no current row
  // to compare with.
  source->MoveFirst();
  for (int row = 0; row < 3; ++row) {
    for (int32_t i = 0; i < 6; ++i) {
      EXPECT_EQ(copy->Fields(Variant(i)).Value(), source->Fields(Variant(i)).Value()) << row << "/" << i;
    }
    copy->MoveNext();
    source->MoveNext();
  }
  EXPECT_TRUE(copy->Eof());
  // The copy is the caller's own: changing it leaves the source alone.
  copy->MoveFirst();
  copy->Fields(Variant("b")).SetValue(Variant("changed"));
  copy->Update();
  source->MoveFirst();
  EXPECT_EQ(source->Fields(Variant("b")).Value(), Variant("row 0"));
}

TEST(CopyRecordset, FieldListChoosesAndOrdersFields) {
  auto source = ProviderResult(2);
  // The list is split at the comma and the blank after it is dropped. The fields come in the order
  // of the list, not in that of the source.
  auto copy = CopyRecordset(*source, "b, a");
  ASSERT_EQ(copy->Fields().Count(), 2);
  EXPECT_EQ(copy->Fields(Variant(int32_t{0})).Name(), "b");
  EXPECT_EQ(copy->Fields(Variant(int32_t{1})).Name(), "a");
  EXPECT_EQ(copy->Fields(Variant(int32_t{0})).Value(), Variant("row 0"));
  EXPECT_EQ(copy->Fields(Variant(int32_t{1})).Value(), Variant(int32_t{0}));
}

TEST(CopyRecordset, UnknownFieldNameFailsWithTheAdoError) {
  auto source = ProviderResult(2);
  try {
    CopyRecordset(*source, "a, nope");
    // Reached when nothing was thrown. An exception of another type than fdk::Error is not caught
    // here and fails the test as well.
    FAIL();
  } catch (const fdk::Error& e) {
    EXPECT_EQ(e.number(), ado::adErrItemNotFound);
  }
}

TEST(CopyRecordset, SourceAtItsEndGivesAnEmptyCopyWithTheLayout) {
  auto source = ProviderResult(2);
  source->MoveLast();
  // One step past the last row leaves no current row, so there is nothing to copy. The copy is
  // still open and has its fields; Bof and Eof both true is how ADO shows a recordset without
  // rows.
  source->MoveNext();
  auto copy = CopyRecordset(*source);
  EXPECT_EQ(copy->Fields().Count(), 6);
  EXPECT_TRUE(copy->Eof());
  EXPECT_TRUE(copy->Bof());
  EXPECT_EQ(copy->State(), ado::adStateOpen);
}

TEST(CopyRecordset, CopiesFromTheCurrentRowOn) {
  auto source = ProviderResult(5);
  // Moves from row 0 to row 3, which leaves rows 3 and 4 of the five to copy.
  source->Move(3);
  auto copy = CopyRecordset(*source, "a");
  EXPECT_EQ(copy->RecordCount(), 2);
  EXPECT_EQ(copy->Fields(Variant("a")).Value(), Variant(int32_t{3}));
}

TEST(CopyRecordsetTop, StopsAtRowMaxAndCopiesAtLeastOneRow) {
  struct Case {
    int rows;
    int32_t rowMax;
    int32_t expected;
  };
  // A limit of 0 or below counts as 1, a limit above the number of rows gives what there is, and
  // an empty source gives 0 rows in spite of the minimum of one.
  for (Case c : {Case{1000, 100, 100}, Case{1000, 0, 1}, Case{1000, -5, 1}, Case{3, 100, 3}, Case{0, 10, 0}}) {
    auto source = ProviderResult(c.rows);
    auto copy = CopyRecordsetTop(*source, c.rowMax, "a");
    EXPECT_EQ(copy->RecordCount(), c.expected) << c.rows << " " << c.rowMax;
    // Covers the cases where rows remain in the source. With 1000 rows and a limit of 100 the
    // source stands on the row whose value is 99, not on the one after it.
    if (c.expected > 0 && c.expected < c.rows) {
      // The source stays on the last copied row.
      EXPECT_EQ(source->Fields(Variant("a")).Value(), Variant(int32_t{c.expected - 1}));
      EXPECT_EQ(copy->Fields(Variant("a")).Value(), Variant(int32_t{0}));
    }
  }
}

TEST(CloneRecordsetLayout, GivesAnEmptyUpdatableRecordset) {
  auto source = ProviderResult(4);
  auto layout = CloneRecordsetLayout(*source, "amount, b");
  ASSERT_EQ(layout->Fields().Count(), 2);
  EXPECT_EQ(layout->Fields(Variant(int32_t{0})).Precision(), 18);
  EXPECT_EQ(layout->Fields(Variant(int32_t{0})).NumericScale(), 4);
  EXPECT_TRUE(layout->Eof());
  // Taking the layout does not move the source, unlike a copy of its rows.
  EXPECT_FALSE(source->Eof());
  layout->AddNew();
  layout->Fields(Variant("b")).SetValue(Variant("x"));
  // The row is accepted although "amount" was never set.
  layout->Update();
  EXPECT_EQ(layout->RecordCount(), 1);
}

TEST(FirstResultRecordset, TakesTheFirstResultAndReleasesTheCollection) {
  auto results = std::make_shared<vb::Collection>();
  auto rs = ProviderResult(1);
  results->Add(Variant(std::static_pointer_cast<vb::Object>(rs)));
  results->Add(Variant(int32_t{5}));
  // The pointer is passed by reference and comes back null, so a caller that still needs the other
  // results must keep its own pointer to the collection.
  auto first = FirstResultRecordset(results);
  // The result is the very recordset that was added, not a copy of it.
  EXPECT_EQ(first, rs);
  EXPECT_EQ(results, nullptr);

  auto counts = std::make_shared<vb::Collection>();
  counts->Add(Variant(int32_t{5}));
  // The first entry is a number and not a recordset, which gives null instead of an error.
  EXPECT_EQ(FirstResultRecordset(counts), nullptr);
}

TEST(CopyRecordset, CopiesAResultOfARealDriver) {
  // The variable serves just as a condition for this test; the database is a new file in the
  // scratch folder, opened by driver name.
  FD_REQUIRE_ENV(dsn, "FD_TEST_SQLITE_DSN");
  (void)dsn;
  fdtest::ScratchDir dir;
  auto connection = ado::Connection::Create();
  connection->Open("Driver=SQLite3;Database=" + (dir / "copy.db").string());
  connection->Execute("create table t (k integer primary key, name varchar(20), note text)", nullptr,
                      ado::adExecuteNoRecords);
  // Fills k from 1 to 1000; note is null for even k and "odd" for the others, so row 100 has a
  // null and row 101 a text.
  connection->Execute(
      "with recursive n(k) as (select 1 union all select k + 1 from n where k < 1000) "
      "insert into t select k, 'name ' || k, case when k % 2 = 0 then null else 'odd' end from n",
      nullptr, ado::adExecuteNoRecords);
  EXPECT_EQ(GetConnectionProperty(*connection, "DBMS Name"), "SQLite");
  // Asking for an unknown property does not raise an error.
  EXPECT_EQ(GetConnectionProperty(*connection, "no such property"), "");

  auto source = connection->Execute("select k, name, note, k * 2 from t order by k");
  auto top = CopyRecordsetTop(*source, 100);
  EXPECT_EQ(top->RecordCount(), 100);
  top->MoveLast();
  EXPECT_EQ(vb::CLng(top->Fields(Variant("k")).Value()), 100);
  EXPECT_EQ(top->Fields(Variant("name")).Value(), Variant("name 100"));
  EXPECT_TRUE(top->Fields(Variant("note")).Value().isNull());
  // The fourth column is an expression and is read by its index: 100 * 2 = 200. CLng makes the
  // check independent of the integer type the driver reports.
  EXPECT_EQ(vb::CLng(top->Fields(Variant(int32_t{3})).Value()), 200);

  // The rest of the source, from the row after the last copied one.
  source->MoveNext();
  auto rest = CopyRecordset(*source, "note, k");
  EXPECT_EQ(rest->RecordCount(), 900);
  EXPECT_EQ(vb::CLng(rest->Fields(Variant("k")).Value()), 101);
  EXPECT_EQ(rest->Fields(Variant("note")).Value(), Variant("odd"));
  connection->Close();
  // The copies outlive the connection.
  rest->MoveLast();
  EXPECT_EQ(vb::CLng(rest->Fields(Variant("k")).Value()), 1000);
}

}  // namespace
}  // namespace fdk
