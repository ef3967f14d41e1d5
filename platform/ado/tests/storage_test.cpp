// The recordset's column storage: filled rows (not rows added one by one),
// edits over them, sorts, clones and the memory the rows take.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <limits>

#include "ado/connection.h"
#include "ado/recordset.h"
#include "fdtest/errors.h"
#include "fdtest/fixtures.h"
#include "vb/error.h"
#include "vb/variant.h"

using namespace ado;
using vb::Variant;

namespace {

// A column with the lowest and the highest value of its type.
struct Extremes {
  const char* name;
  int32_t type;
  int64_t size;
  uint8_t precision, scale;
  Variant low, high;
};

std::vector<Extremes> EveryTypeAtItsExtremes() {
  const std::string all256 = [] {
    std::string s;
    for (int i = 1; i < 128; ++i) s += static_cast<char>(i == '\r' || i < 32 ? 'x' : i);
    return s;
  }();
  vb::Bytes bytes256;
  for (int i = 0; i < 256; ++i) bytes256.push_back(static_cast<uint8_t>(i));
  return {
      {"i1", adTinyInt, 0, 0, 0, int16_t{-128}, int16_t{127}},
      {"ui1", adUnsignedTinyInt, 0, 0, 0, uint8_t{0}, uint8_t{255}},
      {"i2", adSmallInt, 0, 0, 0, int16_t{-32768}, int16_t{32767}},
      {"ui2", adUnsignedSmallInt, 0, 0, 0, int32_t{0}, int32_t{65535}},
      {"i4", adInteger, 0, 0, 0, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()},
      {"ui4", adUnsignedInt, 0, 0, 0, int64_t{0}, int64_t{4294967295LL}},
      {"i8", adBigInt, 0, 0, 0, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()},
      // Above the signed range a Decimal: one column of two kinds.
      {"ui8", adUnsignedBigInt, 0, 0, 0, int64_t{0}, vb::Decimal{"18446744073709551615"}},
      {"r4", adSingle, 0, 0, 0, -FLT_MAX, FLT_MAX},
      {"r8", adDouble, 0, 0, 0, -DBL_MAX, DBL_MIN},
      {"cy", adCurrency, 0, 0, 0, vb::Currency{-922337203685477580LL}, vb::Currency{922337203685477580LL}},
      {"bit", adBoolean, 0, 0, 0, false, true},
      {"dec", adDecimal, 0, 28, 4, vb::Decimal{"-999999999999999999999999.9999"}, vb::Decimal{"0.0001"}},
      {"num", adNumeric, 0, 38, 0, vb::Decimal{"-99999999999999999999999999999999999999"},
       vb::Decimal{"99999999999999999999999999999999999999"}},
      {"dt", adDate, 0, 0, 0, vb::DateTime(100, 1, 1, 0, 0, 0), vb::DateTime(9999, 12, 31, 23, 59, 59)},
      {"d", adDBDate, 0, 0, 0, vb::DateSerial(100, 1, 1), vb::DateSerial(9999, 12, 31)},
      {"t", adDBTime, 0, 0, 0, vb::Date{0}, vb::DateTime(1899, 12, 30, 23, 59, 59)},
      {"ts", adDBTimeStamp, 0, 0, 0, vb::DateTime(1753, 1, 1, 0, 0, 0, 1), vb::DateTime(9999, 12, 31, 23, 59, 59, 999)},
      {"guid", adGUID, 0, 0, 0, "{00000000-0000-0000-0000-000000000000}", "{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}"},
      {"ch", adChar, 4, 0, 0, "    ", "zzzz"},
      {"wch", adWChar, 2, 0, 0, "\xC3\xA4\xC3\xB6", "\xF0\x9F\x98\x80\xE2\x82\xAC"},
      {"vc", adVarChar, 200, 0, 0, "", all256},
      {"lvc", adLongVarChar, 0, 0, 0, "", std::string(70000, 'q')},
      {"vwc", adVarWChar, 10, 0, 0, "", "\xE6\x97\xA5\xE6\x9C\xAC"},
      {"lvwc", adLongVarWChar, 0, 0, 0, "a", std::string(40000, 'w') + "\xC3\xA9"},
      {"bin", adBinary, 2, 0, 0, vb::Bytes{0, 0}, vb::Bytes{255, 255}},
      {"vb", adVarBinary, 256, 0, 0, vb::Bytes{}, bytes256},
      {"lvb", adLongVarBinary, 0, 0, 0, vb::Bytes{0}, vb::Bytes(90000, 0xFE)},
  };
}

FieldInfo Info(const char* name, int32_t type, int64_t size = 0, int32_t attributes = adFldIsNullable) {
  FieldInfo f;
  f.name = name;
  f.type = type;
  f.definedSize = size;
  f.attributes = attributes;
  return CompleteFieldInfo(f);
}

std::vector<FieldInfo> FieldsOf(const std::vector<Extremes>& cols) {
  std::vector<FieldInfo> fields;
  for (const auto& c : cols) {
    FieldInfo f;
    f.name = c.name;
    f.type = c.type;
    f.definedSize = c.size;
    f.precision = c.precision;
    f.numericScale = c.scale;
    f.attributes = adFldIsNullable | adFldMayBeNull | adFldUpdatable;
    fields.push_back(CompleteFieldInfo(f));
  }
  return fields;
}

void ExpectRow(Recordset& rs, const std::vector<Extremes>& cols, Variant Extremes::*which) {
  for (size_t i = 0; i < cols.size(); ++i) {
    SCOPED_TRACE(cols[i].name);
    const Variant& v = rs.Fields(static_cast<int32_t>(i)).Value();
    if (which) EXPECT_TRUE(v == CoerceToType(cols[i].type, cols[i].*which)) << v << " for " << cols[i].*which;
    else EXPECT_TRUE(v.isNull()) << v;
  }
}

TEST(Storage, EveryTypeThroughFillReadEditSaveAndReopen) {
  fdtest::ScratchDir dir;
  auto cols = EveryTypeAtItsExtremes();
  std::vector<std::vector<Variant>> rows(3);
  for (const auto& c : cols) {
    rows[0].push_back(CoerceToType(c.type, c.low));
    rows[1].push_back(CoerceToType(c.type, c.high));
    rows[2].push_back(Variant::Null());
  }
  auto rs = Recordset::Create();
  rs->OpenWithRows(FieldsOf(cols), std::move(rows));
  ASSERT_EQ(rs->RecordCount(), 3);

  // Read as filled.
  ExpectRow(*rs, cols, &Extremes::low);
  rs->MoveNext();
  ExpectRow(*rs, cols, &Extremes::high);
  rs->MoveNext();
  ExpectRow(*rs, cols, nullptr);

  // Edit: the Null row takes the highs, the highs become Null, the lows
  // stay, a new row takes the lows; originals are the filled values.
  for (size_t i = 0; i < cols.size(); ++i) rs->Fields(static_cast<int32_t>(i)).SetValue(cols[i].high);
  rs->MovePrevious();
  for (size_t i = 0; i < cols.size(); ++i) {
    SCOPED_TRACE(cols[i].name);
    Field& f = rs->Fields(static_cast<int32_t>(i));
    f.SetValue(Variant::Null());
    EXPECT_TRUE(f.OriginalValue() == CoerceToType(cols[i].type, cols[i].high));
  }
  rs->AddNew();
  for (size_t i = 0; i < cols.size(); ++i) rs->Fields(static_cast<int32_t>(i)).SetValue(cols[i].low);
  rs->Update();

  std::string path = (dir / "extremes.xml").string();
  rs->Save(path);
  auto back = Recordset::Create();
  back->Open(path, nullptr, adOpenStatic, adLockBatchOptimistic, adCmdFile);
  ASSERT_EQ(back->RecordCount(), 4);
  for (size_t i = 0; i < cols.size(); ++i) {
    SCOPED_TRACE(cols[i].name);
    EXPECT_EQ(back->Fields(static_cast<int32_t>(i)).Type(), cols[i].type);
  }
  ExpectRow(*back, cols, &Extremes::low);
  back->MoveNext();
  ExpectRow(*back, cols, nullptr);
  back->MoveNext();
  ExpectRow(*back, cols, &Extremes::high);
  back->MoveNext();
  ExpectRow(*back, cols, &Extremes::low);

  // The reopened rows take edits as filled ones do, and give them back.
  back->MoveFirst();
  back->Fields("i4").SetValue(5);
  back->CancelBatch();
  back->MoveFirst();
  ExpectRow(*back, cols, &Extremes::low);
}

// A value's text straight from the rows is the text of its Variant, for
// every type, in filled rows, in changed ones and in a column of two kinds.
TEST(Storage, TextOfAValueIsTheTextOfItsVariant) {
  auto cols = EveryTypeAtItsExtremes();
  std::vector<std::vector<Variant>> rows(3);
  for (const auto& c : cols) {
    rows[0].push_back(CoerceToType(c.type, c.low));
    rows[1].push_back(Variant::Null());
    rows[2].push_back(CoerceToType(c.type, c.high));
  }
  auto rs = Recordset::Create();
  rs->OpenWithRows(FieldsOf(cols), std::move(rows));
  // The last row changed (an overlay), and a row added.
  rs->MoveLast();
  rs->Fields("vc").SetValue("changed");
  rs->Fields("i4").SetValue(Variant::Null());
  rs->AddNew();
  for (size_t i = 0; i < cols.size(); ++i) rs->Fields(static_cast<int32_t>(i)).SetValue(cols[i].low);
  rs->Update();
  std::string room;
  int row = 0;
  for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext(), ++row) {
    for (size_t i = 0; i < cols.size(); ++i) {
      SCOPED_TRACE(std::string(cols[i].name) + " of row " + std::to_string(row));
      Field& f = rs->Fields(static_cast<int32_t>(i));
      const std::optional<std::string_view> text = f.Text(room);
      const Variant& v = f.Value();
      ASSERT_EQ(text.has_value(), !v.isNull() && !v.isEmpty());
      if (text) {
        EXPECT_EQ(*text, vb::CStr(v));
      }
    }
  }
  EXPECT_EQ(row, 4);
}

