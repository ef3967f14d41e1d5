#pragma once
// ODBC handles that free themselves in the order ODBC needs: a connection
// frees the statements still open on it, rolls back and disconnects, and
// only then is freed; a statement whose connection went first is gone
// with it. Owners declare the environment before its connections. A
// connection and its statements are used from one thread at a time.

#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace odbc {

// Handles of this layer alive in the process: all of them, or of one type
// (SQL_HANDLE_ENV, SQL_HANDLE_DBC, SQL_HANDLE_STMT). A handle the driver
// refused to free stays counted. Tests compare the count before and after:
// unixODBC keeps every handle reachable, so a leak checker cannot tell a
// leaked one.
int64_t LiveHandles();
int64_t LiveHandles(SQLSMALLINT type);

namespace detail {
// The statements open on one connection.
struct Statements {
  std::vector<SQLHSTMT> open;
};
}  // namespace detail

class Handle {
 public:
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  SQLHANDLE get() const { return handle_; }
  SQLSMALLINT type() const { return type_; }
  // False once freed, also when a statement went with its connection.
  explicit operator bool() const {
    return handle_ != SQL_NULL_HANDLE && (type_ != SQL_HANDLE_STMT || !connection_.expired());
  }

  // Frees the handle now (a connection its statements first, then it
  // disconnects).
  void reset();

 protected:
  explicit Handle(SQLSMALLINT type) : type_(type) {}
  ~Handle() { reset(); }
  Handle(Handle&& other) noexcept;
  Handle& operator=(Handle&& other) noexcept;
  // Frees what is held, then allocates a handle of this type under parent.
  SQLRETURN Allocate(SQLHANDLE parent);

  SQLSMALLINT type_;
  SQLHANDLE handle_ = SQL_NULL_HANDLE;
  bool connected_ = false;                          // connections
  std::shared_ptr<detail::Statements> statements_;  // connections
  std::weak_ptr<detail::Statements> connection_;    // statements
};

class EnvHandle : public Handle {
 public:
  EnvHandle() : Handle(SQL_HANDLE_ENV) {}
  EnvHandle(EnvHandle&&) noexcept = default;
  EnvHandle& operator=(EnvHandle&&) noexcept = default;
  ~EnvHandle() = default;
  // An ODBC 3 environment; empty when the driver manager cannot give one.
  static EnvHandle Odbc3();
  SQLHENV env() const { return get(); }
};

class DbcHandle : public Handle {
 public:
  DbcHandle() : Handle(SQL_HANDLE_DBC) {}
  DbcHandle(DbcHandle&&) noexcept = default;
  DbcHandle& operator=(DbcHandle&&) noexcept = default;
  ~DbcHandle() = default;
  SQLRETURN Allocate(SQLHENV env);
  SQLHDBC dbc() const { return get(); }

  // Tells the handle that a connect call succeeded, so that it disconnects
  // before it is freed.
  void SetConnected() { connected_ = true; }
  bool connected() const { return connected_; }
  // Disconnects and keeps the handle; the driver's answer (a driver may
  // refuse while a transaction or a statement is open, and the connection
  // stays then). Its statements are gone after a disconnect.
  SQLRETURN Disconnect();

 private:
  friend class StmtHandle;
};

class StmtHandle : public Handle {
 public:
  StmtHandle() : Handle(SQL_HANDLE_STMT) {}
  StmtHandle(StmtHandle&&) noexcept = default;
  StmtHandle& operator=(StmtHandle&&) noexcept = default;
  ~StmtHandle() = default;
  // A statement of the connection, freed with it at the latest.
  SQLRETURN Allocate(const DbcHandle& dbc);
  SQLHSTMT stmt() const { return get(); }
};

}  // namespace odbc
