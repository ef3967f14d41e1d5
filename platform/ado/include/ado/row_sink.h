#pragma once
// Where a provider's result puts its rows itself: a value at a time into
// the recordset's columns, a text as its bytes (no Variant is made for it).

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "vb/variant.h"

namespace ado {

struct RecordStore;
class RowBuffer;

class RowSink {
 public:
  explicit RowSink(RecordStore& store) : store_(store) {}
  void Null(size_t field);
  // A value of the Variant kinds of CoerceToType for the field's type.
  void Value(size_t field, const vb::Variant& value);
  // A String value from its UTF-8 bytes.
  void Text(size_t field, std::string_view utf8);
  // Ends a row that has had one value for every field, in order.
  void EndRow();
  // Ends n rows whose values every field has had, each field's in row
  // order (the fields one after another).
  void EndRows(size_t n);
  // Takes the rows a buffer holds as they are (no copy), in place of any
  // given here; the buffer is left empty.
  void TakeRows(RowBuffer& buffer);

 private:
  RecordStore& store_;
};

// Rows gathered before the fields of their result are known (a statement
// whose columns take their types from their values as it steps), for a
// recordset to take whole.
class RowBuffer {
 public:
  explicit RowBuffer(size_t fields);
  ~RowBuffer();
  RowBuffer(const RowBuffer&) = delete;
  RowBuffer& operator=(const RowBuffer&) = delete;
  RowSink& sink() { return *sink_; }
  size_t fields() const;
  size_t rows() const;
  // The values of a row given, for a caller that fetches them one by one.
  void Values(size_t row, std::vector<vb::Variant>& out) const;

 private:
  friend class RowSink;
  std::unique_ptr<RecordStore> store_;
  std::unique_ptr<RowSink> sink_;
};

// A provider result that fills the rows of its current result itself,
// faster than Fetch. FillRows returns false, having read nothing, when it
// cannot; the rows are then fetched one by one.
class FillsRows {
 public:
  virtual ~FillsRows() = default;
  virtual bool FillRows(RowSink& sink) = 0;
};

}  // namespace ado
