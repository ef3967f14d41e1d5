/*
 * Implements Jet's scalar functions as SQLite functions; RegisterJetFunctions walks one table and
 * registers each row on a connection. A typical call checks for Null, reads its arguments through
 * NumberOf, DateOf or TextOf, computes, and sets one result or error on the context. Lengths,
 * positions and case work on Unicode code points between Decode and Encode, so they count
 * characters instead of bytes. Dates travel as canonical text, and date arithmetic goes through
 * Normalize and Jet's day number. The functions keep no state between calls.
 */
#include "jet_functions.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "jet_dates.h"
#include "sqlite_util.h"
#include "vb/text.h"
#include "vb/utf8.h"

namespace appdb {

using vb::SameName;
using vb::Upper;

namespace {

// ---- UTF-8 -----------------------------------------------------------------

std::vector<uint32_t> Decode(const std::string& s) {
  std::vector<uint32_t> out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    uint32_t cp = c;
    // The lead byte tells how many continuation bytes follow. A stray continuation byte counts as
    // a lead byte with none and becomes a code point of its own value.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    // Strips the length bits of the lead byte: the mask is 0x1F, 0x0F or 0x07 for 1, 2 or 3
    // further bytes. For C3 A9 this leaves 3, and the loop below makes (3 << 6) | 0x29 = 0xE9.
    if (extra) cp = c & (0x3F >> extra);
    ++i;
    for (int k = 0; k < extra && i < s.size(); ++k, ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    out.push_back(cp);
  }
  return out;
}

using vb::AppendUtf8;

std::string Encode(const std::vector<uint32_t>& cps, size_t from = 0, size_t count = std::string::npos) {
  std::string out;
  // npos, meaning up to the end, is tested on its own because from + npos would wrap around for a
  // from above 0.
  for (size_t i = from; i < cps.size() && (count == std::string::npos || i < from + count); ++i)
    AppendUtf8(out, cps[i]);
  return out;
}

// Folds one code point to exactly one code point, so a folded text keeps its length and FnInStr
// can report positions found in it as positions in the original.
uint32_t FoldUpper(uint32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  // The accented Latin-1 letters lie 32 above their capitals. 0xF7 is the division sign, and 0xFF
  // has its capital outside Latin-1, so both stay.
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 32;
  if (c >= 0x100 && c <= 0x17F && (c & 1) && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) return c - 1;
  return c;
}

uint32_t FoldLower(uint32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  // The mirror of the Latin-1 range in FoldUpper; 0xD7 is the multiplication sign and stays.
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;
  if (c >= 0x100 && c <= 0x17F && !(c & 1) && c != 0x130 && c != 0x138) return c + 1;
  return c;
}

// ---- value helpers -----------------------------------------------------------

bool IsNull(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }

void ResultText(sqlite3_context* ctx, const std::string& s) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes at once, which is needed because callers pass
  // temporaries and locals. The explicit size keeps a zero byte inside the text from ending it.
  sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

// These three set an error as the call's result but do not leave the function, so a caller has to
// return right after them.
void TypeMismatch(sqlite3_context* ctx) { sqlite3_result_error(ctx, "Data type mismatch in criteria expression.", -1); }
void InvalidNull(sqlite3_context* ctx) { sqlite3_result_error(ctx, "Invalid use of Null", -1); }
void InvalidCall(sqlite3_context* ctx) { sqlite3_result_error(ctx, "Invalid procedure call or argument", -1); }

// A number from a numeric value or a text that is wholly a number.
std::optional<double> NumberOf(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return static_cast<double>(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return sqlite3_value_double(v);
    case SQLITE_TEXT: {
      std::string t = ValueText(v);
      size_t a = t.find_first_not_of(" \t");
      // An empty or blank text is not a number, not even zero.
      if (a == std::string::npos) return std::nullopt;
      const char* start = t.c_str() + a;
      char* end = nullptr;
      double d = std::strtod(start, &end);
      if (end == start) return std::nullopt;
      while (*end == ' ' || *end == '\t') ++end;
      // Anything but blanks after the number rejects the whole text: "12 " gives 12, "12a" gives
      // nothing. FnVal is the lenient reader.
      if (*end) return std::nullopt;
      return d;
    }
    // Null and blobs end here, so callers that want Null to pass through or to fail with its own
    // message must test it first.
    default: return std::nullopt;
  }
}

// Reads a date from a day number or a text. A number counts days from 1899-12-30, so 2 is
// 1900-01-01 and 1.5 is noon on 1899-12-31.
std::optional<DateTime> DateOf(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return FromSerial(sqlite3_value_double(v));
    case SQLITE_TEXT: {
      std::string t = ValueText(v);
      // The date reading comes first; only a text that is no date is tried as a day number.
      if (auto dt = ParseDateText(t)) return dt;
      if (auto n = NumberOf(v)) return FromSerial(*n);
      return std::nullopt;
    }
    default: return std::nullopt;
  }
}

// VB's text of a number: up to 15 significant digits, no trailing zeros.
std::string NumberText(double d) {
  // Whole values print without a point or an exponent, so 3.0 gives "3". The bound also keeps the
  // cast to long long in range; from 1e15 on the "%.15g" form takes over.
  if (d == std::floor(d) && std::fabs(d) < 1e15) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(d));
    return buf;
  }
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15g", d);
  return buf;
}

std::string TextOf(sqlite3_value* v) {
  // SQLite's own text for a real 3 is "3.0"; going through NumberText gives "3", so lengths, joins
  // and comparisons see the number as VB writes it.
  if (sqlite3_value_type(v) == SQLITE_FLOAT) return NumberText(sqlite3_value_double(v));
  return ValueText(v);
}

// Rounds to the given number of decimals with exact halves going to the even neighbour: 0.125 to 2
// digits is 12.5, then 12, then 0.12, while 0.375 is 37.5, then 38, then 0.38.
double BankersRound(double x, int digits) {
  const double scale = std::pow(10.0, digits);
  double y = x * scale;
  double r = std::nearbyint(y);  // default rounding mode: to nearest, ties to even
  if (std::fabs(y - std::trunc(y)) != 0.5 && std::fabs(r - y) > 0.5) r = std::round(y);
  return r / scale;
}

