/*
 * Takes connect strings, catalog commands and SQL statements apart as plain text and builds new
 * statements from the pieces. There is no SQL grammar behind it: keywords are mostly searched in a
 * lower-cased copy and the positions found cut the original, so changing case must keep every byte
 * in its place. PlainInsertValues is the common gate of InsertFromSelect and MultiRowInsert,
 * accepting one narrow insert form. Where a form is not recognised, most functions return nothing
 * rather than a guess, and callers must be ready for that. No state is kept between calls.
 */
#include "statement_text.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

#include "vb/text.h"

namespace vorx {

// Reads pairs parted by blanks or semicolons, keys in any letter case: "DSN=shop;UID=ann" gives
// dsn "shop" and uid "ann". A value ends at the first blank or ";", so it can contain neither. A
// repeated key keeps its last value, and a text without a dsn gives nothing.
std::optional<DsnLogon> ParseConnectString(const std::string& text) {
  DsnLogon logon;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ';' || text[i] == ' ')) ++i;
    if (i >= text.size()) break;
    // A blank ends the key too: in "dsn =shop" the "=" then starts a pair with an empty key, which
    // is refused below.
    size_t keyEnd = text.find_first_of("= ;", i);
    if (keyEnd == std::string::npos) keyEnd = text.size();
    std::string key = vb::Lower(text.substr(i, keyEnd - i));
    std::string value;
    i = keyEnd;
    if (i < text.size() && text[i] == '=') {
      ++i;
      size_t valueEnd = text.find_first_of(" ;", i);
      if (valueEnd == std::string::npos) valueEnd = text.size();
      value = text.substr(i, valueEnd - i);
      i = valueEnd;
    }
    if (key == "dsn") logon.dsn = value;
    else if (key == "uid" || key == "usr") logon.uid = value;
    else if (key == "pwd") logon.pwd = value;
    else return std::nullopt;  // unknown key, or "=" without a key
  }
  if (logon.dsn.empty()) return std::nullopt;
  return logon;
}

namespace {

// Calls visit(position) for every character outside quotes.
template <typename Visit>
void ForEachOutsideQuotes(const std::string& text, Visit&& visit) {
  // Holds the quote character that is open, or 0. A doubled quote as in 'it''s' closes and reopens
  // at once, so it needs no case of its own. The quote characters themselves are not visited.
  char quote = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
      continue;
    }
    visit(i);
  }
}

// Dots and brackets belong to the name, so "[t].a" is taken whole. The high-bit test admits the
// bytes of non-ASCII letters in UTF-8.
bool IsColumnChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '[' || c == ']' ||
         (static_cast<unsigned char>(c) & 0x80);
}

// The column written before each "?" ("a = ?"), from `from` on; nothing when
// a marker has no column before it.
std::optional<std::string> ColumnsBeforeMarkers(const std::string& text, size_t from) {
  // Walks back from each marker over blanks, "=", blanks and then the name: "a = ?, t.b=?" gives
  // "a, t.b". The order is that of the markers, so column n describes parameter n.
  std::vector<std::string> columns;
  bool ok = true;
  ForEachOutsideQuotes(text, [&](size_t i) {
    // The visitor cannot be stopped, so after a failure the remaining calls do nothing.
    if (!ok || text[i] != '?') return;
    // A marker ahead of the searched part would shift the numbering of all later ones, so the
    // whole statement is refused.
    if (i < from) {
      ok = false;
      return;
    }
    size_t p = i;
    while (p > from && text[p - 1] == ' ') --p;
    if (p == from || text[p - 1] != '=') {
      ok = false;
      return;
    }
    --p;
    while (p > from && text[p - 1] == ' ') --p;
    size_t end = p;
    while (p > from && IsColumnChar(text[p - 1])) --p;
    if (p == end) {
      ok = false;
      return;
    }
    columns.push_back(text.substr(p, end - p));
  });
  if (!ok || columns.empty()) return std::nullopt;
  std::string list;
  for (const auto& column : columns) list += (list.empty() ? "" : ", ") + column;
  return list;
}

}  // namespace

// Markers inside quotes are text: "values (?, '?')" counts 1.
int CountParameterMarkers(const std::string& text) {
  int count = 0;
  ForEachOutsideQuotes(text, [&](size_t i) { count += text[i] == '?'; });
  return count;
}

