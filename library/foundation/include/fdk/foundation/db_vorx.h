#pragma once
// One connection of the VORX engine as a library object: engine calls become
// methods that raise library error 43 with the engine's message, and the
// engine's row-by-row results become a collection of client-side recordsets
// (one per result set, opened from the engine's schema file and filled from
// its field texts) and affected-row counts.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vb/collection.h"
#include "vb/variant.h"

namespace ado {
class Recordset;
}

namespace fdk {

class ParameterArray;

// Sets the engine's root folder (its setting "RootDir"), where it writes the
// result schema files. The wrapper sizes its path buffer from this folder,
// so the root folder is always set through here.
void SetEngineRootDir(const std::string& folder);
const std::string& EngineRootDir();

class DbVorx {
 public:
  DbVorx() = default;
  DbVorx(const DbVorx&) = delete;
  DbVorx& operator=(const DbVorx&) = delete;

  void Connect(const std::string& connectionText);
  bool IsConnected() const { return handle_ >= 0; }
  // True when the driver knows the connected server session is gone; asks
  // without a round trip and never raises.
  bool Lost() const;
  // Asks the server with a round trip that changes nothing; false when the
  // session turns out lost (true when the engine cannot tell).
  bool Answers() const;
  void Disconnect();
  // Results are read in blocks of the engine's buffers (the default), or
  // one value at a time as the engine's text.
  void SetBlockReads(bool on) { blockReads_ = on; }
  bool FastReadOk();
  bool FastWriteOk();
  int16_t PrepareQuery(const std::string& statement);
  void CloseQuery(int16_t query);
  // parameterRows: how many parameter rows to run, -1 for all.
  std::shared_ptr<vb::Collection> ExecuteQuery(int16_t query, int32_t parameterRows);
  // At most rowLimit rows of each result set (0 or less: all).
  std::shared_ptr<vb::Collection> ExecuteQueryTop(int16_t query, int32_t rowLimit, int32_t parameterRows);
  int32_t ExecDirect(const std::string& statement);
  vb::Variant BindParameterArray(int32_t query, int32_t parameterNumber, ParameterArray& parameters);
  // Runs the target statement for the rows of the source statement; returns
  // the rows read.
  int32_t FastDataTransfer(const std::string& targetStatement, DbVorx& target, const std::string& sourceStatement,
                           DbVorx& source, int32_t& written, int32_t& rejected);
  void BeginTran();
  void CommitTran();
  void RollbackTran();
  // The zero-based numbers of the parameter rows that failed (at most 1024).
  std::vector<int16_t> GetActionError(const vb::Variant& query);
  std::shared_ptr<ado::Recordset> GetPrimarykey(const std::string& table);
  std::shared_ptr<ado::Recordset> GetForeignKey(const std::string& table);
  std::shared_ptr<ado::Recordset> GetTableList(const std::string& tableType);
  std::string GetProperty(const std::string& name);
  int32_t WaitTableReady(const std::string& table, int32_t expectedRows);

  const std::string& DataSourceName() const { return dataSourceName_; }
  int32_t Handle() const { return handle_; }
  // True when statements are Jet SQL translated for SQLite (a SQLite file
  // connected by its path, such as the application database).
  bool TranslatesJet() const { return jetSql_; }

 private:
  void RequireConnected() const;
  std::string EngineErrorText(int32_t query, int32_t code) const;
  void ParseDataSourceName(const std::string& text);
  std::shared_ptr<vb::Collection> CollectResults(int16_t query, int32_t limit);
  std::shared_ptr<ado::Recordset> CatalogRecordset(const std::string& statement);
  [[noreturn]] void RaiseEngine(int32_t query, int32_t code) const;

  int16_t handle_ = -1;
  std::string dataSourceName_;
  bool jetSql_ = false;
  bool blockReads_ = true;
  // Statements to run after a translated query is closed.
  std::map<int16_t, std::vector<std::string>> cleanup_;
};

}  // namespace fdk
