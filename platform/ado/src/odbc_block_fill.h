#pragma once
// Reads a whole ODBC result into a record store in blocks of rows through
// bound buffers, when its columns allow it.

#include <sql.h>
#include <sqlext.h>

#include <optional>
#include <string_view>
#include <vector>

#include "ado/field.h"
#include "drivermap/drivermap.h"
#include "odbc_values.h"
#include "record_store.h"

namespace ado::odbcprovider {

// A result's rows read through bound buffers a block at a time, handed out
// a row at a time. Values are those ValueReader.Read gives: what the
// buffers cannot show as the reader would (a truncated text, a date text it
// does not read) is read again through it.
class BlockReader {
 public:
  BlockReader(SQLHSTMT stmt, const std::vector<FieldInfo>& fields, ValueReader& reader)
      : stmt_(stmt), fields_(fields), reader_(reader) {}
  // Puts the statement back as the row-by-row reader wants it.
  ~BlockReader();
  BlockReader(const BlockReader&) = delete;
  BlockReader& operator=(const BlockReader&) = delete;

  // Binds the columns for blocks of `wanted` rows; false, having fetched
  // nothing, when a column cannot be bound (long data, decimals, binaries,
  // wide texts) or the driver refuses the block.
  bool Open(SQLULEN wanted);
  // Moves to the next row, fetching the next block when this one is done;
  // false at the end of the result.
  bool NextRow();
  // Column c (0-based) of the current row.
  vb::Variant Value(size_t c);
  void Append(size_t c, Column& column);
  // The statement is gone (its connection closed): nothing to put back.
  void Abandon() { open_ = false; }

 private:
  enum class Bind { Integer, Real, Bit, Text, DateText };
  // One column's buffers for a block of rows.
  struct Buffers {
    Bind bind = Bind::Integer;
    SQLLEN width = 0;  // bytes of one row's text, with its terminator
    std::vector<SQLBIGINT> integers;
    std::vector<double> reals;
    std::vector<SQLCHAR> bits;
    std::vector<char> text;
    std::vector<SQLLEN> indicators;
  };
  static std::optional<Bind> BindOf(const FieldInfo& f);
  std::optional<std::string_view> Text(size_t c) const;
  vb::Variant ReadAgain(size_t c);

  SQLHSTMT stmt_;
  const std::vector<FieldInfo>& fields_;
  ValueReader& reader_;
  std::vector<Buffers> columns_;
  std::vector<SQLUSMALLINT> rowStatus_;
  SQLULEN blockRows_ = 0;
  SQLULEN fetched_ = 0;  // the driver writes the rows of the last block here
  SQLULEN row_ = 0;
  bool open_ = false;
  bool ended_ = false;
};

// False, having fetched nothing, when a column cannot be bound (long data,
// decimals, binaries, wide texts) or the driver cannot read a single value
// of a block again; the row-by-row reader then reads the result. Values
// are those reader.Read gives: what the buffers cannot show as the reader
// would (a truncated text, a date text it does not read) is read again
// through it.
bool FillInBlocks(SQLHSTMT stmt, const std::vector<FieldInfo>& fields, ValueReader& reader, RecordStore& store,
                  SQLULEN blockRows);

// The rows a block may hold on this connection: 0 when a bound value cannot
// be read again (no SQL_GD_BOUND), 1 where a row of a block cannot be
// positioned on to read it again (the SQLite3 driver refuses), more where
// it can.
SQLULEN BlockRowsOf(SQLHDBC dbc, drivermap::DriverFamily family);

}  // namespace ado::odbcprovider
