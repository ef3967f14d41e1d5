#include "common.h"
#include "kinds.h"
namespace filekinds::detail {
std::unique_ptr<FileDatabase> OpenHtmlFile(const std::string& path) { Fail(kErrNoIsam, "HTML not yet: " + path); }
}
