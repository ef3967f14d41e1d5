/*
 * Turns a result's column descriptions into the schema part of an XML rowset.
 * WriteRowsetSchemaFile drives the path: it names all columns in one call to RowsetNames, since
 * uniqueness shows only across the full list, then has AttributeTypeLines render them one by one
 * between the fixed head and tail texts. A column name that cannot serve as an attribute name
 * travels beside its replacement and is escaped by QuoteAttributeValue. Failures leave through
 * Raise, so the file handle is held by an owner that closes it on the way out.
 */
#include "rowset_file.h"

#include <cstdio>
#include <memory>
#include <set>

#include "errors.h"
#include "vb/utf8.h"

namespace vorx {

// Leaves the row element open: the column elements must follow before kRowsetSchemaEnd closes it.
const char* const kRowsetHead =
    "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'\n"
    "    xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'\n"
    "    xmlns:rs='urn:schemas-microsoft-com:rowset'\n"
    "    xmlns:z='#RowsetSchema'>\n"
    "<s:Schema id='RowsetSchema'>\n"
    "  <s:ElementType name='row' content='eltOnly'>\n";
// The last line opens rs:data, which kRowsetEnd closes; written back to back, the two give a
// rowset without rows.
const char* const kRowsetSchemaEnd =
    "       <s:extends type='rs:rowbase' />\n"
    "  </s:ElementType>\n"
    "</s:Schema>\n"
    "<rs:data>\n";
const char* const kRowsetEnd =
    "</rs:data>\n"
    "</xml>\n";

namespace {

// Narrower than XML's own rule: a colon is refused because it would read as a namespace prefix.
// "_x.1" passes; "2nd" and "order no" do not.
bool IsXmlName(const std::string& name) {
  if (name.empty()) return false;
  // The ctype functions are undefined for negative values, which a plain char can hold for bytes
  // from 0x80 up.
  auto first = static_cast<unsigned char>(name[0]);
  if (!(std::isalpha(first) || first == '_')) return false;
  for (unsigned char c : name) {
    if (!(std::isalnum(c) || c == '_' || c == '-' || c == '.')) return false;
  }
  return true;
}

// Patterns may use %ld only, since both arguments are passed as long; one with a single conversion
// ignores b. Text beyond 255 characters is cut.
std::string Format(const char* pattern, long a, long b = 0) {
  char text[256];
  std::snprintf(text, sizeof(text), pattern, a, b);
  return text;
}

// XML 1.0 allows no other control characters; invalid UTF-8 cannot be read
// either. Both become U+FFFD.
void AppendXmlChars(std::string& out, const std::string& value, char quote) {
  const auto* p = reinterpret_cast<const unsigned char*>(value.data());
  const auto* end = p + value.size();
  while (p < end) {
    unsigned char c = *p;
    if (c < 0x80) {
      switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        // Written raw, tab, line feed and carriage return would come back as blanks, because XML
        // parsers normalize white space in attribute values; character references survive.
        case '\t': out += "&#9;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        // Only the quote that delimits the value could end it early, so the other kind stays as it
        // is.
        case '"':
          if (quote == '"') out += "&quot;";
          else out += '"';
          break;
        case '\'':
          if (quote == '\'') out += "&apos;";
          else out += '\'';
          break;
        default:
          if (c < 0x20) out += "\xEF\xBF\xBD";
          else out += static_cast<char>(c);
      }
      ++p;
      continue;
    }
    // Zero means no valid sequence starts here. Then a single byte is replaced and skipped, so
    // reading resumes at the very next byte and valid text after a bad byte is kept.
    const size_t length =
        vb::Utf8SequenceLength(value, static_cast<size_t>(p - reinterpret_cast<const unsigned char*>(value.data())));
    if (length > 0) {
      out.append(reinterpret_cast<const char*>(p), length);
      p += length;
    } else {
      out += "\xEF\xBF\xBD";
      ++p;
    }
  }
}

}  // namespace

// Works in two passes, the result parallel to the input. {"id", "id", "", "order no"} gives id, c1
// (real "id"), fld03 and c3 (real "order no").
std::vector<RowsetName> RowsetNames(const std::vector<std::string>& columnNames) {
  std::vector<RowsetName> names(columnNames.size());
  std::set<std::string> taken;
  // Columns with good names keep them; the others are named afterwards so
  // that a made-up name never takes a real column's name.
  for (size_t i = 0; i < columnNames.size(); ++i) {
    const std::string& name = columnNames[i];
    // The name is inserted only after it passes as an XML name, so a refused name reserves
    // nothing. Of equal names the first keeps its own; names differing in letter case count as
    // different.
    if (IsXmlName(name) && taken.insert(name).second) names[i].attribute = name;
  }
  for (size_t i = 0; i < columnNames.size(); ++i) {
    if (!names[i].attribute.empty()) continue;
    const std::string& name = columnNames[i];
    // The fld form counts from 1 with at least two digits, the c form from 0. If a real column
    // already holds "c1", the made-up name becomes "c1_".
    std::string attribute = name.empty() ? Format("fld%2.2ld", static_cast<long>(i + 1)) : "c" + std::to_string(i);
    while (!taken.insert(attribute).second) attribute += "_";
    names[i].attribute = attribute;
    if (!name.empty()) names[i].real = name;
  }
  return names;
}

