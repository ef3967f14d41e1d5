/*
 * Converts between date text, DateTimeParts and a day number whose whole part counts days from
 * 1899-12-30 and whose fraction is the time of day. ReadDateText picks a strict or a lenient
 * reader; both move a Cursor through the text, and ValidFrom then checks the ranges. WriteDateText
 * produces one fixed layout, which ToIsoDateText uses to rewrite the other accepted forms.
 * SerialOfParts and PartsOfSerial go to and from the day number, counting the time in whole
 * microseconds.
 */
#include "vb/date_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "vb/calendar.h"
#include "vb/text.h"

namespace vb {
namespace {

constexpr int64_t kUsPerDay = int64_t{86400000} * 1000;
const int64_t kDayZero = DaysFromCivil(1899, 12, 30);

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A cursor over the text; every read either consumes what it read or fails.
struct Cursor {
  std::string_view s;
  size_t i = 0;

  bool AtEnd() const { return i >= s.size(); }
  char Peek() const { return AtEnd() ? '\0' : s[i]; }
  bool Take(char c) {
    if (Peek() != c) return false;
    ++i;
    return true;
  }
  // Reads 1 to maxDigits digits; a longer run of digits fails.
  bool Number(int maxDigits, int& value, int& digits) {
    value = 0;
    digits = 0;
    while (!AtEnd() && IsDigit(s[i])) {
      // A failed read can leave i past the digits it took, so the readers give up the whole parse
      // instead of trying another form from there.
      if (digits == maxDigits) return false;
      value = value * 10 + (s[i++] - '0');
      ++digits;
    }
    return digits > 0;
  }
  bool Number(int maxDigits, int& value) {
    int digits = 0;
    return Number(maxDigits, value, digits);
  }
  // Exactly `digits` digits.
  bool Fixed(int digits, int& value) {
    int n = 0;
    return Number(digits, value, n) && n == digits;
  }
  void SkipBlanks() {
    while (!AtEnd() && IsBlank(s[i])) ++i;
  }
  // A word, case-blind.
  bool TakeWord(std::string_view word) {
    if (!StartsWithNoCase(s.substr(i), word)) return false;
    i += word.size();
    return true;
  }
};

// ".f...": milliseconds kept, finer digits read and dropped.
// Up to the microsecond; further digits are read and dropped.
bool ReadFraction(Cursor& c, DateTimeParts& p) {
  int digits = 0;
  int micros = 0;
  while (!c.AtEnd() && IsDigit(c.Peek())) {
    if (digits < 6) micros = micros * 10 + (c.Peek() - '0');
    ++digits;
    ++c.i;
  }
  // Scales short fractions up: ".5" gives 5, then 500000, so 500 milliseconds and 0 microseconds.
  // ".1234567" stops adding at 123456 and gives 123 and 456.
  for (int n = digits; n < 6; ++n) micros *= 10;
  p.millisecond = micros / 1000;
  p.microsecond = micros % 1000;
  return digits > 0;
}

// "h:mm[:ss[.f]]" with an optional AM or PM after it.
bool ReadTime(Cursor& c, DateTimeParts& p) {
  if (!c.Number(2, p.hour) || !c.Take(':') || !c.Number(2, p.minute)) return false;
  if (c.Take(':')) {
    if (!c.Number(2, p.second)) return false;
    if (c.Take('.') && !ReadFraction(c, p)) return false;
  }
  const size_t beforeBlanks = c.i;
  c.SkipBlanks();
  const bool am = c.TakeWord("am");
  const bool pm = !am && c.TakeWord("pm");
  if (!am && !pm) {
    c.i = beforeBlanks;
    return true;
  }
  // With AM or PM the hour must be 1 to 12: 12 AM becomes 0, 12 PM stays 12 and 5 PM becomes 17.
  // Without them the hour is left for ValidFrom to check.
  if (p.hour < 1 || p.hour > 12) return false;
  if (pm && p.hour != 12) p.hour += 12;
  if (am && p.hour == 12) p.hour = 0;
  return true;
}

// "YYYY-MM-DD", "YYYY/MM/DD" or US "M/D/Y[YYY]" ("-" also), one separator throughout.
bool ReadDate(Cursor& c, DateTimeParts& p) {
  int a = 0, b = 0, y = 0, firstDigits = 0, lastDigits = 0;
  if (!c.Number(4, a, firstDigits)) return false;
  const char sep = c.Peek();
  if ((sep != '-' && sep != '/') || !c.Take(sep) || !c.Number(2, b) || !c.Take(sep) || !c.Number(4, y, lastDigits))
    return false;
  // Three or four leading digits mean the year comes first, and the last number must then be a day
  // of at most two digits. Otherwise the order is month, day, year.
  if (firstDigits >= 3) {
    if (lastDigits > 2) return false;
    p.year = a, p.month = b, p.day = y;
    return true;
  }
  p.month = a, p.day = b, p.year = y;
  // Two-digit years pivot at 30: 3/4/29 is in 2029 and 3/4/30 in 1930. A three-digit year is taken
  // as written.
  if (lastDigits <= 2) p.year += y < 30 ? 2000 : 1900;
  return true;
}

std::optional<DateTimeParts> ReadAny(std::string_view text) {
  Cursor c{text};
  c.SkipBlanks();
  // Fields the text does not give, such as the date when a time stands alone, keep the defaults of
  // DateTimeParts.
  DateTimeParts p;
  // A time alone starts with a number and a colon.
  size_t k = c.i;
  while (k < text.size() && IsDigit(text[k])) ++k;
  if (k < text.size() && text[k] == ':') {
    if (!ReadTime(c, p)) return std::nullopt;
  } else {
    if (!ReadDate(c, p)) return std::nullopt;
    const size_t afterDate = c.i;
    c.SkipBlanks();
    if (!c.AtEnd()) {
      // A T joins date and time only when it touches the date; otherwise a blank must separate
      // them, so "2024-01-02x" is refused.
      const bool t = c.i == afterDate && (c.Take('T') || c.Take('t'));
      if (!t && c.i == afterDate) return std::nullopt;
      if (!ReadTime(c, p)) return std::nullopt;
    }
  }
  c.SkipBlanks();
  if (!c.AtEnd()) return std::nullopt;
  return p;
}

// The strict form: fixed digit counts, no surrounding blanks, no AM or PM, one space or capital T
// before the time, and optional seconds.
std::optional<DateTimeParts> ReadIso(std::string_view text) {
  Cursor c{text};
  DateTimeParts p;
  if (!c.Fixed(4, p.year) || !c.Take('-') || !c.Fixed(2, p.month) || !c.Take('-') || !c.Fixed(2, p.day))
    return std::nullopt;
  if (!c.AtEnd()) {
    if (!c.Take(' ') && !c.Take('T')) return std::nullopt;
    if (!c.Fixed(2, p.hour) || !c.Take(':') || !c.Fixed(2, p.minute)) return std::nullopt;
    if (c.Take(':')) {
      if (!c.Fixed(2, p.second)) return std::nullopt;
      if (c.Take('.') && !ReadFraction(c, p)) return std::nullopt;
    }
  }
  if (!c.AtEnd()) return std::nullopt;
  return p;
}

// Writes value with at least `width` digits (a sign first when negative).
char* PutNumber(char* out, int64_t value, int width) {
  if (value < 0) {
    *out++ = '-';
    value = -value;
  }
  // Twenty places are enough for the 19 digits of the largest int64_t, collected lowest first and
  // written out in reverse. The sign does not count towards width, so -5 at width 4 is "-0005".
  char digits[20];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  for (int pad = n; pad < width; ++pad) *out++ = '0';
  while (n > 0) *out++ = digits[--n];
  return out;
}

}  // namespace

namespace {

bool ValidFrom(int firstYear, const DateTimeParts& p) {
  // The month is checked before DaysInMonth is asked about it, an order the && chain keeps.
  return p.year >= firstYear && p.year <= 9999 && p.month >= 1 && p.month <= 12 && p.day >= 1 &&
         p.day <= DaysInMonth(p.year, p.month) && p.hour >= 0 && p.hour <= 23 && p.minute >= 0 && p.minute <= 59 &&
         p.second >= 0 && p.second <= 59 && p.millisecond >= 0 && p.millisecond <= 999 && p.microsecond >= 0 &&
         p.microsecond <= 999;
}

}  // namespace

bool ValidDateParts(const DateTimeParts& p) { return ValidFrom(100, p); }

std::optional<DateTimeParts> ReadDateText(std::string_view text, DateForms forms) {
  const bool iso = forms == DateForms::IsoOnly;
  std::optional<DateTimeParts> p = iso ? ReadIso(text) : ReadAny(text);
  if (!p || !ValidFrom(iso ? 1 : 100, *p)) return std::nullopt;
  return p;
}

size_t WriteDateText(const DateTimeParts& p, char* out) {
  char* o = PutNumber(out, p.year, 4);
  *o++ = '-';
  o = PutNumber(o, p.month, 2);
  *o++ = '-';
  o = PutNumber(o, p.day, 2);
  *o++ = ' ';
  o = PutNumber(o, p.hour, 2);
  *o++ = ':';
  o = PutNumber(o, p.minute, 2);
  *o++ = ':';
  o = PutNumber(o, p.second, 2);
  // The fraction has no digits, three or six: 5 milliseconds alone give ".005", 5 microseconds
  // alone ".000005".
  if (p.millisecond != 0 || p.microsecond != 0) {
    *o++ = '.';
    o = PutNumber(o, p.millisecond, 3);
    if (p.microsecond != 0) o = PutNumber(o, p.microsecond, 3);
  }
  return static_cast<size_t>(o - out);
}

// Text already in ISO form returns Iso with out and size untouched, so the caller must go on with
// its own text. "3/4/2029 5:06:07.5 PM" is rewritten as "2029-03-04 17:06:07.500".
DateTextForm ToIsoDateText(std::string_view text, char* out, size_t& size) {
  if (ReadDateText(text, DateForms::IsoOnly)) return DateTextForm::Iso;
  const std::optional<DateTimeParts> parts = ReadDateText(text);
  if (!parts) return DateTextForm::NoDate;
  size = WriteDateText(*parts, out);
  return DateTextForm::Rewritten;
}

std::string DateText(const DateTimeParts& parts) {
  char buffer[kDateTextCapacity];
  return std::string(buffer, WriteDateText(parts, buffer));
}

double SerialOfParts(const DateTimeParts& p) {
  const int64_t days = DaysFromCivil(p.year, static_cast<unsigned>(p.month), static_cast<unsigned>(p.day)) - kDayZero;
  const int64_t us =
      (((p.hour * 60 + p.minute) * int64_t{60} + p.second) * 1000 + p.millisecond) * 1000 + p.microsecond;
  const double fraction = static_cast<double>(us) / static_cast<double>(kUsPerDay);
  // Before day zero the time still counts away from zero: 1899-12-29 06:00 is day -1 and fraction
  // 0.25, stored as -1.25. PartsOfSerial undoes this with trunc and fabs.
  return days < 0 ? static_cast<double>(days) - fraction : static_cast<double>(days) + fraction;
}

DateTimeParts PartsOfSerial(double serial) {
  DateTimeParts p;
  if (!std::isfinite(serial)) return p;
  // Beyond any calendar a Date may name; kept in range of the arithmetic.
  serial = std::fmax(std::fmin(serial, 1e9), -1e9);
  const double whole = std::trunc(serial);
  int64_t days = static_cast<int64_t>(whole);
  int64_t us = std::llround(std::fabs(serial - whole) * static_cast<double>(kUsPerDay));
  // A day number holds a time to its last bit: about a microsecond today,
  // tens of them in the year 9999. A time that close to a whole millisecond
  // is that millisecond.
  const double ulp = std::nextafter(std::fabs(serial), INFINITY) - std::fabs(serial);
  // Near 45000 neighbouring doubles lie about 0.63 microseconds apart, so slack is 1; near
  // 2958465, the last day of 9999, they lie about 40.2 apart, so slack is 41.
  const int64_t slack = std::max<int64_t>(1, static_cast<int64_t>(std::ceil(ulp * static_cast<double>(kUsPerDay))));
  const int64_t nearestMs = (us + 500) / 1000 * 1000;
  if (std::llabs(us - nearestMs) <= slack) us = nearestMs;
  if (us >= kUsPerDay) {
    // Rounded up to the next midnight: the next day, before day zero too.
    us -= kUsPerDay;
    days += 1;
  }
  const int64_t ms = us / 1000;
  CivilFromDays(days + kDayZero, p.year, p.month, p.day);
  p.hour = static_cast<int>(ms / 3600000);
  p.minute = static_cast<int>(ms / 60000 % 60);
  p.second = static_cast<int>(ms / 1000 % 60);
  p.millisecond = static_cast<int>(ms % 1000);
  p.microsecond = static_cast<int>(us % 1000);
  return p;
}

}  // namespace vb
