#include "fdk/foundation/file_db_tables.h"

#include <fnmatch.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "ado/connection.h"
#include "ado/provider.h"
#include "ado/recordset.h"
#include "ado/types.h"
#include "drivermap/drivermap.h"
#include "fdk/foundation/notifier.h"
#include "fdk/foundation/text_scan.h"
#include "filekinds/file_database.h"
#include "vb/error.h"
#include "vb/text.h"

namespace fdk {

namespace {

constexpr std::string_view kAccessDriver = "Driver={Microsoft Access Driver (*.mdb)};DBQ=";
constexpr std::string_view kExcelDriver = "Driver={Microsoft Excel Driver (*.xls)};DBQ=";
constexpr std::string_view kTextDriver = "Driver={Microsoft Text Driver (*.txt; *.csv)};DBQ=";

void Tell(const std::string& message) { CurrentNotifier().Notify(message, ""); }

// Sheet names lose their "$", text tables their ".txt"; "schema" (the
// text driver's settings file), empty names and names already listed
// (compared without letter case) are left out.
void AddCleanTableName(vb::Collection& list, std::string name) {
  if (const size_t dollar = name.find('$'); dollar != std::string::npos) name.erase(dollar);
  if (const size_t txt = vb::Lower(name).find(".txt"); txt != std::string::npos) {
    name.erase(txt);
    if (vb::Lower(name) == "schema") return;
  }
  if (name.empty() || InGroup(name, list, false)) return;
  list.Add(vb::Variant(name));
}

enum class ListStep { Open, Schema, Rows };

// Tables and views (an Access file's stored queries) of a workbook or a
// Jet file.
std::shared_ptr<vb::Collection> ListThroughFileKinds(const ado::OpenRequest& request, const std::string& database) {
  std::unique_ptr<filekinds::FileDatabase> db;
  try {
    // A missing workbook would read as one yet to be written, without sheets.
    if (!std::filesystem::exists(request.path)) throw std::runtime_error("missing");
    db = filekinds::OpenFileDatabase(request.isam, request.path);
  } catch (...) {
    Tell("Cannot open database " + database);
    return nullptr;
  }
  std::vector<std::string> names;
  try {
    names = db->tables();
    for (const std::string& view : db->views()) names.push_back(view);
  } catch (...) {
    Tell("Cannot get table list from database " + database);
    return nullptr;
  }
  auto list = std::make_shared<vb::Collection>();
  for (std::string& name : names) AddCleanTableName(*list, std::move(name));
  return list;
}

// Workbooks and Jet files are read by the file kinds themselves (the
// application database serves them from there too); SQLite files standing
// for Access files and text folders go through the provider.
bool ReadByFileKinds(const ado::OpenRequest& request) {
  const std::string isam = vb::Lower(request.isam);
  if (isam.rfind("excel", 0) == 0) return true;
  if (isam.empty() || isam == "access") {
    return drivermap::DetectFileKind(request.path) != drivermap::FileKind::Sqlite ||
           !ado::HasProvider(ado::ProviderKind::AppDb);
  }
  return false;
}

// Every kind of table the driver reports, system tables and views included.
// An empty connection text leaves the connection unopened, so the schema
// read fails.
std::shared_ptr<vb::Collection> ListThroughConnection(const std::string& connectionText, const std::string& database) {
  if (!connectionText.empty()) {
    ado::ProviderKind kind = ado::ProviderKind::Odbc;
    ado::OpenRequest request;
    try {
      request = ado::Connection::Route(connectionText, "", "", kind);
    } catch (...) {
      Tell("Cannot open database " + database);
      return nullptr;
    }
    if (kind == ado::ProviderKind::AppDb && ReadByFileKinds(request)) return ListThroughFileKinds(request, database);
  }
  auto connection = ado::Connection::Create();
  std::shared_ptr<ado::Recordset> tables;
  ListStep step = ListStep::Open;
  try {
    if (!connectionText.empty()) connection->Open(connectionText);
    step = ListStep::Schema;
    tables = connection->OpenSchema(ado::adSchemaTables);
    step = ListStep::Rows;
    auto list = std::make_shared<vb::Collection>();
    if (!tables->Bof() || !tables->Eof()) tables->MoveFirst();
    for (; !tables->Eof(); tables->MoveNext()) {
      const vb::Variant& value = tables->Fields("TABLE_NAME").Value();
      if (value.isNull() || value.isEmpty()) continue;
      AddCleanTableName(*list, vb::CStr(value));
    }
    tables->Close();
    connection->Close();
    return list;
  } catch (...) {
    try {
      if (tables && tables->State() == ado::adStateOpen) tables->Close();
      if (connection->State() == ado::adStateOpen) connection->Close();
    } catch (...) {}
    if (step == ListStep::Open) Tell("Cannot open database " + database);
    if (step == ListStep::Schema) Tell("Cannot get table list from database " + database);
    return nullptr;
  }
}

std::shared_ptr<vb::Collection> ListHtmlTables(std::string path) {
  for (std::string_view mask : {"/*.htm", "\\*.htm"}) {
    if (const size_t cut = path.find(mask); cut != std::string::npos) path.erase(cut);
  }
  std::vector<std::string> names;
  try {
    names = filekinds::OpenFileDatabase("HTML Import", path)->tables();
  } catch (const Error& error) {
    Tell(error.description());
    return nullptr;
  } catch (...) {
    Tell("Cannot open database " + path);
    return nullptr;
  }
  auto list = std::make_shared<vb::Collection>();
  // A page without tables gives one empty name, as its empty list text did.
  if (names.empty()) names.emplace_back();
  for (const std::string& name : names) list->Add(vb::Variant(vb::Trim(name)));
  return list;
}

// SQLite files named like this stand where Access files stand.
bool IsSqliteAccessName(const std::string& lower) {
  const std::string extension = std::filesystem::path(lower).extension().string();
  return extension == ".db" || extension == ".sqlite" || extension == ".sqlite3";
}

}  // namespace

std::shared_ptr<vb::Collection> ListFileDbTables(const std::string& database) {
  const std::string lower = vb::Lower(database);
  if (lower.find(".mdb") != std::string::npos || IsSqliteAccessName(lower)) {
    return ListThroughConnection(std::string(kAccessDriver) + database + ";", database);
  }
  if (lower.find(".xls") != std::string::npos) {
    return ListThroughConnection(std::string(kExcelDriver) + database + ";", database);
  }
  if (lower.find("*.txt2") != std::string::npos) {
    const std::string folder = database.substr(0, database.find("*.txt"));
    return ListThroughConnection(std::string(kTextDriver) + folder + ";", database);
  }
  if (lower.find(".htm") != std::string::npos) return ListHtmlTables(database);
  if (database.find('*') != std::string::npos) return ListFilesByMask(database);
  return ListThroughConnection("", database);
}

std::shared_ptr<vb::Collection> ListFilesByMask(const std::string& mask) {
  namespace fs = std::filesystem;
  const size_t slash = mask.find_last_of("/\\");
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : mask.substr(0, slash);
  const std::string pattern = slash == std::string::npos ? mask : mask.substr(slash + 1);
  std::vector<std::string> files;
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) {
    Tell("cannot get table names for " + mask);
    return nullptr;
  }
  for (const fs::directory_iterator end; it != end; it.increment(error)) {
    if (error) break;
    std::error_code kindError;
    if (!it->is_regular_file(kindError)) continue;
    const std::string name = it->path().filename().string();
    if (fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0) files.push_back(name);
  }
  if (error) {
    Tell("cannot get table names for " + mask);
    return nullptr;
  }
  // Directory order means nothing here; a sorted list stays the same
  // between calls.
  std::sort(files.begin(), files.end());
  auto list = std::make_shared<vb::Collection>();
  for (std::string name : files) {
    if (const size_t dot = name.find('.'); dot != std::string::npos) name.erase(dot);
    if (name.empty() || vb::Lower(name) == "schema") continue;
    list->Add(vb::Variant(name));
  }
  return list;
}

}  // namespace fdk
