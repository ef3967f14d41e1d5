#pragma once
// A database made of files (a workbook, a folder of dBase or Paradox files,
// an HTML page, an Access file): its tables read row by row, and new tables
// written where the format allows. The application-database engine serves
// each such table to SQL as a virtual table.

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace filekinds {

struct Column {
  std::string name;
  // Declared type as the application database writes it, e.g. "VARCHAR(255)",
  // "TEXT" (long text), "INTEGER", "SMALLINT", "DOUBLE", "CURRENCY",
  // "DATETIME", "BIT", "BLOB". The readers also give "TINYINT" (17), "FLOAT4"
  // (4), "NUMERIC(p,s)" (131), "GUID" (72, text "{...}") and
  // "VARBINARY(n)" (204); adoType always says which.
  std::string declType;
  int32_t adoType = 0;  // ADO DataTypeEnum number (202 adVarWChar, 3 adInteger, ...)
  int64_t size = 0;     // characters for text, bytes for binary, 0 when fixed
  bool nullable = true;
  bool required = false;  // an Access column's "Required" property
};

// A cell: NULL, integer, double, text (UTF-8; dates as "YYYY-MM-DD HH:MM:SS"), bytes.
using Value = std::variant<std::monostate, int64_t, double, std::string, std::vector<uint8_t>>;

struct Index {
  std::string name;
  std::vector<std::string> columns;  // in key order
  bool primary = false;
  bool unique = false;
};

class TableReader {
 public:
  virtual ~TableReader() = default;
  virtual const std::vector<Column>& columns() const = 0;
  // Fills row (resized to columns().size()) with the next row; false at the end.
  virtual bool next(std::vector<Value>& row) = 0;
  // Starts again at the first row.
  virtual void rewind() = 0;
};

class TableWriter {
 public:
  virtual ~TableWriter() = default;
  virtual void append(const std::vector<Value>& row) = 0;
  // Makes the written table complete on disk; a writer destroyed without
  // finish() leaves no table behind.
  virtual void finish() = 0;
};

class FileDatabase {
 public:
  virtual ~FileDatabase() = default;
  virtual std::vector<std::string> tables() = 0;
  virtual std::vector<std::string> views() { return {}; }
  virtual std::vector<Index> indexes(const std::string& table) {
    (void)table;
    return {};
  }
  virtual std::unique_ptr<TableReader> open(const std::string& table) = 0;
  // Creates a new table; throws fdk::Error (with a clear text) where the
  // format or the library cannot write it.
  virtual std::unique_ptr<TableWriter> create(const std::string& table, const std::vector<Column>& columns) = 0;
  // Adds rows at the end of an existing table, in its own columns' order;
  // finish() makes them part of it, and a writer destroyed without finish()
  // leaves the table as it was. Throws fdk::Error where the kind cannot.
  virtual std::unique_ptr<TableWriter> append(const std::string& table);
  virtual bool readOnly() const = 0;
};

// Opens the file database of an ISAM kind ("Excel 5.0", "Excel 8.0",
// "dBase 5.0", "dBase III", "Paradox 5.X", "HTML Import", "Access" ...) at a
// path (a file or a folder, as the kind takes). Throws fdk::Error for an
// unknown or unsupported kind and for a file that cannot be read.
std::unique_ptr<FileDatabase> OpenFileDatabase(const std::string& isamKind, const std::string& path);

}  // namespace filekinds