// ---- functions ---------------------------------------------------------------

void FnIsNull(sqlite3_context* ctx, int, sqlite3_value** a) { sqlite3_result_int(ctx, IsNull(a[0]) ? 1 : 0); }

void FnNz(sqlite3_context* ctx, int argc, sqlite3_value** a) {
  // Handing on the value itself keeps its type, so a number stays a number.
  if (!IsNull(a[0])) return sqlite3_result_value(ctx, a[0]);
  if (argc > 1) return sqlite3_result_value(ctx, a[1]);
  // Without a replacement, Null becomes an empty text rather than 0, whatever the column's type.
  ResultText(ctx, "");
}

void FnNow(sqlite3_context* ctx, int, sqlite3_value**) { ResultText(ctx, FormatCanonical(LocalNow())); }

void FnDate(sqlite3_context* ctx, int, sqlite3_value**) {
  DateTime now = LocalNow();
  // Today at midnight; LocalNow already gives whole seconds, so no fraction is left over.
  now.hour = now.minute = now.second = 0;
  ResultText(ctx, FormatCanonical(now));
}

void FnTime(sqlite3_context* ctx, int, sqlite3_value**) {
  // t keeps the default date of DateTime, and only its time parts are filled in from the clock.
  DateTime now = LocalNow(), t;
  t.hour = now.hour, t.minute = now.minute, t.second = now.second;
  ResultText(ctx, FormatCanonical(t));
}

void FnCDate(sqlite3_context* ctx, int, sqlite3_value** a) {
  // Null is an error here, while DateValue and TimeValue hand it on as Null.
  if (IsNull(a[0])) return InvalidNull(ctx);
  auto dt = DateOf(a[0]);
  if (!dt) return TypeMismatch(ctx);
  ResultText(ctx, FormatCanonical(*dt));
}

void FnDateValue(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (IsNull(a[0])) return sqlite3_result_null(ctx);
  auto dt = DateOf(a[0]);
  if (!dt) return TypeMismatch(ctx);
  dt->hour = dt->minute = dt->second = 0;
  ResultText(ctx, FormatCanonical(*dt));
}

void FnTimeValue(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (IsNull(a[0])) return sqlite3_result_null(ctx);
  auto dt = DateOf(a[0]);
  if (!dt) return TypeMismatch(ctx);
  // A fresh value instead of the parsed one, so that the date part falls back to the default of
  // DateTime.
  DateTime t;
  t.hour = dt->hour, t.minute = dt->minute, t.second = dt->second;
  ResultText(ctx, FormatCanonical(t));
}

void FnIsDate(sqlite3_context* ctx, int, sqlite3_value** a) {
  // Only text can be a date here. A plain number gives 0 although CDate would convert it, and Null
  // gives 0 as well.
  sqlite3_result_int(ctx, sqlite3_value_type(a[0]) == SQLITE_TEXT && ParseDateText(ValueText(a[0])) ? 1 : 0);
}

// Tests whether a number could be read, not its value, so 0 counts as numeric; Null does not.
void FnIsNumeric(sqlite3_context* ctx, int, sqlite3_value** a) { sqlite3_result_int(ctx, NumberOf(a[0]) ? 1 : 0); }

template <int Part>
void FnDatePart(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (IsNull(a[0])) return sqlite3_result_null(ctx);
  auto dt = DateOf(a[0]);
  if (!dt) return TypeMismatch(ctx);
  // The template argument is an index into this list, so its order must match the rows of
  // kFunctions: 0 is the year and 6 the weekday, with 1 for Sunday.
  const int v[] = {dt->year, dt->month, dt->day, dt->hour, dt->minute, dt->second, Weekday(*dt)};
  sqlite3_result_int(ctx, v[Part]);
}

void FnLen(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (IsNull(a[0])) return sqlite3_result_null(ctx);
  // Counts code points, so an accented letter stored in two bytes has length 1. A number is
  // measured by its VB text.
  sqlite3_result_int64(ctx, static_cast<int64_t>(Decode(TextOf(a[0])).size()));
}

void FnMid(sqlite3_context* ctx, int argc, sqlite3_value** a) {
  if (IsNull(a[0])) return sqlite3_result_null(ctx);
  const int64_t start = sqlite3_value_int64(a[1]);
  // Positions count from 1. SQLite reads a Null as 0, so a Null start is refused here too.
  if (start < 1 || (argc > 2 && sqlite3_value_int64(a[2]) < 0)) return InvalidCall(ctx);
  auto cps = Decode(TextOf(a[0]));
  size_t count = argc > 2 ? static_cast<size_t>(sqlite3_value_int64(a[2])) : std::string::npos;
  // A start past the end is not an error. Otherwise Mid("abcdef", 3, 2) begins at index 2, takes 2
  // code points and gives "cd".
  if (static_cast<size_t>(start) > cps.size()) return ResultText(ctx, "");
  ResultText(ctx, Encode(cps, static_cast<size_t>(start - 1), count));
}

template <bool FromLeft>
void FnSide(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (IsNull(a[0])) return sqlite3_result_null(ctx);
  const int64_t n = sqlite3_value_int64(a[1]);
  if (n < 0) return InvalidCall(ctx);
  auto cps = Decode(TextOf(a[0]));
  // Asking for more than there is gives the whole text. The limit also keeps cps.size() - k from
  // wrapping below zero on the right-hand side.
  size_t k = std::min(static_cast<size_t>(n), cps.size());
  ResultText(ctx, FromLeft ? Encode(cps, 0, k) : Encode(cps, cps.size() - k));
}

template <bool ToUpper>
void FnCase(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (IsNull(a[0])) return sqlite3_result_null(ctx);
  auto cps = Decode(TextOf(a[0]));
  for (auto& c : cps) c = ToUpper ? FoldUpper(c) : FoldLower(c);
  ResultText(ctx, Encode(cps));
}

// Removes blanks only; tabs and line breaks stay. Working on bytes is enough, because a blank byte
// does not occur inside a multi-byte UTF-8 character.
template <int Side>  // 0 both, 1 left, 2 right
void FnTrim(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (IsNull(a[0])) return sqlite3_result_null(ctx);
  std::string s = TextOf(a[0]);
  size_t b = 0, e = s.size();
  if (Side != 2)
    while (b < e && s[b] == ' ') ++b;
  if (Side != 1)
    while (e > b && s[e - 1] == ' ') --e;
  ResultText(ctx, s.substr(b, e - b));
}

