#pragma once
// Small RAII and value helpers over the SQLite API.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "sqlite_api.h"

namespace appdb {

struct StmtCloser {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtCloser>;

// Prepares one statement; throws fdk::Error with the database's message.
StmtPtr Prepare(sqlite3* db, std::string_view sql);
// Runs statements that return nothing; throws fdk::Error on failure.
void Exec(sqlite3* db, const std::string& sql);
// Runs exactly one statement to its end (text after it is refused); for
// statements made from values, where a second statement must never run.
void RunOne(sqlite3* db, std::string_view sql);

std::string ValueText(sqlite3_value* v);
std::string ColumnText(sqlite3_stmt* s, int i);

// Jet's text affinity: declared types that hold text.
bool IsTextDeclType(std::string_view declType);
// Declared type of a result column whose value shows what it is (an
// expression such as COUNT(*) or MIN(ASK_TIME) has none).
std::string TypeOfValue(sqlite3_value* v);

// The text of a SQLite error for the caller, passwords masked.
std::string DbError(sqlite3* db);

// Makes a missing database file empty and the owner's only, before SQLite
// opens it: SQLite would make it 0644, and its -wal and -shm take the
// file's mode. A file that is there is left as it is.
void MakeOwnerOnlyIfMissing(const std::string& path);

}  // namespace appdb
