#pragma once
// The rows of a recordset from its current one on, read through its fields.

#include <vector>

#include "ado/recordset.h"
#include "vb/variant.h"

namespace appdb::test {

inline std::vector<std::vector<vb::Variant>> RowsOf(ado::Recordset& rs) {
  std::vector<std::vector<vb::Variant>> rows;
  const int32_t fields = rs.Fields().Count();
  for (; !rs.Eof(); rs.MoveNext()) {
    std::vector<vb::Variant> row;
    for (int32_t i = 0; i < fields; ++i) row.push_back(rs.Fields(vb::Variant(i)).Value());
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace appdb::test
