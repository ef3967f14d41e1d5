// Text work on the data services' table specifications.

#include "fdk/sync/table_specification.h"

#include "fdk/foundation/errors.h"
#include "fdk/foundation/text_scan.h"
#include "vb/text.h"

namespace fdk {

namespace {

// Takes table specifications such as "[main].ORDERS(*ID, NAME) on ID>1" apart and turns two of
// them into a SpecPair. Columns of the two sides belong together by position, and a "*" on an item
// marks a key. PutKeysFirst, where needed, reorders both texts first; CutFilter must then remove
// the filters, because ParseColumnLists refuses text after the column list. Malformed lists raise
// a library error, while the name and query tests only answer true or false.
bool IsBareNameChar(char ch) {
  return IsAlnum(ch) || ch == '_' || ch == '$' || ch == '#' || static_cast<unsigned char>(ch) >= 0x80;
}

// Length of the one name at the start of the text (bare, or quoted whole),
// 0 when the text does not start with one.
size_t NameLength(std::string_view text) {
  if (text.empty()) return 0;
  const char open = text.front();
  // Only a bracket has a closer of its own; a quote is closed by the same character.
  const char close = open == '[' ? ']' : open;
  if (open == '[' || open == '"' || open == '`') {
    const size_t end = text.find(close, 1);
    // An unclosed quote and an empty one such as "[]" are no names. For "[ab].T" end is 3 and the
    // length 4.
    if (end == std::string_view::npos || end == 1) return 0;
    // A ";" in brackets is how Jet names another database's connection.
    if (text.substr(1, end - 1).find(';') != std::string_view::npos) return 0;
    return end + 1;
  }
  // The run stops at the first other character: "ab.c" gives 2, and a leading space or "*" gives
  // 0.
  size_t n = 0;
  while (n < text.size() && IsBareNameChar(text[n])) ++n;
  return n;
}

// Position after the alias prefix "[alias]." of a table part, 0 without one.
size_t NameStart(std::string_view tablePart) {
  const size_t marker = tablePart.find("].");
  // The bracket must come first: "A.[B].C" holds the marker but has no alias prefix.
  if (tablePart.empty() || tablePart.front() != '[' || marker == std::string_view::npos) return 0;
  return marker + 2;
}

}  // namespace

// Only the matching closer ends a quote, so an apostrophe within double quotes opens nothing. A
// doubled quote closes and reopens at once, which keeps the scan inside the literal. After an
// unclosed quote the rest of the text counts as quoted.
size_t FindOutsideQuotes(std::string_view text, std::string_view chars) {
  char closer = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (closer != 0) {
      if (ch == closer) closer = 0;
    } else if (chars.find(ch) != std::string_view::npos) {
      return i;
    } else if (ch == '\'' || ch == '"' || ch == '`') {
      closer = ch;
    } else if (ch == '[') {
      closer = ']';
    }
  }
  return std::string_view::npos;
}

bool IsQueryText(std::string_view text) {
  const std::string_view trimmed = vb::TrimView(text);
  // The size test guards the look at index 6, and the white space demanded there keeps a table
  // named "selection" from passing as a query.
  if (trimmed.size() > 6 && vb::StartsWithNoCase(trimmed, "select") && IsWhiteChar(trimmed[6])) return true;
  // A ":" ahead of the first "(" marks an alias prefix of a statement; in a table specification
  // the column list's "(" comes first.
  const size_t mark = FindOutsideQuotes(trimmed, ":(");
  return mark != std::string_view::npos && trimmed[mark] == ':';
}

