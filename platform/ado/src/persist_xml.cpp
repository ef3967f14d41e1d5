/*
 * Saves a RecordStore as an XML rowset file and loads such a file back. SaveRowsetXml writes a
 * schema describing the fields, then one row element per record with a value per attribute,
 * leaving out the attribute for a NULL. LoadRowsetXml streams through the file, gathers field
 * descriptions as PendingField entries, fixes the columns when the data section opens, and parses
 * each row against them. FormOf and TypeOf are two sides of one type mapping, as ValueText and
 * ParseValue are for values, so a change to one side needs its match in the other. Failures
 * detected here are thrown through Fail.
 */
#include "persist_xml.h"

#include <libxml/xmlreader.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string_view>
#include <unordered_map>

#include "ado/types.h"
#include "criteria.h"
#include "value_text.h"
#include "vb/error.h"
#include "vb/replacing_file.h"
#include "vb/utf8.h"

namespace ado {
namespace {

const char* kSource = "ADODB.Recordset";

// The number kProviderError also marks an error as already worded for the user: ParseValue lets
// such errors pass and rewords the others.
[[noreturn]] void Fail(const std::string& text) { throw fdk::Error(kProviderError, kSource, text); }

// ---- writing ---------------------------------------------------------------

bool IsNameStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
// A colon is not accepted, since in an attribute name it would be taken for a namespace prefix. A
// field called "a:b" therefore gets a generated name.
bool IsNameChar(unsigned char c) { return IsNameStart(c) || std::isdigit(c) || c == '-' || c == '.'; }

// Each byte from 0x80 up passes as a name character, so UTF-8 letters are accepted without being
// decoded.
bool IsXmlName(const std::string& s) {
  if (s.empty() || !IsNameStart(static_cast<unsigned char>(s[0]))) return false;
  return std::all_of(s.begin(), s.end(), [](char c) { return IsNameChar(static_cast<unsigned char>(c)); });
}

// Bytes that start no well-formed UTF-8 sequence become U+FFFD, as in the
// engine's rowset writer: a file saved can always be opened again.
void AppendEscaped(std::string& out, std::string_view value, const std::string& what) {
  // Each pass copies a plain run, then handles the one character that ended it. At the end of a
  // pass, at stands on the last byte consumed, and the loop's increment moves past it.
  for (size_t at = 0; at < value.size(); ++at) {
    // A run of bytes that stand as they are, in one append.
    size_t plain = at;
    while (plain < value.size()) {
      const unsigned char c = static_cast<unsigned char>(value[plain]);
      // Both quote marks end a run, because the values written here stand inside single-quoted
      // attributes.
      if (c < 0x20 || c >= 0x80 || c == '&' || c == '<' || c == '>' || c == '\'' || c == '"') break;
      ++plain;
    }
    if (plain > at) {
      out.append(value, at, plain - at);
      at = plain;
      // The value ended with the plain run; going on would read past its last byte.
      if (at == value.size()) break;
    }
    const unsigned char c = static_cast<unsigned char>(value[at]);
    if (c >= 0x80) {
      // Length 0 replaces one byte and resumes at the next, so two stray bytes give two U+FFFD. A
      // sequence of 3 bytes is copied whole, with at advanced by 2 here and by 1 in the loop.
      const size_t length = vb::Utf8SequenceLength(value, at);
      if (length == 0) {
        out += "\xEF\xBF\xBD";
      } else {
        out.append(value, at, length);
        at += length - 1;
      }
      continue;
    }
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\'': out += "&apos;"; break;
      case '"': out += "&quot;"; break;
      // Tab, line feed and carriage return are written as character references because an XML
      // parser turns the raw characters in an attribute into spaces, and the value would read back
      // changed.
      case '\t': out += "&#x9;"; break;
      case '\n': out += "&#xA;"; break;
      case '\r': out += "&#xD;"; break;
      default:
        // XML 1.0 has no way to hold the remaining control characters, not even as references, so
        // the whole save fails rather than altering the value.
        if (c < 0x20) Fail("A value of " + what + " holds a control character that XML cannot carry.");
        out += static_cast<char>(c);
    }
  }
}

// A type as the schema spells it. One dtType can serve several ADO types, and dbType tells them
// apart: "i8" alone is adBigInt, "i8" with "currency" is adCurrency.
struct TypeForm {
  const char* dtType;
  const char* dbType;  // nullptr when none
};

// TypeOf reads these pairs back, with the help of the fixed and long flags: adWChar, adVarWChar
// and adLongVarWChar share "string" with no dbType. adVariant shares it too and so comes back as
// one of the wide text types.
TypeForm FormOf(int32_t type) {
  switch (type) {
    case adSmallInt: return {"i2", nullptr};
    case adInteger: return {"int", nullptr};
    case adSingle: return {"r4", nullptr};
    case adDouble: return {"float", nullptr};
    case adCurrency: return {"i8", "currency"};
    case adDate: return {"dateTime", "variantdate"};
    case adBoolean: return {"boolean", nullptr};
    case adDecimal: return {"number", "decimal"};
    case adTinyInt: return {"i1", nullptr};
    case adUnsignedTinyInt: return {"ui1", nullptr};
    case adUnsignedSmallInt: return {"ui2", nullptr};
    case adUnsignedInt: return {"ui4", nullptr};
    case adBigInt: return {"i8", nullptr};
    case adUnsignedBigInt: return {"ui8", nullptr};
    case adGUID: return {"uuid", nullptr};
    case adBinary:
    case adVarBinary:
    case adLongVarBinary: return {"bin.hex", nullptr};
    case adChar:
    case adVarChar:
    case adLongVarChar: return {"string", "str"};
    case adBSTR: return {"string", "bstr"};
    case adNumeric: return {"number", "numeric"};
    case adDBDate: return {"date", nullptr};
    case adDBTime: return {"time", nullptr};
    case adDBTimeStamp: return {"dateTime", "timestamp"};
    default: return {"string", nullptr};  // adWChar, adVarWChar, adLongVarWChar, adVariant
  }
}

// The text of a value in the file, in room (reused from value to value).
std::string_view ValueText(int32_t type, const vb::Variant& v, std::string& room) {
  // Scratch space for this call alone. Formatted text must be copied into room before returning,
  // since a view into buf would dangle.
  char buf[64];
  auto number = [&](auto n) -> std::string_view {
    auto end = std::to_chars(buf, buf + sizeof buf, n).ptr;
    room.assign(buf, end);
    return room;
  };
  switch (v.type()) {
    // Bytes held in a field that is not binary are written as text, because ParseValue will not
    // look for hex there.
    case vb::VarType::ByteArray: room = IsBinaryType(type) ? HexOf(v.bytes()) : vb::CStr(v); return room;
    // This view points into the Variant itself, so v must outlive its use; the formatted results
    // last until room is next written.
    case vb::VarType::String: return v.str();
    case vb::VarType::Boolean: return *v.get_if<bool>() ? "True" : "False";
    case vb::VarType::Integer: return number(*v.get_if<int16_t>());
    case vb::VarType::Long: return number(*v.get_if<int32_t>());
    case vb::VarType::LongLong: return number(*v.get_if<int64_t>());
    case vb::VarType::Byte: return number(int{*v.get_if<uint8_t>()});
    // Shortest texts that read back the same number (vb::FormatDouble's).
    case vb::VarType::Single:
    case vb::VarType::Double: {
      const double d = v.type() == vb::VarType::Single ? double{*v.get_if<float>()} : *v.get_if<double>();
      // Negative zero also compares equal to 0 and is written as "0" instead of "-0".
      return d == 0 ? std::string_view("0") : number(d);
    }
    case vb::VarType::Date: {
      // The field's type, not the value, picks the parts written: adDBDate drops the time,
      // adDBTime drops the date, and the other types get both joined by a 'T'.
      vb::DateParts p = vb::SplitDate(*v.get_if<vb::Date>());
      int n;
      if (type == adDBDate) n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", p.year, p.month, p.day);
      else if (type == adDBTime) n = std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", p.hour, p.minute, p.second);
      else if (p.millisecond == 0)
        n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute,
                          p.second);
      else  // milliseconds kept, so a timestamp reads back whole
        n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", p.year, p.month, p.day, p.hour,
                          p.minute, p.second, p.millisecond);
      // snprintf returns a negative number on failure and the untruncated length when the buffer
      // is too small; the clamp keeps the count within what buf holds.
      room.assign(buf, static_cast<size_t>(std::clamp(n, 0, static_cast<int>(sizeof buf) - 1)));
      return room;
    }
    default: room = vb::CStr(v); return room;
  }
}

