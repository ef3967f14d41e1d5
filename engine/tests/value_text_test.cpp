// The text form of a fetched value, as the engine hands it to its callers.

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "column_binding.h"

namespace {

TEST(ValueText, TimestampsInEveryRange) {
  struct Case {
    SQL_TIMESTAMP_STRUCT ts;
    const char* text;
  };
  const Case cases[] = {
      {{2024, 1, 3, 3, 4, 5, 0}, "2024/01/03 03:04:05"},
      {{1, 12, 31, 23, 59, 59, 0}, "0001/12/31 23:59:59"},
      {{0, 0, 0, 0, 0, 0, 0}, "0000/00/00 00:00:00"},
      {{9999, 99, 99, 99, 99, 99, 999}, "9999/99/99 99:99:99"},
      // Outside the usual widths the numbers are written whole.
      {{12345, 1, 2, 3, 4, 5, 0}, "12345/01/02 03:04:05"},
      {{-1, 1, 2, 3, 4, 5, 0}, "-0001/01/02 03:04:05"},
      {{2024, 100, 2, 3, 4, 500, 0}, "2024/100/02 03:04:500"},
      // Milliseconds when there are any; finer parts are dropped.
      {{2001, 5, 17, 8, 30, 5, 250000000}, "2001/05/17 08:30:05.250"},
      {{2001, 5, 17, 8, 30, 5, 7000000}, "2001/05/17 08:30:05.007"},
      {{2001, 5, 17, 8, 30, 5, 999999}, "2001/05/17 08:30:05"},
      {{12345, 1, 2, 3, 4, 5, 1000000}, "12345/01/02 03:04:05.001"},
  };
  for (const Case& c : cases) {
    std::string out = "left over";
    EXPECT_EQ(vorx::FormatValue(SQL_TIMESTAMP, &c.ts, sizeof(c.ts), 0, out), vorx::ValueKind::Text);
    EXPECT_EQ(out, c.text);
  }
  std::string out = "left over";
  // A timestamp read as the driver's text: a date in the engine's form,
  // anything else as it stands.
  const std::pair<const char*, const char*> texts[] = {
      {"2001-05-17 08:30:05", "2001/05/17 08:30:05"},
      {"2001-05-17T08:30:05.25", "2001/05/17 08:30:05.250"},
      {"2001-05-17", "2001/05/17 00:00:00"},
      {"08:30", "1899/12/30 08:30:00"},
      {"not a date", "not a date"},
      {"0050-01-01 10:00:00", "0050-01-01 10:00:00"},
      {"2001-02-30 00:00:00", "2001-02-30 00:00:00"},
      {"", ""},
      // A zero date is the engine's zero date.
      {"0000-00-00 00:00:00", "0000/00/00 00:00:00"},
      {"0000-00-00", "0000/00/00"},
  };
  for (const auto& [text, engine] : texts) {
    char buffer[64] = {};
    std::strncpy(buffer, text, sizeof(buffer) - 1);
    EXPECT_EQ(vorx::FormatValue(vorx::kTimestampTextBind, buffer, SQL_NTS, sizeof(buffer), out), vorx::ValueKind::Text);
    EXPECT_EQ(out, engine) << text;
  }
  SQL_TIMESTAMP_STRUCT ts{2024, 1, 3, 3, 4, 5, 0};
  EXPECT_EQ(vorx::FormatValue(SQL_TIMESTAMP, &ts, SQL_NULL_DATA, 0, out), vorx::ValueKind::Null);
  EXPECT_EQ(out, "");
}

}  // namespace
