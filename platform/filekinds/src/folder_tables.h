#pragma once
// Tables of a folder of data files (dBase, Paradox): one file a table,
// named by the file name before its first ".".

#include <optional>
#include <string>
#include <vector>

namespace filekinds::detail {

// The folder of a database text: a folder, "folder/*.ext" or a file in it.
std::string FolderOf(const std::string& path, const std::string& extension, const char* kindName);

// Table names of the files with the extension (".dbf"), sorted.
std::vector<std::string> TablesInFolder(const std::string& folder, const std::string& extension);

// The file of a table, found without regard to case.
std::optional<std::string> FileOfTable(const std::string& folder, const std::string& extension,
                                       const std::string& table);

// Moves a finished file to its name unless that name is taken; false then.
bool PublishFile(const std::string& from, const std::string& to);

}  // namespace filekinds::detail
