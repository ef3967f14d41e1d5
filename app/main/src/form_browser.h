#pragma once
// The object browser's table statements, names quoted the alias's way.

#include <string>
#include <vector>

#include "fdk/ferry.h"

namespace ferrydesk {

// The registered alias; raises 91 for a name the library does not hold.
fdk::AliasPtr KnownAlias(fdk::IDbFerry& man, const std::string& aliasName);
// "[alias]." and the table's name quoted for the alias.
std::string QuotedTableReference(fdk::IDbAlias& alias, const std::string& table);
// The SELECT of the table's columns. With `longFields`, the long columns
// the channel cannot carry are left out and named there: on a Jet channel
// only long binaries, elsewhere every long column.
std::string BuildTableSelect(fdk::IDbFerry& man, const std::string& aliasName, const std::string& table,
                             const std::string& channel, std::vector<std::string>* longFields);

}  // namespace ferrydesk
