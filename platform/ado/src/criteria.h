#pragma once
// ADO's criteria texts (Filter and Find): comparisons of a field with a
// literal, AND, OR, parentheses, LIKE with * or % wildcards, Is [Not] Null.
// A Null field satisfies no comparison. Texts compare without letter case.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ado/field.h"
#include "vb/text.h"
#include "vb/variant.h"

namespace ado {

struct Criteria {
  enum class Kind { And, Or, Compare, IsNull, IsNotNull, Like };
  enum class Op { Eq, Ne, Lt, Le, Gt, Ge };
  Kind kind = Kind::Compare;
  Op op = Op::Eq;
  size_t field = 0;
  vb::Variant literal;  // a String, Double, Date, Boolean or Null
  bool literalIsDate = false;
  std::string pattern;  // LIKE, lower-cased, '*' and '%' both wildcards
  std::vector<Criteria> children;
};

// Parses a criteria text against the fields; raises adErrInvalidArgument
// for a text it cannot read and adErrItemNotFound for an unknown field.
Criteria ParseCriteria(const std::string& text, const std::vector<FieldInfo>& fields);
// A row's value by field position.
using RowValue = std::function<const vb::Variant&(size_t field)>;
bool Matches(const Criteria& c, const RowValue& row);

// Sort keys: "a, [b c] DESC"; raises adErrItemNotFound for a field it lacks.
struct SortKey {
  size_t field;
  bool descending;
};
std::vector<SortKey> ParseSort(const std::string& text, const std::vector<FieldInfo>& fields);
// Ordering used by Sort: Null first, texts without letter case.
int CompareForSort(const vb::Variant& a, const vb::Variant& b);
// Orders rows (numbers in a store) by the keys, stably, as CompareForSort
// orders their values.
struct RecordStore;
void SortRows(std::vector<uint32_t>& rows, const std::vector<SortKey>& keys, const RecordStore& store);

// Raise helpers with ADO's texts.
[[noreturn]] void RaiseAdo(int32_t number, const std::string& source = "ADODB.Recordset");
std::string AdoErrorText(int32_t number);

// Case-blind equality of names, for the provider and the persisted files.
using vb::SameName;

}  // namespace ado
