// Tables of VB's conversions, comparisons and Collection keys.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "vb/collection.h"
#include "vb/errors.h"
#include "vb/variant.h"

namespace {

using vb::Variant;

// The result of a conversion as text, or "#n" for VB error n.
std::string Outcome(const std::function<std::string()>& convert) {
  // Turning a raised error into text lets one column of a table hold either a value or an error
  // number. Exceptions of other types are not caught and fail the test.
  try {
    return convert();
  } catch (const fdk::Error& e) {
    return "#" + std::to_string(e.number());
  }
}

// Seventeen significant digits tell any two different doubles apart, so a lost bit shows up in the
// text. That is why 1e300 appears as 1.0000000000000001e+300, while 2.5 stays "2.5".
std::string Number(double d) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.17g", d);
  return buffer;
}

// One row per kind of value: what CStr, CLng, CDbl, CBool and CDate make of it.
TEST(ConversionTable, EachKindThroughEachConversion) {
  struct Row {
    const char* what;
    Variant value;
    // The expected outcomes stand in the order in which the loop below checks them; "#94" is use
    // of Null, "#6" overflow and "#13" type mismatch.
    const char *cstr, *clng, *cdbl, *cbool, *cdate;
  };
  // Some rows mark a boundary. The LongLong is 2^53 + 1: CStr keeps it, CDbl gives its even
  // neighbour and CLng overflows. Byte 255 counts 255 days from 1899-12-30, which is 1900-09-11.
  // Double -0.5 lies on day zero at noon, because the time part counts forward even for a negative
  // serial. Decimal "12.50" rounds to the even 12, and Date 37028.75 rounds up to 37029.
  const Row rows[] = {
      {"Empty", Variant(), "", "0", "0", "False", "1899-12-30 00:00:00"},
      {"Null", Variant::Null(), "#94", "#94", "#94", "#94", "#94"},
      {"Boolean", Variant(true), "True", "-1", "-1", "True", "1899-12-29 00:00:00"},
      {"Integer", Variant(int16_t{-7}), "-7", "-7", "-7", "True", "1899-12-23 00:00:00"},
      {"Long", Variant(int32_t{2147483647}), "2147483647", "2147483647", "2147483647", "True", "#6"},
      {"LongLong", Variant(int64_t{9007199254740993}), "9007199254740993", "#6", "9007199254740992", "True", "#6"},
      {"Byte", Variant(uint8_t{255}), "255", "255", "255", "True", "1900-09-11 00:00:00"},
      {"Single", Variant(1.5f), "1.5", "2", "1.5", "True", "1899-12-31 12:00:00"},
      {"Double", Variant(2.5), "2.5", "2", "2.5", "True", "1900-01-01 12:00:00"},
      {"Double -0.5", Variant(-0.5), "-0.5", "0", "-0.5", "True", "1899-12-30 12:00:00"},
      {"Double 0", Variant(0.0), "0", "0", "0", "False", "1899-12-30 00:00:00"},
      {"Double huge", Variant(1e300), "1E+300", "#6", "1.0000000000000001e+300", "True", "#6"},
      {"Currency", Variant(vb::Currency{25000}), "2.5", "2", "2.5", "True", "1900-01-01 12:00:00"},
      {"Date", Variant(vb::Date{37028.75}), "2001-05-17 18:00:00", "37029", "37028.75", "True", "2001-05-17 18:00:00"},
      {"Decimal", Variant(vb::Decimal{"12.50"}), "12.50", "12", "12.5", "True", "1900-01-11 12:00:00"},
      {"numeric text", Variant("12.5"), "12.5", "12", "12.5", "True", "#13"},
      {"blanks around", Variant(" -3 "), " -3 ", "-3", "-3", "True", "#13"},
      {"hex text", Variant("&H10"), "&H10", "16", "16", "True", "#13"},
      {"True text", Variant("True"), "True", "-1", "-1", "True", "#13"},
      {"date text", Variant("2001-05-17"), "2001-05-17", "#13", "#13", "#13", "2001-05-17 00:00:00"},
      {"other text", Variant("abc"), "abc", "#13", "#13", "#13", "#13"},
      {"empty text", Variant(""), "", "#13", "#13", "#13", "#13"},
      {"bytes", Variant(vb::Bytes{'h', 'i'}), "hi", "#13", "#13", "#13", "#13"},
      {"object", Variant(std::make_shared<vb::Collection>()), "#13", "#13", "#13", "#13", "#13"},
  };
  for (const Row& r : rows) {
    const Variant& v = r.value;
    // Each conversion has its own Outcome, so an error in one does not keep the others in the row
    // from being checked. The row's label is added to a failure because the values alone would not
    // identify it.
    EXPECT_EQ(Outcome([&] { return vb::CStr(v); }), r.cstr) << r.what;
    EXPECT_EQ(Outcome([&] { return std::to_string(vb::CLng(v)); }), r.clng) << r.what;
    EXPECT_EQ(Outcome([&] { return Number(vb::CDbl(v)); }), r.cdbl) << r.what;
    EXPECT_EQ(Outcome([&] { return std::string(vb::CBool(v) ? "True" : "False"); }), r.cbool) << r.what;
    // The date is written by FormatIsoDateTime and not by CStr, which would drop the day from a
    // pure time such as -0.5.
    EXPECT_EQ(Outcome([&] { return vb::FormatIsoDateTime(vb::CDate(v)); }), r.cdate) << r.what;
  }
}