// Reads the number a text starts with and ignores the rest. Unlike NumberOf it accepts trailing
// text, and it gives 0 where no number is found.
void FnVal(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (IsNull(a[0])) return InvalidNull(ctx);
  if (sqlite3_value_type(a[0]) == SQLITE_INTEGER || sqlite3_value_type(a[0]) == SQLITE_FLOAT)
    return sqlite3_result_value(ctx, a[0]);
  std::string s;
  // Blanks are dropped everywhere, not only in front, so "1 234 Main" is read as "1234Main" and
  // gives 1234.
  for (char c : ValueText(a[0]))
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') s += c;
  // "&HFF" gives 255. A bare "&H" is too short for this branch and ends as 0 below, since it has
  // no digits.
  if (s.size() > 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h'))
    return sqlite3_result_int64(ctx, static_cast<int64_t>(std::strtoll(s.c_str() + 2, nullptr, 16)));
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  bool digits = false, real = false;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, digits = true;
  if (i < s.size() && s[i] == '.') {
    real = true;
    ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, digits = true;
  }
  // An exponent counts only when a digit follows it, so "5e" gives 5. VB's D exponent is rewritten
  // as e because strtod does not know it: "1D3" gives 1000.
  if (digits && i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) {
      real = true;
      s[i] = 'e';
      i = j;
      while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    }
  }
  // Covers texts such as "abc", "-" and ".", which leave nothing to convert.
  if (!digits) return sqlite3_result_int(ctx, 0);
  std::string num = s.substr(0, i);
  double d = std::strtod(num.c_str(), nullptr);
  // A number without a point or an exponent comes back as an integer while it fits 64 bits; a
  // larger one falls through to a real.
  if (!real && std::fabs(d) < 9e18) return sqlite3_result_int64(ctx, std::strtoll(num.c_str(), nullptr, 10));
  sqlite3_result_double(ctx, d);
}

void FnCStr(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (IsNull(a[0])) return InvalidNull(ctx);
  ResultText(ctx, TextOf(a[0]));
}

// The bounds are those of the Jet type: kFunctions passes the 32-bit range for CLng and the 16-bit
// range for CInt.
template <int64_t Min, int64_t Max>
void FnCInteger(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (IsNull(a[0])) return InvalidNull(ctx);
  auto n = NumberOf(a[0]);
  if (!n) return TypeMismatch(ctx);
  double r = BankersRound(*n, 0);
  // The range is checked after rounding and before the cast, which is undefined for a value that
  // does not fit. For CInt, 32767.4 rounds to 32767 and passes; 32767.5 rounds to 32768 and
  // overflows.
  if (r < static_cast<double>(Min) || r > static_cast<double>(Max)) return sqlite3_result_error(ctx, "Overflow", -1);
  sqlite3_result_int64(ctx, static_cast<int64_t>(r));
}

void FnCDbl(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (IsNull(a[0])) return InvalidNull(ctx);
  auto n = NumberOf(a[0]);
  if (!n) return TypeMismatch(ctx);
  sqlite3_result_double(ctx, *n);
}

void FnCCur(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (IsNull(a[0])) return InvalidNull(ctx);
  auto n = NumberOf(a[0]);
  if (!n) return TypeMismatch(ctx);
  // Currency keeps four decimals, with halves to even: 0.03125 becomes 312.5 ten-thousandths, then
  // 312, giving 0.0312.
  sqlite3_result_double(ctx, BankersRound(*n, 4));
}

void FnCBool(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (IsNull(a[0])) return InvalidNull(ctx);
  if (sqlite3_value_type(a[0]) == SQLITE_TEXT) {
    std::string t = Upper(ValueText(a[0]));
    // True is 1 here, the same value that TranslateFunctionsAndWords puts in place of the word
    // True, so the two compare equal.
    if (t == "TRUE" || t == "YES" || t == "ON") return sqlite3_result_int(ctx, 1);
    if (t == "FALSE" || t == "NO" || t == "OFF") return sqlite3_result_int(ctx, 0);
  }
  // Other text has to be a number: "2" gives 1, "0" gives 0, and any other word is a type
  // mismatch.
  auto n = NumberOf(a[0]);
  if (!n) return TypeMismatch(ctx);
  sqlite3_result_int(ctx, *n != 0 ? 1 : 0);
}

// The form in which texts are compared without regard to case.
std::vector<uint32_t> Folded(const std::string& s) {
  auto cps = Decode(s);
  for (auto& c : cps) c = FoldUpper(c);
  return cps;
}

void FnInStr(sqlite3_context* ctx, int argc, sqlite3_value** a) {
  int64_t start = 1;
  int k = 0;
  // With three or more arguments the start position comes first and moves the two texts up by one;
  // k is the index of the text searched in.
  if (argc >= 3) {
    if (IsNull(a[0])) return InvalidNull(ctx);
    start = sqlite3_value_int64(a[0]);
    k = 1;
  }
  if (start < 1) return InvalidCall(ctx);
  if (IsNull(a[k]) || IsNull(a[k + 1])) return sqlite3_result_null(ctx);
  // Only the four-argument form can ask for an exact comparison; the shorter forms ignore case.
  // FnStrComp has the opposite default.
  const bool binary = argc == 4 && sqlite3_value_int(a[3]) == 0;
  auto hay = binary ? Decode(TextOf(a[k])) : Folded(TextOf(a[k]));
  auto needle = binary ? Decode(TextOf(a[k + 1])) : Folded(TextOf(a[k + 1]));
  // An empty needle may sit one place past the end, so the limit is one higher for it; it is then
  // found at start itself.
  if (static_cast<size_t>(start) > hay.size() + (needle.empty() ? 1 : 0)) return sqlite3_result_int(ctx, 0);
  if (needle.empty()) return sqlite3_result_int64(ctx, start);
  // The result counts from the beginning of the text, not from start: InStr(4, "banana", "na")
  // skips the match at 3 and gives 5. The bound ends the loop at once when the needle is the
  // longer text.
  for (size_t i = static_cast<size_t>(start - 1); i + needle.size() <= hay.size(); ++i) {
    if (std::equal(needle.begin(), needle.end(), hay.begin() + static_cast<std::ptrdiff_t>(i)))
      return sqlite3_result_int64(ctx, static_cast<int64_t>(i + 1));
  }
  sqlite3_result_int(ctx, 0);
}

