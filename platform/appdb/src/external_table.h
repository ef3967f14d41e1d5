#pragma once
// A table outside the application database (an ODBC table, a text file, a
// file database's table) as the virtual-table glue sees it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "filekinds/file_database.h"
#include "sqlite_api.h"

namespace appdb {

using filekinds::Column;
using filekinds::Value;
using Row = std::vector<Value>;

class TableScan {
 public:
  virtual ~TableScan() = default;
  // The next row and its row id; false at the end.
  virtual bool next(Row& row, int64_t& rowid) = 0;
};

// Column position and the value it must equal.
using Equalities = std::vector<std::pair<size_t, Value>>;

class ExternalTable {
 public:
  virtual ~ExternalTable() = default;
  virtual const std::vector<Column>& columns() const = 0;
  // Every row, or (when the table can filter) the rows whose columns equal
  // the values given; rows beyond those are allowed, the caller checks again.
  virtual std::unique_ptr<TableScan> scan(const Equalities& equals) = 0;
  // Whether scan can narrow by equality on the column at its source.
  virtual bool canFilterEquals(size_t column) const {
    (void)column;
    return false;
  }
  virtual void insert(const Row& row);
  virtual void update(int64_t rowid, const Row& row);
  virtual void remove(int64_t rowid);
  // A write statement starts (rows read from now on may be written back).
  virtual void beginWrite() {}
  // Makes buffered writes durable; throws on failure.
  virtual void flush() {}
  // Drops buffered writes.
  virtual void discard() {}
};

// Builds a table from the module's arguments (already unquoted); a
// "create=" argument, when present, holds the columns of a table to create
// as "name<TAB>declared type" lines.
using TableFactory = std::function<std::unique_ptr<ExternalTable>(const std::vector<std::string>& args)>;

// Registers a module whose tables the factory builds; the factory lives
// as long as the database connection.
int RegisterExternalModule(sqlite3* db, const char* name, TableFactory factory);

// The "create=" columns of a module call, parsed.
std::vector<Column> CreateColumns(const std::vector<std::string>& args);
// Whether the arguments ask to create the table.
bool IsCreate(const std::vector<std::string>& args);

// Declared type text for a virtual table column (text columns case-blind).
std::string ColumnDeclaration(const Column& c);

}  // namespace appdb
