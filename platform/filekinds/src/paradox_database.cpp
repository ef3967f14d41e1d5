#include "common.h"
#include "kinds.h"
namespace filekinds::detail {
std::unique_ptr<FileDatabase> OpenParadoxFolder(const std::string& path) { Fail(kErrNoIsam, "Paradox not yet: " + path); }
}
