/*
 * Runs Jet SQL on a SQLite connection: a statement is translated, its prelude is executed, the
 * SQLite text is prepared, bound and stepped, and the translation's cleanup follows on success and
 * failure alike. Execute and ReadOnlyQuery both pass through Translated and Run, while
 * ExecuteSqlite goes to Run directly. Translations and prepared statements wait for reuse in two
 * short lists on the connection. Open and OpenFiles build on Connect, and the connection's single
 * authorizer slot is switched for a files session and for the length of a read-only query. Column
 * types come from declarations or else from the first value that is not NULL, so they are final
 * only after the last row.
 */
#include "appdb/database.h"

#include <algorithm>
#include <filesystem>

#include "appdb/jet_translator.h"
#include "appdb_error.h"
#include "engine_functions.h"
#include "jet_tokens.h"
#include "sqlite_util.h"
#include "statement_columns.h"
#include "vb/text.h"

namespace appdb {

using vb::SqlQuote;
using vb::Upper;

namespace {

constexpr const char* kAppDatabaseFile = "FDK.mdb";

// Switches on the storage class of this one value, not on the column's declared type, because
// SQLite may hold different classes in one column. NULL becomes monostate.
Value ColumnValue(sqlite3_stmt* s, int i) {
  switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER: return static_cast<int64_t>(sqlite3_column_int64(s, i));
    case SQLITE_FLOAT: return sqlite3_column_double(s, i);
    case SQLITE_TEXT: return ColumnText(s, i);
    case SQLITE_BLOB: {
      // The pointer belongs to the statement and dies at the next step, so the bytes are copied
      // out. An empty blob gives an empty vector, which stays distinct from NULL.
      auto p = static_cast<const uint8_t*>(sqlite3_column_blob(s, i));
      return std::vector<uint8_t>(p, p + sqlite3_column_bytes(s, i));
    }
    default: return std::monostate{};
  }
}

// Looks at the first three word tokens only, so spacing, comments and letter case do not matter.
// "create unique index i on t" matches through its third word; "CREATE TABLE" does not match.
bool StartsWithCreateIndex(const std::string& sql) {
  auto toks = Tokenize(sql);
  std::vector<std::string> words;
  for (const auto& t : toks)
    if (t.kind == TokKind::Word && words.size() < 3) words.push_back(Upper(t.text));
  return words.size() >= 2 && words[0] == "CREATE" &&
         (words[1] == "INDEX" || (words[1] == "UNIQUE" && words.size() > 2 && words[2] == "INDEX"));
}

}  // namespace

// The index i counts from 1, as SQLite's does. SQLITE_TRANSIENT makes SQLite copy text and bytes,
// so v need not outlive the call.
void BindValue(sqlite3_stmt* s, int i, const Value& v) {
  if (auto p = std::get_if<int64_t>(&v)) sqlite3_bind_int64(s, i, *p);
  else if (auto d = std::get_if<double>(&v)) sqlite3_bind_double(s, i, *d);
  else if (auto t = std::get_if<std::string>(&v))
    sqlite3_bind_text(s, i, t->data(), static_cast<int>(t->size()), SQLITE_TRANSIENT);
  else if (auto b = std::get_if<std::vector<uint8_t>>(&v))
    sqlite3_bind_blob(s, i, b->data(), static_cast<int>(b->size()), SQLITE_TRANSIENT);
  else sqlite3_bind_null(s, i);
}

// The counts must agree exactly. SQLite would treat an unbound marker as NULL, so a short list is
// an error here instead of a silently different statement.
void BindAll(sqlite3_stmt* s, const std::vector<Value>& params) {
  const int expected = sqlite3_bind_parameter_count(s);
  if (expected != static_cast<int>(params.size()))
    throw Fail("The statement expects " + std::to_string(expected) + " parameters, " + std::to_string(params.size()) +
                   " given.",
               kEngineError);
  for (int i = 0; i < expected; ++i) BindValue(s, i + 1, params[static_cast<size_t>(i)]);
}