// Builds a select whose columns stand for the statement's parameters; "where 1=2" keeps it from
// returning rows. "insert into t (a, b) values (?, ?)" becomes "select a, b from t where 1=2".
std::optional<std::string> DescribingStatement(const std::string& statement) {
  // Positions come from a lower-cased copy; names keep their letter case.
  const std::string text = vb::Trim(statement);
  const std::string lower = vb::Lower(text);
  auto result = [](const std::string& columns, const std::string& table) {
    return "select " + columns + " from " + vb::Trim(table) + " where 1=2";
  };
  if (lower.rfind("insert ", 0) == 0) {
    size_t into = lower.find(" into ");
    size_t values = lower.find("values");
    if (into == std::string::npos || values == std::string::npos) return std::nullopt;
    size_t tableStart = into + 6;
    size_t open = lower.find('(', tableStart);
    // Only a "(" ahead of "values" opens a column list; a later one belongs to the tuple, and "*"
    // then stands for the columns.
    if (open != std::string::npos && open < values) {
      size_t close = lower.find(')', open);
      if (close == std::string::npos || close > values) return std::nullopt;
      return result(text.substr(open + 1, close - open - 1), text.substr(tableStart, open - tableStart));
    }
    if (values < tableStart) return std::nullopt;
    return result("*", text.substr(tableStart, values - tableStart));
  }
  if (lower.rfind("update ", 0) == 0) {
    size_t set = lower.find(" set ");
    if (set == std::string::npos) return std::nullopt;
    // The search runs to the end of the text, so markers of the where clause are described as
    // well: "update t set a = ? where b = ?" selects a, b.
    auto columns = ColumnsBeforeMarkers(text, set + 5);
    if (!columns) return std::nullopt;
    return result(*columns, text.substr(7, set - 7));
  }
  if (lower.rfind("delete ", 0) == 0) {
    size_t where = lower.find(" where ");
    if (where == std::string::npos) return std::nullopt;
    size_t tableStart = 7;
    std::string afterDelete = lower.substr(tableStart, where - tableStart);
    // "from" is skipped only when nothing but blanks and "*" precede it; otherwise these letters
    // are part of the table's name, as in "delete t_from where a = ?".
    size_t from = afterDelete.find("from");
    if (from != std::string::npos &&
        vb::Trim(afterDelete.substr(0, from)).find_first_not_of("*") == std::string::npos) {
      tableStart += from + 4;
    }
    auto columns = ColumnsBeforeMarkers(text, where + 7);
    if (!columns) return std::nullopt;
    return result(*columns, text.substr(tableStart, where - tableStart));
  }
  return std::nullopt;
}

// Looks anywhere in the text and minds letter case, whereas ParseCatalogCommand judges the first
// word in any case. A text accepted here can therefore still come back as Unknown.
bool IsCatalogCommand(const std::string& text) {
  return text.find("SQLPrimaryKey") != std::string::npos || text.find("SQLForeignKey") != std::string::npos ||
         text.find("SQLTables") != std::string::npos;
}

// Splits at blanks, tabs, commas and parentheses: "SQLPrimaryKey(orders)" gives the words
// SQLPrimaryKey and orders. For the two key commands the second word is the argument and further
// words are ignored.
CatalogCommand ParseCatalogCommand(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (c == ' ' || c == '(' || c == ',' || c == ')' || c == '\t') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  CatalogCommand command;
  if (words.empty()) {
    command.kind = CatalogKind::Unknown;
    return command;
  }
  std::string first = vb::Lower(words[0]);
  if (first == "sqlprimarykey" || first == "sqlforeignkey") {
    command.kind = first == "sqlprimarykey" ? CatalogKind::PrimaryKeys : CatalogKind::ForeignKeys;
    if (words.size() > 1) command.argument = words[1];
    return command;
  }
  // The argument is cut from the raw text, not the words, so commas and blanks inside the
  // parentheses survive. Without a closing one it runs to the end.
  if (first.rfind("sqltables", 0) == 0) {
    command.kind = CatalogKind::Tables;
    size_t open = text.find('(');
    size_t close = open == std::string::npos ? std::string::npos : text.find(')', open);
    if (open != std::string::npos) {
      command.argument =
          vb::Trim(text.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1));
    }
    // "all" and an absent argument come out the same: empty.
    if (vb::Lower(command.argument) == "all") command.argument.clear();
    return command;
  }
  // The argument carries the word that was not recognised.
  command.kind = CatalogKind::Unknown;
  command.argument = words[0];
  return command;
}

// Tests for the letters without word boundaries, so a column called reunion_id also gives true;
// quoted text does not count.
bool ContainsUnion(const std::string& text) {
  const std::string lower = vb::Lower(text);
  bool found = false;
  ForEachOutsideQuotes(lower, [&](size_t i) {
    if (!found && lower.compare(i, 5, "union") == 0) found = true;
  });
  return found;
}