void FnStrComp(sqlite3_context* ctx, int argc, sqlite3_value** a) {
  if (IsNull(a[0]) || IsNull(a[1])) return sqlite3_result_null(ctx);
  // Exact unless a non-zero third argument is given. "a" against "B" gives 1 by code point (97 and
  // 66) and -1 once both are folded.
  const bool binary = argc < 3 || sqlite3_value_int(a[2]) == 0;
  auto x = binary ? Decode(TextOf(a[0])) : Folded(TextOf(a[0]));
  auto y = binary ? Decode(TextOf(a[1])) : Folded(TextOf(a[1]));
  sqlite3_result_int(ctx, x < y ? -1 : x > y ? 1 : 0);
}

void FnConcat(sqlite3_context* ctx, int, sqlite3_value** a) {
  // One Null joins as an empty text, and only two give Null. TextOf formats the numbers, so a real
  // 3 joins as "3".
  if (IsNull(a[0]) && IsNull(a[1])) return sqlite3_result_null(ctx);
  ResultText(ctx, (IsNull(a[0]) ? "" : TextOf(a[0])) + (IsNull(a[1]) ? "" : TextOf(a[1])));
}

// Does for patterns known only at run time what TranslateLikePattern does for literals. Changing
// single bytes is enough, as the characters involved are all ASCII.
void FnLikePattern(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (IsNull(a[0])) return sqlite3_result_null(ctx);
  std::string p = TextOf(a[0]);
  for (auto& c : p) c = c == '*' ? '%' : c == '?' ? '_' : c;
  ResultText(ctx, p);
}

void FnInt(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (IsNull(a[0])) return sqlite3_result_null(ctx);
  auto n = NumberOf(a[0]);
  if (!n) return TypeMismatch(ctx);
  // Rounds down, so Int(-2.5) is -3. Below 9e18 the value fits a 64-bit integer and the cast is
  // defined; beyond that it stays a real.
  if (std::fabs(*n) < 9e18) return sqlite3_result_int64(ctx, static_cast<int64_t>(std::floor(*n)));
  sqlite3_result_double(ctx, std::floor(*n));
}

void FnFix(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (IsNull(a[0])) return sqlite3_result_null(ctx);
  auto n = NumberOf(a[0]);
  if (!n) return TypeMismatch(ctx);
  // Cuts towards zero, so Fix(-2.5) is -2 where Int gives -3.
  if (std::fabs(*n) < 9e18) return sqlite3_result_int64(ctx, static_cast<int64_t>(std::trunc(*n)));
  sqlite3_result_double(ctx, std::trunc(*n));
}

void FnSgn(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (IsNull(a[0])) return sqlite3_result_null(ctx);
  auto n = NumberOf(a[0]);
  if (!n) return TypeMismatch(ctx);
  sqlite3_result_int(ctx, *n > 0 ? 1 : *n < 0 ? -1 : 0);
}

void FnRound(sqlite3_context* ctx, int argc, sqlite3_value** a) {
  if (IsNull(a[0])) return sqlite3_result_null(ctx);
  auto n = NumberOf(a[0]);
  if (!n) return TypeMismatch(ctx);
  int digits = argc > 1 ? sqlite3_value_int(a[1]) : 0;
  if (digits < 0) return InvalidCall(ctx);
  double r = BankersRound(*n, digits);
  // Rounding to whole numbers yields an integer, so Round(2.5) is the integer 2; with digits asked
  // for, the result stays a real.
  if (digits == 0 && std::fabs(r) < 9e18) return sqlite3_result_int64(ctx, static_cast<int64_t>(r));
  sqlite3_result_double(ctx, r);
}

void FnSpace(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (IsNull(a[0])) return sqlite3_result_null(ctx);
  int64_t n = sqlite3_value_int64(a[0]);
  // The upper limit bounds the memory that one call can take; FnString has the same one.
  if (n < 0 || n > 1000000) return InvalidCall(ctx);
  ResultText(ctx, std::string(static_cast<size_t>(n), ' '));
}

void FnAsc(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (IsNull(a[0])) return InvalidNull(ctx);
  auto cps = Decode(TextOf(a[0]));
  // An empty text has no first character, so it is an error rather than 0. The value returned is
  // the Unicode code point: an e with an acute accent gives 233.
  if (cps.empty()) return InvalidCall(ctx);
  sqlite3_result_int64(ctx, cps[0]);
}

void FnChr(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (IsNull(a[0])) return InvalidNull(ctx);
  int64_t n = sqlite3_value_int64(a[0]);
  // 0x10FFFF is the highest Unicode code point.
  if (n < 0 || n > 0x10FFFF) return InvalidCall(ctx);
  std::string s;
  AppendUtf8(s, static_cast<uint32_t>(n));
  ResultText(ctx, s);
}

// Turns parts that may lie outside their ranges, negative ones included, into a real date and
// time. FnDateSerial and FnDateAdd rely on it to carry between units.
DateTime Normalize(int64_t y, int64_t m, int64_t d, int64_t h, int64_t mi, int64_t s) {
  // Months first, then the rest through the day number.
  int64_t months = y * 12 + (m - 1);
  // Division rounding down, so that the month remainder stays within 0 to 11 for negative counts
  // too. Month 14 of 2024 gives 24301 months, which is year 2025, month 2; month 0 gives December
  // 2023.
  y = months >= 0 ? months / 12 : (months - 11) / 12;
  m = months - y * 12 + 1;
  DateTime base{static_cast<int>(y), static_cast<int>(m), 1, 0, 0, 0};
  // The day is an offset from the first of the month, so day 0 is the last day of the month
  // before.
  double serial = ToSerial(base) + static_cast<double>(d - 1);
  int64_t seconds = h * 3600 + mi * 60 + s;
  // Rounds down as well: -1 second gives a shift of -1 day and leaves 86399 seconds, which is
  // 23:59:59 of the previous day.
  int64_t dayShift = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
  seconds -= dayShift * 86400;
  DateTime out = FromSerial(serial + static_cast<double>(dayShift));
  // The time is set from whole seconds rather than from the fraction of a serial, which keeps
  // floating-point error out of it.
  out.hour = static_cast<int>(seconds / 3600);
  out.minute = static_cast<int>(seconds / 60 % 60);
  out.second = static_cast<int>(seconds % 60);
  return out;
}

