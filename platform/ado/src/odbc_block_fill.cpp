#include "odbc_block_fill.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string_view>

#include "ado/types.h"
#include "odbc_provider.h"

namespace ado::odbcprovider {
namespace {

constexpr SQLULEN kBlockRows = 512;
// Wider texts are read row by row: their buffers would be large.
constexpr int64_t kWidestBoundText = 1000;
// Room for any date text a driver gives ("2001-05-17 08:30:15.123456+05:30").
constexpr SQLLEN kDateTextBytes = 64;

enum class Bind { Integer, Real, Bit, Text, DateText };

// The types the reader reads as a 64-bit integer, and as a plain text.
constexpr int32_t kIntegerTypes[] = {adSmallInt,         adInteger,     adTinyInt, adUnsignedTinyInt,
                                     adUnsignedSmallInt, adUnsignedInt, adBigInt};
constexpr int32_t kTextTypes[] = {adChar, adWChar, adVarChar, adVarWChar};

template <size_t N>
bool OneOf(const int32_t (&types)[N], int32_t type) {
  return std::find(std::begin(types), std::end(types), type) != std::end(types);
}

// How a column is bound; nothing for one the reader must read.
std::optional<Bind> BindOf(const FieldInfo& f) {
  if (OneOf(kIntegerTypes, f.type)) return Bind::Integer;
  if (f.type == adSingle || f.type == adDouble) return Bind::Real;
  if (f.type == adBoolean) return Bind::Bit;
  if (IsDateType(f.type)) return Bind::DateText;
  if (OneOf(kTextTypes, f.type) && f.definedSize > 0 && f.definedSize <= kWidestBoundText) return Bind::Text;
  return std::nullopt;
}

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

// Puts the statement back as the row-by-row reader wants it.
struct BlockReset {
  SQLHSTMT stmt;
  ~BlockReset() {
    SQLFreeStmt(stmt, SQL_UNBIND);
    SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN{1}), 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
  }
};

}  // namespace

SQLULEN BlockRowsOf(SQLHDBC dbc, drivermap::DriverFamily family) {
  SQLUINTEGER extensions = 0;
  if (!SQL_SUCCEEDED(SQLGetInfo(dbc, SQL_GETDATA_EXTENSIONS, &extensions, sizeof extensions, nullptr))) return 0;
  if (!(extensions & SQL_GD_BOUND)) return 0;
  bool positions = (extensions & SQL_GD_BLOCK) &&
                   (family == drivermap::DriverFamily::PostgreSql || family == drivermap::DriverFamily::MariaDb);
  return positions ? kBlockRows : 1;
}

