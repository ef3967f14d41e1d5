// Statement exports: preparing with parameter descriptions, array binding,
// execution and the rows that failed.
#include <cstring>

#include "connection_loss.h"
#include "counts.h"
#include "engine_state.h"
#include "errors.h"
#include "statement_text.h"
#include "vorx.h"

using namespace vorx;

static_assert(sizeof(SQLLEN) == sizeof(int64_t), "indicator arrays are 64-bit");

namespace {

std::vector<SQLCHAR> CText(const std::string& text) {
  std::vector<SQLCHAR> copy(text.begin(), text.end());
  copy.push_back(0);
  return copy;
}

std::vector<ColumnDescription> DescribeParameters(OdbcQuery& query) {
  SQLSMALLINT count = 0;
  query.Check(SQLNumParams(query.stmt(), &count));
  std::vector<ColumnDescription> descriptions(count > 0 ? count : 0);
  for (SQLSMALLINT i = 0; i < count; ++i) {
    ColumnDescription& d = descriptions[i];
    SQLRETURN rc = SQLDescribeParam(query.stmt(), static_cast<SQLUSMALLINT>(i + 1), &d.sqlType, &d.columnSize,
                                    &d.decimalDigits, &d.nullable);
    if (!SQL_SUCCEEDED(rc)) {
      // A driver that cannot describe parameters: its caller's types decide.
      d = ColumnDescription{};
      d.nullable = SQL_NULLABLE_UNKNOWN;
    }
    d.sqlType = NormalizeSqlType(d.sqlType);
  }
  return descriptions;
}

// Runs the work of an export on one query; a failure that lost the
// connection says so.
template <typename Work>
int32_t OnQuery(int32_t c, int32_t q, Work&& work) {
  const int32_t code = Guard([&]() -> int32_t { return work(QueryOf(c, q)); });
  if (code == VORX_SQL_ERROR) {
    Guard([&]() -> int32_t {
      OdbcQuery& query = QueryOf(c, q);
      TellLostConnection(query.connection(), query.stmt(), &query.lastError());
      return 0;
    });
  }
  return code;
}

// The same for an export on the connection.
template <typename Work>
int32_t OnConnection(int32_t c, Work&& work) {
  const int32_t code = Guard([&]() -> int32_t { return work(ConnectionOf(c)); });
  if (code == VORX_SQL_ERROR) {
    Guard([&]() -> int32_t {
      TellLostConnection(ConnectionOf(c), SQL_NULL_HANDLE);
      return 0;
    });
  }
  return code;
}

}  // namespace