// Halves round to even in every integer conversion; one past a kind's
// range is an overflow, the last value in it is not.
TEST(ConversionTable, RoundingAndRanges) {
  struct Row {
    // The conversion is stored as a function so that it runs inside Outcome's try block; called
    // while the table is being built, an overflow would escape.
    std::function<std::string()> convert;
    const char* expected;
  };
  // Rounding comes before the range check, which decides the edge rows: 254.5 becomes 254 and fits
  // a Byte, while 255.5 becomes 256 and -0.6 becomes -1, both overflows. The Currency scaled
  // -15000 is -1.5 and gives -2. Decimal "922337203685477.5807" scales to the largest int64_t, and
  // one more in the last place overflows. The date 2958465.9 is nine tenths into the last day,
  // 21:36.
  const Row rows[] = {
      {[] { return std::to_string(vb::CInt(Variant(-2.5))); }, "-2"},
      {[] { return std::to_string(vb::CInt(Variant(-3.5))); }, "-4"},
      {[] { return std::to_string(vb::CInt(Variant("4.5"))); }, "4"},
      {[] { return std::to_string(vb::CLngLng(Variant(vb::Currency{-15000}))); }, "-2"},
      {[] { return std::to_string(vb::CByte(Variant(254.5))); }, "254"},
      {[] { return std::to_string(vb::CByte(Variant(255.5))); }, "#6"},
      {[] { return std::to_string(vb::CByte(Variant(-0.6))); }, "#6"},
      {[] { return std::to_string(vb::CInt(Variant(int32_t{32767}))); }, "32767"},
      {[] { return std::to_string(vb::CInt(Variant(int32_t{32768}))); }, "#6"},
      {[] { return std::to_string(vb::CInt(Variant(int32_t{-32769}))); }, "#6"},
      {[] { return std::to_string(vb::CLng(Variant("2147483648"))); }, "#6"},
      {[] { return std::to_string(vb::CLng(Variant("-2147483648"))); }, "-2147483648"},
      {[] { return std::to_string(vb::CLngLng(Variant(9.3e18))); }, "#6"},
      {[] { return std::to_string(vb::CCur(Variant(2.5)).scaled); }, "25000"},
      {[] { return std::to_string(vb::CCur(Variant(1e16)).scaled); }, "#6"},
      {[] { return std::to_string(vb::CCur(Variant(int64_t{922337203685478})).scaled); }, "#6"},
      {[] { return std::to_string(vb::CCur(Variant(vb::Decimal{"922337203685477.5807"})).scaled); },
       "9223372036854775807"},
      {[] { return std::to_string(vb::CCur(Variant(vb::Decimal{"922337203685477.5808"})).scaled); }, "#6"},
      {[] { return Number(vb::CSng(Variant(1e39))); }, "#6"},
      {[] { return vb::FormatIsoDateTime(vb::CDate(Variant(2958465.9))); }, "9999-12-31 21:36:00"},
      {[] { return vb::FormatIsoDateTime(vb::CDate(Variant(2958466.0))); }, "#6"},
      {[] { return vb::FormatIsoDateTime(vb::CDate(Variant(-657434.0))); }, "0100-01-01 00:00:00"},
      {[] { return vb::FormatIsoDateTime(vb::CDate(Variant(-657435.0))); }, "#6"},
  };
  // These rows carry no label, so a failure names the row by its index, counted from 0.
  for (size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(Outcome(rows[i].convert), rows[i].expected) << "row " << i;
}

// Compare: numbers numerically, texts by bytes or case-blind, any number
// below any text, Empty as 0 or "", Null gives no result.
TEST(ComparisonTable, VbOrderOfKinds) {
  struct Row {
    Variant a, b;
    bool textCompare;
    const char* expected;  // "-1", "0", "1", "none" or "#n"
  };
  // Pairs with the kinds swapped check that the sign turns round: 10 against "5" is -1, "5"
  // against 10 is 1. Empty counts as 0 against -1 and so is the greater. True equals -1 because
  // that is its number. The two large LongLong values differ by one and would compare equal as
  // doubles.
  const Row rows[] = {
      {Variant(10), Variant("5"), false, "-1"},
      {Variant("5"), Variant(10), false, "1"},
      {Variant(2.5), Variant("2.5"), false, "-1"},
      {Variant("abc"), Variant("abd"), false, "-1"},
      {Variant("abc"), Variant("ABC"), false, "1"},
      {Variant("abc"), Variant("ABC"), true, "0"},
      {Variant("\xC3\xA9"), Variant("\xC3\x89"), true, "1"},  // é and É: letters outside ASCII keep their bytes
      {Variant("a"), Variant("ab"), false, "-1"},
      {Variant(), Variant(0), false, "0"},
      {Variant(), Variant(""), false, "0"},
      {Variant(), Variant("a"), false, "-1"},
      {Variant(), Variant(-1), false, "1"},
      {Variant(), Variant(), false, "0"},
      {Variant::Null(), Variant(1), false, "none"},
      {Variant("x"), Variant::Null(), false, "none"},
      {Variant::Null(), Variant(), false, "none"},
      {Variant(true), Variant(-1), false, "0"},
      {Variant(false), Variant(0.0), false, "0"},
      {Variant(int64_t{9007199254740993}), Variant(int64_t{9007199254740992}), false, "1"},
      {Variant(vb::Currency{10001}), Variant(vb::Currency{10000}), false, "1"},
      {Variant(vb::Date{1.5}), Variant(1.5), false, "0"},
      {Variant(vb::Decimal{"0.10"}), Variant(0.1), false, "0"},
      {Variant(uint8_t{200}), Variant(int16_t{-1}), false, "1"},
      {Variant(std::make_shared<vb::Collection>()), Variant(1), false, "#13"},
  };
  for (size_t i = 0; i < std::size(rows); ++i) {
    const Row& r = rows[i];
    // An object makes Compare raise, which Outcome turns into "#13"; a Null side gives an empty
    // optional, shown as "none". The two outcomes stay apart this way.
    std::string got = Outcome([&] {
      std::optional<int> c = vb::Compare(r.a, r.b, r.textCompare);
      return c ? std::to_string(*c) : std::string("none");
    });
    // Both operands are printed with Variant's own stream operator, which copes with Null and
    // objects, so a failing row can show them.
    EXPECT_EQ(got, r.expected) << "row " << i << ": " << r.a << " vs " << r.b;
  }
}

// Returns the number of the VB error the action raises, or 0 when it raises none, so a call that
// wrongly succeeds shows up as 0 against the expected number.
int ErrorNumberOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const fdk::Error& e) {
    return e.number();
  }
  return 0;
}