// id, name, amount: filled, so the rows live in the columns.
std::shared_ptr<Recordset> Filled(std::vector<std::vector<Variant>> rows) {
  std::vector<FieldInfo> fields = {Info("id", adInteger), Info("name", adVarWChar, 20), Info("amount", adDouble)};
  auto rs = Recordset::Create();
  rs->OpenWithRows(std::move(fields), std::move(rows));
  return rs;
}

std::vector<int> Ids(Recordset& rs) {
  std::vector<int> ids;
  if (rs.RecordCount() == 0) return ids;
  for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) ids.push_back(vb::CLng(rs["id"]));
  return ids;
}

TEST(Storage, BatchStatesOverFilledRows) {
  auto rs = Filled({{1, "a", 1.0}, {2, "b", 2.0}, {3, "c", 3.0}});
  rs->MoveFirst();
  rs->Fields("name").SetValue("A");
  rs->MoveNext();
  rs->Delete();
  rs->SetFilter(adFilterPendingRecords);
  EXPECT_EQ(Ids(*rs), std::vector<int>({1}));
  rs->SetFilter(adFilterNone);
  rs->CancelBatch();
  EXPECT_EQ(Ids(*rs), std::vector<int>({1, 2, 3}));
  rs->MoveFirst();
  EXPECT_EQ(rs->Fields("name").Value(), Variant("a"));

  // Written: the new value is the original of the next change.
  rs->Fields("name").SetValue("A");
  rs->UpdateBatch();
  rs->Fields("name").SetValue("AA");
  EXPECT_EQ(rs->Fields("name").OriginalValue(), Variant("A"));
  rs->CancelBatch();
  rs->MoveFirst();
  EXPECT_EQ(rs->Fields("name").Value(), Variant("A"));
}