// Trailing semicolons must go, since one inside the parentheses would end the statement early. The
// derived table gets a name because some databases demand one.
std::string CountStatement(const std::string& select) {
  std::string inner = vb::Trim(select);
  while (!inner.empty() && inner.back() == ';') inner = vb::Trim(inner.substr(0, inner.size() - 1));
  return "select count(*) from (" + inner + ") vorx_count";
}

namespace {

// Where VALUES stands in a plain "insert into t [(a, b)] values (?, ?)" of
// `columns` markers (`lower` trimmed and in lower case); nothing for any
// other form.
std::optional<size_t> PlainInsertValues(const std::string& lower, int columns) {
  // For "insert into t (a) values (?)" and one column the result is 18, the position of the "v".
  if (lower.rfind("insert into ", 0) != 0 || columns < 1) return std::nullopt;
  // The prefix contains no "(", so a match lies at 12 or later and open - 1 cannot wrap around.
  size_t open = lower.find('(');
  if (open == std::string::npos) return std::nullopt;
  // Without a column list the first "(" opens the tuple after VALUES (the
  // form the library writes for a new table's rows).
  size_t values = lower.find_last_not_of(" \t\r\n", open - 1);
  // Here values is the position of the last letter before "(", five past the start of the keyword.
  // The blank or ")" required ahead of it keeps a table named "myvalues" from passing as the
  // keyword.
  if (values != std::string::npos && values >= 5 && lower.compare(values - 5, 6, "values") == 0 &&
      (values == 5 || lower[values - 6] == ' ' || lower[values - 6] == ')')) {
    values -= 5;
  } else {
    size_t close = lower.find(')', open);
    if (close == std::string::npos) return std::nullopt;
    values = lower.find_first_not_of(" \t\r\n", close + 1);
    if (values == std::string::npos || lower.compare(values, 6, "values") != 0) return std::nullopt;
  }
  size_t tupleOpen = lower.find_first_not_of(" \t\r\n", values + 6);
  if (tupleOpen == std::string::npos || lower[tupleOpen] != '(') return std::nullopt;
  size_t tupleClose = lower.find(')', tupleOpen);
  if (tupleClose == std::string::npos) return std::nullopt;
  // Literals and expressions in the tuple are refused, because the callers replace the tuple and
  // would lose them.
  int markers = 0;
  for (size_t i = tupleOpen + 1; i < tupleClose; ++i) {
    char c = lower[i];
    if (c == '?') ++markers;
    else if (c != ',' && c != ' ' && c != '\t' && c != '\r' && c != '\n') return std::nullopt;
  }
  if (markers != columns) return std::nullopt;
  // Only blanks and semicolons may follow, so a second tuple or a trailing clause is refused;
  // MultiRowInsert relies on this when it drops the tail.
  if (lower.find_first_not_of(" \t\r\n;", tupleClose + 1) != std::string::npos) return std::nullopt;
  return values;
}

bool IdentifierCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// A table name of one part: plain letters, digits and "_", or all of it in
// one pair of quotes (no dot, no quote inside).
bool UnqualifiedName(const std::string& name) {
  // InsertFromSelect puts a schema and a dot in front, so a name that already has a dot must fail.
  // "order items" in double quotes passes; main.t does not.
  if (name.empty()) return false;
  if (std::all_of(name.begin(), name.end(), IdentifierCharacter)) return true;
  // The shortest quoted name is one character between two quotes; the check also keeps the size -
  // 2 below from wrapping.
  if (name.size() < 3) return false;
  const char open = name.front(), close = name.back();
  const bool paired = (open == '"' && close == '"') || (open == '[' && close == ']') || (open == '`' && close == '`');
  const std::string inner = name.substr(1, name.size() - 2);
  return paired && inner.find_first_of(".\"[]`") == std::string::npos;
}

// A column list of names only: nothing that could end or extend the statement.
bool ColumnListOnly(const std::string& text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return IdentifierCharacter(c) || std::strchr(" \t\r\n,()\"[]`", c) != nullptr; });
}

}  // namespace