// "T(*A, B) on A>1" gives the name "T", the columns "*A" and "B" with the mark kept, and the rest
// "on A>1". An empty list "T()" still gives one column, an empty one.
TableSpecParts SplitTableSpec(std::string_view text) {
  const size_t open = text.find('(');
  if (open == std::string_view::npos) RaiseLibError(liberr::kInvalidTableSpecification, text);
  TableSpecParts parts;
  parts.name = vb::Trim(text.substr(0, open));
  std::string work = vb::Trim(text.substr(open + 1));
  const size_t close = work.find(')');
  if (close == std::string::npos) RaiseLibError(liberr::kInvalidTableSpecification, work);
  parts.rest = vb::Trim(std::string_view(work).substr(close + 1));
  const std::string_view list = vb::TrimView(std::string_view(work).substr(0, close));
  size_t start = 0;
  while (true) {
    const size_t comma = list.find(',', start);
    // For the last item comma is npos, so the count exceeds what is left and substr stops at the
    // end of the list.
    parts.columns.push_back(vb::Trim(list.substr(start, comma - start)));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return parts;
}

bool KeysLeading(const std::vector<std::string>& columns) {
  // Both positions count from 1 so that 0 can mean "none". For "*A, B, *C" lastKey is 3 and
  // firstPlain 2, so the keys do not lead; a list of keys only, or without keys, passes.
  size_t lastKey = 0;
  size_t firstPlain = 0;
  for (size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].find('*') != std::string::npos) {
      lastKey = i + 1;
    } else if (firstPlain == 0) {
      firstPlain = i + 1;
    }
  }
  return lastKey == 0 || firstPlain == 0 || lastKey < firstPlain;
}

// The target's marks set the order and the source follows by index: (A, B) with (X, *Y) becomes
// (*B, A) with (*Y, X).
void PutKeysFirst(std::string& source, const TableSpecParts& sourceParts, std::string& target,
                  const TableSpecParts& targetParts) {
  const std::vector<std::string>& s = sourceParts.columns;
  const std::vector<std::string>& t = targetParts.columns;
  if (s.size() != t.size()) RaiseLibError(liberr::kColumnCountMismatch, source, target);
  std::string newSource = sourceParts.name + "(";
  std::string newTarget = targetParts.name + "(";
  bool first = true;
  // Keys are written in the first round and the others in the second, each group in its old order.
  for (const bool keys : {true, false}) {
    for (size_t i = 0; i < t.size(); ++i) {
      const bool isKey = t[i].find('*') != std::string::npos;
      if (isKey != keys) continue;
      if (!first) {
        newSource += ", ";
        newTarget += ", ";
      }
      first = false;
      // Columns taken from a query carry no mark, yet ParseColumnLists demands the same marks on
      // both sides.
      if (isKey && s[i].find('*') == std::string::npos) newSource += "*";
      newSource += s[i];
      newTarget += t[i];
    }
  }
  newSource += ")";
  newTarget += ")";
  // The rest can hold the filter, which CutFilter still has to find in the rebuilt text.
  if (!sourceParts.rest.empty()) newSource += " " + sourceParts.rest;
  if (!targetParts.rest.empty()) newTarget += " " + targetParts.rest;
  source = std::move(newSource);
  target = std::move(newTarget);
}

// Upper-cases the name but not the alias: "[Main].orders" becomes "[Main].ORDERS". ProbeSide shows
// this form in its error text.
std::string NormalizeTableName(std::string_view text) {
  std::string table = vb::Trim(text);
  const size_t marker = table.find("].");
  const size_t start = marker == std::string::npos ? 0 : marker + 2;
  return table.substr(0, start) + vb::Upper(std::string_view(table).substr(start));
}

// The name must fill the whole text: "A B" fails because its name ends after one character, while
// "[A B]" passes.
bool IsColumnName(std::string_view name) { return !name.empty() && NameLength(name) == name.size(); }

bool IsTableName(std::string_view tablePart) {
  // Each dotted part after the alias must be a name, so "[main].dbo.ORDERS" passes and "dbo."
  // fails on its empty last part.
  std::string_view rest = tablePart.substr(NameStart(tablePart));
  while (true) {
    const size_t n = NameLength(rest);
    if (n == 0) return false;
    if (n == rest.size()) return true;
    if (rest[n] != '.') return false;
    rest = rest.substr(n + 1);
  }
}

