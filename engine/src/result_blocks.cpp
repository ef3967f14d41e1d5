// Block reads of a result: bound column arrays where the driver can read a
// value of a block again (a text longer than its buffer), else a row at a
// time through the query's own buffers.
#include "result_blocks.h"

#include <algorithm>
#include <cstring>

#include "column_binding.h"
#include "errors.h"
#include "odbc_query.h"

namespace vorx {
namespace {

static_assert(sizeof(VorxTimestamp) == sizeof(SQL_TIMESTAMP_STRUCT), "timestamps are handed as the driver fills them");
static_assert(VORX_BLOCK_NULL == SQL_NULL_DATA, "a NULL's length is its indicator");

// Bound text buffers stop here where the driver reads a value of a block
// again (PostgreSQL's): a longer text is read again whole. MariaDB's
// driver gives nothing when asked again, so its texts are bound whole (its
// column sizes hold every value).
constexpr SQLLEN kWidestBoundText = 4 * 1024 + 1;
// The buffers of one block stay under this many bytes.
constexpr SQLLEN kBlockBytes = SQLLEN{8} << 20;

int32_t KindOf(SQLSMALLINT bindType) {
  if (bindType == kTimestampTextBind) return VORX_BLOCK_STAMP_TEXT;
  if (IsCharacterBindType(bindType)) return VORX_BLOCK_TEXT;
  switch (bindType) {
    case SQL_TINYINT: return VORX_BLOCK_INT8;
    case SQL_SMALLINT: return VORX_BLOCK_INT16;
    case SQL_INTEGER: return VORX_BLOCK_INT32;
    case SQL_BIGINT: return VORX_BLOCK_INT64;
    case SQL_REAL: return VORX_BLOCK_FLOAT;
    case SQL_FLOAT:
    case SQL_DOUBLE: return VORX_BLOCK_DOUBLE;
    case SQL_TIMESTAMP: return VORX_BLOCK_TIMESTAMP;
    default: Raise(VORX_TYPE_NOT_SUPPORTED, std::to_string(bindType));
  }
}

SQLLEN NumberWidth(int32_t kind) {
  switch (kind) {
    case VORX_BLOCK_INT8: return 1;
    case VORX_BLOCK_INT16: return 2;
    case VORX_BLOCK_INT32:
    case VORX_BLOCK_FLOAT: return 4;
    case VORX_BLOCK_TIMESTAMP: return sizeof(SQL_TIMESTAMP_STRUCT);
    default: return 8;
  }
}

bool IsTextKind(int32_t kind) { return kind == VORX_BLOCK_TEXT || kind == VORX_BLOCK_STAMP_TEXT; }

// Rows of a block on this connection: 1 unless the driver can position on a
// row of a block and read a bound value of it again (the SQLite3 driver
// refuses SQLSetPos).
SQLULEN BlockRowsOf(OdbcConnection& connection) {
  const drivermap::DriverFamily family = connection.family();
  if (family != drivermap::DriverFamily::PostgreSql && family != drivermap::DriverFamily::MariaDb) return 1;
  SQLUINTEGER extensions = 0;
  if (!SQL_SUCCEEDED(SQLGetInfo(connection.dbc(), SQL_GETDATA_EXTENSIONS, &extensions, sizeof extensions, nullptr)))
    return 1;
  return (extensions & SQL_GD_BOUND) && (extensions & SQL_GD_BLOCK) ? VORX_BLOCK_MAX_ROWS : 1;
}

}  // namespace

ResultBlocks::~ResultBlocks() {
  if (!bound) return;
  SQLFreeStmt(stmt, SQL_UNBIND);
  SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN{1}), 0);
  SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
  SQLSetStmtAttr(stmt, SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
}

void OdbcQuery::RefuseAfterBlocks() const {
  if (blocks_) Raise(VORX_INTERNAL_ERROR, "result read in blocks");
}

