#include "appdb/jet_translator.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <set>

#include "appdb_error.h"
#include "jet_dates.h"
#include "jet_tokens.h"
#include "vb/text.h"

namespace appdb {
namespace {

using vb::SameName;
using vb::SqlQuote;
using vb::Trim;
using vb::Upper;

using Toks = std::vector<Tok>;

bool Sig(const Tok& t) { return t.kind != TokKind::Space && t.kind != TokKind::Comment; }

size_t NextSig(const Toks& t, size_t i) {
  while (i < t.size() && !Sig(t[i])) ++i;
  return i;
}

size_t PrevSig(const Toks& t, size_t i) {  // last significant index before i, or npos
  while (i > 0) {
    --i;
    if (Sig(t[i])) return i;
  }
  return std::string::npos;
}

bool IsWord(const Tok& t, std::string_view w) { return t.kind == TokKind::Word && SameName(t.text, w); }
bool IsPunct(const Tok& t, std::string_view p) { return t.kind == TokKind::Punct && t.text == p; }
bool WordAt(const Toks& t, size_t i, std::string_view w) { return i < t.size() && IsWord(t[i], w); }
bool PunctAt(const Toks& t, size_t i, std::string_view p) { return i < t.size() && IsPunct(t[i], p); }

std::string Join(const Toks& t, size_t from, size_t to) {
  std::string s;
  for (size_t i = from; i < to && i < t.size(); ++i) s += t[i].prefix + t[i].text;
  return s;
}

// Index of the parenthesis that closes the one at open.
size_t MatchParen(const Toks& t, size_t open) {
  int depth = 0;
  for (size_t i = open; i < t.size(); ++i) {
    if (IsPunct(t[i], "(")) ++depth;
    if (IsPunct(t[i], ")") && --depth == 0) return i;
  }
  throw Fail("Syntax error: a parenthesis is not closed.");
}

// Positions of significant tokens at parenthesis depth 0 between from and to.
std::vector<size_t> TopLevel(const Toks& t, size_t from, size_t to) {
  std::vector<size_t> out;
  int depth = 0;
  for (size_t i = from; i < to && i < t.size(); ++i) {
    if (!Sig(t[i])) continue;
    if (IsPunct(t[i], "(")) {
      if (depth == 0) out.push_back(i);
      ++depth;
      continue;
    }
    if (IsPunct(t[i], ")")) {
      --depth;
      if (depth == 0) out.push_back(i);
      continue;
    }
    if (depth == 0) out.push_back(i);
  }
  return out;
}

std::optional<size_t> FindTopWord(const Toks& t, size_t from, size_t to, std::string_view w) {
  for (size_t i : TopLevel(t, from, to))
    if (IsWord(t[i], w)) return i;
  return std::nullopt;
}

// ---------------------------------------------------------------------------
// External references

uint64_t Fnv(std::string_view s) {
  uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  return h;
}

std::string ShortId(std::string_view s) {
  char buf[20];
  std::snprintf(buf, sizeof buf, "fdx_%012llx", static_cast<unsigned long long>(Fnv(s) & 0xffffffffffffULL));
  return buf;
}

struct ConnectText {
  std::string isam;                         // text before the first ";"
  std::map<std::string, std::string> keys;  // upper-cased key -> value
  std::string afterIsam;                    // everything after the first ";" (the ODBC connection text)
};

ConnectText ParseConnect(std::string_view text) {
  ConnectText c;
  size_t semi = text.find(';');
  c.isam = Trim(std::string(text.substr(0, semi)));
  if (semi == std::string_view::npos) return c;
  c.afterIsam = std::string(text.substr(semi + 1));
  std::string_view rest = text.substr(semi + 1);
  while (!rest.empty()) {
    size_t end = rest.find(';');
    std::string_view item = rest.substr(0, end);
    size_t eq = item.find('=');
    if (eq != std::string_view::npos)
      c.keys[Upper(Trim(std::string(item.substr(0, eq))))] = Trim(std::string(item.substr(eq + 1)));
    if (end == std::string_view::npos) break;
    rest = rest.substr(end + 1);
  }
  return c;
}

bool IsSqliteOrNewFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return true;  // a new file: SQLite is what this system creates
  char head[16] = {};
  in.read(head, sizeof head);
  if (in.gcount() == 0) return true;
  return std::string_view(head, 16) == std::string_view("SQLite format 3\0", 16);
}

// The name as written ("t", "[My Table]") without brackets.
std::string BareName(const Tok& t) { return t.kind == TokKind::Bracket ? Unquote(t) : t.text; }

class Translator {
 public:
  explicit Translator(std::string_view jet) : t_(Tokenize(jet)) {}

  Translation Run();

 private:
  Toks t_;
  Translation out_;
  std::set<std::string> declared_;
  std::map<size_t, ExternalReference> refsAt_;       // token index of each reference
  std::pair<std::string, std::string> pendingInto_;  // target, create prefix

