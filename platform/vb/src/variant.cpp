/*
 * Converts VB values held in a Variant between kinds, writes them as text and compares them. Each
 * conversion looks at the kind stored in v_ and either returns a value or raises a VB error
 * through the small noreturn helpers. The integer conversions meet in ToInt64Rounded, which rounds
 * first and leaves the range check to its caller; most other numeric work goes through CDbl. Date
 * text and day numbers are handed to the functions of date_text.h. Compare builds on these
 * conversions, so its results follow the same rules for Empty, Boolean and text. The functions
 * keep no state of their own between calls.
 */
#include "vb/variant.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <ostream>

#include "vb/date_text.h"
#include "vb/errors.h"
#include "vb/text.h"

namespace vb {
namespace {

// VB's numeric text: blanks around, a sign, digits with one point, an
// exponent (E or D), or &H / &O integers.
std::optional<double> ParseNumber(std::string_view text) {
  std::string_view s = TrimView(text);
  if (s.empty()) return std::nullopt;
  if (s.size() > 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h' || s[1] == 'O' || s[1] == 'o')) {
    int base = (s[1] == 'H' || s[1] == 'h') ? 16 : 8;
    int64_t v = 0;
    auto [p, ec] = std::from_chars(s.data() + 2, s.data() + s.size(), v, base);
    // Requiring the parse to end exactly at the text's end refuses trailing characters: "&H1G" is
    // no number, although its first digit is valid.
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    // VB's hex literals of up to 8 digits are 32-bit two's complement.
    if (v <= 0xFFFFFFFFLL && v > 0x7FFFFFFFLL) v -= 0x100000000LL;
    // "&HFFFFFFFF" is read as 4294967295 and leaves here as -1; "&H10" stays 16.
    return static_cast<double>(v);
  }
  std::string buf;
  buf.reserve(s.size());
  size_t i = 0;
  if (s[i] == '+' || s[i] == '-') buf += s[i++];
  bool digits = false, point = false;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      digits = true;
      buf += c;
    } else if (c == '.' && !point) {
      point = true;
      buf += c;
    } else {
      break;
    }
  }
  // A sign or a point alone is not a number; ".5" and "5." are, since one digit on either side is
  // enough.
  if (!digits) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
    // strtod does not know VB's D exponent, so both letters are written as 'e': "1D3" becomes
    // "1e3", which is 1000.
    buf += 'e';
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) buf += s[i++];
    bool expDigits = false;
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
      buf += s[i];
      expDigits = true;
    }
    if (!expDigits) return std::nullopt;
  }
  // The whole text must have been used up. "12abc" stops at 'a' and a second point stops the digit
  // loop, so both are refused here.
  if (i != s.size()) return std::nullopt;
  char* end = nullptr;
  double d = std::strtod(buf.c_str(), &end);
  // An exponent too large for a double gives infinity. It is refused as text that is no number, so
  // CDbl reports a type mismatch for it and not an overflow.
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

[[noreturn]] void Mismatch() { Raise(kErrTypeMismatch); }
[[noreturn]] void NullUse() { Raise(kErrInvalidNull); }
[[noreturn]] void Overflow() { Raise(kErrOverflow); }

// Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4, -0.5 gives 0. The upper bound is
// exclusive because 2^63 is a double but no int64_t. The check is written in the negative so that
// NaN, which fails both comparisons, overflows too instead of reaching the cast.
int64_t RoundHalfEven(double d) {
  double r = std::nearbyint(d);  // default rounding mode: to nearest, ties to even
  if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) Overflow();
  return static_cast<int64_t>(r);
}

// Rounds half to even in integers, with no double involved. Scaled 25000 (2.5) gives q = 2 and r =
// 5000; q is even, so the result is 2. Scaled -15000 (-1.5) gives q = -1 and r = -5000; q is odd,
// so it steps away from zero to -2.
int64_t CurrencyToRoundedInt(Currency c) {
  int64_t q = c.scaled / 10000, r = c.scaled % 10000;
  int64_t ar = r < 0 ? -r : r;
  if (ar > 5000 || (ar == 5000 && (q % 2 != 0))) q += (r < 0 ? -1 : 1);
  return q;
}

