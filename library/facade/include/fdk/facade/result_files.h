#pragma once
// Writers of a query result into a file whose format follows from the file
// name (XML rowset with an optional stylesheet, HTML page, fixed-width or
// delimited text with its schema.ini section, spreadsheet), and the reader
// of the option text ("Supplement") that tunes them.

#include <string>
#include <string_view>

#include "ado/recordset.h"

namespace fdk {

// The value of key=value in an option text: the key found case-blind outside
// quotes (first occurrence only), "=" after optional white space, the value
// ending at the first "," or blank. The empty text when absent.
std::string GetSupplementOption(std::string_view supplement, std::string_view key);

// What follows the last "." of the file name (not of its folders), trimmed
// and lower-cased; the whole file name when it has no ".".
std::string ResultFileExtension(std::string_view fileName);

// Each writer leaves the recordset open; those that walk the rows leave it
// at EOF. True when written.
bool SaveAsXml(ado::Recordset* rst, const std::string& fileName);
bool WriteXslStylesheet(ado::Recordset& rst, const std::string& fileName);
// An empty title becomes the file's base name (up to its first ".").
bool WriteHtmlTable(ado::Recordset& rst, const std::string& fileName, std::string& title);
bool WriteFixedWidthFile(ado::Recordset& rst, const std::string& fileName);
// Empty delimiters become "," and CR LF. Values holding a delimiter, a quote
// or a line break are quoted so the text driver reads them back whole.
bool WriteDelimitedFile(ado::Recordset& rst, const std::string& fileName, std::string& fieldDelimiter,
                        std::string& recordDelimiter);
// A new .xlsx workbook with one sheet; a ".xls" name is written as that name
// + "x" and the notifier says so. An existing workbook is an error (a sheet
// cannot be added to it); other failures answer false.
bool SaveAsExcelSheet(ado::Recordset& rst, const std::string& fileName, std::string& sheetName);

// The whole dispatch by extension, with the options read from supplement.
bool SaveResultToFile(ado::Recordset* rst, const std::string& fileName, std::string_view supplement);

}  // namespace fdk
