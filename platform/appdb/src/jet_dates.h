#pragma once
// The application database's dates: the one date-text reader and writer
// (vb/date_text.h) under the names its SQL functions use, and Jet's calendar
// helpers.

#include <optional>
#include <string>
#include <string_view>

#include "vb/date_text.h"

namespace appdb {

using DateTime = vb::DateTimeParts;

// "YYYY-MM-DD HH:MM:SS[.fff]", the one stored form.
inline std::string FormatCanonical(const DateTime& dt) { return vb::DateText(dt); }

// The forms Jet accepts in a literal: ISO with a blank or "T", "YYYY/MM/DD",
// US "M/D/YYYY[ h:mm[:ss] [AM|PM]]", "MM-DD-YYYY hh:mm:ss" (the dialogs' mask)
// and a time alone (on 1899-12-30, Jet's day zero).
inline std::optional<DateTime> ParseDateText(std::string_view text) { return vb::ReadDateText(text); }

// Jet's day number: days since 1899-12-30, the fraction the time of day.
inline double ToSerial(const DateTime& dt) { return vb::SerialOfParts(dt); }
inline DateTime FromSerial(double serial) { return vb::PartsOfSerial(serial); }

bool ValidDate(int y, int m, int d);
int DaysInMonth(int y, int m);
// 1 = Sunday ... 7 = Saturday.
int Weekday(const DateTime& dt);

// Now, local time, whole seconds.
DateTime LocalNow();

}  // namespace appdb
