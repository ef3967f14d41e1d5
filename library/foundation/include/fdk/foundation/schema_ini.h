#pragma once
// The "schema.ini" section that describes a saved text file for the text
// driver, merged into the schema.ini of the file's folder.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ado/recordset.h"

namespace fdk {

// What the section needs of one column of the saved recordset.
struct SchemaIniColumn {
  std::string name;
  int32_t type = 0;  // ADO type number
  int64_t definedSize = 0;
  int precision = 0;
  int numericScale = 0;
};

// The text driver's type word of an ADO type.
std::string JetTextType(int32_t adoType, int precision, int numericScale);

std::string JetTextType(const ado::Field& field);

// A column name as a ColN line carries it: in quotes when it holds a blank,
// so the reader does not take its second word for the type. Raises for a
// name holding a quote or a line break (one would start lines of its own).
std::string SchemaIniColumnName(const std::string& name);

// The lines of the section for the data file (its name after the last "/",
// or "\" in stored texts).
std::vector<std::string> SchemaIniSection(std::span<const SchemaIniColumn> columns, std::string_view dataFileName,
                                          bool fixed, std::span<const int32_t> widths);

// The schema.ini beside the data file.
std::string SchemaIniPathFor(std::string_view dataFileName);

// Writes the data file's section into the schema.ini of its folder,
// replacing an earlier section of the same file and keeping the others.
// widths (one per column) are used only when fixed.
void WriteSchemaIni(std::span<const SchemaIniColumn> columns, const std::string& dataFileName, bool fixed,
                    std::span<const int32_t> widths = {});

// The same for the fields of a saved recordset.
void WriteSchemaIni(ado::Recordset& recordset, const std::string& dataFileName, bool fixed,
                    std::span<const int32_t> widths = {});

// Merges the section held in the file iniPath into schemaPath and deletes
// iniPath.
void MergeSchemaIni(const std::string& schemaPath, const std::string& iniPath);

// The same with the section's lines in hand.
void MergeSchemaSection(const std::string& schemaPath, const std::vector<std::string>& section);

}  // namespace fdk
