/*
 * Calendar checks, the weekday and the local clock, built on the day counts of vb/calendar.h and
 * the C library.
 */
#include "jet_dates.h"

#include <ctime>

#include "vb/calendar.h"

namespace appdb {

bool ValidDate(int y, int m, int d) { return vb::ValidDateParts(DateTime{y, m, d, 0, 0, 0, 0}); }

int DaysInMonth(int y, int m) { return vb::DaysInMonth(y, m); }

int Weekday(const DateTime& dt) {
  const int64_t days = vb::DaysFromCivil(dt.year, static_cast<unsigned>(dt.month), static_cast<unsigned>(dt.day));
  // Adding 7 lifts the negative remainder of a day before 1970: day -1 gives (-1 + 7 + 4) % 7 + 1
  // = 4, a Wednesday.
  return static_cast<int>(((days % 7) + 7 + 4) % 7) + 1;  // 1970-01-01 was a Thursday
}

DateTime LocalNow() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 0};
}

}  // namespace appdb
