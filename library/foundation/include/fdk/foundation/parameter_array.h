#pragma once
// The values of one parameter marker of a prepared engine statement, one per
// parameter row, in the contiguous typed buffers the engine binds for array
// execution: a value array of one element type and a parallel array of
// length indicators (ODBC's SQLLEN: 0 a value, -1 NULL, -3 a NUL-terminated
// text). The object must stay alive and unchanged from the bind until the
// statement has run: the engine keeps the buffers' addresses.

#include <sql.h>

#include <cstdint>
#include <string>
#include <vector>

#include "vb/variant.h"

namespace fdk {

class ParameterArray {
 public:
  enum Kind : int16_t { kNone = 0, kInteger = 2, kLong = 3, kDouble = 5, kTimestamp = 7, kChar = 8 };

  ParameterArray() = default;
  ParameterArray(const ParameterArray&) = delete;
  ParameterArray& operator=(const ParameterArray&) = delete;

  // The value array; sets the kind, the element size and the row count
  // (more than 32767 rows overflow). Dates start with zero timestamp records:
  // SetElement fills a row's record.
  void SetBuffer(const std::vector<int16_t>& values);
  void SetBuffer(const std::vector<int32_t>& values);
  void SetBuffer(const std::vector<double>& values);
  void SetBuffer(const std::vector<vb::Date>& values);
  // A text makes the character kind: every row's text in a fixed-width slot
  // (size it to ArraySize x ElementSize). Any other value changes nothing.
  void SetBuffer(const vb::Variant& value);

  int16_t ArraySize() const { return arraySize_; }
  void SetArraySize(int16_t rows);
  int16_t ElementSize() const { return elementSize_; }
  // Takes effect for the character kind only.
  void SetElementSize(int16_t size);

  // Row i's value: Null for a NULL row, the whole slot for a text row.
  vb::Variant Element(int16_t row) const;
  // Null marks the row NULL and keeps the stored value; other values are
  // converted to the kind (a text fills at most ElementSize characters of
  // its slot). A row outside the arrays is the subscript error.
  void SetElement(int16_t row, const vb::Variant& value);

  // Hands the buffers to the engine's BindParamArray; Empty for an object
  // without a kind, else the engine's result (negative: its error code).
  vb::Variant BindParam(int32_t connection, int32_t query, int32_t parameterNumber);

  Kind kind() const { return kind_; }
  const std::string& CharBuffer() const { return charBuffer_; }
  const std::vector<SQL_TIMESTAMP_STRUCT>& TimestampValues() const { return timestampValues_; }
  const std::vector<SQLLEN>& Indicators() const { return indicators_; }

 private:
  void ResetIndicators(size_t rows);
  void CheckIndicator(int16_t row) const;
  void CheckValueRow(int16_t row, size_t size) const;
  static int16_t RowCount(size_t size);

  Kind kind_ = kNone;
  int16_t arraySize_ = 0;
  int16_t elementSize_ = 0;
  std::string charBuffer_;
  std::vector<int16_t> integerValues_;
  std::vector<int32_t> longValues_;
  std::vector<double> doubleValues_;
  std::vector<vb::Date> dateValues_;
  std::vector<SQL_TIMESTAMP_STRUCT> timestampValues_;
  std::vector<SQLLEN> indicators_;
  // What the engine reads for the character kind: a copy of the slots with a
  // NUL after the last, the pointer it is handed by reference, and the
  // indicators it sees (a full slot without NUL goes by its length).
  std::vector<char> charCopy_;
  char* charData_ = nullptr;
  std::vector<SQLLEN> engineIndicators_;
};

}  // namespace fdk