// Appends to columns and origins, so both must come in empty, while typed is reset to one flag per
// column. A column with a declared type is typed at once; an expression such as a + 1 has none and
// waits for TypeFromRow.
void DescribeColumns(sqlite3* db, sqlite3_stmt* s, std::vector<ResultColumn>& columns,
                     std::vector<ColumnOrigin>& origins, std::vector<bool>& typed) {
  const int n = sqlite3_column_count(s);
  typed.assign(static_cast<size_t>(n), false);
  for (int i = 0; i < n; ++i) {
    ResultColumn c;
    const char* name = sqlite3_column_name(s, i);
    c.name = name ? name : "";
    const char* decl = sqlite3_column_decltype(s, i);
    c.declType = decl ? decl : "";
    typed[static_cast<size_t>(i)] = decl != nullptr;
    ColumnOrigin origin;
#ifndef FD_SQLITE_EXTENSION
    // These names are null for an expression, which then keeps an empty origin. For a column read
    // through an alias they give the real table and column, not the alias.
    const char* table = sqlite3_column_table_name(s, i);
    const char* column = sqlite3_column_origin_name(s, i);
    const char* schema = sqlite3_column_database_name(s, i);
    if (table && column) {
      origin.table = table;
      origin.column = column;
      int notNull = 0, key = 0, autoInc = 0;
      if (sqlite3_table_column_metadata(db, schema, table, column, nullptr, nullptr, &notNull, &key, &autoInc) ==
          SQLITE_OK) {
        // Only a successful metadata lookup changes these fields; otherwise the column keeps its
        // defaults.
        c.nullable = notNull == 0;
        origin.primaryKey = key != 0;
        origin.autoIncrement = autoInc != 0;
      }
    }
#else
    (void)db;
#endif
    if (decl) c.adoType = AdoTypeOfDeclType(c.declType, c.size);
    origins.push_back(origin);
    columns.push_back(c);
  }
}

// Types the columns still open from the current row and returns how many it settled. With rows
// (NULL, 'a') and then (5, 'b'), the first call settles column two and the second call column one.
// It must run while the statement stands on a row.
size_t TypeFromRow(sqlite3_stmt* s, std::vector<ResultColumn>& columns, std::vector<bool>& typed) {
  size_t count = 0;
  for (size_t i = 0; i < columns.size(); ++i) {
    // A NULL tells nothing about the type, so the column stays open for a later row.
    if (typed[i] || sqlite3_column_type(s, static_cast<int>(i)) == SQLITE_NULL) continue;
    ResultColumn& c = columns[i];
    c.declType = TypeOfValue(sqlite3_column_value(s, static_cast<int>(i)));
    c.adoType = AdoTypeOfDeclType(c.declType, c.size);
    typed[i] = true;
    ++count;
  }
  return count;
}

// A column that never showed a value becomes VARCHAR(255), that is 202 with size 255. For the
// others the type is worked out again from the same text and does not change.
void FinishColumnTypes(std::vector<ResultColumn>& columns) {
  for (auto& c : columns) {
    if (c.declType.empty()) c.declType = "VARCHAR(255)";
    c.adoType = AdoTypeOfDeclType(c.declType, c.size);
  }
}

