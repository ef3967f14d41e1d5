/*
 * Chooses how a column is bound to an ODBC buffer and turns the bound bytes back into text or a
 * double. PlanResultColumn or PlanColumn settles a bind type and a width in bytes, CTypeForColumn
 * gives the matching C type for the driver, and FormatValue and ValueAsDouble later read the
 * buffer by that same bind type. The bind type is what ties these steps together, so a new one
 * needs a width, a C type and a reading that agree. Types without a C type raise
 * VORX_UNKNOWN_DATA_TYPE, while the readers answer with a kind instead.
 */
#include "column_binding.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>

#include "errors.h"
#include "vb/date_text.h"

namespace vorx {

bool IsLongType(SQLSMALLINT type) {
  return type == SQL_LONGVARCHAR || type == SQL_LONGVARBINARY || type == SQL_WLONGVARCHAR || type == -98 || type == -99;
}

// Binary types belong here because they are bound as hex text. Decimals, dates, times and GUIDs
// need no entry: PlanColumn has already turned them into SQL_CHAR.
bool IsCharacterBindType(SQLSMALLINT bindType) {
  return bindType == SQL_CHAR || bindType == SQL_VARCHAR || bindType == SQL_VARBINARY || bindType == SQL_BINARY ||
         bindType == SQL_WCHAR || bindType == SQL_WVARCHAR || bindType == kTimestampTextBind;
}

// Keeps the column's type if the connection knows it, else takes the first wider type it does
// know, else text. SQL_BIT skips the first two tests and so comes out as an integer type or as
// text. A SMALLINT on a connection that knows INTEGER but not SMALLINT becomes INTEGER.
SQLSMALLINT ConvType(ColumnDescription& column, const OdbcConnection& types) {
  if (column.sqlType != SQL_BIT && types.HasType(DriverSqlType(column.sqlType))) return column.sqlType;
  if (column.sqlType != SQL_BIT && types.HasType(column.sqlType)) return column.sqlType;
  struct Pair {
    SQLSMALLINT from, to;
  };
  // Order matters: the first known target wins, so the targets of one type stand from narrow to
  // wide.
  static constexpr Pair kPairs[] = {
      {SQL_BIT, SQL_TINYINT},     {SQL_BIT, SQL_SMALLINT},     {SQL_BIT, SQL_INTEGER}, {SQL_TINYINT, SQL_SMALLINT},
      {SQL_TINYINT, SQL_INTEGER}, {SQL_SMALLINT, SQL_INTEGER}, {SQL_REAL, SQL_DOUBLE}};
  for (const auto& pair : kPairs) {
    if (pair.from == column.sqlType && types.HasType(pair.to)) return pair.to;
  }
  // Changes the caller's description, not just the result. A later PlanColumn on the same column
  // therefore takes the character case at its top.
  column.sqlType = SQL_CHAR;
  return SQL_CHAR;
}

// Widths are bytes per value and include the terminator for texts. The column is passed by
// reference because ConvType may rewrite its type.
BindPlan PlanColumn(ColumnDescription& column, const OdbcConnection& types) {
  BindPlan plan;
  const SQLLEN size = static_cast<SQLLEN>(column.columnSize);
  switch (column.sqlType) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
      // A bounded size of 20 gives 4 * 20 + 1 = 81 bytes; an unknown size counts as 255 characters
      // before the unbounded limit is applied.
      plan.bindType = column.sqlType;
      // A column size counts characters; UTF-8 needs up to four bytes each.
      // Text without a bound binds a smaller buffer: a longer value is read
      // whole on its own.
      plan.width =
          4 * (column.unbounded ? std::min(size > 0 ? size : 255, kUnboundedBindChars) : (size > 0 ? size : 255)) + 1;
      return plan;
    case SQL_VARBINARY:
    case SQL_BINARY:
      plan.bindType = column.sqlType;
      // Two hex digits per byte and a terminator: 8 bytes need 17.
      plan.width = 2 * (size > 0 ? size : 255) + 1;  // bound as hex text
      return plan;
    case SQL_NUMERIC:
    case SQL_DECIMAL:
      plan.bindType = SQL_CHAR;
      // The size counts digits; the extra 5 leave room for a sign, a decimal point and the
      // terminator.
      plan.width = (size > 0 ? size : 40) + 5;
      return plan;
    case SQL_DATE:
      plan.bindType = SQL_CHAR;
      plan.width = 12;
      return plan;
    case SQL_TIME:
      plan.bindType = SQL_CHAR;
      plan.width = 20;  // room for fractions of a second
      return plan;
    case SQL_GUID:
      // A fixed text of 36 characters; no numeric C type can hold it.
      plan.bindType = SQL_CHAR;
      plan.width = 40;
      return plan;
    default: break;
  }
  // Must come before ConvType, which could hand the long type back unchanged, and the width switch
  // below would then raise. A long column leaves here with isLong set and no width chosen.
  if (IsLongType(column.sqlType)) {
    plan.isLong = true;
    return plan;
  }
  SQLSMALLINT chosen = ConvType(column, types);
  plan.bindType = chosen;
  if (chosen == SQL_CHAR) {
    // A size of 19 gives max(21, 40) = 40, so short or unknown sizes still get a usable buffer.
    plan.width = std::max<SQLLEN>(size + 2, 40);
    return plan;
  }
  // Each width must equal the size of the C type that CTypeForColumn names for the same bind type,
  // as the readers load exactly that many bytes.
  switch (chosen) {
    case SQL_INTEGER: plan.width = 4; break;
    case SQL_SMALLINT: plan.width = 2; break;
    case SQL_FLOAT:
    case SQL_DOUBLE: plan.width = 8; break;
    case SQL_REAL: plan.width = 4; break;
    case SQL_TIMESTAMP: plan.width = 16; break;
    case SQL_TINYINT: plan.width = 1; break;
    case SQL_BIGINT: plan.width = 8; break;
    default: Raise(VORX_UNKNOWN_DATA_TYPE, std::to_string(chosen) + " in bind_param constructor.");
  }
  return plan;
}

