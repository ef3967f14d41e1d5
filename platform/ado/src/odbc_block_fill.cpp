/*
 * Reads an ODBC result through arrays bound to its columns and appends it to a record store row by
 * row. FillInBlocks drives a BlockReader: Open decides whether each column can be bound and binds
 * it, NextRow steps through the block and fetches the next one, and Append moves one value into
 * its store column. Open must have succeeded before NextRow, and NextRow must have returned true
 * before a value is read, because the buffers are indexed by the current row.
 */
#include "odbc_block_fill.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string_view>

#include "ado/types.h"
#include "odbc_provider.h"

namespace ado::odbcprovider {
namespace {

// The widest text column takes 1000 * 4 + 1 = 4001 bytes a row, so about 2 MB for a full block.
constexpr SQLULEN kBlockRows = 512;
// Wider texts are read row by row: their buffers would be large.
constexpr int64_t kWidestBoundText = 1000;
// Room for any date text a driver gives ("2001-05-17 08:30:15.123456+05:30").
constexpr SQLLEN kDateTextBytes = 64;

// The types the reader reads as a 64-bit integer, and as a plain text.
constexpr int32_t kIntegerTypes[] = {adSmallInt,         adInteger,     adTinyInt, adUnsignedTinyInt,
                                     adUnsignedSmallInt, adUnsignedInt, adBigInt};
constexpr int32_t kTextTypes[] = {adChar, adWChar, adVarChar, adVarWChar};

template <size_t N>
bool OneOf(const int32_t (&types)[N], int32_t type) {
  return std::find(std::begin(types), std::end(types), type) != std::end(types);
}

}  // namespace

SQLULEN BlockRowsOf(SQLHDBC dbc, drivermap::DriverFamily family) {
  SQLUINTEGER extensions = 0;
  // A driver that cannot answer is treated as one that cannot read a bound value again, which
  // rules out block reading.
  if (!SQL_SUCCEEDED(SQLGetInfo(dbc, SQL_GETDATA_EXTENSIONS, &extensions, sizeof extensions, nullptr))) return 0;
  if (!(extensions & SQL_GD_BOUND)) return 0;
  bool positions = (extensions & SQL_GD_BLOCK) &&
                   (family == drivermap::DriverFamily::PostgreSql || family == drivermap::DriverFamily::MariaDb);
  return positions ? kBlockRows : 1;
}

// How a column is bound; nothing for one the reader must read.
std::optional<BlockReader::Bind> BlockReader::BindOf(const FieldInfo& f) {
  if (OneOf(kIntegerTypes, f.type)) return Bind::Integer;
  if (f.type == adSingle || f.type == adDouble) return Bind::Real;
  if (f.type == adBoolean) return Bind::Bit;
  if (IsDateType(f.type)) return Bind::DateText;
  // The buffer width is computed from the defined size, so a text column with no positive size
  // cannot be bound.
  if (OneOf(kTextTypes, f.type) && f.definedSize > 0 && f.definedSize <= kWidestBoundText) return Bind::Text;
  return std::nullopt;
}

// The statement holds the addresses of this object's buffers, row count and status array. Left in
// place, they would let a later fetch write into freed memory.
BlockReader::~BlockReader() {
  if (!open_) return;
  SQLFreeStmt(stmt_, SQL_UNBIND);
  SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN{1}), 0);
  SQLSetStmtAttr(stmt_, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
  SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
}

bool BlockReader::Open(SQLULEN wanted) {
  if (wanted == 0 || fields_.empty()) return false;
  // All columns are judged before the statement is touched, so a refused type leaves it unchanged.
  columns_.assign(fields_.size(), Buffers{});
  for (size_t c = 0; c < fields_.size(); ++c) {
    auto bind = BindOf(fields_[c]);
    if (!bind) return false;
    columns_[c].bind = *bind;
  }
  SQLRETURN rc = SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(wanted), 0);
  open_ = true;  // from here the statement is put back as the row-by-row reader wants it
  if (!SQL_SUCCEEDED(rc)) return false;
  // A driver may give fewer rows a block than asked (01S02).
  blockRows_ = wanted;
  // The size really granted is read back because every buffer is sized from it. With 512 asked and
  // 100 granted, the arrays hold 100 rows; a reported 0 or more than asked is refused.
  if (rc == SQL_SUCCESS_WITH_INFO &&
      (!SQL_SUCCEEDED(SQLGetStmtAttr(stmt_, SQL_ATTR_ROW_ARRAY_SIZE, &blockRows_, 0, nullptr)) || blockRows_ == 0 ||
       blockRows_ > wanted))
    return false;
  rowStatus_.assign(blockRows_, SQL_ROW_SUCCESS);
  if (!SQL_SUCCEEDED(SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_BIND_TYPE, SQL_BIND_BY_COLUMN, 0)) ||
      !SQL_SUCCEEDED(SQLSetStmtAttr(stmt_, SQL_ATTR_ROWS_FETCHED_PTR, &fetched_, 0)) ||
      !SQL_SUCCEEDED(SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_STATUS_PTR, rowStatus_.data(), 0)))
    return false;
  // The driver keeps these addresses until the columns are unbound, so the vectors must not be
  // resized after binding.
  for (size_t c = 0; c < fields_.size(); ++c) {
    Buffers& b = columns_[c];
    b.indicators.assign(blockRows_, 0);
    auto col = static_cast<SQLUSMALLINT>(c + 1);
    SQLRETURN bound = SQL_ERROR;
    switch (b.bind) {
      case Bind::Integer:
        b.integers.assign(blockRows_, 0);
        bound = SQLBindCol(stmt_, col, SQL_C_SBIGINT, b.integers.data(), sizeof(SQLBIGINT), b.indicators.data());
        break;
      case Bind::Real:
        b.reals.assign(blockRows_, 0);
        bound = SQLBindCol(stmt_, col, SQL_C_DOUBLE, b.reals.data(), sizeof(double), b.indicators.data());
        break;
      case Bind::Bit:
        b.bits.assign(blockRows_, 0);
        bound = SQLBindCol(stmt_, col, SQL_C_BIT, b.bits.data(), sizeof(SQLCHAR), b.indicators.data());
        break;
      case Bind::Text:
      case Bind::DateText:
        // UTF-8 takes at most four bytes a character.
        b.width = b.bind == Bind::Text ? static_cast<SQLLEN>(fields_[c].definedSize * 4 + 1) : kDateTextBytes;
        // A text column of 50 characters gets 201 bytes a row, one of them for the terminator. Row
        // n starts at n * width.
        b.text.assign(static_cast<size_t>(b.width) * blockRows_, '\0');
        bound = SQLBindCol(stmt_, col, SQL_C_CHAR, b.text.data(), b.width, b.indicators.data());
        break;
    }
    // Columns bound so far are released by the destructor, since open_ is already set.
    if (!SQL_SUCCEEDED(bound)) return false;
  }
  return true;
}

