/*
 * Turns SQLite's result codes and raw buffers into thrown errors and owned strings. Prepare, Exec
 * and RunOne throw Fail with kEngineError, and their engine messages pass through MaskSecrets
 * first. Statements live in a StmtPtr, so they are finalized on every way out.
 */
#include "sqlite_util.h"

#include <fcntl.h>
#include <unistd.h>

#include "appdb/jet_translator.h"
#include "appdb_error.h"
#include "jet_dates.h"
#include "vb/text.h"

namespace appdb {

using vb::Upper;

std::string DbError(sqlite3* db) { return MaskSecrets(db ? sqlite3_errmsg(db) : "out of memory"); }

StmtPtr Prepare(sqlite3* db, std::string_view sql) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &s, nullptr) != SQLITE_OK) {
    // The message is copied first, since later calls on the connection may replace it.
    std::string err = DbError(db);
    sqlite3_finalize(s);
    throw Fail(err, kEngineError);
  }
  return StmtPtr(s);
}

void Exec(sqlite3* db, const std::string& sql) {
  char* msg = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
    std::string err = MaskSecrets(msg ? msg : "error");
    sqlite3_free(msg);
    throw Fail(err, kEngineError);
  }
}

void RunOne(sqlite3* db, std::string_view sql) {
  sqlite3_stmt* raw = nullptr;
  const char* tail = nullptr;
  const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, &tail);
  StmtPtr s(raw);
  if (rc != SQLITE_OK) throw Fail(DbError(db), kEngineError);
  // The tail points into sql's own buffer, so the difference is an offset. Trailing blanks pass; a
  // second statement or a comment after the semicolon is refused before anything runs.
  const std::string_view rest = tail ? sql.substr(static_cast<size_t>(tail - sql.data())) : std::string_view();
  if (!vb::TrimView(rest).empty()) throw Fail("One statement was expected: " + std::string(sql), kEngineError);
  // Blank or comment-only text prepares without error to a null statement.
  if (!s) return;
  int step;
  while ((step = sqlite3_step(s.get())) == SQLITE_ROW) {}
  if (step != SQLITE_DONE) throw Fail(DbError(db), kEngineError);
}

std::string ValueText(sqlite3_value* v) {
  // The text call comes first because it may convert the value, which changes the byte count.
  const unsigned char* p = sqlite3_value_text(v);
  return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(sqlite3_value_bytes(v))) : std::string();
}

std::string ColumnText(sqlite3_stmt* s, int i) {
  const unsigned char* p = sqlite3_column_text(s, i);
  return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(s, i)))
           : std::string();
}

bool IsTextDeclType(std::string_view declType) {
  const std::string up = Upper(declType);
  return up.find("CHAR") != std::string::npos || up.find("TEXT") != std::string::npos ||
         up.find("CLOB") != std::string::npos || up.find("MEMO") != std::string::npos;
}

std::string TypeOfValue(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return "INTEGER";
    case SQLITE_FLOAT: return "DOUBLE";
    case SQLITE_BLOB: return "BLOB";
    case SQLITE_TEXT: {
      std::string t = ValueText(v);
      // For example "2024-01-31 08:30:00". The length test comes first, so the indexing stays in
      // range.
      if (t.size() == 19 && t[4] == '-' && t[10] == ' ' && ParseDateText(t)) return "DATETIME";
      return "VARCHAR(255)";
    }
    default: return "";
  }
}

void MakeOwnerOnlyIfMissing(const std::string& path) {
  if (path.empty() || path == ":memory:" || path.rfind("file:", 0) == 0) return;
  // A new file no connection holds yet: closing it here drops no lock.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  // A failed open is ignored: O_EXCL makes it fail for a file already there.
  if (fd >= 0) ::close(fd);
}

}  // namespace appdb
