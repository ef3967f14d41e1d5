#include "filekinds/file_database.h"

#include "vb/error.h"

namespace filekinds {

std::unique_ptr<FileDatabase> OpenFileDatabase(const std::string& isamKind, const std::string& path) {
  (void)path;
  throw fdk::Error(3170, "filekinds", "Could not find installable ISAM \"" + isamKind + "\": not available yet.");
}

}  // namespace filekinds
