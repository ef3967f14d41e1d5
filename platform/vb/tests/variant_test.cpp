/*
 * Holds the Variant layer to Visual Basic's behaviour: conversions, date serials, comparison,
 * Collection and raised errors. Most checks compare a result with a literal, while failing calls
 * go through ErrorNumberOf, which turns the raised fdk::Error into its number. The rounding rule
 * of CLng reappears in other places, such as range checks and Collection indexes.
 */
#include <gtest/gtest.h>

#include "fdtest/errors.h"
#include "vb/collection.h"
#include "vb/errors.h"
#include "vb/variant.h"

using namespace vb;

namespace {

using fdtest::ErrorNumberOf;

TEST(VariantConversion, RoundingIsBankers) {
  struct Case {
    double in;
    int32_t lng;
  } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2}, {2.4999, 2}, {2.5001, 3}};
  // Ties go to the even neighbour: 1.5 and 2.5 both give 2. Just beside a tie the nearer number
  // wins, so 2.5001 gives 3. The inputs fit both integer types, so one table serves CLng and CInt.
  for (const auto& c : cases) {
    EXPECT_EQ(CLng(c.in), c.lng) << c.in;
    EXPECT_EQ(CInt(c.in), c.lng) << c.in;
  }
  EXPECT_EQ(CLng("2.5"), 2);
  EXPECT_EQ(CLng(" 3.5 "), 4);
  // Currency holds the amount times 10000: 25000 is 2.5 and goes to the even 2, 35000 is 3.5 and
  // goes to 4. -25001 is -2.5001, past the tie, and gives -3.
  EXPECT_EQ(CLng(Currency{25000}), 2);
  EXPECT_EQ(CLng(Currency{35000}), 4);
  EXPECT_EQ(CLng(Currency{-25001}), -3);
  EXPECT_EQ(CLng(true), -1);
  EXPECT_EQ(CLng(Variant()), 0);
  EXPECT_EQ(CLng("&HFF"), 255);
  EXPECT_EQ(CLng("&HFFFFFFFF"), -1);  // 32-bit hex literals wrap as in VB
  EXPECT_EQ(CInt("1e3"), 1000);
  // Rounding comes before the range check, so -0.5 becomes 0 and fits a byte that has no negative
  // values.
  EXPECT_EQ(CByte(-0.5), 0);
  EXPECT_EQ(CLngLng("9007199254740993"), 9007199254740993LL);  // exact beyond a double
}

TEST(VariantConversion, ErrorsAreVbNumbers) {
  // The numbers are VB's own: 6 is overflow, 13 type mismatch, 94 invalid use of Null. The
  // overflow rows sit just past the limits after rounding: 32767.5 is a tie that goes to the even
  // 32768, one too many for CInt.
  struct Case {
    std::function<void()> f;
    int number;
  } cases[] = {
      {[] { CLng("abc"); }, 13},
      {[] { CLng(Variant::Null()); }, 94},
      {[] { CLng(2147483647.5); }, 6},
      {[] { CLng(-2147483648.6); }, 6},
      {[] { CInt(32767.5); }, 6},
      {[] { CInt(-32768.6); }, 6},
      {[] { CDbl("1.2.3"); }, 13},
      {[] { CStr(Variant::Null()); }, 94},
      {[] { CDate("31/31/2001"); }, 13},
      {[] { CDate("2001-02-29"); }, 13},
      {[] { CBool("maybe"); }, 13},
      {[] { CByte(256); }, 6},
      {[] { CBool(""); }, 13},
      {[] { CDbl(""); }, 13},
      {[] { CLngLng("99999999999999999999"); }, 6},
      {[] { CDate(Variant(vb::Bytes{1})); }, 13},
      {[] { CStr(Variant(std::make_shared<Collection>())); }, 13},
  };
  // A call that returns normally gives 0, which matches no row. The index goes into the message
  // because a lambda has no text to print.
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(ErrorNumberOf(cases[i].f), cases[i].number) << "case " << i;
  // The smallest int32_t is written as a subtraction, since 2147483648 alone doesn't fit an int
  // and would change the literal's type.
  EXPECT_EQ(CLng(-2147483648.4), -2147483647 - 1);
  EXPECT_EQ(CInt(-32768.5), -32768);  // half to even stays in range
}

