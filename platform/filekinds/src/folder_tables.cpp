/*
 * Maps a folder of data files to tables, and back from a table name to its file. FolderOf()
 * reduces the user's text to a folder, which the listing and the lookup then scan afresh on each
 * call. Both skip hidden files and cut names at the first dot, so a listed name can be looked up
 * again. PublishFile() is the last step for a new file.
 */
#include "folder_tables.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "common.h"
#include "vb/text.h"

namespace filekinds::detail {
namespace fs = std::filesystem;

namespace {
bool HasExtension(const std::string& name, const std::string& extension) {
  return name.size() > extension.size() && vb::EndsWithNoCase(name, extension);
}
// "orders.2024.dbf" is the table "orders".
std::string TableNameOf(const std::string& fileName) { return fileName.substr(0, fileName.find('.')); }
}  // namespace

std::string FolderOf(const std::string& path, const std::string& extension, const char* kindName) {
  std::string folder = path;
  const std::string mask = "*" + extension;
  if (HasExtension(folder, mask)) folder.resize(folder.size() - mask.size());
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder.empty()) folder = ".";
  std::error_code ec;
  if (fs::is_regular_file(folder, ec) && HasExtension(folder, extension))
    folder = fs::path(folder).parent_path().string();
  // A bare file name such as "orders.dbf" has an empty parent path, which means the current
  // folder.
  if (folder.empty()) folder = ".";
  if (!fs::is_directory(folder, ec))
    Fail(kErrCannotOpen, std::string("Cannot open the ") + kindName + " folder '" + path + "': it is not a folder.");
  return folder;
}

std::vector<std::string> TablesInFolder(const std::string& folder, const std::string& extension) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.' || !HasExtension(name, extension)) continue;
    if (!it->is_regular_file(ec)) continue;
    std::string table = TableNameOf(name);
    if (!table.empty()) names.push_back(table);
  }
  if (ec) Fail(kErrCannotOpen, "Cannot list the files of the folder '" + folder + "'.");
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<std::string> FileOfTable(const std::string& folder, const std::string& extension,
                                       const std::string& table) {
  std::vector<std::string> matches;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.' || !HasExtension(name, extension)) continue;
    if (vb::SameName(TableNameOf(name), table)) matches.push_back(it->path().string());
  }
  if (matches.empty()) return std::nullopt;
  // Directory order is arbitrary; sorting makes the choice among several matches the same each
  // time.
  std::sort(matches.begin(), matches.end());
  return matches.front();
}

bool PublishFile(const std::string& from, const std::string& to) {
  // link() fails when the target exists, where rename() would replace it. Both names must be on
  // one file system.
  if (link(from.c_str(), to.c_str()) != 0) return false;
  unlink(from.c_str());
  return true;
}

}  // namespace filekinds::detail
