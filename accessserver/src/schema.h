#pragma once
// The schema members: answers about a database file, read without the
// application (a Jet file through libmdb, a SQLite file through the
// application-database provider).

#include <string>

#include "nimbrel/access_server.h"

namespace nimbrel {

CollectionPtr FieldAttributes(const std::string& dbName, const std::string& tableName);
CollectionPtr StatementFieldAttributes(const std::string& dbName, const std::string& statement);
std::string PrimaryKeyText(const std::string& dbName, const std::string& tableName);
CollectionPtr IndexTexts(const std::string& dbName, const std::string& tableName);
CollectionPtr QueryNames(const std::string& dbName);
std::string QuerySql(const std::string& dbName, const std::string& queryName);

}  // namespace nimbrel