  void Literals();
  void References();
  void Functions();
  void Top();
  void Concat();
  void StatementForms();
  void Delete(size_t kw);
  void Update(size_t kw);
  void CreateTable(size_t kw);
  void CreateIndex(size_t kw);
  void SelectInto(size_t into, size_t from);

  // Declares the reference and returns the name the statement uses.
  ExternalReference MakeReference(const std::string& connect, const std::string& table, bool target);
  void Declare(const ExternalReference& ref, bool createFile = false);
};

ExternalReference Translator::MakeReference(const std::string& connectText, const std::string& table, bool target) {
  ConnectText c = ParseConnect(connectText);
  ExternalReference ref;
  ref.isTarget = target;
  ref.isam = c.isam;
  const std::string upperIsam = Upper(c.isam);
  auto db = c.keys.find("DATABASE");
  if (upperIsam == "ODBC") {
    ref.kind = ExternalReference::Kind::Odbc;
    ref.database = c.afterIsam;
    ref.table = table;
    ref.sqlName = "temp." + ShortId("odbc|" + ref.database + "|" + table);
    return ref;
  }
  if (db == c.keys.end() || db->second.empty())
    throw Fail("The external reference names no DATABASE: [" + MaskSecrets(connectText) + "]");
  ref.database = db->second;
  if (upperIsam.empty() || upperIsam == "ACCESS" || upperIsam == "JET") {
    if (IsSqliteOrNewFile(ref.database)) {
      ref.kind = ExternalReference::Kind::SqliteFile;
      ref.isam = "Access";
      ref.table = table;
      ref.sqlName = ShortId("file|" + ref.database) + "." + vb::QuoteIdentifier(table);
      return ref;
    }
    ref.kind = ExternalReference::Kind::FileDatabase;
    ref.isam = "Access";
  } else if (upperIsam == "TEXT") {
    ref.kind = ExternalReference::Kind::Text;
    auto fmt = c.keys.find("FMT");
    ref.fixedWidth = fmt != c.keys.end() && SameName(fmt->second, "Fixed");
    std::string file = table;
    size_t hash = file.rfind('#');
    if (hash != std::string::npos) {
      file = file.substr(0, hash) + "." + vb::Lower(std::string_view(file).substr(hash + 1));
    }
    ref.table = file;
    ref.sqlName = "temp." + ShortId("text|" + ref.database + "|" + file + (ref.fixedWidth ? "|fixed" : ""));
    return ref;
  } else {
    ref.kind = ExternalReference::Kind::FileDatabase;
    std::string isam = c.isam;
    // "[HTML Import;...]" names the kind "HTML Import"; the file kinds know it as such.
    ref.isam = isam;
  }
  ref.table = table;
  ref.sqlName = "temp." + ShortId("file|" + ref.isam + "|" + ref.database + "|" + table);
  return ref;
}

void Translator::Declare(const ExternalReference& ref, bool createFile) {
  const std::string key = ref.sqlName + (ref.isTarget ? "|target" : "");
  if (!declared_.insert(key).second) return;
  out_.references.push_back(ref);
  using K = ExternalReference::Kind;
  if (ref.kind == K::SqliteFile) {
    const std::string schema = ref.sqlName.substr(0, ref.sqlName.find('.'));
    if (!declared_.insert("schema|" + schema).second) return;
    // Only the target of SELECT ... INTO may make a new file.
    out_.prelude.push_back("SELECT fd_attach(" + SqlQuote(ref.database) + ", " + SqlQuote(schema) + ", " +
                           (createFile ? "1" : "0") + ")");
    out_.cleanup.push_back("SELECT fd_detach(" + SqlQuote(schema) + ")");
    return;
  }
  out_.cleanup.push_back("DROP TABLE IF EXISTS " + ref.sqlName);
  if (ref.isTarget) return;  // fd_select_into creates it
  std::string module;
  if (ref.kind == K::Odbc) module = "fd_odbc(" + SqlQuote(ref.database) + ", " + SqlQuote(ref.table) + ")";
  if (ref.kind == K::Text)
    module = "fd_text(" + SqlQuote(ref.database) + ", " + SqlQuote(ref.table) + ", " +
             SqlQuote(ref.fixedWidth ? "fixed" : "delimited") + ")";
  if (ref.kind == K::FileDatabase)
    module = "fd_file(" + SqlQuote(ref.isam) + ", " + SqlQuote(ref.database) + ", " + SqlQuote(ref.table) + ")";
  out_.prelude.push_back("CREATE VIRTUAL TABLE IF NOT EXISTS " + ref.sqlName + " USING " + module);
}

// The module call that fd_select_into completes with the new table's columns.
std::string CreatePrefix(const ExternalReference& ref) {
  using K = ExternalReference::Kind;
  std::string module;
  if (ref.kind == K::Odbc) module = "fd_odbc(" + SqlQuote(ref.database) + ", " + SqlQuote(ref.table);
  if (ref.kind == K::Text)
    module = "fd_text(" + SqlQuote(ref.database) + ", " + SqlQuote(ref.table) + ", " +
             SqlQuote(ref.fixedWidth ? "fixed" : "delimited");
  if (ref.kind == K::FileDatabase)
    module = "fd_file(" + SqlQuote(ref.isam) + ", " + SqlQuote(ref.database) + ", " + SqlQuote(ref.table);
  return "CREATE VIRTUAL TABLE " + ref.sqlName + " USING " + module;
}

void Translator::Literals() {
  for (auto& tok : t_) {
    if (tok.kind == TokKind::DqStr) {
      // Jet reads a double-quoted text as a text literal.
      tok = {TokKind::Str, SqlQuote(Unquote(tok))};
    } else if (tok.kind == TokKind::Date) {
      auto dt = ParseDateText(std::string_view(tok.text).substr(1, tok.text.size() - 2));
      if (!dt) throw Fail("Syntax error in date in query expression " + tok.text + ".");
      tok = {TokKind::Str, SqlQuote(FormatCanonical(*dt))};
    }
  }
}

void Translator::References() {
  for (size_t i = 0; i < t_.size(); ++i) {
    if (t_[i].kind != TokKind::Bracket) continue;
    const std::string inner = Unquote(t_[i]);
    size_t dot = NextSig(t_, i + 1);
    // "[fdk_default_dbalias]." names the application database itself.
    if (SameName(Trim(inner), "fdk_default_dbalias") && PunctAt(t_, i + 1, ".")) {
      t_[i] = {TokKind::Space, " "};
      t_[i + 1] = {TokKind::Space, ""};
      size_t j = i + 2;
      while (j < t_.size() && t_[j].kind == TokKind::Space) t_[j++] = {TokKind::Space, ""};
      continue;
    }
    if (inner.find(';') == std::string::npos || !PunctAt(t_, dot, ".")) continue;
    size_t nameAt = NextSig(t_, dot + 1);
    if (nameAt >= t_.size() || (t_[nameAt].kind != TokKind::Word && t_[nameAt].kind != TokKind::Bracket))
      throw Fail("Syntax error: an external reference names no table.");
    const bool odbc = Upper(ParseConnect(inner).isam) == "ODBC";
    // A data source gets bracketed parts as they are written; its module
    // quotes them the data source's way.
    std::string table = odbc ? t_[nameAt].text : BareName(t_[nameAt]);
    size_t last = nameAt;
    // "[ODBC;...].dbo.client": the qualified name goes to the data source whole.
    while (odbc && PunctAt(t_, last + 1, ".") && last + 2 < t_.size() &&
           (t_[last + 2].kind == TokKind::Word || t_[last + 2].kind == TokKind::Bracket)) {
      table += "." + t_[last + 2].text;
      last += 2;
    }
    ExternalReference ref = MakeReference(inner, table, false);
    for (size_t k = i; k <= last; ++k) t_[k] = {TokKind::Space, ""};
    t_[i] = {TokKind::Raw, ref.sqlName};
    refsAt_[i] = ref;
    i = last;
  }
}

const std::map<std::string, std::string>& FunctionNames() {
  static const std::map<std::string, std::string> names = {
      {"IIF", "iif"},
      {"ISNULL", "fd_isnull"},
      {"NZ", "fd_nz"},
      {"NOW", "fd_now"},
      {"DATE", "fd_date"},
      {"TIME", "fd_time"},
      {"CDATE", "fd_cdate"},
      {"CVDATE", "fd_cdate"},
      {"DATEVALUE", "fd_datevalue"},
      {"TIMEVALUE", "fd_timevalue"},
      {"ISDATE", "fd_isdate"},
      {"ISNUMERIC", "fd_isnumeric"},
      {"FORMAT", "fd_format"},
      {"LEN", "fd_len"},
      {"MID", "fd_mid"},
      {"LEFT", "fd_left"},
      {"RIGHT", "fd_right"},
      {"UCASE", "fd_ucase"},
      {"LCASE", "fd_lcase"},
      {"TRIM", "fd_trim"},
      {"LTRIM", "fd_ltrim"},
      {"RTRIM", "fd_rtrim"},
      {"VAL", "fd_val"},
      {"CSTR", "fd_cstr"},
      {"CLNG", "fd_clng"},
      {"CINT", "fd_cint"},
      {"CDBL", "fd_cdbl"},
      {"CSNG", "fd_cdbl"},
      {"CCUR", "fd_ccur"},
      {"CBOOL", "fd_cbool"},
      {"INSTR", "fd_instr"},
      {"DAY", "fd_day"},
      {"MONTH", "fd_month"},
      {"YEAR", "fd_year"},
      {"HOUR", "fd_hour"},
      {"MINUTE", "fd_minute"},
      {"SECOND", "fd_second"},
      {"WEEKDAY", "fd_weekday"},
      {"DATEADD", "fd_dateadd"},
      {"DATEDIFF", "fd_datediff"},
      {"DATESERIAL", "fd_dateserial"},
      {"INT", "fd_int"},
      {"FIX", "fd_fix"},
      {"SGN", "fd_sgn"},
      {"ROUND", "fd_round"},
      {"SPACE", "fd_space"},
      {"ASC", "fd_asc"},
      {"CHR", "fd_chr"},
      {"STRCOMP", "fd_strcomp"},
      {"SWITCH", "fd_switch"},
      {"CHOOSE", "fd_choose"},
      {"DATEPART", "fd_datepart"},
      {"STR", "fd_str"},
      {"SQR", "fd_sqr"},
      {"EXP", "fd_exp"},
      {"LOG", "fd_log"},
      {"STRREVERSE", "fd_strreverse"},
      {"STRING", "fd_string"},
      // The "$" forms of the text functions give the same texts.
      {"LEFT$", "fd_left"},
      {"RIGHT$", "fd_right"},
      {"MID$", "fd_mid"},
      {"TRIM$", "fd_trim"},
      {"LTRIM$", "fd_ltrim"},
      {"RTRIM$", "fd_rtrim"},
      {"UCASE$", "fd_ucase"},
      {"LCASE$", "fd_lcase"},
      {"FORMAT$", "fd_format"},
      {"SPACE$", "fd_space"},
      {"CHR$", "fd_chr"},
      {"STR$", "fd_str"},
      {"STRING$", "fd_string"},
  };
  return names;
}

void Translator::Functions() {
  const auto& names = FunctionNames();
  for (size_t i = 0; i < t_.size(); ++i) {
    Tok& tok = t_[i];
    if (tok.kind != TokKind::Word) continue;
    size_t prev = PrevSig(t_, i);
    if (prev != std::string::npos && IsPunct(t_[prev], ".")) continue;  // a qualified column
    size_t next = NextSig(t_, i + 1);
    const std::string up = Upper(tok.text);
    if (PunctAt(t_, next, "(")) {
      auto it = names.find(up);
      if (it != names.end()) tok.text = it->second;
      continue;
    }
    if (up == "TRUE") tok = {TokKind::Raw, "1"};
    else if (up == "FALSE") tok = {TokKind::Raw, "0"};
    else if (up == "MOD") tok = {TokKind::Raw, "%"};
    else if (up == "DISTINCTROW") tok = {TokKind::Raw, "DISTINCT"};
    else if (up == "LIKE" && next < t_.size()) {
      Tok& pat = t_[next];
      if (pat.kind == TokKind::Str) {
        std::string body = Unquote(pat), conv;
        for (char c : body) {
          if (c == '[' || c == '#')
            throw Fail("LIKE patterns with character lists or \"#\" are not supported: " + pat.text);
          conv += c == '*' ? '%' : c == '?' ? '_' : c;
        }
        pat = {TokKind::Raw, SqlQuote(conv)};
      } else {
        // A pattern from a column or a parameter is converted when the row is read.
        size_t end = next;
        if (PunctAt(t_, NextSig(t_, next + 1), "(")) end = MatchParen(t_, NextSig(t_, next + 1));
        while (PunctAt(t_, end + 1, ".") && end + 2 < t_.size()) end += 2;
        t_[next].prefix = "fd_likepattern(" + t_[next].prefix;
        t_[end].text += ")";
      }
    }
  }
}

void Translator::Top() {
  for (size_t i = 0; i < t_.size(); ++i) {
    if (!IsWord(t_[i], "SELECT")) continue;
    size_t k = NextSig(t_, i + 1);
    if (WordAt(t_, k, "DISTINCT") || WordAt(t_, k, "ALL") || (k < t_.size() && t_[k].text == "DISTINCT"))
      k = NextSig(t_, k + 1);
    if (!WordAt(t_, k, "TOP")) continue;
    size_t num = NextSig(t_, k + 1);
    if (num >= t_.size() || t_[num].kind != TokKind::Number)
      throw Fail("Syntax error: TOP must be followed by a whole number.");
    if (WordAt(t_, NextSig(t_, num + 1), "PERCENT")) throw Fail("SELECT TOP n PERCENT is not supported.");
    const std::string count = t_[num].text;
    t_[k] = {TokKind::Space, ""};
    t_[num] = {TokKind::Space, ""};
    // The LIMIT goes where this SELECT's scope ends.
    int depth = 0;
    size_t end = t_.size();
    for (size_t j = i + 1; j < t_.size(); ++j) {
      if (IsPunct(t_[j], "(")) ++depth;
      if (IsPunct(t_[j], ")") && --depth < 0) {
        end = j;
        break;
      }
      if (IsPunct(t_[j], ";") && depth == 0) {
        end = j;
        break;
      }
    }
    if (end < t_.size()) t_[end].prefix += " LIMIT " + count;
    else t_.back().text += " LIMIT " + count;
  }
}

const std::set<std::string>& BoundaryWords() {
  static const std::set<std::string> words = {
      "SELECT",   "FROM", "WHERE", "AND",    "OR",     "NOT",    "AS",      "ON",    "SET",  "BY",     "HAVING",
      "WHEN",     "THEN", "ELSE",  "CASE",   "END",    "LIKE",   "BETWEEN", "IS",    "IN",   "VALUES", "INTO",
      "DISTINCT", "TOP",  "UNION", "ALL",    "ORDER",  "GROUP",  "JOIN",    "INNER", "LEFT", "RIGHT",  "OUTER",
      "ASC",      "DESC", "LIMIT", "EXISTS", "UPDATE", "DELETE", "INSERT",  "ESCAPE"};
  return words;
}

bool IsBoundary(const Tok& t) {
  if (t.kind == TokKind::Word) return BoundaryWords().count(Upper(t.text)) > 0;
  if (t.kind == TokKind::Punct)
    return t.text == "," || t.text == ";" || t.text == "=" || t.text == "<" || t.text == ">" || t.text == "<>" ||
           t.text == "<=" || t.text == ">=" || t.text == "!=" || t.text == "==" || t.text == "&";
  return false;
}

void Translator::Concat() {
  for (size_t i = 0; i < t_.size(); ++i) {
    if (!IsPunct(t_[i], "&")) continue;
    // Left operand: back to a boundary, skipping parenthesised groups.
    size_t l = i;
    for (size_t j = i; j > 0;) {
      --j;
      if (!Sig(t_[j])) continue;
      if (IsPunct(t_[j], ")")) {
        int depth = 0;
        for (;; --j) {
          if (IsPunct(t_[j], ")")) ++depth;
          if (IsPunct(t_[j], "(") && --depth == 0) break;
          if (j == 0) throw Fail("Syntax error: a parenthesis is not opened.");
        }
        l = j;
        continue;
      }
      if (IsPunct(t_[j], "(") || IsBoundary(t_[j])) break;
      l = j;
    }
    size_t r = i;
    for (size_t j = i + 1; j < t_.size(); ++j) {
      if (!Sig(t_[j])) continue;
      if (IsPunct(t_[j], "(")) {
        j = MatchParen(t_, j);
        r = j;
        continue;
      }
      if (IsPunct(t_[j], ")") || IsBoundary(t_[j])) break;
      r = j;
    }
    if (l == i || r == i) throw Fail("Syntax error: \"&\" needs a value on both sides.");
    const std::string left = Trim(Join(t_, l, i)), right = Trim(Join(t_, i + 1, r + 1));
    for (size_t k = l; k <= r; ++k) t_[k] = {TokKind::Space, ""};
    t_[l] = {TokKind::Raw, "fd_concat(" + left + ", " + right + ")"};
    i = r;
  }
}

void Translator::Delete(size_t kw) {
  auto from = FindTopWord(t_, kw + 1, t_.size(), "FROM");
  if (!from) throw Fail("Syntax error in DELETE statement: FROM is missing.");
  // "DELETE * FROM", "DELETE t.* FROM": the rows of the one table named after FROM.
  for (size_t k = kw + 1; k < *from; ++k) t_[k] = {TokKind::Space, ""};
  t_[kw].text += " ";
  size_t table = NextSig(t_, *from + 1);
  if (table >= t_.size()) throw Fail("Syntax error in DELETE statement: no table.");
  size_t after = NextSig(t_, table + 1);
  while (PunctAt(t_, after, ".")) after = NextSig(t_, NextSig(t_, after + 1) + 1);
  if (after < t_.size() && (IsPunct(t_[after], ",") || IsWord(t_[after], "JOIN") || IsWord(t_[after], "INNER")))
    throw Fail("DELETE from several tables is not supported.");
  if (after < t_.size() && t_[after].kind == TokKind::Word && !BoundaryWords().count(Upper(t_[after].text)))
    t_[after].prefix = "AS ";
}

struct UpdateItem {
  std::string table;
  std::string alias;
  std::string condition;  // ON condition that joined it
};

void Translator::Update(size_t kw) {
  auto set = FindTopWord(t_, kw + 1, t_.size(), "SET");
  if (!set) throw Fail("Syntax error in UPDATE statement: SET is missing.");
  auto where = FindTopWord(t_, *set + 1, t_.size(), "WHERE");
  size_t end = t_.size();
  for (size_t i : TopLevel(t_, *set + 1, t_.size()))
    if (IsPunct(t_[i], ";")) {
      end = i;
      break;
    }
  const size_t setEnd = where ? *where : end;

  // Tables: "a, b" or "a INNER JOIN b ON ...".
  std::vector<UpdateItem> items;
  std::vector<size_t> top = TopLevel(t_, kw + 1, *set);
  size_t segStart = kw + 1;
  std::string pendingCond;
  auto flushItem = [&](size_t segEnd, bool viaJoin) {
    std::vector<size_t> sig = TopLevel(t_, segStart, segEnd);
    size_t onAt = segEnd;
    for (size_t p : sig)
      if (IsWord(t_[p], "ON")) {
        onAt = p;
        break;
      }
    UpdateItem item;
    std::vector<size_t> head;
    for (size_t p : sig)
      if (p < onAt) head.push_back(p);
    if (head.empty()) throw Fail("Syntax error in UPDATE statement: a table is missing.");
    size_t nameEnd = head[0];
    size_t h = 1;
    while (h + 1 < head.size() + 1 && h < head.size() && IsPunct(t_[head[h]], ".")) {
      nameEnd = head[h + 1 < head.size() ? h + 1 : h];
      h += 2;
    }
    item.table = Trim(Join(t_, head[0], nameEnd + 1));
    if (h < head.size() && IsWord(t_[head[h]], "AS")) ++h;
    if (h < head.size()) item.alias = Trim(Join(t_, head[h], head[h] + 1));
    if (onAt < segEnd) item.condition = Trim(Join(t_, onAt + 1, segEnd));
    (void)viaJoin;
    items.push_back(item);
  };
  size_t joinAt = std::string::npos;
  for (size_t p : top) {
    if (p == joinAt) continue;
    if (IsPunct(t_[p], ",")) {
      flushItem(p, false);
      segStart = p + 1;
    } else if (IsWord(t_[p], "LEFT") || IsWord(t_[p], "RIGHT")) {
      throw Fail("UPDATE with an outer join is not supported.");
    } else if (IsWord(t_[p], "INNER")) {
      flushItem(p, true);
      size_t j = NextSig(t_, p + 1);
      if (!WordAt(t_, j, "JOIN")) throw Fail("Syntax error in JOIN operation.");
      segStart = j + 1;
      joinAt = j;
    } else if (IsWord(t_[p], "JOIN")) {
      flushItem(p, true);
      segStart = p + 1;
    }
  }
  flushItem(*set, false);

  // Assignments: "t.x = s.y, ...": the qualifier names the one table written.
  std::vector<std::string> assigns;
  std::string target;
  size_t aStart = *set + 1;
  std::vector<size_t> setTop = TopLevel(t_, *set + 1, setEnd);
  setTop.push_back(setEnd);
  for (size_t p : setTop) {
    if (p != setEnd && !IsPunct(t_[p], ",")) continue;
    std::vector<size_t> sig = TopLevel(t_, aStart, p);
    if (sig.empty()) throw Fail("Syntax error in UPDATE statement.");
    size_t colAt = sig[0];
    std::string qualifier;
    if (sig.size() >= 3 && IsPunct(t_[sig[1]], ".")) {
      qualifier = Trim(Join(t_, sig[0], sig[0] + 1));
      colAt = sig[2];
    }
    if (!qualifier.empty()) {
      if (target.empty()) target = qualifier;
      else if (!SameName(target, qualifier)) throw Fail("UPDATE of more than one table is not supported.");
    }
    assigns.push_back(Trim(Join(t_, colAt, p)));
    aStart = p + 1;
  }
  size_t ti = 0;
  if (!target.empty()) {
    bool found = false;
    for (size_t k = 0; k < items.size() && !found; ++k) {
      std::string name = items[k].table;
      size_t dot = name.rfind('.');
      std::string last = dot == std::string::npos ? name : name.substr(dot + 1);
      if (SameName(items[k].alias, target) || SameName(name, target) || SameName(last, target)) {
        ti = k;
        found = true;
      }
    }
    if (!found) throw Fail("UPDATE names a table that is not in its table list: " + target);
  }
  std::string sql = "UPDATE " + items[ti].table + (items[ti].alias.empty() ? "" : " AS " + items[ti].alias) + " SET ";
  for (size_t k = 0; k < assigns.size(); ++k) sql += (k ? ", " : "") + assigns[k];
  std::vector<std::string> conds;
  std::string fromList;
  for (size_t k = 0; k < items.size(); ++k) {
    if (!items[k].condition.empty()) conds.push_back(items[k].condition);
    if (k == ti) continue;
    fromList +=
        (fromList.empty() ? "" : ", ") + items[k].table + (items[k].alias.empty() ? "" : " AS " + items[k].alias);
  }
  if (!fromList.empty()) sql += " FROM " + fromList;
  if (where) conds.push_back(Trim(Join(t_, *where + 1, end)));
  if (!conds.empty()) {
    sql += " WHERE ";
    for (size_t k = 0; k < conds.size(); ++k) sql += (k ? " AND " : "") + ("(" + conds[k] + ")");
  }
  for (size_t k = kw; k < end; ++k) t_[k] = {TokKind::Space, ""};
  t_[kw] = {TokKind::Raw, sql};
}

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
  if (up == "MEMO" || up == "LONGTEXT" || up == "LONGCHAR" || up == "NOTE" || up == "NTEXT") {
    text = true;
    return "TEXT";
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
  if (up == "SINGLE" || up == "REAL" || up == "FLOAT4" || up == "IEEESINGLE") return "REAL";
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

void Translator::CreateTable(size_t kw) {
  size_t open = kw;
  while (open < t_.size() && !IsPunct(t_[open], "(")) ++open;
  if (open >= t_.size()) return;
  size_t close = MatchParen(t_, open);
  std::vector<size_t> top = TopLevel(t_, open + 1, close);
  top.push_back(close);
  // Jet's key columns are never Null; SQLite's PRIMARY KEY allows it unless told.
  std::set<std::string> keyColumns;
  size_t start = open + 1;
  for (size_t p : top) {
    if (p != close && !IsPunct(t_[p], ",")) continue;
    std::vector<size_t> sig = TopLevel(t_, start, p);
    start = p + 1;
    for (size_t k = 0; k + 2 < sig.size(); ++k) {
      if (!IsWord(t_[sig[k]], "PRIMARY") || !IsWord(t_[sig[k + 1]], "KEY") || !IsPunct(t_[sig[k + 2]], "(")) continue;
      size_t closeKey = MatchParen(t_, sig[k + 2]);
      for (size_t j = sig[k + 2] + 1; j < closeKey; ++j)
        if (t_[j].kind == TokKind::Word || t_[j].kind == TokKind::Bracket) keyColumns.insert(Upper(BareName(t_[j])));
    }
  }
  start = open + 1;
  for (size_t p : top) {
    if (p != close && !IsPunct(t_[p], ",")) continue;
    std::vector<size_t> sig = TopLevel(t_, start, p);
    start = p + 1;
    if (sig.size() < 2) continue;
    const std::string first = Upper(t_[sig[0]].text);
    if (first == "CONSTRAINT" || first == "PRIMARY" || first == "UNIQUE" || first == "FOREIGN" || first == "CHECK")
      continue;
    const bool keyColumn = keyColumns.count(Upper(BareName(t_[sig[0]]))) > 0;
    size_t typeAt = sig[1];
    if (t_[typeAt].kind != TokKind::Word) continue;
    std::string args;
    size_t last = typeAt;
    if (sig.size() > 2 && IsPunct(t_[sig[2]], "(")) {
      last = MatchParen(t_, sig[2]);
      args = Join(t_, sig[2], last + 1);
    }
    bool text = false, counter = false;
    std::string mapped = MapJetType(t_[typeAt].text, args, text, counter);
    std::string rest = Upper(Join(t_, last + 1, p));
    if (counter)
      mapped += rest.find("PRIMARY") == std::string::npos && keyColumns.empty() ? " PRIMARY KEY AUTOINCREMENT" : "";
    if (text && rest.find("COLLATE") == std::string::npos) mapped += " COLLATE NOCASE";
    const bool key = keyColumn || rest.find("PRIMARY") != std::string::npos;
    // "INTEGER PRIMARY KEY" would number rows itself; a Jet Long key is given.
    if (key && !counter && mapped == "INTEGER") mapped = "INT";
    if (key && rest.find("NOT NULL") == std::string::npos) mapped += " NOT NULL";
    for (size_t k = typeAt; k <= last; ++k) t_[k] = {TokKind::Space, ""};
    t_[typeAt] = {TokKind::Raw, mapped};
  }
}

void Translator::CreateIndex(size_t kw) {
  auto on = FindTopWord(t_, kw + 1, t_.size(), "ON");
  if (!on) return;
  size_t table = NextSig(t_, *on + 1);
  auto ref = refsAt_.find(table);
  if (ref != refsAt_.end()) {
    if (ref->second.kind != ExternalReference::Kind::SqliteFile)
      throw Fail("An index cannot be created on an external table of this kind.");
    // SQLite names the schema on the index, not on the table.
    size_t dot = ref->second.sqlName.find('.');
    size_t name = PrevSig(t_, *on);
    t_[name].prefix = ref->second.sqlName.substr(0, dot + 1) + t_[name].prefix;
    t_[table] = {TokKind::Raw, ref->second.sqlName.substr(dot + 1)};
  }
  // "WITH PRIMARY", "WITH DISALLOW NULL", "WITH IGNORE NULL": Jet's index options.
  if (auto with = FindTopWord(t_, *on + 1, t_.size(), "WITH")) {
    for (size_t k = *with; k < t_.size() && !IsPunct(t_[k], ";"); ++k) t_[k] = {TokKind::Space, ""};
  }
}

void Translator::SelectInto(size_t into, size_t from) {
  std::vector<size_t> sig = TopLevel(t_, into + 1, from);
  if (sig.empty()) throw Fail("Syntax error in SELECT ... INTO: no table.");
  std::string targetSql;
  std::optional<ExternalReference> targetRef;
  auto r = refsAt_.find(sig[0]);
  if (r != refsAt_.end()) {
    targetRef = r->second;
  } else {
    size_t nameEnd = 0;
    while (nameEnd + 2 < sig.size() && IsPunct(t_[sig[nameEnd + 1]], ".")) nameEnd += 2;
    std::string table = BareName(t_[sig[nameEnd]]);
    size_t k = nameEnd + 1;
    if (k < sig.size() && IsWord(t_[sig[k]], "IN")) {
      // INTO t IN 'file' | INTO t IN '' [Text;DATABASE=...] | INTO t IN [connect]
      std::string file, connect;
      for (size_t j = k + 1; j < sig.size(); ++j) {
        const Tok& tk = t_[sig[j]];
        if (tk.kind == TokKind::Str) file = Unquote(tk);
        else if (tk.kind == TokKind::Bracket) connect = Unquote(tk);
        else throw Fail("Syntax error in the IN part of SELECT ... INTO.");
      }
      if (connect.empty()) connect = ";DATABASE=" + file;
      else if (!file.empty() && connect.find("DATABASE=") == std::string::npos) connect += ";DATABASE=" + file;
      targetRef = MakeReference(connect, table, true);
    } else if (k < sig.size()) {
      throw Fail("Syntax error in SELECT ... INTO.");
    } else {
      targetSql = Trim(Join(t_, sig[0], sig[nameEnd] + 1));
    }
  }
  std::string prefix;
  if (targetRef) {
    targetRef->isTarget = targetRef->kind != ExternalReference::Kind::SqliteFile;
    Declare(*targetRef, targetRef->kind == ExternalReference::Kind::SqliteFile);
    targetSql = targetRef->sqlName;
    if (targetRef->isTarget) prefix = CreatePrefix(*targetRef);
  }
  for (size_t k = into; k < from; ++k) t_[k] = {TokKind::Space, ""};
  t_[into].text = " ";
  out_.selectInto = true;
  // Sheets are named with "$" by Jet's writers; the name itself has none.
  refsAt_.erase(r == refsAt_.end() ? t_.size() : sig[0]);
  pendingInto_ = {targetSql, prefix};
}

void Translator::StatementForms() {
  size_t first = NextSig(t_, 0);
  if (first >= t_.size()) return;
  if (IsWord(t_[first], "DELETE")) return Delete(first);
  if (IsWord(t_[first], "UPDATE")) return Update(first);
  if (IsWord(t_[first], "CREATE")) {
    size_t k = NextSig(t_, first + 1);
    if (WordAt(t_, k, "UNIQUE")) k = NextSig(t_, k + 1);
    if (WordAt(t_, k, "TABLE")) return CreateTable(k);
    if (WordAt(t_, k, "INDEX")) return CreateIndex(k);
    return;
  }
  if (IsWord(t_[first], "SELECT")) {
    auto into = FindTopWord(t_, first + 1, t_.size(), "INTO");
    auto from = FindTopWord(t_, first + 1, t_.size(), "FROM");
    if (into && (!from || *into < *from)) {
      if (!from) throw Fail("SELECT ... INTO needs a FROM part.");
      SelectInto(*into, *from);
    }
  }
}

Translation Translator::Run() {
  Literals();
  References();
  Functions();
  Top();
  Concat();
  StatementForms();
  for (auto& [at, ref] : refsAt_) Declare(ref);
  std::string sql = Trim(Join(t_, 0, t_.size()));
  while (!sql.empty() && sql.back() == ';') sql = Trim(sql.substr(0, sql.size() - 1));
  if (out_.selectInto) {
    sql = "SELECT fd_select_into(" + SqlQuote(pendingInto_.first) + ", " +
          (pendingInto_.second.empty() ? std::string("NULL") : SqlQuote(pendingInto_.second)) + ", " + SqlQuote(sql) +
          ")";
  }
  out_.statement = sql;
  // Cleanup in reverse order of declaration.
  std::reverse(out_.cleanup.begin(), out_.cleanup.end());
  return out_;
}

}  // namespace

Translation TranslateJet(std::string_view jet) {
  try {
    return Translator(jet).Run();
  } catch (const fdk::Error& e) {
    // A failure may quote a piece of the statement, and statements carry
    // the passwords of their ODBC links.
    throw fdk::Error(e.number(), e.source(), MaskSecrets(e.description()));
  }
}

std::string MaskSecrets(std::string_view text) {
  std::string out(text);
  const std::string upper = Upper(out);
  std::string result;
  size_t i = 0;
  while (i < out.size()) {
    size_t hit = std::string::npos, keyLen = 0;
    for (const char* key : {"PWD=", "PASSWORD="}) {
      size_t p = upper.find(key, i);
      if (p != std::string::npos && p < hit) hit = p, keyLen = std::char_traits<char>::length(key);
    }
    if (hit == std::string::npos) {
      result += out.substr(i);
      break;
    }
    result += out.substr(i, hit + keyLen - i) + "***";
    size_t end = hit + keyLen;
    if (end < out.size() && out[end] == '{') {
      // "}}" is a brace inside the braced value.
      size_t close = out.find('}', end);
      while (close != std::string::npos && close + 1 < out.size() && out[close + 1] == '}') {
        close = out.find('}', close + 2);
      }
      end = close == std::string::npos ? out.size() : close + 1;
    } else {
      // A doubled quote is a quote inside a SQL text, part of the value.
      while (end < out.size() && out[end] != ';' && out[end] != ']') {
        const char c = out[end];
        if (c == '\'' || c == '"') {
          if (end + 1 < out.size() && out[end + 1] == c) {
            end += 2;
            continue;
          }
          break;
        }
        ++end;
      }
    }
    i = end;
  }
  return result;
}

}  // namespace appdb
