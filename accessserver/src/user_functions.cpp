// User functions: a body is one Jet expression over the parameters,
// translated once and prepared once under an authorizer that lets it read
// no table, so a call sees its arguments and nothing else.

#include "user_functions.h"

#include <sqlite3.h>

#include <map>
#include <set>

#include "appdb/jet_translator.h"
#include "jet_scan.h"
#include "nimbrel/access_server.h"
#include "vb/error.h"
#include "vb/text.h"
#include "vb/variant.h"

namespace nimbrel {

// SQLite holds a plain pointer to this object as the function's user data, so its address must not
// change. The unique_ptr elements of functions_ see to that while the vector grows.
struct UserFunctions::Function {
  std::string name;
  std::vector<std::string> parameters;
  ResultKind kind = ResultKind::Text;
  std::string body;
  std::string problem;  // empty when the function works
  bool nameOk = false;  // registered under its name (failing or not)
  sqlite3_stmt* statement = nullptr;
  std::vector<int> markers;  // the argument each "?" of the statement takes, in order
  // Set while the statement is being stepped, since one statement cannot serve two calls at once.
  bool running = false;
};

namespace {

using Function = UserFunctions::Function;

std::string ValueText(sqlite3_stmt* s, int column) {
  const unsigned char* text = sqlite3_column_text(s, column);
  return text ? reinterpret_cast<const char*>(text) : "";
}

bool IsNullColumn(sqlite3_stmt* s, int column) { return sqlite3_column_type(s, column) == SQLITE_NULL; }

bool FunctionExists(sqlite3* db, const std::string& name) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT 1 FROM pragma_function_list WHERE name = ?1 COLLATE NOCASE", -1, &raw, nullptr) !=
      SQLITE_OK)
    return false;
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> s(raw, sqlite3_finalize);
  sqlite3_bind_text(s.get(), 1, name.c_str(), -1, SQLITE_TRANSIENT);
  return sqlite3_step(s.get()) == SQLITE_ROW;
}

// Why a name cannot be a function's or a parameter's, or empty.
std::string NameProblem(sqlite3* db, const std::string& name, bool function) {
  if (!IsIdentifier(name)) return "'" + name + "' is not a name (letters, digits and _)";
  // TRUE and FALSE are tested apart because SQLite's keyword list does not hold them.
  if (sqlite3_keyword_check(name.c_str(), static_cast<int>(name.size())) || vb::SameName(name, "TRUE") ||
      vb::SameName(name, "FALSE") || vb::SameName(name, "NULL"))
    return "'" + name + "' is a keyword of SQL";
  // Parameters need no check against existing functions: they are replaced by "?" and never
  // registered.
  if (!function) return {};
  if (vb::Lower(name).rfind("fd_", 0) == 0) return "names beginning with fd_ belong to the engine";
  if (FunctionExists(db, "fd_" + vb::Lower(name))) return "'" + name + "' is a function of Jet SQL";
  if (FunctionExists(db, name)) return "'" + name + "' is a function of the engine";
  return {};
}

// The body's names that are calls (a name followed by "(").
std::vector<std::string> CallsOf(const std::vector<JetToken>& tokens) {
  std::vector<std::string> calls;
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].kind != JetToken::Word) continue;
    size_t j = i + 1;
    while (j < tokens.size() && tokens[j].kind == JetToken::Space) ++j;
    // Upper case matches the keys of byName in Register. Words such as IN before a parenthesis are
    // collected too, but find no entry there.
    if (j < tokens.size() && tokens[j].kind == JetToken::Punct && tokens[j].text == "(")
      calls.push_back(vb::Upper(tokens[i].text));
  }
  return calls;
}

// The body with each use of a parameter written as "?"; markers gets the
// parameter of each, in order.
std::string BoundBody(const std::vector<JetToken>& tokens, const std::vector<std::string>& parameters,
                      std::vector<int>& markers) {
  std::string out;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const JetToken& t = tokens[i];
    // A name after a "." is a member of something else and stays, even if it is spelled like a
    // parameter.
    const bool qualified = i > 0 && tokens[i - 1].kind == JetToken::Punct && tokens[i - 1].text == ".";
    if ((t.kind == JetToken::Word || t.kind == JetToken::Bracket) && !qualified) {
      bool replaced = false;
      for (size_t p = 0; p < parameters.size(); ++p) {
        if (vb::SameName(NameOf(t), parameters[p])) {
          out += " ? ";
          // One entry per use, not per parameter: with the single parameter n, the body n * n
          // becomes two "?" and markers {0, 0}.
          markers.push_back(static_cast<int>(p));
          replaced = true;
          break;
        }
      }
      if (replaced) continue;
    }
    out += t.text;
  }
  return out;
}

