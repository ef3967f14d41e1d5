// The library object: creation and end, the shared state of the process,
// the alias registry and the workspace's alias records.

#include "fdk/facade/db_ferry.h"

#include <mutex>
#include <type_traits>

#include "ado/connection.h"
#include "ado/recordset.h"
#include "appdb/ado_provider.h"
#include "fdk/facade/alias_record.h"
#include "fdk/facade/jet_references.h"
#include "fdk/facade/statement_analysis.h"
#include "fdk/foundation/app_database.h"
#include "fdk/foundation/db_alias.h"
#include "fdk/foundation/db_vorx.h"
#include "fdk/foundation/dsn_class.h"
#include "fdk/foundation/errors.h"
#include "fdk/foundation/program_folder.h"
#include "fdk/foundation/reporter.h"
#include "fdk/foundation/text_scan.h"
#include "vb/text.h"
#include "vorx.h"

namespace fdk {

namespace {

// Shared by every library object of the process; the first object opens
// what is shared, the last one to end closes it.
struct SharedState {
  int liveObjects = 0;
  std::shared_ptr<ado::Connection> appConnection;
  std::shared_ptr<DbVorx> appEngine;
  std::shared_ptr<IReporter> reporter;
};

SharedState& Shared() {
  static SharedState state;
  return state;
}

void ReleaseShared(SharedState& shared) {
  try {
    if (shared.appConnection && shared.appConnection->State() == ado::adStateOpen) shared.appConnection->Close();
  } catch (...) {}
  shared.appConnection.reset();
  try {
    if (shared.appEngine && shared.appEngine->IsConnected()) shared.appEngine->Disconnect();
  } catch (...) {}
  shared.appEngine.reset();
  shared.reporter.reset();
}

// Keeps the caller's attachment collection for one save or load.
class AttachmentScope {
 public:
  AttachmentScope(CollectionPtr& field, CollectionPtr attachment) : field_(field) { field_ = std::move(attachment); }
  ~AttachmentScope() { field_.reset(); }
  AttachmentScope(const AttachmentScope&) = delete;
  AttachmentScope& operator=(const AttachmentScope&) = delete;