// The integer kinds return directly, so a 64-bit value is not squeezed through a double. The
// result has not been checked against a narrower range; CLng, CInt and CByte do that.
int64_t ToInt64Rounded(const Variant& v) {
  if (v.isEmpty()) return 0;
  if (v.isNull()) NullUse();
  if (auto b = v.get_if<bool>()) return *b ? -1 : 0;
  if (auto i = v.get_if<int16_t>()) return *i;
  if (auto i = v.get_if<int32_t>()) return *i;
  if (auto i = v.get_if<int64_t>()) return *i;
  if (auto i = v.get_if<uint8_t>()) return *i;
  if (auto c = v.get_if<Currency>()) return CurrencyToRoundedInt(*c);
  if (v.isString()) {
    // Whole numbers exactly, beyond a double's 53 bits.
    std::string_view t = TrimView(v.str());
    int64_t i = 0;
    if (!t.empty() && t[0] == '+') t.remove_prefix(1);
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), i);
    if (ec == std::errc() && p == t.data() + t.size() && !t.empty()) return i;
    // Digits beyond 64 bits are an overflow at once. Text such as "12.5" or "&H10" stops the
    // integer parse early instead and goes on to CDbl below.
    if (ec == std::errc::result_out_of_range) Overflow();
  }
  return RoundHalfEven(CDbl(v));
}

// %G drops trailing zeros and turns to an exponent for large or tiny values: 2.5 gives "2.5",
// 1e300 with 15 digits gives "1E+300".
std::string FormatG(double d, int digits) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.*G", digits, d);
  std::string s(buf);
  // VB writes exponents with at least two digits, as printf does; "-0" is "0".
  if (s == "-0") s = "0";
  return s;
}

}  // namespace

// The case numbers are the positions of the alternatives in v_, so adding or moving an alternative
// in its declaration means renumbering here.
VarType Variant::type() const {
  switch (v_.index()) {
    case 0: return VarType::Empty;
    case 1: return VarType::Null;
    case 2: return VarType::Boolean;
    case 3: return VarType::Integer;
    case 4: return VarType::Long;
    case 5: return VarType::LongLong;
    case 6: return VarType::Byte;
    case 7: return VarType::Single;
    case 8: return VarType::Double;
    case 9: return VarType::Currency;
    case 10: return VarType::Date;
    case 11: return VarType::Decimal;
    case 12: return VarType::String;
    case 13: return VarType::ByteArray;
    default: return VarType::Object;
  }
}

// Tells by kind, not by content: Empty and Boolean count as numeric, while a Date and a text such
// as "12" do not.
bool Variant::isNumeric() const {
  switch (type()) {
    case VarType::Empty:
    case VarType::Boolean:
    case VarType::Integer:
    case VarType::Long:
    case VarType::LongLong:
    case VarType::Byte:
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
    case VarType::Decimal: return true;
    default: return false;
  }
}

// Returns the stored text itself without converting; another kind raises a type mismatch, so use
// CStr to convert. The reference stays good while this Variant keeps its value.
const std::string& Variant::str() const {
  if (auto s = std::get_if<std::string>(&v_)) return *s;
  Mismatch();
}

const Bytes& Variant::bytes() const {
  if (auto b = std::get_if<Bytes>(&v_)) return *b;
  Mismatch();
}

// The caller gets its own shared_ptr and so shares ownership; the object outlives this Variant if
// the caller holds on to it.
std::shared_ptr<Object> Variant::object() const {
  if (auto o = std::get_if<std::shared_ptr<Object>>(&v_)) return *o;
  Mismatch();
}

std::string FormatCurrency(Currency c) {
  // Negating in unsigned arithmetic gives a correct magnitude even for the lowest int64_t, whose
  // positive counterpart does not fit the signed type.
  uint64_t mag = c.scaled < 0 ? 0 - static_cast<uint64_t>(c.scaled) : static_cast<uint64_t>(c.scaled);
  std::string s = std::to_string(mag / 10000);
  unsigned frac = static_cast<unsigned>(mag % 10000);
  // Scaled 25000 gives "2" and ".5000", trimmed to "2.5". A nonzero fraction has a nonzero digit,
  // so the trimming stops before it reaches the point.
  if (frac) {
    char buf[8];
    std::snprintf(buf, sizeof buf, ".%04u", frac);
    std::string f(buf);
    while (f.back() == '0') f.pop_back();
    s += f;
  }
  return c.scaled < 0 ? "-" + s : s;
}