TEST(Storage, ACloneEditedWhileAnotherFilters) {
  auto rs = Filled({{1, "ann", 5.0}, {2, "bob", 50.0}, {3, "amy", 500.0}, {4, Variant::Null(), 7.0}});
  auto filtering = rs->Clone();
  auto editing = rs->Clone();
  filtering->SetFilter("name LIKE 'a*'");
  ASSERT_EQ(Ids(*filtering), std::vector<int>({1, 3}));
  filtering->MoveFirst();
  EXPECT_EQ(filtering->Fields("name").Value(), Variant("ann"));  // read, so made once

  // The other clone changes the row the filter stands on, and others.
  editing->MoveFirst();
  editing->Fields("name").SetValue("zed");
  editing->MoveNext();
  editing->Fields("name").SetValue("abe");
  editing->MoveLast();
  editing->Delete();
  editing->AddNew();
  editing->Fields("id").SetValue(5);
  editing->Fields("name").SetValue("al");
  editing->Update();

  // The filtered clone reads the change at once; its rows follow at the
  // next filter, the deleted row gone and the added one in.
  EXPECT_EQ(filtering->Fields("name").Value(), Variant("zed"));
  EXPECT_EQ(filtering->RecordCount(), 2);
  filtering->SetFilter("name LIKE 'a*'");
  EXPECT_EQ(Ids(*filtering), std::vector<int>({2, 3, 5}));
  filtering->SetFilter("amount < 10");
  EXPECT_EQ(Ids(*filtering), std::vector<int>({1}));
  rs->SetFilter(adFilterNone);
  EXPECT_EQ(Ids(*rs), std::vector<int>({1, 2, 3, 5}));
}

