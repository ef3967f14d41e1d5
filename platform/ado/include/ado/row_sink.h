#pragma once
// Where a provider's result puts its rows itself: a value at a time into
// the recordset's columns, a text as its bytes (no Variant is made for it).

#include <cstddef>
#include <string_view>

#include "vb/variant.h"

namespace ado {

struct RecordStore;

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

 private:
  RecordStore& store_;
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