// The tests run from special to general, and their order decides the result: "CHARACTER
// VARYING(20)" must meet the first test before the CHAR prefix, and "BIGINT" its exact test before
// the search for INT. The size stays 0 for types that take none.
int32_t AdoTypeOfDeclType(std::string_view declType, int64_t& size) {
  const std::string up = Upper(declType);
  size = 0;
  // Reads the number after the first parenthesis: "VARCHAR(50)" gives 50. No parenthesis, or no
  // number in it, gives 0, which the callers replace by their default of 255 or 1.
  auto paren = [&]() -> int64_t {
    size_t open = up.find('(');
    return open == std::string::npos ? 0 : std::strtoll(up.c_str() + open + 1, nullptr, 10);
  };
  if (up.rfind("VARCHAR", 0) == 0 || up.rfind("NVARCHAR", 0) == 0 || up.rfind("CHARACTER VARYING", 0) == 0) {
    size = paren() ? paren() : 255;
    return 202;
  }
  if (up.rfind("CHAR", 0) == 0 || up.rfind("NCHAR", 0) == 0) {
    size = paren() ? paren() : 1;
    return 130;
  }
  // Before TEXT: NUMERIC_TEXT holds numbers wider than a double as their text.
  if (up.rfind("NUMERIC", 0) == 0 || up.rfind("DECIMAL", 0) == 0) return 131;
  if (up.find("TEXT") != std::string::npos || up.find("CLOB") != std::string::npos ||
      up.find("MEMO") != std::string::npos) {
    size = 1073741823;
    return 203;
  }
  if (up == "BOOLEAN" || up == "BIT" || up == "YESNO") return 11;
  // A date without time of day is a date: a copy must not make it a time stamp.
  if (up == "DATE") return 133;
  // "DATE" alone has returned above, so this takes DATETIME, TIMESTAMP and TIME.
  if (up.find("DATE") != std::string::npos || up.find("TIME") != std::string::npos) return 7;
  if (up == "SMALLINT") return 2;
  if (up == "TINYINT") return 17;
  if (up == "BIGINT") return 20;
  // Catches INTEGER, INT and the like; the exact names above have already taken the narrower and
  // wider kinds.
  if (up.find("INT") != std::string::npos) return 3;
  // SQLite keeps every REAL in 8 bytes; only Jet's single (written FLOAT4
  // here) is a 4-byte number.
  if (up == "FLOAT4" || up == "SINGLE") return 4;
  if (up == "REAL" || up.find("DOUB") != std::string::npos || up.find("FLOA") != std::string::npos) return 5;
  if (up == "CURRENCY" || up == "MONEY") return 6;
  if (up.find("BLOB") != std::string::npos || up.find("BINARY") != std::string::npos) {
    size = 1073741823;
    return 205;
  }
  // An unknown type name is treated as text of 255, the same as a bare VARCHAR.
  size = 255;
  return 202;
}

std::unique_ptr<Database> Database::Open(const std::string& path, const OpenOptions& options) {
  int flags = options.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
  // A read-only open ignores the create option, so a missing file is then an error.
  if (options.create && !options.readOnly) flags |= SQLITE_OPEN_CREATE;
  std::error_code ec;
  // Must be asked before Connect, since SQLite would create the file and the answer would be lost
  // for the WAL choice below.
  const bool made = (flags & SQLITE_OPEN_CREATE) && !std::filesystem::exists(path, ec);
  if (made) MakeOwnerOnlyIfMissing(path);
  auto out = Connect(path, flags, options);
  // WAL stays with a file for good and is unsafe on network file systems: the
  // application database and the files made here get it; a user's file keeps
  // its journal mode (the busy timeout serves two connections).
  const bool appDatabase = vb::SameName(std::filesystem::path(path).filename().string(), kAppDatabaseFile);
  if (!options.readOnly && (made || appDatabase)) Exec(out->db_, "PRAGMA journal_mode=WAL");
  return out;
}

namespace {

// A files session holds only the virtual tables made at its start.
int FilesAuthorizer(void*, int action, const char*, const char*, const char*, const char*) {
  switch (action) {
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_CREATE_VIEW:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_TEMP_TRIGGER: return SQLITE_DENY;
    // Reads and row changes pass, so tables whose kind allows writing can still be written.
    default: return SQLITE_OK;
  }
}

// The name needs something before the extension: "a.csv" passes, ".csv" does not. A match also
// guarantees the dot that OpenFiles replaces.
bool IsTextFileName(const std::string& name) {
  const std::string up = Upper(name);
  for (const char* ext : {".TXT", ".CSV", ".TAB", ".ASC"})
    if (up.size() > 4 && up.compare(up.size() - 4, 4, ext) == 0) return true;
  return false;
}

}  // namespace