void FnDateSerial(sqlite3_context* ctx, int, sqlite3_value** a) {
  for (int i = 0; i < 3; ++i)
    if (IsNull(a[i])) return InvalidNull(ctx);
  int64_t y = sqlite3_value_int64(a[0]);
  // Two-digit years: 29 becomes 2029 and 30 becomes 1930. Years from 100 on are taken as they are.
  if (y >= 0 && y < 30) y += 2000;
  else if (y >= 30 && y < 100) y += 1900;
  // Parts out of range carry over: DateSerial(2024, 3, 0) is 2024-02-29.
  DateTime dt = Normalize(y, sqlite3_value_int64(a[1]), sqlite3_value_int64(a[2]), 0, 0, 0);
  if (!ValidDate(dt.year, dt.month, dt.day)) return InvalidCall(ctx);
  ResultText(ctx, FormatCanonical(dt));
}

void FnDateAdd(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (IsNull(a[1]) || IsNull(a[2])) return sqlite3_result_null(ctx);
  const std::string unit = Upper(TextOf(a[0]));
  const int64_t n = sqlite3_value_int64(a[1]);
  auto dt = DateOf(a[2]);
  if (!dt) return TypeMismatch(ctx);
  int64_t y = dt->year, m = dt->month, d = dt->day, h = dt->hour, mi = dt->minute, s = dt->second;
  // Only the part named by the unit moves, and Normalize carries the excess. "D", "Y" and "W" each
  // add single days; "WW" adds weeks.
  if (unit == "YYYY") y += n;
  else if (unit == "Q") m += 3 * n;
  else if (unit == "M") m += n;
  else if (unit == "D" || unit == "Y" || unit == "W") d += n;
  else if (unit == "WW") d += 7 * n;
  else if (unit == "H") h += n;
  else if (unit == "N") mi += n;
  else if (unit == "S") s += n;
  else return InvalidCall(ctx);
  // For "M", 1 and 2024-01-31 the month reached is February, so the day becomes min(31, 29) = 29.
  // Without this step Normalize would carry February 31 over to March 2.
  if (unit == "YYYY" || unit == "Q" || unit == "M") {
    // The day is clamped to the last day of the month reached.
    DateTime first = Normalize(y, m, 1, h, mi, s);
    d = std::min<int64_t>(d, DaysInMonth(first.year, first.month));
    y = first.year, m = first.month;
  }
  DateTime out = Normalize(y, m, d, h, mi, s);
  if (!ValidDate(out.year, out.month, out.day)) return InvalidCall(ctx);
  ResultText(ctx, FormatCanonical(out));
}

// Counts the unit boundaries between the two dates rather than full units elapsed, except for "W".
// The result is negative when the second date is the earlier one.
void FnDateDiff(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (IsNull(a[1]) || IsNull(a[2])) return sqlite3_result_null(ctx);
  const std::string unit = Upper(TextOf(a[0]));
  auto x = DateOf(a[1]), y = DateOf(a[2]);
  if (!x || !y) return TypeMismatch(ctx);
  // The day number at midnight; rounding removes any floating-point error before the conversion to
  // an integer.
  auto dayNo = [](const DateTime& t) {
    DateTime d = t;
    d.hour = d.minute = d.second = 0;
    return static_cast<int64_t>(std::llround(ToSerial(d)));
  };
  auto secs = [&](const DateTime& t) { return dayNo(t) * 86400 + t.hour * 3600 + t.minute * 60 + t.second; };
  int64_t r;
  // From 2023-12-31 to 2024-01-01 is 1 year, 1 quarter and 1 month, though one day apart. "W"
  // counts full spans of seven days, while "WW" moves both dates back to their Sunday first:
  // Saturday 2024-01-06 to Sunday 2024-01-07 gives 0 for "W" and 1 for "WW".
  if (unit == "YYYY") r = y->year - x->year;
  else if (unit == "Q") r = (y->year * 4 + (y->month - 1) / 3) - (x->year * 4 + (x->month - 1) / 3);
  else if (unit == "M") r = (y->year * 12 + y->month) - (x->year * 12 + x->month);
  else if (unit == "D" || unit == "Y") r = dayNo(*y) - dayNo(*x);
  else if (unit == "W") r = (dayNo(*y) - dayNo(*x)) / 7;
  else if (unit == "WW") r = (dayNo(*y) - Weekday(*y) + 1 - (dayNo(*x) - Weekday(*x) + 1)) / 7;
  else if (unit == "H") r = secs(*y) / 3600 - secs(*x) / 3600;
  else if (unit == "N") r = secs(*y) / 60 - secs(*x) / 60;
  else if (unit == "S") r = secs(*y) - secs(*x);
  else return InvalidCall(ctx);
  sqlite3_result_int64(ctx, r);
}

// Switch(c1, v1, c2, v2, ...): the value after the first true condition.
void FnSwitch(sqlite3_context* ctx, int argc, sqlite3_value** a) {
  // Conditions and values have to come in pairs. The function is registered for any number of
  // arguments, so SQLite does not check this.
  if (argc % 2 != 0) return InvalidCall(ctx);
  for (int i = 0; i + 1 < argc; i += 2) {
    if (IsNull(a[i])) continue;
    auto n = NumberOf(a[i]);
    // A condition that is Null or not a number counts as false, and the search goes on.
    if (n && *n != 0) return sqlite3_result_value(ctx, a[i + 1]);
  }
  sqlite3_result_null(ctx);
}

// Choose(n, v1, v2, ...): the n-th value, Null outside the list.
void FnChoose(sqlite3_context* ctx, int argc, sqlite3_value** a) {
  if (argc < 2 || IsNull(a[0])) return sqlite3_result_null(ctx);
  auto n = NumberOf(a[0]);
  if (!n) return TypeMismatch(ctx);
  const int64_t k = static_cast<int64_t>(std::trunc(*n));
  // a[0] is the index itself, so the values are a[1] to a[argc - 1] and k can index them directly.
  // An index of 2.9 was cut to 2 above.
  if (k < 1 || k >= argc) return sqlite3_result_null(ctx);
  sqlite3_result_value(ctx, a[k]);
}

