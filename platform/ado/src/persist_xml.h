#pragma once
// The XML persistence format of recordsets, which the engine's rowset and
// record files also use.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ado/field.h"
#include "record_store.h"
#include "vb/variant.h"

namespace ado {

// Reads a rowset file with the streaming reader straight into a store;
// raises a clear error (kProviderError, with the file and line) for a file
// it cannot read.
std::shared_ptr<RecordStore> LoadRowsetXml(const std::string& path);

// Writes fields and rowCount rows; the file appears complete or not at all.
// row(i) gives the values of the i-th row to write (valid until the next call).
using RowAt = std::function<const std::vector<vb::Variant>&(size_t i)>;
void SaveRowsetXml(const std::string& path, const std::vector<FieldInfo>& fields, size_t rowCount, const RowAt& row);

}  // namespace ado
