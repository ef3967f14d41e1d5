#pragma once
// A connection to a SQLite file that runs Jet statements: the application
// database "FDK.mdb" and every SQLite file that stands where an Access file
// stands. A busy timeout (and WAL for the application database and the files
// made here) lets two connections share one file.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "filekinds/file_database.h"

struct sqlite3;
struct sqlite3_stmt;

namespace appdb {

struct Translation;

using Value = filekinds::Value;
using ResultColumn = filekinds::Column;

// Where a result column comes from, when it is a table's column.
struct ColumnOrigin {
  std::string table;
  std::string column;
  bool primaryKey = false;
  bool autoIncrement = false;
};

struct Result {
  bool hasRows = false;               // a SELECT (possibly with no row), not a count
  std::vector<ResultColumn> columns;  // nullable is false for NOT NULL table columns
  std::vector<ColumnOrigin> origins;  // one per column
  std::vector<std::vector<Value>> rows;
  int64_t rowsAffected = -1;  // for statements without rows
};

struct OpenOptions {
  bool readOnly = false;
  bool create = false;  // create the file when it is missing
  int busyTimeoutMs = 5000;
};

// Takes the rows of a statement as it steps them, in place of Result::rows.
class RowConsumer {
 public:
  virtual ~RowConsumer() = default;
  // Each row: the statement on it (read with sqlite3_column_*), and the
  // columns as typed so far. A column that takes its type from its values
  // has adoType 0 until its first value that is not NULL.
  virtual void Row(sqlite3_stmt* statement, const std::vector<ResultColumn>& columns) = 0;
};

class Cursor;

class Database {
  struct Key {};

 public:
  // Made by Open and OpenFiles only.
  Database(Key, sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}
  // Throws fdk::Error when the file cannot be opened as a SQLite database.
  static std::unique_ptr<Database> Open(const std::string& path, const OpenOptions& options = {});
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // A database of files (a Jet file, a workbook, a dBase or Paradox folder,
  // an HTML page, a folder of text files; isam as in a Jet reference) seen
  // as an in-memory database whose tables are the files' tables. Its tables
  // are read (and written where the kind allows); new tables cannot be made
  // through it, and saying so is an error, not a silent loss.
  static std::unique_ptr<Database> OpenFiles(const std::string& isam, const std::string& path);

  // Translates one Jet statement and runs it; "?" markers take params in
  // order. Throws fdk::Error; its text never holds a password.
  // rows, when given, takes the rows instead of the result.
  Result Execute(std::string_view jet, const std::vector<Value>& params = {}, RowConsumer* rows = nullptr);
  // Translates one Jet statement and starts it, for a reader that steps its
  // rows one at a time (Cursor). Throws fdk::Error as Execute does.
  std::unique_ptr<Cursor> OpenCursor(std::string_view jet, const std::vector<Value>& params = {});
  // Runs SQLite text as it is (no translation).
  Result ExecuteSqlite(std::string_view sql, const std::vector<Value>& params = {});

  // The one read that cannot write: a Jet SELECT whose translation's
  // prelude runs as Execute runs it (ATTACH, temporary virtual tables),
  // then prepared under an authorizer that denies writes, DDL, ATTACH and
  // DETACH, PRAGMA, transactions and the engine's functions that change
  // the database (fd_select_into, fd_attach, fd_detach, load_extension),
  // and refused unless SQLite calls the statement read-only. Takes no
  // parameters. Throws fdk::Error; a refusal says "read-only".
  Result ReadOnlyQuery(std::string_view jet);

  void BeginTransaction();
  void Commit();
  void Rollback();

  const std::string& path() const { return path_; }
  sqlite3* handle() const { return db_; }

 private:
  static std::unique_ptr<Database> Connect(const std::string& target, int flags, const OpenOptions& options);
  // keep: a statement without result columns stays prepared for the next
  // run of the same text.
  Result Run(const std::string& sql, const std::vector<Value>& params, bool selectInto, bool keep = false,
             RowConsumer* rows = nullptr);
  // The translation of jet, kept for the next calls with the same text (a
  // batch of one-row INSERTs repeats one text for every row); repeated
  // tells that it was kept.
  std::shared_ptr<const Translation> Translated(std::string_view jet, bool& repeated);
  struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const;
  };
  sqlite3* db_;
  std::string path_;
  bool filesSession_ = false;
  // The last few texts without references, most recent last: rows with
  // Nulls in other columns alternate between a few INSERT texts.
  static constexpr size_t kKeptTexts = 4;
  struct KeptTranslation {
    std::string jet;
    std::shared_ptr<const Translation> translation;
  };
  struct KeptStatement {
    std::string sql;
    std::unique_ptr<sqlite3_stmt, StatementFinalizer> statement;
  };
  std::vector<KeptTranslation> translations_;
  std::vector<KeptStatement> statements_;
  // Cursors still open, ended when the database goes before them.
  friend class Cursor;
  std::vector<Cursor*> cursors_;
};

// A statement started by Database::OpenCursor. A SELECT steps as its reader
// asks; anything else has run to its end when the cursor is made. The
// translation's cleanup runs at the end of the rows, or when the cursor goes
// first. A cursor whose database goes first is ended with it: stepping it
// then fails rather than seeming to reach the end.
class Cursor {
 public:
  // Made by Database::OpenCursor.
  Cursor(Database& owner, std::shared_ptr<const Translation> translation);
  ~Cursor();
  Cursor(const Cursor&) = delete;
  Cursor& operator=(const Cursor&) = delete;
  bool hasRows() const { return hasRows_; }
  int64_t rowsAffected() const { return rowsAffected_; }
  // Typed as far as the rows stepped show: a column without a declared type
  // has adoType 0 until its first value that is not NULL, and VARCHAR(255)
  // when the rows end without one.
  const std::vector<ResultColumn>& columns() const { return columns_; }
  const std::vector<ColumnOrigin>& origins() const { return origins_; }
  // True when every column has its type.
  bool typed() const { return untyped_ == 0; }
  // Moves to the next row (read it with sqlite3_column_* on statement());
  // false at the end. Throws fdk::Error when the statement fails.
  bool Step();
  sqlite3_stmt* statement() const { return statement_; }

 private:
  friend class Database;
  void Finish();
  Database* owner_;
  sqlite3* db_;
  std::shared_ptr<const Translation> translation_;
  sqlite3_stmt* statement_ = nullptr;
  bool hasRows_ = false;
  bool done_ = false;
  bool orphaned_ = false;  // its database went first
  int64_t rowsAffected_ = -1;
  size_t untyped_ = 0;
  std::vector<ResultColumn> columns_;
  std::vector<ColumnOrigin> origins_;
  std::vector<bool> typedColumns_;
};

// The ADO type number and defined size of a declared column type
// ("VARCHAR(50)" gives 202 and 50; "DATETIME" 7; "TEXT" 203; "BOOLEAN" 11).
int32_t AdoTypeOfDeclType(std::string_view declType, int64_t& size);

}  // namespace appdb
