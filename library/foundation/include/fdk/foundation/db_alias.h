#pragma once
// One alias: a named database connection (name, data source, database text,
// user id, password). It derives the alias's kind (DbType) from what it is
// given, opens its own connections on first use (an ADO connection, an
// engine connection, and for dBase folders a second ADO connection), answers
// connection properties and tells the router how the alias is reached
// (ChannelType).

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "vb/collection.h"
#include "vb/variant.h"

namespace ado {
class Connection;
class Recordset;
}  // namespace ado

namespace fdk {

class DbVorx;

// How an alias is reached.
enum ChannelType : int32_t {
  kChannelNone = 0,
  kChannelIsJet = 2,        // its own ADO connection
  kChannelThroughJet = 3,   // through the application database's engine
  kChannelIsNonMsOdbc = 4,  // through the VORX engine
};

// The alias as the program sees it, members in their fixed order. The
// password cannot be read through it.
class IDbAlias {
 public:
  virtual ~IDbAlias() = default;
  virtual std::shared_ptr<ado::Connection> GetConnection() = 0;
  virtual void OpenConnection() = 0;
  virtual void CloseConnection() = 0;
  virtual bool IsOpened() = 0;
  virtual std::string name() = 0;
  virtual std::string database() = 0;
  virtual std::string DSN() = 0;
  virtual std::string uid() = 0;
  virtual std::string GetDbProperty(const std::string& propName) = 0;
  virtual std::shared_ptr<ado::Recordset> getDataTypes() = 0;
  virtual std::shared_ptr<vb::Collection> GetTables() = 0;
  virtual std::shared_ptr<vb::Collection> GetViews() = 0;
  virtual std::shared_ptr<vb::Collection> GetSynonyms() = 0;
  virtual void Refresh() = 0;
  virtual std::shared_ptr<ado::Recordset> GetColumns(const std::string& tableName,
                                                     const std::string& databaseName = {}) = 0;
  virtual std::shared_ptr<vb::Collection> GetPrimarykey(const std::string& tableName,
                                                        const std::string& databaseName = {}) = 0;
  virtual bool TableExist(const std::string& tableName) = 0;
  virtual std::shared_ptr<vb::Collection> GetTableIndexes(const std::string& tableName,
                                                          const std::string& databaseName = {}) = 0;
  virtual std::shared_ptr<vb::Collection> GetIndexColumns(const std::string& tableName, const std::string& idx,
                                                          const std::string& databaseName = {}) = 0;
  virtual std::shared_ptr<ado::Recordset> GetIndexRst(const std::string& tableName) = 0;
};

class DbAlias : public IDbAlias, public std::enable_shared_from_this<DbAlias> {
 public:
  DbAlias();
  ~DbAlias() override;
  DbAlias(const DbAlias&) = delete;
  DbAlias& operator=(const DbAlias&) = delete;

  // IDbAlias.
  std::shared_ptr<ado::Connection> GetConnection() override;
  void OpenConnection() override;
  void CloseConnection() override;
  bool IsOpened() override { return connection_ != nullptr; }
  std::string name() override { return name_; }
  std::string database() override { return database_; }
  std::string DSN() override { return dsn_; }
  std::string uid() override { return uid_; }
  std::string GetDbProperty(const std::string& propName) override;
  std::shared_ptr<ado::Recordset> getDataTypes() override;
  std::shared_ptr<vb::Collection> GetTables() override;
  std::shared_ptr<vb::Collection> GetViews() override;
  std::shared_ptr<vb::Collection> GetSynonyms() override;
  void Refresh() override;
  std::shared_ptr<ado::Recordset> GetColumns(const std::string& tableName,
                                             const std::string& databaseName = {}) override;
  std::shared_ptr<vb::Collection> GetPrimarykey(const std::string& tableName,
                                                const std::string& databaseName = {}) override;
  bool TableExist(const std::string& tableName) override;
  std::shared_ptr<vb::Collection> GetTableIndexes(const std::string& tableName,
                                                  const std::string& databaseName = {}) override;
  std::shared_ptr<vb::Collection> GetIndexColumns(const std::string& tableName, const std::string& idx,
                                                  const std::string& databaseName = {}) override;
  std::shared_ptr<ado::Recordset> GetIndexRst(const std::string& tableName) override;