extern "C" {

int32_t MakeSQL(int32_t c, const char* statementText) {
  return OnConnection(c, [&](OdbcConnection& connection) -> int32_t {
    const std::string text = statementText ? statementText : "";
    auto query = std::make_unique<OdbcQuery>(connection, connection.NewStatement());
    const int markers = CountParameterMarkers(text);
    if (markers == 0) {
      if (IsCatalogCommand(text)) query->KeepCatalogCommand(text);
      else query->Prepare(text);
    } else {
      std::vector<ColumnDescription> descriptions;
      if (auto describing = DescribingStatement(text)) {
        OdbcHandle temporary = connection.NewStatement();
        auto copy = CText(*describing);
        connection.CheckReturn(SQLExecDirect(temporary.get(), copy.data(), SQL_NTS), temporary.get(),
                               &query->lastError());
        descriptions = DescribeColumns(connection, temporary.get(), &query->lastError());
        SQLFreeStmt(temporary.get(), SQL_CLOSE);
        query->Prepare(text);
      } else {
        query->Prepare(text);
        descriptions = DescribeParameters(*query);
      }
      if (static_cast<int>(descriptions.size()) != markers) return VORX_BAD_PARAMETER_COUNT;
      auto info = std::make_unique<ParamArrayInfo>();
      info->bindings.resize(descriptions.size());
      for (size_t i = 0; i < descriptions.size(); ++i) info->bindings[i].description = descriptions[i];
      query->params() = std::move(info);
    }
    auto& slots = connection.queries();
    for (int32_t slot = 0; slot < kSlotCount; ++slot) {
      if (!slots[slot]) {
        slots[slot] = std::move(query);
        return slot;
      }
    }
    return VORX_INVALID_HANDLE;
  });
}

int32_t BindParamArray(int32_t c, int32_t q, int32_t parameter, const char* typeName, void* data, int64_t* indicators,
                       int32_t rows, int32_t elementWidth) {
  return Guard([&]() -> int32_t {
    OdbcQuery& query = QueryOf(c, q);
    return query.Bind(parameter, typeName ? typeName : "", data, reinterpret_cast<SQLLEN*>(indicators), rows,
                      elementWidth);
  });
}

int32_t Execute(int32_t c, int32_t q, int32_t rows) {
  return OnQuery(c, q, [&](OdbcQuery& query) { return query.ExecutePrepared(rows); });
}

int32_t ExecuteDirect(int32_t c, const char* statementText) {
  return OnConnection(c, [&](OdbcConnection& connection) -> int32_t {
    OdbcHandle statement = connection.NewStatement();
    auto copy = CText(statementText ? statementText : "");
    const bool oracleWrap = connection.oracle() && connection.AutocommitOn();
    if (oracleWrap) connection.SetAutocommit(false);
    SQLRETURN rc = SQLExecDirect(statement.get(), copy.data(), SQL_NTS);
    if (oracleWrap) {
      if (rc == SQL_ERROR) {
        std::string text = connection.DriverText(statement.get());
        SQLEndTran(SQL_HANDLE_DBC, connection.dbc(), SQL_ROLLBACK);
        SQLSetConnectAttr(connection.dbc(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
        connection.SetError(text);
        Raise(VORX_SQL_ERROR);
      }
      connection.EndTransaction(true);
      connection.SetAutocommit(true);
    }
    if (rc == SQL_NO_DATA) return 0;
    connection.CheckReturn(rc, statement.get());
    SQLLEN count = 0;
    if (!SQL_SUCCEEDED(SQLRowCount(statement.get(), &count)) || count < 0) count = 0;
    return SaturatedCount(count);
  });
}

int32_t FreeSQL(int32_t c, int32_t q) {
  return Guard([&]() -> int32_t {
    QueryOf(c, q);
    ConnectionOf(c).queries()[q].reset();
    return 0;
  });
}

int32_t HasResult(int32_t c, int32_t q) {
  return OnQuery(c, q, [&](OdbcQuery& query) { return query.ColumnCount(); });
}

int32_t GetActionStatus(int32_t c, int32_t q, int16_t* rowNumbers, const int32_t* capacity) {
  return Guard([&]() -> int32_t {
    OdbcConnection& connection = ConnectionOf(c);
    if (!ValidSlot(q) || !connection.queries()[q]) return VORX_INTERNAL_ERROR;
    return connection.queries()[q]->FailedRows(rowNumbers, capacity);
  });
}

int32_t NextResult(int32_t c, int32_t q, char* path, int32_t* rowsAffected) {
  return OnQuery(c, q, [&](OdbcQuery& query) { return query.NextResult(path, rowsAffected, c, q); });
}

int32_t NextRecord(int32_t c, int32_t q) {
  return OnQuery(c, q, [&](OdbcQuery& query) { return query.NextRecord(); });
}

int32_t NextRecordBlock(int32_t c, int32_t q, int32_t maxRows) {
  return OnQuery(c, q, [&](OdbcQuery& query) { return query.NextBlock(maxRows); });
}

int32_t GetColumnBlock(int32_t c, int32_t q, int32_t column, VorxColumnBlock* block) {
  return Guard([&]() -> int32_t { return QueryOf(c, q).ColumnBlock(column, block); });
}

int32_t GetBlockFieldText(int32_t c, int32_t q, int32_t column, int32_t row, char* buffer, int32_t length) {
  return Guard([&]() -> int32_t { return QueryOf(c, q).BlockFieldText(column, row, buffer, length); });
}

int32_t GetFieldByIndex(int32_t c, int32_t q, int32_t column, char* buffer, int32_t length) {
  return Guard([&]() -> int32_t { return QueryOf(c, q).FieldText(column, buffer, length); });
}

int32_t GetDoubleFieldByIndex(int32_t c, int32_t q, int32_t column, double* value) {
  return Guard([&]() -> int32_t { return QueryOf(c, q).FieldDouble(column, value); });
}

}  // extern "C"
