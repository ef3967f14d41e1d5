#pragma once
// SyncHost: what the data services and the validations need from the object
// that holds the aliases (DbFerry implements it): alias lookups, the analysed
// read and write channels, the engine's bulk transfer with its log, the
// progress lines and the application database. The synchronization layer
// sees the library object only through this interface.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "fdk/ferry.h"
#include "vb/variant.h"

namespace ado {
class Connection;
}

namespace fdk {

class DbAlias;

class SyncHost {
 public:
  virtual ~SyncHost() = default;

  // The registered alias of that name (an empty pointer when none), and
  // the default alias, the application database.
  virtual std::shared_ptr<DbAlias> FindAlias(std::string_view aliasName) const = 0;
  virtual std::shared_ptr<DbAlias> DefaultDbAlias() const = 0;

  // Statements with "[alias]." references and "alias:" prefixes, routed as
  // IDbFerry's members of the same names route them.
  virtual RecordsetPtr SQLRead(const std::string& query) = 0;
  virtual vb::Variant SQLReadOne(const std::string& qry) = 0;
  virtual int32_t SQLWrite(const std::string& query) = 0;
  virtual void CreateTableAs(std::string tableName, std::string& query, vb::Variant* msg) = 0;
  virtual bool SaveRecordsetToTable(RecordsetPtr& rst, std::string tableName, std::string& errMsg) = 0;
  virtual bool DropTable(std::string tableName) = 0;
  // A read of the application database that cannot write, disconnected.
  virtual RecordsetPtr ReadJetDisconnected(const std::string& statement) = 0;
  // Rewrites the statement's alias references for the Jet channel.
  virtual std::string FormatQuery(std::string& statement, const std::string& homeAlias) const = 0;
  // A fresh "TEMP_" table name, dropped when the host ends.
  virtual std::string NewTempTableName() = 0;

  // The engine's bulk transfer of the source statement's rows into the
  // target alias, with the rows written and those rejected.
  virtual int32_t FastTransferCounted(std::string targetStatement, std::string sourceStatement,
                                      const std::string& targetAlias, int32_t& written, int32_t& rejected) = 0;
  // The head of the engine's log lines, and its file of written keys.
  virtual bool SetLogHead(std::string logHead) = 0;
  virtual bool OpenOkRecordFile(std::string fname, std::string flds) = 0;
  virtual bool CloseOkRecordFile() = 0;

  // A progress line, passwords masked.
  virtual void ReportLine(const std::string& text) = 0;
  // The process's application database connection.
  virtual std::shared_ptr<ado::Connection> AppConnection() const = 0;

  // Closes a recordset the host handed out (when open) and lets go of it.
  static void CloseAndReleaseRecordset(RecordsetPtr& rs);
};

}  // namespace fdk
