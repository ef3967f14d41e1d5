#pragma once
// The one date-time text of the application database, "YYYY-MM-DD HH:MM:SS",
// and the readers of the forms Jet accepts.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace appdb {

struct DateTime {
  int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0;
};

std::string FormatCanonical(const DateTime& dt);

// Reads "YYYY-MM-DD[ HH:MM[:SS]]", "YYYY/MM/DD ...", US "M/D/YYYY[ h:mm[:ss] [AM|PM]]",
// "MM-DD-YYYY hh:mm:ss" (the dialogs' mask), ISO "YYYY-MM-DDTHH:MM:SS" and a
// time alone (which lands on 1899-12-30, as Jet's day zero).
std::optional<DateTime> ParseDateText(std::string_view text);

// Jet's day number: days since 1899-12-30, the fraction the time of day.
double ToSerial(const DateTime& dt);
DateTime FromSerial(double serial);

bool ValidDate(int y, int m, int d);
int DaysInMonth(int y, int m);
// 1 = Sunday ... 7 = Saturday.
int Weekday(const DateTime& dt);

// Now, local time, whole seconds.
DateTime LocalNow();

}  // namespace appdb