// Lets a body compute from its arguments and functions only.
int BodyAuthorizer(void*, int action, const char*, const char* function, const char*, const char*) {
  // A table read is reported as an action of its own and falls to the default, so a body naming a
  // table fails to prepare.
  switch (action) {
    case SQLITE_SELECT: return SQLITE_OK;
    case SQLITE_FUNCTION: {
      const std::string name = vb::Upper(function ? function : "");
      return name == "FD_SELECT_INTO" || name == "FD_ATTACH" || name == "FD_DETACH" || name == "LOAD_EXTENSION"
                 ? SQLITE_DENY
                 : SQLITE_OK;
    }
    default: return SQLITE_DENY;
  }
}

vb::Variant ArgumentOf(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return vb::Variant::Null();
    case SQLITE_INTEGER: return vb::Variant(static_cast<int64_t>(sqlite3_value_int64(v)));
    case SQLITE_FLOAT: return vb::Variant(sqlite3_value_double(v));
    case SQLITE_BLOB: {
      // A zero-length blob comes back as a null pointer with zero bytes, which still makes a valid
      // empty range.
      const auto* p = static_cast<const uint8_t*>(sqlite3_value_blob(v));
      return vb::Variant(vb::Bytes(p, p + sqlite3_value_bytes(v)));
    }
    default: return vb::Variant(std::string(reinterpret_cast<const char*>(sqlite3_value_text(v))));
  }
}

