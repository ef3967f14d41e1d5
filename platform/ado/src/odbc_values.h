#pragma once
// Values of the ODBC provider: column values read into Variants, and
// parameter Variants bound for the driver.

#include <sql.h>
#include <sqlext.h>

#include <string>
#include <vector>

#include "ado/field.h"
#include "ado/provider.h"
#include "drivermap/drivermap.h"
#include "vb/variant.h"

namespace ado::odbcprovider {

// The driver map's rule for what is long, applied to a described column:
// ordinary text becomes varchar (char and wide kinds kept) of its width,
// long text and binary large objects their long types.
void ApplyColumnRule(drivermap::DriverFamily family, SQLSMALLINT& sqlType, SQLULEN& size, const std::string& typeName);

class ValueReader {
 public:
  // Reads column `col` (1-based) of the current row as a Variant of the
  // column's ADO type.
  vb::Variant Read(SQLHSTMT stmt, SQLUSMALLINT col, const FieldInfo& f);

 private:
  // Reads a character or binary value in pieces; false for NULL.
  template <class Out>
  bool ReadAll(SQLHSTMT stmt, SQLUSMALLINT col, SQLSMALLINT ctype, Out& out);

  std::vector<char> buffer_;
};

// One parameter's value as the driver reads it; kept until the statement
// has run.
struct BoundParameter {
  SQLSMALLINT ctype = SQL_C_CHAR;
  SQLSMALLINT sqlType = SQL_VARCHAR;
  SQLULEN columnSize = 0;
  SQLSMALLINT digits = 0;
  std::string text;
  vb::Bytes bytes;
  SQLBIGINT integer = 0;
  SQLUBIGINT unsignedInteger = 0;
  double real = 0;
  SQLCHAR bit = 0;
  SQLLEN indicator = 0;
};

// Binds each parameter; bound keeps the values the driver reads.
void BindParameters(SQLHSTMT stmt, const std::vector<ParameterValue>& params, std::vector<BoundParameter>& bound);

}  // namespace ado::odbcprovider
