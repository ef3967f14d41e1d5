/*
 * Supplies the default for database kinds without their own append(): it refuses with the
 * read-only error.
 */
#include "filekinds/file_database.h"

#include "common.h"

namespace filekinds {

std::unique_ptr<TableWriter> FileDatabase::append(const std::string& table) {
  detail::Fail(detail::kErrReadOnly,
               "Cannot add rows to the table '" + table + "': this kind of file database takes only new tables.");
}

}  // namespace filekinds
