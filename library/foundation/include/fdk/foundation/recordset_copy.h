#pragma once
// Disconnected client-side copies of a recordset, read from its current
// position on: the library hands these to its callers, who keep them after
// the library's own cursor and connection are gone.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ado/connection.h"
#include "ado/recordset.h"
#include "vb/collection.h"

namespace fdk {

// fieldList: names separated by "," (the copy has those fields in that
// order), or empty for all fields.
std::shared_ptr<ado::Recordset> CopyRecordset(ado::Recordset& source, std::string_view fieldList = {});

// At most rowMax rows, and at least one when the source has one; the source
// is left on the last copied row.
std::shared_ptr<ado::Recordset> CopyRecordsetTop(ado::Recordset& source, int32_t rowMax,
                                                 std::string_view fieldList = {});

// An empty, open recordset with the same field layout.
std::shared_ptr<ado::Recordset> CloneRecordsetLayout(ado::Recordset& source, std::string_view fieldList = {});

// The first item of a collection of engine results as a recordset (none when
// it holds none); the caller's reference to the collection is released.
std::shared_ptr<ado::Recordset> FirstResultRecordset(std::shared_ptr<vb::Collection>& results);

// The text of a connection property; the empty text on any failure.
std::string GetConnectionProperty(ado::Connection& connection, std::string_view name);

}  // namespace fdk