TEST(VariantConversion, TextForms) {
  EXPECT_EQ(CStr(true), "True");
  EXPECT_EQ(CStr(0.1), "0.1");
  EXPECT_EQ(CStr(1e20), "1E+20");
  EXPECT_EQ(CStr(1.0 / 3.0), "0.333333333333333");
  EXPECT_EQ(CStr(Currency{-12345}), "-1.2345");
  // Currency drops trailing zeros, while the Decimal below keeps the text it was given, 12.50.
  EXPECT_EQ(CStr(Currency{120000}), "12");
  EXPECT_EQ(CStr(Decimal{"12.50"}), "12.50");
  EXPECT_EQ(CStr(DateTime(2001, 5, 17, 8, 30, 0)), "2001-05-17 08:30:00");
  EXPECT_EQ(CStr(DateSerial(2001, 5, 17)), "2001-05-17 00:00:00");
  // Day zero prints the time alone, whereas midnight of another day prints in full with 00:00:00.
  EXPECT_EQ(CStr(Date{0.5}), "12:00:00");
  EXPECT_TRUE(CBool("true"));
  EXPECT_FALSE(CBool("0"));
  EXPECT_TRUE(CBool(" -1 "));
  // 1.23456 times 10000 is 12345.6, which rounds to 12346 at Currency's four decimals.
  EXPECT_EQ(CCur(Decimal{"1.23456"}).scaled, 12346);
  EXPECT_DOUBLE_EQ(CDbl("1.5E3"), 1500.0);
  EXPECT_DOUBLE_EQ(CDbl("-.25"), -0.25);
}

TEST(VariantDates, SerialNumbersMatchVb) {
  EXPECT_DOUBLE_EQ(DateSerial(1899, 12, 30).serial, 0);
  EXPECT_DOUBLE_EQ(DateSerial(1900, 1, 1).serial, 2);
  EXPECT_DOUBLE_EQ(DateSerial(2000, 1, 1).serial, 36526);
  EXPECT_DOUBLE_EQ(DateTime(2001, 5, 17, 18, 0, 0).serial, 37028.75);
  // Before the epoch the fraction still counts forward in the day.
  EXPECT_DOUBLE_EQ(DateTime(1899, 12, 29, 12, 0, 0).serial, -1.5);
  // The whole part -1 names the day and 0.5 is noon on it. Taking the floor, -2, would land on 28
  // December.
  DateParts p = SplitDate(Date{-1.5});
  EXPECT_EQ(p.day, 29);
  EXPECT_EQ(p.hour, 12);
}