void FnDatePartOf(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (IsNull(a[1])) return sqlite3_result_null(ctx);
  const std::string unit = Upper(TextOf(a[0]));
  auto dt = DateOf(a[1]);
  if (!dt) return TypeMismatch(ctx);
  DateTime jan1{dt->year, 1, 1, 0, 0, 0};
  DateTime day{dt->year, dt->month, dt->day, 0, 0, 0};
  // Both dates are at midnight, so the difference is a whole number of days. January 1 is day 1,
  // and 2024-03-01 is day 61.
  const int dayOfYear = static_cast<int>(std::llround(ToSerial(day) - ToSerial(jan1))) + 1;
  int v;
  // Week 1 is the week holding January 1, and weeks start on Sunday. 2024 starts on a Monday (2),
  // so January 6 gives (6 + 2 - 2) / 7 + 1 = 1 and January 7 gives 7 / 7 + 1 = 2.
  if (unit == "YYYY") v = dt->year;
  else if (unit == "Q") v = (dt->month - 1) / 3 + 1;
  else if (unit == "M") v = dt->month;
  else if (unit == "Y") v = dayOfYear;
  else if (unit == "D") v = dt->day;
  else if (unit == "W") v = Weekday(*dt);
  else if (unit == "WW") v = (dayOfYear + Weekday(jan1) - 2) / 7 + 1;
  else if (unit == "H") v = dt->hour;
  else if (unit == "N") v = dt->minute;
  else if (unit == "S") v = dt->second;
  else return InvalidCall(ctx);
  sqlite3_result_int(ctx, v);
}

// Str(n): the number's text with a leading blank for a number not below zero.
void FnStr(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (IsNull(a[0])) return InvalidNull(ctx);
  auto n = NumberOf(a[0]);
  if (!n) return TypeMismatch(ctx);
  // The blank stands where a minus sign would, so Str(5) is " 5" and Str(-5) is "-5"; CStr adds
  // none.
  ResultText(ctx, (*n >= 0 ? " " : "") + NumberText(*n));
}

template <int Kind>  // 0 sqr, 1 exp, 2 log
void FnMath(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (IsNull(a[0])) return sqlite3_result_null(ctx);
  auto n = NumberOf(a[0]);
  if (!n) return TypeMismatch(ctx);
  // The square root needs a number not below zero and the natural logarithm one above zero.
  // Testing first gives an error instead of a NaN or an infinity.
  if ((Kind == 0 && *n < 0) || (Kind == 2 && *n <= 0)) return InvalidCall(ctx);
  sqlite3_result_double(ctx, Kind == 0 ? std::sqrt(*n) : Kind == 1 ? std::exp(*n) : std::log(*n));
}

void FnStrReverse(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (IsNull(a[0])) return InvalidNull(ctx);
  auto cps = Decode(TextOf(a[0]));
  // Reversing code points rather than bytes keeps multi-byte characters whole.
  std::reverse(cps.begin(), cps.end());
  ResultText(ctx, Encode(cps));
}

// String(n, c): n times the first character of c (or the character of code c).
void FnString(sqlite3_context* ctx, int, sqlite3_value** a) {
  if (IsNull(a[0]) || IsNull(a[1])) return InvalidNull(ctx);
  const int64_t n = sqlite3_value_int64(a[0]);
  if (n < 0 || n > 1000000) return InvalidCall(ctx);
  uint32_t cp;
  // The type decides, not the content: the text "65" repeats "6", while the number 65 repeats "A".
  if (sqlite3_value_type(a[1]) == SQLITE_TEXT) {
    auto cps = Decode(ValueText(a[1]));
    if (cps.empty()) return InvalidCall(ctx);
    cp = cps[0];
  } else {
    // Only the low 8 bits of a numeric code count, so 321 is read as 65.
    cp = static_cast<uint32_t>(sqlite3_value_int64(a[1]) & 0xFF);
  }
  std::string one, out;
  AppendUtf8(one, cp);
  for (int64_t i = 0; i < n; ++i) out += one;
  ResultText(ctx, out);
}

// ---- Format ------------------------------------------------------------------

const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                         "July",    "August",   "September", "October", "November", "December"};
// Starts with Sunday so that Weekday(dt) - 1 is the index.
const char* kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

std::string Two(int v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", v);
  return b;
}

