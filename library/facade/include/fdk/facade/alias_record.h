#pragma once
// Alias names and the one-line text form of an alias kept in workspace files:
// DBALIAS(name):DSN(dsn);DATABASE(database + mask);UID(uid);PWD(pwd)

#include <optional>
#include <string>
#include <string_view>

#include "fdk/facade/alias_facts.h"
#include "fdk/foundation/alias_names.h"

namespace fdk {

// The name rule: a path naming an existing file passes as it is; any other
// text is trimmed of blanks in place and may hold only letters, digits and
// ":" "\" "/" "_" "." "*" ";". The empty text passes.
bool IsValidObjectName(std::string& text);

// Connection texts are built by joining values with ";", "=" and "]", so a
// value holding one of them could add or change a connection setting. Raises
// library error 24 with `reported` for such a value. A database may end in
// one of the file masks the alias rules add ("/*.txt;fixed", "/*.dbf" ...).
void CheckConnectionValue(std::string_view value, std::string_view reported, bool isDatabase = false);

// Raises a message naming the password field (never its value) for a
// password the alias record or a connection text cannot carry: ")", ";",
// "{", "}", NUL and line breaks. Every other character is accepted.
void CheckPassword(std::string_view password);

// The file mask written after the database of an alias of this DbType:
// "/*.txt", "/*.txt;fixed", "/*.dbf" or the empty text.
std::string DatabaseMaskOf(std::string_view dbType);

// The record of one alias, exactly as the workspace file holds it.
std::string AliasRecordText(const AliasFacts& alias);

struct AliasRecordFields {
  std::string name;
  std::string dsn;
  std::string database;
  std::string uid;
  std::string pwd;
};
// The values of a line that begins with "DBALIAS"; nothing for other lines.
// A database mask written with "\" comes back written with "/".
std::optional<AliasRecordFields> ParseAliasRecordLine(std::string_view line);

}  // namespace fdk
