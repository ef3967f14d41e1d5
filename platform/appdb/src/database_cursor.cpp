// Statements stepped by their reader: a large SELECT is read a row at a time
// instead of being held whole.

#include <string>
#include <vector>

#include "appdb/database.h"
#include "appdb/jet_translator.h"
#include "appdb_error.h"
#include "sqlite_util.h"
#include "statement_columns.h"

namespace appdb {

namespace {

bool OnlyBlanksAndSemicolons(const char* tail) {
  for (; tail && *tail; ++tail)
    if (*tail != ';' && *tail != ' ' && *tail != '\t' && *tail != '\r' && *tail != '\n') return false;
  return true;
}

}  // namespace

Cursor::Cursor(Database& owner, std::shared_ptr<const Translation> translation)
    : owner_(&owner), db_(owner.handle()), translation_(std::move(translation)) {
  owner.cursors_.push_back(this);
}

Cursor::~Cursor() {
  Finish();
  if (owner_) std::erase(owner_->cursors_, this);
}

void Cursor::Finish() {
  if (done_) return;
  done_ = true;
  sqlite3_finalize(statement_);
  statement_ = nullptr;
  for (const auto& c : translation_->cleanup) sqlite3_exec(db_, c.c_str(), nullptr, nullptr, nullptr);
}

bool Cursor::Step() {
  if (orphaned_) throw Fail("The connection was closed while its rows were being read.", kEngineError);
  if (done_) return false;
  const int rc = sqlite3_step(statement_);
  if (rc == SQLITE_ROW) {
    if (untyped_ > 0) untyped_ -= TypeFromRow(statement_, columns_, typedColumns_);
    return true;
  }
  if (rc == SQLITE_DONE) {
    Finish();
    FinishColumnTypes(columns_);
    untyped_ = 0;
    return false;
  }
  const std::string error = DbError(db_);
  Finish();
  throw Fail(error, kEngineError);
}

std::unique_ptr<Cursor> Database::OpenCursor(std::string_view jet, const std::vector<Value>& params) {
  bool repeated = false;
  std::shared_ptr<const Translation> tr = Translated(jet, repeated);
  // Made before the prelude runs, so its cleanup runs whatever fails after.
  auto cursor = std::make_unique<Cursor>(*this, tr);
  auto runWhole = [&] {
    // Execute runs the translation's prelude and cleanup itself.
    sqlite3_finalize(cursor->statement_);
    cursor->statement_ = nullptr;
    cursor->done_ = true;
    Result r = Execute(jet, params);
    cursor->rowsAffected_ = r.rowsAffected;
    return std::move(cursor);
  };
  if (tr->selectInto) return runWhole();
  for (const auto& p : tr->prelude) Exec(db_, p);
  const char* tail = nullptr;
  if (sqlite3_prepare_v2(db_, tr->statement.c_str(), static_cast<int>(tr->statement.size()), &cursor->statement_,
                         &tail) != SQLITE_OK)
    throw Fail(DbError(db_), kEngineError);
  // Anything but one SELECT runs as Execute runs it (its checks and retries).
  if (!cursor->statement_ || sqlite3_column_count(cursor->statement_) == 0 || !OnlyBlanksAndSemicolons(tail))
    return runWhole();
  BindAll(cursor->statement_, params);
  cursor->hasRows_ = true;
  DescribeColumns(db_, cursor->statement_, cursor->columns_, cursor->origins_, cursor->typedColumns_);
  for (bool t : cursor->typedColumns_) cursor->untyped_ += t ? 0 : 1;
  return cursor;
}

}  // namespace appdb
