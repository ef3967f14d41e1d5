// The text form of a fetched value, as the engine hands it to its callers.

#include <gtest/gtest.h>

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
  };
  for (const Case& c : cases) {
    std::string out = "left over";
    EXPECT_EQ(vorx::FormatValue(SQL_TIMESTAMP, &c.ts, sizeof(c.ts), 0, out), vorx::ValueKind::Text);
    EXPECT_EQ(out, c.text);
  }
  std::string out = "left over";
  SQL_TIMESTAMP_STRUCT ts{2024, 1, 3, 3, 4, 5, 0};
  EXPECT_EQ(vorx::FormatValue(SQL_TIMESTAMP, &ts, SQL_NULL_DATA, 0, out), vorx::ValueKind::Null);
  EXPECT_EQ(out, "");
}

}  // namespace
