/*
 * Translates ODBC SQL type codes into ADO data types and answers simple questions about the codes.
 * AdoTypeOfSql gives the precise type, while SchemaTypeOfSql builds on it and merges the variable
 * and long forms into their base type.
 */
#include "ado/type_map.h"

#include <sql.h>
#include <sqlext.h>

#include "ado/types.h"

namespace ado {

// The flag u picks the unsigned variant and matters only for the four integer sizes. Dates and
// times are listed under both their older and their newer ODBC codes.
int32_t AdoTypeOfSql(int t, bool u) {
  switch (t) {
    case SQL_CHAR: return adChar;
    case SQL_VARCHAR: return adVarChar;
    case SQL_LONGVARCHAR: return adLongVarChar;
    case SQL_WCHAR: return adWChar;
    case SQL_WVARCHAR: return adVarWChar;
    case SQL_WLONGVARCHAR: return adLongVarWChar;
    case SQL_DECIMAL:
    case SQL_NUMERIC: return adNumeric;
    case SQL_SMALLINT: return u ? adUnsignedSmallInt : adSmallInt;
    case SQL_INTEGER: return u ? adUnsignedInt : adInteger;
    case SQL_TINYINT: return u ? adUnsignedTinyInt : adTinyInt;
    case SQL_BIGINT: return u ? adUnsignedBigInt : adBigInt;
    case SQL_REAL: return adSingle;
    case SQL_FLOAT:
    case SQL_DOUBLE: return adDouble;
    case SQL_BIT: return adBoolean;
    case SQL_DATE:
    case SQL_TYPE_DATE: return adDBDate;
    case SQL_TIME:
    case SQL_TYPE_TIME: return adDBTime;
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIMESTAMP: return adDBTimeStamp;
    case SQL_BINARY: return adBinary;
    case SQL_VARBINARY: return adVarBinary;
    case SQL_LONGVARBINARY: return adLongVarBinary;
    case SQL_GUID: return adGUID;
    default: return adVarChar;  // intervals and driver-specific types arrive as text
  }
}

// SQL_WVARCHAR gives adWChar here but adVarWChar above. The default branch also turns the
// adVarChar fallback for unknown codes into adChar, so no variable or long type comes out.
int32_t SchemaTypeOfSql(int t, bool u) {
  switch (t) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR: return adChar;
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR: return adWChar;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY: return adBinary;
    default: {
      int32_t a = AdoTypeOfSql(t, u);
      return a == adVarChar ? adChar : a;
    }
  }
}

bool SqlTypeIsLong(int t) { return t == SQL_LONGVARCHAR || t == SQL_WLONGVARCHAR || t == SQL_LONGVARBINARY; }
// Whatever is neither text nor binary counts as fixed, numbers and dates included, and so does a
// code not listed in this file.
bool SqlTypeIsFixedLength(int t) {
  return t == SQL_CHAR || t == SQL_WCHAR || t == SQL_BINARY || !(SqlTypeIsText(t) || SqlTypeIsBinary(t));
}
bool SqlTypeIsText(int t) {
  return t == SQL_CHAR || t == SQL_VARCHAR || t == SQL_LONGVARCHAR || t == SQL_WCHAR || t == SQL_WVARCHAR ||
         t == SQL_WLONGVARCHAR;
}
bool SqlTypeIsBinary(int t) { return t == SQL_BINARY || t == SQL_VARBINARY || t == SQL_LONGVARBINARY; }

}  // namespace ado
