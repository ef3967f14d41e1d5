#include "fdk/facade/alias_record.h"

#include <array>

#include "fdk/foundation/errors.h"
#include "fdk/foundation/text_scan.h"
#include "vb/text.h"

namespace fdk {

namespace {

bool IsNameChar(char ch) {
  if (IsLetter(ch) || IsDigit(ch)) return true;
  switch (ch) {
    case ':':
    case '\\':
    case '/':
    case '_':
    case '.':
    case '*':
    case ';': return true;
    default: return false;
  }
}

constexpr std::array<std::string_view, 3> kMasks = {"*.txt;fixed", "*.txt", "*.dbf"};

}  // namespace

bool IsValidObjectName(std::string& text) {
  if (FileExists(text)) return true;
  text = TrimSpaces(text);
  for (char ch : text) {
    if (!IsNameChar(ch)) return false;
  }
  return true;
}

void CheckConnectionValue(std::string_view value, std::string_view reported, bool isDatabase) {
  std::string_view checked = value;
  if (isDatabase) {
    for (std::string_view mask : kMasks) {
      if (checked.size() > mask.size() && checked.ends_with(mask)) {
        char separator = checked[checked.size() - mask.size() - 1];
        if (separator == '/' || separator == '\\') {
          checked = checked.substr(0, checked.size() - mask.size() - 1);
          break;
        }
      }
    }
  }
  if (checked.find_first_of("];=") != std::string_view::npos) {
    RaiseLibError(liberr::kInvalidObjectName, reported);
  }
}

void CheckPassword(std::string_view password) {
  // The record keeps the password unescaped up to its ")" and one record is
  // one line; the connection texts end a value at ";" and quote with braces.
  if (password.find_first_of(")\r\n;{}") != std::string_view::npos || password.find('\0') != std::string_view::npos) {
    RaiseLibError(liberr::kFreeText,
                  "The password may not hold \")\", \";\", \"{\", \"}\" or a line break; "
                  "every other character is kept as typed.");
  }
}

std::string DatabaseMaskOf(std::string_view dbType) {
  if (dbType == "Text") return "/*.txt";
  if (dbType == "Text;FMT=Fixed") return "/*.txt;fixed";
  if (dbType == "dBase 5.0" || dbType == "dBaseIII" || dbType == "dBaseIV") return "/*.dbf";
  return {};
}

std::string AliasRecordText(const AliasFacts& alias) {
  std::string line = "DBALIAS(";
  line += alias.name;
  line += "):DSN(";
  line += alias.dsn;
  line += ");DATABASE(";
  line += alias.database;
  line += DatabaseMaskOf(alias.dbType);
  line += ");UID(";
  line += alias.uid;
  line += ");PWD(";
  line += alias.pwd;
  line += ")";
  return line;
}

std::optional<AliasRecordFields> ParseAliasRecordLine(std::string_view line) {
  if (line.substr(0, 7) != "DBALIAS") return std::nullopt;
  AliasRecordFields fields;
  fields.name = GetKeyedValue(line, "DBALIAS");
  fields.dsn = GetKeyedValue(line, "DSN");
  fields.database = GetKeyedValue(line, "DATABASE");
  fields.uid = GetKeyedValue(line, "UID");
  fields.pwd = GetKeyedValue(line, "PWD");
  for (std::string_view mask : kMasks) {
    std::string windowsForm = "\\" + std::string(mask);
    if (fields.database.ends_with(windowsForm)) {
      fields.database[fields.database.size() - windowsForm.size()] = '/';
      break;
    }
  }
  return fields;
}

}  // namespace fdk
