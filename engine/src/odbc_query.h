#pragma once
// One engine query: an ODBC statement of a connection with its parameter
// arrays, its current result and its last error text.

#include <sql.h>
#include <sqlext.h>

#include <memory>
#include <string>
#include <vector>

#include "odbc_connection.h"
#include "statement_text.h"
#include "vorx.h"

namespace vorx {

struct ResultBlocks;

struct ColumnDescription {
  std::string name;
  SQLSMALLINT sqlType = 0;
  SQLULEN columnSize = 0;
  SQLSMALLINT decimalDigits = 0;
  SQLSMALLINT nullable = SQL_NULLABLE_UNKNOWN;
  std::string typeName;  // as the driver declares it (SQL_DESC_TYPE_NAME)
  // Text that the database may hold longer than columnSize (SQLite's text,
  // PostgreSQL's text): a buffer of that size may cut a value.
  bool unbounded = false;
};

// ODBC 3 drivers report dates and wide texts with codes the engine treats as
// their ODBC 2 and narrow twins (UTF-8 travels as SQL_C_CHAR).
SQLSMALLINT NormalizeSqlType(SQLSMALLINT type);
// The ODBC 3 code to hand a driver for an engine type.
SQLSMALLINT DriverSqlType(SQLSMALLINT type);

// Describes every result column of a statement (normalised types, unsigned
// small integers widened, text classed by the driver map's rule: ordinary
// text as SQL_VARCHAR or SQL_CHAR of its width, long text and binary large
// objects as SQL_LONGVARCHAR and SQL_LONGVARBINARY).
std::vector<ColumnDescription> DescribeColumns(OdbcConnection& connection, SQLHSTMT statement, std::string* queryError);
void ApplyColumnRule(drivermap::DriverFamily family, ColumnDescription& column);

struct ParamBinding {
  SQLSMALLINT cType = 0;
  SQLLEN elementWidth = 0;
  bool bound = false;
  ColumnDescription description;
};

struct ParamArrayInfo {
  std::vector<ParamBinding> bindings;
  int boundCount = 0;
  std::vector<SQLUSMALLINT> rowStatus;
  SQLULEN rowsProcessed = 0;
  SQLULEN arraySize = 0;  // rows of the first bind; 0 before it
  bool allBound() const { return boundCount == static_cast<int>(bindings.size()); }
};

// One column of the current result, read into the engine's own buffer at
// every fetch.
struct ResultColumn {
  ColumnDescription description;
  SQLSMALLINT bindType = 0;
  std::vector<char> text;  // character bind types: the value, NUL-terminated
  SQLLEN indicator = SQL_NULL_DATA;
  union {
    int32_t i32;
    int16_t i16;
    int8_t i8;
    int64_t i64;
    double f64;
    float f32;
    SQL_TIMESTAMP_STRUCT timestamp;
  } number{};
};

class OdbcQuery {
 public:
  OdbcQuery(OdbcConnection& connection, OdbcHandle statement);
  ~OdbcQuery();
  OdbcQuery(const OdbcQuery&) = delete;
  OdbcQuery& operator=(const OdbcQuery&) = delete;

  SQLHSTMT stmt() const { return statement_.get(); }
  OdbcConnection& connection() { return connection_; }
  SQLRETURN Check(SQLRETURN rc) { return connection_.CheckReturn(rc, statement_.get(), &lastError_); }

  // Statement set-up (MakeSQL).
  void Prepare(const std::string& text);
  void KeepCatalogCommand(const std::string& text) { pseudo_ = text; }
  const std::string& pseudoCommand() const { return pseudo_; }
  std::unique_ptr<ParamArrayInfo>& params() { return params_; }

  int32_t Bind(int32_t parameter, const std::string& typeName, void* data, SQLLEN* indicators, int32_t rows,
               int32_t width);
  int32_t ExecutePrepared(int32_t rows);
  int32_t FailedRows(int16_t* out, const int32_t* capacity);

  // Results (NextResult, NextRecord, GetFieldByIndex).
  int32_t NextResult(char* path, int32_t* rowsAffected, int32_t connectionIndex, int32_t queryIndex);
  int32_t NextRecord();
  int32_t FieldText(int32_t column, char* buffer, int32_t length);
  int32_t FieldDouble(int32_t column, double* value);
  int32_t ColumnCount();
  // Block reads (NextRecordBlock, GetColumnBlock).
  int32_t NextBlock(int32_t maxRows);
  int32_t ColumnBlock(int32_t column, VorxColumnBlock* block);
  int32_t BlockFieldText(int32_t column, int32_t row, char* buffer, int32_t length);
  void ResetResultNumber() { resultNumber_ = 0; }

  std::string& lastError() { return lastError_; }
  char tag[3] = {};

 private:
  void RunCatalogCommand();
  bool IsSearchedChange() const;
  void ReleaseResult();
  void ReadRow();
  void ReadColumn(size_t i);
  void StartBlocks(int32_t maxRows);
  // A result read in blocks has no current row of its own.
  void RefuseAfterBlocks() const;
  // The text of a value formatted as FieldText gives it: 1, or 0 for a NULL.
  int32_t GiveText(int32_t column, SQLSMALLINT bindType, const void* data, SQLLEN indicator, SQLLEN width, char* buffer,
                   int32_t length);

  OdbcConnection& connection_;
  OdbcHandle statement_;
  std::string lastError_;
  std::string pseudo_;
  std::string text_;
  std::unique_ptr<ParamArrayInfo> params_;
  int32_t resultNumber_ = 0;
  std::vector<ResultColumn> columns_;
  std::unique_ptr<ResultBlocks> blocks_;
  bool longColumn_ = false;
  bool executed_ = false;
  bool lastExecuteFailed_ = false;
  bool atEnd_ = false;
  // FieldText's work text, kept so that a value costs no allocation.
  std::string fieldText_;
  // Marks status entries that the driver did not write.
  static constexpr SQLUSMALLINT kStatusUnset = 0xFFFF;
};

}  // namespace vorx
