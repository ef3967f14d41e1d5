#pragma once
// ODBC SQL types to ADO field types and OLE DB schema types, as ADO's ODBC
// provider maps them (the table is in README.md).

#include <cstdint>

namespace ado {

// The field type of a result column of ODBC type sqlType.
int32_t AdoTypeOfSql(int sqlType, bool isUnsigned);
// The type number schema rowsets give (DATA_TYPE): character and binary
// types collapse to 129 (adChar), 130 (adWChar) and 128 (adBinary).
int32_t SchemaTypeOfSql(int sqlType, bool isUnsigned);
bool SqlTypeIsLong(int sqlType);
bool SqlTypeIsFixedLength(int sqlType);
bool SqlTypeIsText(int sqlType);
bool SqlTypeIsBinary(int sqlType);

}  // namespace ado
