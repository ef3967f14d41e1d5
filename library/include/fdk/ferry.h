#pragma once
// The FDK library's one creatable class, reached through IDbFerry. The
// program creates one object with CreateDbFerry() at start and keeps it for
// the whole run; every database request goes through it.
//
// Member order is the interface's slot order and must not change. Texts are
// UTF-8. A String the interface takes by value is a std::string parameter; a
// String it takes by reference and may write back is std::string&; a
// statement the worker only reads is const std::string&. Recordsets and
// collections are shared objects (an empty pointer stands for Nothing).
// Failures are raised as fdk::Error (vb/error.h).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vb/collection.h"
#include "vb/variant.h"

namespace ado {
class Recordset;
}

namespace fdk {

class IDbAlias;

using RecordsetPtr = std::shared_ptr<ado::Recordset>;
using CollectionPtr = std::shared_ptr<vb::Collection>;
using AliasPtr = std::shared_ptr<IDbAlias>;

// An item of GetAllDbAliases() holds its alias; AliasFromItem gives it (an
// empty pointer for any other value).
class AliasItem : public vb::Object {
 public:
  AliasPtr alias;
};
AliasPtr AliasFromItem(const vb::Variant& item);

class IDbFerry {
 public:
  virtual ~IDbFerry() = default;

  // 0-5: the alias registry and workspace files.
  virtual void AddDbAlias(std::string aliasName, std::string databaseName, std::string odbcDSN = {},
                          std::string UserID = {}, std::string Password = {}) = 0;
  virtual void RemoveDbAlias(std::string aliasName) = 0;
  virtual void SaveDbAliases(std::string filename, bool& encryptYesNo, CollectionPtr attachment = nullptr) = 0;
  virtual void LoadDbAliases(std::string filename, CollectionPtr attachment = nullptr) = 0;
  virtual AliasPtr GetDbAlias(std::string aliasName) = 0;
  virtual CollectionPtr GetAllDbAliases() = 0;

  // 6-10: table creation and data services.
  // msg: the long columns left out of the copy, which carries every column
  // whole (it stays as given).
  virtual void CreateTableAs(std::string tableName, std::string& query, vb::Variant* msg = nullptr) = 0;
  virtual void TransferData(std::string source, std::string target, int32_t& TaskType, int32_t& rowsUpdated,
                            int32_t& rowsInserted, int32_t& rowsDeleted) = 0;
  virtual void RelocateData(std::string source, std::string target, int32_t& rowsUpdated, int32_t& rowsInserted,
                            int32_t& rowsDeleted) = 0;
  virtual CollectionPtr CompareData(std::string source, std::string target) = 0;
  virtual int16_t ClearData(std::string source, std::string target, int32_t& TaskType) = 0;

  // 11-19: statements and binary columns.
  virtual RecordsetPtr SQLRead(const std::string& query) = 0;
  virtual RecordsetPtr SQLReadTop(const std::string& query, int32_t RowMax) = 0;
  virtual int32_t SQLWrite(const std::string& query) = 0;
  virtual CollectionPtr SQLExecute(const std::string& query) = 0;
  virtual RecordsetPtr SQLReadBlob(const std::string& query) = 0;
  virtual int32_t SQLWriteBlob(const std::string& query) = 0;
  virtual CollectionPtr SQLExecuteBlob(const std::string& query) = 0;
  virtual bool BlobToFile(const std::string& query, const std::string& filename) = 0;
  virtual bool FileToBlob(const std::string& query, const std::string& filename) = 0;

  // 20-23: kept for old callers; they do nothing.
  virtual void PrepareQuery(const std::string& query) = 0;
  virtual void SetQueryParameter(const std::string& alName, int16_t colNo, int16_t parDirection,
                                 const vb::Variant& par) = 0;
  virtual CollectionPtr ExecuteQuery(const std::string& alName) = 0;
  virtual void CloseQuery(const std::string& alName) = 0;

