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

// Writes the store's fields and the given rows of it, straight from its
// columns; the file appears complete or not at all.
void SaveRowsetXml(const std::string& path, const RecordStore& store, const std::vector<uint32_t>& rows);

}  // namespace ado
