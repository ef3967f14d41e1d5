#pragma once
// The XML persistence format of recordsets, which the engine's rowset and
// record files also use.

#include <string>
#include <vector>

#include "ado/field.h"
#include "vb/variant.h"

namespace ado {

struct RowsetData {
  std::vector<FieldInfo> fields;
  std::vector<std::vector<vb::Variant>> rows;
};

// Reads a rowset file with the streaming reader; raises a clear error
// (kProviderError, with the file and line) for a file it cannot read.
RowsetData LoadRowsetXml(const std::string& path);

// Writes fields and rows; the file appears complete or not at all.
// rows are pointers into the caller's rows, in the order to write.
void SaveRowsetXml(const std::string& path, const std::vector<FieldInfo>& fields,
                   const std::vector<const std::vector<vb::Variant>*>& rows);

}  // namespace ado