// Collects all table names with their module calls first, and creates the virtual tables only once
// the source has been read without error.
std::unique_ptr<Database> Database::OpenFiles(const std::string& isam, const std::string& path) {
  auto out = Connect(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, {});
  // Replaces ":memory:", so path() names the files the session stands for.
  out->path_ = path;
  std::vector<std::pair<std::string, std::string>> tables;  // name in SQL, module call
  const std::string up = Upper(isam);
  if (up == "TEXT" || up.rfind("TEXT;", 0) == 0) {
    const bool fixed = up.find("FMT=FIXED") != std::string::npos;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(path, ec)) {
      const std::string file = e.path().filename().string();
      if (!e.is_regular_file() || !IsTextFileName(file)) continue;
      std::string name = file;
      // Only the last dot changes: "a.b.csv" becomes "a.b#csv".
      name[name.rfind('.')] = '#';  // Jet names a text table "orders#txt"
      tables.emplace_back(name, "fd_text(" + SqlQuote(path) + ", " + SqlQuote(file) + ", " +
                                    SqlQuote(fixed ? "fixed" : "delimited") + ")");
    }
    // A folder that cannot be opened gives an empty iteration and sets ec, so without this check
    // it would look like a database with no tables.
    if (ec) throw Fail("Cannot read the folder '" + path + "': " + ec.message(), kEngineError);
  } else {
    auto files = filekinds::OpenFileDatabase(isam, path);
    for (const auto& t : files->tables())
      tables.emplace_back(t, "fd_file(" + SqlQuote(isam) + ", " + SqlQuote(path) + ", " + SqlQuote(t) + ")");
  }
  for (const auto& [name, module] : tables)
    Exec(out->db_, "CREATE VIRTUAL TABLE main." + vb::QuoteIdentifier(name, "\"") + " USING " + module);
  // Set after the tables exist, so it governs only the statements of the session's users.
  sqlite3_set_authorizer(out->db_, FilesAuthorizer, nullptr);
  // Execute uses this flag to reword a refused CREATE, and ReadOnlyScope uses it to know which
  // authorizer to put back.
  out->filesSession_ = true;
  return out;
}

// The common start of every connection: open, set the timeout, prove the file, then register the
// engine's functions that translated statements call.
std::unique_ptr<Database> Database::Connect(const std::string& path, int flags, const OpenOptions& options) {
  sqlite3* db = nullptr;
  // NOMUTEX leaves out SQLite's per-connection lock, so one Database must not be used by two
  // threads at the same time.
  int rc = sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails. The message is read from it
    // before it is closed.
    std::string err = DbError(db);
    sqlite3_close(db);
    throw Fail("Cannot open the database '" + path + "': " + err, kEngineError);
  }
  // From here the Database owns the handle, so a throw below closes it through the destructor.
  auto out = std::make_unique<Database>(Key{}, db, path);
  sqlite3_busy_timeout(db, options.busyTimeoutMs);
  sqlite3_extended_result_codes(db, 1);
  // Reading the schema proves the file is a database before anything else runs.
  Exec(db, "SELECT count(*) FROM sqlite_master");
  // SQLite keeps this setting per connection, not in the file, so it is set at each open.
  Exec(db, "PRAGMA foreign_keys=ON");
  if (RegisterEngine(db) != SQLITE_OK)
    throw Fail("Cannot register the engine's functions: " + DbError(db), kEngineError);
  return out;
}

void Database::StatementFinalizer::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

// Cursors are finished while the handle is still open, then marked so that they no longer reach
// back to this object.
Database::~Database() {
  for (Cursor* c : cursors_) {
    c->Finish();
    c->owner_ = nullptr;
    c->orphaned_ = true;
  }
  // Finalized by hand because members are destroyed only after this body, and sqlite3_close_v2
  // puts off the real close while a statement is left.
  statements_.clear();
  sqlite3_close_v2(db_);
}

// IMMEDIATE takes the write lock now, so waiting for another writer happens here and not at the
// first write inside the transaction.
void Database::BeginTransaction() { Exec(db_, "BEGIN IMMEDIATE"); }
void Database::Commit() { Exec(db_, "COMMIT"); }
void Database::Rollback() {
  // SQLite ends a transaction itself after some errors, such as a full disk. Autocommit is then on
  // again, and a ROLLBACK would fail and hide the first error.
  if (!sqlite3_get_autocommit(db_)) Exec(db_, "ROLLBACK");
}

