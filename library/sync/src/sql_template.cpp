// Expansion of the synchronization engine's SQL templates.

#include "fdk/sync/sql_template.h"

#include <array>

#include "fdk/foundation/errors.h"
#include "vb/text.h"

namespace fdk {

namespace {

// Turns a SQL template with tokens in braces into the statement for one SpecPair.
// ExpandSqlTemplate cuts the template at its braces and hands each token to ExpandToken, which
// sends a token holding "=" to PairToken and any other to NameToken. Column lists come mostly from
// Pairs, which walks the names and keyFlags by index, so the vectors of a pair must stay aligned.
// Nothing is kept between calls: the result depends on the template and the pair alone.
constexpr std::string_view kWorkTablePrefix = "[fdk_default_dbalias].";

// NameToken takes these names in two forms: as written they give the prefixed table, with a "2"
// appended the bare one, so {SourceExtraKey2} gives SourceExtraKey.
constexpr std::array<std::string_view, 10> kWorkTables = {
    "SourceExtraAll",  "SourceExtraKey", "TargetExtraKey", "SourceUnlikeAll", "TargetUnlikeAll",
    "TargetUnlikeKey", "SourceLikeKey",  "TargetLikeKey",  "TargetCommonKey", "KEY_REGION"};

// "P" keeps the key columns, "N" the others, and a different kind, such as the empty one, keeps
// every column. The comparison is exact, so Pairs upper-cases the kind first.
bool Taken(bool isKey, std::string_view kind) {
  if (kind == "P") return isKey;
  if (kind == "N") return !isKey;
  return true;
}

// The pattern with its first "$1" and its first "$2" replaced, in one pass
// over the pattern: a name holding "$2" is not replaced again.
void AppendFilled(std::string& out, std::string_view pattern, std::string_view one, std::string_view two) {
  bool oneDone = false;
  bool twoDone = false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    // A "$" at the very end has no digit to look at and is copied as it stands, as is a marker
    // that was already filled once.
    if (pattern[i] == '$' && i + 1 < pattern.size()) {
      if (!oneDone && pattern[i + 1] == '1') {
        out += one;
        oneDone = true;
        ++i;
        continue;
      }
      if (!twoDone && pattern[i + 1] == '2') {
        out += two;
        twoDone = true;
        ++i;
        continue;
      }
    }
    out += pattern[i];
  }
}

// With the pattern "t.$1 = s.$2", first {ID, NAME}, second {CODE, TITLE}, flags {true, false} and
// kind "N" the result is "t.NAME = s.TITLE". The walk ends with the shorter of first and keyFlags,
// and the text is empty when no column is of the kind.
std::string Pairs(std::string_view pattern, const std::vector<std::string>& first,
                  const std::vector<std::string>& second, const std::vector<bool>& keyFlags, std::string_view separator,
                  std::string_view kind, bool paired) {
  const std::string upperKind = vb::Upper(kind);
  std::string out;
  bool any = false;
  for (size_t i = 0; i < first.size() && i < keyFlags.size(); ++i) {
    if (!Taken(keyFlags[i], upperKind)) continue;
    // Whether a separator is due depends on what was written, not on i: with kind "N" the skipped
    // keys leave the first written column at an index above 0.
    if (any) out += separator;
    any = true;
    // Without a partner name, "$2" is replaced by itself and so stays in the output.
    AppendFilled(out, pattern, first[i], paired && i < second.size() ? std::string_view(second[i]) : "$2");
  }
  return out;
}

// The name at the first key position, empty without keys.
std::string FirstKey(const std::vector<std::string>& columns, const std::vector<bool>& keyFlags) {
  for (size_t i = 0; i < columns.size() && i < keyFlags.size(); ++i) {
    if (keyFlags[i]) return columns[i];
  }
  return {};
}

// The table without its alias prefix.
std::string BareTable(const std::string& table) {
  // For "[main].ORDERS" the marker is found at 5 and the name starts at 7.
  const size_t marker = table.find("].");
  return marker == std::string::npos ? table : table.substr(marker + 2);
}

// An empty condition takes the words around it away too. "WHERE {S_FILTER&} (1=2)" thus stays
// valid without a filter, and with one the parentheses keep an OR inside it from mixing with the
// AND that follows.
std::string Wrapped(std::string_view before, std::string_view condition, std::string_view after) {
  if (condition.empty()) return {};
  return std::string(before) + std::string(condition) + std::string(after);
}

std::string ParameterList(size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) out += i ? ", ?" : "?";
  return out;
}

