#pragma once
// VB's Variant: one value of one of VB's kinds, with VB's conversions
// (CStr, CLng, CInt, CDbl, CDate, CBool, CCur) and comparisons.
//
// Dates are VB day numbers: whole days since 30 December 1899, the time of
// day as the fraction. Currency is a 64-bit count of ten-thousandths.
// Decimal keeps the exact decimal text it was given (numeric columns), so a
// value passes through unchanged; arithmetic sees it as a Double.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "vb/date_text.h"

namespace vb {

// Base of everything a Variant may hold as an object (recordsets,
// connections, collections).
class Object {
 public:
  virtual ~Object() = default;
};

// VB's VarType numbers.
enum class VarType : int {
  Empty = 0,
  Null = 1,
  Integer = 2,
  Long = 3,
  Single = 4,
  Double = 5,
  Currency = 6,
  Date = 7,
  String = 8,
  Object = 9,
  Boolean = 11,
  Decimal = 14,
  Byte = 17,
  LongLong = 20,
  ByteArray = 8192 + 17,
};

struct Currency {
  int64_t scaled = 0;  // value times 10000
  bool operator==(const Currency&) const = default;
};

struct Date {
  double serial = 0;  // VB day number
  bool operator==(const Date&) const = default;
};

struct Decimal {
  std::string text;  // canonical decimal text: optional '-', digits, optional '.' digits
  bool operator==(const Decimal&) const = default;
};

struct NullValue {
  bool operator==(const NullValue&) const = default;
};

using Bytes = std::vector<uint8_t>;

class Variant {
 public:
  Variant() = default;  // Empty
  Variant(NullValue) : v_(NullValue{}) {}
  Variant(bool b) : v_(b) {}
  Variant(int16_t i) : v_(i) {}
  Variant(int32_t i) : v_(i) {}
  Variant(int64_t i) : v_(i) {}
  Variant(long long i) : v_(static_cast<int64_t>(i)) {}
  Variant(uint32_t i) : v_(static_cast<int64_t>(i)) {}
  // Counts (size_t); beyond a LongLong they become Doubles.
  Variant(unsigned long i) {
    if (i <= static_cast<unsigned long>(INT64_MAX)) v_ = static_cast<int64_t>(i);
    else v_ = static_cast<double>(i);
  }
  Variant(uint8_t b) : v_(b) {}
  Variant(float f) : v_(f) {}
  Variant(double d) : v_(d) {}
  Variant(Currency c) : v_(c) {}
  Variant(Date d) : v_(d) {}
  Variant(Decimal d) : v_(std::move(d)) {}
  Variant(std::string s) : v_(std::move(s)) {}
  Variant(std::string_view s) : v_(std::string(s)) {}
  Variant(const char* s) : v_(std::string(s)) {}
  Variant(Bytes b) : v_(std::move(b)) {}
  Variant(std::shared_ptr<Object> o) : v_(std::move(o)) {}
  // Any object kind (a recordset, a collection) straight into a Variant.
  template <class T, std::enable_if_t<std::is_base_of_v<Object, T> && !std::is_same_v<Object, T>, int> = 0>
  Variant(std::shared_ptr<T> o) : v_(std::shared_ptr<Object>(std::move(o))) {}

  static Variant Null() { return Variant(NullValue{}); }

  VarType type() const;
  bool isEmpty() const { return v_.index() == 0; }
  bool isNull() const { return std::holds_alternative<NullValue>(v_); }
  bool isNumeric() const;  // a number, Boolean, Currency, Decimal or Empty (as VB's IsNumeric for non-text)
  bool isString() const { return std::holds_alternative<std::string>(v_); }
  bool isObject() const { return std::holds_alternative<std::shared_ptr<Object>>(v_); }

  // Direct access; each raises type mismatch (13) for another kind.
  const std::string& str() const;
  const Bytes& bytes() const;
  std::shared_ptr<Object> object() const;
  // In-place access, for appending long data; null for another kind.
  std::string* strIf() { return std::get_if<std::string>(&v_); }
  Bytes* bytesIf() { return std::get_if<Bytes>(&v_); }
  template <class T>
  std::shared_ptr<T> objectAs() const {
    return std::dynamic_pointer_cast<T>(object());
  }
  // The Variant's kind-specific payload, for code that switches over kinds.
  template <class T>
  const T* get_if() const {
    return std::get_if<T>(&v_);
  }

  bool operator==(const Variant& other) const { return v_ == other.v_; }

 private:
  std::variant<std::monostate, NullValue, bool, int16_t, int32_t, int64_t, uint8_t, float, double, Currency, Date,
               Decimal, std::string, Bytes, std::shared_ptr<Object>>
      v_;
};

// For test output and traces: "Null", "Empty", or the kind and its text.
std::ostream& operator<<(std::ostream& os, const Variant& v);

inline bool IsNull(const Variant& v) { return v.isNull(); }
inline bool IsEmpty(const Variant& v) { return v.isEmpty(); }

// Conversions as VB does them. Null raises 94 ("Invalid use of Null"),
// unconvertible values 13 ("Type mismatch"), out-of-range values 6
// ("Overflow"). CLng and CInt round halves to even.
std::string CStr(const Variant& v);
int32_t CLng(const Variant& v);
int16_t CInt(const Variant& v);
int64_t CLngLng(const Variant& v);
double CDbl(const Variant& v);
float CSng(const Variant& v);
bool CBool(const Variant& v);
Date CDate(const Variant& v);
Currency CCur(const Variant& v);
uint8_t CByte(const Variant& v);

// True when the text is a number VB's conversions accept.
bool IsNumericText(std::string_view text);
// True when CDate accepts the value.
bool IsDate(const Variant& v);

// Comparison with VB's rules for two Variants: numbers numerically, texts
// by their bytes (or case-blind when textCompare), a number below a text,
// Empty as 0 or "". Null on either side gives no result.
std::optional<int> Compare(const Variant& a, const Variant& b, bool textCompare = false);

// Date helpers. Parts are checked; a bad part raises 5.
Date DateSerial(int year, int month, int day);
Date DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond = 0);
using DateParts = DateTimeParts;
// Rounded to the millisecond.
DateParts SplitDate(Date d);
// The stored text form (vb/date_text.h): "YYYY-MM-DD HH:MM:SS[.fff]".
std::string FormatIsoDateTime(Date d);
// Reads the date texts CDate accepts; nothing when it is no date.
std::optional<Date> ParseDateText(std::string_view text);

// Currency text with up to four decimals and no trailing zeros.
std::string FormatCurrency(Currency c);
// Shortest text of a double that reads back as the same double, VB-like
// (no exponent for ordinary magnitudes).
std::string FormatDouble(double d);

}  // namespace vb