// SQLite keeps dates as plain text, so its timestamps are fetched as text and parsed in
// FormatValue. This holds for result columns only: CTypeForParameter has no case for this bind
// type.
BindPlan PlanResultColumn(ColumnDescription& column, const OdbcConnection& connection) {
  if (column.sqlType == SQL_TIMESTAMP && connection.family() == drivermap::DriverFamily::Sqlite) {
    BindPlan plan;
    plan.bindType = kTimestampTextBind;
    plan.width = 64;  // longer texts are read whole all the same
    return plan;
  }
  return PlanColumn(column, connection);
}

// Expects a bind type from a plan, not a raw column type: SQL_DATE and SQL_TIME raise here because
// PlanColumn binds them as SQL_CHAR.
SQLSMALLINT CTypeForColumn(SQLSMALLINT bindType) {
  if (IsCharacterBindType(bindType)) return SQL_C_CHAR;
  switch (bindType) {
    case SQL_INTEGER: return SQL_C_SLONG;
    case SQL_SMALLINT: return SQL_C_SSHORT;
    case SQL_FLOAT:
    case SQL_DOUBLE: return SQL_C_DOUBLE;
    case SQL_REAL: return SQL_C_FLOAT;
    case SQL_TIMESTAMP: return SQL_C_TYPE_TIMESTAMP;
    case SQL_TINYINT: return SQL_C_STINYINT;
    case SQL_BIGINT: return SQL_C_SBIGINT;
    default: Raise(VORX_UNKNOWN_DATA_TYPE, std::to_string(bindType) + " in BindCol");
  }
}

