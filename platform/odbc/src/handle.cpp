/*
 * Allocates and frees ODBC handles and counts those alive. A connection owns a shared list of its
 * open statements, and each statement holds a weak pointer to that list. Dropping the list is how
 * a connection tells its statements that they are gone, so whichever side goes first, a statement
 * is not freed twice.
 */
#include "odbc/handle.h"

#include <algorithm>
#include <atomic>

namespace odbc {
namespace {

// Environments, connections and statements, in this order. They are atomic because different
// connections may be used on different threads.
std::atomic<int64_t> live[3];

std::atomic<int64_t>& CounterOf(SQLSMALLINT type) {
  switch (type) {
    case SQL_HANDLE_ENV: return live[0];
    case SQL_HANDLE_DBC: return live[1];
    default: return live[2];
  }
}

// Frees one handle; false when the driver refuses, and it stays counted.
bool FreeCounted(SQLSMALLINT type, SQLHANDLE handle) {
  if (!SQL_SUCCEEDED(SQLFreeHandle(type, handle))) return false;
  --CounterOf(type);
  return true;
}

}  // namespace

int64_t LiveHandles() { return live[0] + live[1] + live[2]; }

int64_t LiveHandles(SQLSMALLINT type) {
  // CounterOf takes an unknown type for a statement, so such a type is answered here.
  if (type != SQL_HANDLE_ENV && type != SQL_HANDLE_DBC && type != SQL_HANDLE_STMT) return 0;
  return CounterOf(type).load();
}

Handle::Handle(Handle&& other) noexcept
    : type_(other.type_),
      handle_(other.handle_),
      connected_(other.connected_),
      statements_(std::move(other.statements_)),
      connection_(std::move(other.connection_)) {
  other.handle_ = SQL_NULL_HANDLE;
  other.connected_ = false;
}

Handle& Handle::operator=(Handle&& other) noexcept {
  if (this != &other) {
    // Frees the handle held so far before taking the other one, which is why a move to itself has
    // to be kept out.
    reset();
    type_ = other.type_;
    handle_ = other.handle_;
    connected_ = other.connected_;
    statements_ = std::move(other.statements_);
    connection_ = std::move(other.connection_);
    other.handle_ = SQL_NULL_HANDLE;
    other.connected_ = false;
  }
  return *this;
}

SQLRETURN Handle::Allocate(SQLHANDLE parent) {
  reset();
  SQLHANDLE handle = SQL_NULL_HANDLE;
  SQLRETURN rc = SQLAllocHandle(type_, parent, &handle);
  if (SQL_SUCCEEDED(rc) && handle != SQL_NULL_HANDLE) {
    handle_ = handle;
    ++CounterOf(type_);
  }
  return rc;
}

void Handle::reset() {
  if (handle_ == SQL_NULL_HANDLE) return;
  const SQLHANDLE handle = handle_;
  handle_ = SQL_NULL_HANDLE;
  switch (type_) {
    case SQL_HANDLE_STMT: {
      auto statements = connection_.lock();
      connection_.reset();
      // Without its connection the statement went with it.
      if (!statements) return;
      auto& open = statements->open;
      // Taken off the list first, or the connection would free the same statement again in its own
      // reset.
      open.erase(std::remove(open.begin(), open.end(), handle), open.end());
      FreeCounted(SQL_HANDLE_STMT, handle);
      return;
    }
    case SQL_HANDLE_DBC: {
      // Some drivers (SQLite3) refuse to disconnect while a statement is
      // open, and others while a transaction is: statements go first, and
      // a refused disconnect is retried after a rollback.
      if (statements_) {
        for (SQLHSTMT stmt : statements_->open) FreeCounted(SQL_HANDLE_STMT, stmt);
        statements_.reset();
      }
      if (connected_ && !SQL_SUCCEEDED(SQLDisconnect(handle))) {
        SQLEndTran(SQL_HANDLE_DBC, handle, SQL_ROLLBACK);
        SQLDisconnect(handle);
      }
      connected_ = false;
      FreeCounted(SQL_HANDLE_DBC, handle);
      return;
    }
    default: FreeCounted(type_, handle); return;
  }
}

EnvHandle EnvHandle::Odbc3() {
  EnvHandle env;
  if (!SQL_SUCCEEDED(env.Allocate(SQL_NULL_HANDLE))) return env;
  // ODBC wants the version set before a connection is allocated under the environment.
  SQLSetEnvAttr(env.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  return env;
}

SQLRETURN DbcHandle::Allocate(SQLHENV env) {
  SQLRETURN rc = Handle::Allocate(env);
  if (handle_ != SQL_NULL_HANDLE) statements_ = std::make_shared<detail::Statements>();
  return rc;
}

SQLRETURN DbcHandle::Disconnect() {
  if (!connected_) return SQL_SUCCESS;
  SQLRETURN rc = SQLDisconnect(handle_);
  if (!SQL_SUCCEEDED(rc)) return rc;
  // These statements need no SQLFreeHandle any more, so only the count is corrected: with three
  // open it drops by three.
  connected_ = false;
  // The driver manager freed the connection's statements with it.
  if (statements_) CounterOf(SQL_HANDLE_STMT) -= static_cast<int64_t>(statements_->open.size());
  // Replacing the list expires the weak pointers of the old statements, while the connection can
  // take new ones after a reconnect.
  statements_ = std::make_shared<detail::Statements>();
  return rc;
}

SQLRETURN StmtHandle::Allocate(const DbcHandle& dbc) {
  // This first frees a statement held from before and takes it off its old connection's list.
  SQLRETURN rc = Handle::Allocate(dbc.get());
  if (handle_ != SQL_NULL_HANDLE) {
    if (dbc.statements_) dbc.statements_->open.push_back(handle_);
    connection_ = dbc.statements_;
  }
  return rc;
}

}  // namespace odbc
