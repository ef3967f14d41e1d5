/*
 * Fills the gaps in a field's description from defaults for its type, and converts values to the
 * form a field of that type stores. CoerceToType takes cheap paths for common numbers first, then
 * deals with Null, Empty and objects, and only then switches on the type. Most conversions run
 * inside Try, so a failing one reaches the caller as a single ADO error. The functions share no
 * state.
 */
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include "ado/field.h"
#include "ado/types.h"
#include "criteria.h"
#include "value_text.h"
#include "vb/error.h"

namespace ado {

// Works on a copy and treats a size of 0 or less, or a precision of 0, as not given. An adInteger
// field with neither gets 4 and 10, while a size the provider did give is kept.
FieldInfo CompleteFieldInfo(FieldInfo f) {
  struct Default {
    int32_t type;
    int64_t size;
    uint8_t precision;
  };
  static const Default defaults[] = {
      {adSmallInt, 2, 5},        {adInteger, 4, 10},         {adSingle, 4, 7},
      {adDouble, 8, 15},         {adCurrency, 8, 19},        {adDate, 8, 0},
      {adBoolean, 2, 0},         {adDecimal, 19, 0},         {adTinyInt, 1, 3},
      {adUnsignedTinyInt, 1, 3}, {adUnsignedSmallInt, 2, 5}, {adUnsignedInt, 4, 10},
      {adBigInt, 8, 19},         {adUnsignedBigInt, 8, 20},  {adGUID, 16, 0},
      {adNumeric, 19, 0},        {adDBDate, 6, 0},           {adDBTime, 6, 0},
      {adDBTimeStamp, 16, 0},
  };
  for (const auto& d : defaults) {
    if (d.type != f.type) continue;
    if (f.definedSize <= 0) f.definedSize = d.size;
    if (f.precision == 0) f.precision = d.precision;
  }
  if (f.type == adDBTimeStamp && f.precision == 0) f.precision = 19;
  // The default applies only when nothing was specified, but the fixed and long flags below are
  // added to given attributes as well.
  if (f.attributes == adFldUnspecified) f.attributes = adFldUpdatable | adFldUnknownUpdatable;
  if (IsFixedType(f.type)) f.attributes |= adFldFixed;
  if (IsLongType(f.type)) {
    f.attributes |= adFldLong;
    if (f.definedSize <= 0) f.definedSize = f.type == adLongVarBinary ? 2147483647 : 1073741823;
  }
  return f;
}

namespace {

// Never returns, which the callers rely on to end a branch without a return statement.
[[noreturn]] void Conversion() { RaiseAdo(adErrDataConversion, "ADODB.Field"); }

// Only fdk::Error is translated, and its own number is dropped; other exceptions pass through.
template <class F>
vb::Variant Try(F f) {
  try {
    return f();
  } catch (const fdk::Error&) {
    Conversion();
  }
}

// An unsigned big integer beyond the signed 64-bit range, as its digits;
// nothing for a value that fits (or is no whole number).
std::optional<std::string> BeyondSignedRange(const vb::Variant& v) {
  std::optional<std::string> text;
  if (const auto* d = v.get_if<vb::Decimal>()) text = d->text;
  else if (v.isString()) text = CanonicalDecimal(v.str());
  // A sign, a point or an empty text ends here, so "-5" goes on to the range check in the caller.
  if (!text || text->empty() || text->find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  // strtoull reports overflow only through errno and does not clear it on success, so an old
  // ERANGE would be taken for a new one.
  errno = 0;
  const unsigned long long u = std::strtoull(text->c_str(), nullptr, 10);
  if (errno == ERANGE) Conversion();
  // 9223372036854775807 still fits and gives nothing; 9223372036854775808 comes back as digits.
  if (u <= static_cast<unsigned long long>(std::numeric_limits<int64_t>::max())) return std::nullopt;
  return std::to_string(u);
}

int64_t RangeChecked(const vb::Variant& v, int64_t lo, int64_t hi) {
  int64_t i = vb::CLngLng(v);
  if (i < lo || i > hi) Conversion();
  return i;
}

}  // namespace

vb::Variant CoerceToType(int32_t type, const vb::Variant& v) {
  // Whole numbers and doubles into fields of their kind, the bulk of a
  // fill, without the general conversions (which give the same values).
  if (const int64_t* i = v.get_if<int64_t>()) {
    // An integer outside the target's range, such as 70000 for adSmallInt, matches none of these
    // lines and goes on to the general conversion below.
    if (type == adBigInt) return v;
    if (type == adInteger && *i >= std::numeric_limits<int32_t>::min() && *i <= std::numeric_limits<int32_t>::max())
      return vb::Variant(static_cast<int32_t>(*i));
    if (type == adSmallInt && *i >= std::numeric_limits<int16_t>::min() && *i <= std::numeric_limits<int16_t>::max())
      return vb::Variant(static_cast<int16_t>(*i));
  } else if ((type == adDouble && v.type() == vb::VarType::Double) ||
             (type == adSingle && v.type() == vb::VarType::Single)) {
    return v;
  }
  // Empty becomes Null before any conversion can turn it into a zero or an empty text.
  if (v.isNull() || v.isEmpty()) return vb::Variant::Null();
  if (v.isObject()) Conversion();
  switch (type) {
    case adSmallInt: return Try([&] { return vb::Variant(vb::CInt(v)); });
    case adInteger: return Try([&] { return vb::Variant(vb::CLng(v)); });
    case adTinyInt: return Try([&] { return vb::Variant(static_cast<int16_t>(RangeChecked(v, -128, 127))); });
    case adUnsignedTinyInt: return Try([&] { return vb::Variant(vb::CByte(v)); });
    case adUnsignedSmallInt: return Try([&] { return vb::Variant(static_cast<int32_t>(RangeChecked(v, 0, 65535))); });
    case adUnsignedInt: return Try([&] { return vb::Variant(RangeChecked(v, 0, 4294967295LL)); });
    case adBigInt: return Try([&] { return vb::Variant(vb::CLngLng(v)); });
    case adUnsignedBigInt:
      // Above the signed range the value is kept whole as a Decimal.
      if (auto big = BeyondSignedRange(v)) return vb::Decimal{*big};
      // Such a field can thus hold either a 64-bit integer or a Decimal, and readers must expect
      // both.
      return Try([&] { return vb::Variant(RangeChecked(v, 0, std::numeric_limits<int64_t>::max())); });
    case adSingle: return Try([&] { return vb::Variant(vb::CSng(v)); });
    case adDouble: return Try([&] { return vb::Variant(vb::CDbl(v)); });
    case adCurrency: return Try([&] { return vb::Variant(vb::CCur(v)); });
    case adBoolean: return Try([&] { return vb::Variant(vb::CBool(v)); });
    case adDate:
    case adDBDate:
    case adDBTime:
    case adDBTimeStamp: return Try([&] { return vb::Variant(vb::CDate(v)); });
    case adDecimal:
    case adNumeric: {
      if (v.type() == vb::VarType::Decimal) return v;
      if (v.isString()) {
        auto d = CanonicalDecimal(v.str());
        if (!d) Conversion();
        return vb::Decimal{*d};
      }
      // The currency goes to digits directly, without passing through a double.
      if (v.type() == vb::VarType::Currency) return vb::Decimal{vb::FormatCurrency(*v.get_if<vb::Currency>())};
      if (v.type() == vb::VarType::Double || v.type() == vb::VarType::Single || v.type() == vb::VarType::Date) {
        double d = vb::CDbl(v);
        // Infinity and NaN have no decimal digits.
        if (!std::isfinite(d)) Conversion();
        auto t = CanonicalDecimal(vb::FormatDouble(d));
        if (!t) Conversion();
        return vb::Decimal{*t};
      }
      return Try([&] { return vb::Variant(vb::Decimal{std::to_string(vb::CLngLng(v))}); });
    }
    case adBinary:
    case adVarBinary:
    case adLongVarBinary:
      if (v.type() == vb::VarType::ByteArray) return v;
      // The text's bytes are taken as they stand, with no decoding.
      if (v.isString()) return vb::Bytes(v.str().begin(), v.str().end());
      Conversion();
    case adChar:
    case adWChar:
    case adVarChar:
    case adLongVarChar:
    case adVarWChar:
    case adLongVarWChar:
    case adBSTR:
    case adGUID:
      if (v.isString()) return v;
      return Try([&] { return vb::Variant(vb::CStr(v)); });
    default: return v;
  }
}

}  // namespace ado
