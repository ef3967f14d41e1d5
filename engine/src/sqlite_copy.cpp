#include "sqlite_copy.h"

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "column_binding.h"
#include "odbc_query.h"
#include "progress.h"
#include "statement_text.h"
#include "vb/date_text.h"
#include "vb/switches.h"

namespace vorx {
namespace {

constexpr const char* kTargetSchema = "vorx_target";
constexpr const char* kDateTextFunction = "vorx_date_text";

// The first column of every row of a statement of the engine's own, as
// text; nothing when it fails.
std::optional<std::vector<std::string>> Texts(OdbcConnection& connection, const char* sql, SQLUSMALLINT column) {
  OdbcHandle statement;
  if (!SQL_SUCCEEDED(statement.Allocate(connection.dbcHandle()))) return std::nullopt;
  SQLHSTMT s = statement.stmt();
  if (!SQL_SUCCEEDED(SQLExecDirect(s, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql)), SQL_NTS)))
    return std::nullopt;
  std::vector<std::string> texts;
  for (SQLRETURN rc; SQL_SUCCEEDED(rc = SQLFetch(s));) {
    char buffer[4096] = {};
    SQLLEN indicator = 0;
    if (!SQL_SUCCEEDED(SQLGetData(s, column, SQL_C_CHAR, buffer, sizeof buffer, &indicator)) ||
        indicator >= static_cast<SQLLEN>(sizeof buffer))
      return std::nullopt;
    texts.emplace_back(indicator == SQL_NULL_DATA ? "" : buffer);
  }
  return texts;
}

// The full path of a connection's main database; empty for one in memory
// or when it cannot be told.
std::string MainFile(OdbcConnection& connection) {
  // PRAGMA database_list: seq, name, file; main comes first.
  auto files = Texts(connection, "PRAGMA database_list", 3);
  return files && !files->empty() ? files->front() : std::string();
}

// The conversion of each of the select's columns on the way (the row
// path's date rule for timestamps, none for the rest); nothing when the row
// path would refuse a column (a long one) or the select cannot be
// described. The source's error text stays as it was: this is only a look.
std::optional<std::vector<std::string>> ColumnConversions(OdbcConnection& source, OdbcConnection& target,
                                                          const std::string& select) {
  const std::string errorBefore = source.lastError();
  std::optional<std::vector<std::string>> conversions;
  try {
    OdbcHandle statement;
    if (SQL_SUCCEEDED(statement.Allocate(source.dbcHandle()))) {
      std::vector<SQLCHAR> text(select.begin(), select.end());
      text.push_back(0);
      if (SQL_SUCCEEDED(SQLPrepare(statement.stmt(), text.data(), SQL_NTS))) {
        auto descriptions = DescribeColumns(source, statement.stmt(), nullptr);
        std::vector<std::string> found;
        bool movable = !descriptions.empty();
        for (auto& description : descriptions) {
          // As the row path plans them: SQLite timestamps as their text.
          const bool stamp = description.sqlType == SQL_TIMESTAMP;
          const BindPlan plan = stamp ? PlanResultColumn(description, source) : PlanColumn(description, target);
          movable = movable && !plan.isLong;
          found.push_back(stamp ? kDateTextFunction : "");
        }
        if (movable) conversions = std::move(found);
      }
    }
  } catch (...) {
    conversions.reset();
  }
  source.lastErrorRef() = errorBefore;
  return conversions;
}

// The row path's rule for the text of a SQLite timestamp: an ISO date as it
// is, a date of another form rewritten in ISO form, a text that is no date
// as it is; always text, as the row path binds it.
void DateText(sqlite3_context* context, int, sqlite3_value** arguments) {
  sqlite3_value* value = arguments[0];
  if (sqlite3_value_type(value) == SQLITE_NULL) {
    sqlite3_result_null(context);
    return;
  }
  const char* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
  const int length = sqlite3_value_bytes(value);
  const std::string_view view(text ? text : "", static_cast<size_t>(length));
  char written[vb::kDateTextCapacity];
  size_t size = 0;
  if (vb::ToIsoDateText(view, written, size) == vb::DateTextForm::Rewritten) {
    sqlite3_result_text(context, written, static_cast<int>(size), SQLITE_TRANSIENT);
    return;
  }
  sqlite3_result_text(context, view.data(), length, SQLITE_TRANSIENT);
}

