#pragma once
#include <memory>

#include "external_table.h"

namespace appdb {

class OdbcLinks;

// Tables of ODBC data sources, their connections kept by links between
// statements.
std::unique_ptr<ExternalTable> MakeOdbcTable(const std::vector<std::string>& args, std::shared_ptr<OdbcLinks> links);
std::unique_ptr<ExternalTable> MakeTextTable(const std::vector<std::string>& args);
std::unique_ptr<ExternalTable> MakeFileTable(const std::vector<std::string>& args);

int RegisterExternalModules(sqlite3* db);

}  // namespace appdb
