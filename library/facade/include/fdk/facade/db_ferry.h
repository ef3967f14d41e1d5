#pragma once
// DbFerry: the library object behind IDbFerry. Besides the interface it
// offers the library's other parts the workers they call directly, and it
// is the workspace file's AliasItemStore and the synchronization layer's
// SyncHost.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fdk/facade/alias_facts.h"
#include "fdk/ferry.h"
#include "fdk/foundation/workspace_file.h"
#include "fdk/sync/sync_host.h"
#include "vb/collection.h"

namespace ado {
class Connection;
class Recordset;
}  // namespace ado

namespace fdk {

class DbAlias;
class DbVorx;
class ProgressTextBox;
class RowProgress;

// Items of the registry collection and the aliases they hold.
vb::Variant ItemOfAlias(const std::shared_ptr<DbAlias>& alias);
std::shared_ptr<DbAlias> AliasOfItem(const vb::Variant& item);

class DbFerry final : public IDbFerry, public AliasItemStore, public AliasDirectory, public SyncHost {
 public:
  // Use CreateDbFerry(); the constructor runs the creation steps and throws
  // when one fails.
  DbFerry();
  ~DbFerry() override;
  DbFerry(const DbFerry&) = delete;
  DbFerry& operator=(const DbFerry&) = delete;

  // IDbFerry, in slot order.
  void AddDbAlias(std::string aliasName, std::string databaseName, std::string odbcDSN = {}, std::string UserID = {},
                  std::string Password = {}) override;
  void RemoveDbAlias(std::string aliasName) override;
  void SaveDbAliases(std::string filename, bool& encryptYesNo, CollectionPtr attachment = nullptr) override;
  void LoadDbAliases(std::string filename, CollectionPtr attachment = nullptr) override;
  AliasPtr GetDbAlias(std::string aliasName) override;
  CollectionPtr GetAllDbAliases() override;
  void CreateTableAs(std::string tableName, std::string& query, vb::Variant* msg = nullptr) override;
  void TransferData(std::string source, std::string target, int32_t& TaskType, int32_t& rowsUpdated,
                    int32_t& rowsInserted, int32_t& rowsDeleted) override;
  void RelocateData(std::string source, std::string target, int32_t& rowsUpdated, int32_t& rowsInserted,
                    int32_t& rowsDeleted) override;
  CollectionPtr CompareData(std::string source, std::string target) override;
  int16_t ClearData(std::string source, std::string target, int32_t& TaskType) override;
  RecordsetPtr SQLRead(const std::string& query) override;
  RecordsetPtr SQLReadTop(const std::string& query, int32_t RowMax) override;
  int32_t SQLWrite(const std::string& query) override;
  CollectionPtr SQLExecute(const std::string& query) override;
  RecordsetPtr SQLReadBlob(const std::string& query) override;
  int32_t SQLWriteBlob(const std::string& query) override;
  CollectionPtr SQLExecuteBlob(const std::string& query) override;
  bool BlobToFile(const std::string& query, const std::string& filename) override;
  bool FileToBlob(const std::string& query, const std::string& filename) override;
  void PrepareQuery(const std::string& query) override;
  void SetQueryParameter(const std::string& alName, int16_t colNo, int16_t parDirection,
                         const vb::Variant& par) override;
  CollectionPtr ExecuteQuery(const std::string& alName) override;
  void CloseQuery(const std::string& alName) override;
  bool SaveRecordsetToFile(RecordsetPtr& rst, std::string filename, const std::string& Supplement = {}) override;
  bool SaveRecordsetToTable(RecordsetPtr& rst, std::string tableName, std::string& errMsg) override;
  bool CheckUniqueness(std::string Tbldef, RecordsetPtr& badRows) override;
  bool CheckKeyMapping(const std::string& fkTblDef, RecordsetPtr& badRows, const std::string& pkTblDef1,
                       const std::string& pkTblDef2 = {}, const std::string& pkTblDef3 = {},
                       const std::string& pkTblDef4 = {}, const std::string& pkTblDef5 = {}) override;
  void BeginTran() override;
  void CommitTran() override;
  void RollbackTran() override;
  void ExcludeFromTran(const std::string& alName) override;
  RecordsetPtr GetTableColumns(const std::string& tblname) override;
  CollectionPtr GetTablePrimaryKey(const std::string& tblname) override;
  bool HasTable(std::string tableName) override;
  bool DropTable(std::string tableName) override;
  bool DeleteTable(std::string tableName) override;
  std::string VariantToString(const vb::Variant& varInput) override;
  void SetDebug(bool yesNo) override;
  RecordsetPtr Validate(std::string TableOrQuery, std::string& keyFields, std::vector<std::string>& rules,
                        std::vector<std::string>& errMessages, std::string& logMessage) override;
  RecordsetPtr Validate2(std::string& tableName, std::string& keyFields, std::vector<std::string>& rules,
                         std::string& errLogBuffer) override;
  std::string OpenFile(std::string fname, bool Truncate) override;
  std::string WriteFile(std::string fname, std::string msg) override;
  std::string CloseFile(std::string fname) override;
  std::string SaveStringToFile(std::string fname, std::string msg, bool Truncate) override;
  void AttachProgressTextbox(const vb::Variant& txtbox) override;
  void DetachProgressTextBox() override;
  void WriteProgressTextbox(std::string msg) override;
  void WriteFile2(std::string msg) override;
  void CreateCrystalReport(RecordsetPtr& rst, std::string reportFile) override;
  bool OpenLogFile(std::string LogName) override;
  bool CloseLogFile() override;
  bool WriteLogFile(std::string sentence, bool useHeading = false) override;
  bool LogFileReady() override;
  bool SetLogHead(std::string logHead) override;
  bool SetLogFields(std::string sfields) override;
  bool OpenOkRecordFile(std::string fname, std::string flds) override;
  bool CloseOkRecordFile() override;
  bool OpenBadRecordFile(std::string fname, std::string flds) override;
  bool CloseBadRecordFile() override;
  bool CrystalAutoReportReady() override;
  void TestNewRoutine() override;
  void DebugPrint(std::string msg) override;
  vb::Variant SQLReadOne(const std::string& qry) override;

