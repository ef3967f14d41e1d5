#include "vb/date_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "vb/variant.h"

namespace {

using vb::DateForms;
using vb::DateText;
using vb::ReadDateText;

struct Case {
  const char* text;
  const char* stored;  // nullptr: no date
};

// Reads each text and compares the stored text it reads as.
template <size_t N>
void ExpectReads(const Case (&cases)[N], DateForms forms) {
  for (const Case& c : cases) {
    std::optional<vb::DateTimeParts> parts = ReadDateText(c.text, forms);
    if (!c.stored) {
      EXPECT_FALSE(parts) << '"' << c.text << "\" read as " << DateText(*parts);
      continue;
    }
    ASSERT_TRUE(parts) << '"' << c.text << '"';
    EXPECT_EQ(DateText(*parts), c.stored) << '"' << c.text << '"';
  }
}

// Every form the one reader takes, and the texts it refuses.
TEST(DateText, ReadsEachFormAndRefusesTheRest) {
  const Case cases[] = {
      // The stored form, ISO with "T", the engine's slashes.
      {"2001-05-17 08:30:05", "2001-05-17 08:30:05"},
      {"2001-05-17T08:30:05", "2001-05-17 08:30:05"},
      {"2001-05-17t08:30", "2001-05-17 08:30:00"},
      {"2001/05/17 08:30:05", "2001-05-17 08:30:05"},
      {"2001/5/7 8:3:5", "2001-05-07 08:03:05"},
      {"  2001-05-17   08:30  ", "2001-05-17 08:30:00"},
      // Fractions of a second: microseconds kept, finer digits dropped.
      {"2001-05-17 08:30:05.5", "2001-05-17 08:30:05.500"},
      {"2001-05-17T08:30:05.123456", "2001-05-17 08:30:05.123456"},
      {"2001-05-17T08:30:05.1234567", "2001-05-17 08:30:05.123456"},
      {"2001-05-17 08:30:05.000001", "2001-05-17 08:30:05.000001"},
      {"2001-05-17 08:30:05.000", "2001-05-17 08:30:05"},
      {"2001-05-17 23:59:59.9999", "2001-05-17 23:59:59.999900"},
      {"08:30:05.25", "1899-12-30 08:30:05.250"},
      {"2001-05-17 08:30:05.", nullptr},
      // A date alone, a time alone (on day zero).
      {"2001-05-17", "2001-05-17 00:00:00"},
      {"08:30", "1899-12-30 08:30:00"},
      {"8:30:15 pm", "1899-12-30 20:30:15"},
      // US month/day/year as CDate reads it; two-digit years 00-29 are 20xx.
      {"5/17/2001", "2001-05-17 00:00:00"},
      {"05-17-2001 13:14:15", "2001-05-17 13:14:15"},
      {"5/17/2001 8:30:00 PM", "2001-05-17 20:30:00"},
      {"5/17/2001 8:30PM", "2001-05-17 20:30:00"},
      {"12/31/99 12:00 AM", "1999-12-31 00:00:00"},
      {"1/2/29", "2029-01-02 00:00:00"},
      {"1/2/30", "1930-01-02 00:00:00"},
      {"1/2/999", "0999-01-02 00:00:00"},
      {"999-01-02", "0999-01-02 00:00:00"},  // three digits first: the year
      {"12:00 PM", "1899-12-30 12:00:00"},
      {"13:00 PM", nullptr},
      {"0:30 AM", nullptr},
      // 29 February on leap and non-leap years.
      {"2000-02-29", "2000-02-29 00:00:00"},
      {"2024-02-29 23:59:59", "2024-02-29 23:59:59"},
      {"1900-02-29", nullptr},
      {"2001-02-29", nullptr},
      {"2/29/2001", nullptr},
      // Out-of-range parts.
      {"2001-13-01", nullptr},
      {"2001-00-10", nullptr},
      {"2001-04-31", nullptr},
      {"2001-05-00", nullptr},
      {"2001-05-17 24:00:00", nullptr},
      {"2001-05-17 23:60", nullptr},
      {"2001-05-17 23:59:60", nullptr},
      {"25:00", nullptr},
      {"31/12/2001", nullptr},
      // Years below 100 are no VB date; 9999 is the last year.
      {"0099-12-31", nullptr},
      {"0050-01-01 10:00:00", nullptr},
      {"9999-12-31 23:59:59", "9999-12-31 23:59:59"},
      {"10000-01-01", nullptr},
      // Garbage, and forms one of the old readers let through.
      {"", nullptr},
      {"   ", nullptr},
      {"not a date", nullptr},
      {"2001-05-17x", nullptr},
      {"2001-05-17 08", nullptr},
      {"2001-05-17 PM", nullptr},
      {"2001-05-17T", nullptr},
      {"2001-05-17 T08:30", nullptr},
      {"2001-05-17TT08:30", nullptr},
      {"2001-05/17", nullptr},
      {"17.05.2001", nullptr},
      {"08.30", nullptr},
      {"2001-05-17 08:30:00Z", nullptr},
      {"2001-05-17 08:30:00+02:00", nullptr},
      {"00002001-01-01", nullptr},
      {"2001-05-17 008:30", nullptr},
      {"1e3", nullptr},
      {"37028.5", nullptr},
  };
  ExpectReads(cases, DateForms::Any);
}

// Foreign files' dates: the ISO form only, exact widths, years from 1.
TEST(DateText, IsoOnlyTakesTheFilesForm) {
  const Case cases[] = {
      {"2024-02-29", "2024-02-29 00:00:00"},
      {"2024-02-29 13:14", "2024-02-29 13:14:00"},
      {"2024-02-29T13:14:15.5", "2024-02-29 13:14:15.500"},
      {"0001-01-01", "0001-01-01 00:00:00"},
      {"2021-02-30", nullptr},
      {"5/17/2001", nullptr},
      {"2001/05/17", nullptr},
      {" 2001-05-17", nullptr},
      {"2001-5-17", nullptr},
      {"2001-05-17 8:30", nullptr},
      {"08:30", nullptr},
      {"2001-05-17 08:30 PM", nullptr},
  };
  ExpectReads(cases, DateForms::IsoOnly);
}

TEST(DateText, WriterAndSerialsRoundTrip) {
  // Whole seconds keep the serials the engine and Jet compute.
  EXPECT_DOUBLE_EQ(vb::SerialOfParts({2001, 5, 17, 18, 0, 0, 0}), 37028.75);
  EXPECT_EQ(vb::SerialOfParts({2001, 5, 17, 8, 30, 5, 0}), vb::DateTime(2001, 5, 17, 8, 30, 5).serial);
  EXPECT_DOUBLE_EQ(vb::SerialOfParts({1899, 12, 29, 6, 0, 0, 0}), -1.25);
  // Milliseconds survive the day number across the whole range.
  for (const vb::DateTimeParts& p :
       {vb::DateTimeParts{100, 1, 1, 0, 0, 0, 1}, vb::DateTimeParts{1899, 12, 29, 23, 59, 59, 999},
        vb::DateTimeParts{2001, 5, 17, 8, 30, 5, 250}, vb::DateTimeParts{9999, 12, 31, 23, 59, 59, 999}}) {
    EXPECT_EQ(vb::PartsOfSerial(vb::SerialOfParts(p)), p) << DateText(p);
    EXPECT_EQ(ReadDateText(DateText(p)), p) << DateText(p);
  }
  // Rounding up to midnight moves to the next day, also before day zero
  // (the time counts forward from the day's start there).
  EXPECT_EQ(DateText(vb::PartsOfSerial(0.99999999999999)), "1899-12-31 00:00:00");
  EXPECT_EQ(DateText(vb::PartsOfSerial(-1.99999999999999)), "1899-12-30 00:00:00");
  // Microseconds of our time survive the day number to one of them; a time
  // that close to a whole millisecond is that millisecond.
  for (const vb::DateTimeParts& p :
       {vb::DateTimeParts{2026, 12, 31, 23, 59, 58, 123, 456}, vb::DateTimeParts{2000, 2, 29, 12, 0, 0, 500, 2}}) {
    EXPECT_EQ(vb::PartsOfSerial(vb::SerialOfParts(p)), p) << DateText(p);
  }
  EXPECT_EQ(DateText(vb::PartsOfSerial(vb::SerialOfParts({1999, 1, 1, 0, 0, 0, 0, 1}))), "1999-01-01 00:00:00");
  EXPECT_EQ(DateText(vb::PartsOfSerial(-1.5)), "1899-12-29 12:00:00");
  // Out-of-range and non-finite serials still write a text of bounded size.
  char buffer[vb::kDateTextCapacity];
  EXPECT_LE(vb::WriteDateText(vb::PartsOfSerial(1e300), buffer), vb::kDateTextCapacity);
  EXPECT_LE(vb::WriteDateText(vb::PartsOfSerial(-1e300), buffer), vb::kDateTextCapacity);
  EXPECT_EQ(DateText(vb::PartsOfSerial(std::nan(""))), "1899-12-30 00:00:00");
}

}  // namespace