// ---- reading ---------------------------------------------------------------

struct PendingField {
  // A field as read so far. Its description is spread over the AttributeType element and the
  // datatype element inside it, so the ADO type can be worked out only when both have been seen;
  // Finish does that.
  FieldInfo info;
  std::string xmlName;
  int number = 0;
  std::string dtType, dbType;
  // These defaults are the meaning of an attribute that is absent. maybeNull starts true because
  // the writer mentions it only when it is false.
  bool isLong = false, fixed = false, maybeNull = true, nullable = false, write = false, writeUnknown = false,
       key = false;
  int64_t maxLength = 0;
};

// Any other text counts as false, without an error.
bool IsTrue(const std::string& v) { return SameName(v, "true") || v == "1" || v == "-1"; }

int32_t TypeOf(const PendingField& p) {
  const std::string& t = p.dtType;
  const std::string& db = p.dbType;
  // A text or binary field is long by its flag or by its declared length alone:
  // dt:maxLength='1073741823' without rs:long still gives a long type.
  bool isLong = p.isLong || (p.maxLength >= 1073741823 && (t == "string" || t == "bin.hex"));
  // A field with no dt:type at all is treated as text. The dbType then separates narrow from wide,
  // and the flags long, fixed and variable, with long winning over fixed.
  if (t == "string" || t.empty()) {
    if (db == "str") return isLong ? adLongVarChar : (p.fixed ? adChar : adVarChar);
    if (db == "bstr") return adBSTR;
    return isLong ? adLongVarWChar : (p.fixed ? adWChar : adVarWChar);
  }
  if (t == "bin.hex" || t == "bin.base64") return isLong ? adLongVarBinary : (p.fixed ? adBinary : adVarBinary);
  if (t == "number") return db == "currency" ? adCurrency : (db == "decimal" ? adDecimal : adNumeric);
  if (t == "int" || t == "i4") return adInteger;
  if (t == "i2") return adSmallInt;
  if (t == "i1") return adTinyInt;
  if (t == "ui1") return adUnsignedTinyInt;
  if (t == "ui2") return adUnsignedSmallInt;
  if (t == "ui4") return adUnsignedInt;
  if (t == "i8") return db == "currency" ? adCurrency : adBigInt;
  if (t == "ui8") return adUnsignedBigInt;
  if (t == "r4") return adSingle;
  if (t == "float" || t == "r8") return adDouble;
  if (t == "boolean") return adBoolean;
  if (t == "date") return adDBDate;
  if (t == "time" || t == "time.tz") return adDBTime;
  if (t == "dateTime" || t == "dateTime.tz") return db == "variantdate" ? adDate : adDBTimeStamp;
  if (t == "uuid") return adGUID;
  // An unknown type name does not stop the load; the field becomes wide text and its values are
  // kept as written.
  return adVarWChar;
}

