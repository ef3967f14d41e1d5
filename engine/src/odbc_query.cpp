#include "odbc_query.h"

#include <cstdio>
#include <cstring>

#include "column_binding.h"
#include "counts.h"
#include "engine_state.h"
#include "errors.h"
#include "odbc/diagnostics.h"
#include "result_blocks.h"
#include "rowset_file.h"
#include "vb/text.h"

namespace vorx {

SQLSMALLINT NormalizeSqlType(SQLSMALLINT type) {
  switch (type) {
    case SQL_TYPE_DATE: return SQL_DATE;
    case SQL_TYPE_TIME: return SQL_TIME;
    case SQL_TYPE_TIMESTAMP: return SQL_TIMESTAMP;
    case SQL_WCHAR: return SQL_CHAR;
    case SQL_WVARCHAR: return SQL_VARCHAR;
    case SQL_WLONGVARCHAR: return SQL_LONGVARCHAR;
    default: return type;
  }
}

SQLSMALLINT DriverSqlType(SQLSMALLINT type) {
  switch (type) {
    case SQL_DATE: return SQL_TYPE_DATE;
    case SQL_TIME: return SQL_TYPE_TIME;
    case SQL_TIMESTAMP: return SQL_TYPE_TIMESTAMP;
    default: return type;
  }
}

std::vector<ColumnDescription> DescribeColumns(OdbcConnection& connection, SQLHSTMT statement,
                                               std::string* queryError) {
  SQLSMALLINT count = 0;
  connection.CheckReturn(SQLNumResultCols(statement, &count), statement, queryError);
  std::vector<ColumnDescription> columns(count > 0 ? count : 0);
  for (SQLSMALLINT i = 0; i < count; ++i) {
    ColumnDescription& column = columns[i];
    SQLCHAR name[512] = {};
    SQLSMALLINT nameLength = 0;
    connection.CheckReturn(SQLDescribeCol(statement, static_cast<SQLUSMALLINT>(i + 1), name, sizeof(name), &nameLength,
                                          &column.sqlType, &column.columnSize, &column.decimalDigits, &column.nullable),
                           statement, queryError);
    column.name = reinterpret_cast<char*>(name);
    column.sqlType = NormalizeSqlType(column.sqlType);
    SQLLEN isUnsigned = SQL_FALSE;
    if (SQL_SUCCEEDED(SQLColAttribute(statement, static_cast<SQLUSMALLINT>(i + 1), SQL_DESC_UNSIGNED, nullptr, 0,
                                      nullptr, &isUnsigned)) &&
        isUnsigned == SQL_TRUE) {
      if (column.sqlType == SQL_SMALLINT) column.sqlType = SQL_INTEGER;
      else if (column.sqlType == SQL_TINYINT) column.sqlType = SQL_SMALLINT;
    }
    SQLCHAR typeName[256] = {};
    SQLSMALLINT typeNameLength = 0;
    if (SQL_SUCCEEDED(SQLColAttribute(statement, static_cast<SQLUSMALLINT>(i + 1), SQL_DESC_TYPE_NAME, typeName,
                                      sizeof(typeName), &typeNameLength, nullptr))) {
      column.typeName = reinterpret_cast<char*>(typeName);
    }
    ApplyColumnRule(connection.family(), column);
  }
  return columns;
}

void ApplyColumnRule(drivermap::DriverFamily family, ColumnDescription& column) {
  auto rule = drivermap::ClassifyColumn(family, column.sqlType, column.columnSize, column.typeName);
  switch (rule.kind) {
    case drivermap::ColumnClass::Other: return;
    case drivermap::ColumnClass::Text:
      if (column.sqlType != SQL_CHAR) column.sqlType = SQL_VARCHAR;
      column.columnSize = static_cast<SQLULEN>(rule.width);
      column.unbounded = !rule.bounded;
      return;
    case drivermap::ColumnClass::LongText: column.sqlType = SQL_LONGVARCHAR; return;
    case drivermap::ColumnClass::LongBinary: column.sqlType = SQL_LONGVARBINARY; return;
  }
}

OdbcQuery::OdbcQuery(OdbcConnection& connection, OdbcHandle statement)
    : connection_(connection), statement_(std::move(statement)) {}

OdbcQuery::~OdbcQuery() {
  // The driver may still hold the caller's parameter arrays: unbind first.
  if (statement_) SQLFreeStmt(statement_.get(), SQL_RESET_PARAMS);
}

void OdbcQuery::Prepare(const std::string& text) {
  text_ = text;
  std::vector<SQLCHAR> copy(text.begin(), text.end());
  copy.push_back(0);
  Check(SQLPrepare(stmt(), copy.data(), SQL_NTS));
}

int32_t OdbcQuery::Bind(int32_t parameter, const std::string& typeName, void* data, SQLLEN* indicators, int32_t rows,
                        int32_t width) {
  if (!params_) Raise(VORX_INTERNAL_ERROR);
  ParamArrayInfo& info = *params_;
  if (info.arraySize == 0) {
    // Failed rows are told by 16-bit row numbers.
    if (rows < 1 || rows > VORX_MAX_ARRAY_ROWS) Raise(VORX_INVALID_ARRAY_SIZE);
    info.arraySize = static_cast<SQLULEN>(rows);
    info.rowStatus.assign(info.arraySize, SQL_PARAM_SUCCESS);
    Check(SQLSetStmtAttr(stmt(), SQL_ATTR_PARAM_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_PARAM_BIND_BY_COLUMN), 0));
    Check(SQLSetStmtAttr(stmt(), SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(info.arraySize), 0));
    Check(SQLSetStmtAttr(stmt(), SQL_ATTR_PARAM_STATUS_PTR, info.rowStatus.data(), 0));
    Check(SQLSetStmtAttr(stmt(), SQL_ATTR_PARAMS_PROCESSED_PTR, &info.rowsProcessed, 0));
    std::strcpy(tag, "QW");
  } else if (static_cast<SQLULEN>(rows) != info.arraySize || rows < 1) {
    Raise(VORX_INVALID_HANDLE);
  }
  if (parameter < 1 || parameter > static_cast<int32_t>(info.bindings.size())) Raise(VORX_INTERNAL_ERROR);
  ParamBinding& binding = info.bindings[parameter - 1];
  if (binding.bound) Raise(VORX_INTERNAL_ERROR);
  struct Kind {
    const char* name;
    SQLSMALLINT cType;
    SQLSMALLINT defaultSql;
  };
  static constexpr Kind kKinds[] = {
      {"integer", SQL_C_SSHORT, SQL_SMALLINT}, {"long", SQL_C_SLONG, SQL_INTEGER},
      {"double", SQL_C_DOUBLE, SQL_DOUBLE},    {"timestamp", SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP},
      {"char", SQL_C_CHAR, SQL_VARCHAR},       {"bigint", SQL_C_SBIGINT, SQL_BIGINT}};
  const Kind* kind = nullptr;
  for (const auto& k : kKinds) {
    if (typeName == k.name) kind = &k;
  }
  if (!kind || !data) Raise(VORX_INTERNAL_ERROR);
  const bool isChar = kind->cType == SQL_C_CHAR;
  if (isChar && width < 1) Raise(VORX_INTERNAL_ERROR);
  SQLPOINTER values = isChar ? *static_cast<void**>(data) : data;
  const ColumnDescription& description = binding.description;
  SQLSMALLINT sqlType = description.sqlType != 0 ? DriverSqlType(description.sqlType) : kind->defaultSql;
  SQLULEN size = description.columnSize;
  if (isChar && size == 0) size = static_cast<SQLULEN>(width);
  Check(SQLBindParameter(stmt(), static_cast<SQLUSMALLINT>(parameter), SQL_PARAM_INPUT, kind->cType, sqlType, size,
                         description.decimalDigits, values, isChar ? width : 0, indicators));
  binding.bound = true;
  binding.cType = kind->cType;
  binding.elementWidth = isChar ? width : 0;
  ++info.boundCount;
  return 0;
}