 private:
  CollectionPtr& field_;
};

void CheckName(std::string& value, std::string_view reported, bool isDatabase = false) {
  if (!IsValidObjectName(value)) RaiseLibError(liberr::kInvalidObjectName, reported.empty() ? value : reported);
  CheckConnectionValue(value, reported.empty() ? std::string_view(value) : reported, isDatabase);
}

// Both of the alias's connections closed; a close that fails leaves nothing
// to do at this point.
void CloseQuietly(DbAlias& alias) {
  try {
    alias.CloseConnection();
  } catch (...) {}
  try {
    alias.CloseEngineConnection();
  } catch (...) {}
}

}  // namespace

// Items of the alias collection: the alias itself when it is a VB object,
// else the holder that makes it one.
vb::Variant ItemOfAlias(const std::shared_ptr<DbAlias>& alias) {
  if constexpr (std::is_base_of_v<vb::Object, DbAlias>) {
    return vb::Variant(std::dynamic_pointer_cast<vb::Object>(alias));
  } else {
    auto item = std::make_shared<AliasItem>();
    item->alias = alias;
    return vb::Variant(std::static_pointer_cast<vb::Object>(item));
  }
}

std::shared_ptr<DbAlias> AliasOfItem(const vb::Variant& item) {
  if constexpr (std::is_base_of_v<vb::Object, DbAlias>) {
    return item.isObject() ? item.objectAs<DbAlias>() : nullptr;
  } else {
    auto holder = item.isObject() ? item.objectAs<AliasItem>() : nullptr;
    return holder ? std::dynamic_pointer_cast<DbAlias>(holder->alias) : nullptr;
  }
}

AliasPtr AliasFromItem(const vb::Variant& item) { return AliasOfItem(item); }

std::shared_ptr<IDbFerry> CreateDbFerry() { return std::make_shared<DbFerry>(); }

DbFerry::DbFerry() {
  SetProgramFolder(FindProgramFolder());
  SetEngineRootDir(ProgramFolder());
  aliases_ = std::make_shared<vb::Collection>();
  SharedState& shared = Shared();
  ++shared.liveObjects;
  try {
    if (!shared.appConnection) {
      // Access-kind files (the application database first) open through the
      // application-database engine, which runs the Jet SQL the library writes.
      static std::once_flag providerInstalled;
      std::call_once(providerInstalled, [] { appdb::InstallAdoProvider(); });
      shared.appConnection = OpenAppDatabase();
    }
    appConnection_ = shared.appConnection;
    if (!shared.appEngine) {
      auto engine = std::make_shared<DbVorx>();
      engine->Connect(AppDbPath());
      shared.appEngine = std::move(engine);
    }
    if (!shared.reporter) shared.reporter = CreateDbReporter();
    auto alias = std::make_shared<DbAlias>();
    alias->SetName(std::string(kDefaultAliasName));
    alias->SetDatabase(ProgramFolder() + "FDK.mdb");
    alias->SetDSN("");
    alias->SetUid("");
    alias->SetPwd("");
    alias->SetEngineConnection(shared.appEngine);
    alias->SetConnection(shared.appConnection);
    defaultAlias_ = std::move(alias);
  } catch (...) {
    // No half-made object: what this one opened for the process goes again.
    appConnection_.reset();
    if (--shared.liveObjects == 0) ReleaseShared(shared);
    throw;
  }
}

DbFerry::~DbFerry() {
  SharedState& shared = Shared();
  --shared.liveObjects;
  if (aliases_) {
    for (const auto& entry : *aliases_) {
      auto alias = AliasOfItem(entry.value);
      if (!alias) continue;
      CloseQuietly(*alias);
    }
  }
  aliases_.reset();
  appConnection_.reset();
  if (shared.appConnection) {
    for (const std::string& name : tempTables_) {
      try {
        auto tables =
            shared.appConnection->OpenSchema(ado::adSchemaTables, {vb::Variant(), vb::Variant(), vb::Variant(name)});
        bool found = tables && !tables->Eof();
        if (tables) tables->Close();
        if (found) shared.appConnection->Execute("drop table " + name);
      } catch (...) {}
    }
  }
  if (shared.liveObjects == 0) {
    ReleaseShared(shared);
  } else if (defaultAlias_) {
    // Other objects still use the shared connection: the default alias lets
    // go of it without closing it.
    try {
      defaultAlias_->SetConnection(nullptr);
      defaultAlias_->SetEngineConnection(nullptr);
    } catch (...) {}
  }
}

void DbFerry::AddDbAlias(std::string aliasName, std::string databaseName, std::string odbcDSN, std::string UserID,
                         std::string Password) {
  CheckName(aliasName, {});
  if (!databaseName.empty()) {
    // A file path that names no file is said so, not called a bad name.
    std::string checked = databaseName;
    if (odbcDSN.empty() && databaseName.find('*') == std::string::npos && !IsValidObjectName(checked))
      RaiseLibError(liberr::kFreeText, "File not found: " + databaseName);
    CheckName(databaseName, {}, true);
  }
  if (!odbcDSN.empty()) {
    CheckName(odbcDSN, {});
    std::string path = databaseName;
    int dsnClass = ClassifyDsn(odbcDSN, path);
    if (dsnClass == kDsnAccess || dsnClass == kDsnJetFile) {
      odbcDSN.clear();
      databaseName = path;
      CheckConnectionValue(databaseName, databaseName, true);
    }
  }
  if (!UserID.empty()) CheckName(UserID, {});
  if (!Password.empty()) CheckPassword(Password);
  auto alias = std::make_shared<DbAlias>();
  alias->SetName(aliasName);
  alias->SetDatabase(databaseName);
  alias->SetDSN(odbcDSN);
  alias->SetUid(UserID);
  alias->SetPwd(Password);
  const std::string key = vb::Lower(aliasName);
  if (aliases_->Contains(key)) RaiseLibError(liberr::kAliasAlreadyDefined, aliasName);
  aliases_->Add(ItemOfAlias(alias), key);
}

void DbFerry::RemoveDbAlias(std::string aliasName) {
  int32_t index = 0;
  for (const auto& entry : *aliases_) {
    ++index;
    auto alias = AliasOfItem(entry.value);
    if (alias && vb::SameName(alias->name(), aliasName)) {
      aliases_->Remove(vb::Variant(index));
      // Nothing of it stays open to stand in the way of an alias of the
      // same name (nor holds one of the engine's connection slots).
      CloseQuietly(*alias);
      return;
    }
  }
  RaiseLibError(liberr::kRemoveNonExisting, aliasName, "Alias List");
}

std::shared_ptr<DbAlias> DbFerry::FindAlias(std::string_view aliasName) const {
  if (aliasName == kDefaultAliasName) return defaultAlias_;
  std::string key(aliasName);
  if (key.find("].") != std::string::npos) key = AliasOfName(key);
  if (!aliases_->Contains(key)) RaiseLibError(liberr::kAliasNotDefined, key);
  return AliasOfItem(aliases_->Item(vb::Variant(key)));
}

AliasPtr DbFerry::GetDbAlias(std::string aliasName) { return FindAlias(aliasName); }

CollectionPtr DbFerry::GetAllDbAliases() { return aliases_; }

void DbFerry::SaveDbAliases(std::string filename, bool& encryptYesNo, CollectionPtr attachment) {
  AttachmentScope scope(attachment_, std::move(attachment));
  restartIteration_ = true;
  // A workspace that could not be written must not pass for saved.
  if (!SaveAliasItems(filename, encryptYesNo, *this)) {
    RaiseLibError(liberr::kFreeText, "Cannot write the workspace file " + filename + ".");
  }
}

void DbFerry::LoadDbAliases(std::string filename, CollectionPtr attachment) {
  AttachmentScope scope(attachment_, std::move(attachment));
  LoadAliasItems(filename, *this);
}

bool DbFerry::NextAliasRecord(std::string& line) {
  if (restartIteration_) {
    aliasRecordIndex_ = 0;
    restartIteration_ = false;
  }
  ++aliasRecordIndex_;
  const int32_t count = aliases_->Count();
  if (aliasRecordIndex_ <= count) {
    auto alias = AliasOfItem(aliases_->Item(vb::Variant(aliasRecordIndex_)));
    line = AliasRecordText(FactsOf(*alias));
    return true;
  }
  if (attachment_ && aliasRecordIndex_ <= count + attachment_->Count()) {
    line = vb::CStr(attachment_->Item(vb::Variant(aliasRecordIndex_ - count)));
    return true;
  }
  return false;
}

bool DbFerry::ParseAliasRecord(const std::string& line) {
  try {
    if (auto fields = ParseAliasRecordLine(line)) {
      AddDbAlias(fields->name, fields->database, fields->dsn, fields->uid, fields->pwd);
    } else if (attachment_) {
      attachment_->Add(vb::Variant(line));
    }
  } catch (const Error&) {
    // A record that cannot be registered is skipped; reading goes on.
  }
  return false;
}

AliasFacts DbFerry::FactsOf(DbAlias& alias) {
  AliasFacts facts;
  facts.name = alias.name();
  facts.database = alias.database();
  facts.dsn = alias.DSN();
  facts.uid = alias.uid();
  facts.pwd = alias.pwd();
  facts.dbType = alias.DbType();
  facts.channelType = alias.ChannelType();
  return facts;
}

AliasFacts DbFerry::Lookup(std::string_view name) const { return FactsOf(*FindAlias(name)); }

std::vector<AliasFacts> DbFerry::Registered() const {
  std::vector<AliasFacts> all;
  all.reserve(static_cast<size_t>(aliases_->Count()));
  for (const auto& entry : *aliases_) {
    if (auto alias = AliasOfItem(entry.value)) all.push_back(FactsOf(*alias));
  }
  return all;
}

AliasFacts DbFerry::DefaultAlias() const { return FactsOf(*defaultAlias_); }

void DbFerry::AnalyzeQuery(std::string& statement, std::string& mode, std::string& sourceStatement,
                           std::string& targetStatement, std::string& targetName, int32_t& route) const {
  fdk::AnalyzeQuery(statement, mode, sourceStatement, targetStatement, targetName, route, *this);
}

std::string DbFerry::FormatQuery(std::string& statement, const std::string& homeAlias) const {
  return fdk::FormatQuery(statement, homeAlias, *this);
}

std::shared_ptr<ado::Connection> DbFerry::GetAppConnection() { return Shared().appConnection; }

std::shared_ptr<DbVorx> DbFerry::GetAppEngine() {
  SharedState& shared = Shared();
  if (!shared.appEngine) {
    auto engine = std::make_shared<DbVorx>();
    engine->Connect(AppDbPath());
    shared.appEngine = std::move(engine);
  }
  return shared.appEngine;
}

}  // namespace fdk
