#pragma once
// Field and Fields of a recordset. A Field reads and writes the value of
// its column in the recordset's current row.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vb/variant.h"

namespace ado {

class Recordset;

// The description of one column, shared by fields, providers and files.
struct FieldInfo {
  std::string name;
  int32_t type = 0;         // DataType number
  int64_t definedSize = 0;  // characters or bytes; the type's width for fixed types
  uint8_t precision = 0;
  uint8_t numericScale = 0;
  int32_t attributes = 0;  // FieldAttribute bits
  // Where the column comes from, when known: for batch updates.
  std::string baseTable;
  std::string baseColumn;
};

// The defined size, precision and attribute defaults ADO gives a field of
// that type appended with size 0 and unspecified attributes.
FieldInfo CompleteFieldInfo(FieldInfo info);

// A value made to fit a field of that type (a Long into an adDouble field,
// a text into an adDBTimeStamp field, ...); raises adErrDataConversion when
// it cannot. Null stays Null; Empty becomes Null.
vb::Variant CoerceToType(int32_t type, const vb::Variant& value);

class Field {
 public:
  Field(Recordset* owner, size_t index) : owner_(owner), index_(index) {}

  const std::string& Name() const;
  int32_t Type() const;
  int64_t DefinedSize() const;
  uint8_t Precision() const;
  uint8_t NumericScale() const;
  int32_t Attributes() const;
  void SetPrecision(uint8_t p);
  void SetNumericScale(uint8_t s);
  void SetAttributes(int32_t a);
  void SetDefinedSize(int64_t size);
  // Bytes or characters of the current value; -1 when unknown (no row).
  int64_t ActualSize() const;

  const vb::Variant& Value() const;
  // The current value's text as vb::CStr gives it, read from the rows
  // without a Variant where they hold it as text; nothing for Null and
  // Empty. room holds a text the rows do not; the text lasts until the
  // recordset moves or changes.
  std::optional<std::string_view> Text(std::string& room) const;
  void SetValue(const vb::Variant& value);
  // The value before the changes of the current batch.
  vb::Variant OriginalValue() const;

  // Long data in pieces: GetChunk reads on from where the last GetChunk of
  // this field in this row stopped and gives Null at the end; AppendChunk
  // adds to the value (the first call after moving replaces it).
  vb::Variant GetChunk(int64_t length);
  void AppendChunk(const vb::Variant& data);

  size_t Index() const { return index_; }

 private:
  Recordset* owner_;
  size_t index_;
};

class Fields {
 public:
  explicit Fields(Recordset* owner) : owner_(owner) {}
  int32_t Count() const;
  // By 0-based position (a number) or by name (case-blind); a missing
  // item raises adErrItemNotFound.
  Field& Item(const vb::Variant& indexOrName);
  Field& operator[](const vb::Variant& indexOrName) { return Item(indexOrName); }
  // Adds a field to a closed recordset (or one opened without a source and
  // still without rows).
  void Append(const std::string& name, int32_t type, int64_t definedSize = 0, int32_t attributes = -1);
  void Delete(const vb::Variant& indexOrName);
  // The position of a name, -1 when absent.
  int32_t IndexOf(const std::string& name) const;

  std::vector<std::unique_ptr<Field>>::const_iterator begin() const { return fields_.begin(); }
  std::vector<std::unique_ptr<Field>>::const_iterator end() const { return fields_.end(); }

 private:
  friend class Recordset;
  void Rebuild(size_t count);
  Recordset* owner_;
  std::vector<std::unique_ptr<Field>> fields_;
};

}  // namespace ado