// {a.X=b.Y}: key pairs "a.$1=b.$2", each list the source names when its
// word is SKEY, else the target names.
std::string GenericKeyPairs(std::string_view token, const SpecPair& pair) {
  // For "{t.TKEY=s.SKEY}" the sides are "t.TKEY" and "s.SKEY", the prefixes "t." and "s.", and the
  // pattern becomes "t.$1=s.$2".
  const std::string_view inner = token.substr(1, token.size() - 2);
  const size_t equals = inner.find('=');
  const std::string_view sides[2] = {inner.substr(0, equals), inner.substr(equals + 1)};
  std::string_view prefixes[2];
  const std::vector<std::string>* lists[2];
  for (int k = 0; k < 2; ++k) {
    const size_t dot = sides[k].find('.');
    // The prefix keeps its dot; a side without a dot gets an empty prefix and so bare column
    // names.
    const size_t wordStart = dot == std::string_view::npos ? 0 : dot + 1;
    prefixes[k] = sides[k].substr(0, wordStart);
    lists[k] = sides[k].substr(wordStart) == "SKEY" ? &pair.sourceColumns : &pair.targetColumns;
  }
  const std::string pattern = std::string(prefixes[0]) + "$1=" + std::string(prefixes[1]) + "$2";
  return ExpandColumnPairs(pattern, *lists[0], *lists[1], pair.keyFlags, " AND ", "P");
}

std::string PairToken(std::string_view token, const SpecPair& pair) {
  const auto& s = pair.sourceColumns;
  const auto& t = pair.targetColumns;
  const auto& keys = pair.keyFlags;
  // The fixed tokens must be compared before the generic form, which would take a side such as
  // "?&" for a column word. Where the pattern has no "$2", the second list is only a filler.
  if (token == "{t.TNOKEY=s.SNOKEY,}") return ExpandColumnPairs("t.$1 = s.$2", t, s, keys, ", ", "N");
  if (token == "{TNOKEY=?,}") return ExpandColumnPairs("$1 = ?", t, t, keys, ", ", "N");
  if (token == "{TKEY=?&}") return ExpandColumnPairs("$1 = ?", t, t, keys, " AND ", "P");
  if (token == "{SKEY=?&}") return ExpandColumnPairs("$1 = ?", s, s, keys, " AND ", "P");
  return GenericKeyPairs(token, pair);
}

// A target key ID paired with the source key CODE becomes "t.ID AS CODE", so the result carries
// the source's column names. Names that SameName holds equal need no AS.
std::string KeysWithSourceNames(const SpecPair& pair) {
  std::string out;
  for (size_t i = 0; i < pair.targetColumns.size() && i < pair.keyFlags.size(); ++i) {
    if (!pair.keyFlags[i]) continue;
    if (!out.empty()) out += ", ";
    out += "t." + pair.targetColumns[i];
    if (i < pair.sourceColumns.size() && !vb::SameName(pair.targetColumns[i], pair.sourceColumns[i])) {
      out += " AS " + pair.sourceColumns[i];
    }
  }
  return out;
}