TEST(Storage, SortIsStableOnEqualKeys) {
  // Equal keys in fill order: names equal but for letter case, amounts
  // equal, Nulls; one row edited after the fill, one added.
  auto rs = Filled({{1, "b", 2.0},
                    {2, "B", Variant::Null()},
                    {3, "a", 2.0},
                    {4, Variant::Null(), 1.0},
                    {5, "b", 2.0},
                    {6, "A", Variant::Null()}});
  rs->MoveLast();
  rs->Fields("name").SetValue("a");  // 6: "A" -> "a", still equal to 3
  rs->AddNew();
  rs->Fields("id").SetValue(7);
  rs->Fields("name").SetValue("B");
  rs->Fields("amount").SetValue(1.0);
  rs->Update();
  struct Case {
    const char* sort;
    std::vector<int> ids;
  } cases[] = {
      {"name", {4, 3, 6, 1, 2, 5, 7}},    {"name DESC", {1, 2, 5, 7, 3, 6, 4}},
      {"amount", {2, 6, 4, 7, 1, 3, 5}},  {"amount DESC, name", {3, 1, 5, 4, 7, 6, 2}},
      {"id DESC", {7, 6, 5, 4, 3, 2, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sort);
    rs->SetSort(c.sort);
    EXPECT_EQ(Ids(*rs), c.ids);
  }
}

TEST(Storage, SortOfAColumnOfMixedKindsFollowsVariantOrder) {
  // Numbers below texts, Empty with Null first, False before True.
  std::vector<FieldInfo> fields = {Info("id", adInteger), Info("v", adVariant)};
  auto rs = Recordset::Create();
  rs->OpenWithRows(std::move(fields), {{1, "x"}, {2, 10}, {3, Variant()}, {4, 2.5}, {5, Variant::Null()}, {6, "X"}});
  rs->SetSort("v");
  EXPECT_EQ(Ids(*rs), std::vector<int>({3, 5, 4, 2, 1, 6}));
  auto flags = Recordset::Create();
  flags->OpenWithRows({Info("id", adInteger), Info("v", adBoolean)},
                      {{1, true}, {2, false}, {3, Variant::Null()}, {4, true}});
  flags->SetSort("v DESC");
  EXPECT_EQ(Ids(*flags), std::vector<int>({1, 4, 2, 3}));
}

TEST(Storage, RowsAddedOneByOneStayCompactAndReadAsSet) {
  auto rs = Filled({});
  auto watcher = rs->Clone();
  int64_t valueBytes = 0;
  for (int i = 1; i <= 20000; ++i) {
    rs->AddNew();
    rs->Fields("id").SetValue(i);
    std::string name = "name " + std::to_string(i);
    rs->Fields("name").SetValue(name);
    rs->Fields("amount").SetValue(i * 0.5);
    rs->Update();
    valueBytes += 16 + static_cast<int64_t>(name.size());
  }
  // Growth may reserve as much again as the rows take; a Variant a value
  // (as rows added used to be held) would take over five times the values.
  EXPECT_LE(rs->HeldBytes(), 3 * valueBytes);

  // The row being added changes under a clone's eyes, value by value.
  rs->AddNew();
  rs->Fields("id").SetValue(20001);
  watcher->SetFilter(adFilterNone);
  watcher->MoveLast();
  EXPECT_EQ(watcher->Fields("id").Value(), Variant(int32_t{20001}));
  EXPECT_TRUE(watcher->Fields("name").Value().isNull());
  rs->Fields("name").SetValue("late");
  rs->Fields("id").SetValue(20002);
  EXPECT_EQ(watcher->Fields("id").Value(), Variant(int32_t{20002}));
  EXPECT_EQ(watcher->Fields("name").Value(), Variant("late"));
  EXPECT_TRUE(watcher->Fields("id").OriginalValue().isNull());

  // A row added and emptied again is dropped by CancelUpdate; one with a
  // value is kept.
  rs->Fields("name").SetValue(Variant::Null());
  rs->Fields("id").SetValue(Variant::Null());
  rs->CancelUpdate();
  EXPECT_EQ(rs->RecordCount(), 20000);
  rs->AddNew();
  rs->Fields("amount").SetValue(1.5);
  rs->CancelUpdate();
  EXPECT_EQ(rs->RecordCount(), 20001);
  rs->MoveFirst();
  EXPECT_EQ(rs->Fields("name").Value(), Variant("name 1"));
  rs->SetSort("amount DESC");
  EXPECT_EQ(rs->Fields("id").Value(), Variant(int32_t{20000}));
}

TEST(Storage, AHundredThousandRowFillHoldsLessThanTwiceItsValues) {
  FD_REQUIRE_ENV(dsn, "FD_TEST_SQLITE_DSN");
  (void)dsn;
  fdtest::ScratchDir dir;
  auto conn = Connection::Create();
  conn->Open("Driver=SQLite3;Database=" + (dir / "fill.db").string());
  conn->Execute(
      "create table t (id integer primary key, name varchar(40), amount double, stamp timestamp, maybe integer)",
      nullptr, adExecuteNoRecords);
  conn->Execute(
      "with recursive n(i) as (select 1 union all select i + 1 from n where i < 100000) "
      "insert into t select i, substr('row ' || i || ' of the storage test, padded to forty', 1, 40), i * 0.25, "
      "'2026-01-02 03:04:05', case when i % 3 = 0 then null else i end from n",
      nullptr, adExecuteNoRecords);
  auto rs = Recordset::Create();
  rs->Open("select id, name, amount, stamp, maybe from t", conn);
  ASSERT_EQ(rs->RecordCount(), 100000);
  int64_t valueBytes = 0;
  for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
    for (int32_t i = 0; i < rs->Fields().Count(); ++i) {
      const Variant& v = rs->Fields(i).Value();
      if (v.isNull()) continue;
      valueBytes += v.isString() ? static_cast<int64_t>(v.str().size()) : 8;
    }
  }
  EXPECT_GT(valueBytes, 100000 * 60);
  EXPECT_GE(rs->HeldBytes(), valueBytes);
  EXPECT_LE(rs->HeldBytes(), 2 * valueBytes);
  // A clone shares the rows: only its view is more.
  auto clone = rs->Clone();
  EXPECT_LE(clone->HeldBytes(), rs->HeldBytes() + 100000 * 8);
}

}  // namespace