void OdbcQuery::StartBlocks(int32_t maxRows) {
  auto blocks = std::make_unique<ResultBlocks>(stmt());
  blocks->columns.resize(columns_.size());
  SQLLEN rowBytes = 0;
  const bool readsAgain = connection_.family() == drivermap::DriverFamily::PostgreSql;
  bool unboundedText = false;
  for (size_t i = 0; i < columns_.size(); ++i) {
    BlockColumn& column = blocks->columns[i];
    column.kind = KindOf(columns_[i].bindType);
    const auto textWidth = static_cast<SQLLEN>(columns_[i].text.size());
    column.width = !IsTextKind(column.kind) ? NumberWidth(column.kind)
                   : readsAgain             ? std::min(textWidth, kWidestBoundText)
                                            : textWidth;
    rowBytes += column.width + static_cast<SQLLEN>(sizeof(SQLLEN));
    // A text longer than its column size says could not be read whole.
    if (IsTextKind(column.kind) && columns_[i].description.unbounded && !readsAgain) unboundedText = true;
  }
  SQLULEN rows = unboundedText ? 1 : std::min<SQLULEN>(BlockRowsOf(connection_), static_cast<SQLULEN>(maxRows));
  rows =
      std::min<SQLULEN>(rows, static_cast<SQLULEN>(std::max<SQLLEN>(kBlockBytes / std::max<SQLLEN>(rowBytes, 1), 1)));
  if (rows > 1) {
    SQLRETURN rc = SQLSetStmtAttr(stmt(), SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(rows), 0);
    // A driver may take fewer rows a block than asked (01S02).
    if (rc == SQL_SUCCESS_WITH_INFO &&
        !SQL_SUCCEEDED(SQLGetStmtAttr(stmt(), SQL_ATTR_ROW_ARRAY_SIZE, &rows, 0, nullptr)))
      rows = 1;
    if (!SQL_SUCCEEDED(rc)) rows = 1;
  }
  if (rows <= 1) {
    SQLSetStmtAttr(stmt(), SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN{1}), 0);
    for (BlockColumn& column : blocks->columns) {
      column.lengths.assign(1, SQL_NULL_DATA);
      column.texts.assign(1, nullptr);
    }
    blocks_ = std::move(blocks);
    return;
  }
  // Unbound again by the blocks' destructor from here on, also on a failure.
  blocks->bound = true;
  blocks->capacity = blocks->arraySize = rows;
  blocks->status.assign(rows, SQL_ROW_NOROW);
  ResultBlocks& b = *blocks;
  blocks_ = std::move(blocks);
  Check(SQLSetStmtAttr(stmt(), SQL_ATTR_ROW_BIND_TYPE, SQL_BIND_BY_COLUMN, 0));
  Check(SQLSetStmtAttr(stmt(), SQL_ATTR_ROWS_FETCHED_PTR, &b.fetched, 0));
  Check(SQLSetStmtAttr(stmt(), SQL_ATTR_ROW_STATUS_PTR, b.status.data(), 0));
  for (size_t i = 0; i < b.columns.size(); ++i) {
    BlockColumn& column = b.columns[i];
    column.buffer.assign(static_cast<size_t>(column.width) * rows, '\0');
    column.values = column.buffer.data();
    column.lengths.assign(rows, SQL_NULL_DATA);
    column.texts.assign(rows, nullptr);
    Check(SQLBindCol(stmt(), static_cast<SQLUSMALLINT>(i + 1), CTypeForColumn(columns_[i].bindType),
                     column.buffer.data(), column.width, column.lengths.data()));
  }
}

