// Connection exports: opening by connection text, closing, capability tests,
// transactions and driver properties.
#include <cstring>

#include "connection_loss.h"
#include "drivermap/drivermap.h"
#include "engine_state.h"
#include "errors.h"
#include "statement_text.h"
#include "vb/text.h"
#include "vorx.h"

using namespace vorx;

namespace {

// Finds a key only at the start of the text or after ";" or a space, so "dbq" is not found in
// "mydbq=x". The key must be given in lower case, with "=" directly after it in the text.
bool HasKey(const std::string& text, const char* key) {
  const std::string lower = vb::Lower(text);
  const std::string wanted = std::string(key) + "=";
  // A rejected hit does not end the search: in "xdbq=1;dbq=2" the hit at 1 fails and the one at 7
  // is accepted.
  for (size_t at = lower.find(wanted); at != std::string::npos; at = lower.find(wanted, at + 1)) {
    if (at == 0 || lower[at - 1] == ';' || lower[at - 1] == ' ') return true;
  }
  return false;
}

// Connects a new connection object as the text asks; raises -4 or -5.
std::unique_ptr<OdbcConnection> Connect(const std::string& text) {
  // A name with .mdb is routed as a file even when no such file is found, so the error comes from
  // the route and not from the logon parser.
  const bool namesMdb = text.find(".mdb") != std::string::npos || text.find(".MDB") != std::string::npos;
  const bool hasEquals = text.find('=') != std::string::npos;
  const bool driverText = HasKey(text, "driver") || HasKey(text, "provider") || HasKey(text, "dbq");
  std::optional<drivermap::Route> route;
  if (driverText) {
    route = drivermap::MapConnectionText(text);
  } else if (!hasEquals && (namesMdb || drivermap::DetectFileKind(vb::Trim(text)) != drivermap::FileKind::Missing)) {
    // A bare path: opened by what the file holds.
    route = drivermap::MapAccessFile(vb::Trim(text));
  }
  // Without a route the text falls through to ParseConnectString. That is the way of a text with
  // "=" but none of the three keys.
  if (route) {
    if (route->kind == drivermap::RouteKind::AppDb) {
      State().openError = "The " + route->isam + " database " + route->path +
                          " is served by the application database, not by an ODBC connection.";
      Raise(VORX_SQL_ERROR);
    }
    if (route->kind == drivermap::RouteKind::Error) {
      State().openError = route->error;
      Raise(VORX_SQL_ERROR);
    }
    auto connection = std::make_unique<OdbcConnection>();
    try {
      // An empty driver text means that the route names a data source to log on to.
      if (route->driverConnectText.empty()) {
        connection->ConnectDsn(route->dsn, route->uid, route->pwd);
      } else {
        connection->ConnectDriver(route->driverConnectText, route->driverName);
      }
    } catch (const Failure&) {
      // The connection object is destroyed as the exception leaves this function, so its error
      // text is saved first.
      State().openError = connection->lastError();
      throw;
    }
    return connection;
  }
  auto logon = ParseConnectString(text);
  if (!logon) {
    State().openError = "Invalid connection string.";
    Raise(VORX_INVALID_CONNECTION_STRING);
  }
  auto connection = std::make_unique<OdbcConnection>();
  try {
    connection->ConnectDsn(logon->dsn, logon->uid, logon->pwd);
  } catch (const Failure&) {
    State().openError = connection->lastError();
    throw;
  }
  return connection;
}

// The length includes the terminator: with 5, "SQLite" becomes "SQLi". A null buffer or a length
// below 1 writes nothing.
void CopyInfo(char* buffer, int32_t length, const std::string& text) {
  if (!buffer || length < 1) return;
  size_t n = std::min<size_t>(text.size(), static_cast<size_t>(length - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

std::string InfoText(OdbcConnection& connection, SQLUSMALLINT item) {
  // The zeroed buffer and the size passed one short keep the text terminated.
  char buffer[1024] = {};
  SQLSMALLINT length = 0;
  connection.CheckReturn(SQLGetInfo(connection.dbc(), item, buffer, sizeof(buffer) - 1, &length), SQL_NULL_HANDLE);
  return buffer;
}

// T must have the width ODBC defines for the item, 16 bits for the conformance level and 32 for
// the masks, because the driver writes straight into the value.
template <typename T>
T InfoNumber(OdbcConnection& connection, SQLUSMALLINT item) {
  T value{};
  SQLSMALLINT length = 0;
  connection.CheckReturn(SQLGetInfo(connection.dbc(), item, &value, sizeof(value), &length), SQL_NULL_HANDLE);
  return value;
}

}  // namespace

extern "C" {

int32_t OpenDatabase(const char* connectionText) {
  return Guard([&]() -> int32_t {
    // Cleared first, so the text always belongs to the latest attempt and is empty after a
    // success.
    State().openError.clear();
    auto connection = Connect(connectionText ? connectionText : "");
    // The lowest free slot is taken, so a handle that was closed can later name another
    // connection. When no slot is free, the new connection is destroyed on return.
    for (int32_t slot = 0; slot < kSlotCount; ++slot) {
      if (!State().connections[slot]) {
        State().connections[slot] = std::move(connection);
        return slot;
      }
    }
    State().openError = "Too many connections.";
    return VORX_TOO_MANY_CONNECTIONS;
  });
}

int32_t CloseDatabase(int32_t c) {
  return Guard([&]() -> int32_t {
    OdbcConnection& connection = ConnectionOf(c);
    try {
      // If this fails while the session still lives, the error goes to the caller and the slot
      // stays taken, so the handle remains valid.
      connection.Disconnect();
    } catch (...) {
      // A session the server ended cannot refuse to end: its slot is free.
      if (!ConnectionLost(connection, SQL_NULL_HANDLE)) throw;
    }
    State().connections[c].reset();
    return 0;
  });
}

int32_t IsFastReadOk(int32_t c) {
  // A bad handle comes back as a negative code, so callers should test for 1, not for nonzero.
  return Guard([&]() -> int32_t { return ConnectionOf(c).AcceptsArrays(false) ? 1 : 0; });
}

int32_t IsFastWriteOk(int32_t c) {
  return Guard([&]() -> int32_t { return ConnectionOf(c).AcceptsArrays(true) ? 1 : 0; });
}

int32_t BeginTrans(int32_t c) {
  return Guard([&]() -> int32_t {
    // Switching autocommit off is what opens the transaction; it stays off until a commit or
    // rollback succeeds.
    ConnectionOf(c).SetAutocommit(false);
    return 0;
  });
}

int32_t CommitTrans(int32_t c) {
  return Guard([&]() -> int32_t {
    OdbcConnection& connection = ConnectionOf(c);
    // If the commit raises, the next line is not reached and the connection stays in manual-commit
    // mode, where a rollback is still possible.
    connection.EndTransaction(true);
    connection.SetAutocommit(true);
    return 0;
  });
}

int32_t RollbackTrans(int32_t c) {
  return Guard([&]() -> int32_t {
    OdbcConnection& connection = ConnectionOf(c);
    // The rollback must come before autocommit: in ODBC, switching autocommit on commits the open
    // transaction.
    connection.EndTransaction(false);
    connection.SetAutocommit(true);
    return 0;
  });
}

// Returns 1 when the property was answered, 0 for an unknown name and a negative code on failure.
// Names are looked up in the table of plain text items first, then among those that need work.
int32_t GetDbProperty(int32_t c, const char* nameText, char* buffer, int32_t length) {
  return Guard([&]() -> int32_t {
    OdbcConnection& connection = ConnectionOf(c);
    // Emptied up front, so the caller finds no stale text when the name is unknown or a call
    // fails.
    if (buffer && length > 0) buffer[0] = '\0';
    const std::string name = nameText ? nameText : "";
    struct TextItem {
      const char* name;
      SQLUSMALLINT item;
    };
    static constexpr TextItem kTextItems[] = {{"DATA_SOURCE_NAME", SQL_DATA_SOURCE_NAME},
                                              {"DRIVER_NAME", SQL_DRIVER_NAME},
                                              {"SERVER_NAME", SQL_SERVER_NAME},
                                              {"DATABASE_NAME", SQL_DATABASE_NAME},
                                              {"DBMS_NAME", SQL_DBMS_NAME},
                                              {"DBMS_VER", SQL_DBMS_VER},
                                              {"READ_ONLY", SQL_DATA_SOURCE_READ_ONLY},
                                              {"SPECIAL_CHAR", SQL_SPECIAL_CHARACTERS},
                                              {"NEED_LONG_DATA_LEN", SQL_NEED_LONG_DATA_LEN}};
    for (const auto& item : kTextItems) {
      if (vb::SameName(name, item.name)) {
        CopyInfo(buffer, length, InfoText(connection, item.item));
        return 1;
      }
    }
    std::string answer;
    if (vb::SameName(name, "CONNECTION_DEAD")) {
      // Asked before a request: "Y" once the driver knows the server is gone.
      answer = ConnectionLost(connection, SQL_NULL_HANDLE) ? "Y" : "N";
    } else if (vb::SameName(name, "CONNECTION_ALIVE")) {
      // Asked before a job: the server itself answers.
      answer = SessionAnswers(connection) ? "Y" : "N";
    } else if (vb::SameName(name, "ODBC_SUPPORT")) {
      // Another level leaves the answer empty, yet the export still returns 1.
      switch (InfoNumber<SQLUSMALLINT>(connection, SQL_ODBC_API_CONFORMANCE)) {
        case 0: answer = "None"; break;
        case 1: answer = "Level_1"; break;
        case 2: answer = "Level_2"; break;
        default: break;
      }
    } else if (vb::SameName(name, "OWNER_USAGE")) {
      auto mask = InfoNumber<SQLUINTEGER>(connection, SQL_OWNER_USAGE);
      const std::pair<SQLUINTEGER, const char*> bits[] = {
          {1, "statement"}, {2, "procedure call"}, {4, "table definition"}, {8, "index definition"}};
      // A mask of 5 gives "statement, table definition".
      for (const auto& [bit, text] : bits) {
        if (mask & bit) answer += (answer.empty() ? "" : ", ") + std::string(text);
      }
    } else if (vb::SameName(name, "DATABASE_QUALIFIER")) {
      char separator[20] = {};
      SQLSMALLINT got = 0;
      // Called directly instead of through InfoText, so that a driver without this item gives 0
      // and not an SQL error.
      if (!SQL_SUCCEEDED(
              SQLGetInfo(connection.dbc(), SQL_QUALIFIER_NAME_SEPARATOR, separator, sizeof(separator) - 1, &got))) {
        return 0;
      }
      auto location = InfoNumber<SQLUSMALLINT>(connection, SQL_QUALIFIER_LOCATION);
      // With "." as separator, location 1 gives "DbName.TblName"; with "@", location 2 gives
      // "TblName@DbName". Another location leaves the answer empty.
      if (location == 1) answer = std::string("DbName") + separator + "TblName";
      else if (location == 2) answer = std::string("TblName") + separator + "DbName";
    } else if (vb::SameName(name, "GETDATA_EX")) {
      auto mask = InfoNumber<SQLUINTEGER>(connection, SQL_GETDATA_EXTENSIONS);
      // Both bits are required, any column and any order: a mask of 3 gives "AnyOrder", a mask of
      // 1 "NotAnyOrder".
      answer = (mask & 1) && (mask & 2) ? "AnyOrder" : "NotAnyOrder";
    } else {
      return 0;
    }
    CopyInfo(buffer, length, answer);
    return 1;
  });
}

}  // extern "C"