TEST(VariantDates, CDateOfText) {
  // Slashed dates with the year last read month first, the year 99 means 1999, and 12:00 AM is
  // hour 0. A time without a date falls on day zero, 1899-12-30.
  struct Case {
    const char* text;
    const char* iso;
  } cases[] = {
      {"2001-05-17", "2001-05-17 00:00:00"},
      {"2001-05-17 08:30:00", "2001-05-17 08:30:00"},
      {"2001/05/17 08:30:00", "2001-05-17 08:30:00"},
      {"2001-05-17T08:30:05", "2001-05-17 08:30:05"},
      {"2001-05-17 08:30:05.123", "2001-05-17 08:30:05.123"},  // milliseconds kept
      {"5/17/2001", "2001-05-17 00:00:00"},
      {"5/17/2001 8:30:00 PM", "2001-05-17 20:30:00"},
      {"12/31/99 12:00 AM", "1999-12-31 00:00:00"},
      {" 2000-02-29 23:59 ", "2000-02-29 23:59:00"},
      {"08:30:00", "1899-12-30 08:30:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatIsoDateTime(CDate(c.text)), c.iso) << c.text;
  EXPECT_FALSE(IsDate("2001-13-01"));
  EXPECT_FALSE(IsDate("hello"));
  EXPECT_FALSE(IsDate("25:00"));
  EXPECT_DOUBLE_EQ(CDate(37028.5).serial, 37028.5);
}

TEST(VariantCompare, VbRules) {
  // A Null on either side gives no result at all, not even for two Nulls. The checks below may
  // dereference because neither side is Null.
  EXPECT_FALSE(Compare(Variant::Null(), 1).has_value());
  EXPECT_FALSE(Compare(Variant::Null(), Variant::Null()).has_value());
  EXPECT_EQ(*Compare(1, 1.0), 0);
  EXPECT_EQ(*Compare(int16_t(2), int64_t(10)), -1);
  EXPECT_EQ(*Compare(true, -1), 0);
  // By default the bytes decide, and a (97) sorts above A (65). The third argument of the next
  // check makes the comparison case-blind.
  EXPECT_EQ(*Compare("abc", "ABC"), 1);
  EXPECT_EQ(*Compare("abc", "ABC", true), 0);
  EXPECT_EQ(*Compare(10, "5"), -1);  // a number sorts below any text
  // An Empty variant equals both 0 and the empty string.
  EXPECT_EQ(*Compare(Variant(), 0), 0);
  EXPECT_EQ(*Compare(Variant(), ""), 0);
  EXPECT_EQ(*Compare(Currency{10000}, 1.0), 0);
  EXPECT_EQ(*Compare(DateSerial(2001, 1, 1), DateSerial(2000, 1, 1)), 1);
}

TEST(Collection, KeysIndexesAndErrors) {
  Collection c;
  c.Add("a", "First");
  c.Add("b");
  // Add takes item, key, before and after. The order grows from a, b to z, a, b and then z, a, m,
  // b.
  c.Add("z", "Zed", Variant(1));                   // before the first
  c.Add("m", "Mid", Variant(), Variant("first"));  // after the key, case-blind
  ASSERT_EQ(c.Count(), 4);
  EXPECT_EQ(c.Item(1).str(), "z");
  EXPECT_EQ(c.Item(2).str(), "a");
  EXPECT_EQ(c.Item(3).str(), "m");
  EXPECT_EQ(c.Item(4).str(), "b");
  EXPECT_EQ(c.Item("FIRST").str(), "a");
  EXPECT_EQ(c.Item(2.5).str(), "a");  // index rounds as CLng
  // 457 is a key already in use, whatever its case. An unknown key raises 5, and an index outside
  // 1 to Count raises 9.
  EXPECT_EQ(ErrorNumberOf([&] { c.Add("x", "zED"); }), 457);
  EXPECT_EQ(ErrorNumberOf([&] { c.Item("nope"); }), 5);
  EXPECT_EQ(ErrorNumberOf([&] { c.Item(0); }), 9);
  EXPECT_EQ(ErrorNumberOf([&] { c.Item(5); }), 9);
  EXPECT_EQ(ErrorNumberOf([&] { c.Remove("nope"); }), 5);
  c.Remove("mid");
  EXPECT_EQ(c.Count(), 3);
  EXPECT_FALSE(c.Contains("Mid"));
  // Removing an item frees its key for reuse. The new item goes to the end, fourth after z, a and
  // b.
  c.Add("again", "MID");
  EXPECT_EQ(c.Item(4).str(), "again");
  // Objects go in as they are (result collections hold recordsets).
  auto inner = std::make_shared<Collection>();
  inner->Add(42);
  c.Add(inner, "inner");
  EXPECT_EQ(c.Item("inner").objectAs<Collection>(), inner);
  EXPECT_EQ(c.Item("inner").type(), VarType::Object);
}

TEST(Errors, ReRaiseKeepsEverything) {
  // Two try blocks are needed: what ReRaiseError throws inside the inner handler can only be
  // caught by an enclosing one.
  try {
    try {
      throw fdk::Error(3021, "ADODB.Recordset", "no current record");
    } catch (const fdk::Error& e) {
      ReRaiseError(e);
    }
  } catch (const fdk::Error& e) {
    EXPECT_EQ(e.number(), 3021);
    EXPECT_EQ(e.source(), "ADODB.Recordset");
    EXPECT_EQ(e.description(), "no current record");
  }
}

}  // namespace