int32_t OdbcQuery::NextBlock(int32_t maxRows) {
  if (maxRows < 1) Raise(VORX_INVALID_ARRAY_SIZE);
  // A long column, or no columns: what NextRecord says of the result.
  if (!blocks_ && columns_.empty()) return NextRecord();
  if (!blocks_) StartBlocks(maxRows);
  ResultBlocks& b = *blocks_;
  if (atEnd_) return 0;
  if (b.bound) {
    const SQLULEN want = std::min<SQLULEN>(b.capacity, static_cast<SQLULEN>(maxRows));
    if (want != b.arraySize) {
      Check(SQLSetStmtAttr(stmt(), SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(want), 0));
      b.arraySize = want;
    }
  }
  b.fetched = b.shown = 0;
  SQLRETURN rc = SQLFetch(stmt());
  if (rc == SQL_NO_DATA) {
    atEnd_ = true;
    return 0;
  }
  Check(rc);
  if (!b.bound) {
    // One row, in the buffers NextRecord reads into.
    ReadRow();
    for (size_t i = 0; i < columns_.size(); ++i) {
      ResultColumn& from = columns_[i];
      BlockColumn& column = b.columns[i];
      const bool text = IsTextKind(column.kind);
      column.values = text ? static_cast<const void*>(from.text.data()) : static_cast<const void*>(&from.number);
      if (text) column.width = static_cast<SQLLEN>(from.text.size());
      column.texts[0] = from.text.data();
      column.lengths[0] = from.indicator == SQL_NULL_DATA ? VORX_BLOCK_NULL
                          : text ? static_cast<SQLLEN>(strnlen(from.text.data(), static_cast<size_t>(from.indicator)))
                                 : column.width;
    }
    b.shown = 1;
    return 1;
  }
  SQLULEN rows = std::min(b.fetched, b.arraySize);
  for (SQLULEN r = 0; r < rows; ++r) {
    if (b.status[r] == SQL_ROW_ERROR) Check(SQL_ERROR);
    if (b.status[r] == SQL_ROW_NOROW) {
      rows = r;
      break;
    }
  }
  for (size_t i = 0; i < b.columns.size(); ++i) {
    BlockColumn& column = b.columns[i];
    if (!IsTextKind(column.kind)) {
      for (SQLULEN r = 0; r < rows; ++r)
        if (column.lengths[r] != SQL_NULL_DATA) column.lengths[r] = column.width;
      continue;
    }
    column.longer.clear();
    std::vector<std::pair<SQLULEN, size_t>> moved;  // rows whose text lies in `longer`, and where
    for (SQLULEN r = 0; r < rows; ++r) {
      SQLLEN& length = column.lengths[r];
      const char* text = column.buffer.data() + static_cast<size_t>(column.width) * r;
      column.texts[r] = text;
      if (length == SQL_NULL_DATA) continue;
      if (length != SQL_NO_TOTAL && length >= 0 && length < column.width) {
        length = static_cast<SQLLEN>(strnlen(text, static_cast<size_t>(length)));
        continue;
      }
      // Cut off by the buffer: read again whole.
      Check(SQLSetPos(stmt(), static_cast<SQLSETPOSIROW>(r + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE));
      ReadColumn(i);
      const ResultColumn& whole = columns_[i];
      // Less than the buffer held: the driver did not give the value again.
      if (whole.indicator == SQL_NULL_DATA || whole.indicator < column.width - 1)
        Raise(VORX_INTERNAL_ERROR, "column " + std::to_string(i + 1) + " not read again");
      length = static_cast<SQLLEN>(strnlen(whole.text.data(), static_cast<size_t>(whole.indicator)));
      moved.emplace_back(r, column.longer.size());
      column.longer.append(whole.text.data(), static_cast<size_t>(length));
    }
    for (const auto& [r, at] : moved) column.texts[r] = column.longer.data() + at;
  }
  b.shown = rows;
  return static_cast<int32_t>(rows);
}

int32_t OdbcQuery::ColumnBlock(int32_t column, VorxColumnBlock* block) {
  if (!blocks_) Raise(VORX_INTERNAL_ERROR, "no block read");
  if (column < 1 || column > static_cast<int32_t>(blocks_->columns.size()))
    Raise(VORX_NO_COLUMN_INFO, std::to_string(column));
  if (!block) Raise(VORX_INTERNAL_ERROR);
  const BlockColumn& c = blocks_->columns[static_cast<size_t>(column - 1)];
  block->kind = c.kind;
  block->width = static_cast<int32_t>(c.width);
  block->values = c.values;
  block->lengths = reinterpret_cast<const int64_t*>(c.lengths.data());
  block->texts = c.texts.data();
  return 0;
}

int32_t OdbcQuery::BlockFieldText(int32_t column, int32_t row, char* buffer, int32_t length) {
  if (buffer && length > 0) std::memset(buffer, 0, static_cast<size_t>(length));
  if (!blocks_) Raise(VORX_INTERNAL_ERROR, "no block read");
  if (column < 1 || column > static_cast<int32_t>(blocks_->columns.size()))
    Raise(VORX_NO_COLUMN_INFO, std::to_string(column));
  const BlockColumn& c = blocks_->columns[static_cast<size_t>(column - 1)];
  if (row < 0 || static_cast<SQLULEN>(row) >= blocks_->shown) Raise(VORX_INTERNAL_ERROR, "row " + std::to_string(row));
  const SQLLEN indicator = c.lengths[static_cast<size_t>(row)];
  if (IsTextKind(c.kind))
    return GiveText(column, columns_[static_cast<size_t>(column - 1)].bindType, c.texts[static_cast<size_t>(row)],
                    indicator, indicator, buffer, length);
  const char* data = static_cast<const char*>(c.values) + static_cast<size_t>(c.width) * static_cast<size_t>(row);
  return GiveText(column, columns_[static_cast<size_t>(column - 1)].bindType, data, indicator, c.width, buffer, length);
}

}  // namespace vorx