struct CloseSqlite {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct FinalizeSqlite {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using SqliteDb = std::unique_ptr<sqlite3, CloseSqlite>;
using SqliteStatement = std::unique_ptr<sqlite3_stmt, FinalizeSqlite>;

bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// One statement of exactly this text, run to its end.
bool Step(sqlite3* db, const std::string& sql, const std::string& parameter = {}) {
  sqlite3_stmt* raw = nullptr;
  const char* tail = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &raw, &tail) != SQLITE_OK) return false;
  SqliteStatement statement(raw);
  if (!statement || (tail && *tail)) return false;
  if (!parameter.empty() &&
      sqlite3_bind_text(raw, 1, parameter.c_str(), static_cast<int>(parameter.size()), SQLITE_TRANSIENT) != SQLITE_OK)
    return false;
  return sqlite3_step(raw) == SQLITE_DONE;
}

// The rows written, inside a savepoint that is kept only when they are
// exactly `count`.
std::optional<int64_t> InsertAll(sqlite3* db, const std::string& insert, int64_t count) {
  if (!Exec(db, "SAVEPOINT vorx_copy")) return std::nullopt;
  const bool written = Step(db, insert) && sqlite3_changes64(db) == count;
  // Releasing the outermost savepoint commits; a busy file refuses it.
  if (written && Exec(db, "RELEASE vorx_copy")) return count;
  Exec(db, "ROLLBACK");
  return std::nullopt;
}

}  // namespace

std::optional<int64_t> CopyBetweenSqliteFiles(const std::string& insert, OdbcConnection& target,
                                              const std::string& select, OdbcConnection& source, int64_t count) {
  using drivermap::DriverFamily;
  if (vb::SwitchedOff("FERRYDESK_TRANSFER_ATTACH")) return std::nullopt;
  // Progress comes every 500 rows, and a callback may change the files the
  // rows go to while they go: only the row path can follow it.
  if (ProgressAdvised()) return std::nullopt;
  if (&source == &target || source.family() != DriverFamily::Sqlite || target.family() != DriverFamily::Sqlite ||
      count <= 0 || !source.AutocommitOn() || !target.AutocommitOn())
    return std::nullopt;
  const std::string sourceFile = MainFile(source), targetFile = MainFile(target);
  std::error_code error;
  if (sourceFile.empty() || targetFile.empty() || sourceFile == targetFile ||
      std::filesystem::equivalent(sourceFile, targetFile, error) || error)
    return std::nullopt;
  const auto conversions = ColumnConversions(source, target, select);
  if (!conversions) return std::nullopt;
  const auto statement = InsertFromSelect(insert, kTargetSchema, select, *conversions);
  if (!statement) return std::nullopt;
  // The target's foreign keys are checked as its own connection checks them.
  const auto foreignKeys = Texts(target, "PRAGMA foreign_keys", 1);
  if (!foreignKeys || foreignKeys->size() != 1) return std::nullopt;

  // SQLite itself, the library the driver uses: its connections of one
  // process share their files' locks. No busy wait: a held file is the
  // row path's to wait for.
  sqlite3* raw = nullptr;
  const int opened = sqlite3_open_v2(sourceFile.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  SqliteDb db(raw);
  if (opened != SQLITE_OK) return std::nullopt;
  if (sqlite3_create_function(raw, kDateTextFunction, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, DateText, nullptr,
                              nullptr) != SQLITE_OK)
    return std::nullopt;
  if (!Step(raw, std::string("ATTACH DATABASE ? AS ") + kTargetSchema, targetFile)) return std::nullopt;
  std::optional<int64_t> moved;
  if (Exec(raw, foreignKeys->front() == "1" ? "PRAGMA foreign_keys = ON" : "PRAGMA foreign_keys = OFF"))
    moved = InsertAll(raw, *statement, count);
  Exec(raw, (std::string("DETACH DATABASE ") + kTargetSchema).c_str());
  return moved;
}

}  // namespace vorx