bool FillInBlocks(SQLHSTMT stmt, const std::vector<FieldInfo>& fields, ValueReader& reader, RecordStore& store,
                  SQLULEN wanted) {
  if (wanted == 0) return false;
  std::vector<Buffers> columns(fields.size());
  for (size_t c = 0; c < fields.size(); ++c) {
    auto bind = BindOf(fields[c]);
    if (!bind) return false;
    columns[c].bind = *bind;
  }
  if (fields.empty()) return false;
  SQLRETURN rc = SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(wanted), 0);
  BlockReset reset{stmt};
  if (!SQL_SUCCEEDED(rc)) return false;
  // A driver may give fewer rows a block than asked (01S02).
  SQLULEN blockRows = wanted;
  if (rc == SQL_SUCCESS_WITH_INFO &&
      (!SQL_SUCCEEDED(SQLGetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, &blockRows, 0, nullptr)) || blockRows == 0 ||
       blockRows > wanted))
    return false;
  SQLULEN fetched = 0;
  std::vector<SQLUSMALLINT> rowStatus(blockRows);
  if (!SQL_SUCCEEDED(SQLSetStmtAttr(stmt, SQL_ATTR_ROW_BIND_TYPE, SQL_BIND_BY_COLUMN, 0)) ||
      !SQL_SUCCEEDED(SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0)) ||
      !SQL_SUCCEEDED(SQLSetStmtAttr(stmt, SQL_ATTR_ROW_STATUS_PTR, rowStatus.data(), 0)))
    return false;
  for (size_t c = 0; c < fields.size(); ++c) {
    Buffers& b = columns[c];
    b.indicators.assign(blockRows, 0);
    auto col = static_cast<SQLUSMALLINT>(c + 1);
    SQLRETURN bound = SQL_ERROR;
    switch (b.bind) {
      case Bind::Integer:
        b.integers.assign(blockRows, 0);
        bound = SQLBindCol(stmt, col, SQL_C_SBIGINT, b.integers.data(), sizeof(SQLBIGINT), b.indicators.data());
        break;
      case Bind::Real:
        b.reals.assign(blockRows, 0);
        bound = SQLBindCol(stmt, col, SQL_C_DOUBLE, b.reals.data(), sizeof(double), b.indicators.data());
        break;
      case Bind::Bit:
        b.bits.assign(blockRows, 0);
        bound = SQLBindCol(stmt, col, SQL_C_BIT, b.bits.data(), sizeof(SQLCHAR), b.indicators.data());
        break;
      case Bind::Text:
      case Bind::DateText:
        // UTF-8 takes at most four bytes a character.
        b.width = b.bind == Bind::Text ? static_cast<SQLLEN>(fields[c].definedSize * 4 + 1) : kDateTextBytes;
        b.text.assign(static_cast<size_t>(b.width) * blockRows, '\0');
        bound = SQLBindCol(stmt, col, SQL_C_CHAR, b.text.data(), b.width, b.indicators.data());
        break;
    }
    if (!SQL_SUCCEEDED(bound)) return false;
  }

  // A value the buffers cannot show as the reader would: read again by it.
  auto readAgain = [&](SQLULEN row, size_t c) {
    if (blockRows > 1)
      Check(SQLSetPos(stmt, static_cast<SQLSETPOSIROW>(row + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE), SQL_HANDLE_STMT,
            stmt);
    return reader.Read(stmt, static_cast<SQLUSMALLINT>(c + 1), fields[c]);
  };
  for (;;) {
    rc = SQLFetch(stmt);
    if (rc == SQL_NO_DATA) break;
    Check(rc, SQL_HANDLE_STMT, stmt);
    for (SQLULEN r = 0; r < fetched; ++r) {
      if (rowStatus[r] == SQL_ROW_NOROW) continue;
      if (rowStatus[r] == SQL_ROW_ERROR) Throw(SQL_HANDLE_STMT, stmt);
      for (size_t c = 0; c < columns.size(); ++c) {
        const Buffers& b = columns[c];
        Column& column = store.columns[c];
        const SQLLEN ind = b.indicators[r];
        if (ind == SQL_NULL_DATA) {
          column.AppendNull();
          continue;
        }
        switch (b.bind) {
          case Bind::Integer:
            column.Append(CoerceToType(fields[c].type, vb::Variant(static_cast<int64_t>(b.integers[r]))));
            break;
          case Bind::Real:
            if (fields[c].type == adSingle) column.Append(vb::Variant(static_cast<float>(b.reals[r])));
            else column.Append(vb::Variant(b.reals[r]));
            break;
          case Bind::Bit: column.Append(vb::Variant(b.bits[r] != 0)); break;
          case Bind::Text:
          case Bind::DateText: {
            if (ind == SQL_NO_TOTAL || ind < 0 || ind >= b.width) {
              column.Append(readAgain(r, c));  // cut off by the buffer
              break;
            }
            std::string_view text(b.text.data() + static_cast<size_t>(b.width) * r, static_cast<size_t>(ind));
            if (b.bind == Bind::Text) {
              column.AppendBytes(vb::VarType::String, text);
            } else if (auto d = vb::ParseDateText(text)) {
              column.Append(vb::Variant(*d));
            } else {
              column.Append(readAgain(r, c));
            }
            break;
          }
        }
      }
      store.status.push_back(RowStatus::Unchanged);
    }
  }
  return true;
}

}  // namespace ado::odbcprovider
