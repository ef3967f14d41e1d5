#pragma once
// How a column is bound: its bind type (an SQL type code that chooses the C
// type), its element width in bytes, and the text form of its values.

#include <sql.h>
#include <sqlext.h>

#include <string>

#include "odbc_query.h"

namespace vorx {

bool IsLongType(SQLSMALLINT type);
// A timestamp read as the driver's own text and given in the engine's form
// (the SQLite3 driver's timestamp conversion loses texts that are no date).
constexpr SQLSMALLINT kTimestampTextBind = -1011;
bool IsCharacterBindType(SQLSMALLINT bindType);

// Chooses the bind type of a column whose type is not character, binary,
// numeric, decimal, date or time, against a connection's type list. A
// column moved as text gets type 1 in its description.
SQLSMALLINT ConvType(ColumnDescription& column, const OdbcConnection& types);

// Characters bound for a value of text without a bound width.
constexpr SQLLEN kUnboundedBindChars = 1024;

struct BindPlan {
  SQLSMALLINT bindType = 0;
  SQLLEN width = 0;
  bool isLong = false;
};
// Raises -12 ("<type> in bind_param constructor.") for a type without a plan.
BindPlan PlanColumn(ColumnDescription& column, const OdbcConnection& types);
// The plan of a result column read through the connection itself.
BindPlan PlanResultColumn(ColumnDescription& column, const OdbcConnection& connection);

// C types for result columns and for input parameters; -12 otherwise.
SQLSMALLINT CTypeForColumn(SQLSMALLINT bindType);
SQLSMALLINT CTypeForParameter(SQLSMALLINT bindType);

enum class ValueKind { Null, Text, NoTextForm };
// The engine's text of one value (C locale; doubles that read back the same
// value; timestamps "yyyy/mm/dd hh:mm:ss", ".fff" after it when the
// milliseconds are not zero; a timestamp text that is no date as it stands).
ValueKind FormatValue(SQLSMALLINT bindType, const void* data, SQLLEN indicator, SQLLEN width, std::string& out);
// Numeric value; false when NULL or without numeric form (error -20).
enum class NumberKind { Null, Number, NoNumber };
NumberKind ValueAsDouble(SQLSMALLINT bindType, const void* data, SQLLEN indicator, SQLLEN width, double& out);

}  // namespace vorx