// Decides whether the text can stand inside "as (...)" without changing what surrounds it. A "--"
// comment, for example, would swallow the closing parenthesis, and a ";" would cut the statement
// in two.
bool SelfContainedSelect(const std::string& select) {
  const std::string lower = vb::Lower(vb::Trim(select));
  // The word must end there: "select*" passes, "selected" does not.
  auto startsWith = [&](std::string_view word) {
    return lower.compare(0, word.size(), word) == 0 &&
           (lower.size() == word.size() || !IdentifierCharacter(lower[word.size()]));
  };
  if (!startsWith("select") && !startsWith("with")) return false;
  // A closing parenthesis that takes the depth below zero fails at once, so ")(" is refused
  // although its counts match.
  int depth = 0;
  char quote = 0;
  for (size_t i = 0; i < lower.size(); ++i) {
    const char c = lower[i];
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    // Stores the character that will close the quote, which for "[" is "]".
    if (c == '\'' || c == '"' || c == '`') quote = c;
    else if (c == '[') quote = ']';
    else if (c == '(') ++depth;
    else if (c == ')' && --depth < 0) return false;
    else if (c == ';') return false;
    else if ((c == '-' || c == '/') && i + 1 < lower.size() && lower[i + 1] == (c == '-' ? '-' : '*')) return false;
  }
  return depth == 0 && quote == 0;
}

// With schema s, conversions {"", "f"}, "insert into t (a, b) values (?, ?)" and "select x, y from
// u" this gives "with vorx_rows(c1, c2) as (select x, y from u) insert into s.t (a, b) select c1,
// f(c2) from vorx_rows". Schema and conversions go in unchecked, so they must be plain names.
std::optional<std::string> InsertFromSelect(const std::string& insert, const std::string& schema,
                                            const std::string& select, const std::vector<std::string>& conversions) {
  const std::string text = vb::Trim(insert);
  // There is one conversion per column, empty for none, so their number is also the number of
  // markers required.
  const int columns = static_cast<int>(conversions.size());
  const auto values = PlainInsertValues(vb::Lower(text), columns);
  if (!values || !SelfContainedSelect(select)) return std::nullopt;
  // 12 is the length of "insert into "; the head is the table name and any column list, in their
  // own letter case.
  const std::string head = text.substr(12, *values - 12);
  // A quoted name ends at its closing quote, a plain one at "(" or a blank.
  const char open = head.empty() ? 0 : head.front();
  const char close = open == '[' ? ']' : open;
  // npos is the largest value, so min picks whichever character exists.
  size_t nameEnd = std::min(head.find('('), head.find_first_of(" \t\r\n"));
  if (open == '"' || open == '[' || open == '`') {
    // Searching from 1 steps over the opening quote. Without a closing one nameEnd stays npos, the
    // whole head becomes the name, and UnqualifiedName refuses it.
    nameEnd = head.find(close, 1);
    if (nameEnd != std::string::npos) ++nameEnd;
  }
  const std::string name = head.substr(0, nameEnd);
  const std::string columnList = nameEnd == std::string::npos ? std::string() : vb::Trim(head.substr(nameEnd));
  if (!UnqualifiedName(name) || !ColumnListOnly(columnList)) return std::nullopt;
  // The select's columns by position, whatever their names.
  std::string names, list;
  for (int i = 0; i < columns; ++i) {
    const std::string column = "c" + std::to_string(i + 1);
    names += (i ? ", " : "") + column;
    const std::string& conversion = conversions[static_cast<size_t>(i)];
    list += (i ? ", " : "") + (conversion.empty() ? column : conversion + "(" + column + ")");
  }
  return "with vorx_rows(" + names + ") as (" + select + ") insert into " + schema + "." + name + " " + columnList +
         (columnList.empty() ? "" : " ") + "select " + list + " from vorx_rows";
}

// Two columns and three rows turn "insert into t values (?, ?);" into "insert into t values
// (?,?),(?,?),(?,?)". The caller has columns * rows parameters to bind, row after row.
std::optional<std::string> MultiRowInsert(const std::string& insert, int columns, int rows) {
  const std::string text = vb::Trim(insert);
  const auto found = PlainInsertValues(vb::Lower(text), columns);
  if (!found || rows < 1) return std::nullopt;
  const size_t values = *found;
  std::string tuple = "(";
  for (int k = 0; k < columns; ++k) tuple += k ? ",?" : "?";
  tuple += ")";
  std::string out = text.substr(0, values) + "values ";
  // Each row needs its tuple and at most one comma.
  out.reserve(out.size() + static_cast<size_t>(rows) * (tuple.size() + 1));
  for (int r = 0; r < rows; ++r) {
    if (r) out += ',';
    out += tuple;
  }
  return out;
}

// Returns the name as written, with its schema: "insert into dbo.t(a)" gives "dbo.t". Without "
// INTO " between blanks the result is empty.
std::string InsertTableName(const std::string& insert) {
  const std::string upper = vb::Upper(insert);
  size_t into = upper.find(" INTO ");
  if (into == std::string::npos) return {};
  size_t start = into + 6;
  while (start < insert.size() && insert[start] == ' ') ++start;
  size_t end = insert.find_first_of("( \t\r\n", start);
  return insert.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace vorx