  // The default interface's one member of its own.
  void RemoveLongField(std::string& qryR, std::string& qryW, vb::Variant& msg);

  // The workspace file's iterator and parser.
  bool NextAliasRecord(std::string& line) override;
  bool ParseAliasRecord(const std::string& line) override;

  // Registry lookups as the library uses them.
  std::shared_ptr<DbAlias> FindAlias(std::string_view aliasName) const override;
  std::shared_ptr<DbAlias> DefaultDbAlias() const override { return defaultAlias_; }
  // Before a data service or validation: the aliases its table texts name
  // ("[alias].table...") open again the sessions their servers ended.
  void ReopenEndedSessionsOf(std::initializer_list<std::string_view> tableTexts) const;
  AliasFacts Lookup(std::string_view name) const override;
  std::vector<AliasFacts> Registered() const override;
  AliasFacts DefaultAlias() const override;

  // Statement analysis and Jet rewriting over this object's aliases.
  void AnalyzeQuery(std::string& statement, std::string& mode, std::string& sourceStatement,
                    std::string& targetStatement, std::string& targetName, int32_t& route) const;
  std::string FormatQuery(std::string& statement, const std::string& homeAlias) const override;

  // A progress line: the engine's transfer log and the attached text box,
  // with passwords masked.
  void ReportLine(const std::string& text) override;
  // The engine's message for one of its result codes.
  static std::string VorxErrorText(int32_t code);
  // Keeps a progress text box (nothing detaches).
  void AttachProgressSink(std::shared_ptr<ProgressTextBox> box) { progressTextBox_ = std::move(box); }
  const std::string& CurrentFile() const { return currentFile_; }

  // "TEMP_" tables this object made in the application database; they are
  // dropped when the object ends.
  void RememberTempTable(const std::string& name) { tempTables_.push_back(name); }

  // The process's application database connection and engine object.
  static std::shared_ptr<ado::Connection> GetAppConnection();
  std::shared_ptr<ado::Connection> AppConnection() const override { return GetAppConnection(); }
  static std::shared_ptr<DbVorx> GetAppEngine();