FieldInfo Finish(PendingField& p) {
  FieldInfo f = p.info;
  f.type = TypeOf(p);
  f.definedSize = p.maxLength;
  // The flags come from the file, except that a type which is fixed or long by nature sets
  // adFldFixed or adFldLong even where the file does not say so.
  int32_t a = 0;
  if (p.maybeNull) a |= adFldMayBeNull;
  if (p.nullable) a |= adFldIsNullable;
  if (p.write) a |= adFldUpdatable;
  if (p.writeUnknown) a |= adFldUnknownUpdatable;
  if (p.key) a |= adFldKeyColumn;
  if (p.fixed || IsFixedType(f.type)) a |= adFldFixed;
  if (IsLongType(f.type)) a |= adFldLong;
  f.attributes = a;
  FieldInfo completed = f;
  completed.attributes = a;
  // The attributes are put back after this call, so whatever it fills in for them does not count.
  completed = CompleteFieldInfo(completed);
  completed.attributes = a;  // as the file says, not the defaults
  return completed;
}

vb::Variant ParseValue(const FieldInfo& f, const std::string& text) {
  // Fail never returns; the Variant return type just lets each case write "return bad();". The
  // quoted value is cut to 60 bytes to keep the message short.
  auto bad = [&]() -> vb::Variant {
    Fail("The value '" + text.substr(0, 60) + "' of field " + f.name + " does not fit its type " +
         DataTypeName(f.type) + ".");
  };
  // The engine's record files write a NULL as an empty text; only a text
  // field can hold an empty value.
  if (text.empty() && !IsTextType(f.type) && !IsBinaryType(f.type) && f.type != adGUID && f.type != adVariant)
    return vb::Variant::Null();
  try {
    switch (f.type) {
      case adBoolean:
        // Accepts the "True" that ValueText writes as well as the numeric forms 1 and -1. Text
        // that is neither true nor false is an error here, unlike in IsTrue.
        if (SameName(text, "true") || text == "1" || text == "-1") return true;
        if (SameName(text, "false") || text == "0") return false;
        return bad();
      case adBinary:
      case adVarBinary:
      case adLongVarBinary: {
        auto b = BytesOfHex(text);
        if (!b) return bad();
        return std::move(*b);
      }
      case adDate:
      case adDBDate:
      case adDBTime:
      case adDBTimeStamp: {
        auto d = vb::ParseDateText(text);
        if (!d) return bad();
        return *d;
      }
      case adDecimal:
      case adNumeric: {
        auto d = CanonicalDecimal(text);
        if (!d) return bad();
        return vb::Decimal{*d};
      }
      case adCurrency: {
        // From the decimal text, exactly: a double loses the large ones.
        auto d = CanonicalDecimal(text);
        if (!d) return bad();
        // CCur may throw its own error for an amount it cannot hold; the catch below turns that
        // into the message naming the field.
        return vb::CCur(vb::Decimal{*d});
      }
      case adChar:
      case adWChar:
      case adVarChar:
      case adLongVarChar:
      case adVarWChar:
      case adLongVarWChar:
      case adBSTR:
      case adGUID:
      case adVariant: return text;
      default:
        // Checked before the conversion, so that text which is no number is reported as a bad
        // value of this field.
        if (!vb::IsNumericText(text)) return bad();
        return CoerceToType(f.type, vb::Variant(text));
    }
  } catch (const fdk::Error& e) {
    // The errors thrown by bad() inside the try block arrive here too and pass unchanged. Errors
    // from the conversions carry other numbers and are replaced by the message that names the
    // field and type.
    if (e.number() == kProviderError) throw;
    return bad();
  }
}