bool BlockReader::NextRow() {
  for (;;) {
    // With three rows fetched, row_ goes 0, 1, 2, and the call after that fetches a new block.
    if (fetched_ > 0 && row_ + 1 < fetched_) {
      ++row_;
    } else {
      if (ended_) return false;
      // Cleared before the fetch so that a count left from the previous block cannot be taken for
      // this one.
      fetched_ = 0;
      row_ = 0;
      const SQLRETURN rc = SQLFetch(stmt_);
      if (rc == SQL_NO_DATA) {
        ended_ = true;
        return false;
      }
      Check(rc, SQL_HANDLE_STMT, stmt_);
      if (fetched_ == 0) continue;
    }
    if (rowStatus_[row_] == SQL_ROW_NOROW) continue;
    if (rowStatus_[row_] == SQL_ROW_ERROR) Throw(SQL_HANDLE_STMT, stmt_);
    return true;
  }
}

std::optional<std::string_view> BlockReader::Text(size_t c) const {
  const Buffers& b = columns_[c];
  const SQLLEN ind = b.indicators[row_];
  // The length excludes the terminator: with a width of 201, 200 bytes fit and 201 do not. The
  // view returned points into the buffer and holds only until the next fetch.
  if (ind == SQL_NO_TOTAL || ind < 0 || ind >= b.width) return std::nullopt;  // cut off by the buffer
  return std::string_view(b.text.data() + static_cast<size_t>(b.width) * row_, static_cast<size_t>(ind));
}

vb::Variant BlockReader::ReadAgain(size_t c) {
  // SQLSetPos counts rows of the block from 1. A block of one row needs no positioning.
  if (blockRows_ > 1)
    Check(SQLSetPos(stmt_, static_cast<SQLSETPOSIROW>(row_ + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE), SQL_HANDLE_STMT,
          stmt_);
  return reader_.Read(stmt_, static_cast<SQLUSMALLINT>(c + 1), fields_[c]);
}

vb::Variant BlockReader::Value(size_t c) {
  const Buffers& b = columns_[c];
  // Tested first, because the data buffer says nothing about a Null.
  if (b.indicators[row_] == SQL_NULL_DATA) return vb::Variant::Null();
  switch (b.bind) {
    // The buffer is 64 bits wide for all integer types; the coercion narrows the value to the
    // field's own type.
    case Bind::Integer: return CoerceToType(fields_[c].type, vb::Variant(static_cast<int64_t>(b.integers[row_])));
    case Bind::Real:
      if (fields_[c].type == adSingle) return vb::Variant(static_cast<float>(b.reals[row_]));
      return vb::Variant(b.reals[row_]);
    case Bind::Bit: return vb::Variant(b.bits[row_] != 0);
    case Bind::Text: {
      auto text = Text(c);
      return text ? vb::Variant(std::string(*text)) : ReadAgain(c);
    }
    case Bind::DateText: {
      auto text = Text(c);
      if (text) {
        if (auto d = vb::ParseDateText(*text)) return vb::Variant(*d);
      }
      return ReadAgain(c);
    }
  }
  return ReadAgain(c);
}

void BlockReader::Append(size_t c, Column& column) {
  const Buffers& b = columns_[c];
  if (b.indicators[row_] == SQL_NULL_DATA) {
    // Complete texts go to the column straight from the buffer, without a string in between. A
    // cut-off text takes the last branch, where Value reads it again.
    column.AppendNull();
  } else if (b.bind == Bind::Text && Text(c)) {
    column.AppendBytes(vb::VarType::String, *Text(c));
  } else {
    column.Append(Value(c));
  }
}

bool FillInBlocks(SQLHSTMT stmt, const std::vector<FieldInfo>& fields, ValueReader& reader, RecordStore& store,
                  SQLULEN wanted) {
  BlockReader block(stmt, fields, reader);
  if (!block.Open(wanted)) return false;
  while (block.NextRow()) {
    // Every column gets one value and the status list one entry for each row, which keeps them the
    // same length.
    for (size_t c = 0; c < fields.size(); ++c) block.Append(c, store.columns[c]);
    store.status.push_back(RowStatus::Unchanged);
  }
  return true;
}

}  // namespace ado::odbcprovider