// The attribute goes in without escaping, which relies on RowsetNames giving nothing but letters,
// digits, "_", "-" and ".". The real name can hold any text and brings its own quotes.
std::string AttributeTypeLines(int number, const RowsetName& name, const ColumnDescription& column) {
  std::string lines = "  <s:AttributeType name='" + name.attribute + "'";
  if (name.real) lines += " rs:name=" + QuoteAttributeValue(*name.real);
  lines += " rs:number='" + std::to_string(number) + "' rs:nullable='true' rs:write='true'>\n";
  const long size = static_cast<long>(column.columnSize);
  // Types of varying length or precision take it from the description; the others print constants.
  switch (column.sqlType) {
    case 1:
    case 12:
    case -8:
    case -9: lines += Format("     <s:datatype dt:type='string' dt:maxLength='%ld' />\n", size); break;
    case 2:
    case 3:
      // Scale comes first in the pattern, so decimalDigits precedes size: 10 digits with 2
      // decimals give rs:scale='2' rs:precision='10'.
      lines += Format(
          "     <s:datatype dt:type='number' dt:maxLength='19' rs:scale='%ld' rs:precision='%ld' "
          "rs:fixedlength='true'/>\n",
          column.decimalDigits, size);
      break;
    case 4:
      lines += "     <s:datatype dt:type='int' dt:maxLength='4' rs:precision='10' rs:fixedlength='true' />\n";
      break;
    case 5:
      lines += "     <s:datatype dt:type='i2' dt:maxLength='2' rs:precision='5' rs:fixedlength='true' />\n";
      break;
    case 6:
    case 8:
      lines += "     <s:datatype dt:type='float' dt:maxLength='8' rs:precision='15' rs:fixedlength='true' />\n";
      break;
    case 7:
      lines += "     <s:datatype dt:type='r4' dt:maxLength='4' rs:precision='7' rs:fixedlength='true' />\n";
      break;
    case 9: lines += "     <s:datatype dt:type='date' dt:maxLength='6' rs:fixedlength='true'/>\n"; break;
    case 10: lines += "     <s:datatype dt:type='time' dt:maxLength='6' rs:fixedlength='true'/>\n"; break;
    case 11:
      lines +=
          "     <s:datatype dt:type='dateTime' dt:maxLength='16' rs:scale='0' rs:precision='19' "
          "rs:fixedlength='true' />\n";
      break;
    case -4:
    case -98:
    case -99: lines += "     <s:datatype dt:type='bin.hex' dt:maxLength='2147483647' rs.long='true'/>\n"; break;
    case -11: lines += "     <s:datatype dt:type='bin.hex' dt:maxLength='2147483647' rs:long='true'/>\n"; break;
    case -1:
    case -10: lines += "     <s:datatype dt:type='string' dt:maxLength='1073741823' rs:long='true'/>\n"; break;
    case -7:
      lines += "     <s:datatype dt:type='boolean' dt:maxLength='2' rs:fixedlength='true' rs:maybenull='false'/>\n";
      break;
    case -6:
      lines += "     <s:datatype dt:type='ui1' dt:maxLength='1' rs:precision='3' rs:fixedlength='true'/>\n";
      break;
    case -5:
      lines += "     <s:datatype dt:type='i8' dt:maxLength='8' rs:precision='19' rs:fixedlength='true'/>\n";
      break;
    case -3: lines += Format("     <s:datatype dt:type='bin.hex' dt:maxLength='%ld' />\n", size); break;
    case -2:
      lines += Format("     <s:datatype dt:type='bin.hex' dt:maxLength='%ld' rs:fixedlength='true'/>\n", size);
      break;
    default: Raise(VORX_UNKNOWN_DATA_TYPE, std::to_string(column.sqlType) + " in CreateXMLFile");
  }
  lines += "  </s:AttributeType>\n";
  return lines;
}

// Apostrophes delimit unless the value contains one; then double quotes do, and double quotes
// inside are escaped. it's becomes "it's". The quotes are part of the result, so callers add none.
std::string QuoteAttributeValue(const std::string& value) {
  char quote = value.find('\'') == std::string::npos ? '\'' : '"';
  std::string out(1, quote);
  out.reserve(value.size() + 2);
  AppendXmlChars(out, value, quote);
  out += quote;
  return out;
}

void WriteRowsetSchemaFile(const std::string& path, const std::vector<ColumnDescription>& columns) {
  // Mode "w" empties an existing file before any column type has been checked. The deleter closes
  // the file when Raise leaves early.
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "w"), &std::fclose);
  if (!file) Raise(VORX_CANNOT_CREATE_FILE, path);
  std::vector<std::string> names;
  names.reserve(columns.size());
  for (const auto& column : columns) names.push_back(column.name);
  auto rowsetNames = RowsetNames(names);
  auto put = [&](const std::string& text) {
    if (std::fwrite(text.data(), 1, text.size(), file.get()) != text.size()) Raise(VORX_CANNOT_WRITE_TO_FILE, path);
  };
  put(kRowsetHead);
  for (size_t i = 0; i < columns.size(); ++i)
    put(AttributeTypeLines(static_cast<int>(i + 1), rowsetNames[i], columns[i]));
  put(kRowsetSchemaEnd);
  put(kRowsetEnd);
  // Ownership is given up first so that the deleter cannot close the file a second time. The
  // result of fclose matters because buffered text may reach the disk only here, after every
  // fwrite has succeeded.
  FILE* raw = file.release();
  if (std::fclose(raw) != 0) Raise(VORX_CANNOT_WRITE_TO_FILE, path);
}

}  // namespace vorx
