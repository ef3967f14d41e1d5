/*
 * Carries values between an ODBC driver and the provider's Variants, in both directions. For
 * results, ApplyColumnRule adjusts a column's described SQL type and size, and ValueReader::Read
 * picks the C type to fetch from the field's ADO type, handing text and binary values to ReadAll,
 * which gathers them in pieces. For parameters, BindParameters converts each value into a
 * BoundParameter and gives the driver pointers into it. Those pointers are read when the statement
 * executes, so the vector must stay alive and unchanged from binding until then.
 */
#include "odbc_values.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "ado/type_map.h"
#include "odbc_provider.h"
#include "value_text.h"

namespace ado::odbcprovider {

void ApplyColumnRule(drivermap::DriverFamily family, SQLSMALLINT& sqlType, SQLULEN& size, const std::string& typeName) {
  // Noted before the switch rewrites sqlType, so that a wide column stays wide: SQL_WLONGVARCHAR
  // classed as Text becomes SQL_WVARCHAR, not SQL_VARCHAR.
  const bool wide = sqlType == SQL_WCHAR || sqlType == SQL_WVARCHAR || sqlType == SQL_WLONGVARCHAR;
  auto rule = drivermap::ClassifyColumn(family, sqlType, size, typeName);
  switch (rule.kind) {
    case drivermap::ColumnClass::Other: return;
    case drivermap::ColumnClass::Text:
      if (sqlType != SQL_CHAR && sqlType != SQL_WCHAR) sqlType = wide ? SQL_WVARCHAR : SQL_VARCHAR;
      // Text is the one class that replaces the size; the long classes change the type alone and
      // leave the size as it was described.
      size = static_cast<SQLULEN>(rule.width);
      return;
    case drivermap::ColumnClass::LongText: sqlType = wide ? SQL_WLONGVARCHAR : SQL_LONGVARCHAR; return;
    case drivermap::ColumnClass::LongBinary: sqlType = SQL_LONGVARBINARY; return;
  }
}

// Repeated SQLGetData calls on one column each continue where the last stopped, and the pieces are
// appended to out. NULL shows on the first call, before anything is appended; a value of length
// zero returns true with nothing added.
template <class Out>
bool ValueReader::ReadAll(SQLHSTMT stmt, SQLUSMALLINT col, SQLSMALLINT ctype, Out& out) {
  // Allocated at the first long value and kept by the reader, so later columns and rows reuse it.
  if (buffer_.empty()) buffer_.resize(64 * 1024);
  // For SQL_C_CHAR the driver ends each piece with a NUL inside the buffer, which takes one byte
  // of room and must not be copied into the value.
  const SQLLEN terminator = ctype == SQL_C_CHAR ? 1 : 0;
  for (;;) {
    SQLLEN ind = 0;
    SQLRETURN rc = SQLGetData(stmt, col, ctype, buffer_.data(), static_cast<SQLLEN>(buffer_.size()), &ind);
    if (rc == SQL_NO_DATA) return true;
    Check(rc, SQL_HANDLE_STMT, stmt);
    if (ind == SQL_NULL_DATA) return false;
    SQLLEN room = static_cast<SQLLEN>(buffer_.size()) - terminator;
    // The indicator gives what was left before this call, not what was delivered. For a text of
    // 100000 bytes the first call reports 100000 and yields 65535 (65536 less the NUL); the second
    // reports 34465 and ends the value.
    SQLLEN got = (ind == SQL_NO_TOTAL || ind > room) ? room : ind;
    out.insert(out.end(), buffer_.begin(), buffer_.begin() + got);
    if (rc == SQL_SUCCESS) return true;
    // SQL_SUCCESS_WITH_INFO: truncated (01004), more to come.
    if (ind != SQL_NO_TOTAL && ind <= room) return true;
  }
}

vb::Variant ValueReader::Read(SQLHSTMT stmt, SQLUSMALLINT col, const FieldInfo& f) {
  switch (f.type) {
    case adSmallInt:
    case adInteger:
    case adTinyInt:
    case adUnsignedTinyInt:
    case adUnsignedSmallInt:
    case adUnsignedInt:
    case adBigInt: {
      SQLBIGINT v = 0;
      SQLLEN ind = 0;
      Check(SQLGetData(stmt, col, SQL_C_SBIGINT, &v, sizeof v, &ind), SQL_HANDLE_STMT, stmt);
      if (ind == SQL_NULL_DATA) return vb::Variant::Null();
      // All these integer kinds are fetched as 64 bits and then brought to the field's own type,
      // so one fetch serves every width.
      return CoerceToType(f.type, vb::Variant(static_cast<int64_t>(v)));
    }
    case adUnsignedBigInt: {
      // Read unsigned: values above the signed range come back whole, as
      // Decimals.
      SQLUBIGINT v = 0;
      SQLLEN ind = 0;
      Check(SQLGetData(stmt, col, SQL_C_UBIGINT, &v, sizeof v, &ind), SQL_HANDLE_STMT, stmt);
      if (ind == SQL_NULL_DATA) return vb::Variant::Null();
      // 18446744073709551615 would turn negative in the int64_t cast below, hence the branch
      // before it.
      if (v > static_cast<SQLUBIGINT>(INT64_MAX)) return vb::Decimal{std::to_string(v)};
      return CoerceToType(f.type, vb::Variant(static_cast<int64_t>(v)));
    }
    case adSingle:
    case adDouble: {
      double v = 0;
      SQLLEN ind = 0;
      Check(SQLGetData(stmt, col, SQL_C_DOUBLE, &v, sizeof v, &ind), SQL_HANDLE_STMT, stmt);
      if (ind == SQL_NULL_DATA) return vb::Variant::Null();
      if (f.type == adSingle) return static_cast<float>(v);
      return v;
    }
    case adBoolean: {
      SQLCHAR v = 0;
      SQLLEN ind = 0;
      Check(SQLGetData(stmt, col, SQL_C_BIT, &v, sizeof v, &ind), SQL_HANDLE_STMT, stmt);
      if (ind == SQL_NULL_DATA) return vb::Variant::Null();
      return v != 0;
    }
    case adLongVarBinary:
    case adVarBinary:
    case adBinary: {
      vb::Bytes out;
      // False means NULL; a binary value of no bytes comes back as empty Bytes instead, so the two
      // stay distinct.
      if (!ReadAll(stmt, col, SQL_C_BINARY, out)) return vb::Variant::Null();
      return out;
    }
    // Every type without a case of its own is fetched as characters, dates and decimals included,
    // and parsed here.
    default: {
      std::string text;
      if (!ReadAll(stmt, col, SQL_C_CHAR, text)) return vb::Variant::Null();
      if (IsDateType(f.type)) {
        if (auto d = vb::ParseDateText(text)) return *d;
        // A zone offset after the time ("+00", "-05:30", "Z") is dropped:
        // dates here are local wall-clock values.
        size_t colon = text.find(':');
        // The sign must follow the first colon to count as an offset. In "2024-03-01
        // 10:20:30-05:30" the colon is at 13 and the last sign at 19, so 19 characters remain;
        // without the offset the last '-' is at 7, inside the date, and nothing is cut.
        size_t cut = colon == std::string::npos ? std::string::npos : text.find_last_of("+-Z");
        if (cut != std::string::npos && cut > colon) {
          if (auto d = vb::ParseDateText(text.substr(0, cut))) return *d;
        }
        return text;  // a stored text that is no date: kept as it is
      }
      if (f.type == adNumeric || f.type == adDecimal) {
        if (auto d = CanonicalDecimal(text)) return vb::Decimal{*d};
        return text;
      }
      return text;
    }
  }
}

void BindParameters(SQLHSTMT stmt, const std::vector<ParameterValue>& params, std::vector<BoundParameter>& bound) {
  bound.clear();
  // Sized once, before any address is taken: growing the vector inside the loop would move the
  // elements and leave earlier bindings pointing at freed memory.
  bound.resize(params.size());
  for (size_t i = 0; i < params.size(); ++i) {
    const ParameterValue& p = params[i];
    BoundParameter& b = bound[i];
    int32_t type = p.type;
    const vb::Variant& v = p.value;
    // These types say nothing about how to send the value, so the value's own kind decides. A kind
    // not listed goes as adVarChar.
    if (type == adVariant || type == adEmpty || type == adBSTR) {
      switch (v.type()) {
        case vb::VarType::Boolean: type = adBoolean; break;
        case vb::VarType::Integer:
        case vb::VarType::Long:
        case vb::VarType::Byte: type = adInteger; break;
        case vb::VarType::LongLong: type = adBigInt; break;
        case vb::VarType::Single:
        case vb::VarType::Double: type = adDouble; break;
        case vb::VarType::Currency: type = adCurrency; break;
        case vb::VarType::Decimal: type = adNumeric; break;
        case vb::VarType::Date: type = adDBTimeStamp; break;
        case vb::VarType::ByteArray: type = adLongVarBinary; break;
        default: type = adVarChar; break;
      }
    }
    // Text for a binary parameter (a long text passed in chunks) goes as text.
    if (IsBinaryType(type) && v.isString()) type = adLongVarChar;
    // An Empty value is sent as NULL, just like Null. The type is still worked out, since the
    // driver needs an SQL type for a NULL too.
    bool isNull = v.isNull() || v.isEmpty();
    vb::Variant cv = isNull ? vb::Variant::Null() : CoerceToType(type, v);
    void* ptr = nullptr;
    SQLLEN length = 0;
    switch (type) {
      case adSmallInt:
      case adInteger:
      case adTinyInt:
      case adUnsignedTinyInt:
      case adUnsignedSmallInt:
      case adUnsignedInt:
      case adBigInt:
      case adUnsignedBigInt:
        b.ctype = SQL_C_SBIGINT;
        // The C side is 64 bits wide for the whole group; the SQL side is the narrowest type used
        // here that holds the range. Thus adUnsignedInt goes as SQL_BIGINT, as 4294967295 does not
        // fit SQL_INTEGER.
        b.sqlType = type == adSmallInt ? SQL_SMALLINT : (type == adInteger ? SQL_INTEGER : SQL_BIGINT);
        if (type == adTinyInt || type == adUnsignedTinyInt) b.sqlType = SQL_SMALLINT;
        if (!isNull && cv.type() == vb::VarType::Decimal) {
          // An unsigned value above the signed range (CoerceToType keeps it
          // as a Decimal).
          b.ctype = SQL_C_UBIGINT;
          b.unsignedInteger = std::strtoull(cv.get_if<vb::Decimal>()->text.c_str(), nullptr, 10);
          ptr = &b.unsignedInteger;
          break;
        }
        if (!isNull) b.integer = vb::CLngLng(cv);
        ptr = &b.integer;
        break;
      case adSingle:
      case adDouble:
        b.ctype = SQL_C_DOUBLE;
        b.sqlType = type == adSingle ? SQL_REAL : SQL_DOUBLE;
        b.columnSize = 15;
        if (!isNull) b.real = vb::CDbl(cv);
        ptr = &b.real;
        break;
      case adBoolean:
        b.ctype = SQL_C_BIT;
        b.sqlType = SQL_BIT;
        b.columnSize = 1;
        if (!isNull) b.bit = vb::CBool(cv) ? 1 : 0;
        ptr = &b.bit;
        break;
      case adCurrency:
      case adNumeric:
      case adDecimal:
        b.ctype = SQL_C_CHAR;
        b.sqlType = SQL_NUMERIC;
        if (!isNull) b.text = vb::CStr(cv);
        {
          // The scale must cover the digits really present: "12.50" has 5 characters with its
          // point at 2, so scale 2, raised to 4 for currency or to the parameter's numericScale if
          // larger. The size is 19 when no precision is given, or the text's length if that is
          // greater.
          size_t dot = b.text.find('.');
          SQLSMALLINT scale = dot == std::string::npos ? 0 : static_cast<SQLSMALLINT>(b.text.size() - dot - 1);
          b.digits = std::max<SQLSMALLINT>(scale, type == adCurrency ? 4 : p.numericScale);
          b.columnSize = std::max<SQLULEN>(p.precision ? p.precision : 19, b.text.size());
        }
        break;
      case adDate:
      case adDBDate:
      case adDBTimeStamp:
        // Dates travel as the one text form "YYYY-MM-DD HH:MM:SS[.ffffff]",
        // their fraction of a second counted in the size and digits.
        b.ctype = SQL_C_CHAR;
        b.sqlType = SQL_TYPE_TIMESTAMP;
        b.columnSize = 19;
        if (!isNull) b.text = vb::FormatIsoDateTime(vb::CDate(cv));
        // 19 characters are the plain form and the 20th is the point. "2024-03-01 10:20:30.250"
        // has 23, giving size 23 and 3 digits.
        if (b.text.size() > 20) {
          b.columnSize = static_cast<SQLULEN>(b.text.size());
          b.digits = static_cast<SQLSMALLINT>(b.text.size() - 20);
        }
        break;
      case adDBTime:
        b.ctype = SQL_C_CHAR;
        b.sqlType = SQL_TYPE_TIME;
        b.columnSize = 8;
        // Drops the 11 characters of "YYYY-MM-DD " and keeps the time.
        if (!isNull) b.text = vb::FormatIsoDateTime(vb::CDate(cv)).substr(11);
        break;
      case adBinary:
      case adVarBinary:
      case adLongVarBinary:
        b.ctype = SQL_C_BINARY;
        if (!isNull) b.bytes = cv.bytes();
        b.sqlType = (type == adLongVarBinary || b.bytes.size() > 8000) ? SQL_LONGVARBINARY : SQL_VARBINARY;
        b.columnSize = std::max<SQLULEN>(b.bytes.size(), 1);
        // An empty vector may return a null data pointer, so the address of b.bit stands in for
        // it; the length of 0 means no byte is read from there.
        ptr = b.bytes.empty() ? static_cast<void*>(&b.bit) : b.bytes.data();
        length = static_cast<SQLLEN>(b.bytes.size());
        break;
      default:
        b.ctype = SQL_C_CHAR;
        if (!isNull) b.text = vb::CStr(cv);
        b.sqlType = (IsLongType(type) || b.text.size() > 4000) ? SQL_LONGVARCHAR : SQL_VARCHAR;
        b.columnSize = std::max<SQLULEN>(b.text.size(), 1);
        break;
    }
    // Taken after the switch, once text has its final content, because assigning to the string may
    // move its buffer.
    if (b.ctype == SQL_C_CHAR) {
      ptr = b.text.data();
      length = static_cast<SQLLEN>(b.text.size());
    }
    // The driver reads the indicator through its address at execution, which is why it lives in
    // BoundParameter and not in a local.
    b.indicator = isNull ? SQL_NULL_DATA : length;
    SQLSMALLINT io = p.direction == adParamOutput        ? SQL_PARAM_OUTPUT
                     : p.direction == adParamInputOutput ? SQL_PARAM_INPUT_OUTPUT
                                                         : SQL_PARAM_INPUT;
    if (io != SQL_PARAM_INPUT) io = SQL_PARAM_INPUT;  // output values are not read back
    Check(SQLBindParameter(stmt, static_cast<SQLUSMALLINT>(i + 1), io, b.ctype, b.sqlType, b.columnSize, b.digits, ptr,
                           length, &b.indicator),
          SQL_HANDLE_STMT, stmt);
  }
}

}  // namespace ado::odbcprovider
