#include "jet_statements.h"

#include <algorithm>
#include <optional>

#include "appdb_error.h"
#include "jet_references.h"
#include "vb/text.h"

namespace appdb {
namespace {

using vb::SameName;
using vb::Trim;
using vb::Upper;

// ---------------------------------------------------------------------------
// DELETE * FROM t, DELETE t.* FROM t x: the rows of the one table named after
// FROM; an alias without AS gets one.

void Delete(JetStatement& st, size_t kw) {
  Toks& t = st.toks;
  auto from = FindTopWord(t, kw + 1, t.size(), "FROM");
  if (!from) throw Fail("Syntax error in DELETE statement: FROM is missing.");
  Blank(t, kw + 1, *from);
  t[kw].text += " ";
  size_t table = NextSig(t, *from + 1);
  if (table >= t.size()) throw Fail("Syntax error in DELETE statement: no table.");
  size_t after = NextSig(t, table + 1);
  while (PunctAt(t, after, ".")) after = NextSig(t, NextSig(t, after + 1) + 1);
  if (after < t.size() && (IsPunct(t[after], ",") || IsWord(t[after], "JOIN") || IsWord(t[after], "INNER")))
    throw Fail("DELETE from several tables is not supported.");
  if (after < t.size() && t[after].kind == TokKind::Word && !IsClauseWord(Upper(t[after].text)))
    t[after].prefix = "AS ";
}

// ---------------------------------------------------------------------------
// UPDATE a, b SET a.x = b.y WHERE ... and UPDATE a INNER JOIN b ON ... SET ...:
// SQLite's UPDATE a SET x = b.y FROM b WHERE (on) AND (where). The assignments'
// qualifier names the one table written.

struct UpdateTable {
  std::string table;      // as written ("TGT", "temp.fdx_1a2b", "[My Table]")
  std::string alias;      // "" when none
  std::string condition;  // the ON condition that joined it
};

std::string Unbracketed(const std::string& name) {
  if (name.size() >= 2 && name.front() == '[' && name.back() == ']') return name.substr(1, name.size() - 2);
  return name;
}

std::string Named(const UpdateTable& u) { return u.table + (u.alias.empty() ? "" : " AS " + u.alias); }

// One table of the list in [from, to): "t", "t x", "t AS x", "s.t x ON ...".
UpdateTable ReadUpdateTable(const Toks& t, size_t from, size_t to) {
  std::vector<size_t> sig = TopLevel(t, from, to);
  auto on = std::find_if(sig.begin(), sig.end(), [&](size_t p) { return IsWord(t[p], "ON"); });
  const std::vector<size_t> head(sig.begin(), on);
  if (head.empty()) throw Fail("Syntax error in UPDATE statement: a table is missing.");
  if (IsPunct(t[head[0]], "(")) throw Fail("UPDATE over a join in parentheses is not supported.");
  UpdateTable u;
  size_t nameEnd = head[0], h = 1;
  for (; h < head.size() && IsPunct(t[head[h]], "."); h += 2) nameEnd = head[std::min(h + 1, head.size() - 1)];
  u.table = Trim(Join(t, head[0], nameEnd + 1));
  if (h < head.size() && IsWord(t[head[h]], "AS")) ++h;
  if (h < head.size()) u.alias = Trim(Join(t, head[h], head[h] + 1));
  if (on != sig.end()) u.condition = Trim(Join(t, *on + 1, to));
  return u;
}

// The tables between UPDATE and SET, joined by "," or INNER JOIN.
std::vector<UpdateTable> ReadUpdateTables(const Toks& t, size_t from, size_t set) {
  std::vector<UpdateTable> tables;
  size_t start = from;
  size_t joinAt = std::string::npos;
  for (size_t p : TopLevel(t, from, set)) {
    if (p == joinAt) continue;
    if (IsPunct(t[p], ",")) {
      tables.push_back(ReadUpdateTable(t, start, p));
      start = p + 1;
    } else if (IsWord(t[p], "LEFT") || IsWord(t[p], "RIGHT")) {
      throw Fail("UPDATE with an outer join is not supported.");
    } else if (IsWord(t[p], "INNER")) {
      tables.push_back(ReadUpdateTable(t, start, p));
      joinAt = NextSig(t, p + 1);
      if (!WordAt(t, joinAt, "JOIN")) throw Fail("Syntax error in JOIN operation.");
      start = joinAt + 1;
    } else if (IsWord(t[p], "JOIN")) {
      tables.push_back(ReadUpdateTable(t, start, p));
      start = p + 1;
    }
  }
  tables.push_back(ReadUpdateTable(t, start, set));
  return tables;
}

struct Assignments {
  std::vector<std::string> texts;  // "x = s.y", the qualifier dropped
  std::string qualifier;           // the table they write, "" when none names it
};

Assignments ReadAssignments(const Toks& t, size_t from, size_t to) {
  Assignments a;
  std::vector<size_t> top = TopLevel(t, from, to);
  top.push_back(to);
  size_t start = from;
  for (size_t p : top) {
    if (p != to && !IsPunct(t[p], ",")) continue;
    std::vector<size_t> sig = TopLevel(t, start, p);
    if (sig.empty()) throw Fail("Syntax error in UPDATE statement.");
    size_t column = sig[0];
    if (sig.size() >= 3 && IsPunct(t[sig[1]], ".")) {
      const std::string qualifier = Trim(Join(t, sig[0], sig[0] + 1));
      if (a.qualifier.empty()) a.qualifier = qualifier;
      else if (!SameName(Unbracketed(a.qualifier), Unbracketed(qualifier)))
        throw Fail("UPDATE of more than one table is not supported.");
      column = sig[2];
    }
    a.texts.push_back(Trim(Join(t, column, p)));
    start = p + 1;
  }
  return a;
}

// The table the qualifier names: by alias, by name or by the name's last part.
size_t WrittenTable(const std::vector<UpdateTable>& tables, const std::string& qualifier) {
  if (qualifier.empty()) return 0;
  const std::string q = Unbracketed(qualifier);
  for (size_t k = 0; k < tables.size(); ++k) {
    const std::string name = Unbracketed(tables[k].table);
    const size_t dot = name.rfind('.');
    const std::string last = Unbracketed(dot == std::string::npos ? name : name.substr(dot + 1));
    if (SameName(Unbracketed(tables[k].alias), q) || SameName(name, q) || SameName(last, q)) return k;
  }
  throw Fail("UPDATE names a table that is not in its table list: " + qualifier);
}

void Update(JetStatement& st, size_t kw) {
  Toks& t = st.toks;
  auto set = FindTopWord(t, kw + 1, t.size(), "SET");
  if (!set) throw Fail("Syntax error in UPDATE statement: SET is missing.");
  auto where = FindTopWord(t, *set + 1, t.size(), "WHERE");
  size_t end = t.size();
  for (size_t i : TopLevel(t, *set + 1, t.size()))
    if (IsPunct(t[i], ";")) {
      end = i;
      break;
    }
  const std::vector<UpdateTable> tables = ReadUpdateTables(t, kw + 1, *set);
  const Assignments assigns = ReadAssignments(t, *set + 1, where ? *where : end);
  const size_t written = WrittenTable(tables, assigns.qualifier);

  std::string sql = "UPDATE " + Named(tables[written]) + " SET ";
  for (size_t k = 0; k < assigns.texts.size(); ++k) sql += (k ? ", " : "") + assigns.texts[k];
  std::vector<std::string> conditions;
  std::string others;
  for (size_t k = 0; k < tables.size(); ++k) {
    if (!tables[k].condition.empty()) conditions.push_back(tables[k].condition);
    if (k != written) others += (others.empty() ? "" : ", ") + Named(tables[k]);
  }
  if (!others.empty()) sql += " FROM " + others;
  if (where) conditions.push_back(Trim(Join(t, *where + 1, end)));
  for (size_t k = 0; k < conditions.size(); ++k) sql += (k ? " AND (" : " WHERE (") + conditions[k] + ")";
  Blank(t, kw, end);
  t[kw] = {TokKind::Raw, sql};
}

// ---------------------------------------------------------------------------
// CREATE TABLE with Jet's type names; CREATE INDEX with Jet's options.

// Jet's type names become the declared types the rest of the system reads.
std::string MapJetType(const std::string& type, const std::string& args, bool& text, bool& counter) {
  const std::string up = Upper(type);
  text = false;
  counter = false;
  if (up == "TEXT" || up == "VARCHAR" || up == "CHAR" || up == "CHARACTER" || up == "STRING" || up == "NVARCHAR" ||
      up == "NCHAR" || up == "ALPHANUMERIC") {
    text = true;
    if (up == "TEXT" && args.empty()) return "VARCHAR(255)";
    return (up == "CHAR" || up == "NCHAR" || up == "CHARACTER" ? "CHAR" : "VARCHAR") + (args.empty() ? "(255)" : args);
  }
  // A memo is long text: LONGTEXT, where TEXT is ordinary text (both of
  // text affinity).
  if (up == "MEMO" || up == "LONGTEXT" || up == "LONGCHAR" || up == "NOTE" || up == "NTEXT") {
    text = true;
    return "LONGTEXT";
  }
  if (up == "COUNTER" || up == "AUTOINCREMENT" || up == "IDENTITY") {
    counter = true;
    return "INTEGER";
  }
  if (up == "LONG" || up == "INT" || up == "INTEGER" || up == "INTEGER4") return "INTEGER";
  if (up == "SHORT" || up == "SMALLINT" || up == "INTEGER2") return "SMALLINT";
  if (up == "BYTE" || up == "TINYINT" || up == "INTEGER1") return "TINYINT";
  if (up == "YESNO" || up == "BIT" || up == "LOGICAL" || up == "LOGICAL1" || up == "BOOLEAN") return "BOOLEAN";
  if (up == "DATETIME" || up == "DATE" || up == "TIME" || up == "TIMESTAMP") return "DATETIME";
  if (up == "DOUBLE" || up == "FLOAT" || up == "FLOAT8" || up == "NUMBER") return "DOUBLE";
  if (up == "SINGLE" || up == "REAL" || up == "FLOAT4" || up == "IEEESINGLE") return "FLOAT4";
  if (up == "CURRENCY" || up == "MONEY") return "CURRENCY";
  if (up == "DECIMAL" || up == "NUMERIC" || up == "DEC") return "NUMERIC" + args;
  // A binary name other than BLOB would give the column NUMERIC affinity.
  if (up == "LONGBINARY" || up == "OLEOBJECT" || up == "GENERAL" || up == "IMAGE" || up == "BINARY" ||
      up == "VARBINARY" || up == "BLOB")
    return "BLOB";
  if (up == "GUID" || up == "UNIQUEIDENTIFIER") {
    text = true;
    return "VARCHAR(38)";
  }
  return type + args;
}

// The top-level parts of the column list in (open, close): each [from, to).
std::vector<std::pair<size_t, size_t>> ListParts(const Toks& t, size_t open, size_t close) {
  std::vector<std::pair<size_t, size_t>> parts;
  size_t start = open + 1;
  for (size_t p : TopLevel(t, open + 1, close)) {
    if (!IsPunct(t[p], ",")) continue;
    parts.emplace_back(start, p);
    start = p + 1;
  }
  parts.emplace_back(start, close);
  return parts;
}

void CreateTable(JetStatement& st, size_t kw) {
  Toks& t = st.toks;
  size_t open = kw;
  while (open < t.size() && !IsPunct(t[open], "(")) ++open;
  if (open >= t.size()) return;
  const size_t close = MatchParen(t, open);
  const auto parts = ListParts(t, open, close);
  // Jet's key columns are never Null; SQLite's PRIMARY KEY allows it unless told.
  std::set<std::string> keyColumns;
  for (auto [from, to] : parts) {
    std::vector<size_t> sig = TopLevel(t, from, to);
    for (size_t k = 0; k + 2 < sig.size(); ++k) {
      if (!IsWord(t[sig[k]], "PRIMARY") || !IsWord(t[sig[k + 1]], "KEY") || !IsPunct(t[sig[k + 2]], "(")) continue;
      size_t closeKey = MatchParen(t, sig[k + 2]);
      for (size_t j = sig[k + 2] + 1; j < closeKey; ++j)
        if (t[j].kind == TokKind::Word || t[j].kind == TokKind::Bracket) keyColumns.insert(Upper(BareName(t[j])));
    }
  }
  for (auto [from, to] : parts) {
    std::vector<size_t> sig = TopLevel(t, from, to);
    if (sig.size() < 2) continue;
    const std::string first = Upper(t[sig[0]].text);
    if (first == "CONSTRAINT" || first == "PRIMARY" || first == "UNIQUE" || first == "FOREIGN" || first == "CHECK")
      continue;
    const bool keyColumn = keyColumns.count(Upper(BareName(t[sig[0]]))) > 0;
    size_t typeAt = sig[1];
    if (t[typeAt].kind != TokKind::Word) continue;
    std::string args;
    size_t last = typeAt;
    if (sig.size() > 2 && IsPunct(t[sig[2]], "(")) {
      last = MatchParen(t, sig[2]);
      args = Join(t, sig[2], last + 1);
    }
    bool text = false, counter = false;
    std::string mapped = MapJetType(t[typeAt].text, args, text, counter);
    std::string rest = Upper(Join(t, last + 1, to));
    if (counter)
      mapped += rest.find("PRIMARY") == std::string::npos && keyColumns.empty() ? " PRIMARY KEY AUTOINCREMENT" : "";
    if (text && rest.find("COLLATE") == std::string::npos) mapped += " COLLATE NOCASE";
    const bool key = keyColumn || rest.find("PRIMARY") != std::string::npos;
    // "INTEGER PRIMARY KEY" would number rows itself; a Jet Long key is given.
    if (key && !counter && mapped == "INTEGER") mapped = "INT";
    if (key && rest.find("NOT NULL") == std::string::npos) mapped += " NOT NULL";
    Blank(t, typeAt, last + 1);
    t[typeAt] = {TokKind::Raw, mapped};
  }
}

void CreateIndex(JetStatement& st, size_t kw) {
  Toks& t = st.toks;
  auto on = FindTopWord(t, kw + 1, t.size(), "ON");
  if (!on) return;
  size_t table = NextSig(t, *on + 1);
  auto ref = st.references.find(table);
  if (ref != st.references.end()) {
    if (ref->second.kind != ExternalReference::Kind::SqliteFile)
      throw Fail("An index cannot be created on an external table of this kind.");
    // SQLite names the schema on the index, not on the table.
    size_t dot = ref->second.sqlName.find('.');
    size_t name = PrevSig(t, *on);
    t[name].prefix = ref->second.sqlName.substr(0, dot + 1) + t[name].prefix;
    t[table] = {TokKind::Raw, ref->second.sqlName.substr(dot + 1)};
  }
  // "WITH PRIMARY", "WITH DISALLOW NULL", "WITH IGNORE NULL": Jet's index options.
  if (auto with = FindTopWord(t, *on + 1, t.size(), "WITH")) {
    for (size_t k = *with; k < t.size() && !IsPunct(t[k], ";"); ++k) t[k] = {TokKind::Space, ""};
  }
}

void Create(JetStatement& st, size_t kw) {
  size_t k = NextSig(st.toks, kw + 1);
  if (WordAt(st.toks, k, "UNIQUE")) k = NextSig(st.toks, k + 1);
  if (WordAt(st.toks, k, "TABLE")) return CreateTable(st, k);
  if (WordAt(st.toks, k, "INDEX")) return CreateIndex(st, k);
}

// ---------------------------------------------------------------------------
// A table in another database named by Jet's IN part: "t IN 'file'",
// "t IN '' [Text;DATABASE=...]", "t IN [connect]".

// The end in sig of the IN part that starts at sig[in]: its texts and brackets.
size_t InPartEnd(const Toks& t, const std::vector<size_t>& sig, size_t in) {
  size_t end = in + 1;
  while (end < sig.size() && (t[sig[end]].kind == TokKind::Str || t[sig[end]].kind == TokKind::Bracket)) ++end;
  return end;
}

ExternalReference ReadInPart(const Toks& t, const std::vector<size_t>& sig, size_t in, size_t end,
                             const std::string& table, bool target) {
  std::string file, connect;
  for (size_t j = in + 1; j < end; ++j) {
    const Tok& tk = t[sig[j]];
    if (tk.kind == TokKind::Str) file = Unquote(tk);
    else connect = Unquote(tk);
  }
  if (connect.empty()) connect = ";DATABASE=" + file;
  else if (!file.empty() && connect.find("DATABASE=") == std::string::npos) connect += ";DATABASE=" + file;
  return MakeReference(connect, table, target);
}

// The end of a (possibly qualified) name starting at sig[0]: the index in sig
// of its last part.
size_t NameEnd(const Toks& t, const std::vector<size_t>& sig) {
  size_t end = 0;
  while (end + 2 < sig.size() && IsPunct(t[sig[end + 1]], ".")) end += 2;
  return end;
}

// SELECT ... INTO t [IN ...] FROM ...: the statement becomes a call of
// fd_select_into, which creates the target from the rows' columns.
void SelectInto(JetStatement& st, size_t into, size_t from) {
  Toks& t = st.toks;
  std::vector<size_t> sig = TopLevel(t, into + 1, from);
  if (sig.empty()) throw Fail("Syntax error in SELECT ... INTO: no table.");
  std::string targetSql;
  std::optional<ExternalReference> target;
  auto r = st.references.find(sig[0]);
  if (r != st.references.end()) {
    target = r->second;
    // Declared below as the target, not as a table to read.
    st.references.erase(r);
  } else {
    const size_t nameEnd = NameEnd(t, sig);
    const size_t k = nameEnd + 1;
    if (k < sig.size() && IsWord(t[sig[k]], "IN")) {
      if (InPartEnd(t, sig, k) != sig.size()) throw Fail("Syntax error in the IN part of SELECT ... INTO.");
      target = ReadInPart(t, sig, k, sig.size(), BareName(t[sig[nameEnd]]), true);
    } else if (k < sig.size()) {
      throw Fail("Syntax error in SELECT ... INTO.");
    } else {
      targetSql = Trim(Join(t, sig[0], sig[nameEnd] + 1));
    }
  }
  std::string prefix;
  if (target) {
    const bool sqlite = target->kind == ExternalReference::Kind::SqliteFile;
    target->isTarget = !sqlite;
    DeclareReference(st, *target, sqlite);
    targetSql = target->sqlName;
    if (target->isTarget) prefix = CreateTablePrefix(*target);
  }
  Blank(t, into, from);
  t[into].text = " ";
  st.out.selectInto = true;
  st.intoTarget = targetSql;
  st.intoCreate = prefix;
}

void Select(JetStatement& st, size_t kw) {
  Toks& t = st.toks;
  auto into = FindTopWord(t, kw + 1, t.size(), "INTO");
  auto from = FindTopWord(t, kw + 1, t.size(), "FROM");
  if (!into || (from && *from < *into)) return;
  if (!from) throw Fail("SELECT ... INTO needs a FROM part.");
  SelectInto(st, *into, *from);
}

// ---------------------------------------------------------------------------
// INSERT INTO t [(columns)] [IN ...] ...: a target in another database named
// by Jet's IN part becomes that database's table.

void Insert(JetStatement& st, size_t kw) {
  Toks& t = st.toks;
  size_t into = NextSig(t, kw + 1);
  if (!WordAt(t, into, "INTO")) return;
  const size_t nameAt = NextSig(t, into + 1);
  if (nameAt >= t.size() || st.references.count(nameAt)) return;
  // The name, its column list and the IN part come before VALUES or SELECT.
  std::vector<size_t> sig;
  for (size_t p : TopLevel(t, nameAt, t.size())) {
    if (IsWord(t[p], "VALUES") || IsWord(t[p], "SELECT") || IsPunct(t[p], ";")) break;
    sig.push_back(p);
  }
  const size_t nameEnd = NameEnd(t, sig);
  size_t in = nameEnd + 1;
  if (in + 1 < sig.size() && IsPunct(t[sig[in]], "(")) in += 2;  // "t (a, b) IN 'f'"
  if (in >= sig.size() || !IsWord(t[sig[in]], "IN")) return;
  const size_t end = InPartEnd(t, sig, in);
  // What may follow the IN part: the column list.
  if (end != sig.size() && !(end + 2 == sig.size() && IsPunct(t[sig[end]], "(")))
    throw Fail("Syntax error in the IN part of INSERT INTO.");
  ExternalReference ref = ReadInPart(t, sig, in, end, BareName(t[sig[nameEnd]]), false);
  DeclareReference(st, ref);
  Blank(t, sig[in], sig[end - 1] + 1);
  Blank(t, nameAt, sig[nameEnd] + 1);
  t[nameAt] = {TokKind::Raw, ref.sqlName};
}

// The statement forms by their first word. A new form is one function and
// one line here.
struct Form {
  const char* firstWord;
  void (*translate)(JetStatement&, size_t firstWordAt);
};
constexpr Form kForms[] = {
    {"DELETE", Delete}, {"UPDATE", Update}, {"CREATE", Create}, {"SELECT", Select}, {"INSERT", Insert},
};

}  // namespace

void TranslateTop(Toks& t) {
  for (size_t i = 0; i < t.size(); ++i) {
    if (!IsWord(t[i], "SELECT")) continue;
    size_t k = NextSig(t, i + 1);
    if (WordAt(t, k, "DISTINCT") || WordAt(t, k, "ALL") || (k < t.size() && t[k].text == "DISTINCT"))
      k = NextSig(t, k + 1);
    if (!WordAt(t, k, "TOP")) continue;
    size_t num = NextSig(t, k + 1);
    if (num >= t.size() || t[num].kind != TokKind::Number)
      throw Fail("Syntax error: TOP must be followed by a whole number.");
    if (WordAt(t, NextSig(t, num + 1), "PERCENT")) throw Fail("SELECT TOP n PERCENT is not supported.");
    const std::string count = t[num].text;
    Blank(t, k, k + 1);
    Blank(t, num, num + 1);
    // The LIMIT goes where this SELECT's scope ends: before the ")" or ";"
    // that closes it, else after the statement's last significant token, so
    // that neither a trailing comment nor an operand of & takes it in.
    int depth = 0;
    size_t end = t.size();
    for (size_t j = i + 1; j < t.size(); ++j) {
      if (IsPunct(t[j], "(")) ++depth;
      if ((IsPunct(t[j], ")") && --depth < 0) || (IsPunct(t[j], ";") && depth == 0)) {
        end = j;
        break;
      }
    }
    if (end == t.size()) {
      end = PrevSig(t, t.size()) + 1;
      if (end == t.size()) t.push_back({TokKind::Space, ""});
    }
    t[end].prefix += " LIMIT " + count;
  }
}

void TranslateStatementForm(JetStatement& st) {
  const size_t first = NextSig(st.toks, 0);
  if (first >= st.toks.size()) return;
  for (const Form& form : kForms)
    if (IsWord(st.toks[first], form.firstWord)) return form.translate(st, first);
}

}  // namespace appdb
