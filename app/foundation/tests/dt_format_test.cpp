// Date and time masks.

#include <gtest/gtest.h>

#include "ferrydesk/foundation/dt_format.h"
#include "ferrydesk/testsupport/program_fixture.h"
#include "ferrydesk/testsupport/scripted_desktop.h"

namespace ferrydesk {
namespace {

using namespace DT_Format;
using testing::ErrorNumberOf;

TEST(DateMasks, WorkedExampleBothWays) {
  vb::Date full, date, time;
  EXPECT_EQ(ParseDateByMask("mm-dd-yyyy hh:mm:ss", "01-31-2024 13:05:09", full, date, time), "");
  EXPECT_EQ(vb::FormatIsoDateTime(full), "2024-01-31 13:05:09");
  EXPECT_EQ(vb::FormatIsoDateTime(date), "2024-01-31 00:00:00");
  EXPECT_EQ(time.serial, vb::DateTime(1899, 12, 30, 13, 5, 9).serial);
  EXPECT_EQ(FormatDateByMask("mm-dd-yyyy hh:mm:ss", full), "01-31-2024 13:05:09");
  EXPECT_EQ(FormatDateByMask("dd-mmm-yy", full), "31-Jan-24");
}

TEST(DateMasks, ParseResults) {
  struct Case {
    const char* mask;
    const char* text;
    const char* result;
    const char* parsed;  // the full value, when parsed
  } cases[] = {
      {"yyyy-mm-dd hh:mm", "1999-01-01 00:00", "Error: bad year.", nullptr},
      {"yy-mm-dd", "99-01-01", "", "2099-01-01 00:00:00"},
      {"DD-MM-YYYY", "05-03-2024", "Error: bad day.", nullptr},
      {"dd-mmm-yyyy", "05-mar-2024", "", "2024-03-05 00:00:00"},
      {"dd-mm-yyyy", "05-13-2024", "Error: bad month.", nullptr},
      {"dd-mm-yyyy hh", "05-12-2024 24", "Error: bad hour.", nullptr},
      {"dd-mm-yyyy hh:mm", "05-12-2024 10:60", "Error: bad minute.", nullptr},
      // The first m run is the month: a minute of 30 is a bad month.
      {"hh:mm dd-mm-yyyy", "10:30 05-03-2024", "Error: bad month.", nullptr},
      // A month of 00 leaves the month unset, so the next m run is the month.
      {"mm/dd/yyyy mm", "00/05/2024 03", "", "2024-03-05 00:00:00"},
      {"dd-mm-yyyy", "30-02-2024", "Error: bad date or time", nullptr},
      {"dd-mm-yyyy", "29-02-2024", "", "2024-02-29 00:00:00"},
      {"dd-mm-yyyy hh:mm:ss", "01-01-2024 10:00:60", "Error: bad date or time", nullptr},
  };
  for (const Case& c : cases) {
    vb::Date full{-1}, date{-1}, time{-1};
    EXPECT_EQ(ParseDateByMask(c.mask, c.text, full, date, time), c.result) << c.mask << " " << c.text;
    if (c.parsed) {
      EXPECT_EQ(vb::FormatIsoDateTime(full), c.parsed) << c.text;
    } else {
      // Errors leave the outputs as they were.
      EXPECT_EQ(full.serial, -1) << c.text;
      EXPECT_EQ(date.serial, -1) << c.text;
      EXPECT_EQ(time.serial, -1) << c.text;
    }
  }
}

TEST(DateMasks, FieldsThatAreNoNumbersRaise) {
  vb::Date full, date, time;
  EXPECT_EQ(ErrorNumberOf([&] { ParseDateByMask("dd-mm-yyyy", "xx-01-2024", full, date, time); }), 13);
  EXPECT_EQ(ErrorNumberOf([&] { ParseDateByMask("dd-mmm-yyyy", "01-Foo-2024", full, date, time); }), 13);
  // A text shorter than the mask leaves an empty field.
  EXPECT_EQ(ErrorNumberOf([&] { ParseDateByMask("dd-mm-yyyy", "01-01", full, date, time); }), 13);
}

TEST(DateMasks, FormatCases) {
  struct Case {
    const char* mask;
    vb::Date value;
    const char* text;
  } cases[] = {
      {"m/d/yyyy", vb::DateSerial(2024, 3, 5), "/5/2024"},
      {"yy", vb::DateSerial(1995, 6, 1), "-5"},
      {"yyyy-mm-dd HH:MM", vb::DateTime(2024, 12, 24, 18, 30, 0), "2024-12-24 :30"},  // M is m: the minute
      {"hh:mm", vb::DateTime(2024, 1, 1, 7, 8, 9), "07:01"},                          // the first m run is the month
      {"mm hh:mm:ss", vb::DateTime(2024, 1, 1, 7, 8, 9), "01 07:08:09"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatDateByMask(c.mask, c.value), c.text) << c.mask;
}

TEST(DateMasks, ZeroPadAndInRange) {
  EXPECT_EQ(ZeroPad(7, 3), "007");
  EXPECT_EQ(ZeroPad(123, 2), "123");
  EXPECT_EQ(ZeroPad(-5, 3), "0-5");
  EXPECT_TRUE(InRange(5, 10, 1));
  EXPECT_TRUE(InRange(10, 1, 10));
  EXPECT_FALSE(InRange(11, 10, 1));
}

}  // namespace
}  // namespace ferrydesk