  // Library-internal members.
  void SetName(const std::string& name) { name_ = name; }
  // Stores the text and derives a file kind from its extension; a text or
  // dBase database keeps the folder alone. A "txt" or "dbf" text without its
  // "*.txt"/"*.dbf" mask is the invalid-argument error (after storing).
  void SetDatabase(const std::string& database);
  // Stores the trimmed name and derives an ODBC kind from its class.
  void SetDSN(const std::string& dsn);
  void SetUid(const std::string& uid) { uid_ = uid; }
  const std::string& pwd() const { return pwd_; }
  void SetPwd(const std::string& pwd) { pwd_ = pwd; }
  const std::string& DbType() const { return dbType_; }
  std::string DbmsName();
  void SetConnection(std::shared_ptr<ado::Connection> connection);
  std::shared_ptr<DbVorx> EngineConnection();
  void SetEngineConnection(std::shared_ptr<DbVorx> engine);
  void CloseEngineConnection();
  int32_t ChannelType();
  bool IsEngineAlias() { return ChannelType() == kChannelIsNonMsOdbc; }
  // The second ADO connection of a dBase alias (one attempt per alias).
  std::shared_ptr<ado::Connection> DbaseConnection();
  void OpenEngineConnection();
  // Before a job: asks each open session of the alias with a round trip and
  // opens again, as when the alias was added, one the server has ended, so
  // that no statement of the job meets the loss. Raises when one cannot be
  // opened again.
  void ReopenEndedSessions();

  // The kind rules, as functions of their texts.
  static bool IsOdbcDbType(const std::string& dbType);
  static std::string DatabaseExtension(const std::string& database);
  static std::string DBMSToDbType(const std::string& dbmsName);
  // The ADO connection text and the engine connection text of these fields
  // (empty when nothing is to be opened).
  static std::string AdoConnectionText(const std::string& dsn, const std::string& database, const std::string& uid,
                                       const std::string& pwd);
  static std::string EngineConnectionText(const std::string& dsn, const std::string& database, const std::string& uid,
                                          const std::string& pwd);

  // Catalog restrictions, decided once per alias: the current catalog only
  // for a DBMS named "Microsoft SQL Server" (the engine's spelling); never a
  // schema.
  bool UsesCatalogRestriction();
  bool UsesSchemaRestriction();
  // The database text as the file-database lister takes it: a text folder
  // with "/*.txt", a dBase folder with "/*.dbf", other kinds as stored.
  std::string FileDbPath() const;

  const std::string& DefaultDatabase() const { return defaultDatabase_; }
  const std::string& DataSourceNameProperty() const { return dataSourceName_; }
  const std::string& DriverName() const { return driverName_; }
  // A SQLite database stands behind the alias (types come from our own list).
  bool IsSqliteTarget();

 private:
  // When the driver knows the ADO session is gone: closes it and opens it
  // again on the same object; a failure raises both facts.
  void ReopenLostConnection();
  void ReopenLostEngineConnection();
  [[noreturn]] void RaiseLostAndNotReopened(const std::exception& error) const;
  // True when the ADO session is known to be gone.
  bool SessionLost() const;
  // A catalog read changes nothing: when it failed on a session that turns
  // out lost, it is asked once more on the connection opened again.
  template <class Read>
  auto AskedAgainIfLost(Read read) {
    try {
      return read();
    } catch (const std::exception&) {
      if (!SessionLost()) throw;
    }
    return read();
  }
  std::shared_ptr<vb::Collection> ReadTables();
  bool TableExists(const std::string& tableName);

  bool SupportsDefaultDatabase();
  // The catalog restriction of table lookups (Empty when none is used).
  vb::Variant CatalogRestriction();
  // The connection the index members ask. The file kinds without an index
  // catalog give nullptr with hasCatalog false; a dBase alias without its
  // dBase connection gives nullptr with hasCatalog true.
  std::shared_ptr<ado::Connection> IndexConnection(bool& hasCatalog);
  // The table name as DB2 and Oracle keep it (upper case), else as given.
  std::string CatalogTableName(const std::string& tableName);
  std::string name_;
  std::string dsn_;
  std::string database_;
  std::string uid_;
  std::string pwd_;
  std::string dbType_;
  std::shared_ptr<ado::Connection> connection_;
  std::shared_ptr<DbVorx> engine_;
  std::string dbmsName_;
  std::string dataSourceName_;
  std::string driverName_;
  std::string defaultDatabase_;

 protected:
  // State of the catalog members.
  std::shared_ptr<ado::Recordset> providerTypes_;
  bool catalogChecked_ = false;
  bool usesCatalog_ = false;
  bool schemaChecked_ = false;
  bool usesSchema_ = false;
  std::shared_ptr<vb::Collection> tableList_;
  std::shared_ptr<vb::Collection> viewList_;
  std::shared_ptr<vb::Collection> synonymList_;

 private:
  std::shared_ptr<ado::Connection> dbaseConnection_;
  bool dbaseTried_ = false;
};

}  // namespace fdk
