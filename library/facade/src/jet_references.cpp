#include "fdk/facade/jet_references.h"

#include <array>
#include <utility>

#include "fdk/facade/alias_record.h"
#include "fdk/foundation/errors.h"
#include "fdk/foundation/text_scan.h"
#include "vb/collection.h"
#include "vb/text.h"

namespace fdk {

namespace {

const vb::Collection& IsamTypeTable() {
  static const vb::Collection table = [] {
    constexpr std::array<std::string_view, 6> templates = {"",
                                                           "[%s;DATABASE=%s;].",
                                                           "[%s;DATABASE=%s;].[%s$]",
                                                           "[%s;DATABASE=%s].[%s#TXT]",
                                                           "[%s Import;DATABASE=%s].",
                                                           "[%s;DATABASE=%s;].[%s#TXT]"};
    const std::array<std::pair<std::string_view, int>, 20> kinds = {{
        {"Access", 1},      {"dBaseIII", 1},    {"dBaseIV", 1},     {"dBase 5.0", 1}, {"Lotus WJ2", 1},
        {"Lotus WJ3", 1},   {"Lotus WK1", 1},   {"Lotus WK3", 1},   {"Lotus WK4", 1}, {"Paradox 3.X", 1},
        {"Paradox 4.X", 1}, {"Paradox 5.X", 1}, {"Paradox 7.X", 1}, {"Excel 3.0", 2}, {"Excel 4.0", 2},
        {"Excel 5.0", 2},   {"Excel 8.0", 2},   {"Text", 3},        {"HTML", 4},      {"Text;FMT=Fixed", 5},
    }};
    vb::Collection built;
    for (const auto& [kind, group] : kinds) {
      built.Add(vb::Variant(std::string(templates[static_cast<size_t>(group)])), std::string(kind));
    }
    return built;
  }();
  return table;
}

// Replaces the first "%s" of the template.
bool FillSlot(std::string& text, std::string_view value) {
  size_t at = text.find("%s");
  if (at == std::string::npos) return false;
  text.replace(at, 2, value);
  return true;
}

}  // namespace

std::string IsamReferenceTemplate(std::string_view dbType) {
  return vb::CStr(IsamTypeTable().Item(vb::Variant(std::string(dbType))));
}

bool IsOdbcKind(std::string_view dbType) {
  return dbType == "JET" || dbType == "SQL" || dbType == "ORA" || dbType == "DB2" || dbType == "ODBC";
}

std::string OdbcLinkReference(const AliasFacts& alias) {
  std::string link = "[ODBC;DSN=" + alias.dsn;
  if (!alias.database.empty()) link += ";DATABASE=" + alias.database;
  if (!alias.uid.empty()) link += ";UID=" + alias.uid + ";PWD=" + alias.pwd;
  link += "].";
  return link;
}

void RemoveAliasPrefix(std::string& statement, std::string& name) {
  name = "[" + name + "].";
  for (size_t at = statement.find(name); at != std::string::npos; at = statement.find(name, at)) {
    statement.erase(at, name.size());
  }
}

int ServerKindOfAlias(std::string_view name, const AliasDirectory& aliases) {
  if (name.empty() || name == "VOK" || name == "KLOM") return 2;
  return aliases.Lookup(name).channelType;
}

void ExternalReferenceOfAlias(std::string& statement, const AliasFacts& alias, std::string_view homeAlias,
                              const AliasDirectory& aliases) {
  int homeKind = ServerKindOfAlias(homeAlias, aliases);
  const std::string pattern = "[" + vb::Lower(alias.name) + "].";
  // Each search goes on after the reference just written, so a reference
  // whose text happens to hold the pattern is not rewritten again.
  for (size_t at = statement.find(pattern); at != std::string::npos; at = statement.find(pattern, at)) {
    if (homeKind != 2) RaiseLibError(liberr::kUnsupportedServer);
    if (!IsOdbcKind(alias.dbType)) {
      std::string reference = IsamReferenceTemplate(alias.dbType);
      FillSlot(reference, alias.dbType == "Access" ? std::string_view() : std::string_view(alias.dbType));
      FillSlot(reference, alias.database);
      if (reference.find("%s") != std::string::npos) {
        int position = static_cast<int>(at + pattern.size()) + 1;
        std::string table = NextIdentifier(statement, position);
        FillSlot(reference, table);
        // position is 1-based and rests after the table name.
        statement.replace(at, static_cast<size_t>(position - 1) - at, reference);
      } else {
        statement.replace(at, pattern.size(), reference);
      }
      at += reference.size();
    } else {
      if (alias.dbType == "DB2") {
        int position = static_cast<int>(at + pattern.size()) + 1;
        int begin = SkipBlanks(statement, position);
        std::string name = NextQualifiedName(statement, position);
        statement.replace(static_cast<size_t>(begin - 1), name.size(), vb::Upper(name));
      }
      std::string link = OdbcLinkReference(alias);
      statement.replace(at, pattern.size(), link);
      at += link.size();
    }
  }
}

std::string FormatQuery(std::string& statement, std::string homeAlias, const AliasDirectory& aliases) {
  if (homeAlias.find("].") != std::string::npos) homeAlias = AliasOfName(homeAlias);
  const std::string home = vb::Lower(homeAlias);
  for (const AliasFacts& alias : aliases.Registered()) {
    if (vb::Lower(alias.name) != home) {
      ExternalReferenceOfAlias(statement, alias, homeAlias, aliases);
    } else {
      // References are written in lower case by the analyzer; callers that
      // kept the registered spelling lose theirs too.
      std::string registered = alias.name;
      RemoveAliasPrefix(statement, registered);
      std::string lower = home;
      RemoveAliasPrefix(statement, lower);
    }
  }
  if (homeAlias.empty()) {
    std::string name(kDefaultAliasName);
    RemoveAliasPrefix(statement, name);
  }
  if (statement.find(kDefaultAliasName) != std::string::npos) {
    ExternalReferenceOfAlias(statement, aliases.DefaultAlias(), homeAlias, aliases);
  }
  return statement;
}

}  // namespace fdk
