#pragma once
// The structure grid's recordsets: a schema rowset turned into a small
// display recordset of text columns with readable names and values.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ado {
class Recordset;
}

namespace ferrydesk {

// One column of a display recordset: its field, the rowset's field and the
// conversion ("NO", "CTYPE", "PTYPE" or "BOOL").
struct ColumnMap {
  std::string displayField;
  std::string sourceField;
  std::string kind;
};

ColumnMap MakeColumnMap(const std::string& displayField, const std::string& sourceField, const std::string& kind);

// The ADO name of a data type code; "" for an unknown code.
std::string AdoTypeName(int32_t code);
// The name of an ADO parameter direction (1 input, 2 output, 3
// input/output, 4 return value); "" for any other code.
std::string ParamDirectionName(int32_t code);
// The ADO direction of a procedure-parameters rowset's PARAMETER_TYPE,
// which counts as OLE DB does (2 input/output, 3 output).
int32_t AdoDirectionOfParameterType(int32_t parameterType);

// Copies the rowset from its current row to its end into the display
// recordset through the mappings; a Null leaves the field empty.
void CopyInfoRecordset(ado::Recordset& display, ado::Recordset& source, const std::vector<ColumnMap>& maps);

// The display recordsets of a columns, a procedure-parameters and a
// provider-types rowset; the rowset is left at its end. Failures are raised
// again after the display recordset was closed.
std::shared_ptr<ado::Recordset> BuildColumnsView(ado::Recordset& rowset);
std::shared_ptr<ado::Recordset> BuildParamsView(ado::Recordset& rowset);
std::shared_ptr<ado::Recordset> BuildTypesView(ado::Recordset& rowset);

}  // namespace ferrydesk
