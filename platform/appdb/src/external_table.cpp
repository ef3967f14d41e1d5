/*
 * Lets SQLite read and write ExternalTable objects as virtual tables. Connect has a factory make
 * the table from the module arguments and declares its columns; BestIndex decides which equality
 * tests go to the source; Filter opens a scan and Next moves it along, leaving the current row in
 * the cursor for ColumnValue and RowId. Writes reach the table through Update, framed by
 * beginWrite and then flush or discard. SQLite holds the table and cursor structs as bare pointers
 * from Connect or Open until Disconnect or Close.
 */
#include "external_table.h"

#include <cstring>

#include "appdb/jet_translator.h"
#include "appdb_error.h"
#include "jet_tokens.h"
#include "sqlite_util.h"
#include "vb/text.h"

namespace appdb {

void ExternalTable::insert(const Row&) { throw Fail("Inserting rows is not supported by this kind of table."); }
void ExternalTable::update(int64_t, const Row&) {
  throw Fail("Updating data in a linked table is not supported by this kind of table.");
}
void ExternalTable::remove(int64_t) {
  throw Fail("Deleting data in a linked table is not supported by this kind of table.");
}

bool IsCreate(const std::vector<std::string>& args) {
  for (const auto& a : args)
    if (a.rfind("create=", 0) == 0) return true;
  return false;
}

// Reads back the list that follows create=, one line per column. A line of Id, tab, INTEGER gives
// that name and type; a line with just Name gives Name as VARCHAR(255).
std::vector<Column> CreateColumns(const std::vector<std::string>& args) {
  std::vector<Column> cols;
  for (const auto& a : args) {
    if (a.rfind("create=", 0) != 0) continue;
    std::string columnDef = a.substr(7);
    size_t start = 0;
    while (start < columnDef.size()) {
      size_t end = columnDef.find('\n', start);
      std::string line = columnDef.substr(start, end == std::string::npos ? std::string::npos : end - start);
      size_t tab = line.find('\t');
      Column c;
      c.name = line.substr(0, tab);
      c.declType = tab == std::string::npos ? "VARCHAR(255)" : line.substr(tab + 1);
      cols.push_back(c);
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  return cols;
}

std::string ColumnDeclaration(const Column& c) {
  std::string name = "\"";
  for (char ch : c.name) name += ch == '"' ? std::string("\"\"") : std::string(1, ch);
  name += "\" " + (c.declType.empty() ? std::string("VARCHAR(255)") : c.declType);
  // Not enforced on a virtual table: it tells readers what the source says.
  if (!c.nullable) name += " NOT NULL";
  if (IsTextDeclType(c.declType)) name += " COLLATE NOCASE";
  return name;
}

namespace {

// base must stay the first member: SQLite hands back a pointer to it, which is cast to the whole
// struct. The same holds for Cursor.
struct VTab {
  sqlite3_vtab base{};
  std::unique_ptr<ExternalTable> table;
};

// Rows a cursor keeps from its first pass, so that the inner side of a
// join (scanned again for every outer row) does not read its source again.
constexpr size_t kCachedRowsMax = 200000;

// One reader of a table. While caching is set, Next copies each scanned row into cache; complete
// means a full scan ran to its end and cache holds its rows; replaying means Next reads from
// cache, with replayAt at the next row to give.
struct Cursor {
  sqlite3_vtab_cursor base{};
  std::unique_ptr<TableScan> scan;
  Row row;
  int64_t rowid = 0;
  bool eof = true;
  std::vector<std::pair<int64_t, Row>> cache;
  bool caching = false, complete = false, replaying = false;
  size_t replayAt = 0;
};

void SetError(sqlite3_vtab* vt, const std::string& msg) {
  sqlite3_free(vt->zErrMsg);
  vt->zErrMsg = sqlite3_mprintf("%s", MaskSecrets(msg).c_str());
}

std::vector<std::string> ModuleArgs(int argc, const char* const* argv) {
  std::vector<std::string> args;
  // The first three entries are the module, database and table names. The rest is the raw text
  // between the commas, with blanks and quotes still on it.
  for (int i = 3; i < argc; ++i) {
    std::string a = argv[i];
    size_t b = a.find_first_not_of(" \t\r\n");
    size_t e = a.find_last_not_of(" \t\r\n");
    a = b == std::string::npos ? "" : a.substr(b, e - b + 1);
    if (a.size() >= 2 && (a.front() == '\'' || a.front() == '"')) {
      Tok t{a.front() == '\'' ? TokKind::Str : TokKind::DqStr, a};
      a = Unquote(t);
    }
    args.push_back(a);
  }
  return args;
}

int Connect(sqlite3* db, void* aux, int argc, const char* const* argv, sqlite3_vtab** out, char** err) {
  const TableFactory& factory = *static_cast<const TableFactory*>(aux);
  try {
    // Only our own statements make these tables, in temp or in memory: one a
    // database file declares would read and write where the file says.
    const char* file = sqlite3_db_filename(db, argv[1]);
    // The file name is empty or null for a database in memory; temp is let through by its name.
    if (file && *file && !vb::SameName(argv[1], "temp"))
      throw Fail("The table " + std::string(argv[2]) + " of a database file cannot be read through " + argv[0] + ".");
    auto table = factory(ModuleArgs(argc, argv));
    std::string ddl = "CREATE TABLE x(";
    const auto& cols = table->columns();
    if (cols.empty()) throw Fail("The external table has no columns.");
    for (size_t i = 0; i < cols.size(); ++i) ddl += (i ? ", " : "") + ColumnDeclaration(cols[i]);
    ddl += ")";
    int rc = sqlite3_declare_vtab(db, ddl.c_str());
    if (rc != SQLITE_OK) throw Fail("Cannot declare the external table: " + DbError(db));
    // Reads and writes other files and servers: never from a view or trigger.
    sqlite3_vtab_config(db, SQLITE_VTAB_DIRECTONLY);
    auto vt = std::make_unique<VTab>();
    vt->table = std::move(table);
    *out = &vt.release()->base;
    return SQLITE_OK;
  } catch (const std::exception& e) {
    *err = sqlite3_mprintf("%s", MaskSecrets(e.what()).c_str());
    return SQLITE_ERROR;
  }
}

int Disconnect(sqlite3_vtab* vt) {
  std::unique_ptr<VTab> owned(reinterpret_cast<VTab*>(vt));
  sqlite3_free(vt->zErrMsg);
  return SQLITE_OK;
}

// Equality constraints the table can apply at its source become the scan's
// arguments; idxStr lists their columns. SQLite still checks every row.
int BestIndex(sqlite3_vtab* base, sqlite3_index_info* info) {
  auto* vt = reinterpret_cast<VTab*>(base);
  std::string columns;
  int argv = 0;
  for (int i = 0; i < info->nConstraint; ++i) {
    const auto& c = info->aConstraint[i];
    // Skipped are constraints this plan has no value for, operators other than equality, and the
    // row id, whose column number is negative.
    if (!c.usable || c.op != SQLITE_INDEX_CONSTRAINT_EQ || c.iColumn < 0) continue;
    if (!vt->table->canFilterEquals(static_cast<size_t>(c.iColumn))) continue;
    // argvIndex counts from 1 and follows the order of idxStr: if columns 2 and 0 are taken in
    // that order, they get 1 and 2 and the string is "2,0".
    info->aConstraintUsage[i].argvIndex = ++argv;
    // With omit at 0 SQLite tests the rows again, so a source may return too many rows but must
    // not miss one.
    info->aConstraintUsage[i].omit = 0;
    columns += (columns.empty() ? "" : ",") + std::to_string(c.iColumn);
  }
  if (argv == 0) {
    // idxNum stays 0, which Filter takes as a full read. The high cost here against 100 below
    // steers the planner to keyed lookups.
    info->estimatedCost = 1e6;
    info->estimatedRows = 100000;
    return SQLITE_OK;
  }
  info->idxNum = argv;
  info->idxStr = sqlite3_mprintf("%s", columns.c_str());
  info->needToFreeIdxStr = 1;
  info->estimatedCost = 100.0;
  info->estimatedRows = 10;
  return SQLITE_OK;
}

int Open(sqlite3_vtab*, sqlite3_vtab_cursor** out) {
  auto cur = std::make_unique<Cursor>();
  *out = &cur.release()->base;  // owned by SQLite until Close
  return SQLITE_OK;
}

int Close(sqlite3_vtab_cursor* cur) {
  std::unique_ptr<Cursor> owned(reinterpret_cast<Cursor*>(cur));
  return SQLITE_OK;
}

int Next(sqlite3_vtab_cursor* base) {
  auto* cur = reinterpret_cast<Cursor*>(base);
  try {
    if (cur->replaying) {
      cur->eof = cur->replayAt >= cur->cache.size();
      if (!cur->eof) {
        cur->rowid = cur->cache[cur->replayAt].first;
        cur->row = cur->cache[cur->replayAt].second;
        ++cur->replayAt;
      }
      return SQLITE_OK;
    }
    cur->eof = !cur->scan->next(cur->row, cur->rowid);
    if (cur->caching) {
      if (cur->eof) {
        // Only reaching the end makes the cache usable: after a scan left early, as under LIMIT,
        // the source is read again.
        cur->complete = true;
        cur->scan.reset();
      } else if (cur->cache.size() < kCachedRowsMax) {
        cur->cache.emplace_back(cur->rowid, cur->row);
      } else {
        // Row 200001 gives up the cache; the scan goes on and that row is still delivered.
        // complete stays false, so a later full scan reads the source again.
        cur->caching = false;
        cur->cache.clear();
        cur->cache.shrink_to_fit();
      }
    }
    return SQLITE_OK;
  } catch (const std::exception& e) {
    SetError(base->pVtab, e.what());
    cur->eof = true;
    return SQLITE_ERROR;
  }
}

Value FromSqlite(sqlite3_value* v);

int Filter(sqlite3_vtab_cursor* base, int idxNum, const char* idxStr, int argc, sqlite3_value** argv) {
  auto* cur = reinterpret_cast<Cursor*>(base);
  if (idxNum > 0) {
    // A keyed lookup: a new narrowed scan each time, nothing kept.
    Equalities equals;
    std::string cols = idxStr ? idxStr : "";
    size_t at = 0;
    for (int i = 0; i < argc; ++i) {
      // Pairs each column number with the argument in the same place: from "2,0" the first pass
      // reads 2 and moves at to 2, the second finds no comma and takes the rest, 0.
      size_t comma = cols.find(',', at);
      equals.emplace_back(static_cast<size_t>(std::stoul(cols.substr(at, comma - at))), FromSqlite(argv[i]));
      at = comma == std::string::npos ? cols.size() : comma + 1;
    }
    try {
      // The flags go with the cache: complete left set would make the next full scan replay an
      // empty one.
      cur->replaying = cur->caching = cur->complete = false;
      cur->cache.clear();
      cur->scan = reinterpret_cast<VTab*>(base->pVtab)->table->scan(equals);
    } catch (const std::exception& e) {
      SetError(base->pVtab, e.what());
      return SQLITE_ERROR;
    }
    return Next(base);
  }
  if (cur->complete) {
    cur->replaying = true;
    cur->replayAt = 0;
    return Next(base);
  }
  try {
    // Rows left from an unfinished scan would otherwise be replayed twice.
    cur->cache.clear();
    cur->caching = true;
    cur->scan = reinterpret_cast<VTab*>(base->pVtab)->table->scan({});
  } catch (const std::exception& e) {
    SetError(base->pVtab, e.what());
    return SQLITE_ERROR;
  }
  return Next(base);
}

int Eof(sqlite3_vtab_cursor* base) { return reinterpret_cast<Cursor*>(base)->eof ? 1 : 0; }

int ColumnValue(sqlite3_vtab_cursor* base, sqlite3_context* ctx, int i) {
  auto* cur = reinterpret_cast<Cursor*>(base);
  // A row shorter than the declared columns reads as NULL in the missing ones.
  if (i < 0 || static_cast<size_t>(i) >= cur->row.size()) {
    sqlite3_result_null(ctx);
    return SQLITE_OK;
  }
  const Value& v = cur->row[static_cast<size_t>(i)];
  // SQLITE_TRANSIENT makes SQLite copy text and blobs, as Next overwrites the row they lie in.
  if (auto p = std::get_if<int64_t>(&v)) sqlite3_result_int64(ctx, *p);
  else if (auto d = std::get_if<double>(&v)) sqlite3_result_double(ctx, *d);
  else if (auto s = std::get_if<std::string>(&v))
    sqlite3_result_text(ctx, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
  else if (auto b = std::get_if<std::vector<uint8_t>>(&v))
    sqlite3_result_blob(ctx, b->data(), static_cast<int>(b->size()), SQLITE_TRANSIENT);
  else sqlite3_result_null(ctx);
  return SQLITE_OK;
}

int RowId(sqlite3_vtab_cursor* base, sqlite3_int64* out) {
  *out = reinterpret_cast<Cursor*>(base)->rowid;
  return SQLITE_OK;
}

Value FromSqlite(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return static_cast<int64_t>(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return sqlite3_value_double(v);
    case SQLITE_TEXT: return ValueText(v);
    case SQLITE_BLOB: {
      auto p = static_cast<const uint8_t*>(sqlite3_value_blob(v));
      return std::vector<uint8_t>(p, p + sqlite3_value_bytes(v));
    }
    default: return std::monostate{};
  }
}

// argc tells the kind of write: 1 is a delete, with the row id in argv[0]. Otherwise argv[0] is
// NULL for an insert or the old row id for an update, argv[1] is the new id and the column values
// start at argv[2]; three columns make argc 5.
int Update(sqlite3_vtab* base, int argc, sqlite3_value** argv, sqlite3_int64* rowidOut) {
  auto* vt = reinterpret_cast<VTab*>(base);
  try {
    if (argc == 1) {
      vt->table->remove(sqlite3_value_int64(argv[0]));
      return SQLITE_OK;
    }
    Row row;
    row.reserve(static_cast<size_t>(argc - 2));
    for (int i = 2; i < argc; ++i) row.push_back(FromSqlite(argv[i]));
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
      vt->table->insert(row);
      *rowidOut = 0;
    } else {
      if (sqlite3_value_int64(argv[0]) != sqlite3_value_int64(argv[1]))
        throw Fail("The row id of an external row cannot be changed.");
      vt->table->update(sqlite3_value_int64(argv[0]), row);
    }
    return SQLITE_OK;
  } catch (const std::exception& e) {
    SetError(base, e.what());
    return SQLITE_ERROR;
  }
}

int Begin(sqlite3_vtab* base) {
  reinterpret_cast<VTab*>(base)->table->beginWrite();
  return SQLITE_OK;
}

// Flushing happens here and not in Commit because a failure at this stage still makes SQLite roll
// the transaction back; in Commit it would come too late.
int Sync(sqlite3_vtab* base) {
  try {
    reinterpret_cast<VTab*>(base)->table->flush();
    return SQLITE_OK;
  } catch (const std::exception& e) {
    SetError(base, e.what());
    return SQLITE_ERROR;
  }
}

int Commit(sqlite3_vtab*) { return SQLITE_OK; }

int Rollback(sqlite3_vtab* base) {
  reinterpret_cast<VTab*>(base)->table->discard();
  return SQLITE_OK;
}

// One function serves xCreate and xConnect, since making a table and reopening it both run the
// factory on the module arguments. Members not set stay null, which tells SQLite that those
// operations are not offered.
sqlite3_module MakeModule() {
  sqlite3_module m{};
  m.iVersion = 1;
  m.xCreate = Connect;
  m.xConnect = Connect;
  m.xBestIndex = BestIndex;
  m.xDisconnect = Disconnect;
  m.xDestroy = Disconnect;
  m.xOpen = Open;
  m.xClose = Close;
  m.xFilter = Filter;
  m.xNext = Next;
  m.xEof = Eof;
  m.xColumn = ColumnValue;
  m.xRowid = RowId;
  m.xUpdate = Update;
  m.xBegin = Begin;
  m.xSync = Sync;
  m.xCommit = Commit;
  m.xRollback = Rollback;
  return m;
}

const sqlite3_module kModule = MakeModule();

}  // namespace

// Connect gets the factory back as aux and calls it for each table it makes. SQLite runs the
// deleter even if registration fails, so release leaks nothing.
int RegisterExternalModule(sqlite3* db, const char* name, TableFactory factory) {
  // SQLite owns the copy from here and frees it when the module goes.
  auto owned = std::make_unique<TableFactory>(std::move(factory));
  return sqlite3_create_module_v2(db, name, &kModule, owned.release(),
                                  [](void* aux) { std::unique_ptr<TableFactory>(static_cast<TableFactory*>(aux)); });
}

}  // namespace appdb
