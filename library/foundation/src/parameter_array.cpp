#include "fdk/foundation/parameter_array.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "fdk/foundation/errors.h"
#include "vorx.h"

namespace fdk {

int16_t ParameterArray::RowCount(size_t size) {
  if (size > static_cast<size_t>(std::numeric_limits<int16_t>::max())) RaiseRuntimeError(kRuntimeOverflow);
  return static_cast<int16_t>(size);
}

void ParameterArray::ResetIndicators(size_t rows) { indicators_.assign(rows + 1, 0); }

void ParameterArray::SetBuffer(const std::vector<int16_t>& values) {
  int16_t rows = RowCount(values.size());
  kind_ = kInteger;
  integerValues_ = values;
  elementSize_ = 2;
  arraySize_ = rows;
  ResetIndicators(values.size());
}

void ParameterArray::SetBuffer(const std::vector<int32_t>& values) {
  int16_t rows = RowCount(values.size());
  kind_ = kLong;
  longValues_ = values;
  elementSize_ = 4;
  arraySize_ = rows;
  ResetIndicators(values.size());
}

void ParameterArray::SetBuffer(const std::vector<double>& values) {
  int16_t rows = RowCount(values.size());
  kind_ = kDouble;
  doubleValues_ = values;
  elementSize_ = 8;
  arraySize_ = rows;
  ResetIndicators(values.size());
}

void ParameterArray::SetBuffer(const std::vector<vb::Date>& values) {
  int16_t rows = RowCount(values.size());
  kind_ = kTimestamp;
  dateValues_ = values;
  elementSize_ = 16;
  arraySize_ = rows;
  timestampValues_.assign(values.size() + 1, SQL_TIMESTAMP_STRUCT{});
  ResetIndicators(values.size());
}

void ParameterArray::SetBuffer(const vb::Variant& value) {
  if (!value.isString()) return;
  kind_ = kChar;
  charBuffer_ = value.str();
}

void ParameterArray::SetArraySize(int16_t rows) {
  if (kind_ == kChar && arraySize_ == 0) ResetIndicators(rows < 0 ? 0 : static_cast<size_t>(rows));
  arraySize_ = rows;
}

void ParameterArray::SetElementSize(int16_t size) {
  if (kind_ == kChar) elementSize_ = size;
}

void ParameterArray::CheckIndicator(int16_t row) const {
  if (row < 0 || static_cast<size_t>(row) >= indicators_.size()) RaiseRuntimeError(kRuntimeSubscriptOutOfRange);
}

void ParameterArray::CheckValueRow(int16_t row, size_t size) const {
  if (row < 0 || static_cast<size_t>(row) >= size) RaiseRuntimeError(kRuntimeSubscriptOutOfRange);
}

vb::Variant ParameterArray::Element(int16_t row) const {
  CheckIndicator(row);
  if (indicators_[row] == -1) return vb::Variant::Null();
  switch (kind_) {
    case kInteger: CheckValueRow(row, integerValues_.size()); return vb::Variant(integerValues_[row]);
    case kLong: CheckValueRow(row, longValues_.size()); return vb::Variant(longValues_[row]);
    case kDouble: CheckValueRow(row, doubleValues_.size()); return vb::Variant(doubleValues_[row]);
    case kTimestamp: CheckValueRow(row, dateValues_.size()); return vb::Variant(dateValues_[row]);
    case kChar: {
      size_t start = static_cast<size_t>(row) * static_cast<size_t>(elementSize_ < 0 ? 0 : elementSize_);
      if (start > charBuffer_.size()) RaiseRuntimeError(kRuntimeSubscriptOutOfRange);
      return vb::Variant(charBuffer_.substr(start, static_cast<size_t>(elementSize_)));
    }
    case kNone: break;
  }
  return vb::Variant();
}

void ParameterArray::SetElement(int16_t row, const vb::Variant& value) {
  CheckIndicator(row);
  if (value.isNull()) {
    indicators_[row] = -1;
    return;
  }
  switch (kind_) {
    case kInteger:
      CheckValueRow(row, integerValues_.size());
      integerValues_[row] = vb::CInt(value);
      indicators_[row] = 0;
      break;
    case kLong:
      CheckValueRow(row, longValues_.size());
      longValues_[row] = vb::CLng(value);
      indicators_[row] = 0;
      break;
    case kDouble:
      CheckValueRow(row, doubleValues_.size());
      doubleValues_[row] = vb::CDbl(value);
      indicators_[row] = 0;
      break;
    case kChar: {
      std::string text = vb::CStr(value);
      size_t size = static_cast<size_t>(elementSize_ < 0 ? 0 : elementSize_);
      size_t start = static_cast<size_t>(row) * size;
      if (start >= charBuffer_.size() && size > 0) RaiseRuntimeError(kRuntimeSubscriptOutOfRange);
      // Within the slot and within the text: the buffer never grows.
      size_t count = std::min({text.size(), size, charBuffer_.size() - std::min(start, charBuffer_.size())});
      charBuffer_.replace(start, count, text, 0, count);
      indicators_[row] = SQL_NTS;
      break;
    }
    case kTimestamp: {
      CheckValueRow(row, dateValues_.size());
      vb::Date date = vb::CDate(value);
      dateValues_[row] = date;
      indicators_[row] = 0;
      vb::DateParts parts = vb::SplitDate(date);
      SQL_TIMESTAMP_STRUCT& record = timestampValues_[row];
      record.year = static_cast<SQLSMALLINT>(parts.year);
      record.month = static_cast<SQLUSMALLINT>(parts.month);
      record.day = static_cast<SQLUSMALLINT>(parts.day);
      record.hour = static_cast<SQLUSMALLINT>(parts.hour);
      record.minute = static_cast<SQLUSMALLINT>(parts.minute);
      record.second = static_cast<SQLUSMALLINT>(parts.second);
      record.fraction = 0;
      break;
    }
    case kNone: break;
  }
}

vb::Variant ParameterArray::BindParam(int32_t connection, int32_t query, int32_t parameterNumber) {
  const char* typeName = nullptr;
  void* data = nullptr;
  SQLLEN* indicators = indicators_.data();
  auto first = [](auto& values) -> void* {
    if (values.empty()) RaiseRuntimeError(kRuntimeSubscriptOutOfRange);
    return values.data();
  };
  switch (kind_) {
    case kNone: return vb::Variant();
    case kInteger:
      typeName = "integer";
      data = first(integerValues_);
      break;
    case kLong:
      typeName = "long";
      data = first(longValues_);
      break;
    case kDouble:
      typeName = "double";
      data = first(doubleValues_);
      break;
    case kTimestamp:
      typeName = "timestamp";
      data = first(timestampValues_);
      break;
    case kChar: {
      typeName = "char";
      charCopy_.assign(charBuffer_.begin(), charBuffer_.end());
      charCopy_.push_back('\0');
      charData_ = charCopy_.data();
      data = &charData_;
      // A text row is read up to its NUL; a slot that has none would let the
      // driver read into the next slot, so it goes by the slot's length.
      engineIndicators_ = indicators_;
      size_t size = static_cast<size_t>(elementSize_ < 0 ? 0 : elementSize_);
      for (size_t row = 0; row < engineIndicators_.size(); ++row) {
        if (engineIndicators_[row] != SQL_NTS) continue;
        size_t start = std::min(row * size, charBuffer_.size());
        size_t available = std::min(size, charBuffer_.size() - start);
        if (std::memchr(charCopy_.data() + start, '\0', available) == nullptr)
          engineIndicators_[row] = static_cast<SQLLEN>(available);
      }
      indicators = engineIndicators_.data();
      break;
    }
  }
  if (indicators_.empty()) RaiseRuntimeError(kRuntimeSubscriptOutOfRange);
  int32_t result = ::BindParamArray(connection, query, parameterNumber, typeName, data,
                                    reinterpret_cast<int64_t*>(indicators), arraySize_, elementSize_);
  if (kind_ == kChar) charBuffer_.assign(charCopy_.data(), charBuffer_.size());
  return vb::Variant(result);
}

}  // namespace fdk
