#pragma once
// The seam between ado::Connection and what serves it. Two providers exist:
// ODBC through unixODBC (built into this library) and the application-
// database engine (registered at run time by that engine, which this
// library does not link).
//
// How a provider plugs in:
//   1. Derive a session from ProviderSession and implement its members. The
//      session is one open connection; ado::Connection owns it and calls it
//      from one thread.
//   2. Execute and Prepare/ProviderStatement::Execute return a
//      ProviderResult positioned on the first result of the statement text.
//      A result with columns hands out rows through Fetch; a result
//      without columns reports RowsAffected. NextResult moves on (several
//      statements in one text give several results).
//   3. OpenSchema returns a ProviderResult whose columns are exactly
//      SchemaColumns(schema) (schema.h: ADO's names, types and order) and
//      whose rows honour the restrictions given (Empty or Null restricts
//      nothing). Character and binary types appear in DATA_TYPE as 129,
//      130 and 128 (with IS_LONG / IS_FIXEDLENGTH or COLUMN_FLAGS telling
//      them apart), never as 200-205.
//   4. Property answers the connection properties by ADO's names ("DBMS
//      Name", "Current Catalog", ...) or nothing when it has no such one.
//   5. Errors are thrown as fdk::Error (kProviderError with the engine's or
//      driver's text, source naming the provider); a driver's failure as
//      ProviderError, which keeps each record's SQLSTATE and native code.
//   6. Register a factory: ado::RegisterProvider(ProviderKind::AppDb, f).
//      Connection::Open maps the connection text with drivermap and calls
//      the factory of the route's kind with an OpenRequest: AppDb routes
//      (dBase, Excel, Text, HTML texts) always, and Access texts (SQLite
//      or Jet files) whenever an AppDb factory is registered.
//   7. Batch updates of recordsets opened with "select * from <table>"
//      reach the provider through OpenRowWriter. The default writer runs
//      Execute with "?" parameters: INSERT INTO, UPDATE ... WHERE and
//      DELETE ... WHERE, identifiers quoted with QuoteIdentifier. It finds
//      a row by the table's key when KeyColumns names one (and the changed
//      columns' old values), else by every column that compares exactly;
//      RowsAffected of an UPDATE or DELETE must be right: any count but 1
//      fails the batch. BeginBatch/EndBatch make the batch all or nothing
//      (a savepoint inside the caller's transaction). Dates arrive as Date
//      Variants.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ado/field.h"
#include "ado/types.h"
#include "vb/error.h"
#include "vb/variant.h"

namespace ado {

// One parameter value handed to a provider: ADO type, direction, size and
// the value (long values are whole here; AppendChunk builds them).
struct ParameterValue {
  std::string name;
  int32_t type = adVariant;
  int32_t direction = adParamInput;
  int64_t size = 0;
  uint8_t precision = 0;
  uint8_t numericScale = 0;
  vb::Variant value;
};

// One record of a provider's failure, as a driver reports it.
struct ErrorRecord {
  std::string sqlState;  // five characters; empty when the provider has none
  int32_t nativeError = 0;
  std::string description;
};

// A driver's failure: the description callers have always seen, and every
// record behind it. Callers that need only the text catch fdk::Error.
class ProviderError : public fdk::Error {
 public:
  ProviderError(std::string source, std::string description, std::vector<ErrorRecord> records)
      : fdk::Error(kProviderError, std::move(source), std::move(description)), records_(std::move(records)) {}
  const std::vector<ErrorRecord>& records() const noexcept { return records_; }
  // The first record's state and native code (empty and 0 without records).
  std::string sqlState() const { return records_.empty() ? std::string() : records_.front().sqlState; }
  int32_t nativeError() const { return records_.empty() ? 0 : records_.front().nativeError; }