int32_t OdbcQuery::ExecutePrepared(int32_t rows) {
  if (rows < 1 && rows != -1) Raise(VORX_INVALID_ARRAY_SIZE);
  if (params_) {
    if (params_->arraySize > 0 && rows > 0 && static_cast<SQLULEN>(rows) > params_->arraySize)
      Raise(VORX_ARRAY_ENLARGED);
    if (!params_->allBound() || params_->arraySize == 0) Raise(VORX_BINDING_INCOMPLETE);
  }
  if (executed_) {
    // The SQLite3 driver (StepAPI) runs the next execution of a statement
    // closed before its last row as if it had no rows: read it to its end.
    if (!atEnd_ && connection_.family() == drivermap::DriverFamily::Sqlite) {
      SQLSMALLINT columns = 0;
      if (SQL_SUCCEEDED(SQLNumResultCols(stmt(), &columns)) && columns > 0) {
        while (SQL_SUCCEEDED(SQLFetch(stmt()))) {}
      }
    }
    SQLFreeStmt(stmt(), SQL_CLOSE);
  }
  atEnd_ = false;
  ReleaseResult();
  resultNumber_ = 0;
  executed_ = true;
  if (!pseudo_.empty()) {
    RunCatalogCommand();
    return 0;
  }
  if (params_) {
    std::fill(params_->rowStatus.begin(), params_->rowStatus.end(), kStatusUnset);
    params_->rowsProcessed = 0;
  }
  const bool oracleWrap = connection_.oracle() && connection_.AutocommitOn();
  if (oracleWrap) connection_.SetAutocommit(false);
  // A driver that stops at a failing row keeps the rows before it and tells
  // no row status: a savepoint makes the array all or nothing, so that the
  // rows reported failed are exactly the rows not stored.
  const bool atomic = params_ && params_->arraySize > 1 && connection_.traits().arrayStopsAtFailure &&
                      connection_.ExecOwn("SAVEPOINT vorx_array");
  SQLRETURN rc = SQLExecute(stmt());
  lastExecuteFailed_ = rc == SQL_ERROR;
  if (atomic) {
    std::string text;
    if (rc == SQL_ERROR) {
      text = connection_.DriverText(stmt());
      connection_.ExecOwn("ROLLBACK TO SAVEPOINT vorx_array");
      params_->rowsProcessed = 0;
    }
    connection_.ExecOwn("RELEASE SAVEPOINT vorx_array");
    if (rc == SQL_ERROR) {
      connection_.SetError(text, &lastError_);
      Raise(VORX_SQL_ERROR);
    }
  }
  if (oracleWrap) {
    if (rc == SQL_ERROR) {
      std::string text = connection_.DriverText(stmt());
      SQLEndTran(SQL_HANDLE_DBC, connection_.dbc(), SQL_ROLLBACK);
      SQLSetConnectAttr(connection_.dbc(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
      connection_.SetError(text, &lastError_);
      Raise(VORX_SQL_ERROR);
    }
    connection_.EndTransaction(true);
    connection_.SetAutocommit(true);
  }
  // An UPDATE or DELETE that matches no row is no data to an ODBC 3 caller
  // and success to an ODBC 2 one, which the engine's callers are.
  if (rc == SQL_NO_DATA) return params_ || !IsSearchedChange() ? VORX_NO_DATA : VORX_OK;
  Check(rc);
  SQLLEN count = 0;
  if (!SQL_SUCCEEDED(SQLRowCount(stmt(), &count)) || count < 0) count = 0;
  return SaturatedCount(count);
}

bool OdbcQuery::IsSearchedChange() const {
  const std::string word = vb::Lower(vb::TrimView(text_).substr(0, 7));
  return word == "update " || word == "delete ";
}

int32_t OdbcQuery::FailedRows(int16_t* out, const int32_t* capacity) {
  if (!params_ || params_->arraySize == 0) Raise(VORX_INTERNAL_ERROR);
  const ParamArrayInfo& info = *params_;
  SQLULEN examined = info.rowsProcessed > 0 ? std::min(info.rowsProcessed, info.arraySize) : info.arraySize;
  // Drivers that fill no status array leave the marks the engine set: after
  // a failed execution the row the driver stopped at failed, and so did the
  // rows after it, which did not run.
  bool statusFilled = false;
  for (SQLULEN i = 0; i < info.arraySize; ++i) statusFilled = statusFilled || info.rowStatus[i] != kStatusUnset;
  int32_t failed = 0;
  const int32_t limit = capacity ? *capacity : INT32_MAX;
  for (SQLULEN i = 0; i < info.arraySize; ++i) {
    bool rowFailed;
    if (statusFilled) {
      SQLUSMALLINT status = info.rowStatus[i];
      rowFailed = i < examined && status != 0 && status != 1 && status != 6;
      if (i >= examined && lastExecuteFailed_) rowFailed = true;
    } else {
      rowFailed = lastExecuteFailed_ && (info.rowsProcessed == 0 || i + 1 >= info.rowsProcessed);
    }
    if (!rowFailed) continue;
    if (out && failed < limit) out[failed] = static_cast<int16_t>(i);
    ++failed;
  }
  return failed;
}

void OdbcQuery::RunCatalogCommand() {
  CatalogCommand command = ParseCatalogCommand(pseudo_);
  std::vector<SQLCHAR> argument(command.argument.begin(), command.argument.end());
  argument.push_back(0);
  switch (command.kind) {
    case CatalogKind::PrimaryKeys:
      if (!connection_.traits().hasPrimaryKeys) {
        connection_.SetError("The driver " + connection_.driverName() + " offers no primary keys.", &lastError_);
        Raise(VORX_SQL_ERROR);
      }
      Check(SQLPrimaryKeys(stmt(), nullptr, 0, nullptr, 0, argument.data(), SQL_NTS));
      return;
    case CatalogKind::ForeignKeys:
      if (!connection_.traits().hasPrimaryKeys) {
        connection_.SetError("The driver " + connection_.driverName() + " offers no foreign keys.", &lastError_);
        Raise(VORX_SQL_ERROR);
      }
      Check(
          SQLForeignKeys(stmt(), nullptr, 0, nullptr, 0, argument.data(), SQL_NTS, nullptr, 0, nullptr, 0, nullptr, 0));
      return;
    case CatalogKind::Tables:
      Check(SQLTables(stmt(), nullptr, 0, nullptr, 0, nullptr, 0, command.argument.empty() ? nullptr : argument.data(),
                      command.argument.empty() ? 0 : SQL_NTS));
      return;
    default:
      connection_.SetError("Unknown catalog command " + command.argument + ".", &lastError_);
      Raise(VORX_SQL_ERROR);
  }
}

void OdbcQuery::ReleaseResult() {
  blocks_.reset();
  columns_.clear();
  longColumn_ = false;
}

int32_t OdbcQuery::ColumnCount() {
  SQLSMALLINT count = 0;
  Check(SQLNumResultCols(stmt(), &count));
  return count;
}

int32_t OdbcQuery::NextResult(char* path, int32_t* rowsAffected, int32_t connectionIndex, int32_t queryIndex) {
  char name[32];
  std::snprintf(name, sizeof(name), "VORX_%2.2d_%2.2d_%2.2d.XML", connectionIndex, queryIndex,
                (resultNumber_ + 1) % 100);
  const std::string filePath = State().rootDir + name;
  if (path) std::memcpy(path, filePath.c_str(), filePath.size() + 1);
  ++resultNumber_;
  ReleaseResult();
  if (resultNumber_ > 1) {
    if (!connection_.multipleResults()) return 0;
    SQLRETURN rc = SQLMoreResults(stmt());
    if (rc == SQL_NO_DATA) return 0;
    Check(rc);
  }
  SQLSMALLINT count = 0;
  Check(SQLNumResultCols(stmt(), &count));
  if (count > 0) {
    std::vector<ColumnDescription> described = DescribeColumns(connection_, stmt(), &lastError_);
    WriteRowsetSchemaFile(filePath, described);
    std::vector<ResultColumn> columns(described.size());
    bool anyLong = false;
    for (size_t i = 0; i < described.size(); ++i) {
      columns[i].description = described[i];
      BindPlan plan = PlanResultColumn(columns[i].description, connection_);
      if (plan.isLong) {
        anyLong = true;
        continue;
      }
      columns[i].bindType = plan.bindType;
      if (IsCharacterBindType(plan.bindType)) columns[i].text.assign(static_cast<size_t>(plan.width), '\0');
    }
    if (anyLong) {
      longColumn_ = true;
      return 1;
    }
    columns_ = std::move(columns);
    return 1;
  }
  SQLLEN affected = 0;
  Check(SQLRowCount(stmt(), &affected));
  if (rowsAffected) *rowsAffected = SaturatedCount(affected);
  if (path) path[0] = '\0';
  return 1;
}

int32_t OdbcQuery::NextRecord() {
  RefuseAfterBlocks();
  SQLRETURN rc = SQLFetch(stmt());
  if (rc == SQL_NO_DATA) {
    atEnd_ = true;
    longColumn_ = false;
    return 0;
  }
  Check(rc);
  if (longColumn_) {
    longColumn_ = false;
    return VORX_LONG_COLUMN;
  }
  ReadRow();
  return 1;
}

void OdbcQuery::ReadRow() {
  for (size_t i = 0; i < columns_.size(); ++i) ReadColumn(i);
}

void OdbcQuery::ReadColumn(size_t i) {
  ResultColumn& column = columns_[i];
  const auto number = static_cast<SQLUSMALLINT>(i + 1);
  if (IsCharacterBindType(column.bindType)) {
    // Read in pieces: a driver may hold a longer value than its column
    // size says (SQLite keeps VARCHAR(n) values whole).
    size_t offset = 0;
    column.indicator = 0;
    while (true) {
      if (column.text.size() - offset < 2) column.text.resize(column.text.size() * 2 + 64);
      SQLLEN indicator = 0;
      SQLRETURN rc = SQLGetData(stmt(), number, SQL_C_CHAR, column.text.data() + offset,
                                static_cast<SQLLEN>(column.text.size() - offset), &indicator);
      if (rc == SQL_NO_DATA) break;
      Check(rc);
      if (indicator == SQL_NULL_DATA) {
        column.indicator = SQL_NULL_DATA;
        break;
      }
      if (rc == SQL_SUCCESS_WITH_INFO && odbc::HasState(SQL_HANDLE_STMT, stmt(), "01004")) {
        offset = column.text.size() - 1;  // the piece filled the buffer but its terminating NUL
        column.text.resize(column.text.size() * 2);
        continue;
      }
      offset += static_cast<size_t>(indicator);
      break;
    }
    if (column.indicator != SQL_NULL_DATA) {
      if (column.text.size() <= offset) column.text.resize(offset + 1);
      column.text[offset] = '\0';
      column.indicator = static_cast<SQLLEN>(offset);
    }
    return;
  }
  SQLLEN indicator = 0;
  Check(SQLGetData(stmt(), number, CTypeForColumn(column.bindType), &column.number, sizeof(column.number), &indicator));
  column.indicator = indicator == SQL_NULL_DATA ? SQL_NULL_DATA : 0;
}

int32_t OdbcQuery::FieldText(int32_t column, char* buffer, int32_t length) {
  RefuseAfterBlocks();
  if (buffer && length > 0) std::memset(buffer, 0, static_cast<size_t>(length));
  if (columns_.empty())
    Raise(longColumn_ || resultNumber_ > 0 ? VORX_LONG_COLUMN : VORX_NO_COLUMN_INFO, std::to_string(column));
  if (column < 1 || column > static_cast<int32_t>(columns_.size())) Raise(VORX_NO_COLUMN_INFO, std::to_string(column));
  const ResultColumn& c = columns_[column - 1];
  const void* data =
      IsCharacterBindType(c.bindType) ? static_cast<const void*>(c.text.data()) : static_cast<const void*>(&c.number);
  return GiveText(column, c.bindType, data, c.indicator, static_cast<SQLLEN>(c.text.size()), buffer, length);
}

int32_t OdbcQuery::GiveText(int32_t column, SQLSMALLINT bindType, const void* data, SQLLEN indicator, SQLLEN width,
                            char* buffer, int32_t length) {
  std::string& text = fieldText_;
  switch (FormatValue(bindType, data, indicator, width, text)) {
    case ValueKind::Null: return 0;
    case ValueKind::NoTextForm: Raise(VORX_TYPE_NOT_SUPPORTED, std::to_string(bindType));
    case ValueKind::Text: break;
  }
  if (!buffer || length < 1 || text.size() + 1 > static_cast<size_t>(length)) {
    Raise(VORX_BAD_CONVERSION, "column " + std::to_string(column) + " (buffer too small)");
  }
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  return 1;
}

int32_t OdbcQuery::FieldDouble(int32_t column, double* value) {
  RefuseAfterBlocks();
  if (columns_.empty())
    Raise(longColumn_ || resultNumber_ > 0 ? VORX_LONG_COLUMN : VORX_NO_COLUMN_INFO, std::to_string(column));
  if (column < 1 || column > static_cast<int32_t>(columns_.size())) Raise(VORX_NO_COLUMN_INFO, std::to_string(column));
  const ResultColumn& c = columns_[column - 1];
  const void* data =
      IsCharacterBindType(c.bindType) ? static_cast<const void*>(c.text.data()) : static_cast<const void*>(&c.number);
  double number = 0;
  switch (ValueAsDouble(c.bindType, data, c.indicator, static_cast<SQLLEN>(c.text.size()), number)) {
    case NumberKind::Null: return 0;
    case NumberKind::NoNumber: Raise(VORX_BAD_CONVERSION, c.description.name);
    case NumberKind::Number: break;
  }
  if (value) *value = number;
  return 1;
}

}  // namespace vorx