// Walks the format from left to right and replaces each run of one date letter, in either case, by
// a part of the date; the length of the run picks the form. Other characters are copied.
std::string FormatDate(const DateTime& dt, const std::string& fmt) {
  std::string out;
  // An m after an hour means minutes, otherwise months. The flag outlives separators and quoted
  // text, so "h:mm" at 9:05 gives "9:05", and the next date or time part clears it.
  bool lastWasHour = false;
  for (size_t i = 0; i < fmt.size();) {
    auto run = [&](char c) {
      size_t k = i;
      while (k < fmt.size() && std::tolower(static_cast<unsigned char>(fmt[k])) == c) ++k;
      return k - i;
    };
    char c = static_cast<char>(std::tolower(static_cast<unsigned char>(fmt[i])));
    if (fmt[i] == '"') {
      size_t close = fmt.find('"', i + 1);
      // Quoted text is copied without its quotes; if the closing quote is missing, the rest of the
      // format is copied.
      out += fmt.substr(i + 1, (close == std::string::npos ? fmt.size() : close) - i - 1);
      i = close == std::string::npos ? fmt.size() : close + 1;
      continue;
    }
    if (fmt[i] == '\\' && i + 1 < fmt.size()) {
      out += fmt[i + 1];
      i += 2;
      continue;
    }
    // Tested before the runs, because the m in it would otherwise be read as a month or a minute.
    // The case of the first letter sets the case of the result.
    if (SameName(fmt.substr(i, 5), "AM/PM")) {
      out += dt.hour < 12 ? (fmt[i] == 'a' ? "am" : "AM") : (fmt[i] == 'a' ? "pm" : "PM");
      i += 5;
      continue;
    }
    size_t n = run(c);
    if (c == 'y') {
      out += n >= 3 ? std::to_string(dt.year) : Two(dt.year % 100);
    } else if (c == 'm' && !lastWasHour) {
      // For March the forms are "3", "03", "Mar" and, from four letters on, "March".
      out += n == 1   ? std::to_string(dt.month)
             : n == 2 ? Two(dt.month)
             : n == 3 ? std::string(kMonths[dt.month - 1]).substr(0, 3)
                      : kMonths[dt.month - 1];
    } else if (c == 'd') {
      out += n == 1   ? std::to_string(dt.day)
             : n == 2 ? Two(dt.day)
             : n == 3 ? std::string(kDays[Weekday(dt) - 1]).substr(0, 3)
                      : kDays[Weekday(dt) - 1];
    } else if (c == 'h') {
      bool twelve = fmt.find("AM/PM") != std::string::npos || fmt.find("am/pm") != std::string::npos;
      // On the 12-hour clock hour 0 and hour 12 both show as 12, and 13 shows as 1.
      int h = twelve ? (dt.hour % 12 == 0 ? 12 : dt.hour % 12) : dt.hour;
      out += n == 1 ? std::to_string(h) : Two(h);
      lastWasHour = true;
      // Leaves early to skip the reset of lastWasHour at the end of the loop.
      i += n;
      continue;
    } else if (c == 'n' || (c == 'm' && lastWasHour)) {
      out += n == 1 ? std::to_string(dt.minute) : Two(dt.minute);
    } else if (c == 's') {
      out += n == 1 ? std::to_string(dt.second) : Two(dt.second);
    } else {
      out += fmt[i];
      i += 1;
      continue;
    }
    lastWasHour = false;
    i += n;
  }
  return out;
}

// Expects digits only; FormatNumber adds the sign afterwards. The test i > 1 prevents a comma in
// front, so "123456" gives "123,456".
std::string Thousands(const std::string& digits) {
  std::string out;
  int count = 0;
  for (size_t i = digits.size(); i > 0; --i) {
    out.insert(out.begin(), digits[i - 1]);
    if (++count % 3 == 0 && i > 1) out.insert(out.begin(), ',');
  }
  return out;
}

// Reads the decimals, the minimum of whole digits, the grouping and the percent sign from the
// format, then builds the text from the absolute value. For 1234.5 and "#,##0.00" that is 2
// decimals, 1 whole digit and grouping, giving "1,234.50".
std::string FormatNumber(double x, const std::string& fmt) {
  bool percent = fmt.find('%') != std::string::npos;
  if (percent) x *= 100;
  size_t dot = fmt.find('.');
  int decimals = 0, minInt = 0;
  if (dot != std::string::npos)
    for (size_t i = dot + 1; i < fmt.size() && (fmt[i] == '0' || fmt[i] == '#'); ++i) ++decimals;
  for (size_t i = 0; i < (dot == std::string::npos ? fmt.size() : dot); ++i)
    if (fmt[i] == '0') ++minInt;
  const bool group = fmt.find(',') != std::string::npos;
  double r = BankersRound(std::fabs(x), decimals);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, r);
  std::string s = buf;
  std::string intPart = s.substr(0, s.find('.'));
  std::string frac = s.find('.') == std::string::npos ? "" : s.substr(s.find('.'));
  // Without a 0 before the point a zero whole part is left out: 0.5 with "#.00" gives ".50". With
  // more zeros the part is padded, so 7 with "000" gives "007".
  if (intPart == "0" && minInt == 0) intPart.clear();
  while (static_cast<int>(intPart.size()) < minInt) intPart.insert(intPart.begin(), '0');
  if (group) intPart = Thousands(intPart);
  // Optional decimals ("#") drop their trailing zeros.
  if (dot != std::string::npos) {
    size_t optional = 0;
    // Counts the # signs at the end of the decimals. 1.5 with "0.0#" is ".50" at first and may
    // lose one zero, giving "1.5"; 3 with "0.##" loses both and then the bare point.
    for (size_t i = dot + 1 + static_cast<size_t>(decimals); i > dot + 1 && fmt[i - 1] == '#'; --i) ++optional;
    while (optional-- > 0 && !frac.empty() && frac.back() == '0') frac.pop_back();
    if (frac == ".") frac.clear();
  }
  // A negative number that rounds to zero shows no minus sign: -0.001 with "0.00" gives "0.00".
  std::string out = (x < 0 && r != 0 ? "-" : "") + intPart + frac;
  return percent ? out + "%" : out;
}

// Decides between the number and the date reading of the value. A text that reads as a date is
// formatted as one, a number becomes a date only if the format asks for it, and a value that fits
// neither comes back as its own text.
void FnFormat(sqlite3_context* ctx, int argc, sqlite3_value** a) {
  if (IsNull(a[0])) return sqlite3_result_null(ctx);
  std::string fmt = argc > 1 && !IsNull(a[1]) ? TextOf(a[1]) : "";
  const std::string named = Upper(fmt);
  auto number = NumberOf(a[0]);
  std::optional<DateTime> date;
  if (sqlite3_value_type(a[0]) == SQLITE_TEXT) date = ParseDateText(ValueText(a[0]));
  if (fmt.empty()) return ResultText(ctx, TextOf(a[0]));
  if (named == "YES/NO" || named == "TRUE/FALSE" || named == "ON/OFF") {
    if (!number) return ResultText(ctx, TextOf(a[0]));
    const bool t = *number != 0;
    return ResultText(ctx, named == "YES/NO"   ? (t ? "Yes" : "No")
                           : named == "ON/OFF" ? (t ? "On" : "Off")
                                               : (t ? "True" : "False"));
  }
  if (named == "GENERAL NUMBER") return ResultText(ctx, number ? NumberText(*number) : TextOf(a[0]));
  // These names are turned into patterns that FormatNumber handles below; named keeps the original
  // name for the later tests.
  if (named == "FIXED") fmt = "0.00";
  else if (named == "STANDARD" || named == "CURRENCY") fmt = "#,##0.00";
  else if (named == "PERCENT") fmt = "0.00%";
  // A number with a named date format is taken as a day number, so 2 with "Short Date" gives
  // "1900-01-01".
  if (!date && number &&
      (named == "GENERAL DATE" || named == "SHORT DATE" || named == "LONG DATE" || named == "MEDIUM DATE" ||
       named == "LONG TIME" || named == "SHORT TIME" || named == "MEDIUM TIME"))
    date = FromSerial(*number);
  if (date) {
    if (named == "GENERAL DATE") return ResultText(ctx, FormatCanonical(*date));
    if (named == "SHORT DATE") fmt = "yyyy-mm-dd";
    else if (named == "MEDIUM DATE") fmt = "dd-mmm-yy";
    else if (named == "LONG DATE") fmt = "dddd, mmmm d, yyyy";
    else if (named == "LONG TIME" || named == "MEDIUM TIME") fmt = "hh:nn:ss";
    else if (named == "SHORT TIME") fmt = "hh:nn";
    return ResultText(ctx, FormatDate(*date, fmt));
  }
  // Digit placeholders are looked for before date letters, so a number whose format holds both is
  // formatted as a number.
  if (number && fmt.find_first_of("0#") != std::string::npos) return ResultText(ctx, FormatNumber(*number, fmt));
  if (number && fmt.find_first_of("ymdhns") != std::string::npos)
    return ResultText(ctx, FormatDate(FromSerial(*number), fmt));
  ResultText(ctx, TextOf(a[0]));
}