// Unlike result columns, date and time parameters go as ODBC structs, and the wide character types
// are refused.
SQLSMALLINT CTypeForParameter(SQLSMALLINT bindType) {
  switch (bindType) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_VARBINARY:
    case SQL_BINARY: return SQL_C_CHAR;
    case SQL_INTEGER: return SQL_C_SLONG;
    case SQL_SMALLINT: return SQL_C_SSHORT;
    case SQL_FLOAT:
    case SQL_DOUBLE: return SQL_C_DOUBLE;
    case SQL_REAL: return SQL_C_FLOAT;
    case SQL_DATE: return SQL_C_TYPE_DATE;
    case SQL_TIME: return SQL_C_TYPE_TIME;
    case SQL_TIMESTAMP: return SQL_C_TYPE_TIMESTAMP;
    case SQL_TINYINT: return SQL_C_STINYINT;
    case SQL_BIGINT: return SQL_C_SBIGINT;
    default: Raise(VORX_UNKNOWN_DATA_TYPE, std::to_string(bindType) + " in BindInputParameter");
  }
}

namespace {

// to_chars ignores the locale, so the decimal sign is always a point, and it writes the shortest
// digits that read back to the same value. Keeping T as float matters: 0.1f gives 0.1, not the
// longer digits of its double.
template <typename T>
void AppendNumber(std::string& out, T value) {
  char digits[64];
  auto result = std::to_chars(digits, digits + sizeof(digits), value);
  out.append(digits, result.ptr);
}

// Copies the bytes out because a value in a row buffer need not be aligned for T.
template <typename T>
T Load(const void* data) {
  T value;
  std::memcpy(&value, data, sizeof(T));
  return value;
}

// "yyyy/mm/dd hh:mm:ss" and ".fff" when there are milliseconds, digits by
// hand: no format scan per value. Fields within their usual widths.
constexpr size_t kEngineStampCapacity = 24;
// text must hold 24 bytes, as the template is copied with its terminator. Digits are filled in
// from the right, so month 3 becomes "03"; a value too wide for its field would lose its leading
// digits, hence the range test in FormatValue.
size_t WriteEngineStamp(int year, int month, int day, int hour, int minute, int second, int millisecond, char* text) {
  std::memcpy(text, "0000/00/00 00:00:00.000", kEngineStampCapacity);
  auto put = [&](size_t at, int value, int width) {
    for (int i = width - 1; i >= 0; --i, value /= 10)
      text[at + static_cast<size_t>(i)] = static_cast<char>('0' + value % 10);
  };
  put(0, year, 4);
  put(5, month, 2);
  put(8, day, 2);
  put(11, hour, 2);
  put(14, minute, 2);
  put(17, second, 2);
  // The ".000" of the template stays in the buffer; the returned length is what leaves it out.
  if (millisecond == 0) return 19;
  put(20, millisecond, 3);
  return 23;
}

}  // namespace