Result Database::Run(const std::string& sql, const std::vector<Value>& params, bool selectInto, bool keep,
                     RowConsumer* consumer) {
  // Jet runs one statement per text; a second one is refused, not dropped.
  sqlite3_stmt* raw = nullptr;
  const char* tail = nullptr;
  // A kept statement was checked when it was prepared; it is taken here and
  // kept again only when this run succeeds.
  auto kept =
      keep ? std::find_if(statements_.begin(), statements_.end(), [&](const KeptStatement& k) { return k.sql == sql; })
           : statements_.end();
  if (kept != statements_.end()) {
    // Leaves the list before it runs, so a nested call cannot pick up the same statement, and a
    // failed run finalizes it through s.
    raw = kept->statement.release();
    statements_.erase(kept);
  } else if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &raw, &tail) != SQLITE_OK) {
    std::string err = DbError(db_);
    sqlite3_finalize(raw);
    throw Fail(err, kEngineError);
  }
  StmtPtr s(raw);
  // A reused statement leaves tail null and skips this check. "DELETE FROM t; -- done" passes,
  // while "DELETE FROM t; DELETE FROM u" is refused before anything runs.
  if (tail) {
    for (const auto& t : Tokenize(tail))
      if (t.kind != TokKind::Space && t.kind != TokKind::Comment && !(t.kind == TokKind::Punct && t.text == ";"))
        throw Fail("Characters found after end of SQL statement.", kEngineError);
  }
  // Text holding only blanks or comments prepares to no statement, which counts as zero rows
  // affected and not as an error.
  if (!s) {
    Result empty;
    empty.rowsAffected = 0;
    return empty;
  }
  BindAll(s.get(), params);
  Result r;
  const int n = sqlite3_column_count(s.get());
  // SELECT ... INTO does return a row, but its single value is the count written, so it is
  // reported as a statement without rows.
  r.hasRows = n > 0 && !selectInto;
  std::vector<bool> typed;
  if (r.hasRows) DescribeColumns(db_, s.get(), r.columns, r.origins, typed);
  for (;;) {
    int rc = sqlite3_step(s.get());
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) throw Fail(DbError(db_), kEngineError);
    if (selectInto) {
      r.rowsAffected = sqlite3_column_int64(s.get(), 0);
      continue;
    }
    if (!r.hasRows) continue;
    // Comes before the row is handed on, so a consumer sees the types this row has just settled.
    TypeFromRow(s.get(), r.columns, typed);
    if (consumer) {
      consumer->Row(s.get(), r.columns);
      // With a consumer, r.rows stays empty; the columns and their final types are still returned.
      continue;
    }
    std::vector<Value> row;
    row.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) row.push_back(ColumnValue(s.get(), i));
    r.rows.push_back(std::move(row));
  }
  if (!r.hasRows && !selectInto) r.rowsAffected = sqlite3_changes64(db_);
  FinishColumnTypes(r.columns);
  if (keep && n == 0 && !selectInto) {
    // Reset ends the run so that the waiting statement holds no lock, and clearing the bindings
    // frees the copied parameter values.
    sqlite3_reset(s.get());
    sqlite3_clear_bindings(s.get());
    // The oldest entry sits in front. A reused statement was taken out and is added again at the
    // end, so a fifth text pushes out the one unused for longest.
    if (statements_.size() >= kKeptTexts) statements_.erase(statements_.begin());
    statements_.push_back({sql, std::unique_ptr<sqlite3_stmt, StatementFinalizer>(s.release())});
  }
  return r;
}

// Uses neither the translation nor the statement list: the text is prepared anew at each call.
Result Database::ExecuteSqlite(std::string_view sql, const std::vector<Value>& params) {
  return Run(std::string(sql), params, false);
}