// The one callback behind every user function; the user data tells which one is meant. Each
// failure becomes an SQL error on the context, so the calling query fails with a readable reason.
void Call(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  auto* fn = static_cast<Function*>(sqlite3_user_data(ctx));
  if (!fn->problem.empty()) {
    const std::string text = "The user function " + fn->name + " cannot be used: " + fn->problem + ".";
    sqlite3_result_error(ctx, text.c_str(), -1);
    return;
  }
  // Twice(Twice(1)) is allowed, because SQLite finishes the inner call before it starts the outer
  // one. Only a call made while this function's own statement is being stepped is stopped, as the
  // reset below would destroy the outer call's state.
  if (fn->running) {
    sqlite3_result_error(ctx, ("The user function " + fn->name + " calls itself.").c_str(), -1);
    return;
  }
  fn->running = true;
  sqlite3_stmt* s = fn->statement;
  // Values can be bound only to a reset statement, and a reset alone keeps the old bindings, so
  // both calls are needed before the new arguments go in.
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  for (size_t i = 0; i < fn->markers.size(); ++i)
    if (fn->markers[i] < argc) sqlite3_bind_value(s, static_cast<int>(i + 1), argv[fn->markers[i]]);
  const int rc = sqlite3_step(s);
  // The conversions below can throw fdk::Error, which must not travel through SQLite's C frames.
  try {
    if (rc != SQLITE_ROW) {
      const std::string text = "The user function " + fn->name + " failed: " + sqlite3_errmsg(sqlite3_db_handle(s));
      sqlite3_result_error(ctx, text.c_str(), -1);
    } else {
      // The column's value is good only until the statement is reset, so it is copied into a
      // Variant first.
      const vb::Variant value = ArgumentOf(sqlite3_column_value(s, 0));
      // Null is passed on before any conversion, so it stays Null for all three kinds.
      if (value.isNull()) {
        sqlite3_result_null(ctx);
      } else if (fn->kind == ResultKind::Text) {
        const std::string text = vb::CStr(value);
        // SQLITE_TRANSIENT makes SQLite take its own copy, as text ends with this block.
        sqlite3_result_text(ctx, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
      } else if (fn->kind == ResultKind::Boolean) {
        sqlite3_result_int(ctx, vb::CBool(value) ? 1 : 0);
      } else {
        sqlite3_result_int64(ctx, vb::CLng(value));
      }
    }
  } catch (const fdk::Error& e) {
    const std::string text = "The user function " + fn->name + " failed: " + e.description();
    sqlite3_result_error(ctx, text.c_str(), -1);
  }
  // Reached after success and after a reported error alike. A flag left set would make later calls
  // claim that the function calls itself.
  sqlite3_reset(s);
  fn->running = false;
}

std::optional<ResultKind> KindOfText(const std::string& text) {
  const std::string kind = vb::Lower(vb::Trim(text));
  if (kind == "text") return ResultKind::Text;
  if (kind == "boolean") return ResultKind::Boolean;
  if (kind == "integer") return ResultKind::Integer;
  return std::nullopt;
}

// Checks of the row alone: names, parameters, kind, the body's form.
void CheckRow(sqlite3* db, Function& fn, const std::string& parameters, const std::string& kind) {
  if (std::string why = NameProblem(db, fn.name, true); !why.empty()) {
    fn.problem = why;
    return;
  }
  // Set before the remaining checks, so a row with a good name but a bad parameter, kind or body
  // is still registered and can raise its reason.
  fn.nameOk = true;
  std::set<std::string> seen;
  // A Null or blank PARAMETERS column means a function without arguments; ValueText has already
  // turned Null into empty text.
  if (!vb::Trim(parameters).empty()) {
    size_t start = 0;
    for (;;) {
      const size_t comma = parameters.find(',', start);
      // Without a further comma the length is npos and the piece runs to the end. "a, b" gives "a"
      // from position 0, then "b" from position 2 after trimming.
      const std::string p = vb::Trim(parameters.substr(start, comma == std::string::npos ? comma : comma - start));
      if (std::string why = NameProblem(db, p, false); !why.empty()) {
        fn.problem = "parameter " + why;
        return;
      }
      // Compared in upper case, so "n, N" counts as a repeat; BoundBody could never reach the
      // second one.
      if (!seen.insert(vb::Upper(p)).second) {
        fn.problem = "the parameter " + p + " is named twice";
        return;
      }
      fn.parameters.push_back(p);
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }
  const std::optional<ResultKind> k = KindOfText(kind);
  if (!k) {
    fn.problem = "its result kind '" + kind + "' is none of text, boolean and integer";
    return;
  }
  fn.kind = *k;
  if (std::string why = appdb::CheckJetCondition(fn.body); !why.empty()) fn.problem = "its body is refused: " + why;
}

}  // namespace

// Works in passes whose order matters: read and check every row, find call cycles, register the
// names, then prepare the bodies. The returned object must outlive any use of the functions on db,
// because SQLite keeps pointers into it, and it must go before db is closed, because it owns
// statements of that connection.
std::unique_ptr<UserFunctions> UserFunctions::Register(sqlite3* db) {
  auto all = std::make_unique<UserFunctions>(Key{});
  // A user-function database of an older program folder has no table.
  {
    sqlite3_stmt* probe = nullptr;
    sqlite3_prepare_v2(
        db, "SELECT 1 FROM main.sqlite_master WHERE type = 'table' AND name = 'USER_FUNCTION' COLLATE NOCASE", -1,
        &probe, nullptr);
    const bool hasTable = probe && sqlite3_step(probe) == SQLITE_ROW;
    sqlite3_finalize(probe);
    if (!hasTable) return all;
  }
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT FUNCTION_NAME, PARAMETERS, RESULT_KIND, BODY FROM main.USER_FUNCTION", -1, &raw,
                         nullptr) != SQLITE_OK) {
    sqlite3_finalize(raw);
    throw fdk::Error(kErrNotOpened, std::string(kSource),
                     std::string("Cannot read the user functions: ") + sqlite3_errmsg(db));
  }
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> rows(raw, sqlite3_finalize);
  std::map<std::string, Function*> byName;
  int rc;
  while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
    auto fn = std::make_unique<Function>();
    fn->name = vb::Trim(ValueText(rows.get(), 0));
    fn->body = ValueText(rows.get(), 3);
    // Tested on the column itself, since ValueText makes Null and empty text look the same.
    if (IsNullColumn(rows.get(), 0) || IsNullColumn(rows.get(), 3)) fn->problem = "its name or body is Null";
    else CheckRow(db, *fn, ValueText(rows.get(), 1), ValueText(rows.get(), 2));
    if (fn->nameOk) byName[vb::Upper(fn->name)] = fn.get();
    all->functions_.push_back(std::move(fn));
  }
  // The loop also ends on a read error, which must not pass for the end of the table.
  if (rc != SQLITE_DONE)
    throw fdk::Error(kErrNotOpened, std::string(kSource),
                     std::string("Cannot read the user functions: ") + sqlite3_errmsg(db));

  // Calls between user functions: a cycle fails every function on it.
  std::map<Function*, std::vector<Function*>> callees;
  for (auto& fn : all->functions_) {
    // A row already refused adds no calls of its own; its body will never be prepared.
    if (!fn->problem.empty()) continue;
    try {
      for (const std::string& call : CallsOf(ScanJet(fn->body)))
        if (auto it = byName.find(call); it != byName.end()) callees[fn.get()].push_back(it->second);
    } catch (const fdk::Error& e) {
      fn->problem = "its body is refused: " + e.description();
    }
  }
  for (auto& fn : all->functions_) {
    if (!fn->problem.empty()) continue;
    std::set<Function*> seen;
    // A copy, so that popping leaves the call graph whole for the functions checked later. The
    // graph is not rebuilt either, so marking one function of a cycle does not hide the cycle from
    // the others.
    std::vector<Function*> stack = callees[fn.get()];
    while (!stack.empty()) {
      Function* next = stack.back();
      stack.pop_back();
      if (next == fn.get()) {
        fn->problem = "it is part of a cycle of calls";
        break;
      }
      // Ends loops that do not pass through fn. If A calls B while B and C call each other, the
      // search from A stops once B comes up again; A gets no problem here, but B and C do.
      if (!seen.insert(next).second) continue;
      for (Function* f : callees[next]) stack.push_back(f);
    }
  }

  // Every function exists before a body is prepared, since bodies call each other.
  for (auto& fn : all->functions_) {
    // A name that is no name, or already the engine's, stays as it is.
    if (!fn->nameOk) continue;
    const int args = static_cast<int>(fn->parameters.size());
    // A failing function takes any number of arguments (-1), so a caller sees the stored reason
    // and not a complaint about the argument count.
    if (sqlite3_create_function_v2(db, fn->name.c_str(), fn->problem.empty() ? args : -1, SQLITE_UTF8, fn.get(), Call,
                                   nullptr, nullptr, nullptr) != SQLITE_OK)
      fn->problem = std::string("it cannot be registered: ") + sqlite3_errmsg(db);
  }
  // In force only while the bodies are prepared. It must be taken off again below, or ordinary
  // queries on this connection could read no table.
  sqlite3_set_authorizer(db, BodyAuthorizer, nullptr);
  for (auto& fn : all->functions_) {
    if (!fn->problem.empty()) continue;
    try {
      // For Twice with the body n * 2 this translates "SELECT ( ?  * 2)" and leaves markers {0}. A
      // problem found from here on still reaches callers, because Call looks at it each time.
      const appdb::Translation tr =
          appdb::TranslateJet("SELECT (" + BoundBody(ScanJet(fn->body), fn->parameters, fn->markers) + ")");
      if (!tr.prelude.empty() || !tr.references.empty() || tr.selectInto) {
        fn->problem = "its body names another database";
        continue;
      }
      if (sqlite3_prepare_v2(db, tr.statement.c_str(), -1, &fn->statement, nullptr) != SQLITE_OK) {
        fn->problem = std::string("its body does not prepare: ") + sqlite3_errmsg(db);
        sqlite3_finalize(fn->statement);
        fn->statement = nullptr;
      } else if (sqlite3_bind_parameter_count(fn->statement) != static_cast<int>(fn->markers.size())) {
        fn->problem = "its body holds a parameter marker of its own";
      }
    } catch (const fdk::Error& e) {
      fn->problem = "its body is refused: " + e.description();
    }
  }
  sqlite3_set_authorizer(db, nullptr, nullptr);
  return all;
}

UserFunctions::UserFunctions(Key) {}

UserFunctions::~UserFunctions() {
  // The statement is null for a function that was never prepared, and finalizing null does
  // nothing.
  for (auto& fn : functions_) sqlite3_finalize(fn->statement);
}

// A function with a problem gives no kind, just like an unknown name, so SelectItemTypes treats a
// call to it as FromValues.
std::optional<ResultKind> UserFunctions::KindOf(const std::string& name) const {
  for (const auto& fn : functions_)
    if (vb::SameName(fn->name, name)) {
      if (fn->problem.empty()) return fn->kind;
      return std::nullopt;
    }
  return std::nullopt;
}

// Three outcomes: empty text for a working function, the stored reason for a failing one, and a
// fixed sentence for an unknown name.
std::string UserFunctions::ProblemOf(const std::string& name) const {
  for (const auto& fn : functions_)
    if (vb::SameName(fn->name, name)) return fn->problem;
  return "no user function has that name";
}

}  // namespace nimbrel
