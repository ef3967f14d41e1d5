#include "jet_references.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>

#include "appdb_error.h"
#include "drivermap/drivermap.h"
#include "vb/text.h"

namespace appdb {
namespace {

using vb::SameName;
using vb::SqlQuote;
using vb::Trim;
using vb::Upper;

uint64_t Fnv(std::string_view s) {
  uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  return h;
}

// A stable SQLite name per reference: the same reference in two statements
// reaches the same declaration.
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
  c.isam = Trim(text.substr(0, semi));
  if (semi == std::string_view::npos) return c;
  c.afterIsam = std::string(text.substr(semi + 1));
  std::string_view rest = text.substr(semi + 1);
  while (!rest.empty()) {
    size_t end = rest.find(';');
    std::string_view item = rest.substr(0, end);
    size_t eq = item.find('=');
    if (eq != std::string_view::npos) c.keys[Upper(Trim(item.substr(0, eq)))] = Trim(item.substr(eq + 1));
    if (end == std::string_view::npos) break;
    rest = rest.substr(end + 1);
  }
  return c;
}

// A new or empty file: SQLite is what this system creates.
bool IsSqliteOrNewFile(const std::string& path) {
  switch (drivermap::DetectFileKind(path)) {
    case drivermap::FileKind::Missing:
    case drivermap::FileKind::Sqlite: return true;
    case drivermap::FileKind::Jet: return false;
    case drivermap::FileKind::Other: break;
  }
  std::error_code ec;
  return std::filesystem::file_size(path, ec) == 0 && !ec;
}

// "fd_odbc('conn', 'table'": the virtual-table module and its arguments,
// without the closing parenthesis, which CREATE ... AS's columns may follow.
std::string ModuleCall(const ExternalReference& ref) {
  using K = ExternalReference::Kind;
  switch (ref.kind) {
    case K::Odbc: return "fd_odbc(" + SqlQuote(ref.database) + ", " + SqlQuote(ref.table);
    case K::Text:
      return "fd_text(" + SqlQuote(ref.database) + ", " + SqlQuote(ref.table) + ", " +
             SqlQuote(ref.fixedWidth ? "fixed" : "delimited");
    case K::FileDatabase:
      return "fd_file(" + SqlQuote(ref.isam) + ", " + SqlQuote(ref.database) + ", " + SqlQuote(ref.table);
    case K::SqliteFile: break;
  }
  return {};
}

// "orders#TXT" names the file "orders.txt".
std::string TextFileName(std::string file) {
  size_t hash = file.rfind('#');
  if (hash != std::string::npos) file = file.substr(0, hash) + "." + vb::Lower(std::string_view(file).substr(hash + 1));
  return file;
}

}  // namespace

ExternalReference MakeReference(const std::string& connectText, const std::string& table, bool target) {
  ConnectText c = ParseConnect(connectText);
  ExternalReference ref;
  ref.isTarget = target;
  ref.isam = c.isam;
  ref.table = table;
  const std::string upperIsam = Upper(c.isam);
  if (upperIsam == "ODBC") {
    ref.kind = ExternalReference::Kind::Odbc;
    ref.database = c.afterIsam;
    ref.sqlName = "temp." + ShortId("odbc|" + ref.database + "|" + table);
    return ref;
  }
  auto db = c.keys.find("DATABASE");
  if (db == c.keys.end() || db->second.empty())
    throw Fail("The external reference names no DATABASE: [" + MaskSecrets(connectText) + "]");
  ref.database = db->second;
  if (upperIsam.empty() || upperIsam == "ACCESS" || upperIsam == "JET") {
    ref.isam = "Access";
    if (IsSqliteOrNewFile(ref.database)) {
      ref.kind = ExternalReference::Kind::SqliteFile;
      ref.sqlName = ShortId("file|" + ref.database) + "." + vb::QuoteIdentifier(table);
      return ref;
    }
    ref.kind = ExternalReference::Kind::FileDatabase;
  } else if (upperIsam == "TEXT") {
    ref.kind = ExternalReference::Kind::Text;
    auto fmt = c.keys.find("FMT");
    ref.fixedWidth = fmt != c.keys.end() && SameName(fmt->second, "Fixed");
    ref.table = TextFileName(table);
    ref.sqlName = "temp." + ShortId("text|" + ref.database + "|" + ref.table + (ref.fixedWidth ? "|fixed" : ""));
    return ref;
  } else {
    // "[HTML Import;...]" names the kind "HTML Import"; the file kinds know it as such.
    ref.kind = ExternalReference::Kind::FileDatabase;
  }
  ref.sqlName = "temp." + ShortId("file|" + ref.isam + "|" + ref.database + "|" + table);
  return ref;
}

