#pragma once
// Alias references ("[alias].table") turned into external references that
// the Jet engine of the application database understands: ISAM references
// for file databases, ODBC links for data sources.

#include <string>
#include <string_view>

#include "fdk/facade/alias_facts.h"

namespace fdk {

// The reference template of an ISAM kind (case-blind), such as
// "[%s;DATABASE=%s;].[%s$]" for "Excel 5.0". An unknown kind raises the
// collection's error for a missing key.
std::string IsamReferenceTemplate(std::string_view dbType);

// True for the DbTypes reached over ODBC: "JET", "SQL", "ORA", "DB2", "ODBC".
bool IsOdbcKind(std::string_view dbType);

// "[ODBC;DSN=dsn;DATABASE=db;UID=uid;PWD=pwd]." (database and login parts
// only when set). The result holds the password: never log it unmasked.
std::string OdbcLinkReference(const AliasFacts& alias);

// Deletes every "[name]." from the statement; name becomes "[name].".
void RemoveAliasPrefix(std::string& statement, std::string& name);

// 2 for the application database ("VOK", "KLOM" and the empty text),
// otherwise the ChannelType of the alias (error 44 when unknown).
int ServerKindOfAlias(std::string_view name, const AliasDirectory& aliases);

// Replaces every "[alias]." (lower case) in the statement by the external
// reference of the alias; error 36 when the home alias is not reached
// through the application database's kind.
void ExternalReferenceOfAlias(std::string& statement, const AliasFacts& alias, std::string_view homeAlias,
                              const AliasDirectory& aliases);

// Rewrites the statement for running on the home alias (the empty text:
// the application database itself) and returns it.
std::string FormatQuery(std::string& statement, std::string homeAlias, const AliasDirectory& aliases);

}  // namespace fdk
