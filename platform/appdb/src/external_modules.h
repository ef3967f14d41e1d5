#pragma once
#include "external_table.h"

namespace appdb {

std::unique_ptr<ExternalTable> MakeOdbcTable(const std::vector<std::string>& args);
std::unique_ptr<ExternalTable> MakeTextTable(const std::vector<std::string>& args);
std::unique_ptr<ExternalTable> MakeFileTable(const std::vector<std::string>& args);

int RegisterExternalModules(sqlite3* db);

}  // namespace appdb
