#pragma once
// The openers of each file kind, chosen by OpenFileDatabase.

#include <memory>
#include <string>

#include "filekinds/file_database.h"

namespace filekinds::detail {

std::unique_ptr<FileDatabase> OpenAccessFile(const std::string& path);
std::unique_ptr<FileDatabase> OpenWorkbook(const std::string& path);
std::unique_ptr<FileDatabase> OpenHtmlFile(const std::string& path);
std::unique_ptr<FileDatabase> OpenDbaseFolder(const std::string& path);
std::unique_ptr<FileDatabase> OpenParadoxFolder(const std::string& path);

}  // namespace filekinds::detail