// libxml2 returns a null pointer where there is no name or value, and a std::string must not be
// built from one.
std::string Str(const xmlChar* s) { return s ? reinterpret_cast<const char*>(s) : std::string(); }

struct ReaderCloser {
  void operator()(xmlTextReader* r) const { xmlFreeTextReader(r); }
};

// Keeps the first message and ignores later ones, which are often just consequences of it. A
// warning is kept as well if nothing came before it. The text ends up in the message LoadRowsetXml
// raises when reading fails.
void CollectError(void* arg, const char* msg, xmlParserSeverities severity, xmlTextReaderLocatorPtr locator) {
  auto* out = static_cast<std::string*>(arg);
  if (severity != XML_PARSER_SEVERITY_ERROR && severity != XML_PARSER_SEVERITY_VALIDITY_ERROR) {
    if (!out->empty()) return;
  }
  if (out->empty()) {
    *out = "line " + std::to_string(xmlTextReaderLocatorLineNumber(locator)) + ": " + (msg ? msg : "");
    while (!out->empty() && (out->back() == '\n' || out->back() == ' ')) out->pop_back();
  }
}

}  // namespace

std::shared_ptr<RecordStore> LoadRowsetXml(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) Fail("The rowset file " + path + " does not exist.");
  // XML_PARSE_HUGE lifts the parser's built-in size limits, so very long values can load;
  // XML_PARSE_NONET keeps it from fetching anything over the network.
  std::unique_ptr<xmlTextReader, ReaderCloser> reader(
      xmlReaderForFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_HUGE | XML_PARSE_NOENT * 0));
  if (!reader) Fail("Cannot open the rowset file " + path + ".");
  std::string error;
  xmlTextReaderSetErrorHandler(reader.get(), CollectError, &error);

  auto data = std::make_shared<RecordStore>();
  std::vector<PendingField> pending;
  std::vector<vb::Variant> row;
  bool inAttribute = false, inData = false, sawSchema = false;
  // Attribute names to columns, looked up without copying each name.
  struct NameHash {
    using is_transparent = void;
    // is_transparent here and std::equal_to<> in the map work together: both are needed before
    // find accepts a string_view without building a std::string.
    size_t operator()(std::string_view v) const { return std::hash<std::string_view>{}(v); }
  };
  std::unordered_map<std::string, size_t, NameHash, std::equal_to<>> byName;
  auto finishSchema = [&] {
    // Columns follow rs:number rather than file order; the stable sort keeps file order among
    // equal numbers. After it, the index in pending, in fields and in byName is the same, which
    // the row code relies on.
    std::stable_sort(pending.begin(), pending.end(),
                     [](const PendingField& a, const PendingField& b) { return a.number < b.number; });
    data->fields.clear();
    byName.clear();
    for (size_t i = 0; i < pending.size(); ++i) {
      data->fields.push_back(Finish(pending[i]));
      // emplace does not overwrite, so if two fields share an XML name the first column keeps it.
      byName.emplace(pending[i].xmlName, i);
    }
    data->Reset();
  };

  int rc;
  while ((rc = xmlTextReaderRead(reader.get())) == 1) {
    int type = xmlTextReaderNodeType(reader.get());
    if (type == XML_READER_TYPE_ELEMENT) {
      std::string local = Str(xmlTextReaderConstLocalName(reader.get()));
      // Must be asked while the reader is on the element: once it moves to an attribute, the
      // answer is about that attribute.
      bool empty = xmlTextReaderIsEmptyElement(reader.get());
      if (local == "Schema") {
        sawSchema = true;
      } else if (local == "AttributeType" && !inData) {
        PendingField p;
        // Position in the schema, counted from 1, stands in when the file gives no rs:number.
        p.number = static_cast<int>(pending.size()) + 1;
        while (xmlTextReaderMoveToNextAttribute(reader.get()) == 1) {
          // Attributes are compared by full name, so the prefixes must be literally "rs" and "dt";
          // elements are compared by local name, whatever their prefix.
          std::string n = Str(xmlTextReaderConstName(reader.get()));
          std::string v = Str(xmlTextReaderConstValue(reader.get()));
          if (n == "name") p.xmlName = v;
          else if (n == "rs:name") p.info.name = v;
          else if (n == "rs:number") p.number = std::atoi(v.c_str());
          else if (n == "rs:nullable") p.nullable = IsTrue(v);
          else if (n == "rs:maybenull") p.maybeNull = IsTrue(v);
          else if (n == "rs:write") p.write = IsTrue(v);
          else if (n == "rs:writeunknown") p.writeUnknown = IsTrue(v);
          else if (n == "rs:keycolumn") p.key = IsTrue(v);
          else if (n == "rs:basetable") p.info.baseTable = v;
          else if (n == "rs:basecolumn") p.info.baseColumn = v;
          else if (n == "dt:type") p.dtType = v;
          else if (n == "dt:maxLength") p.maxLength = std::atoll(v.c_str());
          else if (n == "rs:dbtype") p.dbType = v;
        }
        // The writer gives rs:name only when it differs from the XML name, so its absence means
        // that both are the same.
        if (p.info.name.empty()) p.info.name = p.xmlName;
        pending.push_back(std::move(p));
        // A self-closing element has no end event to reset the flag, and a later datatype element
        // would then be credited to this field.
        inAttribute = !empty;
      } else if (local == "datatype" && inAttribute && !pending.empty()) {
        // Values here overwrite those set on the enclosing AttributeType, as this element is read
        // after it.
        PendingField& p = pending.back();
        while (xmlTextReaderMoveToNextAttribute(reader.get()) == 1) {
          std::string n = Str(xmlTextReaderConstName(reader.get()));
          std::string v = Str(xmlTextReaderConstValue(reader.get()));
          if (n == "dt:type") p.dtType = v;
          else if (n == "dt:maxLength") p.maxLength = std::atoll(v.c_str());
          else if (n == "rs:dbtype") p.dbType = v;
          else if (n == "rs:scale") p.info.numericScale = static_cast<uint8_t>(std::atoi(v.c_str()));
          else if (n == "rs:precision") p.info.precision = static_cast<uint8_t>(std::atoi(v.c_str()));
          else if (n == "rs:fixedlength") p.fixed = IsTrue(v);
          else if (n == "rs:long" || n == "rs.long") p.isLong = IsTrue(v);
          else if (n == "rs:maybenull") p.maybeNull = IsTrue(v);
        }
      } else if (local == "data") {
        if (!sawSchema) Fail("The file " + path + " is not a rowset file: it has no schema.");
        inData = true;
        // The columns must exist before the first row is appended. From here on inData makes the
        // loop pass over further AttributeType elements.
        finishSchema();
      } else if (local == "row" && inData) {
        // Every column starts as NULL in each row, so an attribute missing from the row leaves
        // NULL and nothing carries over from the row before.
        row.assign(data->fields.size(), vb::Variant::Null());
        while (xmlTextReaderMoveToNextAttribute(reader.get()) == 1) {
          const xmlChar* attr = xmlTextReaderConstName(reader.get());
          auto it = byName.find(std::string_view(attr ? reinterpret_cast<const char*>(attr) : ""));
          // An attribute the schema does not declare is ignored.
          if (it == byName.end()) continue;
          row[it->second] = ParseValue(data->fields[it->second], Str(xmlTextReaderConstValue(reader.get())));
        }
        data->AppendRow(row);
      }
    } else if (type == XML_READER_TYPE_END_ELEMENT) {
      std::string local = Str(xmlTextReaderConstLocalName(reader.get()));
      if (local == "AttributeType") inAttribute = false;
      else if (local == "data") inData = false;
    }
  }
  // The reader returns 0 at a normal end and a negative number on failure, so a file cut short is
  // an error even if some rows were read.
  if (rc < 0) Fail("The rowset file " + path + " cannot be read: " + (error.empty() ? "not well-formed XML" : error));
  if (!sawSchema) Fail("The file " + path + " is not a rowset file: it has no schema.");
  // A schema without a data section is still a valid, empty rowset, and its columns are set up
  // here because no data element did it.
  if (data->fields.empty() && !pending.empty()) finishSchema();
  data->Trim();
  return data;
}