  // 24-27: saving results and key checks.
  virtual bool SaveRecordsetToFile(RecordsetPtr& rst, std::string filename, const std::string& Supplement = {}) = 0;
  virtual bool SaveRecordsetToTable(RecordsetPtr& rst, std::string tableName, std::string& errMsg) = 0;
  virtual bool CheckUniqueness(std::string Tbldef, RecordsetPtr& badRows) = 0;
  virtual bool CheckKeyMapping(const std::string& fkTblDef, RecordsetPtr& badRows, const std::string& pkTblDef1,
                               const std::string& pkTblDef2 = {}, const std::string& pkTblDef3 = {},
                               const std::string& pkTblDef4 = {}, const std::string& pkTblDef5 = {}) = 0;

  // 28-31: transactions across aliases are not offered; they do nothing.
  virtual void BeginTran() = 0;
  virtual void CommitTran() = 0;
  virtual void RollbackTran() = 0;
  virtual void ExcludeFromTran(const std::string& alName) = 0;

  // 32-38: table metadata.
  virtual RecordsetPtr GetTableColumns(const std::string& tblname) = 0;
  virtual CollectionPtr GetTablePrimaryKey(const std::string& tblname) = 0;
  virtual bool HasTable(std::string tableName) = 0;
  virtual bool DropTable(std::string tableName) = 0;
  virtual bool DeleteTable(std::string tableName) = 0;
  virtual std::string VariantToString(const vb::Variant& varInput) = 0;
  virtual void SetDebug(bool yesNo) = 0;

  // 39-40: validation.
  virtual RecordsetPtr Validate(std::string TableOrQuery, std::string& keyFields, std::vector<std::string>& rules,
                                std::vector<std::string>& errMessages, std::string& logMessage) = 0;
  virtual RecordsetPtr Validate2(std::string& tableName, std::string& keyFields, std::vector<std::string>& rules,
                                 std::string& errLogBuffer) = 0;

  // 41-48: the engine's text files and the progress text box. File members
  // answer the engine's error text, the empty text on success.
  virtual std::string OpenFile(std::string fname, bool Truncate) = 0;
  virtual std::string WriteFile(std::string fname, std::string msg) = 0;
  virtual std::string CloseFile(std::string fname) = 0;
  virtual std::string SaveStringToFile(std::string fname, std::string msg, bool Truncate) = 0;
  // txtbox holds an object that derives from both vb::Object and
  // fdk::ProgressTextBox (fdk/foundation/text_scan.h); anything else
  // attaches nothing.
  virtual void AttachProgressTextbox(const vb::Variant& txtbox) = 0;
  virtual void DetachProgressTextBox() = 0;
  virtual void WriteProgressTextbox(std::string msg) = 0;
  virtual void WriteFile2(std::string msg) = 0;

  // 49: a report preview of a recordset.
  virtual void CreateCrystalReport(RecordsetPtr& rst, std::string reportFile) = 0;

  // 50-59: the engine's transfer log and record files.
  virtual bool OpenLogFile(std::string LogName) = 0;
  virtual bool CloseLogFile() = 0;
  virtual bool WriteLogFile(std::string sentence, bool useHeading = false) = 0;
  virtual bool LogFileReady() = 0;
  virtual bool SetLogHead(std::string logHead) = 0;
  virtual bool SetLogFields(std::string sfields) = 0;
  virtual bool OpenOkRecordFile(std::string fname, std::string flds) = 0;
  virtual bool CloseOkRecordFile() = 0;
  virtual bool OpenBadRecordFile(std::string fname, std::string flds) = 0;
  virtual bool CloseBadRecordFile() = 0;

  // 60-63.
  virtual bool CrystalAutoReportReady() = 0;
  virtual void TestNewRoutine() = 0;
  virtual void DebugPrint(std::string msg) = 0;
  virtual vb::Variant SQLReadOne(const std::string& qry) = 0;
};

// Creates a library object. The first object of the process finds the
// program folder, opens the application database and its engine
// connection; the last one to go closes them. Fails with the error that
// stopped it; no half-made object is handed out.
std::shared_ptr<IDbFerry> CreateDbFerry();

}  // namespace fdk