  // The channels under SQLRead, SQLWrite and SQLExecute, for the library's
  // other workers. Statements reach them analysed (aliases resolved); the
  // Jet channels rewrite alias references themselves (FormatQuery). A
  // recordset handed out by the Read/Open members is the channel's own,
  // not a disconnected copy, unless the name says so.
  RecordsetPtr OpenLiveRecordset(const std::string& statement);
  // A read of the application database that cannot write (the read-only
  // read of platform/appdb), as a disconnected recordset: what validation
  // reads of stored rules and lookups goes through.
  RecordsetPtr ReadJetDisconnected(const std::string& statement) override;
  RecordsetPtr ReadViaAlias(const std::string& statement, const std::string& aliasName);
  // rowMax < 0 reads every row.
  RecordsetPtr ReadViaEngine(const std::string& statement, const std::string& aliasName, int32_t rowMax);
  RecordsetPtr ExecuteInJet(std::string statement);
  RecordsetPtr OpenJetRecordset(std::string statement);
  RecordsetPtr ExecuteJetForResults(std::string statement, int32_t& rowsAffected);
  // The write of one analysed statement by its route; rows affected.
  int32_t DispatchWrite(const std::string& statement, int32_t route, std::string sourceStatement,
                        std::string targetStatement, const std::string& targetName);
  int32_t WriteViaAlias(std::string statement, const std::string& aliasName, bool translate);
  int32_t ExecDirectViaEngine(const std::string& statement, const std::string& aliasName);
  int32_t WriteInJet(std::string statement);
  CollectionPtr ExecuteMultiResult(const std::string& statement, const std::string& aliasName);
  CollectionPtr ExecuteViaEngine(const std::string& statement, const std::string& aliasName);
  // Bulk transfer of the source statement's rows into the target alias
  // through the engine; reports the counts with ReportLine.
  int32_t FastTransfer(std::string targetStatement, std::string sourceStatement, const std::string& targetAlias);
  // The same, handing back the rows the engine wrote and those it rejected
  // (the result counts both).
  int32_t FastTransferCounted(std::string targetStatement, std::string sourceStatement, const std::string& targetAlias,
                              int32_t& written, int32_t& rejected) override;

  // What table creation from a query made: the new table's name as the
  // target writes it, and whether the engine's transfer moves its rows
  // whole (no long column, a source the engine reads itself).
  struct CreatedTable {
    std::string name;
    bool engineMovesRows = false;
  };
  // Table creation from a query's structure: the column count.
  int32_t CreateTableFromQuery(const std::string& query, const std::string& tableName, CreatedTable* created = nullptr);
  // The select's rows into the new table (as the target writes its name)
  // through a recordset (read forward a cache at a time where no write
  // needs what the read holds), in one transaction; the count of rows. Its
  // progress goes to the row-progress callbacks.
  int32_t CopyRowsByRecordset(const std::string& select, DbAlias& target, const std::string& table);
  // "Create Table <tableName> (<name> <type>[ NOT NULL ], ...)" for the
  // recordset's fields, types chosen from the target's provider types, names
  // quoted with the target's quote where they need it (QuoteNewName).
  // Without flags a field is NOT NULL when it is not nullable; with flags,
  // where its flag is 1.
  static std::string CreateTableFromFields(ado::Recordset& recordset, ado::Recordset& typeRecordset,
                                           const std::string& tableName, const std::vector<int16_t>* flags,
                                           const std::string& quote);

  // Appends every row of rows, from its current one, to the table (a name
  // as the connection writes it) in one batch; a value the table's column
  // would round, cut or refuse fails naming the column. The count of rows.
  // A server (severalRowsPerInsert) takes them in INSERTs of many rows.
  // A progress, when given, hears of every row.
  static int32_t AppendRows(ado::Recordset& rows, ado::Connection& connection, const std::string& table,
                            bool severalRowsPerInsert, RowProgress* progress = nullptr);

  // Work tables: "TEMP_" + stamp + "_" + n, remembered and dropped at the end.
  std::string NewTempTableName() override;
  // True when "select count(*) from " + tableName reads without an error.
  bool TableIsPresent(const std::string& tableName);

 private:
  static AliasFacts FactsOf(DbAlias& alias);

  CollectionPtr aliases_;
  std::shared_ptr<DbAlias> defaultAlias_;
  CollectionPtr attachment_;
  bool restartIteration_ = false;
  int32_t aliasRecordIndex_ = 0;
  std::vector<std::string> tempTables_;
  std::shared_ptr<ProgressTextBox> progressTextBox_;
  std::string currentFile_;
  std::shared_ptr<ado::Connection> appConnection_;
  std::string tempStamp_;
  int32_t tempCounter_ = 0;
};

}  // namespace fdk