// Writes the shortest text that reads back as the same double, whereas CStr rounds to 15 digits.
// Testing for zero first also turns negative zero into "0".
std::string FormatDouble(double d) {
  if (d == 0) return "0";
  char buf[64];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, d);
  (void)ec;
  return std::string(buf, p);
}

std::string CStr(const Variant& v) {
  switch (v.type()) {
    case VarType::Empty: return {};
    // NullUse does not return, so control cannot run on into the Boolean case; the Mismatch calls
    // that end other cases work the same way.
    case VarType::Null: NullUse();
    case VarType::Boolean: return *v.get_if<bool>() ? "True" : "False";
    case VarType::Integer: return std::to_string(*v.get_if<int16_t>());
    case VarType::Long: return std::to_string(*v.get_if<int32_t>());
    case VarType::LongLong: return std::to_string(*v.get_if<int64_t>());
    case VarType::Byte: return std::to_string(*v.get_if<uint8_t>());
    case VarType::Single: return FormatG(*v.get_if<float>(), 7);
    case VarType::Double: return FormatG(*v.get_if<double>(), 15);
    case VarType::Currency: return FormatCurrency(*v.get_if<Currency>());
    // A Decimal keeps its own text, so "12.50" is not shortened to "12.5".
    case VarType::Decimal: return v.get_if<Decimal>()->text;
    case VarType::Date: {
      // Serial 0.5 gives "1899-12-30 12:00:00" and is cut to "12:00:00"; serial 0 keeps its date.
      // The prefix is checked as well because a time just short of midnight can round up to the
      // next day, and then the date has to stay.
      Date d = *v.get_if<Date>();
      std::string text = FormatIsoDateTime(d);
      // A pure time (day 0) prints as the time alone, as VB does.
      if (d.serial > -1 && d.serial < 1 && d.serial != 0 && text.compare(0, 11, "1899-12-30 ") == 0) text.erase(0, 11);
      return text;
    }
    case VarType::String: return v.str();
    // The bytes become the characters unchanged, without any decoding.
    case VarType::ByteArray: {
      const Bytes& b = v.bytes();
      return std::string(b.begin(), b.end());
    }
    case VarType::Object: Mismatch();
  }
  Mismatch();
}

double CDbl(const Variant& v) {
  switch (v.type()) {
    case VarType::Empty: return 0;
    case VarType::Null: NullUse();
    case VarType::Boolean: return *v.get_if<bool>() ? -1 : 0;
    case VarType::Integer: return *v.get_if<int16_t>();
    case VarType::Long: return *v.get_if<int32_t>();
    // Beyond 2^53 this gives the nearest double: 9007199254740993 becomes 9007199254740992.
    // CLngLng and CStr keep such values exact.
    case VarType::LongLong: return static_cast<double>(*v.get_if<int64_t>());
    case VarType::Byte: return *v.get_if<uint8_t>();
    case VarType::Single: return *v.get_if<float>();
    case VarType::Double: return *v.get_if<double>();
    case VarType::Currency: return static_cast<double>(v.get_if<Currency>()->scaled) / 10000.0;
    case VarType::Decimal: return std::strtod(v.get_if<Decimal>()->text.c_str(), nullptr);
    case VarType::Date: return v.get_if<Date>()->serial;
    case VarType::String: {
      // Numbers are tried first, then the words True (-1) and False (0). Date text and empty text
      // are neither, so they raise a type mismatch.
      if (auto d = ParseNumber(v.str())) return *d;
      std::string_view t = TrimView(v.str());
      if (SameName(t, "True")) return -1;
      if (SameName(t, "False")) return 0;
      Mismatch();
    }
    default: Mismatch();
  }
}

float CSng(const Variant& v) {
  double d = CDbl(v);
  if (std::fabs(d) > std::numeric_limits<float>::max()) Overflow();
  return static_cast<float>(d);
}

int64_t CLngLng(const Variant& v) { return ToInt64Rounded(v); }