// Names are matched exactly, including case and spaces; an unknown one gives an empty text and
// raises nothing.
std::string NameToken(std::string_view token, const SpecPair& pair) {
  const auto& s = pair.sourceColumns;
  const auto& t = pair.targetColumns;
  const auto& keys = pair.keyFlags;
  const std::string_view name = token.substr(1, token.size() - 2);
  if (name == "SOURCE") return pair.sourceTable;
  if (name == "TARGET") return pair.targetTable;
  if (name == "SOURCE2") return BareTable(pair.sourceTable);
  if (name == "TARGET2") return BareTable(pair.targetTable);
  if (name == "WHERE S_FILTER") return Wrapped(" WHERE (", pair.sourceFilter, ") ");
  if (name == "WHERE T_FILTER") return Wrapped(" WHERE (", pair.targetFilter, ") ");
  if (name == "S_FILTER&") return Wrapped("(", pair.sourceFilter, ") AND ");
  if (name == "T_FILTER&") return Wrapped("(", pair.targetFilter, ") AND ");
  // This token and the next differ in which filter comes first. With one filter empty the other
  // stands alone, and with both empty the WHERE goes as well.
  if (name == "WHERE S_FILTER&T_FILTER") {
    return Wrapped(" WHERE (", JoinFilters(pair.sourceFilter, pair.targetFilter), ") ");
  }
  if (name == "WHERE T_FILTER&S_FILTER") {
    return Wrapped(" WHERE (", JoinFilters(pair.targetFilter, pair.sourceFilter), ") ");
  }
  if (name == "T_FILTER&S_FILTER&") return Wrapped(" (", JoinFilters(pair.targetFilter, pair.sourceFilter), ") AND ");
  if (name == "SKEY") return ExpandColumnList("$1", s, keys, "P");
  if (name == "TKEY") return ExpandColumnList("$1", t, keys, "P");
  if (name == "s.SKEY") return ExpandColumnList("s.$1", s, keys, "P");
  if (name == "t.TKEY") return ExpandColumnList("t.$1", t, keys, "P");
  if (name == "s.SNOKEY") return ExpandColumnList("s.$1", s, keys, "N");
  if (name == "t.TNOKEY") return ExpandColumnList("t.$1", t, keys, "N");
  if (name == "SALL") return ExpandColumnList("$1", s, keys, "");
  if (name == "TALL") return ExpandColumnList("$1", t, keys, "");
  if (name == "s.SALL") return ExpandColumnList("s.$1", s, keys, "");
  if (name == "t.TALL") return ExpandColumnList("t.$1", t, keys, "");
  if (name == "?TALL") return ParameterList(t.size());
  if (name == "SKEY1") return FirstKey(s, keys);
  if (name == "TKEY1") return FirstKey(t, keys);
  // Without a key column this would be the lone prefix "s.", so the SKEY1 and TKEY1 tokens count
  // on a pair with at least one key, which ParseTableInfo demands.
  if (name == "s.SKEY1") return "s." + FirstKey(s, keys);
  if (name == "c.SKEY1") return "c." + FirstKey(s, keys);
  if (name == "t.TKEY1") return "t." + FirstKey(t, keys);
  if (name == "t.TKEY AS SKEY") return KeysWithSourceNames(pair);
  // These two names have the prefixed form only; a "2" after them is not recognized.
  if (name == "SUCCESS_UNLIKE" || name == "SUCCESS_SEXTRA") return std::string(kWorkTablePrefix) + std::string(name);
  for (const std::string_view table : kWorkTables) {
    if (name == table) return std::string(kWorkTablePrefix) + std::string(table);
    if (name.size() == table.size() + 1 && name.substr(0, table.size()) == table && name.back() == '2') {
      return std::string(table);
    }
  }
  return {};
}

}  // namespace

// The separator is fixed here, and since no second list is in play a "$2" in the pattern is left
// alone.
std::string ExpandColumnList(std::string_view pattern, const std::vector<std::string>& columns,
                             const std::vector<bool>& keyFlags, std::string_view kind) {
  return Pairs(pattern, columns, columns, keyFlags, ", ", kind, false);
}

// One index stands for one column pair: first[i] fills "$1", second[i] fills "$2", and keyFlags[i]
// decides for both.
std::string ExpandColumnPairs(std::string_view pattern, const std::vector<std::string>& first,
                              const std::vector<std::string>& second, const std::vector<bool>& keyFlags,
                              std::string_view separator, std::string_view kind) {
  return Pairs(pattern, first, second, keyFlags, separator, kind, true);
}

std::string JoinFilters(std::string_view first, std::string_view second) {
  const std::string a = vb::Trim(first);
  const std::string b = vb::Trim(second);
  if (a.empty()) return b;
  if (b.empty()) return a;
  // "A=1 OR B=2" joined with "C=3" needs the parentheses, since AND would otherwise bind before
  // the OR.
  return "(" + a + ") AND (" + b + ")";
}

std::string ExpandToken(std::string_view token, const SpecPair& pair) {
  if (token.size() < 2 || token.front() != '{' || token.back() != '}') return {};
  // The "=" alone decides the route, as none of the names NameToken knows holds one.
  if (token.find('=') != std::string_view::npos) return PairToken(token, pair);
  return NameToken(token, pair);
}

std::string ExpandSqlTemplate(std::string_view sqlTemplate, const SpecPair& pair) {
  std::string out;
  out.reserve(sqlTemplate.size() * 2);
  size_t at = 0;
  while (at < sqlTemplate.size()) {
    // Looking for both braces lets a stray "}" be noticed instead of copied into the statement.
    const size_t open = sqlTemplate.find_first_of("{}", at);
    if (open == std::string_view::npos) {
      out += sqlTemplate.substr(at);
      break;
    }
    const size_t close = sqlTemplate.find_first_of("{}", open + 1);
    // Three cases fail: a "}" with no "{" before it, a "{" that is never closed, and a "{" inside
    // an open token. The npos test must precede the use of close as an index.
    if (sqlTemplate[open] == '}' || close == std::string_view::npos || sqlTemplate[close] == '{') {
      RaiseLibError(liberr::kInternalError, "unbalanced brace in SQL template " + std::string(sqlTemplate));
    }
    out += sqlTemplate.substr(at, open - at);
    // The token goes over with its braces, which ExpandToken checks for. Its expansion is not
    // scanned again, so a brace inside a name or filter is no token.
    out += ExpandToken(sqlTemplate.substr(open, close - open + 1), pair);
    at = close + 1;
  }
  return out;
}

}  // namespace fdk