 private:
  std::vector<ErrorRecord> records_;
};

class ProviderResult {
 public:
  virtual ~ProviderResult() = default;
  // Columns of the current result; empty for a result without rows.
  virtual const std::vector<FieldInfo>& Columns() = 0;
  // The next row of the current result into values (sized to the columns);
  // false at its end. Values carry the Variant kinds of CoerceToType for
  // the column's type.
  virtual bool Fetch(std::vector<vb::Variant>& values) = 0;
  // Rows changed by a result without columns; -1 when unknown.
  virtual int64_t RowsAffected() = 0;
  // Moves to the next result; false when there is none (or the provider
  // gives only one).
  virtual bool NextResult() = 0;
  // Output parameter values after the last result was read (same order as
  // the parameters given); providers without output parameters return none.
  virtual std::vector<vb::Variant> OutputValues() { return {}; }
};

class ProviderStatement {
 public:
  virtual ~ProviderStatement() = default;
  virtual std::unique_ptr<ProviderResult> Execute(const std::vector<ParameterValue>& parameters) = 0;
  // As Execute, for a reader that takes each row once, in order: the result
  // may fetch as it is read instead of holding its rows.
  virtual std::unique_ptr<ProviderResult> ExecuteForward(const std::vector<ParameterValue>& parameters) {
    return Execute(parameters);
  }
};

// Writes the changed rows of one batch back to one table. Rows come with
// values in the order of the fields the writer was opened with. A writer
// destroyed before Commit undoes what it wrote, when it is Atomic.
class RowWriter {
 public:
  virtual ~RowWriter() = default;
  virtual void Insert(const std::vector<vb::Variant>& values) = 0;
  // Raise unless the original values locate exactly one row.
  virtual void Update(const std::vector<vb::Variant>& original, const std::vector<vb::Variant>& values) = 0;
  virtual void Delete(const std::vector<vb::Variant>& original) = 0;
  virtual void Commit() = 0;
  // True when the batch's writes stand or fall together.
  virtual bool Atomic() const = 0;
};

// What a row writer writes to.
struct WriteTarget {
  std::string table;  // as the recordset's statement names it
  std::vector<FieldInfo> fields;
  // The table's key columns when the provider knows them (KeyColumns).
  std::vector<std::string> keyColumns;
};

class ProviderSession {
 public:
  virtual ~ProviderSession() = default;
  virtual std::unique_ptr<ProviderResult> Execute(const std::string& text,
                                                  const std::vector<ParameterValue>& parameters) = 0;
  // As Execute, for a reader that takes each row once, in order (a
  // forward-only cursor): the result may fetch as it is read instead of
  // holding its rows. While it is being read the session runs other
  // statements as usual.
  virtual std::unique_ptr<ProviderResult> ExecuteForward(const std::string& text,
                                                         const std::vector<ParameterValue>& parameters) {
    return Execute(text, parameters);
  }
  // A statement prepared once and run many times.
  virtual std::unique_ptr<ProviderStatement> Prepare(const std::string& text) = 0;
  virtual void BeginTrans() = 0;
  virtual void CommitTrans() = 0;
  virtual void RollbackTrans() = 0;
  virtual std::unique_ptr<ProviderResult> OpenSchema(int32_t schema, const std::vector<vb::Variant>& restrictions) = 0;
  virtual std::optional<vb::Variant> Property(const std::string& name) = 0;
  // Names Property answers, in a stable order (Connection.Properties).
  virtual std::vector<std::string> PropertyNames() = 0;
  virtual std::string DefaultDatabase() = 0;
  virtual void SetDefaultDatabase(const std::string& name) = 0;
  // An identifier quoted for this provider's SQL (batch updates).
  virtual std::string QuoteIdentifier(const std::string& name) = 0;
  // The provider's name (Connection.Provider), e.g. "MSDASQL".
  virtual std::string ProviderName() = 0;
  // True once the provider knows its server session is gone (asked
  // without a round trip).
  virtual bool Lost() { return false; }
  // The columns that identify a row of a table (its primary key, else a
  // unique index), in key order; none when the provider cannot tell.
  virtual std::vector<std::string> KeyColumns(const std::string& table);
  // A writer for one batch update of a table, through Execute (item 7).
  virtual std::unique_ptr<RowWriter> OpenRowWriter(const std::string& table, const std::vector<FieldInfo>& fields);
  // Starts a batch whose statements stand or fall together; false when
  // the provider cannot bracket one (the default).
  virtual bool BeginBatch() { return false; }
  // Ends the batch begun: its statements kept, or undone.
  virtual void EndBatch(bool /*commit*/) {}
};

enum class ProviderKind { Odbc, AppDb };

// What Connection::Open hands a provider factory. For Odbc the driver text
// or DSN of the route; for AppDb the file or folder and its ISAM kind
// ("Access", "Excel 8.0", "Text", "dBase 5.0", "HTML Import", ...).
struct OpenRequest {
  std::string connectionText;  // as the caller gave it
  std::string driverConnectText;
  std::string dsn;
  std::string userId;
  std::string password;
  std::string driverName;
  std::string path;
  std::string isam;
  bool readOnly = false;
};

using ProviderFactory = std::function<std::unique_ptr<ProviderSession>(const OpenRequest&)>;

// Installs (or replaces) the factory of a kind. ODBC's is built in.
void RegisterProvider(ProviderKind kind, ProviderFactory factory);
// True when a factory is installed for the kind.
bool HasProvider(ProviderKind kind);

// Turns a provider's result (its current result and all rows) into an
// open, client-side recordset; used by the connection and by providers
// that want to hand a recordset back themselves.
class Recordset;
std::shared_ptr<Recordset> RecordsetFromResult(ProviderResult& result);

}  // namespace ado