int32_t CLng(const Variant& v) {
  int64_t i = ToInt64Rounded(v);
  // The check follows the rounding, here as in CInt and CByte. For CByte, 254.5 rounds to 254 and
  // fits, while 255.5 rounds to 256 and overflows.
  if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max()) Overflow();
  return static_cast<int32_t>(i);
}

int16_t CInt(const Variant& v) {
  int64_t i = ToInt64Rounded(v);
  if (i < std::numeric_limits<int16_t>::min() || i > std::numeric_limits<int16_t>::max()) Overflow();
  return static_cast<int16_t>(i);
}

uint8_t CByte(const Variant& v) {
  int64_t i = ToInt64Rounded(v);
  if (i < 0 || i > 255) Overflow();
  return static_cast<uint8_t>(i);
}

bool CBool(const Variant& v) {
  switch (v.type()) {
    case VarType::Null: NullUse();
    case VarType::Boolean: return *v.get_if<bool>();
    case VarType::String: {
      std::string_view t = TrimView(v.str());
      if (SameName(t, "True")) return true;
      if (SameName(t, "False")) return false;
      if (auto d = ParseNumber(t)) return *d != 0;
      Mismatch();
    }
    case VarType::ByteArray:
    case VarType::Object: Mismatch();
    // Covers Empty, the numeric kinds and Date: zero is False, any other value True. No rounding
    // takes place, so 0.1 is True.
    default: return CDbl(v) != 0;
  }
}

// Currency counts ten-thousandths, so each path scales by 10000 and checks the range of int64_t.
Currency CCur(const Variant& v) {
  if (auto c = v.get_if<Currency>()) return *c;
  if (auto d = v.get_if<Decimal>()) {
    // Exact from the text: no detour through a double.
    const std::string& t = d->text;
    // The loops below rely on the text being an optional '-', digits and at most one point.
    // "12.50" gives whole = 12 and frac = 50, padded to 5000, hence 125000.
    bool neg = !t.empty() && t[0] == '-';
    size_t i = neg ? 1 : 0;
    __int128 whole = 0;
    for (; i < t.size() && t[i] != '.'; ++i) whole = whole * 10 + (t[i] - '0');
    int64_t frac = 0;
    int digits = 0;
    int next = 0;
    if (i < t.size() && t[i] == '.') {
      for (++i; i < t.size(); ++i) {
        if (digits < 4) {
          frac = frac * 10 + (t[i] - '0');
          ++digits;
        } else if (digits == 4) {
          next = t[i] - '0';
          ++digits;
        }
      }
    }
    while (digits < 4) {
      frac *= 10;
      ++digits;
    }
    // The fifth decimal rounds half away from zero, since the sign is applied afterwards:
    // "0.00005" gives 1 and "-0.00005" gives -1. Later digits are not looked at. The wide type
    // holds the sum so that it can be compared with the int64_t limit.
    __int128 scaled = whole * 10000 + frac + (next >= 5 ? 1 : 0);
    if (scaled > std::numeric_limits<int64_t>::max()) Overflow();
    return Currency{neg ? -static_cast<int64_t>(scaled) : static_cast<int64_t>(scaled)};
  }
  if (auto i = v.get_if<int64_t>()) {
    // Checked before multiplying, because signed overflow would be undefined behaviour.
    // 922337203685477 times 10000 still fits; one more does not.
    if (*i > 922337203685477LL || *i < -922337203685477LL) Overflow();
    return Currency{*i * 10000};
  }
  double d = CDbl(v) * 10000.0;
  if (!(d > -9.2233720368547758e18 && d < 9.2233720368547758e18)) Overflow();
  return Currency{RoundHalfEven(d)};
}

Date DateSerial(int year, int month, int day) { return DateTime(year, month, day, 0, 0, 0); }

Date DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond) {
  const DateTimeParts parts{year, month, day, hour, minute, second, millisecond};
  // Invalid parts raise an error; nothing is carried over into the next month or day here.
  if (!ValidDateParts(parts)) Raise(kErrInvalidCall);
  return Date{SerialOfParts(parts)};
}

DateParts SplitDate(Date d) { return PartsOfSerial(d.serial); }

std::string FormatIsoDateTime(Date d) { return DateText(PartsOfSerial(d.serial)); }

std::optional<Date> ParseDateText(std::string_view text) {
  std::optional<DateTimeParts> parts = ReadDateText(text);
  if (!parts) return std::nullopt;
  return Date{SerialOfParts(*parts)};
}