struct Fn {
  const char* name;
  // The exact argument count; -1 accepts any number, and the function then has to check argc
  // itself.
  int args;
  void (*fn)(sqlite3_context*, int, sqlite3_value**);
  // False for the functions that read the clock, whose results SQLite must not treat as constant
  // for equal arguments.
  bool deterministic;
};

// One row for each accepted argument count. SQLite refuses other counts before the call, which is
// why the functions index their arguments without testing argc. The names must match those that
// jet_expressions.cpp writes into the SQL.
const Fn kFunctions[] = {
    {"fd_isnull", 1, FnIsNull, true},
    {"fd_nz", 1, FnNz, true},
    {"fd_nz", 2, FnNz, true},
    {"fd_now", 0, FnNow, false},
    {"fd_date", 0, FnDate, false},
    {"fd_time", 0, FnTime, false},
    {"fd_cdate", 1, FnCDate, true},
    {"fd_datevalue", 1, FnDateValue, true},
    {"fd_timevalue", 1, FnTimeValue, true},
    {"fd_isdate", 1, FnIsDate, true},
    {"fd_isnumeric", 1, FnIsNumeric, true},
    {"fd_year", 1, FnDatePart<0>, true},
    {"fd_month", 1, FnDatePart<1>, true},
    {"fd_day", 1, FnDatePart<2>, true},
    {"fd_hour", 1, FnDatePart<3>, true},
    {"fd_minute", 1, FnDatePart<4>, true},
    {"fd_second", 1, FnDatePart<5>, true},
    {"fd_weekday", 1, FnDatePart<6>, true},
    {"fd_len", 1, FnLen, true},
    {"fd_mid", 2, FnMid, true},
    {"fd_mid", 3, FnMid, true},
    {"fd_left", 2, FnSide<true>, true},
    {"fd_right", 2, FnSide<false>, true},
    {"fd_ucase", 1, FnCase<true>, true},
    {"fd_lcase", 1, FnCase<false>, true},
    {"fd_trim", 1, FnTrim<0>, true},
    {"fd_ltrim", 1, FnTrim<1>, true},
    {"fd_rtrim", 1, FnTrim<2>, true},
    {"fd_val", 1, FnVal, true},
    {"fd_cstr", 1, FnCStr, true},
    {"fd_clng", 1, FnCInteger<-2147483648LL, 2147483647LL>, true},
    {"fd_cint", 1, FnCInteger<-32768, 32767>, true},
    {"fd_cdbl", 1, FnCDbl, true},
    {"fd_ccur", 1, FnCCur, true},
    {"fd_cbool", 1, FnCBool, true},
    {"fd_instr", 2, FnInStr, true},
    {"fd_instr", 3, FnInStr, true},
    {"fd_instr", 4, FnInStr, true},
    {"fd_strcomp", 2, FnStrComp, true},
    {"fd_strcomp", 3, FnStrComp, true},
    {"fd_concat", 2, FnConcat, true},
    {"fd_likepattern", 1, FnLikePattern, true},
    {"fd_int", 1, FnInt, true},
    {"fd_fix", 1, FnFix, true},
    {"fd_sgn", 1, FnSgn, true},
    {"fd_round", 1, FnRound, true},
    {"fd_round", 2, FnRound, true},
    {"fd_space", 1, FnSpace, true},
    {"fd_asc", 1, FnAsc, true},
    {"fd_chr", 1, FnChr, true},
    {"fd_dateserial", 3, FnDateSerial, true},
    {"fd_dateadd", 3, FnDateAdd, true},
    {"fd_datediff", 3, FnDateDiff, true},
    {"fd_format", 1, FnFormat, true},
    {"fd_format", 2, FnFormat, true},
    {"fd_switch", -1, FnSwitch, true},
    {"fd_choose", -1, FnChoose, true},
    {"fd_datepart", 2, FnDatePartOf, true},
    {"fd_str", 1, FnStr, true},
    {"fd_sqr", 1, FnMath<0>, true},
    {"fd_exp", 1, FnMath<1>, true},
    {"fd_log", 1, FnMath<2>, true},
    {"fd_strreverse", 1, FnStrReverse, true},
    {"fd_string", 2, FnString, true},
};

}  // namespace

int RegisterJetFunctions(sqlite3* db) {
  for (const Fn& f : kFunctions) {
    // None has effects beyond its result: views and triggers of an untrusted schema may call them.
    int flags = SQLITE_UTF8 | SQLITE_INNOCUOUS | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
    // No user data, aggregate steps or destructor are needed, since these are plain scalar
    // functions without state.
    int rc = sqlite3_create_function_v2(db, f.name, f.args, flags, nullptr, f.fn, nullptr, nullptr, nullptr);
    // Stops at the first failure; the functions registered before it stay on the connection.
    if (rc != SQLITE_OK) return rc;
  }
  return SQLITE_OK;
}

}  // namespace appdb
