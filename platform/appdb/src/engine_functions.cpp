/*
 * Gives a SQLite connection the functions and modules that translated statements call. A SELECT
 * ... INTO arrives as a function call: its target is requoted, its SELECT is prepared and sampled
 * for column types, and the table is then created and filled by further statements on the same
 * connection. Attaching and detaching go by schema name and succeed when there is nothing left to
 * do. Errors travel as exceptions inside and become SQLite errors in the functions SQLite calls,
 * because an exception must not cross its C code.
 */
#include "engine_functions.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "appdb/jet_translator.h"
#include "appdb_error.h"
#include "external_modules.h"
#include "jet_functions.h"
#include "jet_tokens.h"
#include "sqlite_util.h"
#include "vb/text.h"

namespace appdb {

using vb::SameName;
using vb::SqlQuote;
using vb::Upper;

namespace {

bool IsPlainName(const std::string& name) {
  if (name.empty()) return false;
  // Read as unsigned, so that bytes of UTF-8 letters pass the 0x80 test and isalnum never gets a
  // negative value. "Total 2024" passes, "count(*)" does not.
  for (unsigned char c : name)
    if (!(std::isalnum(c) || c == '_' || c == ' ' || c == '$' || c == '#' || c >= 0x80)) return false;
  return true;
}

std::string Quoted(const std::string& name) { return vb::QuoteIdentifier(name, "\""); }

// The target of SELECT ... INTO as the translator writes it ("t", "[a b]",
// "schema.t"), rebuilt from its names, each quoted: nothing the text holds
// beyond one qualified name reaches the statements made from it.
std::string QuotedTarget(const std::string& target) {
  std::string out;
  // Names and dots must alternate: dbo.[a b] becomes "dbo"."a b", while two names in a row or a
  // leading dot end in the error.
  bool wantName = true;
  for (const Tok& t : Tokenize(target)) {
    if (t.kind == TokKind::Space) continue;
    const bool name =
        t.kind == TokKind::Word || t.kind == TokKind::Bracket || t.kind == TokKind::DqStr || t.kind == TokKind::Str;
    if (wantName && name) {
      out += Quoted(t.kind == TokKind::Word ? t.text : Unquote(t));
    } else if (!wantName && t.kind == TokKind::Punct && t.text == ".") {
      out += '.';
    } else {
      throw Fail("The target of SELECT ... INTO is not a table name: " + target, kEngineError);
    }
    wantName = !wantName;
  }
  // A trailing dot leaves wantName true; an empty target leaves out empty.
  if (out.empty() || wantName) throw Fail("The target of SELECT ... INTO is not a table name: " + target, kEngineError);
  return out;
}

// The columns a SELECT produces, with the declared types its rows show
// where the select list does not (expressions have none).
std::vector<Column> ResultColumns(sqlite3* db, const std::string& select) {
  StmtPtr stmt = Prepare(db, select);
  const int n = sqlite3_column_count(stmt.get());
  std::vector<Column> cols(static_cast<size_t>(n));
  std::set<std::string> seen;
  int expr = 1000;
  size_t untyped = 0;
  for (int i = 0; i < n; ++i) {
    auto& c = cols[static_cast<size_t>(i)];
    const char* name = sqlite3_column_name(stmt.get(), i);
    c.name = name ? name : "";
    // Jet names an expression column without AS "Expr1000", "Expr1001", ...
    if (!IsPlainName(c.name)) c.name = "Expr" + std::to_string(expr++);
    // Compared in upper case because SQLite column names ignore case: Id and ID would clash in the
    // new table. Generated names are checked too.
    if (!seen.insert(Upper(c.name)).second) throw Fail("Duplicate output destination '" + c.name + "'.", kEngineError);
    const char* decl = sqlite3_column_decltype(stmt.get(), i);
    c.declType = decl ? decl : "";
    if (c.declType.empty()) ++untyped;
  }
  // Rows are read only while a column still lacks a type, and at most 200 of them. The first value
  // that yields a type settles its column; later rows do not change it.
  for (int row = 0; untyped > 0 && row < 200; ++row) {
    int rc = sqlite3_step(stmt.get());
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) throw Fail(DbError(db), kEngineError);
    for (int i = 0; i < n; ++i) {
      auto& c = cols[static_cast<size_t>(i)];
      if (!c.declType.empty()) continue;
      std::string t = TypeOfValue(sqlite3_column_value(stmt.get(), i));
      if (!t.empty()) {
        c.declType = t;
        --untyped;
      }
    }
  }
  for (auto& c : cols)
    if (c.declType.empty()) c.declType = "VARCHAR(255)";
  return cols;
}

// Takes the target, the opening of an external-table statement or NULL, and the SELECT. The SELECT
// is prepared twice: by ResultColumns for names and types, then within the INSERT for the rows.
void SelectInto(sqlite3_context* ctx, int, sqlite3_value** argv) {
  sqlite3* db = sqlite3_context_db_handle(ctx);
  const bool external = sqlite3_value_type(argv[1]) != SQLITE_NULL;
  const std::string select = ValueText(argv[2]);
  std::string target;
  bool created = false;
  try {
    target = QuotedTarget(ValueText(argv[0]));
    std::vector<Column> cols = ResultColumns(db, select);
    if (external) {
      std::string columnDef;
      // One line per column, name and type parted by a tab, the form CreateColumns takes apart.
      // Names that pass IsPlainName hold neither tab nor line break.
      for (const auto& c : cols) columnDef += (columnDef.empty() ? "" : "\n") + c.name + "\t" + c.declType;
      RunOne(db, ValueText(argv[1]) + ", " + SqlQuote("create=" + columnDef) + ")");
    } else {
      std::string ddl = "CREATE TABLE " + target + " (";
      for (size_t i = 0; i < cols.size(); ++i) {
        ddl += (i ? ", " : "") + Quoted(cols[i].name) + " " + cols[i].declType;
        if (IsTextDeclType(cols[i].declType)) ddl += " COLLATE NOCASE";
      }
      RunOne(db, ddl + ")");
    }
    // Set only once the table was made here: if CREATE TABLE fails because the name is taken, the
    // existing table must not be dropped below.
    created = true;
    std::string names;
    for (const auto& c : cols) names += (names.empty() ? "" : ", ") + Quoted(c.name);
    // Columns match by position, so a generated name such as Expr1000 need not exist in the
    // SELECT.
    RunOne(db, "INSERT INTO " + target + " (" + names + ") SELECT * FROM (" + select + ")");
    sqlite3_result_int64(ctx, sqlite3_changes64(db));
  } catch (const std::exception& e) {
    // A table that did not get its rows is not left behind as if complete.
    if (created && !external) {
      try {
        // A failing DROP is swallowed so that the first error is the one reported.
        RunOne(db, "DROP TABLE IF EXISTS " + target);
      } catch (const std::exception&) {}
    }
    sqlite3_result_error(ctx, MaskSecrets(e.what()).c_str(), -1);
  }
}

bool SchemaAttached(sqlite3* db, const std::string& schema) {
  StmtPtr s = Prepare(db, "PRAGMA database_list");
  while (sqlite3_step(s.get()) == SQLITE_ROW)
    if (SameName(ColumnText(s.get(), 1), schema)) return true;
  return false;
}

void Attach(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  sqlite3* db = sqlite3_context_db_handle(ctx);
  const std::string file = ValueText(argv[0]), schema = ValueText(argv[1]);
  const bool mayCreate = argc > 2 && sqlite3_value_int(argv[2]) != 0;
  try {
    // ATTACH can create a missing file, so a mistyped path is caught here unless creating was
    // asked for.
    if (!mayCreate && !std::filesystem::exists(file)) throw Fail("Could not find file '" + file + "'.");
    if (!SchemaAttached(db, schema)) {
      if (mayCreate) MakeOwnerOnlyIfMissing(file);
      StmtPtr s = Prepare(db, "ATTACH DATABASE ?1 AS " + Quoted(schema));
      sqlite3_bind_text(s.get(), 1, file.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(s.get()) != SQLITE_DONE) throw Fail("Cannot open the database '" + file + "': " + DbError(db));
    }
    sqlite3_result_int(ctx, 1);
  } catch (const std::exception& e) {
    sqlite3_result_error(ctx, e.what(), -1);
  }
}

void Detach(sqlite3_context* ctx, int, sqlite3_value** argv) {
  sqlite3* db = sqlite3_context_db_handle(ctx);
  const std::string schema = ValueText(argv[0]);
  try {
    if (SchemaAttached(db, schema)) RunOne(db, "DETACH DATABASE " + Quoted(schema));
    sqlite3_result_int(ctx, 1);
  } catch (const std::exception& e) {
    sqlite3_result_error(ctx, e.what(), -1);
  }
}

}  // namespace

int RegisterEngine(sqlite3* db) {
  // A database file may hold views and triggers of its own; with the schema
  // untrusted, only statements we run ourselves may call what has effects.
  int rc = sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  if (rc == SQLITE_OK) rc = RegisterJetFunctions(db);
  struct Helper {
    const char* name;
    int args;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
  };
  // fd_attach is listed twice because SQLite picks a function by name and argument count; Attach
  // reads argc to tell the two apart.
  for (const Helper& h : {Helper{"fd_select_into", 3, SelectInto}, Helper{"fd_attach", 2, Attach},
                          Helper{"fd_attach", 3, Attach}, Helper{"fd_detach", 1, Detach}}) {
    if (rc == SQLITE_OK)
      rc = sqlite3_create_function_v2(db, h.name, h.args, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, h.fn, nullptr,
                                      nullptr, nullptr);
  }
  if (rc == SQLITE_OK) rc = RegisterExternalModules(db);
  return rc;
}

}  // namespace appdb
