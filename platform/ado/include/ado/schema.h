#pragma once
// The columns of the schema rowsets, with ADO's names, in ADO's order, and
// the restriction columns of each (what OpenSchema's restriction array
// refers to, by position). Providers build their rowsets with these.

#include <cstdint>
#include <string>
#include <vector>

#include "ado/field.h"

namespace ado {

// Raises adErrFeatureNotAvailable for a schema this layer does not serve.
const std::vector<FieldInfo>& SchemaColumns(int32_t schema);
const std::vector<std::string>& SchemaRestrictions(int32_t schema);
// Position of a column of a schema rowset by name; -1 when absent.
int SchemaColumnIndex(int32_t schema, const std::string& name);

// OLE DB's DBCOLUMNFLAGS bits of the COLUMNS rowset.
enum ColumnFlag : uint32_t {
  kColumnFlagWrite = 0x4,
  kColumnFlagWriteUnknown = 0x8,
  kColumnFlagFixedLength = 0x10,
  kColumnFlagNullable = 0x20,
  kColumnFlagMayBeNull = 0x40,
  kColumnFlagLong = 0x80,
};

}  // namespace ado