// Compares texts exactly, so a different space or letter case is translated again. The shared
// pointer keeps a translation alive for its user even after the list drops it.
std::shared_ptr<const Translation> Database::Translated(std::string_view jet, bool& repeated) {
  auto kept =
      std::find_if(translations_.begin(), translations_.end(), [&](const KeptTranslation& k) { return k.jet == jet; });
  repeated = kept != translations_.end();
  if (repeated) return kept->translation;
  auto tr = std::make_shared<const Translation>(TranslateJet(jet));
  // A reference's translation depends on the referenced file (a SQLite
  // file or a Jet one), which may change between calls: only texts
  // without references are kept.
  if (tr->references.empty()) {
    if (translations_.size() >= kKeptTexts) translations_.erase(translations_.begin());
    translations_.push_back({std::string(jet), tr});
  }
  return tr;
}

// For one INSERT text run three times, the first run translates and prepares, the second finds the
// translation and keeps its prepared statement, and the third reuses both. A translation with a
// prelude or cleanup is never kept prepared.
Result Database::Execute(std::string_view jet, const std::vector<Value>& params, RowConsumer* rows) {
  // Held here: a nested call may replace the kept translation.
  bool repeated = false;
  const std::shared_ptr<const Translation> held = Translated(jet, repeated);
  const Translation& tr = *held;
  // Results are ignored on purpose of order: cleanup runs on the failure paths too, where an error
  // of its own must not replace the one being reported.
  auto cleanup = [&] {
    for (const auto& c : tr.cleanup) sqlite3_exec(db_, c.c_str(), nullptr, nullptr, nullptr);
  };
  try {
    // Inside the try, so a prelude that fails halfway is still cleaned up.
    for (const auto& p : tr.prelude) Exec(db_, p);
    Result r;
    try {
      // Only a text run again (a batch of rows) keeps its statement prepared.
      r = Run(tr.statement, params, tr.selectInto, repeated && tr.prelude.empty() && tr.cleanup.empty(), rows);
    } catch (const fdk::Error& e) {
      // Jet names indexes per table; SQLite per database. A second table's
      // index of a name already used elsewhere takes its table's name in front.
      if (!StartsWithCreateIndex(tr.statement) || e.description().find("already exists") == std::string::npos) throw;
      // "CREATE INDEX idx ON orders (id)" is run again as CREATE INDEX "orders_idx" ON orders
      // (id). The first name after the keywords is the index, the next one other than ON is the
      // table.
      auto toks = Tokenize(tr.statement);
      std::string sql, indexName, tableName;
      size_t word = 0;
      int nameAt = -1;
      for (size_t i = 0; i < toks.size(); ++i) {
        if (toks[i].kind == TokKind::Word || toks[i].kind == TokKind::Bracket || toks[i].kind == TokKind::DqStr) {
          const std::string up = Upper(toks[i].text);
          // The first two words are CREATE and INDEX or UNIQUE. The words excluded here cover the
          // INDEX after UNIQUE and an IF NOT EXISTS.
          if (nameAt < 0 && word >= 2 && up != "INDEX" && up != "UNIQUE" && up != "IF" && up != "NOT" &&
              up != "EXISTS") {
            nameAt = static_cast<int>(i);
            indexName = toks[i].kind == TokKind::Word ? toks[i].text : Unquote(toks[i]);
          } else if (nameAt >= 0 && tableName.empty() && up != "ON") {
            tableName = toks[i].kind == TokKind::Word ? toks[i].text : Unquote(toks[i]);
          }
          ++word;
        }
      }
      if (nameAt < 0 || tableName.empty()) throw;
      toks[static_cast<size_t>(nameAt)].text = "\"" + tableName + "_" + indexName + "\"";
      // Blanks are tokens too, so joining the texts gives back the statement with only the name
      // changed.
      for (const auto& t : toks) sql += t.text;
      r = Run(sql, params, false);
    }
    cleanup();
    return r;
  } catch (const fdk::Error& e) {
    cleanup();
    // SQLite's own text for a denied action says only that it is not authorized; in a files
    // session that is turned into advice the user can follow.
    if (filesSession_ && e.description().find("not authorized") != std::string::npos)
      throw Fail(
          "New tables cannot be made through a connection to a file database; write the table as an external "
          "reference instead ([kind;DATABASE=...].name).",
          kEngineError);
    throw;
  } catch (...) {
    cleanup();
    throw;
  }
}

