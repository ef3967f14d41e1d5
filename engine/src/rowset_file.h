#pragma once
// The XML rowset file: the schema of a result (and, in record files, its
// rows) in the XML persistence format of recordsets.

#include <optional>
#include <string>
#include <vector>

#include "odbc_query.h"

namespace vorx {

// Lines 1-6: namespaces, schema and row element.
extern const char* const kRowsetHead;
// Lines 8-11: end of the row element and schema, start of the data.
extern const char* const kRowsetSchemaEnd;
// Lines 13-14.
extern const char* const kRowsetEnd;

// Attribute names for columns: the column's own name when it is an XML name
// and unique, else "c" + (number - 1) made unique; the real name then goes
// into rs:name. An empty name becomes fld<nn>.
struct RowsetName {
  std::string attribute;            // name=
  std::optional<std::string> real;  // rs:name=, when it differs
};
std::vector<RowsetName> RowsetNames(const std::vector<std::string>& columnNames);

// The s:AttributeType element of one column (three lines); raises -12
// ("<type> in CreateXMLFile") for a type without a datatype line.
std::string AttributeTypeLines(int number, const RowsetName& name, const ColumnDescription& column);

// An attribute value between quotes, escaped so that it reads back whole.
std::string QuoteAttributeValue(const std::string& value);

// Writes a schema-only rowset file (the file of one result). Raises -17 when
// it cannot be created, -18 when writing fails, -12 for an unknown type
// (the file then holds what was written before it).
void WriteRowsetSchemaFile(const std::string& path, const std::vector<ColumnDescription>& columns);

}  // namespace vorx