// out is emptied first, so NULL and an empty text both leave it empty; the returned kind tells
// them apart.
ValueKind FormatValue(SQLSMALLINT bindType, const void* data, SQLLEN indicator, SQLLEN width, std::string& out) {
  out.clear();
  if (indicator == SQL_NULL_DATA) return ValueKind::Null;
  if (bindType == kTimestampTextBind) {
    // Reads the buffer as ordinary text first, with the same limits, and then rewrites the result
    // in place.
    FormatValue(SQL_CHAR, data, indicator, width, out);
    // A text that is no date stays as it is, as the ADO path keeps it; a
    // zero date is the engine's zero date, as the driver's conversion gave it.
    if (out.compare(0, 10, "0000-00-00") == 0) {
      out[4] = out[7] = '/';
    } else if (std::optional<vb::DateTimeParts> p = vb::ReadDateText(out)) {
      // Uses the same writer as real timestamps, so a parsed date has the same form whichever way
      // it was bound.
      char text[kEngineStampCapacity];
      out.assign(text,
                 WriteEngineStamp(p->year, p->month, p->day, p->hour, p->minute, p->second, p->millisecond, text));
    }
    return ValueKind::Text;
  }
  if (IsCharacterBindType(bindType)) {
    const char* text = static_cast<const char*>(data);
    size_t limit = width > 0 ? static_cast<size_t>(width) : 0;
    size_t length = 0;
    if (indicator == SQL_NTS) {
      length = strnlen(text, limit);
    } else if (indicator > 0) {
      // After truncation a driver may report the full length, say 100 for a 41-byte buffer. The
      // smaller of the two bounds the scan, which also stops at the terminator. An indicator of 0
      // or another negative value gives an empty text.
      length = strnlen(text, std::min(limit, static_cast<size_t>(indicator)));
    }
    out.assign(text, length);
    return ValueKind::Text;
  }
  switch (bindType) {
    case SQL_INTEGER: AppendNumber(out, Load<int32_t>(data)); break;
    case SQL_SMALLINT: AppendNumber(out, Load<int16_t>(data)); break;
    case SQL_TINYINT: AppendNumber(out, static_cast<int>(Load<int8_t>(data))); break;
    case SQL_BIGINT: AppendNumber(out, Load<int64_t>(data)); break;
    case SQL_FLOAT:
    case SQL_DOUBLE: AppendNumber(out, Load<double>(data)); break;
    case SQL_REAL: AppendNumber(out, Load<float>(data)); break;
    case SQL_TIMESTAMP: {
      const auto ts = Load<SQL_TIMESTAMP_STRUCT>(data);
      // The fraction is in nanoseconds: 123456789 gives 123. The cap at 999 keeps it within three
      // digits.
      const int millisecond = static_cast<int>(std::min<SQLUINTEGER>(ts.fraction / 1000000, 999));
      if (ts.year >= 0 && ts.year <= 9999 && ts.month <= 99 && ts.day <= 99 && ts.hour <= 99 && ts.minute <= 99 &&
          ts.second <= 99) {
        char text[kEngineStampCapacity];
        out.assign(text, WriteEngineStamp(ts.year, ts.month, ts.day, ts.hour, ts.minute, ts.second, millisecond, text));
        break;
      }
      // Fields outside the fixed widths are printed in full here: year 12000 stays 12000 instead
      // of losing a digit.
      char text[64];
      std::snprintf(text, sizeof(text), "%4.4d/%2.2d/%2.2d %2.2d:%2.2d:%2.2d", ts.year, ts.month, ts.day, ts.hour,
                    ts.minute, ts.second);
      out = text;
      if (millisecond != 0) {
        std::snprintf(text, sizeof(text), ".%3.3d", millisecond);
        out += text;
      }
      break;
    }
    default: return ValueKind::NoTextForm;
  }
  return ValueKind::Text;
}

// out is written only when the answer is Number; for Null and NoNumber the caller's value stays.
NumberKind ValueAsDouble(SQLSMALLINT bindType, const void* data, SQLLEN indicator, SQLLEN width, double& out) {
  if (indicator == SQL_NULL_DATA) return NumberKind::Null;
  switch (bindType) {
    case SQL_INTEGER: out = Load<int32_t>(data); return NumberKind::Number;
    case SQL_SMALLINT: out = Load<int16_t>(data); return NumberKind::Number;
    case SQL_TINYINT: out = Load<int8_t>(data); return NumberKind::Number;
    case SQL_REAL: out = Load<float>(data); return NumberKind::Number;
    case SQL_FLOAT:
    case SQL_DOUBLE: out = Load<double>(data); return NumberKind::Number;
    // Whole numbers beyond 2^53 may be rounded: 9007199254740993 becomes 9007199254740992.
    case SQL_BIGINT: out = static_cast<double>(Load<int64_t>(data)); return NumberKind::Number;
    // This is how PlanColumn binds decimals. Other character bind types give NoNumber even when
    // their text holds digits.
    case SQL_CHAR: {
      std::string text;
      FormatValue(bindType, data, indicator, width, text);
      size_t i = text.find_first_not_of(" \t");
      if (i == std::string::npos) return NumberKind::NoNumber;
      // from_chars accepts a minus sign but no plus sign, and does not skip blanks either.
      if (text[i] == '+') ++i;
      double value = 0;
      auto result = std::from_chars(text.data() + i, text.data() + text.size(), value);
      // No character used means no number. A number followed by other text still counts: "12.5abc"
      // gives 12.5.
      if (result.ptr == text.data() + i) return NumberKind::NoNumber;
      out = value;
      return NumberKind::Number;
    }
    default: return NumberKind::NoNumber;
  }
}

}  // namespace vorx