namespace {

// Reads only: rows of tables and views and every function but the few that
// write or load; anything else (a write, DDL, ATTACH, PRAGMA, BEGIN ...) is
// refused when the statement is prepared.
int ReadOnlyAuthorizer(void*, int action, const char*, const char* function, const char*, const char*) {
  switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_RECURSIVE: return SQLITE_OK;
    case SQLITE_FUNCTION: {
      // For this action SQLite passes the function's name in the second text argument. Upper makes
      // the comparison independent of letter case.
      const std::string name = Upper(function ? function : "");
      return name == "FD_SELECT_INTO" || name == "FD_ATTACH" || name == "FD_DETACH" || name == "LOAD_EXTENSION"
                 ? SQLITE_DENY
                 : SQLITE_OK;
    }
    // Listing what is allowed means that an action nobody thought of is refused.
    default: return SQLITE_DENY;
  }
}

// The read-only authorizer for one read; the connection's own comes back.
class ReadOnlyScope {
 public:
  ReadOnlyScope(sqlite3* db, bool filesSession) : db_(db), filesSession_(filesSession) {
    sqlite3_set_authorizer(db_, ReadOnlyAuthorizer, nullptr);
  }
  // Runs on a throw as well. A connection has one authorizer slot, so the files session's own must
  // be put back by hand.
  ~ReadOnlyScope() { sqlite3_set_authorizer(db_, filesSession_ ? FilesAuthorizer : nullptr, nullptr); }
  ReadOnlyScope(const ReadOnlyScope&) = delete;
  ReadOnlyScope& operator=(const ReadOnlyScope&) = delete;

 private:
  sqlite3* db_;
  bool filesSession_;
};

[[noreturn]] void RefuseWrite(const std::string& why) {
  throw Fail("A read-only read refuses this statement: " + why, kEngineError);
}

}  // namespace

// Checks in layers: the translation's kind, the authorizer at prepare, the presence of result
// columns, and SQLite's own read-only verdict. Only then does Run step the statement, with no
// parameters, so a "?" marker makes it fail.
Result Database::ReadOnlyQuery(std::string_view jet) {
  bool repeated = false;
  const std::shared_ptr<const Translation> held = Translated(jet, repeated);
  const Translation& tr = *held;
  // Stands before the prelude, so a refused statement attaches nothing and needs no cleanup.
  if (tr.selectInto) RefuseWrite("SELECT ... INTO writes a table.");
  auto cleanup = [&] {
    for (const auto& c : tr.cleanup) sqlite3_exec(db_, c.c_str(), nullptr, nullptr, nullptr);
  };
  try {
    // Runs before the read-only scope begins, because its ATTACH and temporary tables would be
    // denied there.
    for (const auto& p : tr.prelude) Exec(db_, p);
    Result r;
    {
      ReadOnlyScope scope(db_, filesSession_);
      {
        // A separate statement that is inspected but never stepped; it is finalized at the end of
        // this block, before Run prepares its own.
        StmtPtr probe;
        try {
          probe = Prepare(db_, tr.statement);
        } catch (const fdk::Error& e) {
          // Only a denial becomes a refusal. Other errors, such as an unknown table, keep their
          // own text.
          if (e.description().find("not authorized") != std::string::npos) RefuseWrite(e.description());
          throw;
        }
        if (!probe || sqlite3_column_count(probe.get()) == 0) RefuseWrite("it returns no rows.");
        if (!sqlite3_stmt_readonly(probe.get())) RefuseWrite("it may change the database.");
      }
      // The authorizer stays on while the rows are read: a statement that
      // SQLite prepares again on a schema change is checked again.
      r = Run(tr.statement, {}, false);
    }
    // The scope has ended here, and on a throw unwinding ends it before the handler, so the
    // cleanup is not held to the read-only rules.
    cleanup();
    return r;
  } catch (...) {
    cleanup();
    throw;
  }
}

}  // namespace appdb