void SaveRowsetXml(const std::string& path, const RecordStore& store, const std::vector<uint32_t>& rows) {
  const std::vector<FieldInfo>& fields = store.fields;
  std::vector<std::string> xmlNames;
  std::map<std::string, int> used;
  // All field names are counted first, so the loop below can tell a repeated name and can avoid
  // generated names that a later field already bears.
  for (const auto& f : fields) used[f.name]++;
  for (size_t i = 0; i < fields.size(); ++i) {
    const std::string& n = fields[i].name;
    // A field keeps its name as the attribute name only if it is valid, unique and does not begin
    // with "xml", which XML reserves; "xmlns" would even declare a namespace.
    if (IsXmlName(n) && used[n] == 1 && n.compare(0, 3, "xml") != 0) {
      xmlNames.push_back(n);
      continue;
    }
    std::string candidate;
    // The search starts at the field's own index. For fields "id", "id", "c1" the first becomes
    // "c0"; the second finds "c1" taken and becomes "c2"; the third stays "c1".
    for (int k = static_cast<int>(i);; ++k) {
      candidate = "c" + std::to_string(k);
      if (!used.count(candidate)) break;
    }
    // Recorded so that a later field cannot be given the same generated name, which would put one
    // attribute twice in a row element.
    used[candidate]++;
    xmlNames.push_back(candidate);
  }

  std::string out;
  out.reserve(4096);
  out +=
      "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'\n"
      "\txmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'\n"
      "\txmlns:rs='urn:schemas-microsoft-com:rowset'\n"
      "\txmlns:z='#RowsetSchema'>\n"
      "<s:Schema id='RowsetSchema'>\n"
      "\t<s:ElementType name='row' content='eltOnly' rs:updatable='true'>\n";
  for (size_t i = 0; i < fields.size(); ++i) {
    const FieldInfo& f = fields[i];
    out += "\t\t<s:AttributeType name='" + xmlNames[i] + "'";
    if (xmlNames[i] != f.name) {
      out += " rs:name='";
      AppendEscaped(out, f.name, "a field name");
      out += "'";
    }
    out += " rs:number='" + std::to_string(i + 1) + "'";
    if (f.attributes & adFldIsNullable) out += " rs:nullable='true'";
    if (f.attributes & adFldUpdatable) out += " rs:write='true'";
    if (f.attributes & adFldUnknownUpdatable) out += " rs:writeunknown='true'";
    if (f.attributes & adFldKeyColumn) out += " rs:keycolumn='true'";
    if (!f.baseTable.empty()) {
      out += " rs:basetable='";
      AppendEscaped(out, f.baseTable, "a table name");
      out += "'";
    }
    if (!f.baseColumn.empty()) {
      out += " rs:basecolumn='";
      AppendEscaped(out, f.baseColumn, "a column name");
      out += "'";
    }
    out += ">\n\t\t\t<s:datatype dt:type='";
    TypeForm form = FormOf(f.type);
    out += form.dtType;
    out += "'";
    if (form.dbType) out += std::string(" rs:dbtype='") + form.dbType + "'";
    out += " dt:maxLength='" + std::to_string(f.definedSize) + "'";
    // For decimals and timestamps the scale is written even when it is 0; for other types only
    // when it is set.
    if (f.type == adNumeric || f.type == adDecimal || f.type == adDBTimeStamp || f.numericScale)
      out += " rs:scale='" + std::to_string(f.numericScale) + "'";
    if (f.precision) out += " rs:precision='" + std::to_string(f.precision) + "'";
    if (f.attributes & adFldFixed) out += " rs:fixedlength='true'";
    if (f.attributes & adFldLong) out += " rs:long='true'";
    // Written only in the negative, matching the reader, which assumes true when the attribute is
    // absent.
    if (!(f.attributes & adFldMayBeNull)) out += " rs:maybenull='false'";
    out += "/>\n\t\t</s:AttributeType>\n";
  }
  out +=
      "\t\t<s:extends type='rs:rowbase'/>\n"
      "\t</s:ElementType>\n"
      "</s:Schema>\n"
      "<rs:data>\n";

  // Written beside the target and renamed over it, with the umask's mode.
  vb::ReplacingFile file(path);
  // Opened after the schema text is built, so a field name that cannot be written fails before the
  // file is touched.
  if (!file.ok()) Fail(file.error() + ".");
  // Values straight from the columns: a Variant only for a changed row and
  // for the kinds that are no text and no number.
  std::string room;
  // Shared by all rows and columns. It is declared outside the loops because text may be a view
  // into it until AppendEscaped has copied the bytes.
  vb::Variant scratch;
  for (const uint32_t r : rows) {
    // A row with an edit is written with the edit's values, for all its columns, not just the
    // changed ones.
    const RowEdit* edit = store.EditOf(r);
    out += "\t<z:row";
    for (size_t i = 0; i < fields.size(); ++i) {
      const Column& column = store.columns[i];
      std::string_view text;
      if (!edit && column.rep() != Column::Rep::Any) {
        // A NULL is written by leaving the attribute out, which the loader reads back as NULL; an
        // empty string still gets its attribute, as name=''.
        if (column.IsNull(r)) continue;
        // Such text is already in file form before escaping, so it is viewed in place, with no
        // Variant and no copy.
        if (column.rep() == Column::Rep::Arena && column.kind() == vb::VarType::String) {
          text = column.Bytes(r);
        } else {
          column.GetInto(r, scratch);
          text = ValueText(fields[i].type, scratch, room);
        }
      } else {
        // v refers to the edit or to scratch, never to a temporary, so the view ValueText may
        // return into it is still valid at AppendEscaped.
        const vb::Variant& v = edit ? edit->values[i] : (scratch = column.Get(r));
        if (v.isNull() || v.isEmpty()) continue;
        text = ValueText(fields[i].type, v, room);
      }
      out += ' ';
      out += xmlNames[i];
      out += "='";
      AppendEscaped(out, text, fields[i].name);
      out += '\'';
    }
    out += "/>\n";
    // Written out whenever more than 65536 bytes have gathered, checked after each row, so memory
    // use does not grow with the number of rows.
    if (out.size() > 1 << 16) {
      file.Write(out);
      out.clear();
    }
  }
  out += "</rs:data>\n</xml>\n";
  file.Write(out);
  // The last step, reached only when every row could be written: a value that AppendEscaped
  // refuses throws before this point, and the target has not been replaced.
  if (!file.Commit()) Fail(file.error() + ".");
}

}  // namespace ado