void DeclareReference(JetStatement& st, const ExternalReference& ref, bool createFile) {
  if (!st.declared.insert(ref.sqlName + (ref.isTarget ? "|target" : "")).second) return;
  st.out.references.push_back(ref);
  if (ref.kind == ExternalReference::Kind::SqliteFile) {
    const std::string schema = ref.sqlName.substr(0, ref.sqlName.find('.'));
    if (!st.declared.insert("schema|" + schema).second) return;
    st.out.prelude.push_back("SELECT fd_attach(" + SqlQuote(ref.database) + ", " + SqlQuote(schema) + ", " +
                             (createFile ? "1" : "0") + ")");
    st.out.cleanup.push_back("SELECT fd_detach(" + SqlQuote(schema) + ")");
    return;
  }
  st.out.cleanup.push_back("DROP TABLE IF EXISTS " + ref.sqlName);
  if (ref.isTarget) return;  // fd_select_into creates it
  st.out.prelude.push_back("CREATE VIRTUAL TABLE IF NOT EXISTS " + ref.sqlName + " USING " + ModuleCall(ref) + ")");
}

std::string CreateTablePrefix(const ExternalReference& ref) {
  return "CREATE VIRTUAL TABLE " + ref.sqlName + " USING " + ModuleCall(ref);
}

void ResolveReferences(JetStatement& st) {
  Toks& t = st.toks;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i].kind != TokKind::Bracket) continue;
    const std::string inner = Unquote(t[i]);
    // "[fdk_default_dbalias]." names the application database itself.
    if (SameName(Trim(inner), "fdk_default_dbalias") && PunctAt(t, i + 1, ".")) {
      t[i] = {TokKind::Space, " "};
      size_t j = i + 2;
      while (j < t.size() && t[j].kind == TokKind::Space) ++j;
      Blank(t, i + 1, j);
      continue;
    }
    size_t dot = NextSig(t, i + 1);
    if (inner.find(';') == std::string::npos || !PunctAt(t, dot, ".")) continue;
    size_t nameAt = NextSig(t, dot + 1);
    // "[...]. WHERE": a clause word is no table name, and must not be taken for one.
    if (nameAt >= t.size() || (t[nameAt].kind != TokKind::Word && t[nameAt].kind != TokKind::Bracket) ||
        (t[nameAt].kind == TokKind::Word && IsClauseWord(Upper(t[nameAt].text))))
      throw Fail("Syntax error: an external reference names no table.");
    const bool odbc = Upper(ParseConnect(inner).isam) == "ODBC";
    // A data source gets bracketed parts as they are written; its module
    // quotes them the data source's way.
    std::string table = odbc ? t[nameAt].text : BareName(t[nameAt]);
    size_t last = nameAt;
    // "[ODBC;...].dbo.client": the qualified name goes to the data source whole.
    while (odbc && PunctAt(t, last + 1, ".") && last + 2 < t.size() &&
           (t[last + 2].kind == TokKind::Word || t[last + 2].kind == TokKind::Bracket)) {
      table += "." + t[last + 2].text;
      last += 2;
    }
    ExternalReference ref = MakeReference(inner, table, false);
    Blank(t, i, last + 1);
    t[i] = {TokKind::Raw, ref.sqlName};
    st.references[i] = ref;
    i = last;
  }
}

}  // namespace appdb
