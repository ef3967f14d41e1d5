#include "common.h"
#include "kinds.h"
namespace filekinds::detail {
std::unique_ptr<FileDatabase> OpenDbaseFolder(const std::string& path) { Fail(kErrNoIsam, "dBase not yet: " + path); }
}
