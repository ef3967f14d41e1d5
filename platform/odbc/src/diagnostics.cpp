/*
 * Reads the diagnostic records of an ODBC handle, counting up from record 1 until the driver
 * manager has no more or the limit is reached. One reader collects whole records with passwords
 * masked, and their messages can then be joined into one text. The state check walks the same
 * records but leaves the messages unread.
 */
#include "odbc/diagnostics.h"

#include "drivermap/drivermap.h"

namespace odbc {
namespace {

// A driver that keeps answering for ever is not read for ever.
constexpr SQLSMALLINT kMaxRecords = 256;

}  // namespace

std::vector<Diagnostic> Diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
  std::vector<Diagnostic> records;
  if (handle == SQL_NULL_HANDLE) return records;
  std::vector<SQLCHAR> message(1024);
  for (SQLSMALLINT record = 1; record <= kMaxRecords; ++record) {
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    SQLRETURN rc = SQLGetDiagRec(type, handle, record, state, &native, message.data(),
                                 static_cast<SQLSMALLINT>(message.size()), &length);
    if (!SQL_SUCCEEDED(rc)) break;
    // The length leaves out the terminator, so a message of 1024 characters does not fit 1024
    // bytes and needs 1025. The larger buffer is kept for the next records.
    if (length >= static_cast<SQLSMALLINT>(message.size())) {
      // A longer message than the buffer: read it again, whole.
      message.resize(static_cast<size_t>(length) + 1);
      rc = SQLGetDiagRec(type, handle, record, state, &native, message.data(), static_cast<SQLSMALLINT>(message.size()),
                         &length);
      if (!SQL_SUCCEEDED(rc)) break;
    }
    Diagnostic d;
    d.state = reinterpret_cast<const char*>(state);
    d.native = static_cast<int32_t>(native);
    d.message = drivermap::MaskPasswords(reinterpret_cast<const char*>(message.data()));
    records.push_back(std::move(d));
  }
  return records;
}

std::string JoinMessages(const std::vector<Diagnostic>& records, std::string_view separator, bool withState) {
  std::string text;
  for (const Diagnostic& d : records) {
    if (!text.empty()) text += separator;
    if (withState) text += "[" + d.state + "] ";
    text += d.message;
  }
  return text;
}

bool HasState(SQLSMALLINT type, SQLHANDLE handle, std::string_view state) {
  if (handle == SQL_NULL_HANDLE) return false;
  for (SQLSMALLINT record = 1; record <= kMaxRecords; ++record) {
    SQLCHAR found[6] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    // SQL_SUCCEEDED also accepts SQL_SUCCESS_WITH_INFO, so a message that finds no buffer does not
    // end the search.
    if (!SQL_SUCCEEDED(SQLGetDiagRec(type, handle, record, found, &native, nullptr, 0, &length))) break;
    if (state == reinterpret_cast<const char*>(found)) return true;
  }
  return false;
}

}  // namespace odbc
