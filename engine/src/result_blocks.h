#pragma once
// A result read in blocks of rows (NextRecordBlock): the buffers the driver
// fills and GetColumnBlock shows.

#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vorx {

struct BlockColumn {
  int32_t kind = 0;
  SQLLEN width = 0;
  std::vector<char> buffer;  // capacity rows of width bytes, when bound
  const void* values = nullptr;
  std::vector<SQLLEN> lengths;  // the driver's indicators, then the lengths shown
  std::vector<const char*> texts;
  std::string longer;  // texts longer than their buffer, whole
};

struct ResultBlocks {
  explicit ResultBlocks(SQLHSTMT statement) : stmt(statement) {}
  // The statement reads a row at a time again, into nothing bound.
  ~ResultBlocks();
  ResultBlocks(const ResultBlocks&) = delete;
  ResultBlocks& operator=(const ResultBlocks&) = delete;

  SQLHSTMT stmt;
  // False: a row at a time, through the query's own buffers.
  bool bound = false;
  SQLULEN capacity = 1;   // rows the buffers hold
  SQLULEN arraySize = 1;  // rows a fetch asks for now
  SQLULEN fetched = 0;
  SQLULEN shown = 0;  // rows of the last block
  std::vector<SQLUSMALLINT> status;
  std::vector<BlockColumn> columns;
};

}  // namespace vorx