// Keys compare case-blind in ASCII only; indexes count from 1 and close up
// after a removal; a key is never read as an index.
TEST(CollectionKeys, CaseBlindOneBasedAndRemovable) {
  // One collection is used from start to end; the later counts and positions depend on the steps
  // before them, so moving a step changes what follows.
  vb::Collection c;
  c.Add(Variant("first"), "Key");
  // The key "1" is put on the second item on purpose: looking up the text "1" and the number 1
  // then gives different items, which shows that the index's kind decides how it is read.
  c.Add(Variant("second"), "1");
  c.Add(Variant("third"), "Cl\xC3\xA9");
  // An item without a key can be reached by its position alone, but it counts like the others.
  c.Add(Variant("fourth"));
  ASSERT_EQ(c.Count(), 4);
  EXPECT_EQ(c.Item(Variant("KEY")).str(), "first");
  EXPECT_EQ(c.Item(Variant("kEy")).str(), "first");
  EXPECT_EQ(c.Item(Variant("1")).str(), "second");  // the key "1", not the first item
  EXPECT_EQ(c.Item(Variant(1)).str(), "first");
  // The ASCII letters differ in case and still match, while the two bytes of é are the same in
  // both keys. In the next check that letter's second byte differs, and the key is not found.
  EXPECT_EQ(c.Item(Variant("CL\xC3\xA9")).str(), "third");
  EXPECT_EQ(ErrorNumberOf([&] { c.Item(Variant("CL\xC3\x89")); }), vb::kErrInvalidCall);  // É is not é here
  EXPECT_TRUE(c.Contains("key"));
  // The blank at the end is part of the key; keys are not trimmed before they are compared.
  EXPECT_FALSE(c.Contains("Key "));

  // Each case is a call that has to fail, with the error it must raise. A number outside 1 to
  // Count is a subscript error, an unknown key is an invalid call, and Null or Empty as an index
  // is a type mismatch. The duplicate is found although "KEY" and "Key" differ in case.
  struct Bad {
    std::function<void()> action;
    int number;
  } bad[] = {
      {[&] { c.Add(Variant("again"), "KEY"); }, vb::kErrDuplicateKey},
      {[&] { c.Add(Variant("x"), "k2", Variant(1), Variant(2)); }, vb::kErrInvalidCall},
      {[&] { c.Item(Variant(0)); }, vb::kErrSubscript},
      {[&] { c.Item(Variant(5)); }, vb::kErrSubscript},
      {[&] { c.Item(Variant(-1)); }, vb::kErrSubscript},
      {[&] { c.Item(Variant::Null()); }, vb::kErrTypeMismatch},
      {[&] { c.Item(Variant()); }, vb::kErrTypeMismatch},
      {[&] { c.Item(Variant("missing")); }, vb::kErrInvalidCall},
      {[&] { c.Remove(Variant(9)); }, vb::kErrSubscript},
  };
  // The cases run against the four items added above and must leave them as they are, since the
  // removals below count on them.
  for (size_t i = 0; i < std::size(bad); ++i) EXPECT_EQ(ErrorNumberOf(bad[i].action), bad[i].number) << "case " << i;
  ASSERT_EQ(c.Count(), 4);  // failed calls changed nothing

  // Removes "first" by position. "second" moves up to position 1, and the key "Key" goes with its
  // item.
  c.Remove(Variant(1));
  ASSERT_EQ(c.Count(), 3);
  EXPECT_EQ(c.Item(Variant(1)).str(), "second");
  EXPECT_FALSE(c.Contains("KEY"));
  c.Add(Variant("back"), "key");  // a removed key is free again
  // Removes by key, taking out "second". What is left is "third", "fourth" and "back", so the
  // newly added item is at position 3.
  c.Remove(Variant("1"));
  ASSERT_EQ(c.Count(), 3);
  EXPECT_EQ(c.Item(Variant(1)).str(), "third");
  EXPECT_EQ(c.Item(Variant(3)).str(), "back");
  c.Clear();
  EXPECT_EQ(c.Count(), 0);
  // After Clear, position 1 is out of range just as it would be in a new collection.
  EXPECT_EQ(ErrorNumberOf([&] { c.Item(Variant(1)); }), vb::kErrSubscript);
}

}  // namespace
