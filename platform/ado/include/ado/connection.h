#pragma once
// A connection over one of the providers (provider.h): ODBC through
// unixODBC, or the application-database engine. Connection texts of the
// system are mapped by drivermap ("Provider=MSDASQL.1;Data Source=...",
// "Driver={Microsoft Access Driver (*.mdb)};DBQ=...", "DSN=...", ...).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ado/provider.h"
#include "ado/types.h"
#include "vb/variant.h"

namespace ado {

class Recordset;

struct Property {
  std::string name;
  vb::Variant value;
};

class Properties {
 public:
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // By name (case-blind) or 0-based position; adErrItemNotFound otherwise.
  const Property& Item(const vb::Variant& indexOrName) const;
  const Property& operator[](const vb::Variant& indexOrName) const { return Item(indexOrName); }
  std::vector<Property>::const_iterator begin() const { return items_.begin(); }
  std::vector<Property>::const_iterator end() const { return items_.end(); }

 private:
  friend class Connection;
  std::vector<Property> items_;
};

class Connection : public vb::Object, public std::enable_shared_from_this<Connection> {
 public:
  Connection();
  ~Connection() override;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  static std::shared_ptr<Connection> Create() { return std::make_shared<Connection>(); }

  const std::string& ConnectionString() const { return connectionString_; }
  void SetConnectionString(const std::string& text) { connectionString_ = text; }
  int32_t CursorLocation() const { return cursorLocation_; }
  void SetCursorLocation(int32_t v) { cursorLocation_ = v; }
  int32_t CommandTimeout() const { return commandTimeout_; }
  void SetCommandTimeout(int32_t v) { commandTimeout_ = v; }

  // Opens with text (or the ConnectionString when text is empty). A user id
  // and password given here go in front of the text's own.
  void Open(const std::string& text = {}, const std::string& userId = {}, const std::string& password = {},
            int32_t options = adOptionUnspecified);
  void Close();
  int32_t State() const { return session_ ? adStateOpen : adStateClosed; }
  // True when the connection is open but its server session is gone.
  bool Lost() const { return session_ && session_->Lost(); }

  // Runs a statement text: a recordset for a result with rows, else a
  // closed recordset, with the affected count in recordsAffected. With
  // adExecuteNoRecords the result is none.
  std::shared_ptr<Recordset> Execute(const std::string& text, int64_t* recordsAffected = nullptr,
                                     int32_t options = adOptionUnspecified);

  int32_t BeginTrans();
  void CommitTrans();
  void RollbackTrans();

  // A schema rowset with ADO's columns; restrictions in ADO's order, Empty
  // entries restrict nothing.
  std::shared_ptr<Recordset> OpenSchema(int32_t schema, const std::vector<vb::Variant>& restrictions = {});

  // The connection's properties, read when asked.
  const ado::Properties& Properties();
  std::string DefaultDatabase();
  void SetDefaultDatabase(const std::string& name);
  std::string Provider();

  // The open session; raises adErrObjectClosed when closed.
  ProviderSession& Session();
  // Counts the opens, so a command prepared on an earlier session prepares again.
  uint64_t Generation() const { return generation_; }
  // Builds the provider request of a connection text (what Open does).
  static OpenRequest Route(const std::string& text, const std::string& userId, const std::string& password,
                           ProviderKind& kind);

 private:
  std::string connectionString_;
  int32_t cursorLocation_ = adUseServer;
  int32_t commandTimeout_ = 30;
  int32_t transactionLevel_ = 0;
  uint64_t generation_ = 0;
  std::unique_ptr<ProviderSession> session_;
  ado::Properties properties_;
};

}  // namespace ado
