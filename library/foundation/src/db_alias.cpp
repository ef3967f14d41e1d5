#include "fdk/foundation/db_alias.h"

#include <array>

#include "ado/connection.h"
#include "ado/types.h"
#include "drivermap/drivermap.h"
#include "fdk/foundation/db_vorx.h"
#include "fdk/foundation/dsn_class.h"
#include "fdk/foundation/errors.h"
#include "fdk/foundation/notifier.h"
#include "fdk/foundation/text_scan.h"
#include "vb/text.h"

namespace fdk {
namespace {

// A connection property as text; empty when missing or unreadable.
std::string PropertyText(ado::Connection& connection, const std::string& name) {
  try {
    return vb::CStr(connection.Properties().Item(vb::Variant(name)).value);
  } catch (...) {
    return {};
  }
}

// The text before the first file mask ("*.txt" after "/" or "\"); nothing
// when the mask is absent. The mask is matched in its letter case.
std::optional<std::string> BeforeMask(const std::string& text, const std::string& mask) {
  size_t slash = text.find("/" + mask);
  size_t backslash = text.find("\\" + mask);
  size_t at = std::min(slash, backslash);
  if (at == std::string::npos) return std::nullopt;
  return text.substr(0, at);
}

// The last path component, in either separator form.
std::string LastComponent(const std::string& path) {
  size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// On Linux a SQLite file stands where an Access file stands.
bool IsSqliteExtension(const std::string& extension) {
  return extension == "db" || extension == "sqlite" || extension == "sqlite3";
}

// A file of the Access kind: ".mdb" anywhere (as ever), or a SQLite file name.
bool NamesAccessFile(const std::string& database) {
  if (vb::Lower(TrimSpaces(database)).find(".mdb") != std::string::npos) return true;
  std::string last = LastComponent(TrimSpaces(database));
  return !last.empty() && last.front() != '*' && IsSqliteExtension(DbAlias::DatabaseExtension(database));
}

// Why a file alias's file cannot be opened, before the driver is asked;
// empty when it is a SQLite or Jet file.
std::string FileDatabaseProblem(const std::string& path) {
  switch (drivermap::DetectFileKind(path)) {
    case drivermap::FileKind::Missing: return "File not found: " + path;
    case drivermap::FileKind::Other: return path + " is not a database file this program can open.";
    default: return {};
  }
}

}  // namespace

DbAlias::DbAlias() = default;

DbAlias::~DbAlias() {
  tableList_.reset();
  viewList_.reset();
  synonymList_.reset();
  if (dbaseConnection_) {
    try {
      if (dbaseConnection_->State() == ado::adStateOpen) dbaseConnection_->Close();
    } catch (...) {}
  }
}

std::string DbAlias::DatabaseExtension(const std::string& database) {
  // Only the file name counts: folders such as ~/.local hold dots too.
  std::string last = LastComponent(database);
  size_t dot = last.find('.');
  if (dot == std::string::npos) return {};
  return vb::Lower(TrimSpaces(last.substr(dot + 1)));
}

void DbAlias::SetDatabase(const std::string& database) {
  database_ = database;
  std::string extension = DatabaseExtension(database);
  const char* mask = nullptr;
  if (extension == "htm" || extension == "html") {
    dbType_ = "HTML";
  } else if (extension == "txt") {
    dbType_ = "Text";
    mask = "*.txt";
  } else if (extension == "txt;fixed") {
    dbType_ = "Text;FMT=Fixed";
    mask = "*.txt";
  } else if (extension == "xls") {
    dbType_ = "Excel 5.0";
  } else if (extension == "mdb") {
    dbType_ = "Access";
  } else if (IsSqliteExtension(extension) && LastComponent(database).front() != '*') {
    // A mask such as "*.db" names a Paradox folder, not a SQLite file.
    dbType_ = "Access";
  } else if (extension == "dbf") {
    dbType_ = "dBase 5.0";
    mask = "*.dbf";
  }
  if (mask) {
    std::optional<std::string> folder = BeforeMask(database, mask);
    if (!folder) RaiseRuntimeError(kRuntimeInvalidCall);
    database_ = *folder;
  }
}

void DbAlias::SetDSN(const std::string& dsn) {
  dsn_ = TrimSpaces(dsn);
  if (dsn_.empty()) return;
  std::string path;
  switch (ClassifyDsn(dsn_, path)) {
    case kDsnAccess: dbType_ = "JET"; break;
    case kDsnSqlServer: dbType_ = "SQL"; break;
    case kDsnOracle: dbType_ = "ORA"; break;
    case kDsnDb2: dbType_ = "DB2"; break;
    case kDsnOtherOdbc: dbType_ = "ODBC"; break;
    default: break;
  }
}

bool DbAlias::IsOdbcDbType(const std::string& dbType) {
  for (const char* kind : {"JET", "SQL", "ORA", "DB2", "ODBC"})
    if (dbType == kind) return true;
  return false;
}

std::string DbAlias::DBMSToDbType(const std::string& dbmsName) {
  if (dbmsName == "ACCESS") return "JET";
  if (dbmsName == "MICROSOFT SQL SERVER") return "SQL";
  if (dbmsName.find("ORACLE") != std::string::npos) return "ORA";
  if (dbmsName.find("DB2") != std::string::npos) return "DB2";
  return "ODBC";
}

std::string DbAlias::AdoConnectionText(const std::string& dsn, const std::string& database, const std::string& uid,
                                       const std::string& pwd) {
  if (!dsn.empty()) {
    std::string text = "Provider=MSDASQL.1;Data Source=" + dsn;
    if (!uid.empty()) text += ";UID=" + uid;
    if (!pwd.empty()) text += ";PWD=" + pwd;
    return text;
  }
  if (NamesAccessFile(database)) return "Driver={Microsoft Access Driver (*.mdb)};DBQ=" + database;
  return {};
}

std::string DbAlias::EngineConnectionText(const std::string& dsn, const std::string& database, const std::string& uid,
                                          const std::string& pwd) {
  if (!dsn.empty()) {
    std::string text = "DSN=" + dsn;
    if (!uid.empty()) text += ";UID=" + uid;
    if (!pwd.empty()) text += ";PWD=" + pwd;
    return text;
  }
  if (NamesAccessFile(database)) return database;
  return {};
}

bool DbAlias::SupportsDefaultDatabase() {
  try {
    if (connection_->State() != ado::adStateOpen) return false;
    connection_->DefaultDatabase();
    return true;
  } catch (...) {
    return false;
  }
}

void DbAlias::OpenConnection() {
  if (connection_ && connection_->State() == ado::adStateOpen) return;
  std::string step = "Cannot open database";
  try {
    if (!connection_) connection_ = ado::Connection::Create();
    std::string text = AdoConnectionText(dsn_, database_, uid_, pwd_);
    if (dsn_.empty() && !text.empty()) {
      if (std::string problem = FileDatabaseProblem(TrimSpaces(database_)); !problem.empty())
        RaiseLibError(liberr::kFreeText, problem);
    }
    // File kinds have no connection text: they are reached through Jet, and
    // the connection object stays closed.
    if (!text.empty()) connection_->Open(text, "", "");
    step = "Cannot get Data Source Name";
    if (dataSourceName_.empty()) dataSourceName_ = PropertyText(*connection_, "Data Source Name");
    step = "Cannot get DBMS Name";
    if (dbmsName_.empty()) dbmsName_ = vb::Upper(TrimSpaces(PropertyText(*connection_, "DBMS Name")));
    step = "Cannot get Driver Name";
    if (driverName_.empty()) driverName_ = PropertyText(*connection_, "Driver Name");
    if (SupportsDefaultDatabase()) {
      step = "Cannot get DefaultDatabase";
      if (defaultDatabase_.empty()) defaultDatabase_ = connection_->DefaultDatabase();
    }
    if (vb::Upper(dbmsName_).find("ORACLE") != std::string::npos && driverName_.find("MSORCL") == std::string::npos) {
      std::string server = PropertyText(*connection_, "Server Name");
      connection_->Close();
      connection_->Open(
          "PROVIDER=MSDASQL;Driver=Microsoft ODBC for Oracle;Server=" + server + ";UID=" + uid_ + ";PWD=" + pwd_ + ";",
          "", "");
    }
    step = "Cannot do DBMSToDbType";
    if (dbType_.empty()) dbType_ = DBMSToDbType(dbmsName_);
  } catch (const std::exception& error) {
    connection_.reset();
    const auto* libraryError = dynamic_cast<const Error*>(&error);
    std::string description = libraryError ? libraryError->description() : error.what();
    CurrentNotifier().Notify(step + "\r\n" + description, "");
    throw;
  }
}

// A lost session is never reused and never hides its loss: the connection
// is opened once more, as when the alias was added, and a failure says both.
void DbAlias::ReopenLostConnection() {
  if (!connection_ || !connection_->Lost()) return;
  try {
    connection_->Close();
  } catch (...) {}
  try {
    OpenConnection();
  } catch (const std::exception& error) {
    RaiseLostAndNotReopened(error);
  }
}

bool DbAlias::SessionLost() const { return connection_ && connection_->Lost(); }

[[noreturn]] void DbAlias::RaiseLostAndNotReopened(const std::exception& error) const {
  const auto* libraryError = dynamic_cast<const Error*>(&error);
  RaiseLibError(liberr::kFreeText, "The connection of alias " + name_ + " was lost and cannot be opened again: " +
                                       (libraryError ? libraryError->description() : std::string(error.what())));
}

std::shared_ptr<ado::Connection> DbAlias::GetConnection() {
  ReopenLostConnection();
  if (!connection_) OpenConnection();
  return connection_;
}

void DbAlias::SetConnection(std::shared_ptr<ado::Connection> connection) { connection_ = std::move(connection); }

void DbAlias::CloseConnection() {
  if (!connection_) return;
  if (connection_->State() == ado::adStateOpen) connection_->Close();
  connection_.reset();
}

void DbAlias::OpenEngineConnection() {
  if (engine_) return;
  std::string text = EngineConnectionText(dsn_, database_, uid_, pwd_);
  try {
    engine_ = std::make_shared<DbVorx>();
    engine_->Connect(text);
    if (dataSourceName_.empty()) dataSourceName_ = engine_->GetProperty("DATA_SOURCE_NAME");
    if (dbmsName_.empty()) dbmsName_ = engine_->GetProperty("DBMS_NAME");
    if (driverName_.empty()) driverName_ = engine_->GetProperty("DRIVER_NAME");
    if (defaultDatabase_.empty()) defaultDatabase_ = engine_->GetProperty("DATABASE_NAME");
    if (dbType_.empty()) dbType_ = DBMSToDbType(dbmsName_);
  } catch (...) {
    engine_.reset();
    throw;
  }
}

void DbAlias::ReopenLostEngineConnection() {
  if (!engine_ || !engine_->Lost()) return;
  try {
    engine_->Disconnect();
  } catch (...) {}
  engine_.reset();
  try {
    OpenEngineConnection();
  } catch (const std::exception& error) {
    RaiseLostAndNotReopened(error);
  }
}

std::shared_ptr<DbVorx> DbAlias::EngineConnection() {
  ReopenLostEngineConnection();
  if (!engine_) OpenEngineConnection();
  return engine_;
}

void DbAlias::ReopenEndedSessions() {
  if (engine_ && !engine_->Answers()) ReopenLostEngineConnection();
  if (connection_ && connection_->State() == ado::adStateOpen) {
    try {
      connection_->OpenSchema(ado::adSchemaTables, {vb::Variant(), vb::Variant(), vb::Variant("fd_no_such_table_")});
    } catch (const std::exception&) {
      // A session that is gone is opened again below; any other answer is
      // the job's own to meet.
    }
    ReopenLostConnection();
  }
}

void DbAlias::SetEngineConnection(std::shared_ptr<DbVorx> engine) { engine_ = std::move(engine); }

void DbAlias::CloseEngineConnection() {
  if (!engine_) return;
  if (engine_->IsConnected()) engine_->Disconnect();
  engine_.reset();
}

int32_t DbAlias::ChannelType() {
  if (!dbType_.empty()) {
    std::string kind = vb::Upper(dbType_);
    if (kind == "ODBC" || kind == "ORA" || kind == "DB2" || kind == "SQL") return kChannelIsNonMsOdbc;
    if (kind == "JET" || kind == "ACCESS") return kChannelIsJet;
    return kChannelThroughJet;
  }
  if (dsn_.empty()) return database_.empty() ? kChannelNone : kChannelThroughJet;
  std::string path;
  switch (ClassifyDsn(dsn_, path)) {
    case kDsnAccess: return kChannelIsJet;
    case kDsnSqlServer:
    case kDsnOracle:
    case kDsnDb2:
    case kDsnOtherOdbc: return kChannelIsNonMsOdbc;
    case kDsnNotFound: return kChannelThroughJet;
    default: return kChannelNone;
  }
}

std::shared_ptr<ado::Connection> DbAlias::DbaseConnection() {
  if (dbaseConnection_) return dbaseConnection_;
  if (dbaseTried_) return nullptr;
  dbaseTried_ = true;
  if (vb::Lower(dbType_).find("dbase") != std::string::npos) {
    dbaseConnection_ = ado::Connection::Create();
    dbaseConnection_->Open("Driver={Microsoft dBase Driver (*.dbf)};DBQ=" + database_ + ";", "", "");
    if (dbmsName_.empty()) dbmsName_ = vb::Upper(TrimSpaces(PropertyText(*dbaseConnection_, "DBMS Name")));
  }
  return dbaseConnection_;
}

std::string DbAlias::DbmsName() {
  if (dbmsName_.empty()) DbaseConnection();
  return dbmsName_;
}

std::string DbAlias::GetDbProperty(const std::string& propName) {
  if (propName == "DATABASE_NAME" && IsEngineAlias()) {
    std::string value = EngineConnection()->GetProperty("DATABASE_NAME");
    if (value != defaultDatabase_) defaultDatabase_ = value;
    return value;
  }
  if (propName == "FDK_CHANNEL_TYPE") {
    switch (ChannelType()) {
      case kChannelIsJet: return "IS_JET";
      case kChannelThroughJet: return "THROUGH_JET";
      case kChannelIsNonMsOdbc: return "IS_NON_MS_ODBC";
      default: return {};
    }
  }
  std::shared_ptr<ado::Connection> connection =
      vb::Lower(dbType_).find("dbase") != std::string::npos ? DbaseConnection() : GetConnection();
  if (!connection) return {};
  return PropertyText(*connection, propName);
}

}  // namespace fdk
