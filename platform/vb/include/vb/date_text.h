#pragma once
// The one reader and writer of date texts. Dates are written
// "YYYY-MM-DD HH:MM:SS", with ".fff" after the seconds when there are
// milliseconds and ".ffffff" when there are microseconds (a Date's day
// number holds milliseconds whole across its range, microseconds to about
// one in our time and to tens of them near the year 9999). The reader takes the written form, ISO's
// "T", the engine's "YYYY/MM/DD", US "M/D/YYYY" (two-digit years 00-29 are
// 20xx, 30-99 are 19xx) with "h:mm[:ss] AM|PM", and a time alone, which lands
// on day zero (1899-12-30). Years run from 100 to 9999 as VB's dates do.
// Reading allocates nothing, so it may run per value in a fetch loop.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vb {

struct DateTimeParts {
  int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0;
  int millisecond = 0;
  int microsecond = 0;  // below the millisecond
  bool operator==(const DateTimeParts&) const = default;
};

enum class DateForms {
  Any,      // every form above; blanks around are ignored
  IsoOnly,  // "YYYY-MM-DD[( |T)HH:MM[:SS[.f]]]" and nothing else, as foreign files write
            // dates; their years start at 1
};

// Nothing when the text is no date of the forms, or names a day or time that
// does not exist (13th month, 30 February, 24:00, year 99).
std::optional<DateTimeParts> ReadDateText(std::string_view text, DateForms forms = DateForms::Any);

// True when the parts name an existing day and time of VB's range.
bool ValidDateParts(const DateTimeParts& parts);

// Room for the longest text WriteDateText makes.
inline constexpr size_t kDateTextCapacity = 32;
// Writes the stored form into out (kDateTextCapacity bytes, no NUL) and
// returns its length.
size_t WriteDateText(const DateTimeParts& parts, char* out);
std::string DateText(const DateTimeParts& parts);

// How a transfer writes a date text: one in ISO form stays as it is (Iso), a
// date of another form is rewritten into out in ISO form (Rewritten, its
// length in size), and a text that is no date stays as it is (NoDate).
enum class DateTextForm { Iso, Rewritten, NoDate };
DateTextForm ToIsoDateText(std::string_view text, char* out, size_t& size);

// VB's day number of the parts (days since 1899-12-30, the time of day as
// the fraction, counted forward in the day also before day zero), and back,
// rounded to the millisecond.
double SerialOfParts(const DateTimeParts& parts);
DateTimeParts PartsOfSerial(double serial);

}  // namespace vb
