#pragma once
// The rows of a recordset, shared by its clones.

#include <string>
#include <unordered_map>
#include <vector>

#include "ado/field.h"
#include "vb/variant.h"

namespace ado {

// Removed: gone for good (a deleted row written back, or an added row deleted).
enum class RowStatus { Unchanged, New, Modified, Deleted, Removed };

struct StoredRow {
  std::vector<vb::Variant> values;
  std::vector<vb::Variant> original;  // filled when an unchanged row is first changed
  RowStatus status = RowStatus::Unchanged;
};

struct RecordStore {
  std::vector<FieldInfo> fields;
  // Lower-cased names to positions, rebuilt when the fields change; the
  // first of two equal names wins, as in a lookup by name.
  std::unordered_map<std::string, size_t> byName;
  size_t indexedFields = static_cast<size_t>(-1);
  std::vector<StoredRow> rows;
  // The table a "select * from <table>" source reads, for batch updates.
  std::string baseTable;
  // Rows read by a statement on a connection: their changes go back there.
  bool fromStatement = false;
};

}  // namespace ado