std::string CutFilter(std::string& text) {
  const int p = FindKeywordOutsideQuotes(1, text, "on");
  if (p == 0) return {};
  // The position p counts from 1. In "T(A) on A=1" it is 6, so the filter is taken from index 7
  // and the specification is the first 5 characters, both trimmed.
  std::string filter = vb::Trim(std::string_view(text).substr(static_cast<size_t>(p + 1)));
  text = vb::Trim(std::string_view(text).substr(0, static_cast<size_t>(p - 1)));
  return filter;
}

namespace {

struct SideLists {
  std::string table;
  std::vector<std::string> columns;
};

SideLists ParseSide(std::string_view text) {
  const size_t open = text.find('(');
  // A missing "(" makes close npos as well, so one test covers both parentheses.
  const size_t close = open == std::string_view::npos ? open : text.find(')', open);
  if (close == std::string_view::npos) RaiseLibError(liberr::kInvalidTableSpecification, text);
  SideLists side;
  side.table = vb::Trim(text.substr(0, open));
  // Text after the list other than a filter would be dropped unseen, and an
  // operation would then run on the whole table.
  if (!IsTableName(side.table) || !vb::TrimView(text.substr(close + 1)).empty()) {
    RaiseLibError(liberr::kInvalidTableSpecification, text);
  }
  side.columns = SplitText(text.substr(open + 1, close - open - 1), ",");
  return side;
}

// Alias references are looked up lower-case when statements are
// translated; the name keeps its spelling.
std::string StatementForm(const std::string& table) {
  const size_t start = NameStart(table);
  return vb::Lower(std::string_view(table).substr(0, start)) + table.substr(start);
}

// Takes the key mark off an item: true when it had one.
bool TakeKeyMark(std::string& item) {
  // One mark is removed, from the front or else the back. A "*" in the middle or a second one
  // stays in the item, and ParseColumnLists then raises an error for it.
  if (item.find('*') == std::string::npos) return false;
  if (item.front() == '*') {
    item.erase(0, 1);
  } else if (item.back() == '*') {
    item.pop_back();
  }
  return true;
}

}  // namespace

SpecPair ParseColumnLists(std::string_view source, std::string_view target) {
  SideLists s = ParseSide(source);
  SideLists t = ParseSide(target);
  if (s.columns.size() != t.columns.size()) RaiseLibError(liberr::kColumnCountMismatch, source, target);
  SpecPair pair;
  pair.sourceShown = NormalizeTableName(s.table);
  pair.targetShown = NormalizeTableName(t.table);
  pair.sourceTable = StatementForm(s.table);
  pair.targetTable = StatementForm(t.table);
  pair.keyFlags.assign(s.columns.size(), false);
  for (size_t i = 0; i < s.columns.size(); ++i) {
    std::string& a = s.columns[i];
    std::string& b = t.columns[i];
    // Both marks are read before TakeKeyMark removes them, since keyFlags and the mismatch test
    // need them.
    const bool sourceKey = a.find('*') != std::string::npos;
    const bool targetKey = b.find('*') != std::string::npos;
    if (sourceKey != targetKey) RaiseLibError(liberr::kPrimaryKeyMismatch, source, target);
    for (std::string* item : {&a, &b}) {
      const std::string original = *item;
      TakeKeyMark(*item);
      if (item->find('*') != std::string::npos) RaiseLibError(liberr::kPrimaryKeyIndicator, original);
    }
    // This test has to follow the removal of the mark, as "*" is not a name character.
    if (!IsColumnName(a)) RaiseLibError(liberr::kInvalidTableSpecification, source);
    if (!IsColumnName(b)) RaiseLibError(liberr::kInvalidTableSpecification, target);
    pair.keyFlags[i] = sourceKey;
  }
  pair.sourceColumns = std::move(s.columns);
  pair.targetColumns = std::move(t.columns);
  return pair;
}

}  // namespace fdk