Date CDate(const Variant& v) {
  switch (v.type()) {
    case VarType::Null: NullUse();
    case VarType::Date: return *v.get_if<Date>();
    case VarType::String: {
      // Text has to be a date. A numeric text such as "12.5" is not taken as a day number and
      // raises a type mismatch.
      if (auto d = ParseDateText(v.str())) return *d;
      Mismatch();
    }
    case VarType::ByteArray:
    case VarType::Object:
    case VarType::Empty:
      // Empty is day 0, 1899-12-30; byte arrays and objects go on to the mismatch.
      if (v.isEmpty()) return Date{0};
      Mismatch();
    default: {
      double d = CDbl(v);
      // The limits are 0100-01-01 (-657434) and the day after 9999-12-31 (2958466). The upper one
      // is exclusive, so the last day's times, such as 2958465.9, still pass.
      if (d < -657434.0 || d >= 2958466.0) Overflow();
      return Date{d};
    }
  }
}

std::ostream& operator<<(std::ostream& os, const Variant& v) {
  // Null and objects are handled before CStr, which would raise for them; printing a value in a
  // message must not fail for those kinds.
  if (v.isNull()) return os << "Null";
  if (v.isEmpty()) return os << "Empty";
  if (v.isObject()) return os << "Object";
  if (v.type() == VarType::ByteArray) return os << "Bytes(" << v.bytes().size() << ")";
  return os << "VarType " << static_cast<int>(v.type()) << " \"" << CStr(v) << "\"";
}

// Looks at the number forms alone: "True" is not numeric text, though CDbl accepts it.
bool IsNumericText(std::string_view text) { return ParseNumber(text).has_value(); }

// Shares ParseDateText with CDate, so the two agree on which texts are dates. Numbers are not
// dates here, though CDate converts them.
bool IsDate(const Variant& v) {
  if (v.type() == VarType::Date) return true;
  if (v.isString()) return ParseDateText(v.str()).has_value();
  return false;
}

// Gives -1, 0 or 1, or no value when either side is Null. Null is tested before objects, so Null
// against an object gives no value instead of an error.
std::optional<int> Compare(const Variant& a, const Variant& b, bool textCompare) {
  if (a.isNull() || b.isNull()) return std::nullopt;
  if (a.isObject() || b.isObject()) Mismatch();
  auto textOf = [](const Variant& v) -> std::string {
    return v.type() == VarType::ByteArray ? CStr(v) : (v.isEmpty() ? std::string() : v.str());
  };
  bool aText = a.isString() || a.type() == VarType::ByteArray;
  bool bText = b.isString() || b.type() == VarType::ByteArray;
  if (aText || bText) {
    // Empty stands for "" against a text and, further down, for 0 against a number.
    if ((aText && bText) || (aText && b.isEmpty()) || (bText && a.isEmpty())) {
      std::string x = textOf(a), y = textOf(b);
      int c;
      if (textCompare) {
        c = Lower(x).compare(Lower(y));
      } else {
        c = x.compare(y);
      }
      return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    // The kinds decide, not the contents: 10 is below "5", and 2.5 is below "2.5".
    return aText ? 1 : -1;  // a number is below a text
  }
  auto isInt = [](const Variant& v) {
    switch (v.type()) {
      case VarType::Empty:
      case VarType::Boolean:
      case VarType::Integer:
      case VarType::Long:
      case VarType::LongLong:
      case VarType::Byte: return true;
      default: return false;
    }
  };
  // Integer kinds are compared as int64_t because 9007199254740993 and 9007199254740992 would be
  // equal as doubles. Two Currency values are compared by their scaled integers for the same
  // reason.
  if (isInt(a) && isInt(b)) {
    int64_t x = CLngLng(a), y = CLngLng(b);
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  if (a.type() == VarType::Currency && b.type() == VarType::Currency) {
    int64_t x = a.get_if<Currency>()->scaled, y = b.get_if<Currency>()->scaled;
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  // Mixed and fractional kinds meet as doubles, so Decimal "0.10" equals Double 0.1 and a Date
  // equals its day number.
  double x = CDbl(a), y = CDbl(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

}  // namespace vb
